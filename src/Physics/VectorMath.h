#pragma once

#include "Core/Vector.h"

#include <cmath>
#include <cstdint>

namespace vorel::VectorMath
{

// The float32 vector arithmetic of the collision code, written out so that
// every product and sum is evaluated in the order the geometry states it
// (the build never contracts them), and the results match on every machine.

// One coordinate by its axis number: 0 is X, 1 is Y, 2 is Z.
inline float Component(const FVector& V, int32_t Axis) { return Axis == 0 ? V.X : (Axis == 1 ? V.Y : V.Z); }

inline FVector Add(const FVector& A, const FVector& B) { return {A.X + B.X, A.Y + B.Y, A.Z + B.Z}; }
inline FVector Sub(const FVector& A, const FVector& B) { return {A.X - B.X, A.Y - B.Y, A.Z - B.Z}; }
inline FVector Mul(const FVector& A, float S) { return {A.X * S, A.Y * S, A.Z * S}; }
inline FVector Div(const FVector& A, float S) { return {A.X / S, A.Y / S, A.Z / S}; }
inline FVector Neg(const FVector& A) { return {-A.X, -A.Y, -A.Z}; }
inline float Dot(const FVector& A, const FVector& B) { return A.X * B.X + A.Y * B.Y + A.Z * B.Z; }
inline FVector Cross(const FVector& A, const FVector& B)
{
    return {A.Y * B.Z - A.Z * B.Y, A.Z * B.X - A.X * B.Z, A.X * B.Y - A.Y * B.X};
}
// Every component a number and not infinite.
inline bool IsFinite(const FVector& A) { return std::isfinite(A.X) && std::isfinite(A.Y) && std::isfinite(A.Z); }
inline float LengthSquared(const FVector& A) { return Dot(A, A); }
inline float Length(const FVector& A) { return std::sqrt(Dot(A, A)); }
// A + B·S, the point along a ray.
inline FVector AddScaled(const FVector& A, const FVector& B, float S) { return Add(A, Mul(B, S)); }
inline FVector Min(const FVector& A, const FVector& B)
{
    return {A.X < B.X ? A.X : B.X, A.Y < B.Y ? A.Y : B.Y, A.Z < B.Z ? A.Z : B.Z};
}
inline FVector Max(const FVector& A, const FVector& B)
{
    return {A.X > B.X ? A.X : B.X, A.Y > B.Y ? A.Y : B.Y, A.Z > B.Z ? A.Z : B.Z};
}

} // namespace vorel::VectorMath
