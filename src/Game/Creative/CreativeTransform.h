#pragma once

#include "Core/Rotator.h"
#include "Core/Vector.h"
#include "Game/Vehicles/ZiplineSystem.h"

#include <string>

namespace vorel
{

class AActor;
struct FTransformParam;

// The rigid transform of the creative tools: a rotation quaternion (X, Y, Z,
// W, not normalised on construction), a translation and a scale, applied
// scale first, then rotation, then translation. All arithmetic is single
// precision; every operation is pure.
struct FCreativeTransform
{
    using FQuat = ZorvZiplineSystem::FQuat;

    FQuat Rotation{0.0f, 0.0f, 0.0f, 1.0f};
    FVector Translation{0.0f, 0.0f, 0.0f};
    FVector Scale3D{1.0f, 1.0f, 1.0f};

    static const FCreativeTransform Identity;

    // The RPC's transform exactly as received: nothing normalised or checked.
    static FCreativeTransform From(const FTransformParam& Param);
    // The actor's placement at unit scale, whatever the actor's own scale;
    // an actor that was never placed sits at the origin.
    static FCreativeTransform Of(const AActor& Actor);
    // A followed by B: B's rotation times A's (normalised), A's translation
    // scaled, turned and moved by B, the scales multiplied.
    static FCreativeTransform Then(const FCreativeTransform& A, const FCreativeTransform& B);
    // A in B's frame: X with Then(X, B) == A for a unit B rotation and a
    // non-zero B scale. A B rotation of (almost) zero length inverts to zero.
    static FCreativeTransform RelativeTo(const FCreativeTransform& A, const FCreativeTransform& B);
    static FVector Location(const FCreativeTransform& Transform) { return Transform.Translation; }
    static FQuat ToQuat(const FRotator& Rotator) { return ZorvZiplineSystem::ToQuat(Rotator); }
    static FRotator Rotator(const FCreativeTransform& Transform) { return ZorvZiplineSystem::ToRotator(Transform.Rotation); }
    static float Normalize(float Angle) { return ZorvZiplineSystem::NormalizeAxis(Angle); }
    // "(x, y, z) Ppitch Yyaw Rroll", every number rounded to a whole one; the
    // scale is not printed.
    std::string ToString() const;

    bool operator==(const FCreativeTransform&) const = default;
};

} // namespace vorel
