// The vehicles' rotation maths: rotator and quaternion both ways (the poles
// exact), the fold into one turn that keeps both ends, and the product.

#include "Game/Vehicles/ZiplineSystem.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorel
{
namespace
{

using Q = ZorvZiplineSystem;

TEST(ZiplineRotations, RotatorsBecomeQuaternionsAndBack)
{
    const struct
    {
        FRotator In;
        ZorvZiplineSystem::FQuat Quat;
        FRotator Back;
        float Tolerance;
    } Cases[] = {
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, 0.0f},
        {{0.0f, 90.0f, 0.0f}, {0.0f, 0.0f, 0.70710677f, 0.70710677f}, {0.0f, 90.0f, 0.0f}, 1e-5f},
        // The poles come back exactly, whatever the rounding on the way.
        {{90.0f, 0.0f, 0.0f}, {0.0f, -0.70710677f, 0.0f, 0.70710677f}, {90.0f, 0.0f, 0.0f}, 0.0f},
        {{-90.0f, 0.0f, 0.0f}, {0.0f, 0.70710677f, 0.0f, 0.70710677f}, {-90.0f, 0.0f, 0.0f}, 0.0f},
        {{30.0f, 45.0f, 60.0f}, {-0.3604234f, -0.39190382f, 0.20056212f, 0.82236318f}, {30.0f, 45.0f, 60.0f}, 2e-5f},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.In.ToString());
        const ZorvZiplineSystem::FQuat Quat = Q::ToQuat(Case.In);
        for (size_t Axis = 0; Axis < 4; ++Axis) EXPECT_NEAR(Quat[Axis], Case.Quat[Axis], 1e-6f) << Axis;
        const FRotator Back = Q::ToRotator(Quat);
        EXPECT_NEAR(Back.Pitch, Case.Back.Pitch, Case.Tolerance);
        EXPECT_NEAR(Back.Yaw, Case.Back.Yaw, Case.Tolerance);
        EXPECT_NEAR(Back.Roll, Case.Back.Roll, Case.Tolerance);
    }
    // The singularity test of pitch 90 is 0.49999997, past the threshold.
    const ZorvZiplineSystem::FQuat Pole = Q::ToQuat(FRotator{90.0f, 0.0f, 0.0f});
    EXPECT_EQ(Pole[2] * Pole[0] - Pole[3] * Pole[1], 0.49999997f);
    EXPECT_EQ(Q::ToRotator(Pole), (FRotator{90.0f, 0.0f, 0.0f}));
    EXPECT_EQ(Q::ToRotator(Q::Identity), (FRotator{0.0f, 0.0f, 0.0f}));
}

TEST(ZiplineRotations, NormalizeAxisKeepsBothEndsOfTheTurn)
{
    const struct
    {
        float In;
        float Out;
    } Cases[] = {{540.0f, 180.0f}, {-540.0f, -180.0f}, {190.0f, -170.0f}, {-190.0f, 170.0f},
                 {180.0f, 180.0f}, {-180.0f, -180.0f}, {0.0f, 0.0f},      {725.0f, 5.0f}};
    for (const auto& Case : Cases) EXPECT_EQ(Q::NormalizeAxis(Case.In), Case.Out) << Case.In;
    EXPECT_TRUE(std::isnan(Q::NormalizeAxis(std::nanf(""))));
    // The rotator's own fold keeps only 180.
    EXPECT_EQ(FRotator::NormalizeAxis(-180.0f), 180.0f);
}

TEST(ZiplineRotations, MultiplyAppliesTheRightOperandFirst)
{
    const ZorvZiplineSystem::FQuat Turn = Q::ToQuat(FRotator{0.0f, 90.0f, 0.0f});
    const ZorvZiplineSystem::FQuat Tilt = Q::ToQuat(FRotator{30.0f, 0.0f, 0.0f});
    EXPECT_EQ(Q::Multiply(Q::Identity, Turn), Turn);
    EXPECT_EQ(Q::Multiply(Turn, Q::Identity), Turn);
    // Two quarter turns of yaw make a half turn.
    const FRotator Half = Q::ToRotator(Q::Multiply(Turn, Turn));
    EXPECT_NEAR(std::fabs(Half.Yaw), 180.0f, 1e-4f);
    // The order matters: yaw after pitch is not pitch after yaw.
    const ZorvZiplineSystem::FQuat A = Q::Multiply(Turn, Tilt), B = Q::Multiply(Tilt, Turn);
    EXPECT_NE(A, B);
    const FRotator Composed = Q::ToRotator(A);
    EXPECT_NEAR(Composed.Pitch, 30.0f, 1e-4f);
    EXPECT_NEAR(Composed.Yaw, 90.0f, 1e-4f);
}

} // namespace
} // namespace vorel
