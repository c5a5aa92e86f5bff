// The vehicles' rotation maths, in single precision throughout (sine, cosine,
// arcsine and the two-argument arctangent included), so that a quaternion
// turned into a rotator and back lands on the same bits on every machine.

#include "Game/Vehicles/ZiplineSystem.h"

#include <cmath>

namespace vorel
{

namespace
{
// pi / 360 and 180 / pi, each the float nearest to it.
constexpr float HalfDegreeToRadian = 0.008726646f;
constexpr float RadianToDegree = 57.295776f;
// The float nearest to 0.4999995: where the pitch is taken to be a pole.
constexpr float PoleThreshold = 0.4999995f;
} // namespace

ZorvZiplineSystem::FQuat ZorvZiplineSystem::ToQuat(const FRotator& Rotator)
{
    const float P = Rotator.Pitch * HalfDegreeToRadian;
    const float Y = Rotator.Yaw * HalfDegreeToRadian;
    const float R = Rotator.Roll * HalfDegreeToRadian;
    const float SP = std::sin(P), CP = std::cos(P);
    const float SY = std::sin(Y), CY = std::cos(Y);
    const float SR = std::sin(R), CR = std::cos(R);
    return {CR * SP * SY - SR * CP * CY, -CR * SP * CY - SR * CP * SY, CR * CP * SY - SR * SP * CY,
            CR * CP * CY + SR * SP * SY};
}

FRotator ZorvZiplineSystem::ToRotator(float X, float Y, float Z, float W)
{
    const float Test = Z * X - W * Y;
    const float Yaw = std::atan2(2.0f * (W * Z + X * Y), 1.0f - 2.0f * (Y * Y + Z * Z)) * RadianToDegree;
    if (Test < -PoleThreshold)
        return FRotator{-90.0f, Yaw, NormalizeAxis(-Yaw - 2.0f * std::atan2(X, W) * RadianToDegree)};
    if (Test > PoleThreshold)
        return FRotator{90.0f, Yaw, NormalizeAxis(Yaw - 2.0f * std::atan2(X, W) * RadianToDegree)};
    return FRotator{std::asin(2.0f * Test) * RadianToDegree, Yaw,
                    std::atan2(-2.0f * (W * X + Y * Z), 1.0f - 2.0f * (X * X + Y * Y)) * RadianToDegree};
}

float ZorvZiplineSystem::NormalizeAxis(float Angle)
{
    const float R = std::fmod(Angle, 360.0f);
    if (R > 180.0f) return R - 360.0f;
    if (R < -180.0f) return R + 360.0f;
    return R;
}

ZorvZiplineSystem::FQuat ZorvZiplineSystem::Multiply(const FQuat& A, const FQuat& B)
{
    const auto [AX, AY, AZ, AW] = A;
    const auto [BX, BY, BZ, BW] = B;
    return {AW * BX + BW * AX + (AY * BZ - AZ * BY), AW * BY + BW * AY + (AZ * BX - AX * BZ),
            AW * BZ + BW * AZ + (AX * BY - AY * BX), AW * BW - (AX * BX + AY * BY + AZ * BZ)};
}

} // namespace vorel
