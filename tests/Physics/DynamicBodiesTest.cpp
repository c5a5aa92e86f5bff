#include "Physics/DynamicBodies.h"
#include "TestKit/ListeningWorldTestKit.h"

#include "Core/Object.h"
#include "Game/Ai/ZorvRaduriPawn.h"
#include "Game/Ai/ZorvRaduriRift.h"
#include "Game/Loot/ZorvOrvaneSupplyDropLlama.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "Net/AllocationCounter.h"
#include "Core/ErederIzuravi.h"
#include "World/Pawn.h"
#include "World/PlayerState.h"

#include <gtest/gtest.h>

namespace vorel
{
namespace
{

TEST(DynamicCapsule, TheSideAndTheCapsAreMetWithinTheSweepOnly)
{
    const FVector Centre{0, 0, 0};
    const struct
    {
        const char* What;
        FVector Start, Delta;
        float HalfHeight;
        FDynamicBodies::FCapsuleHit Expected;
    } Cases[] = {
        {"the side", {-100, 0, 0}, {200, 0, 0}, 50, {true, 0.4f, {-1, 0, 0}}},
        {"the top cap from above", {0, 0, 100}, {0, 0, -100}, 50, {true, 0.3f, {0, 0, 1}}},
        {"the bottom cap from below", {0, 0, -100}, {0, 0, 100}, 50, {true, 0.3f, {0, 0, -1}}},
        {"a half height of 0: a sphere", {0, 0, 200}, {0, 0, -400}, 0, {true, 0.45f, {0, 0, 1}}},
        {"short of the body", {-100, 0, 0}, {70, 0, 0}, 50, {}},
        {"past the side's height", {-100, 0, 100}, {200, 0, 0}, 50, {}},
        {"a start inside is not reported", {0, 0, 10}, {200, 0, 0}, 50, {}},
        {"a zero delta", {-20, 0, 0}, {0, 0, 0}, 50, {}},
        {"a negative half height is a sphere", {0, 0, 100}, {0, 0, -100}, -30, {true, 0.8f, {0, 0, 1}}},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        const FDynamicBodies::FCapsuleHit Hit =
            FDynamicBodies::SweepCapsule(Case.Start, Case.Delta, Centre, 20, Case.HalfHeight);
        EXPECT_EQ(Hit.bHit, Case.Expected.bHit);
        if (!Hit.bHit) continue;
        EXPECT_NEAR(Hit.Time, Case.Expected.Time, 1e-5f);
        EXPECT_NEAR(Hit.Normal.X, Case.Expected.Normal.X, 1e-5f);
        EXPECT_NEAR(Hit.Normal.Y, Case.Expected.Normal.Y, 1e-5f);
        EXPECT_NEAR(Hit.Normal.Z, Case.Expected.Normal.Z, 1e-5f);
    }
}

TEST(DynamicCapsule, ARiftSpansFromFiftyBelowToEightHundredFiftyAbove)
{
    EXPECT_EQ(FDynamicBodies::RiftSpan({0, 0, 0}), (std::pair{-50.0f, 850.0f}));
    EXPECT_EQ(FDynamicBodies::RiftSpan({5, 5, 1000}), (std::pair{950.0f, 1850.0f}));
}

class FDynamicBodiesTest : public test::FListeningWorldTest
{
public:
    void SetUp() override { Listen(); }

