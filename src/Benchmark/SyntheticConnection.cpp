#include "Benchmark/SyntheticConnection.h"

#include "Net/Packets/PacketHandler.h"

#include <fstream>
#include <limits>
#include <stdexcept>

namespace vorel
{

// ---- Sample queue ---------------------------------------------------------------------

void FPacketSampleQueue::Push(std::span<const uint8_t> Packet)
{
    std::lock_guard Guard(Lock);
    if (Entries.size() < MaxEntries)
    {
        Entries.emplace_back(Packet.begin(), Packet.end());
        return;
    }
    // Full: the oldest sample's storage takes the newest, so a long ramp stops
    // allocating once the queue has filled.
    Entries[Oldest].assign(Packet.begin(), Packet.end());
    Oldest = (Oldest + 1) % MaxEntries;
}

std::vector<std::vector<uint8_t>> FPacketSampleQueue::Snapshot() const
{
    std::lock_guard Guard(Lock);
    std::vector<std::vector<uint8_t>> Copy;
    Copy.reserve(Entries.size());
    for (size_t I = 0; I < Entries.size(); ++I) Copy.push_back(Entries[(Oldest + I) % Entries.size()]);
    return Copy;
}

size_t FPacketSampleQueue::Size() const
{
    std::lock_guard Guard(Lock);
    return Entries.size();
}

void FPacketSampleQueue::Clear()
{
    std::lock_guard Guard(Lock);
    Entries.clear();
    Oldest = 0;
}

std::vector<uint8_t> FPacketSampleQueue::CaptureFileBytes(const std::vector<std::vector<uint8_t>>& Packets)
{
    std::vector<uint8_t> Bytes{'Z', 'P', 'K', 'T', 1, 0, 0, 0};
    for (const std::vector<uint8_t>& Packet : Packets)
    {
        // A record holds 1..65535 bytes; a connection's packets are far smaller.
        if (Packet.empty() || Packet.size() > std::numeric_limits<uint16_t>::max()) continue;
        const auto Length = static_cast<uint16_t>(Packet.size());
        Bytes.push_back(0); // server to client
        Bytes.push_back(static_cast<uint8_t>(Length & 0xFF));
        Bytes.push_back(static_cast<uint8_t>(Length >> 8));
        Bytes.insert(Bytes.end(), Packet.begin(), Packet.end());
    }
    return Bytes;
}

void FPacketSampleQueue::WriteCaptureFile(const std::filesystem::path& Path) const
{
    const std::vector<uint8_t> Bytes = CaptureFileBytes(Snapshot());
    std::ofstream File(Path, std::ios::binary | std::ios::trunc);
    File.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
    if (!File) throw std::runtime_error("could not write the packet capture " + Path.string());
}

// ---- Connection -----------------------------------------------------------------------

SyntheticConnection::SyntheticConnection(std::shared_ptr<FSyntheticTraffic> InTraffic) : Counters(std::move(InTraffic))
{
}

SyntheticConnection::~SyntheticConnection() { Counters->bConnectionReleased = true; }

FPacketSampleQueue& SyntheticConnection::Captured()
{
    static FPacketSampleQueue Queue;
    return Queue;
}

float SyntheticConnection::GetTimeoutValue() const { return std::numeric_limits<float>::infinity(); }

void SyntheticConnection::LowLevelSend(std::span<const uint8_t> Data, int64_t CountBits, FOutPacketTraits& Traits)
{
    const int64_t Raw = (CountBits + 7) / 8;
    // An empty packet is nothing to send; the chain's own framing bits must
    // not make it count as one.
    if (Raw <= 0) return;
    FSyntheticTraffic& Traffic = *Counters;
    const int64_t Sent = Traffic.PacketsSent.load(std::memory_order_relaxed);
    // Sampled before the chain: the compression benchmark wants the packet as
    // the compression layer would be handed it.
    if (Sent % SampleEvery == 0)
        Captured().Push(Data.first(std::min(static_cast<size_t>(Raw), Data.size())));

    int64_t Bits = CountBits;
    if (Handler && !Handler->bPassThrough)
    {
        const ProcessedPacket Processed =
            Handler->Outgoing_Internal(Data, static_cast<int>(CountBits), Traits, false, FIpEndpoint{});
        if (Processed.Error)
        {
            Traffic.Refused.fetch_add(1, std::memory_order_relaxed);
            Bits = 0;
        }
        else
            Bits = Processed.CountBits;
    }
    const int64_t Wire = (Bits + 7) / 8;
    if (Wire <= 0) return;
    Traffic.PacketsSent.store(Sent + 1, std::memory_order_relaxed);
    Traffic.RawBytes.fetch_add(Raw, std::memory_order_relaxed);
    Traffic.WireBytes.fetch_add(Wire + WireOverheadBytes, std::memory_order_relaxed);
}

} // namespace vorel
