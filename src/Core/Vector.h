#pragma once

#include "Core/MathUtil.h"

#include <cstdint>
#include <string>

namespace vorel
{

class FBitReader;
class FBitWriter;

// A position or direction in engine units (centimetres), with its wire forms:
// plain (three float32), quantised (whole multiples of 1 / Scale with one
// shared bit count) and fixed-point per component.
struct FVector
{
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;

    static float DistSquared(const FVector& A, const FVector& B);

    void NetSerializeWrite(FBitWriter& Writer) const;
    static FVector NetSerializeRead(FBitReader& Reader);

    // MaxBits is the largest component bit count, 1 to 30 (the wire's bit
    // count field and the biased components must fit 32-bit maxima).
    void NetSerializeWriteQuantized(FBitWriter& Writer, int32_t Scale, int32_t MaxBits) const;
    static FVector NetSerializeReadQuantized(FBitReader& Reader, int32_t Scale, int32_t MaxBits);

    // One fixed-point component in NumBits bits (1 to 31) spanning
    // -MaxValue..MaxValue; MaxValue 0 is refused.
    static void WriteFixedCompressedFloat(FBitWriter& Writer, int32_t MaxValue, int32_t NumBits, float Value);
    static float ReadFixedCompressedFloat(FBitReader& Reader, int32_t MaxValue, int32_t NumBits);
    static FVector NetSerializeReadFixed(FBitReader& Reader, int32_t MaxValue, int32_t NumBits);

    bool operator==(const FVector&) const = default;
    // "(X, Y, Z)", each with two decimals.
    std::string ToString() const;
};

// Member-wise equality where two NaNs are equal (records of float fields).
inline bool SameVector(const FVector& A, const FVector& B)
{
    return SameFloat(A.X, B.X) && SameFloat(A.Y, B.Y) && SameFloat(A.Z, B.Z);
}

} // namespace vorel
