#include "Benchmark/Report.h"
#include "Benchmark/ZenthBench.h"
#include "Net/Packets/Zenth/ZenthDataFiles.h"
#include "Net/Packets/Zenth/ZenthNetwork1Encoder.h"
#include "Net/Packets/ZenthHandlerComponent.h"
#include "SyntheticPackets.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <numeric>

namespace vorel
{
namespace
{

// Compresses packets that start with 1 to half their size, leaves the rest.
struct FHalvingCoder
{
    int64_t Encode(const uint8_t* Raw, int64_t Length, uint8_t* Out) const
    {
        if (Raw[0] != 1) return Length; // no gain
        std::memcpy(Out, Raw, static_cast<size_t>(Length / 2));
        return Length / 2;
    }
};

std::optional<FReportValue> ZenthMetric(const Report::Section& Section, std::string_view Name)
{
    for (const Report::FMetric& Metric : Section.Metrics())
        if (Metric.Name == Name) return Metric.Value;
    return std::nullopt;
}

double ZenthMetricDouble(const Report::Section& Section, std::string_view Name)
{
    const std::optional<FReportValue> Value = ZenthMetric(Section, Name);
    return Value ? std::get<double>(Value->Get()) : -1.0;
}

TEST(ZenthBenchCompression, SharesAndSizeCountAnUncompressedPacketWithItsFlag)
{
    struct FCase
    {
        int32_t Compressing; // of 1000 packets of 100 bytes
        double Share;
        double Size;
    };
    const FCase Cases[] = {{600, 60.0, 70.4}, {0, 0.0, 101.0}, {1000, 100.0, 50.0}};
    for (const FCase& Case : Cases)
    {
        std::vector<std::vector<uint8_t>> Packets(1000, std::vector<uint8_t>(100, 7));
        for (int32_t I = 0; I < Case.Compressing; ++I) Packets[static_cast<size_t>(I)][0] = 1;

        const ZenthBench::FCompression Result = ZenthBench::CompressAll(Packets, FHalvingCoder{});
        EXPECT_EQ(Result.Compressible, Case.Compressing);
        EXPECT_EQ(Result.Decodable.size(), static_cast<size_t>(Case.Compressing));
        if (Case.Compressing > 0)
        {
            EXPECT_EQ(Result.Compressed[0].size(), 50u + ZenthBench::SpareBytes) << "encoded bytes and the spare ones";
            EXPECT_EQ(Result.Decodable.front(), 0);
        }
        if (Case.Compressing < 1000)
        {
            EXPECT_TRUE(Result.Compressed.back().empty());
        }

        Report Results;
        Report::Section& Section = Results.Begin("zenth", "Zenth packet compression");
        ZenthBench::AddCompressionMetrics(Section, Packets, Result);
        EXPECT_EQ(ZenthMetric(Section, "samplePackets"), FReportValue(1000));
        EXPECT_DOUBLE_EQ(ZenthMetricDouble(Section, "averagePacket"), 100.0);
        EXPECT_DOUBLE_EQ(ZenthMetricDouble(Section, "compressedShare"), Case.Share);
        EXPECT_DOUBLE_EQ(ZenthMetricDouble(Section, "sizeAfterZenth"), Case.Size);
    }
}

TEST(ZenthBenchMeasure, EveryThreadRunsItsOwnOperationInBatches)
{
    std::atomic<int32_t> Made{0};
    std::atomic<int64_t> Calls{0};
    struct FCountingOperation
    {
        std::atomic<int64_t>* Calls;
        int64_t Own = 0;
        int64_t operator()()
        {
            ++Own;
            Calls->fetch_add(1, std::memory_order_relaxed);
            return 10;
        }
    };
    const ZenthBench::FRate Rate = ZenthBench::Measure(
        FTimeSpan(0.05),
        [&]
        {
            Made.fetch_add(1);
            return FCountingOperation{&Calls};
        },
        4);
    EXPECT_EQ(Made.load(), 4);
    EXPECT_EQ(Calls.load() % ZenthBench::BatchCalls, 0) << "the clock is read between batches only";
    EXPECT_GT(Rate.OperationsPerSecond, 0.0);
    // Every call handled 10 bytes: the byte rate is ten times the call rate.
    EXPECT_NEAR(Rate.MegabytesPerSecond * 1e6, Rate.OperationsPerSecond * 10.0, Rate.OperationsPerSecond * 1e-6);
}

// Every packet that compresses decodes back through the spare-byte
// convention, on packets shaped like a match's.
void ExpectRoundTrip(const FZenthPacketCoder& Coder)
{
    const std::vector<std::vector<uint8_t>> Packets =
        SyntheticPackets::Generate({.Seed = 3, .ServerPackets = 200, .ClientPackets = 0}).ServerToClient;
    const ZenthBench::FCompression Result = ZenthBench::CompressAll(Packets, Coder);
    ASSERT_GT(Result.Compressible, 0) << Coder.Kind();
    for (const int32_t Index : Result.Decodable)
    {
        const std::vector<uint8_t>& Packet = Packets[static_cast<size_t>(Index)];
        const std::vector<uint8_t>& Entry = Result.Compressed[static_cast<size_t>(Index)];
        std::vector<uint8_t> Decoded(ZenthBench::DecodeScratchBytes, 0xEE);
        ASSERT_TRUE(Coder.Decode(Entry.data(), static_cast<int64_t>(Entry.size() - ZenthBench::SpareBytes),
                                 Decoded.data(), static_cast<int64_t>(Packet.size())))
            << Coder.Kind() << " " << Index;
        Decoded.resize(Packet.size());
        ASSERT_EQ(Decoded, Packet) << Coder.Kind() << " " << Index;
    }
}

TEST(ZenthBenchCoders, WhatTheNativeCoderEncodesDecodesBack)
{
    if (!ZenthHandlerComponent::BenchmarkAvailable()) GTEST_SKIP() << "the native stand-in did not load here";
    ExpectRoundTrip(FZenthPacketCoder::Native(*ZenthHandlerComponent::ServerDictionary()));
    const std::optional<FZenthPacketCoder> Process = FZenthPacketCoder::ForProcess();
    ASSERT_TRUE(Process.has_value());
    EXPECT_STREQ(Process->Kind(), "native");
}

TEST(ZenthBenchCoders, WhatTheBuiltinCoderEncodesDecodesBack)
{
    const std::unique_ptr<ZenthNetwork1Model> Model =
        ZenthDataFiles::LoadManagedModel(ZenthDataFiles::DefaultFolder(), ZenthDataFiles::ServerDictionaryName);
    const ZenthNetwork1Encoder Encoder(*Model);
    const FZenthPacketCoder Coder = FZenthPacketCoder::Builtin(Encoder);
    EXPECT_STREQ(Coder.Kind(), "managed");
    ExpectRoundTrip(Coder);
}

} // namespace
} // namespace vorel
