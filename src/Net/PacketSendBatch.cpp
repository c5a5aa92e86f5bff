#include "Net/PacketSendBatch.h"

#include "Core/Log.h"
#include "Net/NetConnection.h"

#include <exception>
#include <string>
#include <typeinfo>
#include <vector>

namespace vorel
{

namespace
{

struct FKeptPacket
{
    UNetConnection* Connection = nullptr;
    // Where the packet's bytes start in the thread's byte store, and how many.
    size_t Offset = 0;
    size_t Bytes = 0;
    int64_t CountBits = 0;
    FOutPacketTraits Traits;
};

// Per thread, and kept from batch to batch: once a worker's store has grown
// to a share's packets, batching allocates nothing.
struct FThreadSendBatch
{
    int32_t Depth = 0;
    // Set while the kept packets are being sent: a batch opened by a send
    // (none does today) then keeps nothing, so the store is never changed
    // under the loop that reads it.
    bool bSending = false;
    std::vector<FKeptPacket> Packets;
    std::vector<uint8_t> Bytes;
};

thread_local FThreadSendBatch ThreadSendBatch;

// Called while the send's error is being handled. The report must not throw:
// the batch is closed from a destructor.
void ReportFailedBatchedSend(const UNetConnection& Connection) noexcept
{
    try
    {
        std::string Kind = "unknown";
        std::string What = "an error of unknown type";
        try
        {
            throw;
        }
        catch (const std::exception& Error)
        {
            Kind = typeid(Error).name();
            What = Error.what();
        }
        catch (...)
        {
        }
        Log::OncePerKey("FPacketSendBatch|" + Kind, "UNetConnection.FlushNet: sending a finished packet to " +
                                                        Connection.RemoteAddressText() + " threw " + What +
                                                        " - the packet counts as lost (once per error type)");
    }
    catch (...)
    {
        // The report itself failed (no memory): the packet is lost all the same.
    }
}

} // namespace

FPacketSendBatch::FPacketSendBatch() { ++ThreadSendBatch.Depth; }

FPacketSendBatch::~FPacketSendBatch()
{
    if (--ThreadSendBatch.Depth == 0) SendKept();
}

bool FPacketSendBatch::IsOpen() { return ThreadSendBatch.Depth > 0 && !ThreadSendBatch.bSending; }

size_t FPacketSendBatch::NumKept() { return ThreadSendBatch.Packets.size(); }

void FPacketSendBatch::Keep(UNetConnection& Connection, std::span<const uint8_t> Data, int64_t CountBits,
                            const FOutPacketTraits& Traits)
{
    FThreadSendBatch& Batch = ThreadSendBatch;
    // Offsets, not pointers: the store may grow while the batch fills.
    const size_t Offset = Batch.Bytes.size();
    Batch.Bytes.insert(Batch.Bytes.end(), Data.begin(), Data.end());
    Batch.Packets.push_back(FKeptPacket{&Connection, Offset, Data.size(), CountBits, Traits});
}

void FPacketSendBatch::SendKept() noexcept
{
    FThreadSendBatch& Batch = ThreadSendBatch;
    if (Batch.bSending) return;
    // The batch is closed by now, so a packet a send may finish goes out at
    // once and never grows the store being read here.
    Batch.bSending = true;
    for (size_t Index = 0; Index < Batch.Packets.size(); ++Index)
    {
        FKeptPacket& Packet = Batch.Packets[Index];
        const std::span<const uint8_t> Data(Batch.Bytes.data() + Packet.Offset, Packet.Bytes);
        try
        {
            Packet.Connection->LowLevelSend(Data, Packet.CountBits, Packet.Traits);
        }
        catch (...)
        {
            ReportFailedBatchedSend(*Packet.Connection);
        }
    }
    Batch.Packets.clear();
    Batch.Bytes.clear();
    Batch.bSending = false;
}

} // namespace vorel
