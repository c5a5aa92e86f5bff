#pragma once

#include "Core/Vector.h"

#include <string>

namespace vorel
{

// A rotation quaternion as stored, (x, y, z, w); it is used as it is and
// never normalised.
struct FBodyRotation
{
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;
    float W = 1.0f;

    // q ⊗ (v, 0) ⊗ q*, q* the conjugate (-x, -y, -z, w): the two Hamilton
    // products written out.
    FVector Rotate(const FVector& V) const
    {
        // a = q ⊗ (v, 0)
        const float AX = W * V.X + (Y * V.Z - Z * V.Y);
        const float AY = W * V.Y + (Z * V.X - X * V.Z);
        const float AZ = W * V.Z + (X * V.Y - Y * V.X);
        const float AW = -(X * V.X + Y * V.Y + Z * V.Z);
        // a ⊗ q*: aw·(-u) + w·a + a × (-u)
        return FVector{-AW * X + W * AX + (AZ * Y - AY * Z), -AW * Y + W * AY + (AX * Z - AZ * X),
                       -AW * Z + W * AZ + (AY * X - AX * Y)};
    }

    bool operator==(const FBodyRotation&) const = default;
    std::string ToString() const;
};

// Places a convex body or a mesh in the world: a local point is scaled per
// axis, rotated, then moved by the translation.
struct FBodyTransform
{
    FVector Translation;
    FBodyRotation Rotation;
    FVector Scale{1.0f, 1.0f, 1.0f};

    FVector Point(const FVector& Local) const
    {
        const FVector Rotated = Rotation.Rotate(FVector{Local.X * Scale.X, Local.Y * Scale.Y, Local.Z * Scale.Z});
        return FVector{Translation.X + Rotated.X, Translation.Y + Rotated.Y, Translation.Z + Rotated.Z};
    }

    bool operator==(const FBodyTransform&) const = default;
    std::string ToString() const;
};

} // namespace vorel
