#pragma once

#include "Core/Vector.h"

#include <cstdint>
#include <string>

namespace vorel
{

class FBitReader;
class FBitWriter;

// Pitch, yaw and roll in degrees, with the two compressed wire forms: each
// axis as a 16-bit or an 8-bit fraction of a turn, a zero axis as a single
// 0 bit.
struct FRotator
{
    float Pitch = 0.0f;
    float Yaw = 0.0f;
    float Roll = 0.0f;

    // 16-bit form, axes Pitch, Yaw, Roll.
    void NetSerializeWrite(FBitWriter& Writer) const;
    static FRotator NetSerializeRead(FBitReader& Reader);
    // 8-bit form, axes Pitch, Yaw, Roll.
    void NetSerializeWriteCompressedByte(FBitWriter& Writer) const;

    static void WriteAxis(FBitWriter& Writer, float Angle);
    // An angle in [0, 360).
    static float ReadAxis(FBitReader& Reader);
    static void WriteAxisByte(FBitWriter& Writer, float Angle);
    static uint16_t CompressAxisToShort(float Angle);
    static uint8_t CompressAxisToByte(float Angle);

    // The angle in (-180, 180].
    static float NormalizeAxis(float Angle);
    // Pitch from the low and yaw from the high 16 bits, roll 0.
    static FRotator FromPackedView(uint32_t Packed);
    FVector GetForwardVector() const;

    bool operator==(const FRotator&) const = default;
    // "(P=Pitch, Y=Yaw, R=Roll)", each with two decimals.
    std::string ToString() const;
};

} // namespace vorel
