#include "Game/Creative/CreativeTransform.h"

#include "Rpc/RpcParamRecords.h"
#include "World/Actor.h"

#include <fmt/format.h>

#include <cmath>

namespace vorel
{

namespace
{
using FQuat = FCreativeTransform::FQuat;

constexpr float SmallNumber = 1.1920929e-7f;

FQuat Conjugate(const FQuat& Q) { return {-Q[0], -Q[1], -Q[2], Q[3]}; }

// The product p·q exactly as its four sums are written for the creative
// tools (q applied first), which groups its terms differently from the
// vehicles' Multiply, so the two may differ in the last bit.
FQuat Hamilton(const FQuat& P, const FQuat& Q)
{
    const auto [PX, PY, PZ, PW] = P;
    const auto [QX, QY, QZ, QW] = Q;
    return {PW * QX + PX * QW + PY * QZ - PZ * QY, PW * QY - PX * QZ + PY * QW + PZ * QX,
            PW * QZ + PX * QY - PY * QX + PZ * QW, PW * QW - PX * QX - PY * QY - PZ * QZ};
}

// No guard against a zero length: the design divides as it is.
FQuat Normalised(const FQuat& Q)
{
    const float Length = std::sqrt(Q[0] * Q[0] + Q[1] * Q[1] + Q[2] * Q[2] + Q[3] * Q[3]);
    return {Q[0] / Length, Q[1] / Length, Q[2] / Length, Q[3] / Length};
}

// The vector part of q·(v, 0)·conj(q), q as stored.
FVector Rotate(const FQuat& Q, const FVector& V)
{
    const FQuat R = Hamilton(Hamilton(Q, {V.X, V.Y, V.Z, 0.0f}), Conjugate(Q));
    return {R[0], R[1], R[2]};
}

// To the nearest whole number, halves away from zero; a negative zero prints as 0.
float Whole(float V) { return std::round(V) + 0.0f; }

FVector Times(const FVector& A, const FVector& B) { return {A.X * B.X, A.Y * B.Y, A.Z * B.Z}; }
FVector Over(const FVector& A, const FVector& B) { return {A.X / B.X, A.Y / B.Y, A.Z / B.Z}; }
} // namespace

const FCreativeTransform FCreativeTransform::Identity{};

FCreativeTransform FCreativeTransform::From(const FTransformParam& Param)
{
    return {{Param.Rotation.X, Param.Rotation.Y, Param.Rotation.Z, Param.Rotation.W}, Param.Translation, Param.Scale3D};
}

FCreativeTransform FCreativeTransform::Of(const AActor& Actor)
{
    return {ToQuat(Actor.Rotation), Actor.bHasLocation ? Actor.Location : FVector{0.0f, 0.0f, 0.0f},
            {1.0f, 1.0f, 1.0f}};
}

FCreativeTransform FCreativeTransform::Then(const FCreativeTransform& A, const FCreativeTransform& B)
{
    const FVector Moved = Rotate(B.Rotation, Times(A.Translation, B.Scale3D));
    return {Normalised(Hamilton(B.Rotation, A.Rotation)),
            {Moved.X + B.Translation.X, Moved.Y + B.Translation.Y, Moved.Z + B.Translation.Z},
            Times(A.Scale3D, B.Scale3D)};
}

FCreativeTransform FCreativeTransform::RelativeTo(const FCreativeTransform& A, const FCreativeTransform& B)
{
    const FQuat& Q = B.Rotation;
    const float Squared = Q[0] * Q[0] + Q[1] * Q[1] + Q[2] * Q[2] + Q[3] * Q[3];
    FQuat Inverse{0.0f, 0.0f, 0.0f, 0.0f};
    if (Squared > SmallNumber) Inverse = {-Q[0] / Squared, -Q[1] / Squared, -Q[2] / Squared, Q[3] / Squared};
    const FVector Offset{A.Translation.X - B.Translation.X, A.Translation.Y - B.Translation.Y,
                         A.Translation.Z - B.Translation.Z};
    return {Normalised(Hamilton(Inverse, A.Rotation)), Over(Rotate(Inverse, Offset), B.Scale3D),
            Over(A.Scale3D, B.Scale3D)};
}

std::string FCreativeTransform::ToString() const
{
    const FRotator R = Rotator(*this);
    return fmt::format("({:.0f}, {:.0f}, {:.0f}) P{:.0f} Y{:.0f} R{:.0f}", Whole(Translation.X), Whole(Translation.Y),
                       Whole(Translation.Z), Whole(R.Pitch), Whole(R.Yaw), Whole(R.Roll));
}

} // namespace vorel
