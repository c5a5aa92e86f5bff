#include "FuzzNetDriver.h"

#include "Core/BitWriter.h"
#include "Core/String.h"
#include "Net/NetConnection.h"
#include "Net/Packets/PacketHandler.h"
#include "Net/Packets/StatelessConnectHandlerComponent.h"
#include "Net/ReceiveThreadRunnable.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <thread>

namespace vorel::fuzz
{

namespace
{
// The control channel's hard-coded name, and the wrap of reliable sequences.
constexpr uint32_t FuzzControlChannelName = 255;
constexpr uint32_t FuzzMaxChSequence = 1024;
// The server's packet limit bounds every bunch's size field.
constexpr uint32_t FuzzServerMaxPacketBits = 1024 * 8;
// How long a Receive waits before it lets the loop look at its stop request.
constexpr auto FuzzReceivePoll = std::chrono::milliseconds(10);
// How long a Receive looks for the next datagram before it sleeps.
constexpr auto FuzzReceiveSpin = std::chrono::microseconds(500);
} // namespace

// ---- Socket ---------------------------------------------------------------------------------

FFuzzSocket::FFuzzSocket() : FUdpSocket(FIpEndpoint::V4(127, 0, 0, 1, 0))
{
    // Closed for sending from the start: the connections' packets and the
    // handshake's answers never reach the network.
    Close();
}

FUdpReceiveResult FFuzzSocket::Receive(std::span<uint8_t> Buffer)
{
    FUdpReceiveResult Result;
    // The fuzzer hands the next datagram over as soon as its tick is done:
    // a short spin catches it without the latency of a sleep and a wake-up,
    // which would otherwise bound the target's speed on a busy machine.
    const auto SpinUntil = std::chrono::steady_clock::now() + FuzzReceiveSpin;
    while (!bPendingFlag.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < SpinUntil)
        std::this_thread::yield();
    std::unique_lock Lock(Mutex);
    if (!Arrived.wait_for(Lock, FuzzReceivePoll, [this] { return bPending; }))
    {
        Result.Status = EUdpReceiveStatus::Cancelled;
        return Result;
    }
    bPending = false;
    bPendingFlag.store(false, std::memory_order_relaxed);
    const size_t Copied = std::min(Buffer.size(), Pending.size());
    std::memcpy(Buffer.data(), Pending.data(), Copied);
    Result.Status = EUdpReceiveStatus::Datagram;
    Result.Size = Pending.size();
    Result.Sender = PendingFrom;
    return Result;
}

void FFuzzSocket::Deliver(std::span<const uint8_t> Datagram, const FIpEndpoint& From)
{
    {
        std::lock_guard Lock(Mutex);
        Pending.assign(Datagram.begin(), Datagram.end());
        PendingFrom = From;
        bPending = true;
        bPendingFlag.store(true, std::memory_order_release);
    }
    Arrived.notify_one();
}

// ---- Driver ---------------------------------------------------------------------------------

FFuzzNetDriver::FFuzzNetDriver(std::shared_ptr<FFuzzSocket> InSocket) : UIpNetDriver(InSocket), FuzzSocket(InSocket) {}

FFuzzNetDriver::~FFuzzNetDriver() { DisposeAsync(); }

std::unique_ptr<FFuzzNetDriver> FFuzzNetDriver::Create()
{
    std::unique_ptr<FFuzzNetDriver> Driver(new FFuzzNetDriver(std::make_shared<FFuzzSocket>()));
    Driver->Listen(Driver->HostWorld);
    // A challenge made while the driver time reads 0.0 would echo as an
    // initial connect packet; one tick moves it on.
    Driver->Tick();
    return Driver;
}

void FFuzzNetDriver::LowLevelSend(const FIpEndpoint&, std::span<const uint8_t> Data, int CountBits,
                                  FOutPacketTraits& Traits)
{
    const ProcessedPacket Packet = ConnectionlessHandler->Outgoing_Internal(Data, CountBits, Traits, true, FIpEndpoint{});
    const int Bits = Packet.Error ? 0 : Packet.CountBits;
    if (Bits <= 0) return;
    LastSent.emplace(Packet.Data.begin(), Packet.Data.begin() + (Bits + 7) / 8);
}

std::optional<std::vector<uint8_t>> FFuzzNetDriver::TakeLastSent()
{
    std::optional<std::vector<uint8_t>> Last = std::move(LastSent);
    LastSent.reset();
    return Last;
}

void FFuzzNetDriver::Receive(std::span<const uint8_t> Datagram, const FIpEndpoint& From)
{
    if (Datagram.empty() || Datagram.size() > FReceiveThreadRunnable::MaxDatagramBytes) return;
    FuzzSocket->Deliver(Datagram, From);
    ++Delivered;
    // The loop queues it within microseconds; the tick below must see it.
    FReceiveThreadRunnable& Runnable = GetReceiveRunnable();
    while (Runnable.GetReceivedCount() < Delivered) std::this_thread::yield();
    Tick();
}

void FFuzzNetDriver::Tick()
{
    Clock += TickSeconds;
    TickDispatch(TickSeconds);
    PostTickDispatch();
    TickFlush(TickSeconds);
}

// ---- Client ---------------------------------------------------------------------------------

bool FFuzzClient::Handshake()
{
    Driver.TakeLastSent();
    Driver.Receive(test::MakeInitialPacket(), Address);
    const std::optional<std::vector<uint8_t>> Challenge = Driver.TakeLastSent();
    if (!Challenge) return false;
    const std::optional<test::FServerHandshake> Parsed = test::ParseServerHandshake(*Challenge);
    if (!Parsed || !Parsed->bHandshake) return false;

    Driver.Receive(test::MakeResponse(*Parsed), Address);
    const std::optional<std::vector<uint8_t>> Ack = Driver.TakeLastSent();
    if (!Ack) return false;
    const std::optional<test::FServerHandshake> Acknowledged = test::ParseServerHandshake(*Ack);
    if (!Acknowledged || !Acknowledged->bSecretIdOrAck || Acknowledged->Timestamp != -1.0f) return false;

    const auto [ServerSequence, ClientSequence] = test::SequencesFromCookie(Acknowledged->Cookie);
    // Our packets start at the client sequence, the server's at its own.
    Notify = FNetPacketNotify();
    Notify.Init(SequenceNumber(static_cast<uint32_t>(ServerSequence - 1)),
                SequenceNumber(static_cast<uint32_t>(ClientSequence)));
    OutReliable = ClientSequence & static_cast<int32_t>(FuzzMaxChSequence - 1);
    bControlOpen = false;
    return Connection() != nullptr;
}

FBitWriter MakeHelloMessage()
{
    FBitWriter Hello(1024, true);
    const uint8_t Type = 0;
    Hello.Serialize(&Type, 1);
    const uint8_t LittleEndian = 1;
    Hello.Serialize(&LittleEndian, 1);
    int32_t Version = 11; // network version
    Hello.Serialize(&Version, 4);
    FString::Serialize(Hello, "");
    return Hello;
}

FBitWriter MakeLoginMessage()
{
    FBitWriter Login(2048, true);
    const uint8_t Type = 5;
    Login.Serialize(&Type, 1);
    FString::Serialize(Login, "");
    FString::Serialize(Login, "/Game/Maps/Fuzz?Name=Fuzz");
    const uint8_t EmptyId = 0x03; // encoded, empty
    Login.Serialize(&EmptyId, 1);
    FString::Serialize(Login, "Fuzz");
    return Login;
}

FBitWriter MakeJoinMessage()
{
    FBitWriter Join(64, true);
    const uint8_t Type = 9;
    Join.Serialize(&Type, 1);
    return Join;
}

void WriteControlBunch(FBitWriter& Bunch, const FBitWriter& Message, bool bOpen, int32_t ReliableSequence)
{
    Bunch.WriteBit(bOpen); // bControl
    if (bOpen)
    {
        Bunch.WriteBit(true);  // bOpen
        Bunch.WriteBit(false); // bClose
    }
    Bunch.WriteBit(false); // bIsReplicationPaused
    Bunch.WriteBit(true);  // bReliable
    Bunch.WriteIntPacked(0);
    Bunch.WriteBit(false); // exports
    Bunch.WriteBit(false); // must-be-mapped GUIDs
    Bunch.WriteBit(false); // partial
    Bunch.WriteIntWrapped(static_cast<uint32_t>(ReliableSequence) & (FuzzMaxChSequence - 1), FuzzMaxChSequence);
    Bunch.WriteBit(true); // hard-coded name
    Bunch.WriteIntPacked(FuzzControlChannelName);
    Bunch.WriteIntWrapped(static_cast<uint32_t>(Message.GetNumBits()), FuzzServerMaxPacketBits);
    Bunch.SerializeBits(Message.GetData(), Message.GetNumBits());
}

void WritePacketInfo(FBitWriter& Payload, const FBitWriter* Bunch)
{
    Payload.WriteBit(false); // no server frame time wanted
    const uint8_t Rate = 0;
    Payload.Serialize(&Rate, 1);
    if (Bunch) Payload.SerializeBits(Bunch->GetData(), Bunch->GetNumBits());
}

bool FFuzzClient::Login()
{
    SendControlMessage(MakeHelloMessage());
    SendControlMessage(MakeLoginMessage());
    const UNetConnection* Admitted = Connection();
    return Admitted && Admitted->ClientLoginState == LoginStateWelcomed;
}

void FFuzzClient::SendControlMessage(const FBitWriter& Message)
{
    FBitWriter Bunch(8192, true);
    WriteControlBunch(Bunch, Message, !bControlOpen, ++OutReliable);
    bControlOpen = true;
    FBitWriter Payload(8192, true);
    WritePacketInfo(Payload, &Bunch);
    SendGamePacket(std::span<const uint8_t>(Payload.GetData(), static_cast<size_t>((Payload.GetNumBits() + 7) / 8)),
                   Payload.GetNumBits());
}

void FFuzzClient::SendGamePacket(std::span<const uint8_t> Payload, int64_t PayloadBits)
{
    FBitWriter Writer(8192 + 64, true);
    WriteOuterLayers(Writer, false);
    Notify.WriteHeader(Writer, false);
    if (PayloadBits > 0) Writer.SerializeBits(Payload.data(), PayloadBits);
    Writer.WriteBit(true); // the game packet's termination bit
    Writer.WriteBit(true); // the handler chain's termination bit
    Notify.CommitAndIncrementOutSeq();
    Driver.Receive(Writer.GetWrittenBytes(), Address);
}

UNetConnection* FFuzzClient::Connection() const { return Driver.FindConnection(Address); }

void WriteOuterLayers(FBitWriter& Writer, bool bZenthCompressed)
{
    // The outer layers of the default chain, outermost first.
    Writer.WriteBit(true);
    Writer.WriteBit(true);
    Writer.WriteBit(true);
    Writer.WriteBit(false);
    Writer.WriteBit(false); // not a handshake packet
    Writer.WriteBit(false); // AES: not encrypted
    Writer.WriteBit(bZenthCompressed);
}

} // namespace vorel::fuzz
