#pragma once

#include "Benchmark/BenchMatch.h"
#include "Benchmark/RecordText.h"
#include "Benchmark/Report.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vorel
{

class ZenthNetwork1Decoder;
class ZenthNetwork1Encoder;
struct ZenthDictionary;

// The coder the compression benchmark measures: the native library's server
// dictionary when it loaded, else the program's own encoder (ZENTH_MANAGED=1
// or no native library) with a decoder on the same model. A branch per call,
// not a virtual one, so the measured loop is the coder's own.
class FZenthPacketCoder
{
public:
    // None when neither coder is there. May throw when the Zenth layer's
    // one-time set-up fails.
    static std::optional<FZenthPacketCoder> ForProcess();
    static FZenthPacketCoder Native(const ZenthDictionary& Dictionary);
    static FZenthPacketCoder Builtin(const ZenthNetwork1Encoder& Encoder);

    // "native" or "managed".
    const char* Kind() const { return NativeDictionary ? "native" : "managed"; }

    // The encoded length; the packet compresses only when 0 < length < RawLength.
    // Out holds 2 x RawLength + 1024 bytes.
    int64_t Encode(const uint8_t* Raw, int64_t RawLength, uint8_t* Out) const;
    // Decodes CompressedLength bytes (8 more are readable behind them) into
    // RawLength bytes of Out; false when the block does not decode.
    bool Decode(const uint8_t* Compressed, int64_t CompressedLength, uint8_t* Out, int64_t RawLength) const;

private:
    const ZenthDictionary* NativeDictionary = nullptr;
    const ZenthNetwork1Encoder* BuiltinEncoder = nullptr;
    std::shared_ptr<const ZenthNetwork1Decoder> BuiltinDecoder;
};

// Packet compression on real match packets: the share of packets that
// compress, their size after compression, and encode and decode rates on one
// core and on all of them. The packets are those the synthetic connections
// sampled; without any, a short collection match makes some first.
class ZenthBench
{
public:
    // Spare bytes kept behind every compressed entry: a decoder may read past
    // the block.
    static constexpr size_t SpareBytes = 8;
    static constexpr size_t EncodeScratchBytes = 5120;
    static constexpr size_t DecodeScratchBytes = 2048;
    // Calls between two reads of the clock.
    static constexpr int BatchCalls = 64;

    // Fills the section "zenth"; returns when done. Ctrl+C does not stop it.
    // PortBase and TickSeconds are the match ramp's, for the packet-collection
    // match.
    static void RunAsync(Report& Target, FTimeSpan Duration, int32_t PortBase,
                         float TickSeconds = BenchMatchDefaultTickSeconds);

    // What the front end runs in place of RunAsync when it is given one
    // (tests of the front end).
    using FRunner = std::function<void(Report& Target, FTimeSpan Duration, int32_t PortBase)>;

    // Every packet compressed once.
    struct FCompression
    {
        int64_t RawBytes = 0;
        // Compressed sizes, and raw size + 1 for each packet that does not
        // compress (its flag costs a bit on the wire).
        int64_t CompressedTotal = 0;
        int32_t Compressible = 0;
        // Per packet: the encoded bytes and SpareBytes more, or empty.
        std::vector<std::vector<uint8_t>> Compressed;
        std::vector<int32_t> Decodable;
    };
    template <typename TCoder>
    static FCompression CompressAll(const std::vector<std::vector<uint8_t>>& Packets, const TCoder& Coder);

    // samplePackets, averagePacket, compressedShare, sizeAfterZenth.
    static void AddCompressionMetrics(Report::Section& Section, const std::vector<std::vector<uint8_t>>& Packets,
                                      const FCompression& Result);

    struct FRate
    {
        double OperationsPerSecond = 0;
        double MegabytesPerSecond = 0;
    };
    // Threads threads, each with its own operation from Factory (a callable
    // giving the raw bytes it handled per call), until Duration has passed.
    template <typename TFactory>
    static FRate Measure(FTimeSpan Duration, TFactory&& Factory, int32_t Threads);

private:
    static void RunWithPackets(Report::Section& Section, FTimeSpan Duration, const FZenthPacketCoder& Coder,
                               const std::vector<std::vector<uint8_t>>& Packets);
};

template <typename TCoder>
ZenthBench::FCompression ZenthBench::CompressAll(const std::vector<std::vector<uint8_t>>& Packets, const TCoder& Coder)
{
    FCompression Result;
    Result.Compressed.resize(Packets.size());
    std::vector<uint8_t> Buffer;
    for (size_t I = 0; I < Packets.size(); ++I)
    {
        const std::vector<uint8_t>& Packet = Packets[I];
        const auto Length = static_cast<int64_t>(Packet.size());
        Result.RawBytes += Length;
        Buffer.assign(static_cast<size_t>(Length * 2 + 1024), 0);
        const int64_t Encoded = Coder.Encode(Packet.data(), Length, Buffer.data());
        if (Encoded > 0 && Encoded < Length)
        {
            Result.Compressed[I].assign(Buffer.begin(), Buffer.begin() + Encoded + static_cast<int64_t>(SpareBytes));
            Result.CompressedTotal += Encoded;
            ++Result.Compressible;
            Result.Decodable.push_back(static_cast<int32_t>(I));
        }
        else
            Result.CompressedTotal += Length + 1;
    }
    return Result;
}

template <typename TFactory>
ZenthBench::FRate ZenthBench::Measure(FTimeSpan Duration, TFactory&& Factory, int32_t Threads)
{
    std::atomic<int64_t> TotalCalls{0};
    std::atomic<int64_t> TotalBytes{0};
    const auto Started = std::chrono::steady_clock::now();
    const auto Deadline = Started + std::chrono::duration_cast<std::chrono::steady_clock::duration>(Duration);
    {
        std::vector<std::jthread> Workers;
        for (int32_t T = 0; T < std::max(Threads, 1); ++T)
            Workers.emplace_back(
                [&, Operation = Factory()]() mutable
                {
                    int64_t Calls = 0;
                    int64_t Bytes = 0;
                    while (std::chrono::steady_clock::now() < Deadline)
                        for (int Call = 0; Call < BatchCalls; ++Call)
                        {
                            Bytes += Operation();
                            ++Calls;
                        }
                    TotalCalls.fetch_add(Calls);
                    TotalBytes.fetch_add(Bytes);
                });
    }
    const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Started).count();
    return {static_cast<double>(TotalCalls.load()) / Seconds,
            static_cast<double>(TotalBytes.load()) / Seconds / 1'000'000.0};
}

} // namespace vorel