    template <typename T>
    T* SpawnAt(const FVector& Location)
    {
        T* Actor = World->SpawnActor<T>(GUClassArray::StaticClass<T>());
        Actor->SetActorLocation(Location);
        return Actor;
    }
    APawn* PlayerAt(const FVector& Location)
    {
        APawn* Pawn = SpawnAt<APawn>(Location);
        Pawn->PlayerState = World->SpawnActor<APlayerState>(GUClassArray::StaticClass<APlayerState>());
        return Pawn;
    }
    // Along +X from x −1000 at (0, Z), 2000 long.
    FSweepHit AlongX(float Z = 0, float Radius = 0, const AActor* A = nullptr, const AActor* B = nullptr)
    {
        return FDynamicBodies::Sweep(*World, A, B, -1000, 0, Z, 2000, 0, 0, Radius, 96);
    }
};

TEST_F(FDynamicBodiesTest, EachKindOfBodyHasItsLabelAndItsSize)
{
    const struct
    {
        const char* Label;
        std::function<AActor*(FDynamicBodiesTest&)> Spawn;
        float Radius;
    } Cases[] = {
        {"a M.A.R.D.O.", [](FDynamicBodiesTest& T) { return T.SpawnAt<AZorvMechVehicle>({0, 0, 0}); }, 145},
        {"a vehicle", [](FDynamicBodiesTest& T) { return T.SpawnAt<AZorvOrvaneVehicle>({0, 0, 0}); }, 120},
        {"a llama", [](FDynamicBodiesTest& T) { return T.SpawnAt<AZorvOrvaneSupplyDropLlama>({0, 0, 0}); }, 55},
        {"a rift", [](FDynamicBodiesTest& T) { return T.SpawnAt<AZorvRaduriRift>({0, 0, -400}); }, 210},
        {"a fiend", [](FDynamicBodiesTest& T) { return T.SpawnAt<AZorvRaduriPawn>({0, 0, 0}); }, 34},
        {"a player", [](FDynamicBodiesTest& T) { return T.PlayerAt({0, 0, 0}); }, 36},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Label);
        AActor* Body = Case.Spawn(*this);
        const FSweepHit Hit = AlongX(0, 10);
        EXPECT_EQ(Hit.Name, FSweepHitName::Owning(std::string(Case.Label) + " (" + Body->Name.ToString() + ")"));
        EXPECT_EQ(Hit.Actor, Body);
        EXPECT_NEAR(Hit.Time, (1000.0f - Case.Radius - 10.0f) / 2000.0f, 1e-5f);
        EXPECT_EQ(Hit.Normal, (FVector{-1, 0, 0}));
        // The touching point on the body's surface.
        EXPECT_NEAR(Hit.Location.X, -Case.Radius, 1e-2f);
        EXPECT_FALSE(Hit.bStartPenetrating);
        EXPECT_EQ(Hit.PenetrationDepth, 0.0f);
        Body->Destroy();
    }
    EXPECT_EQ(AlongX(0, 10).Time, FSweepHit::NoHitTime);
}

TEST_F(FDynamicBodiesTest, BodiesOutOfTheTableOrOutOfPlayAreNotHit)
{
    auto* Killed = SpawnAt<AZorvOrvaneVehicle>({-500, 0, 0});
    Killed->bPendingDeath = true;
    auto* Gone = SpawnAt<AZorvRaduriRift>({-400, 0, -400});
    Gone->bDestroyed = true;
    SpawnAt<APawn>({-300, 0, 0}); // no player state
    APawn* Out = PlayerAt({-200, 0, 0});
    Out->PlayerState.Get()->bEliminated = true;
    auto* Dead = SpawnAt<AZorvRaduriPawn>({-100, 0, 0}); // dead, without a player state
    Dead->bDead = true;
    World->SpawnActor(GUClassArray::StaticClass<AActor>())->SetActorLocation(FVector{-50, 0, 0});
    SpawnAt<AZorvOrvaneSupplyDropLlama>({400, 0, 0});
    auto* Unplaced = World->SpawnActor<AZorvMechVehicle>(GUClassArray::StaticClass<AZorvMechVehicle>());
    ASSERT_FALSE(Unplaced->bHasLocation);
    EXPECT_EQ(AlongX().Name.View().substr(0, 7), "a llama");
}

TEST_F(FDynamicBodiesTest, APlayerInAVehicleIsOnlyHitAsTheVehicle)
{
    auto* Vehicle = SpawnAt<AZorvOrvaneVehicle>({0, 0, 0});
    APawn* Driver = PlayerAt({-100, 0, 0});
    Driver->VehicleStateRep.Vehicle = Vehicle;
    const FSweepHit Hit = AlongX();
    EXPECT_EQ(Hit.Actor, Vehicle);
    EXPECT_EQ(Hit.Name.View().substr(0, 9), "a vehicle");
    Vehicle->bPendingDeath = true;
    EXPECT_EQ(AlongX().Time, FSweepHit::NoHitTime);
}

TEST_F(FDynamicBodiesTest, TheTwoIgnoredActorsAndAZeroDeltaHitNothing)
{
    auto* Near = SpawnAt<AZorvOrvaneSupplyDropLlama>({-200, 0, 0});
    auto* Far = SpawnAt<AZorvOrvaneSupplyDropLlama>({200, 0, 0});
    EXPECT_EQ(AlongX(0, 0, Near).Actor, Far);
    EXPECT_EQ(AlongX(0, 0, Far, Near).Time, FSweepHit::NoHitTime);
    EXPECT_EQ(AlongX(0, 0, nullptr, Near).Actor, Far);
    EXPECT_EQ(FDynamicBodies::Sweep(*World, nullptr, nullptr, -200, 0, 0, 0, 0, 0, 5, 96).Time, FSweepHit::NoHitTime);
    EXPECT_EQ(FDynamicBodies::Sweep(*World, nullptr, nullptr, -240, 0, 0, 0, 0, 0, 5, 96).Time, FSweepHit::NoHitTime);
}

TEST_F(FDynamicBodiesTest, ARiftIsACapsuleAroundFourHundredAboveItsLocation)
{
    SpawnAt<AZorvRaduriRift>({0, 0, 0});
    for (const float Z : {-50.0f, 400.0f, 850.0f})
        EXPECT_NEAR(AlongX(Z).Time, (1000.0f - 210.0f) / 2000.0f, 1e-5f) << Z;
    // Beyond the axis the caps round it off: 210 above the top, nothing.
    EXPECT_EQ(AlongX(1061).Time, FSweepHit::NoHitTime);
    EXPECT_LT(AlongX(1059).Time, 1.0f);
}

TEST_F(FDynamicBodiesTest, TwoBodiesMetAtOnceGoToTheEarlierOfTheSnapshot)
{
    auto* First = SpawnAt<AZorvOrvaneSupplyDropLlama>({0, 20, 0});
    auto* Second = SpawnAt<AZorvOrvaneSupplyDropLlama>({0, -20, 0});
    EXPECT_EQ(AlongX().Actor, First);
    First->Destroy();
    EXPECT_EQ(AlongX().Actor, Second);
}

TEST_F(FDynamicBodiesTest, ASweepOfManyActorsAllocatesNothingWhenItHitsNothing)
{
    for (int32_t I = 0; I < 100; ++I) SpawnAt<AZorvOrvaneSupplyDropLlama>({float(I) * 300, 5000, 0});
    AlongX();
    int32_t Hits = 0;
    const test::FAllocationScope Allocations;
    for (int32_t I = 0; I < 10; ++I) Hits += AlongX().Time != FSweepHit::NoHitTime ? 1 : 0;
    EXPECT_EQ(Allocations.Allocations(), 0);
    EXPECT_EQ(Hits, 0);
}

TEST(DynamicBodiesSettings, TheVehicleSizeComesFromTheWorldsSettingsOnEveryCall)
{
    const struct
    {
        const char* What;
        FSettingPairs Settings;
        float Z;
        float Time;
    } Cases[] = {
        {"defaults", {}, 0, (1000.0f - 120.0f) / 2000.0f},
        {"\"abc\" radius: 120", {{"PROJECTILE_VEHICLE_RADIUS", "abc"}}, 0, (1000.0f - 120.0f) / 2000.0f},
        {"radius 50", {{"PROJECTILE_VEHICLE_RADIUS", "50"}}, 0, (1000.0f - 50.0f) / 2000.0f},
        {"the default half height reaches z 130", {}, 130, -1},
        {"a negative half height counts as 0", {{"PROJECTILE_VEHICLE_HALFHEIGHT", "-50"}}, 130, FSweepHit::NoHitTime},
        {"half height 0 alike", {{"PROJECTILE_VEHICLE_HALFHEIGHT", "0"}}, 130, FSweepHit::NoHitTime},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        Log::SetSilenced(true);
        auto World = test::MakeWorldForTest();
        World->Options = RErederIzuravi(RErederIzuravi::FMap(Case.Settings.begin(), Case.Settings.end()));
        ASSERT_TRUE(World->SetGameMode(FUrl{}));
        World->InitializeActorsForPlay(test::LoopbackUrlForTest(), true);
        ASSERT_TRUE(World->Listen());
        World->SpawnActor<AZorvOrvaneVehicle>(GUClassArray::StaticClass<AZorvOrvaneVehicle>())
            ->SetActorLocation(FVector{0, 0, 0});
        const FSweepHit Hit = FDynamicBodies::Sweep(*World, nullptr, nullptr, -1000, 0, Case.Z, 2000, 0, 0, 0, 96);
        if (Case.Time < 0)
        {
            EXPECT_LT(Hit.Time, 1.0f);
        }
        else
        {
            EXPECT_NEAR(Hit.Time, Case.Time, 1e-5f);
        }
        World->DisposeAsync().get();
        Log::SetSilenced(false);
    }
}

} // namespace
} // namespace vorel
