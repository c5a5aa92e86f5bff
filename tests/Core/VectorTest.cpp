#include "Core/Vector.h"

#include "Core/BitReader.h"
#include "Core/BitWriter.h"
#include "Core/Exceptions.h"
#include "Core/BitTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vorel
{
namespace
{

using test::BitsOf;
using test::HexOf;
using test::ReaderOf;
using test::Strip;

TEST(FVector, QuantizedWorkedExamples)
{
    struct FCase
    {
        FVector Value;
        int32_t Scale;
        int32_t MaxBits;
        const char* Bits;
        const char* Hex;
    };
    const FCase Cases[] = {
        // Integers 10, -25, 0; 25 takes 5 digits, so 4 goes first in five
        // bits, then 42, 7 and 32 in six bits each: 23 bits.
        {{1.0f, -2.5f, 0.0f}, 10, 27, "00100 010101 111000 000001", "44 3D 40"},
        // The zero vector: five bits of 0, then 2 in two bits three times.
        {{0.0f, 0.0f, 0.0f}, 100, 30, "00000 01 01 01", "40 05"},
    };
    for (const auto& Case : Cases)
    {
        FBitWriter Writer(0, true);
        Case.Value.NetSerializeWriteQuantized(Writer, Case.Scale, Case.MaxBits);
        EXPECT_EQ(BitsOf(Writer), Strip(Case.Bits)) << Case.Value.ToString();
        EXPECT_EQ(HexOf(Writer), Case.Hex);
        FBitReader Reader = ReaderOf(Writer);
        EXPECT_EQ(FVector::NetSerializeReadQuantized(Reader, Case.Scale, Case.MaxBits), Case.Value);
        EXPECT_EQ(Reader.Pos, Reader.Num);
    }
}

TEST(FVector, QuantizedRoundTripsAtEveryPrecisionInUse)
{
    struct FCase
    {
        FVector Value;
        int32_t Scale;
        int32_t MaxBits;
        FVector Expected;
    };
    const float Huge = 1.0e9f;
    const FCase Cases[] = {
        {{12.34f, -56.78f, 9.0f}, 100, 30, {12.34f, -56.78f, 9.0f}},
        {{12.34f, -56.78f, 9.0f}, 10, 27, {12.3f, -56.8f, 9.0f}},
        {{12.34f, -56.78f, 9.0f}, 1, 24, {12.0f, -57.0f, 9.0f}},
        {{32256.0f, -25600.0f, 1536.0f}, 1, 20, {32256.0f, -25600.0f, 1536.0f}},
        {{0.5f, 1.5f, 2.5f}, 1, 24, {0.0f, 2.0f, 2.0f}},          // ties to even
        {{-0.5f, -1.5f, -2.5f}, 1, 24, {0.0f, -2.0f, -2.0f}},
        // Products clamp to [-2^30, 2^30 - 64].
        {{Huge, -Huge, 0.0f}, 100, 30, {1073741760.0f / 100.0f, -1073741824.0f / 100.0f, 0.0f}},
        // A component too large for MaxBits saturates at the ends of its range.
        {{100.0f, 0.0f, -100.0f}, 1, 5, {31.0f, 0.0f, -32.0f}},
        {{std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.0f}, 1, 24, {0.0f, 1.0f, 0.0f}},
    };
    for (const auto& Case : Cases)
    {
        for (int Offset : {0, 3})
        {
            FBitWriter Writer(0, true);
            for (int I = 0; I < Offset; ++I) Writer.WriteBit(true);
            Case.Value.NetSerializeWriteQuantized(Writer, Case.Scale, Case.MaxBits);
            FBitReader Reader = ReaderOf(Writer);
            Reader.Pos = Offset;
            const FVector Read = FVector::NetSerializeReadQuantized(Reader, Case.Scale, Case.MaxBits);
            EXPECT_FLOAT_EQ(Read.X, Case.Expected.X) << Case.Value.ToString() << " at " << Case.Scale;
            EXPECT_FLOAT_EQ(Read.Y, Case.Expected.Y) << Case.Value.ToString() << " at " << Case.Scale;
            EXPECT_FLOAT_EQ(Read.Z, Case.Expected.Z) << Case.Value.ToString() << " at " << Case.Scale;
            EXPECT_EQ(Reader.Pos, Reader.Num);
        }
    }
}

TEST(FVector, QuantizedBitCountsOutsideTheWireRangeAreRefused)
{
    FBitWriter Writer(0, true);
    for (int32_t MaxBits : {0, 31})
        EXPECT_THROW(FVector{}.NetSerializeWriteQuantized(Writer, 10, MaxBits), GravikNotSupportedException);
    FBitReader Reader;
    EXPECT_THROW(FVector::NetSerializeReadQuantized(Reader, 10, 0), GravikNotSupportedException);
}

TEST(FVector, PlainFormIsThreeLittleEndianFloats)
{
    FBitWriter Writer(0, true);
    const FVector Value{1.0f, -2.0f, 0.5f};
    Value.NetSerializeWrite(Writer);
    EXPECT_EQ(HexOf(Writer), "00 00 80 3F 00 00 00 C0 00 00 00 3F");
    FBitReader Reader = ReaderOf(Writer);
    EXPECT_EQ(FVector::NetSerializeRead(Reader), Value);
}

TEST(FVector, FixedCompressedFloats)
{
    struct FCase
    {
        int32_t MaxValue;
        int32_t NumBits;
        float Value;
        const char* Hex;
        float Read;
    };
    const FCase Cases[] = {
        // Integer scale 32767: 0.5 x 32767 = 16383.5 rounds to even 16384.
        {1, 16, 0.5f, "00 C0", 16384.0f / 32767.0f},
        {1, 16, 0.0f, "00 80", 0.0f},
        {1, 16, -1.0f, "01 00", -1.0f},
        // Beyond the range the biased value saturates.
        {1, 8, 5.0f, "FF", 1.0f},
        {1, 8, -5.0f, "00", -128.0f / 127.0f},
        // More units than steps: scaled down and truncated, 1000 -> 31.
        {1048576, 16, 1000.0f, "1F 80", (1048576.0f / 32767.0f) * 31.0f},
        {1048576, 16, -1000.0f, "E1 7F", (1048576.0f / 32767.0f) * -31.0f},
    };
    for (const auto& Case : Cases)
    {
        FBitWriter Writer(0, true);
        FVector::WriteFixedCompressedFloat(Writer, Case.MaxValue, Case.NumBits, Case.Value);
        EXPECT_EQ(Writer.GetNumBits(), Case.NumBits) << Case.Value;
        EXPECT_EQ(HexOf(Writer), Case.Hex) << Case.Value;
        FBitReader Reader = ReaderOf(Writer);
        EXPECT_FLOAT_EQ(FVector::ReadFixedCompressedFloat(Reader, Case.MaxValue, Case.NumBits), Case.Read);
    }

    FBitWriter Three(0, true);
    for (float Component : {0.25f, -0.5f, 1.0f}) FVector::WriteFixedCompressedFloat(Three, 1, 16, Component);
    FBitReader Reader = ReaderOf(Three);
    const FVector Read = FVector::NetSerializeReadFixed(Reader, 1, 16);
    EXPECT_NEAR(Read.X, 0.25f, 1e-4f);
    EXPECT_NEAR(Read.Y, -0.5f, 1e-4f);
    EXPECT_NEAR(Read.Z, 1.0f, 1e-4f);

    FBitWriter Writer(0, true);
    EXPECT_THROW(FVector::WriteFixedCompressedFloat(Writer, 0, 16, 1.0f), GravikNotSupportedException);
}

TEST(FVector, TextFormAndDistance)
{
    EXPECT_EQ((FVector{1.0f, -2.5f, 1234.567f}).ToString(), "(1.00, -2.50, 1234.57)");
    EXPECT_EQ((FVector{2.675f, 0.0f, -0.001f}).ToString(), "(2.67, 0.00, -0.00)") << "from the exact binary value";
    EXPECT_EQ(FVector::DistSquared({1.0f, 2.0f, 3.0f}, {4.0f, 6.0f, 3.0f}), 25.0f);
}

} // namespace
} // namespace vorel
