#pragma once

// stand-in: subsystem 14 (vehicles, mech and ziplines)
// The rotation conversions are the vehicles' own and final; the zipline tick
// and the rider's state report are minimal until the ziplines land.

#include "Core/Rotator.h"
#include "World/Pawn.h"

#include <array>

namespace vorel
{

class UWorld;

// The ziplines, and the one place of the vehicles' rotation maths: the
// vehicle simulation, driver tracking and the zipline harness convert and
// compose with these alone, so every path turns the same way. Quaternions are
// four single-precision components in the order X, Y, Z, W; nothing here
// normalises one. Every operation is pure and may be called from any thread.
struct ZorvZiplineSystem
{
    using FQuat = std::array<float, 4>;

    static constexpr FQuat Identity{0.0f, 0.0f, 0.0f, 1.0f};

    // The engine's rotator to quaternion, in single precision: half angles of
    // pitch, yaw and roll (not reduced modulo 360 first), products formed left
    // to right.
    static FQuat ToQuat(const FRotator& Rotator);
    // Back to a rotator. At the poles (the singularity test beyond
    // +-0.4999995) the pitch is exactly +-90 and the roll comes from the yaw;
    // elsewhere, and for a test value that is not a number, the roll is the
    // plain arctangent, not folded.
    static FRotator ToRotator(float X, float Y, float Z, float W);
    static FRotator ToRotator(const FQuat& Q) { return ToRotator(Q[0], Q[1], Q[2], Q[3]); }
    // The angle folded into [-180, 180] by the single-precision remainder:
    // unlike FRotator::NormalizeAxis, both 180 and -180 come back unchanged.
    static float NormalizeAxis(float Angle);
    // The Hamilton product A·B: B applied first, then A.
    static FQuat Multiply(const FQuat& A, const FQuat& B);

    // minimal: nothing rides a zipline yet.
    static void Tick(UWorld&) {}
    // minimal: the client's zipline state for its pawn (null when the report
    // carried none) is kept on the pawn as reported; nothing moves the pawn
    // along a line.
    static void OnStateReported(APawn& Pawn, const APawn::FZiplinePawnState* State)
    {
        if (State != nullptr) Pawn.ZiplineState = *State;
    }
};

} // namespace vorel
