#pragma once

// The few vector operations of the trap code, in 32-bit floats.

#include "Core/Vector.h"

#include <cmath>

namespace vorel::TrapMath
{
inline FVector Add(const FVector& A, const FVector& B) { return {A.X + B.X, A.Y + B.Y, A.Z + B.Z}; }
inline FVector Sub(const FVector& A, const FVector& B) { return {A.X - B.X, A.Y - B.Y, A.Z - B.Z}; }
inline FVector Scale(const FVector& A, float S) { return {A.X * S, A.Y * S, A.Z * S}; }
inline float Dot(const FVector& A, const FVector& B) { return A.X * B.X + A.Y * B.Y + A.Z * B.Z; }
inline float Length(const FVector& A) { return std::sqrt(Dot(A, A)); }
} // namespace vorel::TrapMath
