#include "Core/BitReader.h"

#include "Core/BitWriter.h"
#include "Core/Exceptions.h"
#include "Core/BitTestUtil.h"

#include <gtest/gtest.h>

#include <functional>

namespace vorel
{
namespace
{

using test::FromHex;
using test::ReaderOf;
using test::ToHex;
using test::WriterOfBits;

// Runs Read and checks that it fails with exactly Message, and as a
// serialization error (the one type the receive path catches).
void ExpectSerializationFailure(const std::function<void()>& Read, const std::string& Message)
{
    try
    {
        Read();
        ADD_FAILURE() << "expected \"" << Message << "\"";
    }
    catch (const GravikSerializationException& Error)
    {
        EXPECT_EQ(std::string(Error.what()), Message);
    }
}

TEST(BitReader, MasksTheBitsAfterTheLastValidOne)
{
    std::vector<uint8_t> Bytes = FromHex("FF FF");
    FBitReader Reader(Bytes, 13);
    EXPECT_EQ(Bytes[1], 0x1F) << "masked in the caller's buffer";
    EXPECT_EQ(ToHex(Reader.GetData()), "FF 1F");
    EXPECT_EQ(Reader.Num, 13);
    EXPECT_EQ(Reader.Pos, 0);
    EXPECT_TRUE(Reader.IsLoading);
}

TEST(BitReader, BitIsBoundedByTheBufferNotByNum)
{
    std::vector<uint8_t> Bytes = FromHex("FF FF");
    FBitReader Reader(Bytes, 13);
    EXPECT_FALSE(Reader.Bit(14)) << "a bit between Num and the buffer's end reads as stored";
    EXPECT_TRUE(Reader.Bit(12));
    try
    {
        Reader.Bit(16);
        ADD_FAILURE() << "bit 16 of a two-byte buffer must fail";
    }
    catch (const GravikOutOfRangeException& Error)
    {
        EXPECT_STREQ(Error.what(), "Read past the end of the bit buffer.");
        EXPECT_EQ(Error.GetParamName(), "index");
    }
    EXPECT_THROW(Reader.Bit(-1), GravikOutOfRangeException);
}

TEST(BitReader, ReadBitAdvancesEvenWhenItFails)
{
    std::vector<uint8_t> Bytes = FromHex("01");
    FBitReader Reader(Bytes, 8);
    EXPECT_TRUE(Reader.ReadBit());
    Reader.Pos = 8;
    ExpectSerializationFailure([&] { Reader.ReadBit(); }, "Read past the end of the bit buffer.");
    EXPECT_EQ(Reader.Pos, 9);
    EXPECT_FALSE(Reader.IsError) << "readers throw and never set the error flag";
}

struct FBoundedReadCase
{
    const char* Bits;
    uint32_t Max;
    uint32_t Expected;
    int64_t BitsTaken;
};

TEST(BitReader, SerializeIntReadsWhatTheWriterWrote)
{
    const FBoundedReadCase Cases[] = {
        {"101", 12, 5, 3},
        {"1100", 12, 3, 4},
        {"1101", 12, 11, 4},
        {"1", 3, 1, 1},
        {"00", 3, 0, 2},
        {"01", 3, 2, 2},
        {"001", 12, 4, 3},
        {"0111 1111 1111 1111 1111 1111 1111 1111", 0xFFFFFFFFu, 0xFFFFFFFEu, 32},
    };
    for (const auto& Case : Cases)
    {
        FBitWriter Source = WriterOfBits(Case.Bits);
        Source.WriteBit(true); // a following bit that must not be consumed
        FBitReader Reader = ReaderOf(Source);
        uint32_t Value = 12345;
        Reader.SerializeInt(Value, Case.Max);
        EXPECT_EQ(Value, Case.Expected) << Case.Bits;
        EXPECT_EQ(Reader.Pos, Case.BitsTaken) << Case.Bits;
        EXPECT_TRUE(Reader.ReadBit());
    }
}

TEST(BitReader, SerializeIntRoundTripsAtEveryOffset)
{
    const uint32_t Maxima[] = {2, 3, 5, 12, 64, 1000, 1u << 20, 0x7FFFFFFFu, 0xFFFFFFFFu};
    for (int Offset = 0; Offset < 9; ++Offset)
        for (const uint32_t Max : Maxima)
            for (const uint32_t Value : {0u, 1u, Max / 3, Max / 2, Max - 1})
            {
                FBitWriter Writer(0, true);
                for (int I = 0; I < Offset; ++I) Writer.WriteBit(true);
                uint32_t In = Value;
                Writer.SerializeInt(In, Max);
                FBitReader Reader = ReaderOf(Writer);
                Reader.Pos = Offset;
                EXPECT_EQ(Reader.ReadInt(Max), Value) << "max " << Max << " offset " << Offset;
                EXPECT_EQ(Reader.Pos, Writer.GetNumBits());
            }
}

TEST(BitReader, SerializeIntWithMaxOneReadsNothing)
{
    FBitReader Reader;
    for (uint32_t Max : {0u, 1u})
    {
        uint32_t Value = 7;
        Reader.SerializeInt(Value, Max);
        EXPECT_EQ(Value, 0u);
        EXPECT_EQ(Reader.Pos, 0);
    }
}

TEST(BitReader, SerializeIntOverflowFailsAndLeavesPos)
{
    std::vector<uint8_t> Bytes = FromHex("FF FF");
    FBitReader Reader(Bytes, 10);
    Reader.Pos = 5;
    // 5 bits left, a maximum of 1024 would need 10 (all ones keep going).
    ExpectSerializationFailure([&] { Reader.ReadInt(1024); }, "BitReader::SerializeInt Overflow.");
    EXPECT_EQ(Reader.Pos, 5);
    EXPECT_FALSE(Reader.IsError);
    // Exactly enough bits left succeeds.
    EXPECT_EQ(Reader.ReadInt(32), 31u);
    EXPECT_TRUE(Reader.AtEnd());
}

TEST(BitReader, SerializeIntStopsEarlyWhenTheValueAllows)
{
    // "01" holds 2. With max 3 two bits suffice; with max 12 a third bit
    // could still count (2 + 4 < 12), so the reader runs out.
    FBitWriter Two = WriterOfBits("01");
    FBitReader Reader = ReaderOf(Two);
    EXPECT_EQ(Reader.ReadInt(3), 2u);
    FBitReader Short = ReaderOf(Two);
    ExpectSerializationFailure([&] { Short.ReadInt(12); }, "BitReader::SerializeInt Overflow.");
}

TEST(BitReader, PackedIntegersReadBackAtAnyOffset)
{
    const uint32_t Values[] = {0, 1, 127, 128, 300, 16383, 16384, 0x0FFFFFFF, 0x10000000, 0xFFFFFFFF};
    for (int Offset = 0; Offset < 8; ++Offset)
    {
        FBitWriter Writer(0, true);
        for (int I = 0; I < Offset; ++I) Writer.WriteBit(I & 1);
        for (const uint32_t Value : Values) Writer.WriteIntPacked(Value);
        FBitReader Reader = ReaderOf(Writer);
        Reader.Pos = Offset;
        for (const uint32_t Value : Values)
        {
            uint32_t Read = 0;
            Reader.SerializeIntPacked(Read);
            EXPECT_EQ(Read, Value) << "offset " << Offset;
        }
        EXPECT_EQ(Reader.Pos, Writer.GetNumBits());
    }
}

TEST(BitReader, PackedReadOfGoldenBytesAndBaseArchiveAgree)
{
    struct FCase
    {
        const char* Hex;
        uint32_t Value;
    };
    const FCase Cases[] = {
        {"59 04", 300},
        {"FF FF FF FF 1E", 0xFFFFFFFF},
        {"00", 0},
        {"01 02", 128},
        // Continuation beyond five bytes: the shift wraps at 32, the sixth
        // group lands at bit 3.
        {"01 01 01 01 01 02", 1u << 3},
    };
    for (const auto& Case : Cases)
    {
        std::vector<uint8_t> Bytes = FromHex(Case.Hex);
        FBitReader Reader(Bytes, int64_t(Bytes.size()) * 8);
        uint32_t Value = 0;
        Reader.SerializeIntPacked(Value);
        EXPECT_EQ(Value, Case.Value) << Case.Hex;
        // The archive's generic form, reached through the base class, agrees.
        FBitReader Again(Bytes, int64_t(Bytes.size()) * 8);
        uint32_t Generic = 0;
        Again.FArchive::SerializeIntPacked(Generic);
        EXPECT_EQ(Generic, Case.Value) << Case.Hex;
    }
}

TEST(BitReader, ReadsPastTheEndFail)
{
    std::vector<uint8_t> Bytes = FromHex("01 FF");
    uint8_t Out[4] = {};
    {
        FBitReader Reader(Bytes, 16);
        Reader.Pos = 9;
        ExpectSerializationFailure([&] { Reader.SerializeBits(Out, 8); }, "Read past the end of the bit buffer.");
        EXPECT_EQ(Reader.Pos, 9) << "a failed multi-bit read does not move";
    }
    {
        FBitReader Reader(Bytes, 16);
        ExpectSerializationFailure([&] { Reader.Serialize(Out, 3); }, "Read past the end of the bit buffer.");
    }
    {
        // A continuation flag on the last byte asks for one more.
        std::vector<uint8_t> Open = FromHex("FF");
        FBitReader Reader(Open, 8);
        uint32_t Value = 0;
        ExpectSerializationFailure([&] { Reader.SerializeIntPacked(Value); }, "Read past the end of the bit buffer.");
        EXPECT_FALSE(Reader.IsError);
    }
    {
        FBitReader Empty;
        ExpectSerializationFailure([&] { Empty.ReadBit(); }, "Read past the end of the bit buffer.");
        EXPECT_TRUE(Empty.AtEnd());
    }
}

TEST(BitReader, SerializeBitsCopiesFromAnyOffset)
{
    std::vector<uint8_t> Bytes = FromHex("B5 6A 3C");
    FBitReader Reader(Bytes, 24);
    Reader.Pos = 3;
    uint8_t Out[2] = {0xEE, 0xEE};
    Reader.SerializeBits(Out, 12);
    // Stream bits 3..14 of B5 6A: 0xB5 >> 3 = 10110 then 6A's low 7 bits.
    EXPECT_EQ(ToHex(Out), "56 ED") << "dest[0] cleared, bits above 12 of dest kept";
    EXPECT_EQ(Reader.Pos, 15);
    uint8_t One = 0xEE;
    Reader.SerializeBits(&One, 1);
    EXPECT_EQ(One, 0) << "bit 15 of 6A";
    Reader.SerializeBits(&One, 0);
    EXPECT_EQ(Reader.Pos, 16);
}

TEST(BitReader, SetDataFromAnotherReader)
{
    std::vector<uint8_t> Bytes = FromHex("59 04 FF");
    FBitReader Source(Bytes, 20);
    Source.EngineNetworkVersion = 11;
    Source.GameNetworkVersion = 3;
    Source.Pos = 1;
    FBitReader Sub;
    Sub.SetData(Source, 15);
    EXPECT_EQ(Source.Pos, 16);
    EXPECT_EQ(Sub.Num, 15);
    EXPECT_EQ(Sub.Pos, 0);
    EXPECT_EQ(Sub.EngineNetworkVersion, 11);
    EXPECT_EQ(Sub.GameNetworkVersion, 3);
    EXPECT_EQ(ToHex(Sub.GetData()), "2C 02");

    try
    {
        Sub.SetData(Source, 5);
        ADD_FAILURE();
    }
    catch (const GravikSerializationException& Error)
    {
        EXPECT_STREQ(Error.what(), "SetData overflow. (4 < 5)");
    }
    EXPECT_THROW(Sub.SetData(Source, -1), GravikSerializationException);
}

TEST(BitReader, AppendDataFromCheckedJoinsWholeBytes)
{
    std::vector<uint8_t> Head = FromHex("11 22");
    FBitReader Reader(Head, 16);
    const std::vector<uint8_t> More = FromHex("AA BB CC FF");
    Reader.AppendDataFromChecked(1, More, 20);
    EXPECT_EQ(Reader.Num, 36);
    EXPECT_EQ(ToHex(Reader.GetData()), "11 22 BB CC 0F");
    EXPECT_EQ(Head[0], 0x11) << "the caller's buffer is not touched";
    Reader.Pos = 16;
    uint8_t Out[2];
    Reader.Serialize(Out, 2);
    EXPECT_EQ(ToHex(Out), "BB CC");

    FBitReader Ragged(Head, 12);
    EXPECT_THROW(Ragged.AppendDataFromChecked(0, More, 8), GravikSerializationException);
}

TEST(BitReader, BufferPosAndCounts)
{
    std::vector<uint8_t> Bytes = FromHex("00 00 00");
    FBitReader Reader(Bytes, 20);
    Reader.Pos = 8;
    EXPECT_EQ(Reader.GetBufferPosChecked(), 1);
    EXPECT_EQ(Reader.GetBitsLeft(), 12);
    EXPECT_EQ(Reader.GetBytesLeft(), 2);
    Reader.Pos = 9;
    EXPECT_THROW(Reader.GetBufferPosChecked(), GravikSerializationException);
    Reader.Pos = 30;
    EXPECT_EQ(Reader.GetBitsLeft(), 0);
    EXPECT_TRUE(Reader.AtEnd());
    Reader.Pos = 0;
    EXPECT_FALSE(Reader.AtEnd());
    Reader.IsError = true;
    EXPECT_TRUE(Reader.AtEnd());
}

TEST(BitReader, BufferBitsIsCachedUntilTheDataChanges)
{
    std::vector<uint8_t> Bytes = FromHex("05");
    FBitReader Reader(Bytes, 8);
    const std::vector<bool>& Bits = Reader.BufferBits();
    ASSERT_EQ(Bits.size(), 8u);
    EXPECT_EQ(std::vector<bool>(Bits.begin(), Bits.end()),
              (std::vector<bool>{true, false, true, false, false, false, false, false}));
    std::vector<uint8_t> Other = FromHex("80 01");
    Reader.SetData(Other, 16);
    EXPECT_EQ(Reader.BufferBits().size(), 16u);
    EXPECT_TRUE(Reader.BufferBits()[7]);
    EXPECT_TRUE(Reader.BufferBits()[8]);

    // A writer appends a bit array one bit at a time.
    FBitWriter Writer(0, true);
    Writer.SerializeBits(Reader.BufferBits(), 9);
    EXPECT_EQ(test::HexOf(Writer), "80 01");
}

TEST(BitReader, CopiesOfAnOwningReaderOwnTheirBytes)
{
    FBitReader Original(FromHex("12 34"), 16);
    FBitReader Copy(Original);
    Original.SetData(FromHex("FF"), 8);
    EXPECT_EQ(ToHex(Copy.GetData()), "12 34");
    FBitReader Assigned;
    Assigned = Copy;
    Copy.SetData(FromHex("00"), 8);
    EXPECT_EQ(ToHex(Assigned.GetData()), "12 34");
    EXPECT_EQ(Assigned.ReadInt(256), 0x12u);
}

TEST(Archive, ReadingFromAWriterIsNotImplemented)
{
    FBitWriter Writer(8);
    FArchive& Archive = Writer;
    EXPECT_THROW(Archive.ReadBit(), GravikNotImplementedException);
    EXPECT_THROW(Archive.ReadInt(4), GravikNotImplementedException);
    EXPECT_FALSE(Archive.IsByteSwapping());
    uint8_t Bytes[3] = {1, 2, 3};
    FArchive::ByteSwap(Bytes, 3);
    EXPECT_EQ(ToHex(Bytes), "03 02 01");
}

} // namespace
} // namespace vorel
