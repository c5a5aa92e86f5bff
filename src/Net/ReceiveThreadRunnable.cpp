#include "Net/ReceiveThreadRunnable.h"

#include "Core/ExceptionText.h"
#include "Core/Log.h"
#include "Net/Packets/PacketTraits.h"
#include "Net/UdpSocket.h"

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <pthread.h>

#include <algorithm>
#include <cstring>
#include <stop_token>

namespace vorel
{

namespace
{
// Node lists sized for a burst of this many datagrams before they grow.
constexpr size_t InitialQueueNodes = 256;
} // namespace

bool FReceivedPacket::operator==(const FReceivedPacket& Other) const
{
    return Address == Other.Address && Buffer.data() == Other.Buffer.data() && Buffer.size() == Other.Buffer.size() &&
           Timestamp == Other.Timestamp;
}

std::string FReceivedPacket::ToString() const
{
    const auto Seconds = std::chrono::floor<std::chrono::seconds>(Timestamp);
    const auto Micros = std::chrono::duration_cast<std::chrono::microseconds>(Timestamp - Seconds).count();
    return fmt::format(
        "FReceivedPacket {{ Address = {}, Buffer = uint8_t[{}], Timestamp = {:%Y-%m-%dT%H:%M:%S}.{:06}+00:00 }}",
        Address.ToString(), Buffer.size(), Seconds, Micros);
}

FReceiveThreadRunnable::FReceiveThreadRunnable(std::shared_ptr<FUdpSocket> InSocket)
    : Socket(std::move(InSocket)), LocalAddr(Socket->GetLocalEndpoint()), Queue(InitialQueueNodes),
      FreeSlots(InitialQueueNodes)
{
}

FReceiveThreadRunnable::~FReceiveThreadRunnable()
{
    DisposeAsync();
    FReceiveSlot* Slot = nullptr;
    while (Queue.pop(Slot)) delete Slot;
    while (FreeSlots.pop(Slot)) delete Slot;
    delete Current;
}

void FReceiveThreadRunnable::ReceiveAsync(int64_t InMaxQueued)
{
    if (Thread.joinable()) return;
    MaxQueued = std::max<int64_t>(InMaxQueued, 1);
    Thread = std::jthread([this](std::stop_token Stop) { Run(std::move(Stop)); });
}

void FReceiveThreadRunnable::DisposeAsync()
{
    if (!Thread.joinable()) return;
    Thread.request_stop();
    Thread.join();
}

FReceiveThreadRunnable::FReceiveSlot* FReceiveThreadRunnable::AcquireSlot()
{
    FReceiveSlot* Slot = nullptr;
    if (FreeSlots.pop(Slot)) return Slot;
    SlotCount.fetch_add(1, std::memory_order_relaxed);
    return new FReceiveSlot;
}

void FReceiveThreadRunnable::ReleaseSlot(FReceiveSlot* Slot)
{
    // push allocates a node only while the free list is still growing to its peak.
    if (!FreeSlots.push(Slot)) delete Slot;
}

void FReceiveThreadRunnable::NoteDropped()
{
    const int64_t Dropped = DroppedCount.fetch_add(1, std::memory_order_relaxed) + 1;
    const auto Now = std::chrono::steady_clock::now();
    if (DroppedAtLastLine != 0 && Now - LastDropLine < std::chrono::duration<double>(DropLineIntervalSeconds)) return;
    Log::Line(fmt::format("FReceiveThreadRunnable: the receive queue holds its bound of {} datagrams - dropped {} "
                          "since the last such line ({} in all); the tick is not draining as fast as they arrive",
                          MaxQueued, Dropped - DroppedAtLastLine, Dropped));
    DroppedAtLastLine = Dropped;
    LastDropLine = Now;
}

bool FReceiveThreadRunnable::TryReceive(FReceivedPacketView& OutPacket)
{
    FReceiveSlot* Next = nullptr;
    if (!Queue.pop(Next)) return false;
    // The slot handed out last time goes back before the depth drops, so the
    // loop, which fills its spare only after it reads a depth below the
    // bound, finds that slot free instead of making another: the queued
    // slots, the one handed out and the loop's spare are all there are.
    if (Current) ReleaseSlot(Current);
    QueuedCount.fetch_sub(1, std::memory_order_release);
    Current = Next;

    OutPacket.Address = Next->Packet.Address;
    OutPacket.Traits = FInPacketTraits{};
    OutPacket.Data = Next->Packet.Buffer;
    OutPacket.CountBytes = static_cast<int>(Next->Packet.Buffer.size());
    OutPacket.CountBits = OutPacket.CountBytes * 8;
    return true;
}

void FReceiveThreadRunnable::Run(std::stop_token Stop)
{
    pthread_setname_np(pthread_self(), "NetReceive");
    const std::string Where = LocalAddr.ToString();
    Log::Line("Started listening on " + Where);
    // Cancellation wakes the wait; the loop sees the request before its next receive.
    std::stop_callback WakeOnStop(Stop, [this] { Socket->CancelWait(); });
    FReceiveSlot* Spare = nullptr;
    try
    {
        while (!Stop.stop_requested())
        {
            if (!Spare) Spare = AcquireSlot();
            const FUdpReceiveResult Result = Socket->Receive(Spare->Storage);
            if (Result.Status == EUdpReceiveStatus::Datagram)
            {
                if (Result.Size == 0 || Result.Size > MaxDatagramBytes) continue;
                // Only this loop adds to the count, so a depth read below the
                // bound stays below it until the push.
                if (QueuedCount.load(std::memory_order_acquire) >= MaxQueued)
                {
                    NoteDropped();
                    continue;
                }
                Spare->Packet.Address = Result.Sender;
                Spare->Packet.Buffer = std::span<const uint8_t>(Spare->Storage.data(), Result.Size);
                Spare->Packet.Timestamp = std::chrono::system_clock::now();
                const int64_t Depth = QueuedCount.fetch_add(1, std::memory_order_relaxed) + 1;
                if (Depth > PeakQueuedCount.load(std::memory_order_relaxed))
                    PeakQueuedCount.store(Depth, std::memory_order_relaxed);
                // push only fails when a node cannot be allocated; then the
                // datagram is lost like one the kernel dropped, and the slot is kept.
                if (Queue.push(Spare))
                {
                    Spare = nullptr;
                    ReceivedCount.fetch_add(1, std::memory_order_relaxed);
                }
                else
                    QueuedCount.fetch_sub(1, std::memory_order_relaxed);
            }
            else if (Result.Status == EUdpReceiveStatus::Error)
            {
                Log::Line(fmt::format("FReceiveThreadRunnable: ignoring socket error {} ({}) on receive - the "
                                      "listener keeps running",
                                      Result.Error.Name(), Result.Error.Code));
            }
            else if (Result.Status == EUdpReceiveStatus::Closed)
            {
                // Only the driver's disposal closes the socket, right before it
                // cancels the loop: there is nothing left to wait for.
                break;
            }
        }
    }
    catch (const std::exception& Error)
    {
        Log::Line("FReceiveThreadRunnable: THE RECEIVE LOOP DIED - no packet will be received again: " +
                  ExceptionFullText(Error));
    }
    catch (...)
    {
        Log::Line("FReceiveThreadRunnable: THE RECEIVE LOOP DIED - no packet will be received again: unknown error");
    }
    if (Spare) ReleaseSlot(Spare);
    Log::Line("Stopped listening on " + Where);
}

} // namespace vorel
