#include "Core/BitWriter.h"

#include "Core/BitWriterMark.h"
#include "Core/BitWriterPool.h"
#include "Core/Exceptions.h"
#include "Core/BitTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace vorel
{
namespace
{

using test::BitsOf;
using test::HexOf;
using test::Strip;

struct FPackedCase
{
    uint32_t Value;
    const char* Hex;
};

TEST(BitWriter, PackedIntegersMatchGoldenBytes)
{
    const FPackedCase Cases[] = {
        {0, "00"},
        {1, "02"},
        {127, "FE"},
        {128, "01 02"},
        {300, "59 04"},
        {16383, "FF FE"},
        {16384, "01 01 02"},
        {0x0FFFFFFF, "FF FF FF FE"},
        {0x10000000, "01 01 01 01 02"},
        {0xFFFFFFFF, "FF FF FF FF 1E"},
    };
    for (const auto& Case : Cases)
    {
        FBitWriter Writer(0, true);
        Writer.WriteIntPacked(Case.Value);
        EXPECT_EQ(HexOf(Writer), Case.Hex) << Case.Value;
        EXPECT_EQ(Writer.GetNumBits(), int64_t(Strip(Case.Hex).size() / 2 * 8)) << Case.Value;
    }
}

TEST(BitWriter, PackedIntegerContinuationFlagIsTheFirstBitOfEachByte)
{
    FBitWriter Writer(0, true);
    Writer.WriteIntPacked(300);
    // 0x59 = 1001 1010 in stream order: flag 1, then 44 lowest bit first.
    EXPECT_EQ(BitsOf(Writer), "1001101000100000");
}

struct FBoundedCase
{
    uint32_t Max;
    uint32_t Value;
    const char* Bits; // stream order
};

TEST(BitWriter, SerializeIntWritesOnlyTheBitsTheMaximumNeeds)
{
    const FBoundedCase Cases[] = {
        {12, 5, "101"},   // 5 + 8 is not below 12: the fourth bit is not sent
        {12, 3, "1100"},
        {12, 20, "1101"}, // clamped to 11
        {12, 0, "0000"},
        {12, 11, "1101"},
        {3, 1, "1"},
        {3, 0, "00"},
        {3, 2, "01"},
        {2, 0, "0"},
        {2, 1, "1"},
        {2, 9, "1"},
        {8, 7, "111"},
        {8, 0, "000"},
        {5, 4, "001"},
        {5, 3, "11"},
        {0xFFFFFFFFu, 0xFFFFFFFEu, "01111111111111111111111111111111"},
        {0xFFFFFFFFu, 0xFFFFFFFFu, "01111111111111111111111111111111"},
        {0x80000000u, 0x7FFFFFFFu, "1111111111111111111111111111111"},
    };
    for (const auto& Case : Cases)
    {
        FBitWriter Writer(0, true);
        uint32_t Value = Case.Value;
        Writer.SerializeInt(Value, Case.Max);
        EXPECT_EQ(BitsOf(Writer), Case.Bits) << "max " << Case.Max << " value " << Case.Value;
        EXPECT_EQ(Value, Case.Value) << "the value passed in is not changed";
        EXPECT_FALSE(Writer.IsError);
    }
}

// The early-stop rule written out one bit at a time, as the wire defines it.
std::string ReferenceBoundedBits(uint32_t Value, uint32_t Max, bool bClamp)
{
    const uint32_t V = bClamp && Value >= Max ? Max - 1 : Value;
    std::string Bits;
    uint32_t Sent = 0;
    for (uint32_t Mask = 1; Mask != 0 && uint64_t(Sent) + Mask < Max; Mask <<= 1)
    {
        const bool bOne = (V & Mask) != 0;
        Bits.push_back(bOne ? '1' : '0');
        if (bOne) Sent += Mask;
    }
    return Bits;
}

TEST(BitWriter, BoundedIntegersFollowTheEarlyStopRuleForEveryValue)
{
    std::vector<uint32_t> Maxima;
    for (uint32_t Max = 2; Max <= 300; ++Max) Maxima.push_back(Max);
    for (uint32_t Max : {1000u, 1024u, 1025u, 32767u, 65536u, 0x7FFFFFFFu, 0x80000001u, 0xFFFFFFFFu})
        Maxima.push_back(Max);
    for (const uint32_t Max : Maxima)
    {
        std::vector<uint32_t> Values;
        for (uint32_t V = 0; V < 40; ++V) Values.push_back(V);
        for (uint32_t Delta = 1; Delta < 40 && Delta <= Max; ++Delta) Values.push_back(Max - Delta);
        Values.insert(Values.end(), {Max, Max + 1, 0xFFFFFFFFu});
        for (const uint32_t Value : Values)
        {
            FBitWriter Clamped(0, true);
            uint32_t In = Value;
            Clamped.SerializeInt(In, Max);
            ASSERT_EQ(BitsOf(Clamped), ReferenceBoundedBits(Value, Max, true)) << Max << " " << Value;
            FBitWriter Wrapped(0, true);
            Wrapped.WriteIntWrapped(Value, Max);
            ASSERT_EQ(BitsOf(Wrapped), ReferenceBoundedBits(Value, Max, false)) << Max << " " << Value;

            // Read back from a buffer that ends with the value (the bit-by-bit
            // path) and from one with room after it (the word path).
            const uint32_t Expected = Value < Max ? Value : Max - 1;
            for (const bool bTrailing : {false, true})
            {
                FBitWriter Source = Clamped;
                if (bTrailing)
                    for (int I = 0; I < 40; ++I) Source.WriteBit(true);
                FBitReader Reader = test::ReaderOf(Source);
                ASSERT_EQ(Reader.ReadInt(Max), Expected) << Max << " " << Value;
                ASSERT_EQ(Reader.Pos, Clamped.GetNumBits());
            }
        }
    }
}

TEST(BitWriter, SerializeIntBelowTwoIsNotSupported)
{
    FBitWriter Writer(8, true);
    for (uint32_t Max : {0u, 1u})
    {
        uint32_t Value = 0;
        EXPECT_THROW(Writer.SerializeInt(Value, Max), GravikNotSupportedException);
    }
    EXPECT_EQ(Writer.GetNumBits(), 0);
}

TEST(BitWriter, WriteIntWrappedDropsBitsTheMaximumDoesNotAllow)
{
    const FBoundedCase Cases[] = {
        {12, 20, "001"},   // not clamped: 20 = 10100, the early stop keeps 4
        {12, 5, "101"},
        {64, 42, "010101"},
        {27, 4, "00100"},
        {1, 1, ""},
        {0, 5, ""},
    };
    for (const auto& Case : Cases)
    {
        FBitWriter Writer(0, true);
        Writer.WriteIntWrapped(Case.Value, Case.Max);
        EXPECT_EQ(BitsOf(Writer), Case.Bits) << "max " << Case.Max << " value " << Case.Value;
    }
}

TEST(BitWriter, GrowingWriterDoublesItsCapacity)
{
    FBitWriter Writer(8, true);
    for (int I = 0; I < 9; ++I) Writer.WriteBit(true);
    EXPECT_EQ(Writer.GetMaxBits(), 16);
    EXPECT_EQ(Writer.GetNumBits(), 9);
    EXPECT_FALSE(Writer.IsError);
    EXPECT_EQ(HexOf(Writer), "FF 01");

    // A large write grows to what it needs when doubling is not enough.
    uint8_t Big[40] = {};
    Writer.Serialize(static_cast<const void*>(Big), sizeof(Big));
    EXPECT_EQ(Writer.GetMaxBits(), 9 + 320);
}

TEST(BitWriter, FixedWriterSetsIsErrorAndWritesNothing)
{
    FBitWriter Writer(8, false);
    for (int I = 0; I < 8; ++I) Writer.WriteBit(I % 2 == 0);
    Writer.WriteBit(true);
    EXPECT_TRUE(Writer.IsError);
    EXPECT_EQ(Writer.GetNumBits(), 8);
    EXPECT_EQ(HexOf(Writer), "55");

    // Each kind of write refuses as a whole when it does not fit.
    FBitWriter Small(10, false);
    Small.WriteBit(true);
    uint32_t Packed = 300; // 16 bits
    Small.SerializeIntPacked(Packed);
    uint32_t Bounded = 1000; // reserves 10 bits
    Small.SerializeInt(Bounded, 1024);
    Small.WriteIntWrapped(3, 1024);
    const uint8_t Two[2] = {0xAB, 0xCD};
    Small.Serialize(static_cast<const void*>(Two), 2);
    EXPECT_TRUE(Small.IsError);
    EXPECT_EQ(Small.GetNumBits(), 1);
    EXPECT_EQ(HexOf(Small), "01");

    // The flag does not stop a later write that fits.
    Small.Serialize(static_cast<const void*>(Two), 1);
    EXPECT_EQ(Small.GetNumBits(), 9);
    EXPECT_EQ(HexOf(Small), "57 01");
    EXPECT_TRUE(Small.IsError);
}

TEST(BitWriter, BitsAreWrittenExplicitlyOverStaleContents)
{
    FBitWriter Writer(16, false);
    const uint8_t Ones[2] = {0xFF, 0xFF};
    Writer.Serialize(static_cast<const void*>(Ones), 2);
    FBitWriterMark Start;
    Start.Pop(Writer);
    Writer.WriteBit(false);
    Writer.WriteBit(true);
    EXPECT_EQ(HexOf(Writer), "02");
    EXPECT_EQ(Writer.GetData()[1], 0) << "bytes past the end were cleared by the pop";
}

TEST(BitWriter, ResetClearsTheBufferButKeepsTheErrorFlag)
{
    FBitWriter Writer(8, false);
    for (int I = 0; I < 9; ++I) Writer.WriteBit(true);
    ASSERT_TRUE(Writer.IsError);
    Writer.Reset();
    EXPECT_TRUE(Writer.IsError);
    EXPECT_TRUE(Writer.IsSaving);
    EXPECT_EQ(Writer.GetNumBits(), 0);
    EXPECT_EQ(Writer.GetData()[0], 0);
}

TEST(BitWriter, ResetLeavesTheWholeBufferClear)
{
    for (const bool bPooled : {false, true})
    {
        FBitWriter Writer(0, true, bPooled);
        std::vector<uint8_t> Ones(300, 0xFF);
        Writer.WriteBit(true);
        const FBitWriterMark AfterFirstBit(Writer);
        Writer.Serialize(static_cast<const void*>(Ones.data()), int64_t(Ones.size()));
        AfterFirstBit.Pop(Writer);
        // Grows the buffer again past what the pop gave up.
        Writer.Serialize(static_cast<const void*>(Ones.data()), int64_t(Ones.size()));
        Writer.Serialize(static_cast<const void*>(Ones.data()), int64_t(Ones.size()));
        Writer.WriteIntPacked(0xFFFFFFFFu);
        Writer.Reset();
        const std::span<const uint8_t> Whole(Writer.GetData(), Writer.GetBufferLength());
        EXPECT_TRUE(std::all_of(Whole.begin(), Whole.end(), [](uint8_t Byte) { return Byte == 0; })) << bPooled;
        Writer.WriteBit(false);
        EXPECT_EQ(HexOf(Writer), "00") << bPooled;
    }
}

// Appending a run of bits, against one bit at a time: every start offset in
// a byte, lengths around the one-store append and the general copy's word
// steps, into a writer that may grow and into one sized exactly (so the last
// stores meet the end of the buffer). Source bits past the count are
// set and must not appear; nothing past the new end may be set.
TEST(BitWriter, SerializeBitsAppendsExactlyTheSourceBitsAtEveryOffsetAndLength)
{
    std::vector<uint8_t> Source(200);
    for (size_t I = 0; I < Source.size(); ++I) Source[I] = uint8_t(I * 37 + 11) | 0x81;
    const auto SourceBit = [&](int64_t I) { return ((Source[size_t(I >> 3)] >> (I & 7)) & 1) != 0; };
    for (const int64_t Count : {1, 8, 56, 57, 58, 63, 64, 65, 112, 113, 120, 121, 150, 300, 1023, 1024, 1025, 1500})
    {
        for (int64_t Start = 0; Start < 16; ++Start)
        {
            for (const bool bExact : {false, true})
            {
                FBitWriter Writer(bExact ? Start + Count : 8, !bExact);
                for (int64_t I = 0; I < Start; ++I) Writer.WriteBit(I % 3 == 0);
                Writer.SerializeBits(static_cast<const void*>(Source.data()), Count);
                ASSERT_FALSE(Writer.IsError) << Count << " at " << Start;
                ASSERT_EQ(Writer.GetNumBits(), Start + Count);
                std::string Expected;
                for (int64_t I = 0; I < Start; ++I) Expected.push_back(I % 3 == 0 ? '1' : '0');
                for (int64_t I = 0; I < Count; ++I) Expected.push_back(SourceBit(I) ? '1' : '0');
                ASSERT_EQ(BitsOf(Writer), Expected) << Count << " at " << Start;
                const uint8_t* Data = Writer.GetData();
                const int64_t End = Start + Count;
                if (End % 8 != 0)
                {
                    ASSERT_EQ(Data[End / 8] >> (End % 8), 0) << Count << " at " << Start;
                }
                for (size_t Byte = size_t(Writer.GetNumBytes()); Byte < Writer.GetBufferLength(); ++Byte)
                    ASSERT_EQ(Data[Byte], 0) << Count << " at " << Start;
            }
        }
    }
}

TEST(BitWriterMark, PopClearsBitsAndRestoresTheErrorFlag)
{
    FBitWriter Writer(8, false);
    for (int I = 0; I < 3; ++I) Writer.WriteBit(true);
    const FBitWriterMark Mark(Writer);
    FBitWriterMark Same;
    Same.Init(Writer);
    EXPECT_EQ(Same, Mark);
    for (int I = 0; I < 5; ++I) Writer.WriteBit(true);
    Writer.WriteBit(true); // the ninth bit does not fit
    ASSERT_TRUE(Writer.IsError);
    ASSERT_EQ(Writer.GetNumBits(), 8);

    Mark.Pop(Writer);
    EXPECT_FALSE(Writer.IsError);
    EXPECT_EQ(Writer.GetNumBits(), 3);
    EXPECT_EQ(Writer.GetData()[0], 0x07) << "bits 3..7 cleared";
    EXPECT_EQ(Mark.ToString(), "FBitWriterMark { Overflowed = False, Num = 3 }");
}

TEST(BitWriterMark, PopClearsWholeBytesWrittenAfterTheMark)
{
    FBitWriter Writer(0, true);
    Writer.WriteBit(true);
    const FBitWriterMark Mark(Writer);
    const uint8_t Bytes[5] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    Writer.Serialize(static_cast<const void*>(Bytes), 5);
    Mark.Pop(Writer);
    EXPECT_EQ(Writer.GetNumBits(), 1);
    for (int I = 1; I < 6; ++I) EXPECT_EQ(Writer.GetData()[I], 0) << I;
    EXPECT_EQ(Writer.GetData()[0], 0x01);
}

TEST(BitWriterMark, AMarkBeyondTheWriterIsRefused)
{
    FBitWriter Long(64, false);
    for (int I = 0; I < 40; ++I) Long.WriteBit(true);
    const FBitWriterMark Mark(Long);
    FBitWriter Short(8, false);
    EXPECT_THROW(Mark.Pop(Short), GravikNotSupportedException);
    EXPECT_EQ(Short.GetNumBits(), 0);
}

TEST(BitWriter, CopyTakesTheWrittenBitsAndSettings)
{
    FBitWriter Writer(8, true, true);
    Writer.EngineNetworkVersion = 11;
    Writer.WriteIntPacked(300);
    const FBitWriter Copy(Writer);
    EXPECT_EQ(HexOf(Copy), "59 04");
    EXPECT_EQ(Copy.GetMaxBits(), Writer.GetMaxBits());
    EXPECT_TRUE(Copy.IsPooled());
    EXPECT_TRUE(Copy.IsResizable());
    EXPECT_EQ(Copy.EngineNetworkVersion, 11);
    EXPECT_NE(Copy.GetData(), Writer.GetData());

    const FBitWriter Empty(0, false, true);
    const FBitWriter EmptyCopy(Empty);
    EXPECT_FALSE(EmptyCopy.IsPooled()) << "an empty buffer is copied as the empty, unpooled buffer";
}

TEST(BitWriterPool, DisposedBuffersAreReusedClearedAndWithoutAllocation)
{
    const uint8_t* First = nullptr;
    {
        FBitWriter Writer(8, true, true);
        const uint8_t Bytes[3] = {0xDE, 0xAD, 0xBE};
        Writer.Serialize(static_cast<const void*>(Bytes), 3);
        First = Writer.GetData();
        Writer.Dispose();
        EXPECT_EQ(Writer.GetNumBits(), 0);
        Writer.Dispose(); // a second dispose does nothing
    }
    FBitWriter Again(16, true, true);
    EXPECT_EQ(Again.GetData(), First) << "the same storage comes back from the thread's pool";
    for (size_t I = 0; I < Again.GetBufferLength(); ++I) ASSERT_EQ(Again.GetData()[I], 0) << I;
}

TEST(BitWriterPool, GrowingPooledWriterStaysWithinOneBufferUntilItsClassIsFull)
{
    FBitWriter Writer(8, true, true);
    const uint8_t* Start = Writer.GetData();
    for (int I = 0; I < int(FBitWriterPool::MinBufferBytes * 8); ++I) Writer.WriteBit(I & 1);
    EXPECT_EQ(Writer.GetData(), Start) << "the rounded buffer absorbs the doublings";
    Writer.WriteBit(true);
    EXPECT_GE(Writer.GetBufferLength(), 2 * FBitWriterPool::MinBufferBytes);
    EXPECT_EQ(Writer.GetNumBits(), int64_t(FBitWriterPool::MinBufferBytes * 8 + 1));
    EXPECT_EQ(Writer.GetData()[0], 0xAA);
}

TEST(BitWriterPool, KeepsAtMostFiftyBuffersPerClassAndNoHugeOnes)
{
    FBitWriterPool* Pool = FBitWriter::Pool();
    ASSERT_NE(Pool, nullptr);
    const size_t Size = 4096;
    {
        std::vector<FBitWriter> Writers;
        for (int I = 0; I < 60; ++I) Writers.emplace_back(int64_t(Size * 8), false, true);
    }
    EXPECT_EQ(Pool->CountFor(Size), FBitWriterPool::MaxBuffersPerClass);
    {
        FBitWriter Huge(int64_t(FBitWriterPool::MaxPooledBytes + 1) * 8, false, true);
        EXPECT_EQ(Huge.GetBufferLength(), FBitWriterPool::MaxPooledBytes + 1);
    }
    EXPECT_EQ(Pool->CountFor(FBitWriterPool::MaxPooledBytes + 1), 0u);
}

TEST(BitWriterPool, EachThreadHasItsOwnPool)
{
    FBitWriterPool* Here = FBitWriter::Pool();
    FBitWriterPool* There = nullptr;
    std::thread([&] { There = FBitWriter::Pool(); }).join();
    EXPECT_NE(Here, There);

    // A buffer rented on one thread and disposed on another goes to the
    // pool of the thread that disposes it.
    FBitWriter Moved(64 * 8 * 8, false, true);
    const size_t Before = Here->CountFor(Moved.GetBufferLength());
    size_t ThereCount = 0;
    std::thread([&] {
        const size_t Length = Moved.GetBufferLength();
        Moved.Dispose();
        ThereCount = FBitWriter::Pool()->CountFor(Length);
    }).join();
    EXPECT_EQ(ThereCount, 1u);
    EXPECT_EQ(Here->CountFor(64 * 8), Before);
}

} // namespace
} // namespace vorel
