#pragma once

#include "Net/IpConnection.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace vorel
{

// What a synthetic player's connection sent. It outlives the connection (the
// driver frees its connections when the world is disposed, the ramp reads the
// totals afterwards), so the player owns it and the connection points to it.
// Each counter has one writer at a time (the thread sending for the
// connection) and is read from the ramp's thread.
struct FSyntheticTraffic
{
    std::atomic<int64_t> PacketsSent{0};
    std::atomic<int64_t> RawBytes{0};  // bytes handed to the handler chain
    std::atomic<int64_t> WireBytes{0}; // bytes after the chain plus the IP and UDP header
    std::atomic<int64_t> Refused{0};   // packets the chain could not process
    // Set on the tick thread when the driver frees the connection.
    bool bConnectionReleased = false;
};

// The process-wide queue of sampled packets the compression benchmark reads:
// a copy of every eighth packet of every synthetic connection, the newest
// MaxEntries kept. Mutex-guarded: one push per eight packets, never contended
// enough to matter next to a world tick.
class FPacketSampleQueue
{
public:
    static constexpr size_t MaxEntries = 4000;

    void Push(std::span<const uint8_t> Packet);
    // A copy in queue order, oldest first; the queue is left as it is.
    std::vector<std::vector<uint8_t>> Snapshot() const;
    size_t Size() const;
    void Clear();

    // The samples as a packet capture file (format version 1 of the Zenth
    // trainer: "ZPKT", u32 version, then per packet u8 direction 0, u16
    // length, the bytes), so the shipped dictionaries can be retrained on
    // what a match really sends.
    static std::vector<uint8_t> CaptureFileBytes(const std::vector<std::vector<uint8_t>>& Packets);
    void WriteCaptureFile(const std::filesystem::path& Path) const;

private:
    mutable std::mutex Lock;
    // A ring of at most MaxEntries copies; once full, Oldest is the next slot
    // to overwrite, so a push reuses that slot's storage instead of allocating.
    std::vector<std::vector<uint8_t>> Entries;
    size_t Oldest = 0;
};

// A server connection without a socket, for a synthetic player: every packet
// the connection finishes goes through the handler chain as it would for a
// real client, and is then counted and sampled instead of sent.
class SyntheticConnection final : public UIpConnection
{
public:
    // A packet of this many bytes of IP and UDP header rides on every packet.
    static constexpr int64_t WireOverheadBytes = 28;
    // Every this-many-th counted packet is copied into the sample queue.
    static constexpr int64_t SampleEvery = 8;

    explicit SyntheticConnection(std::shared_ptr<FSyntheticTraffic> InTraffic);
    ~SyntheticConnection() override;

    void LowLevelSend(std::span<const uint8_t> Data, int64_t CountBits, FOutPacketTraits& Traits) override;
    // Nobody answers a synthetic connection, so it must never time out.
    float GetTimeoutValue() const override;

    const FSyntheticTraffic& Traffic() const { return *Counters; }

    // The samples of every synthetic connection in the process.
    static FPacketSampleQueue& Captured();

private:
    std::shared_ptr<FSyntheticTraffic> Counters;
};

} // namespace vorel
