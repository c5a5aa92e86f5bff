#include "Core/Vector.h"

#include "Core/BitReader.h"
#include "Core/BitWriter.h"
#include "Core/Exceptions.h"
#include "Core/LittleEndian.h"
#include "Core/MathUtil.h"
#include "Core/NumberText.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace vorel
{
namespace
{

// -2^30 and the largest float32 below 2^30: the quantised products stay
// inside what 31 bits with a bias can carry.
constexpr float QuantizeLow = -1073741824.0f;
constexpr float QuantizeHigh = 1073741760.0f;

void CheckQuantizedBits(int32_t MaxBits)
{
    if (MaxBits < 1 || MaxBits > 30)
        throw GravikNotSupportedException("FVector: a quantised vector needs MaxBits from 1 to 30.");
}

void CheckFixed(int32_t MaxValue, int32_t NumBits)
{
    if (MaxValue == 0) throw GravikNotSupportedException("FVector: a fixed compressed float needs a MaxValue.");
    if (NumBits < 1 || NumBits > 31)
        throw GravikNotSupportedException("FVector: a fixed compressed float needs NumBits from 1 to 31.");
}

} // namespace

float FVector::DistSquared(const FVector& A, const FVector& B)
{
    const float DX = A.X - B.X;
    const float DY = A.Y - B.Y;
    const float DZ = A.Z - B.Z;
    return DX * DX + DY * DY + DZ * DZ;
}

void FVector::NetSerializeWrite(FBitWriter& Writer) const
{
    WriteLittleEndian(Writer, X);
    WriteLittleEndian(Writer, Y);
    WriteLittleEndian(Writer, Z);
}

FVector FVector::NetSerializeRead(FBitReader& Reader)
{
    FVector V;
    V.X = ReadLittleEndian<float>(Reader);
    V.Y = ReadLittleEndian<float>(Reader);
    V.Z = ReadLittleEndian<float>(Reader);
    return V;
}

void FVector::NetSerializeWriteQuantized(FBitWriter& Writer, int32_t Scale, int32_t MaxBits) const
{
    CheckQuantizedBits(MaxBits);
    const float ScaleF = float(Scale);
    int64_t Whole[3];
    const float Components[3] = {X, Y, Z};
    int64_t Largest = 0;
    for (int I = 0; I < 3; ++I)
    {
        const float Scaled = std::clamp(Components[I] * ScaleF, QuantizeLow, QuantizeHigh);
        Whole[I] = SaturatingToInt64(RoundHalfEven(Scaled));
        Largest = std::max(Largest, std::abs(Whole[I]));
    }
    const int32_t Bits = std::clamp(int32_t(std::bit_width(uint64_t(Largest))), 1, MaxBits);
    Writer.WriteIntWrapped(uint32_t(Bits - 1), uint32_t(MaxBits));
    const int64_t Bias = int64_t(1) << Bits;
    const int64_t Max = int64_t(1) << (Bits + 1);
    for (const int64_t Value : Whole)
    {
        int64_t D = Value + Bias;
        // A component too large for the clamped bit count saturates.
        if (D < 0 || D >= Max) D = D > 0 ? Max - 1 : 0;
        Writer.WriteIntWrapped(uint32_t(D), uint32_t(Max));
    }
}

FVector FVector::NetSerializeReadQuantized(FBitReader& Reader, int32_t Scale, int32_t MaxBits)
{
    CheckQuantizedBits(MaxBits);
    const int32_t Bits = int32_t(Reader.ReadInt(uint32_t(MaxBits))) + 1;
    const int64_t Bias = int64_t(1) << Bits;
    const uint32_t Max = uint32_t(int64_t(1) << (Bits + 1));
    const float ScaleF = float(Scale);
    float Components[3];
    for (float& Component : Components)
        Component = float(int64_t(Reader.ReadInt(Max)) - Bias) / ScaleF;
    return {Components[0], Components[1], Components[2]};
}

void FVector::WriteFixedCompressedFloat(FBitWriter& Writer, int32_t MaxValue, int32_t NumBits, float Value)
{
    CheckFixed(MaxValue, NumBits);
    const int64_t Bias = int64_t(1) << (NumBits - 1);
    const int64_t MaxBitValue = Bias - 1;
    const int64_t SerMax = int64_t(1) << NumBits;
    int64_t Scaled;
    if (MaxValue > MaxBitValue)
    {
        // Fewer steps than units: scale down, truncating toward zero.
        Scaled = SaturatingToInt32((float(MaxBitValue) / float(MaxValue)) * Value);
    }
    else
    {
        const int64_t Scale = MaxBitValue / MaxValue;
        Scaled = SaturatingToInt32(RoundHalfEven(float(Scale) * Value));
    }
    int64_t D = Scaled + Bias;
    if (D < 0 || D > SerMax - 1) D = D > 0 ? SerMax - 1 : 0;
    Writer.WriteIntWrapped(uint32_t(D), uint32_t(SerMax));
}

float FVector::ReadFixedCompressedFloat(FBitReader& Reader, int32_t MaxValue, int32_t NumBits)
{
    CheckFixed(MaxValue, NumBits);
    const int64_t Bias = int64_t(1) << (NumBits - 1);
    const int64_t MaxBitValue = Bias - 1;
    const uint32_t SerMax = uint32_t(int64_t(1) << NumBits);
    const int64_t D = Reader.ReadInt(SerMax);
    if (MaxValue > MaxBitValue) return (float(MaxValue) / float(MaxBitValue)) * float(D - Bias);
    const int64_t Scale = MaxBitValue / MaxValue;
    return float(D - Bias) / float(Scale);
}

FVector FVector::NetSerializeReadFixed(FBitReader& Reader, int32_t MaxValue, int32_t NumBits)
{
    FVector V;
    V.X = ReadFixedCompressedFloat(Reader, MaxValue, NumBits);
    V.Y = ReadFixedCompressedFloat(Reader, MaxValue, NumBits);
    V.Z = ReadFixedCompressedFloat(Reader, MaxValue, NumBits);
    return V;
}

std::string FVector::ToString() const
{
    return fmt::format("({}, {}, {})", FormatFixed(X, 2), FormatFixed(Y, 2), FormatFixed(Z, 2));
}

} // namespace vorel
