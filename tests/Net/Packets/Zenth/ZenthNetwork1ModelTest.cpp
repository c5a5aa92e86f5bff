#include "Net/Packets/Zenth/ZenthNetwork1Model.h"

#include "ZenthTestModels.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vorel
{
namespace
{

using namespace ZenthNetwork1;

TEST(ZenthNetwork1Model, HashIsByteSwappedGoldenRatioProduct)
{
    struct FCase
    {
        uint32_t Key, Hash;
    };
    for (const FCase& C : {FCase{0x00000000u, 0x00000000u}, FCase{0x01020300u, 0x0013CF4Au},
                           FCase{0x41424300u, 0x00537BD5u}, FCase{0xFFFFFF00u, 0x004F86C8u}})
        EXPECT_EQ(Hash(C.Key), C.Hash) << std::hex << C.Key;
}

TEST(ZenthNetwork1Model, MatchContextMixesPredictedAndPreviousByte)
{
    struct FCase
    {
        uint32_t Entry, Previous, Context;
    };
    for (const FCase& C : {FCase{0x00000000u, 0x00, 0}, FCase{0x41000123u, 0x42, 1401}, FCase{0xFF000004u, 0xFF, 2523},
                           FCase{0x7A00FFFFu, 0x00, 3942}})
        EXPECT_EQ(MatchContext(C.Entry, C.Previous), C.Context) << std::hex << C.Entry;
}

TEST(ZenthNetwork1Model, KeyIsTheThreeBytesBeforeThePosition)
{
    const std::vector<uint8_t> X = {0x11, 0x22, 0x33, 0x44, 0x55};
    EXPECT_EQ(KeyAt(X.data(), 3), 0x11223300u);
    EXPECT_EQ(KeyAt(X.data(), 5), 0x33445500u);
}

// Pseudo-random bytes in which no three-byte key repeats.
std::vector<uint8_t> DistinctDictionary(size_t Length)
{
    std::vector<uint8_t> D;
    std::vector<bool> Seen(1u << 24, false);
    uint32_t Seed = 7;
    while (D.size() < Length)
    {
        Seed = Seed * 1103515245u + 12345u;
        D.push_back(static_cast<uint8_t>(Seed >> 16));
        if (D.size() >= 3)
        {
            const uint32_t Key = KeyAt(D.data(), D.size()) >> 8;
            if (Seen[Key])
                D.pop_back();
            else
                Seen[Key] = true;
        }
    }
    return D;
}

TEST(ZenthNetwork1Model, EntriesOnlyForPositionsFourToLengthLess257)
{
    const std::vector<uint8_t> D = DistinctDictionary(300);
    const auto Model = ZenthTest::MakeModel(ZenthTest::FlatFrequencies(), D, 16);
    uint32_t Value = 0;
    // Bytes 1..3 are entered with position 4 and the byte that followed them.
    ASSERT_TRUE(Model->Lookup(KeyAt(D.data(), 4), Value));
    EXPECT_EQ(Value, uint32_t{D[4]} << 24 | 4u);
    // Bytes 0..2 (position 3) are never entered.
    EXPECT_FALSE(Model->Lookup(KeyAt(D.data(), 3), Value));
    // The last entered position is length - 257; the last 256 never are.
    ASSERT_TRUE(Model->Lookup(KeyAt(D.data(), 43), Value));
    EXPECT_EQ(Value & 0xFFFFFF, 43u);
    for (size_t P = 44; P < D.size(); ++P) EXPECT_FALSE(Model->Lookup(KeyAt(D.data(), P), Value)) << P;
}

TEST(ZenthNetwork1Model, DictionaryOfAtMost256BytesHasNoEntries)
{
    const auto Model = ZenthTest::MakeModel(ZenthTest::FlatFrequencies(), DistinctDictionary(256), 8);
    for (uint64_t Entry : Model->GetTable()) EXPECT_EQ(Entry, 0u);
}

TEST(ZenthNetwork1Model, EmptySlotFindsKeyZeroAtPositionZero)
{
    const auto Model = ZenthTest::MakeModel(ZenthTest::FlatFrequencies(), {}, 4);
    uint32_t Value = 123;
    EXPECT_TRUE(Model->Lookup(0, Value));
    EXPECT_EQ(Value, 0u);
    EXPECT_FALSE(Model->Lookup(0x01020300u, Value));
}

TEST(ZenthNetwork1Model, FingerprintsNeverRuleOutAKeyTheTableHolds)
{
    // A small, crowded table (many keys in both slots, many dropped) over a
    // dictionary of few byte values: the fingerprints must never rule out a
    // key that the table holds, and must rule out most that it does not.
    std::vector<uint8_t> D(6000);
    uint32_t Seed = 7;
    for (auto& B : D)
    {
        Seed = Seed * 1103515245u + 12345u;
        B = static_cast<uint8_t>((Seed >> 16) % 12);
    }
    const auto Model = ZenthTest::MakeModel(ZenthTest::FlatFrequencies(), D, 12);
    const FZenthNetwork1Tables& Tables = Model->GetTables();
    ASSERT_NE(Tables.Fingerprints, nullptr);
    int Found = 0, RuledOut = 0;
    for (uint32_t A = 0; A < 16; ++A)
        for (uint32_t B = 0; B < 16; ++B)
            for (uint32_t C = 0; C < 16; ++C)
            {
                const uint32_t Key = A << 24 | B << 16 | C << 8;
                uint32_t Value = 0;
                const bool bFound = Tables.Lookup(Key, Value);
                const bool bMayHold = Tables.MayHold(Key, Hash(Key) & Tables.Mask);
                if (bFound) { ASSERT_TRUE(bMayHold) << std::hex << Key; }
                Found += bFound;
                RuledOut += !bMayHold;
            }
    EXPECT_GT(Found, 1000);
    EXPECT_GT(RuledOut, 4096 - Found - 200);
}

TEST(ZenthNetwork1Model, CollidingKeysFirstWinsSecondTakesNextSlotThirdDropped)
{
    // Three keys with the same home slot, placed at positions 4, 8 and 12 of
    // the dictionary, with no other key of the dictionary near that slot.
    constexpr int Bits = 16;
    constexpr uint32_t Mask = (1u << Bits) - 1;
    std::vector<uint8_t> D;
    uint32_t Home = 0;
    for (uint32_t Seed = 1; D.empty(); ++Seed)
    {
        std::vector<uint32_t> Keys;
        const uint32_t First = (Seed * 2654435761u) & 0xFFFFFF00u;
        Home = Hash(First) & Mask;
        for (uint32_t K = First; Keys.size() < 3 && K < First + 0x01000000u; K += 0x100)
            if ((Hash(K) & Mask) == Home) Keys.push_back(K);
        if (Keys.size() < 3 || Home < 2 || Home > Mask - 2) continue;
        std::vector<uint8_t> Candidate(300, 0);
        for (size_t I = 0; I < 3; ++I)
        {
            Candidate[1 + 4 * I] = static_cast<uint8_t>(Keys[I] >> 24);
            Candidate[2 + 4 * I] = static_cast<uint8_t>(Keys[I] >> 16);
            Candidate[3 + 4 * I] = static_cast<uint8_t>(Keys[I] >> 8);
            Candidate[4 + 4 * I] = static_cast<uint8_t>(0xA0 + I);
        }
        bool bClear = true;
        for (size_t P = 4; P < Candidate.size() - 256; ++P)
        {
            if (P % 4 == 0 && P <= 12) continue;
            const uint32_t Slot = Hash(KeyAt(Candidate.data(), P)) & Mask;
            bClear = bClear && (Slot + 1 < Home || Slot > Home + 1);
        }
        if (bClear) D = Candidate;
    }
    const auto Model = ZenthTest::MakeModel(ZenthTest::FlatFrequencies(), D, Bits);
    const auto Table = Model->GetTable();
    EXPECT_EQ(Table[Home], uint64_t{KeyAt(D.data(), 4)} << 32 | uint64_t{0xA0} << 24 | 4);
    EXPECT_EQ(Table[Home + 1], uint64_t{KeyAt(D.data(), 8)} << 32 | uint64_t{0xA1} << 24 | 8);
    uint32_t Value = 0;
    EXPECT_TRUE(Model->Lookup(KeyAt(D.data(), 4), Value));
    EXPECT_EQ(Value, 0xA0000004u);
    EXPECT_TRUE(Model->Lookup(KeyAt(D.data(), 8), Value));
    EXPECT_EQ(Value, 0xA1000008u);
    EXPECT_FALSE(Model->Lookup(KeyAt(D.data(), 12), Value));
}

TEST(ZenthNetwork1Model, ProbesWrapAroundTheTable)
{
    // With a one-slot table both probes land on the same slot: the first key
    // takes it and every other is dropped.
    const std::vector<uint8_t> D = DistinctDictionary(270);
    const auto Model = ZenthTest::MakeModel(ZenthTest::FlatFrequencies(), D, 0);
    uint32_t Value = 0;
    EXPECT_TRUE(Model->Lookup(KeyAt(D.data(), 4), Value));
    EXPECT_EQ(Value & 0xFFFFFF, 4u);
    EXPECT_FALSE(Model->Lookup(KeyAt(D.data(), 5), Value));
}

TEST(ZenthNetwork1Model, RejectsShortStateAndOversizedTable)
{
    try
    {
        ZenthNetwork1Model Model(std::vector<uint8_t>(StateSize - 1), {}, 4);
        FAIL() << "a short state was accepted";
    }
    catch (const std::invalid_argument& Error)
    {
        EXPECT_STREQ(Error.what(), "ZenthNetwork1 state must be 3060736 bytes, got 3060735");
    }
    EXPECT_THROW(ZenthNetwork1Model(std::vector<uint8_t>(StateSize), {}, 27), std::invalid_argument);
    EXPECT_THROW(ZenthNetwork1Model(std::vector<uint8_t>(StateSize), {}, -1), std::invalid_argument);
    EXPECT_NO_THROW(ZenthNetwork1Model(std::vector<uint8_t>(StateSize + 10), {}, 4));
}

TEST(ZenthNetwork1Model, LongCopyBasesAndBucketSpans)
{
    const uint32_t Expected[21] = {14, 16, 20, 28, 44, 76, 140, 268, 524, 1036, 2060, 4108, 8204, 16396,
                                   0,  0,  0,  0,  0,  0,  0};
    for (int K = 0; K < LongCopyBucketCount; ++K) EXPECT_EQ(LongCopyBase(K), Expected[K]) << K;
}

} // namespace
} // namespace vorel
