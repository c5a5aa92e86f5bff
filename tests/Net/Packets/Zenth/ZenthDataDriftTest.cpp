// The shipped Zenth server data is trained on the match the benchmark plays.
// Whenever a feature changes what that match replicates (a new class, a new
// property, more actors on the map), packets carry bytes the data has never
// seen and compress worse. These tests notice: they play a small benchmark
// match tick by tick and compare the shipped data with what the same trainer
// makes of that match's twin (the same match with another seed).

#include "Net/Packets/Zenth/ZenthDataFiles.h"
#include "Net/Packets/Zenth/ZenthNetwork1Encoder.h"

#include "SteppedMatch.h"
#include "TestKit/QuietLog.h"
#include "ZenthTestModels.h"
#include "ZenthTrainer.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <optional>

namespace vorel
{
namespace
{

// Bytes a model sends for the packets (a packet it cannot shrink goes raw)
// over their raw bytes.
double CodedShare(const ZenthNetwork1Model& Model, const std::vector<std::vector<uint8_t>>& Packets)
{
    const ZenthNetwork1Encoder Encoder(Model);
    std::vector<uint8_t> Block;
    size_t Raw = 0, Sent = 0;
    for (const auto& Packet : Packets)
    {
        const int N = static_cast<int>(Packet.size());
        Block.assign(Packet.size(), 0);
        const int Length = Encoder.Encode(Packet.data(), N, Block.data(), N);
        Raw += Packet.size();
        Sent += Length > 0 ? static_cast<size_t>(Length) : Packet.size();
    }
    return static_cast<double>(Sent) / static_cast<double>(Raw);
}

// A match like the benchmark's own (players joining over the first quarter
// and circling on the warmup island) that stops at a fixed packet count: the
// join's opening bunches and a few seconds of movement after them. Its seeds
// are apart from every seed a benchmark run and the training use.
FSteppedMatchSettings CheckMatch(uint32_t Seed)
{
    FSteppedMatchSettings Match;
    Match.Players = 10;
    Match.FirstPlayer = 0;
    Match.Seed = Seed;
    Match.Ticks = 480;
    Match.JoinTicks = 120;
    Match.MaxPackets = 500;
    return Match;
}

TEST(ZenthSteppedMatch, TheSameSettingsSampleTheSamePackets)
{
    test::FQuietLog Quiet;
    FSteppedMatchSettings Match = CheckMatch(7100001);
    Match.Players = 3;
    Match.Ticks = 90;
    Match.JoinTicks = 30;
    Match.MaxPackets = 0;
    const std::vector<std::vector<uint8_t>> First = SteppedMatch::Collect(Match);
    ASSERT_GT(First.size(), 20u);
    EXPECT_EQ(SteppedMatch::Collect(Match), First);
    Match.Seed = 7100002;
    EXPECT_NE(SteppedMatch::Collect(Match), First);
}

// Fails when the shipped data codes a fresh match more than 3 % worse (in
// compression ratio) than training on its twin does: retraining then wins
// back at least that much on every benchmark match.
TEST(ZenthDataDrift, TheShippedServerDataKeepsUpWithTheMatchTheBenchmarkPlays)
{
    std::optional<test::FQuietLog> Quiet(std::in_place);
    const std::vector<std::vector<uint8_t>> Fresh = SteppedMatch::Collect(CheckMatch(7100001));
    const std::vector<std::vector<uint8_t>> Twin = SteppedMatch::Collect(CheckMatch(7100002));
    Quiet.reset();
    ASSERT_EQ(Fresh.size(), 500u);
    ASSERT_EQ(Twin.size(), 500u);

    const auto Shipped =
        ZenthDataFiles::LoadManagedModel(ZenthTest::ContentFolder(), ZenthDataFiles::ServerDictionaryName);
    // The retrain script trains with the trainer's own settings.
    const FZenthTrainedModel Trained = ZenthTrainer::Train(Twin, FZenthTrainingSettings{});
    const auto TwinModel = ZenthTest::MakeModel(Trained.Frequencies, Trained.Dictionary, Trained.HashTableBits);

    const double ShippedShare = CodedShare(*Shipped, Fresh);
    const double TwinShare = CodedShare(*TwinModel, Fresh);
    // Compression ratios are the inverse shares: the shipped one may be at
    // most 3 % below the twin's.
    EXPECT_LE(ShippedShare * 0.97, TwinShare)
        << fmt::format("the shipped Zenth server data codes a fresh benchmark match to {:.1f} % of its size, where "
                       "training on its twin reaches {:.1f} %: the match now sends what the data was not trained on. "
                       "Run tools/zenth-train/retrain.sh and commit content/Zenth and tests/fixtures/zenth.",
                       ShippedShare * 100, TwinShare * 100);
}

} // namespace
} // namespace vorel
