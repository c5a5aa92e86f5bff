#include "Net/Packets/Zenth/ZenthNetwork1Decoder.h"
#include "Net/Packets/Zenth/ZenthNetwork1Encoder.h"

#include "ZenthTestModels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vorel
{
namespace
{

using namespace ZenthNetwork1;
using ZenthTest::FromHex;
using ZenthTest::ToHex;

// Literal model: every byte 16/4096 (8 bits). Match model: bytes 14, copies of
// 2..13 and buckets 0..13 about 20, longer buckets 0. All contexts alike.
FZenthFrequencyTables ReferenceFrequencies()
{
    FZenthFrequencyTables Tables;
    for (size_t C = 0; C < LiteralContextCount; ++C)
    {
        auto F = Tables.LiteralContext(C);
        for (uint32_t S = 0; S < 256; ++S) F[S] = 16;
    }
    for (size_t C = 0; C < MatchContextCount; ++C)
    {
        auto F = Tables.MatchContext(C);
        for (uint32_t S = 0; S < 256; ++S) F[S] = 14;
        for (uint32_t S = 256; S < 282; ++S) F[S] = S < 274 ? 20 : 19;
    }
    return Tables;
}

std::vector<uint8_t> ReferenceDictionary()
{
    const std::string Phrase =
        "player.location replicated movement health shield weapon pickaxe glider storm circle zone ";
    std::string Text;
    while (Text.size() < 600) Text += Phrase;
    Text.resize(600);
    return ZenthTest::Bytes(Text);
}

class ZenthNetwork1Codec : public ::testing::Test
{
protected:
    ZenthNetwork1Codec()
        : Model(ZenthTest::MakeModel(ReferenceFrequencies(), ReferenceDictionary(), 10)), Encoder(*Model), Decoder(*Model)
    {
    }

    // Decodes from a buffer of exactly Block.size() + 5 bytes (zeros after the
    // block), as the compression layer hands it over.
    int Decode(const std::vector<uint8_t>& Block, std::vector<uint8_t>& Out, int OutputLength)
    {
        std::vector<uint8_t> Buffer(Block);
        Buffer.resize(Block.size() + 5, 0);
        Out.assign(static_cast<size_t>(OutputLength), 0);
        return Decoder.DecodeBlock(Buffer.data(), static_cast<int>(Buffer.size()), static_cast<int>(Block.size()),
                                   Out.data(), OutputLength);
    }

    std::unique_ptr<ZenthNetwork1Model> Model;
    ZenthNetwork1Encoder Encoder;
    ZenthNetwork1Decoder Decoder;
};

// A packet with a long copy (bucket 3), short copies, match-model bytes and
// literals; the golden block comes from a separate reference implementation.
const char* GoldenPacket = "78797A6174696F6E207265706C696361746564206D6F76656D656E74206865616C746820736869656C6420776521"
                           "216174696F6E207265706C6963612369636174657171";
const char* GoldenBlock = "787972D9DCC3DC57A484595F263B07295111008AD5";

TEST_F(ZenthNetwork1Codec, EncodesGoldenBlock)
{
    const std::vector<uint8_t> Packet = FromHex(GoldenPacket);
    std::vector<uint8_t> Block(Packet.size());
    const int Length = Encoder.Encode(Packet.data(), static_cast<int>(Packet.size()), Block.data(),
                                      static_cast<int>(Block.size()));
    ASSERT_GT(Length, 0);
    EXPECT_EQ(ToHex(Block.data(), static_cast<size_t>(Length)), GoldenBlock);
}

TEST_F(ZenthNetwork1Codec, DecodesGoldenBlockAndReportsItsLength)
{
    const std::vector<uint8_t> Packet = FromHex(GoldenPacket);
    const std::vector<uint8_t> Block = FromHex(GoldenBlock);
    std::vector<uint8_t> Out;
    EXPECT_EQ(Decode(Block, Out, static_cast<int>(Packet.size())), static_cast<int>(Block.size()));
    EXPECT_EQ(Out, Packet);
}

TEST_F(ZenthNetwork1Codec, StoredBlocks)
{
    struct FCase
    {
        int OutputLength, CompressedLength, Expected;
    };
    const FCase Cases[] = {
        {6, 6, 6},    // below 7 bytes every block is stored
        {6, 5, -1},   // ... and must be exactly as long
        {6, 7, -1},
        {10, 10, 10}, // no gain: stored whatever the length
        {10, 12, -1},
        {0, 0, 0},
        {1, 1, 1},
    };
    for (const FCase& C : Cases)
    {
        std::vector<uint8_t> In(static_cast<size_t>(C.CompressedLength));
        for (size_t I = 0; I < In.size(); ++I) In[I] = static_cast<uint8_t>(0x30 + I);
        std::vector<uint8_t> Out(static_cast<size_t>(C.OutputLength), 0xEE);
        EXPECT_EQ(Decoder.DecodeBlock(In.data(), C.CompressedLength, C.CompressedLength, Out.data(), C.OutputLength),
                  C.Expected)
            << C.OutputLength << " / " << C.CompressedLength;
        if (C.Expected > 0)
        {
            In.resize(Out.size());
            EXPECT_EQ(Out, In);
        }
    }
}

TEST_F(ZenthNetwork1Codec, StoredBlockLongerThanItsBufferFails)
{
    std::vector<uint8_t> In(8, 1), Out(10);
    EXPECT_EQ(Decoder.DecodeBlock(In.data(), 8, 10, Out.data(), 10), -1);
}

TEST(ZenthNetwork1RangeDecoder, NormalizeFailsOncePosReachesLimit)
{
    const std::vector<uint8_t> Data(7, 0);
    ZenthNetwork1Decoder::RangeDecoder D;
    D.Start(Data.data(), 7, 7); // a 2-byte block: limit 2 + 5
    EXPECT_EQ(D.Pos, 4);
    D.Range = 0x00FFFFFF;
    EXPECT_TRUE(D.Normalize()); // reads byte 4
    EXPECT_EQ(D.Pos, 5);
    D.Range = 0xFFFF;
    EXPECT_TRUE(D.Normalize()); // reads bytes 5 and 6
    EXPECT_EQ(D.Pos, 7);
    D.Range = 0x00FFFFFF;
    EXPECT_FALSE(D.Normalize());
    EXPECT_EQ(D.Pos, 7);
}

TEST(ZenthNetwork1RangeDecoder, BytesBeyondTheBufferReadAsZero)
{
    const std::vector<uint8_t> Data = {0x12, 0x34};
    ZenthNetwork1Decoder::RangeDecoder D;
    D.Start(Data.data(), 2, 10);
    EXPECT_EQ(D.Code, 0x12340000u);
}

TEST(ZenthNetwork1RangeDecoder, ConsumedBytesLeavesOutTheFlushTail)
{
    struct FCase
    {
        uint32_t Range;
        int Tail;
    };
    for (const FCase& C : {FCase{0xFFFFFFFFu, 3}, FCase{0x2000001u, 3}, FCase{0x2000000u, 2}, FCase{0x20001u, 2},
                           FCase{0x20000u, 1}, FCase{0x201u, 1}, FCase{0x200u, 0}, FCase{1u, 0}})
    {
        ZenthNetwork1Decoder::RangeDecoder D;
        D.Pos = 10;
        D.Range = C.Range;
        EXPECT_EQ(D.ConsumedBytes(), 10 - C.Tail) << std::hex << C.Range;
    }
}

TEST_F(ZenthNetwork1Codec, StreamEndingEarlyFailsAtLengthPlusFive)
{
    // A 1-byte block cannot hold 1000 bytes of 8 bits each: the decoder runs
    // into the limit and reports failure without reading past the 6 bytes.
    const std::vector<uint8_t> Block = {0x00};
    std::vector<uint8_t> Out;
    EXPECT_EQ(Decode(Block, Out, 1000), ZenthNetwork1Decoder::OutOfInput);

    // A valid block cut short by one byte never reports its cut length.
    const std::vector<uint8_t> Packet = FromHex(GoldenPacket);
    std::vector<uint8_t> Cut = FromHex(GoldenBlock);
    Cut.pop_back();
    EXPECT_NE(Decode(Cut, Out, static_cast<int>(Packet.size())), static_cast<int>(Cut.size()));
}

TEST(ZenthNetwork1Decoder, LiteralSymbolAbove255Fails)
{
    // Literal context 0 gives all its weight to the invalid symbol 256.
    const FZenthFrequencyTables Tables = ZenthTest::MakeFrequencies(
        [](uint32_t C, uint32_t S) { return C == 0 ? (S == 256 ? 1.0 : 0.0) : (S < 256 ? 1.0 : 0.0); },
        [](uint32_t, uint32_t S) { return S < 256 ? 1.0 : 0.0; });
    const auto Model = ZenthTest::MakeModel(Tables, {}, 4);
    const ZenthNetwork1Decoder Decoder(*Model);
    std::vector<uint8_t> In(13, 0x55), Out(20);
    EXPECT_EQ(Decoder.DecodeBlock(In.data(), 13, 8, Out.data(), 20), ZenthNetwork1Decoder::InvalidSymbol);
}

TEST(ZenthNetwork1Decoder, HintPastTheLastSymbolFailsTheCall)
{
    // A damaged state: every match hint of context 0 points past symbol 288.
    std::vector<uint8_t> State = ZenthCompactState::MakeState(ZenthTest::FlatFrequencies());
    for (size_t J = 0; J < HintCount; ++J)
    {
        State[MatchHintOffset + 2 * J] = 0xFF;
        State[MatchHintOffset + 2 * J + 1] = 0xFF;
    }
    const ZenthNetwork1Model Model(std::move(State), {}, 4);
    const ZenthNetwork1Decoder Decoder(Model);
    // Three zero bytes make key 0, found in an empty slot; its context is 0.
    ASSERT_EQ(MatchContext(0, 0), 0u);
    std::vector<uint8_t> In(13, 0), Out(20);
    EXPECT_EQ(Decoder.DecodeBlock(In.data(), 13, 8, Out.data(), 20), ZenthNetwork1Decoder::InvalidSymbol);
}

// --- Encoder ---

TEST(ZenthNetwork1Encoder, CostsAreBitsOfTwelveBitFrequencies)
{
    const auto& Costs = ZenthNetwork1Encoder::BuildCosts();
    EXPECT_TRUE(std::isinf(Costs[0]));
    EXPECT_EQ(Costs[1], 12.0f);
    EXPECT_EQ(Costs[16], 8.0f);
    EXPECT_EQ(Costs[2048], 1.0f);
    EXPECT_EQ(Costs[4096], 0.0f);
    EXPECT_EQ(Costs[3], static_cast<float>(std::log2(4096.0 / 3)));
}

TEST(ZenthNetwork1Encoder, LongCopyBucketIsLargestBaseNotAbove)
{
    struct FCase
    {
        int Length, Bucket;
    };
    for (const FCase& C : {FCase{14, 0}, FCase{15, 0}, FCase{16, 1}, FCase{19, 1}, FCase{20, 2}, FCase{43, 3},
                           FCase{44, 4}, FCase{1036, 9}, FCase{16395, 12}, FCase{16396, 13}, FCase{40000, 13}})
        EXPECT_EQ(ZenthNetwork1Encoder::LongCopyBucket(C.Length), C.Bucket) << C.Length;
}

TEST(ZenthNetwork1RangeEncoder, CarryRipplesThroughFFBytes)
{
    uint8_t Out[4] = {0x12, 0xFF, 0xFF, 0x00};
    ZenthNetwork1Encoder::RangeEncoder E;
    E.Start(Out, 4);
    E.Pos = 3;
    E.Low = (uint64_t{1} << 32) + 5;
    E.PropagateCarry();
    EXPECT_EQ(ToHex(Out, 4), "13000000");
    EXPECT_EQ(E.Low, 5u);

    uint8_t Stop[3] = {0x12, 0xFE, 0xFF};
    E.Start(Stop, 3);
    E.Pos = 3;
    E.Low = uint64_t{1} << 32;
    E.PropagateCarry();
    EXPECT_EQ(ToHex(Stop, 3), "12FF00");
}

TEST(ZenthNetwork1RangeEncoder, CarryAfterOverflowStartsAtTheLastWrittenByte)
{
    uint8_t Out[2] = {0x01, 0xFF};
    ZenthNetwork1Encoder::RangeEncoder E;
    E.Start(Out, 2);
    E.Pos = 2;
    E.Overflow = true;
    E.Low = uint64_t{1} << 32;
    E.PropagateCarry();
    EXPECT_EQ(ToHex(Out, 2), "0200");
}

TEST(ZenthNetwork1RangeEncoder, CodesIntervalsExtraBitsAndFlush)
{
    // Golden from a separate implementation of the same coder.
    uint8_t Out[100] = {};
    ZenthNetwork1Encoder::RangeEncoder E;
    E.Start(Out, 100);
    const auto Symbol = [&E](uint32_t Lo, uint32_t F)
    {
        E.Normalize();
        E.EncodeInterval(Lo, F);
    };
    const auto Extra = [&E](uint32_t V, int N)
    {
        E.Normalize();
        E.EncodeExtraBits(V, N);
    };
    Symbol(0, 1000);
    Symbol(1000, 3000);
    Symbol(4000, 96);
    Symbol(100, 1);
    Extra(5, 3);
    Symbol(4095, 1);
    Symbol(2048, 2048);
    Extra(77777, 17);
    Symbol(10, 7);
    ASSERT_EQ(E.Finish(), 8);
    EXPECT_EQ(ToHex(Out, 8), "3BFD053F79055CAB");
}

TEST(ZenthNetwork1RangeEncoder, FinishReportsOverflow)
{
    uint8_t Out[1] = {};
    ZenthNetwork1Encoder::RangeEncoder E;
    E.Start(Out, 1);
    E.Normalize();
    E.EncodeInterval(0, 1);
    E.Normalize();
    E.EncodeInterval(0, 1); // 24 bits in: needs at least 3 bytes
    EXPECT_EQ(E.Finish(), -1);
    EXPECT_TRUE(E.Overflow);
}

TEST_F(ZenthNetwork1Codec, PacketLengthLimits)
{
    std::vector<uint8_t> Packet(16385, 'a');
    std::vector<uint8_t> Out(16385);
    EXPECT_EQ(Encoder.Encode(Packet.data(), 6, Out.data(), 100), 0);
    EXPECT_EQ(Encoder.Encode(Packet.data(), 16385, Out.data(), 16385), 0);
}

TEST(ZenthNetwork1Encoder, UncodableFirstBytesReturnZeroBeforePlanning)
{
    // 'Q' has frequency 0 in literal context 0.
    const FZenthFrequencyTables Tables = ZenthTest::MakeFrequencies(
        [](uint32_t C, uint32_t S) { return S < 256 && !(C == 0 && S == 'Q') ? 1.0 : 0.0; },
        [](uint32_t, uint32_t S) { return S < 282 ? 1.0 : 0.0; });
    const auto Model = ZenthTest::MakeModel(Tables, {}, 4);
    const ZenthNetwork1Encoder Encoder(*Model);
    const std::vector<uint8_t> Packet = ZenthTest::Bytes("Qaaaaaaaaaaaaaaaaaaa");
    std::vector<uint8_t> Out(Packet.size());
    // Planning would have filled this thread's scratch; it must stay untouched.
    ZenthNetwork1Encoder::FPlanScratch& Scratch = ZenthNetwork1Encoder::ThreadScratch();
    Scratch.Reserve(64);
    std::fill(Scratch.Cost.begin(), Scratch.Cost.end(), -1.0f);
    EXPECT_EQ(Encoder.Encode(Packet.data(), static_cast<int>(Packet.size()), Out.data(), 100), 0);
    EXPECT_EQ(Scratch.Cost[3], -1.0f);
}

TEST_F(ZenthNetwork1Codec, NoGainEstimateReturnsZeroWithoutCoding)
{
    // Bytes that never repeat the dictionary cost 8 bits each: the estimate is
    // 8 x n bits, at least 8 x (n - 1).
    const std::vector<uint8_t> Packet = ZenthTest::Bytes("#$%&#$%&#$%&#$%&");
    std::vector<uint8_t> Out(Packet.size(), 0xEE);
    const float Head = 24.0f;
    EXPECT_GE(Head + Encoder.Plan(Packet.data(), static_cast<int>(Packet.size())), 8.0f * (Packet.size() - 1));
    EXPECT_EQ(Encoder.Encode(Packet.data(), static_cast<int>(Packet.size()), Out.data(), 100), 0);
    EXPECT_EQ(Out, std::vector<uint8_t>(Packet.size(), 0xEE));
}

TEST_F(ZenthNetwork1Codec, CopyOfThirteenAtTheEndLeavesNoLastByte)
{
    // The packet ends with 13 dictionary bytes that follow a found key.
    const std::vector<uint8_t> D = ReferenceDictionary();
    std::vector<uint8_t> Packet = ZenthTest::Bytes("@@");
    Packet.insert(Packet.end(), D.begin() + 20, D.begin() + 23 + 13);
    const int N = static_cast<int>(Packet.size());
    Encoder.Plan(Packet.data(), N);
    const ZenthNetwork1Encoder::FPlanScratch& Scratch = ZenthNetwork1Encoder::ThreadScratch();
    ASSERT_TRUE(Scratch.HasContext[N - 13]);
    ASSERT_EQ(Scratch.Length[N - 13], 13);

    struct FRecorder
    {
        std::vector<std::pair<char, uint32_t>> Symbols;
        void Literal(uint32_t, uint32_t S) { Symbols.emplace_back('l', S); }
        void Match(uint32_t, uint32_t S) { Symbols.emplace_back('m', S); }
        void ExtraBits(uint32_t V, int) { Symbols.emplace_back('x', V); }
    } Recorder;
    ZenthNetwork1Encoder::WalkPlan(Packet.data(), N, Recorder);
    ASSERT_FALSE(Recorder.Symbols.empty());
    EXPECT_EQ(Recorder.Symbols.back(), (std::pair<char, uint32_t>{'m', 254 + 13}));

    std::vector<uint8_t> Block(Packet.size()), Out;
    const int Length = Encoder.Encode(Packet.data(), N, Block.data(), N);
    ASSERT_GT(Length, 0);
    Block.resize(static_cast<size_t>(Length));
    EXPECT_EQ(Decode(Block, Out, N), Length);
    EXPECT_EQ(Out, Packet);
}

TEST(ZenthNetwork1Encoder, EqualCostPrefersTheByteThenTheShorterCopy)
{
    // Match model: 'a', copy of 2 and copy of 3 each cost exactly 2 bits;
    // literal 'a' costs nothing. Packet "aaaaaaaa" over a dictionary of 'a's.
    const FZenthFrequencyTables Tables = ZenthTest::MakeFrequencies(
        [](uint32_t, uint32_t S) { return S == 'a' ? 1.0 : 0.0; },
        [](uint32_t, uint32_t S) { return S == 'a' || S == 'b' || S == 256 || S == 257 ? 1.0 : 0.0; });
    ASSERT_EQ(Tables.MatchContext(0)['a'], 1024);
    ASSERT_EQ(Tables.MatchContext(0)[256], 1024);
    const auto Model = ZenthTest::MakeModel(Tables, std::vector<uint8_t>(400, 'a'), 8);
    const ZenthNetwork1Encoder Encoder(*Model);
    const std::vector<uint8_t> Packet(8, 'a');
    Encoder.Plan(Packet.data(), 8);
    const ZenthNetwork1Encoder::FPlanScratch& Scratch = ZenthNetwork1Encoder::ThreadScratch();
    // Position 6: byte (2 + 0) ties with a copy of 2 to the end (2): the byte stays.
    EXPECT_EQ(Scratch.Length[6], 0);
    EXPECT_EQ(Scratch.Cost[6], 2.0f);
    // Position 5: a copy of 2 (2 + 0) ties with a copy of 3 (2): the shorter stays.
    EXPECT_EQ(Scratch.Length[5], 2);
    EXPECT_EQ(Scratch.Cost[5], 2.0f);
}

TEST_F(ZenthNetwork1Codec, OutputThatDoesNotFitReturnsZeroDespiteTheEstimate)
{
    // Random packets whose estimate falls just short of n - 1 bytes: the flush
    // pushes some past the limit. Every one must come back either as 0 or as a
    // block that decodes.
    uint64_t Seed = 12345;
    auto Next = [&Seed]
    {
        Seed = Seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint8_t>(Seed >> 56);
    };
    const std::vector<uint8_t> D = ReferenceDictionary();
    int Promised = 0, Refused = 0;
    for (int Trial = 0; Trial < 4000 && Refused == 0; ++Trial)
    {
        // Mostly random bytes with one short dictionary run: the estimate lands
        // a few bits under 8 x (n - 1).
        std::vector<uint8_t> Packet;
        for (int I = 0; I < 7; ++I) Packet.push_back(Next());
        const size_t At = Next() % 300;
        Packet.insert(Packet.end(), D.begin() + static_cast<std::ptrdiff_t>(At),
                      D.begin() + static_cast<std::ptrdiff_t>(At + 5 + Next() % 3));
        for (int I = 0; I < 3; ++I) Packet.push_back(Next());
        const int N = static_cast<int>(Packet.size());
        const float Head = 24.0f;
        const float Total = Head + Encoder.Plan(Packet.data(), N);
        if (Total / 8.0f + 1.0f >= static_cast<float>(N)) continue;
        ++Promised;
        std::vector<uint8_t> Block(static_cast<size_t>(N));
        const int Length = Encoder.Encode(Packet.data(), N, Block.data(), N);
        if (Length == 0)
        {
            ++Refused;
            continue;
        }
        ASSERT_LT(Length, N);
        Block.resize(static_cast<size_t>(Length));
        std::vector<uint8_t> Out;
        ASSERT_EQ(Decode(Block, Out, N), Length);
        ASSERT_EQ(Out, Packet);
    }
    EXPECT_GT(Promised, 0);
    EXPECT_GT(Refused, 0) << "no packet whose estimate promised a gain overflowed";
}

} // namespace
} // namespace vorel
