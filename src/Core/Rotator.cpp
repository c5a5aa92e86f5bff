#include "Core/Rotator.h"

#include "Core/BitReader.h"
#include "Core/BitWriter.h"
#include "Core/LittleEndian.h"
#include "Core/MathUtil.h"
#include "Core/NumberText.h"

#include <fmt/format.h>

#include <cmath>

namespace vorel
{

uint16_t FRotator::CompressAxisToShort(float Angle)
{
    return uint16_t(SaturatingToInt64(RoundHalfEven(Angle * 65536.0f / 360.0f)) & 0xFFFF);
}

uint8_t FRotator::CompressAxisToByte(float Angle)
{
    return uint8_t(SaturatingToInt64(RoundHalfEven(Angle * 256.0f / 360.0f)) & 0xFF);
}

void FRotator::WriteAxis(FBitWriter& Writer, float Angle)
{
    const uint16_t Compressed = CompressAxisToShort(Angle);
    Writer.WriteBit(Compressed != 0);
    if (Compressed != 0) WriteLittleEndian(Writer, Compressed);
}

float FRotator::ReadAxis(FBitReader& Reader)
{
    if (!Reader.ReadBit()) return 0.0f;
    const uint16_t Compressed = ReadLittleEndian<uint16_t>(Reader);
    // Exact in float32: Compressed * 360 has at most 24 significant bits.
    return float(Compressed) * 360.0f * (1.0f / 65536.0f);
}

void FRotator::WriteAxisByte(FBitWriter& Writer, float Angle)
{
    const uint8_t Compressed = CompressAxisToByte(Angle);
    Writer.WriteBit(Compressed != 0);
    if (Compressed != 0) WriteLittleEndian(Writer, Compressed);
}

void FRotator::NetSerializeWrite(FBitWriter& Writer) const
{
    WriteAxis(Writer, Pitch);
    WriteAxis(Writer, Yaw);
    WriteAxis(Writer, Roll);
}

FRotator FRotator::NetSerializeRead(FBitReader& Reader)
{
    FRotator R;
    R.Pitch = ReadAxis(Reader);
    R.Yaw = ReadAxis(Reader);
    R.Roll = ReadAxis(Reader);
    return R;
}

void FRotator::NetSerializeWriteCompressedByte(FBitWriter& Writer) const
{
    WriteAxisByte(Writer, Pitch);
    WriteAxisByte(Writer, Yaw);
    WriteAxisByte(Writer, Roll);
}

float FRotator::NormalizeAxis(float Angle)
{
    const float R = std::fmod(Angle, 360.0f);
    if (R > 180.0f) return R - 360.0f;
    if (R <= -180.0f) return R + 360.0f;
    return R;
}

FRotator FRotator::FromPackedView(uint32_t Packed)
{
    FRotator R;
    R.Pitch = float(Packed & 0xFFFF) * 360.0f / 65536.0f;
    R.Yaw = float(Packed >> 16) * 360.0f / 65536.0f;
    return R;
}

FVector FRotator::GetForwardVector() const
{
    const float P = Pitch * 3.1415927f / 180.0f;
    const float Y = Yaw * 3.1415927f / 180.0f;
    const float CosP = std::cos(P);
    return {std::cos(Y) * CosP, std::sin(Y) * CosP, std::sin(P)};
}

std::string FRotator::ToString() const
{
    return fmt::format("(P={}, Y={}, R={})", FormatFixed(Pitch, 2), FormatFixed(Yaw, 2), FormatFixed(Roll, 2));
}

} // namespace vorel
