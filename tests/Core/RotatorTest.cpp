#include "Core/Rotator.h"

#include "Core/BitReader.h"
#include "Core/BitWriter.h"
#include "Core/BitTestUtil.h"

#include <gtest/gtest.h>

namespace vorel
{
namespace
{

using test::HexOf;
using test::ReaderOf;

struct FAxisCase
{
    float Angle;
    int64_t Bits;
    const char* Hex;
    float Read;
};

TEST(FRotator, ShortAxisForms)
{
    const FAxisCase Cases[] = {
        {0.0f, 1, "00", 0.0f},
        {360.0f, 1, "00", 0.0f},
        {90.0f, 17, "01 80 00", 90.0f},         // bit 1, then 16384 (0x4000)
        {180.0f, 17, "01 00 01", 180.0f},
        {-90.0f, 17, "01 80 01", 270.0f},       // 0xC000
        {1.0f, 17, "6D 01 00", 182.0f * 360.0f / 65536.0f},
        {0.00274658203125f, 1, "00", 0.0f},     // exactly 0.5 steps: ties to even, 0
        {0.00823974609375f, 17, "05 00 00", 2.0f * 360.0f / 65536.0f}, // 1.5 steps -> 2
    };
    for (const auto& Case : Cases)
    {
        FBitWriter Writer(0, true);
        FRotator::WriteAxis(Writer, Case.Angle);
        EXPECT_EQ(Writer.GetNumBits(), Case.Bits) << Case.Angle;
        EXPECT_EQ(HexOf(Writer), Case.Hex) << Case.Angle;
        FBitReader Reader = ReaderOf(Writer);
        EXPECT_FLOAT_EQ(FRotator::ReadAxis(Reader), Case.Read) << Case.Angle;
    }
}

TEST(FRotator, ByteAxisForms)
{
    struct FCase
    {
        float Angle;
        uint8_t Compressed;
        const char* Hex;
    };
    const FCase Cases[] = {
        {0.0f, 0, "00"},
        {360.0f, 0, "00"},
        {90.0f, 64, "81 00"},
        {-90.0f, 192, "81 01"},
        {180.0f, 128, "01 01"},
        {0.703125f, 0, "00"},  // 0.5 steps
        {2.109375f, 2, "05 00"}, // 1.5 steps
    };
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(FRotator::CompressAxisToByte(Case.Angle), Case.Compressed) << Case.Angle;
        FBitWriter Writer(0, true);
        FRotator::WriteAxisByte(Writer, Case.Angle);
        EXPECT_EQ(HexOf(Writer), Case.Hex) << Case.Angle;
        EXPECT_EQ(Writer.GetNumBits(), Case.Compressed ? 9 : 1);
    }
}

TEST(FRotator, WholeRotatorsGoPitchYawRoll)
{
    const FRotator Value{90.0f, 0.0f, 180.0f};
    FBitWriter Short(0, true);
    Value.NetSerializeWrite(Short);
    EXPECT_EQ(Short.GetNumBits(), 17 + 1 + 17);
    FBitReader Reader = ReaderOf(Short);
    EXPECT_EQ(FRotator::NetSerializeRead(Reader), Value);
    EXPECT_EQ(Reader.Pos, Reader.Num);

    FBitWriter Byte(0, true);
    Value.NetSerializeWriteCompressedByte(Byte);
    // 1 then 64, 0, 1 then 128.
    EXPECT_EQ(HexOf(Byte), "81 04 04");
    EXPECT_EQ(Byte.GetNumBits(), 9 + 1 + 9);
}

TEST(FRotator, NormalizeAxis)
{
    const std::pair<float, float> Cases[] = {
        {180.0f, 180.0f}, {-180.0f, 180.0f}, {540.0f, 180.0f}, {-190.0f, 170.0f}, {0.0f, 0.0f},
        {190.0f, -170.0f}, {359.0f, -1.0f}, {-540.0f, 180.0f}, {720.5f, 0.5f}, {-179.5f, -179.5f},
    };
    for (const auto& [Angle, Expected] : Cases) EXPECT_FLOAT_EQ(FRotator::NormalizeAxis(Angle), Expected) << Angle;
}

TEST(FRotator, PackedViewForwardVectorAndText)
{
    EXPECT_EQ(FRotator::FromPackedView(0x40002000u), (FRotator{45.0f, 90.0f, 0.0f}));
    EXPECT_EQ(FRotator::FromPackedView(0xFFFF0000u).Yaw, 65535.0f * 360.0f / 65536.0f);

    const FVector Ahead = FRotator{}.GetForwardVector();
    EXPECT_EQ(Ahead, (FVector{1.0f, 0.0f, 0.0f}));
    const FVector Left = FRotator{0.0f, 90.0f, 0.0f}.GetForwardVector();
    EXPECT_NEAR(Left.X, 0.0f, 1e-6f);
    EXPECT_NEAR(Left.Y, 1.0f, 1e-6f);
    const FVector Up = FRotator{90.0f, 0.0f, 0.0f}.GetForwardVector();
    EXPECT_NEAR(Up.Z, 1.0f, 1e-6f);
    EXPECT_NEAR(Up.X, 0.0f, 1e-6f);

    EXPECT_EQ((FRotator{10.0f, -20.5f, 0.126f}).ToString(), "(P=10.00, Y=-20.50, R=0.13)");
}

} // namespace
} // namespace vorel
