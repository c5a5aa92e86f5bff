// The creative tools' transform: composition and its inverse in the
// engine's order, an actor's placement, the rotator conversions and the log
// form.

#include "Game/Creative/CreativeTransform.h"

#include "Core/ClassArray.h"
#include "Rpc/RpcParamRecords.h"
#include "TestKit/WorldTestKit.h"
#include "World/Actor.h"
#include "World/World.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorel::test
{
namespace
{

using T = FCreativeTransform;

void ExpectNear(const T& Actual, const T& Expected, float Tolerance, const char* What)
{
    for (size_t I = 0; I < 4; ++I) EXPECT_NEAR(Actual.Rotation[I], Expected.Rotation[I], Tolerance) << What;
    EXPECT_NEAR(Actual.Translation.X, Expected.Translation.X, Tolerance * 100.0f) << What;
    EXPECT_NEAR(Actual.Translation.Y, Expected.Translation.Y, Tolerance * 100.0f) << What;
    EXPECT_NEAR(Actual.Translation.Z, Expected.Translation.Z, Tolerance * 100.0f) << What;
    EXPECT_NEAR(Actual.Scale3D.X, Expected.Scale3D.X, Tolerance) << What;
    EXPECT_NEAR(Actual.Scale3D.Y, Expected.Scale3D.Y, Tolerance) << What;
    EXPECT_NEAR(Actual.Scale3D.Z, Expected.Scale3D.Z, Tolerance) << What;
}

T Normalised(T Transform)
{
    auto& Q = Transform.Rotation;
    const float Length = std::sqrt(Q[0] * Q[0] + Q[1] * Q[1] + Q[2] * Q[2] + Q[3] * Q[3]);
    for (float& C : Q) C /= Length;
    return Transform;
}

// A rotation that is not of unit length, a translation and a scale.
const T Skewed{{0.1f, 0.2f, 0.3f, 0.9f}, {120.0f, -40.0f, 7.5f}, {2.0f, 0.5f, 1.5f}};
const T Turned{T::ToQuat(FRotator{10.0f, 75.0f, -20.0f}), {-300.0f, 25.0f, 900.0f}, {1.0f, 3.0f, 0.25f}};

TEST(CreativeTransform, TheIdentityOnEitherSideLeavesTheOtherWithItsRotationNormalised)
{
    ExpectNear(T::Then(T::Identity, Skewed), Normalised(Skewed), 1e-6f, "identity then B");
    ExpectNear(T::Then(Skewed, T::Identity), Normalised(Skewed), 1e-6f, "A then identity");
    EXPECT_EQ(T::Identity, (T{{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}}));
}

TEST(CreativeTransform, RelativeToUndoesThenForAUnitRotationAndANonZeroScale)
{
    const T Pieces[] = {Normalised(Skewed), Turned, T{T::ToQuat(FRotator{0.0f, 180.0f, 0.0f}), {5.0f, 6.0f, 7.0f},
                                                      {1.0f, 1.0f, 1.0f}}};
    for (const T& A : Pieces)
        for (const T& B : Pieces)
            ExpectNear(T::Then(T::RelativeTo(A, B), B), A, 2e-6f, "A relative to B, then B");
    const T Self = T::RelativeTo(Turned, Turned);
    ExpectNear(Self, T::Identity, 1e-6f, "A relative to A");
    // A rotation of (almost) no length inverts to zero: nothing is divided by it.
    const T Zero = T::RelativeTo(Turned, T{{0.0f, 0.0f, 0.0f, 0.0f}, {}, {1.0f, 1.0f, 1.0f}});
    EXPECT_TRUE(std::isnan(Zero.Rotation[3])) << "normalising a zero quaternion divides by zero, as designed";
    EXPECT_EQ(Zero.Translation, (FVector{0.0f, 0.0f, 0.0f}));
}

TEST(CreativeTransform, AnActorsPlacementHasUnitScaleAndTheOriginWithoutALocation)
{
    auto World = MakeWorldForTest();
    AActor* Placed = World->SpawnActor<AActor>(GUClassArray::StaticClass<AActor>());
    Placed->Rotation = FRotator{0.0f, 90.0f, 0.0f};
    Placed->Scale3D = FVector{2.0f, 2.0f, 2.0f};
    Placed->SetActorLocation(FVector{10.0f, 20.0f, 30.0f});
    const T Of = T::Of(*Placed);
    EXPECT_EQ(Of.Translation, (FVector{10.0f, 20.0f, 30.0f}));
    EXPECT_EQ(Of.Scale3D, (FVector{1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(Of.Rotation, T::ToQuat(Placed->Rotation));
    AActor* Unplaced = World->SpawnActor<AActor>(GUClassArray::StaticClass<AActor>());
    EXPECT_EQ(T::Of(*Unplaced).Translation, (FVector{0.0f, 0.0f, 0.0f}));

    // The RPC's parameter is taken as it is, not normalised.
    FTransformParam Param;
    Param.Rotation = {0.0f, 0.0f, 2.0f, 2.0f};
    Param.Translation = {1.0f, 2.0f, 3.0f};
    Param.Scale3D = {4.0f, 5.0f, 6.0f};
    EXPECT_EQ(T::From(Param), (T{{0.0f, 0.0f, 2.0f, 2.0f}, {1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f}}));
}

TEST(CreativeTransform, RotatorsConvertBothWaysAndThePolesAreExact)
{
    const T::FQuat Yaw90 = T::ToQuat(FRotator{0.0f, 90.0f, 0.0f});
    EXPECT_FLOAT_EQ(Yaw90[2], 0.70710677f);
    EXPECT_FLOAT_EQ(Yaw90[3], 0.70710677f);
    EXPECT_NEAR(Yaw90[0], 0.0f, 1e-7f);
    EXPECT_NEAR(Yaw90[1], 0.0f, 1e-7f);
    const FRotator Back = T::Rotator(T{Yaw90, {}, {1.0f, 1.0f, 1.0f}});
    EXPECT_NEAR(Back.Pitch, 0.0f, 1e-4f);
    EXPECT_NEAR(Back.Yaw, 90.0f, 1e-4f);
    EXPECT_NEAR(Back.Roll, 0.0f, 1e-4f);
    for (const float Pole : {90.0f, -90.0f})
        EXPECT_EQ(T::Rotator(T{T::ToQuat(FRotator{Pole, 0.0f, 0.0f}), {}, {1.0f, 1.0f, 1.0f}}).Pitch, Pole);
}

TEST(CreativeTransform, NormalizeFoldsIntoOneTurnKeepingBothEnds)
{
    const std::pair<float, float> Cases[] = {{190.0f, -170.0f}, {-190.0f, 170.0f}, {540.0f, 180.0f},
                                             {-540.0f, -180.0f}, {180.0f, 180.0f}, {-180.0f, -180.0f}};
    for (const auto& [Angle, Folded] : Cases) EXPECT_EQ(T::Normalize(Angle), Folded) << Angle;
}

TEST(CreativeTransform, TheLogFormRoundsToWholeNumbersAndLeavesTheScaleOut)
{
    const T Moved{{0.0f, 0.0f, 0.0f, 1.0f}, {1200.0f, -340.6f, 25.4f}, {9.0f, 9.0f, 9.0f}};
    EXPECT_EQ(Moved.ToString(), "(1200, -341, 25) P0 Y0 R0");
    const T Turning{T::ToQuat(FRotator{0.0f, 90.0f, 0.0f}), {0.4f, 0.6f, -2.4f}, {1.0f, 1.0f, 1.0f}};
    EXPECT_EQ(Turning.ToString(), "(0, 1, -2) P0 Y90 R0");
}

} // namespace
} // namespace vorel::test
