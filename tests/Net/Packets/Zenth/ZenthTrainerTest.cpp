#include "Net/Packets/Zenth/ZenthNetwork1Model.h"

#include "ZenthTestModels.h"
#include "ZenthTrainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace vorel
{
namespace
{

using namespace ZenthNetwork1;

// A hundred packets of NoiseBytes of noise in which "ABC" is always followed
// by 'Z' and "DEC" by noise: the byte before alone ('C') does not tell what
// comes next, the three bytes before do.
std::vector<std::vector<uint8_t>> PacketsWithOneKnownContext(int NoiseBytes)
{
    uint64_t Seed = 7;
    std::vector<std::vector<uint8_t>> Packets;
    for (int P = 0; P < 100; ++P)
    {
        std::vector<uint8_t> Packet;
        for (int I = 0; I < NoiseBytes; ++I)
        {
            Seed = Seed * 6364136223846793005ull + 1442695040888963407ull;
            Packet.push_back(static_cast<uint8_t>('a' + (Seed >> 59)));
        }
        for (const char* Known : {"DEC", "ABCZ"})
        {
            const std::vector<uint8_t> Bytes = ZenthTest::Bytes(Known);
            Packet.insert(Packet.begin() + 3 + P % (NoiseBytes / 2 - 3), Bytes.begin(), Bytes.end());
        }
        Packets.push_back(std::move(Packet));
    }
    return Packets;
}

// A dictionary of 600 bytes of filler that enters its keys; Insert goes in at
// offset 10.
std::vector<uint8_t> Dictionary(std::string_view Insert)
{
    std::vector<uint8_t> Text(600);
    for (size_t I = 0; I < Text.size(); ++I) Text[I] = static_cast<uint8_t>(0x80 + I % 97);
    std::copy(Insert.begin(), Insert.end(), Text.begin() + 10);
    return Text;
}

bool Holds(const std::vector<uint8_t>& Text, std::string_view Piece)
{
    return std::search(Text.begin(), Text.end(), Piece.begin(), Piece.end()) != Text.end();
}

// A three-byte context whose next byte is certain enters the table with that
// byte, once, and only where the dictionary does not enter it already.
TEST(ZenthTrainer, ContextKeysEnterAWellPredictedContextWithItsNextByte)
{
    struct FCase
    {
        const char* Name;
        std::string_view DictionaryHolds;
        size_t Budget;
        int MinKeyCount;
        bool bEntered;
    };
    const FCase Cases[] = {
        {"a context the dictionary lacks", "", 64, 4, true},
        {"a context the dictionary enters already", "ABCQ", 64, 4, false},
        {"a budget below one key", "", 3, 4, false},
        {"a context seen less often than asked", "", 64, 101, false},
    };
    const std::vector<std::vector<uint8_t>> Packets = PacketsWithOneKnownContext(60);
    for (const FCase& Case : Cases)
    {
        const std::vector<uint8_t> Segments = Dictionary(Case.DictionaryHolds);
        const std::vector<uint8_t> Keys = ZenthTrainer::BuildContextKeys(Packets, Segments, Case.Budget, Case.MinKeyCount);
        EXPECT_LE(Keys.size(), Case.Budget) << Case.Name;
        EXPECT_EQ(Holds(Keys, "ABCZ"), Case.bEntered) << Case.Name;
    }
}

// Through the trainer the key reaches the model's table, found and
// predicting its byte, also when the packets are too short for any segment
// (the keys then need the padding that segments would otherwise give).
TEST(ZenthTrainer, TrainedContextKeysAreFoundInTheModel)
{
    for (const int NoiseBytes : {60, 26})
    {
        FZenthTrainingSettings Settings;
        Settings.DictionaryBytes = 1024;
        Settings.ContextKeyBytes = 512;
        Settings.MinKeyCount = 4;
        Settings.Passes = 1;
        const FZenthTrainedModel Trained = ZenthTrainer::Train(PacketsWithOneKnownContext(NoiseBytes), Settings);
        EXPECT_LE(Trained.Dictionary.size(), Settings.DictionaryBytes) << NoiseBytes;
        const auto Model = ZenthTest::MakeModel(Trained.Frequencies, Trained.Dictionary, Trained.HashTableBits);
        uint32_t Value = 0;
        ASSERT_TRUE(Model->Lookup(uint32_t{'A'} << 24 | uint32_t{'B'} << 16 | uint32_t{'C'} << 8, Value)) << NoiseBytes;
        EXPECT_EQ(Value >> 24, uint32_t{'Z'}) << NoiseBytes;
    }
}

} // namespace
} // namespace vorel
