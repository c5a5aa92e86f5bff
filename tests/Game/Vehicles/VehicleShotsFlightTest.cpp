// The analytic flight of visible shots: what spawns, how an arrival handler
// takes the arrival over, the deferred hit, and the destroy list.

#include "../Weapons/ThrownItemTestWorld.h"

#include "Game/Vehicles/VehicleShots.h"
#include "Game/Weapons/ZorvProjectileBase.h"
#include "Physics/HitResult.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorel
{
namespace
{

using namespace vorel::test;
using S = ZorvVehicleShots;

constexpr std::string_view ShotClass = "/Game/Test/B_Prj_Shot.B_Prj_Shot_C";

FHitResult HitOn(APawn& Victim, const FVector& From)
{
    FHitResult Hit;
    Hit.bBlockingHit = true;
    Hit.Actor = &Victim;
    Hit.Location = Hit.ImpactPoint = Hit.TraceEnd = Victim.Location;
    Hit.ImpactNormal = FVector{0.0f, 0.0f, 1.0f};
    Hit.TraceStart = From;
    return Hit;
}

TEST(VehicleShotsFlight, NothingFliesForAShotUnderAUnitOrWithoutSpeed)
{
    struct FCase
    {
        const char* What;
        FVector To;
        float Speed;
        std::string_view Class;
        bool bFlies;
    };
    for (const FCase& Case : {FCase{"a unit away", FVector{1.0f, 0.0f, 100.0f}, 1000.0f, ShotClass, true},
                              FCase{"under a unit", FVector{0.99f, 0.0f, 100.0f}, 1000.0f, ShotClass, false},
                              FCase{"no speed", FVector{500.0f, 0.0f, 100.0f}, 0.0f, ShotClass, false},
                              FCase{"a negative speed", FVector{500.0f, 0.0f, 100.0f}, -10.0f, ShotClass, false},
                              FCase{"a class path without a package", FVector{500.0f, 0.0f, 100.0f}, 1000.0f,
                                    "NoPackage", false}})
    {
        FThrownItemTestWorld W;
        const FHitResult Hit = HitOn(W.Pawn(1), FVector{0.0f, 0.0f, 100.0f});
        const AZorvProjectileBase* Shot = S::Spawn(*W.World, W.Pawn(0), Case.Class, FVector{0.0f, 0.0f, 100.0f}, Case.To,
                                                   nullptr, Hit, std::nullopt, Case.Speed, 0.0f, nullptr, {}, nullptr);
        EXPECT_EQ(Shot != nullptr, Case.bFlies) << Case.What;
        EXPECT_EQ(S::StateOf(*W.World).Shots.size(), Case.bFlies ? 1u : 0u) << Case.What;
    }
}

TEST(VehicleShotsFlight, AnArrivalHandlerThatAnswersTrueTakesTheArrivalOver)
{
    for (const bool bHandled : {true, false})
    {
        FThrownItemTestWorld W;
        const float Before = W.Vitals(1);
        const FVector From{W.Pawn(1).Location.X - 500.0f, 0.0f, W.Pawn(1).Location.Z};
        const FHitResult Hit = HitOn(W.Pawn(1), From);
        int Calls = 0;
        FVector PlacedAt;
        AActor* Owner = &W.State(0);
        AZorvProjectileBase* Shot =
            S::Spawn(*W.World, W.Pawn(0), ShotClass, From, W.Pawn(1).Location, nullptr, Hit, std::nullopt, 5000.0f,
                     0.0f, &W.State(0),
                     [&](UWorld&, AZorvProjectileBase& Projectile, const FHitResult& Arrived) {
                         ++Calls;
                         PlacedAt = Projectile.Location;
                         EXPECT_EQ(Arrived.Actor, &W.Pawn(1));
                         return bHandled;
                     },
                     Owner);
        ASSERT_NE(Shot, nullptr);
        EXPECT_EQ(Shot->Owner.Get(), Owner) << "the owner override";
        EXPECT_EQ(Shot->Instigator.Get(), &W.Pawn(0));
        W.Tick(0.05f);
        EXPECT_EQ(Calls, 0) << "0.1 s of flight";
        W.Tick(0.05f);
        EXPECT_EQ(Calls, 1);
        EXPECT_EQ(PlacedAt, W.Pawn(1).Location) << "placed at its end before the handler runs";
        EXPECT_TRUE(Shot->SimulationStoppingHit.has_value());
        EXPECT_EQ(Shot->bHasExploded, !bHandled);
        EXPECT_EQ(W.Vitals(1) < Before, !bHandled) << "the deferred hit only when not handled";
        const TWeakObjectPtr<AZorvProjectileBase> Weak(Shot);
        W.Run(1.0f);
        EXPECT_EQ(Weak.IsValid(), bHandled) << "a handled projectile stays";
        EXPECT_EQ(Calls, 1);
    }
}

TEST(VehicleShotsFlight, TheDestroyListDestroysOnTimeAndADestroyedShotIsDropped)
{
    FThrownItemTestWorld W;
    const FHitResult Hit = HitOn(W.Pawn(1), FVector{0.0f, 0.0f, 100.0f});
    AZorvProjectileBase* Kept = S::Spawn(*W.World, W.Pawn(0), ShotClass, FVector{0.0f, 0.0f, 100.0f},
                                         FVector{3000.0f, 0.0f, 100.0f}, nullptr, Hit, std::nullopt, 1000.0f, 0.0f,
                                         nullptr, [](UWorld&, AZorvProjectileBase&, const FHitResult&) { return true; },
                                         nullptr);
    AZorvProjectileBase* Gone = S::Spawn(*W.World, W.Pawn(0), ShotClass, FVector{0.0f, 0.0f, 100.0f},
                                         FVector{3000.0f, 50.0f, 100.0f}, nullptr, Hit, std::nullopt, 1000.0f, 0.0f,
                                         nullptr, {}, nullptr);
    ASSERT_NE(Kept, nullptr);
    ASSERT_NE(Gone, nullptr);
    const TWeakObjectPtr<AZorvProjectileBase> Weak(Kept);
    S::ScheduleDestroy(*Kept, 0.25f);
    Gone->Destroy();
    W.Tick(0.1f);
    EXPECT_EQ(S::StateOf(*W.World).Shots.size(), 1u) << "the destroyed one's shot is dropped";
    W.Tick(0.1f);
    EXPECT_TRUE(Weak.IsValid());
    W.Tick(0.1f);
    EXPECT_FALSE(Weak.IsValid()) << "0.25 s after it was listed";
    EXPECT_TRUE(S::StateOf(*W.World).Expiring.empty());
}

} // namespace
} // namespace vorel
