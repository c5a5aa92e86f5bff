#include "Benchmark/ZenthBench.h"

#include "Benchmark/BenchMatch.h"
#include "Benchmark/Report.h"
#include "Benchmark/SyntheticConnection.h"
#include "Benchmark/SystemInfo.h"
#include "Core/ErederIzuravi.h"
#include "Core/ExceptionText.h"
#include "GameModes/GameModeSettings.h"
#include "Net/Packets/Zenth/ZenthNetwork1Decoder.h"
#include "Net/Packets/Zenth/ZenthNetwork1Encoder.h"
#include "Net/Packets/ZenthHandlerComponent.h"

#include <fmt/format.h>

#include <stdexcept>
#include <thread>

namespace vorel
{

namespace
{
// The packet-collection match: where it sits and whom it lets in, so that it
// never shares a port or a player index with a ramp step.
constexpr int32_t CollectionPortOffset = 1999;
constexpr int32_t CollectionPlayers = 30;
constexpr int32_t CollectionFirstPlayer = 900000;
constexpr uint32_t CollectionSeed = 1;
constexpr double CollectionJoinSeconds = 3.0;
constexpr double CollectionRunSeconds = 8.0;

[[noreturn]] void ThrowNotLoaded() { throw std::runtime_error("Zenth dictionary not loaded"); }

// One thread's encoder: its own scratch and its own place in the packet list.
class FZenthEncodeOperation
{
public:
    FZenthEncodeOperation(const std::vector<std::vector<uint8_t>>& InPackets, const FZenthPacketCoder& InCoder)
        : Packets(&InPackets), Coder(&InCoder), Scratch(ZenthBench::EncodeScratchBytes)
    {
    }
    int64_t operator()()
    {
        const std::vector<uint8_t>& Packet = (*Packets)[Position++ % Packets->size()];
        const auto Length = static_cast<int64_t>(Packet.size());
        Coder->Encode(Packet.data(), Length, Scratch.data());
        return Length;
    }

private:
    const std::vector<std::vector<uint8_t>>* Packets;
    const FZenthPacketCoder* Coder;
    std::vector<uint8_t> Scratch;
    size_t Position = 0;
};

// One thread's decoder over the packets that compress.
class FZenthDecodeOperation
{
public:
    FZenthDecodeOperation(const std::vector<std::vector<uint8_t>>& InPackets, const ZenthBench::FCompression& InResult,
                          const FZenthPacketCoder& InCoder)
        : Packets(&InPackets), Result(&InResult), Coder(&InCoder), Scratch(ZenthBench::DecodeScratchBytes)
    {
    }
    int64_t operator()()
    {
        const int32_t Index = Result->Decodable[Position++ % Result->Decodable.size()];
        const std::vector<uint8_t>& Entry = Result->Compressed[static_cast<size_t>(Index)];
        const auto RawLength = static_cast<int64_t>((*Packets)[static_cast<size_t>(Index)].size());
        Coder->Decode(Entry.data(), static_cast<int64_t>(Entry.size() - ZenthBench::SpareBytes), Scratch.data(),
                      RawLength);
        return RawLength;
    }

private:
    const std::vector<std::vector<uint8_t>>* Packets;
    const ZenthBench::FCompression* Result;
    const FZenthPacketCoder* Coder;
    std::vector<uint8_t> Scratch;
    size_t Position = 0;
};

void CollectPackets(int32_t PortBase, float TickSeconds)
{
    Report::WriteLine("  collecting real packets from a short 30-player match...");
    const RErederIzuravi Settings =
        RErederIzuravi::FromEnvironment(std::nullopt).With({{GameModeSettings::AircraftEnabled.Key(), "0"}});
    FBenchMatchSpec Spec;
    Spec.Port = PortBase + CollectionPortOffset;
    Spec.PlayersWanted = CollectionPlayers;
    Spec.FirstPlayerIndex = CollectionFirstPlayer;
    Spec.Seed = CollectionSeed;
    Spec.TickSeconds = TickSeconds;
    BenchMatch Match(Spec, Settings);
    std::stop_source Cancel;
    std::future<void> Loop = Match.RunAsync(FTimeSpan(CollectionJoinSeconds), Cancel.get_token());
    std::this_thread::sleep_for(FTimeSpan(CollectionRunSeconds));
    Cancel.request_stop();
    Loop.get();
}
} // namespace

// ---- Coder ----------------------------------------------------------------------------------

std::optional<FZenthPacketCoder> FZenthPacketCoder::ForProcess()
{
    if (ZenthHandlerComponent::BenchmarkAvailable()) return Native(*ZenthHandlerComponent::ServerDictionary());
    const FZenthCoders& Coders = ZenthHandlerComponent::ProcessCoders();
    if (Coders.BuiltinEncoder) return Builtin(*Coders.BuiltinEncoder);
    return std::nullopt;
}

FZenthPacketCoder FZenthPacketCoder::Native(const ZenthDictionary& Dictionary)
{
    FZenthPacketCoder Coder;
    Coder.NativeDictionary = &Dictionary;
    return Coder;
}

FZenthPacketCoder FZenthPacketCoder::Builtin(const ZenthNetwork1Encoder& Encoder)
{
    FZenthPacketCoder Coder;
    Coder.BuiltinEncoder = &Encoder;
    // The process's own decoder reads client packets (another model); the
    // server's packets decode with the model they were encoded with.
    Coder.BuiltinDecoder = std::make_shared<const ZenthNetwork1Decoder>(Encoder.GetModel());
    return Coder;
}

int64_t FZenthPacketCoder::Encode(const uint8_t* Raw, int64_t RawLength, uint8_t* Out) const
{
    if (NativeDictionary)
    {
        if (!NativeDictionary->State || !NativeDictionary->Library) ThrowNotLoaded();
        return NativeDictionary->Library->Encode(NativeDictionary->State, NativeDictionary->Shared, Raw, RawLength,
                                                 Out);
    }
    if (!BuiltinEncoder) ThrowNotLoaded();
    return BuiltinEncoder->Encode(Raw, static_cast<int>(RawLength), Out, static_cast<int>(RawLength * 2 + 1024));
}

bool FZenthPacketCoder::Decode(const uint8_t* Compressed, int64_t CompressedLength, uint8_t* Out,
                               int64_t RawLength) const
{
    if (NativeDictionary)
    {
        if (!NativeDictionary->State || !NativeDictionary->Library) ThrowNotLoaded();
        return NativeDictionary->Library->Decode(NativeDictionary->State, NativeDictionary->Shared, Compressed,
                                                 CompressedLength, Out, RawLength) != 0;
    }
    if (!BuiltinDecoder) ThrowNotLoaded();
    const int N = static_cast<int>(CompressedLength);
    return BuiltinDecoder->DecodeBlock(Compressed, N + static_cast<int>(ZenthBench::SpareBytes), N, Out,
                                       static_cast<int>(RawLength)) == N;
}

// ---- Benchmark ------------------------------------------------------------------------------

void ZenthBench::AddCompressionMetrics(Report::Section& Section, const std::vector<std::vector<uint8_t>>& Packets,
                                       const FCompression& Result)
{
    const auto Count = static_cast<double>(Packets.size());
    Section.Add("samplePackets", static_cast<int32_t>(Packets.size()));
    Section.Add("averagePacket", static_cast<double>(Result.RawBytes) / Count, "bytes");
    Section.Add("compressedShare", static_cast<double>(Result.Compressible) * 100.0 / Count, "%");
    Section.Add("sizeAfterZenth", static_cast<double>(Result.CompressedTotal) * 100.0 / static_cast<double>(Result.RawBytes),
                "% of original");
}

void ZenthBench::RunWithPackets(Report::Section& Section, FTimeSpan Duration, const FZenthPacketCoder& Coder,
                                const std::vector<std::vector<uint8_t>>& Packets)
{
    const FCompression Result = CompressAll(Packets, Coder);
    AddCompressionMetrics(Section, Packets, Result);

    const FRate Encode = Measure(Duration, [&] { return FZenthEncodeOperation(Packets, Coder); }, 1);
    Section.Add("encodePerCore", Encode.OperationsPerSecond, "packets/s");
    Section.Add("encodePerCoreThroughput", Encode.MegabytesPerSecond, "MB/s");
    if (!Result.Decodable.empty())
    {
        const FRate Decode = Measure(Duration, [&] { return FZenthDecodeOperation(Packets, Result, Coder); }, 1);
        Section.Add("decodePerCore", Decode.OperationsPerSecond, "packets/s");
    }
    const FRate AllCores =
        Measure(Duration, [&] { return FZenthEncodeOperation(Packets, Coder); }, SystemInfo::LogicalCores());
    Section.Add("encodeAllCores", AllCores.OperationsPerSecond, "packets/s");
    Section.Note("sizeAfterZenth is what turning outgoing compression on would do to a match's upload (see `system` "
                 "for whether it is on).");
}

void ZenthBench::RunAsync(Report& Target, FTimeSpan Duration, int32_t PortBase, float TickSeconds)
{
    Report::Section& Section = Target.Begin("zenth", "Zenth packet compression");
    std::optional<FZenthPacketCoder> Coder;
    try
    {
        Coder = FZenthPacketCoder::ForProcess();
    }
    catch (const std::exception& Failure)
    {
        Section.Note("Zenth could not be loaded: " + ExceptionTypeName(Failure) + ": " + Failure.what());
        return;
    }
    if (!Coder)
    {
        Section.Note("The Zenth dictionaries did not load on this machine (see `system`).");
        return;
    }

    if (SyntheticConnection::Captured().Size() == 0) CollectPackets(PortBase, TickSeconds);
    const std::vector<std::vector<uint8_t>> Packets = SyntheticConnection::Captured().Snapshot();
    if (Packets.empty())
    {
        Section.Note("No packets could be collected, so there is nothing realistic to compress.");
        return;
    }
    RunWithPackets(Section, Duration, *Coder, Packets);
}

} // namespace vorel
