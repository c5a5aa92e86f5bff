#include "ThrownItemTestWorld.h"

#include "TestKit/BuildingSupportTestKit.h"
#include "Game/Weapons/ProjectileStats.h"
#include "Physics/VectorMath.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vorel;
using namespace vorel::test;

namespace
{

// A wooden floor piece under the origin and a grenade dropped onto it.
struct FFloorFlight : FThrownItemTestWorld
{
    explicit FFloorFlight(std::vector<FSettingPair> Settings = {}) : FThrownItemTestWorld(std::move(Settings))
    {
        Floor = PlacePiece(*World, PiecePath("W", 1, "Floor"), FVector{0.0f, 0.0f, 0.0f});
        // Far from the floor so neither pawn is a body in the way.
        Pawn(0).SetActorLocation(FVector{5000.0f, 5000.0f, 100.0f});
        Pawn(1).SetActorLocation(FVector{-5000.0f, 5000.0f, 100.0f});
    }
    AZorvProjectileBase* Drop(const FVector& From, const FVector& Velocity)
    {
        return ZorvProjectileSystem::LaunchWeaponGrenade(Pawn(0), "Orvane_Grenade",
                                                         "/Game/Orvane/Items/Consumables/Grenade/"
                                                         "B_Prj_Orvane_Grenade.B_Prj_Orvane_Grenade_C",
                                                         From, Velocity, nullptr, 100.0f);
    }
    ABuildingActor* Floor = nullptr;
};

} // namespace

using FSettings = std::vector<FSettingPair>;

TEST(ProjectileFlight, AThousandDownBouncesAtThreeHundredAndThreeHundredOnlyGrazes)
{
    // Almost no gravity, so the landing speeds are the thrown ones.
    struct FCase
    {
        float Down;
        float Up;
        int32_t Bounces;
    };
    for (const FCase& Case : {FCase{1000.0f, 300.0f, 1}, FCase{300.0f, 90.0f, 0}, FCase{600.0f, 180.0f, 1},
                              FCase{499.0f, 149.7f, 0}})
    {
        FFloorFlight World(FSettings{{"WORLD_GRAVITY_Z", "0.001"}});
        AZorvProjectileBase* P = World.Drop(FVector{0.0f, 0.0f, 100.0f}, FVector{0.0f, 0.0f, -Case.Down});
        ASSERT_NE(P, nullptr);
        for (int32_t Tick = 0; Tick < 30 && P->Velocity.Z < 0.0f; ++Tick) World.Tick(1.0f / 60.0f);
        EXPECT_NEAR(P->Velocity.Z, Case.Up, 0.05f) << Case.Down;
        EXPECT_EQ(P->BounceCount, Case.Bounces) << Case.Down;
        EXPECT_NEAR(P->BounceNormal.Z, 1.0f, 1e-4f);
        EXPECT_GT(P->FlightPosition.Z, 10.0f);
    }
}

TEST(ProjectileFlight, ASlowImpactStopsDeadAndStaysPut)
{
    FFloorFlight World(FSettings{{"WORLD_GRAVITY_Z", "0.001"}});
    AZorvProjectileBase* P = World.Drop(FVector{0.0f, 0.0f, 23.0f}, FVector{0.0f, 0.0f, -12.0f});
    ASSERT_NE(P, nullptr);
    World.Run(0.5f, 1.0f / 60.0f);
    EXPECT_EQ(P->Velocity, FVector{});
    const FVector Rest = P->FlightPosition;
    World.Run(0.5f, 1.0f / 60.0f);
    EXPECT_EQ(P->FlightPosition, Rest);
}

TEST(ProjectileFlight, TheCollisionRadiusSetting)
{
    struct FCase
    {
        const char* Text;
        float Radius;
        float RestsAbove;
    };
    for (const FCase& Case : {FCase{nullptr, 12.0f, 12.0f}, FCase{"0", 0.0f, 0.0f}, FCase{"-3", 12.0f, 12.0f},
                              FCase{"30", 30.0f, 30.0f}})
    {
        FSettings Settings{{"WORLD_GRAVITY_Z", "0.001"}};
        if (Case.Text != nullptr) Settings.push_back({"PROJECTILE_COLLISION_RADIUS", Case.Text});
        FFloorFlight World(Settings);
        EXPECT_FLOAT_EQ(ZorvProjectileSystem::CollisionRadius(*World.World), Case.Radius);
        AZorvProjectileBase* P = World.Drop(FVector{0.0f, 0.0f, 100.0f}, FVector{0.0f, 0.0f, -1000.0f});
        for (int32_t Tick = 0; Tick < 30 && P->Velocity.Z < 0.0f; ++Tick) World.Tick(1.0f / 60.0f);
        ASSERT_EQ(P->BounceCount, 1) << (Case.Text ? Case.Text : "default");
        // Where it turned: the floor's top, plus the radius, plus the back-off.
        const float TurnedAt = P->FlightPosition.Z - P->Velocity.Z / 60.0f;
        EXPECT_NEAR(TurnedAt - 10.0f, Case.RestsAbove, 6.0f) << (Case.Text ? Case.Text : "default");
    }
}

TEST(ProjectileFlight, FreeFallIsTheSameWhateverTheTickSplit)
{
    // A tick of 0.2 s is cut into sub-steps; the fall equals the closed form.
    for (const float Step : {0.2f, 1.0f / 60.0f, 0.05f})
    {
        FFloorFlight World;
        AZorvProjectileBase* P = World.Drop(FVector{3000.0f, 0.0f, 10000.0f}, FVector{100.0f, 0.0f, 0.0f});
        World.Run(0.6f, Step);
        const float G = 2800.0f * 0.8f;
        EXPECT_NEAR(P->Velocity.Z, -G * 0.6f, 1.0f) << Step;
        EXPECT_NEAR(P->FlightPosition.Z, 10000.0f - 0.5f * G * 0.36f, 2.0f) << Step;
        EXPECT_NEAR(P->FlightPosition.X, 3060.0f, 0.5f) << Step;
    }
}

TEST(ProjectileFlight, BodiesStopThrownItemsUnlessTurnedOff)
{
    for (const bool bBodies : {true, false})
    {
        FFloorFlight World(bBodies ? FSettings{{"WORLD_GRAVITY_Z", "0.001"}}
                                   : FSettings{{"WORLD_GRAVITY_Z", "0.001"}, {"PROJECTILE_HIT_BODIES", "0"}});
        World.Pawn(1).SetActorLocation(FVector{3000.0f, 0.0f, 0.0f});
        AZorvProjectileBase* P = World.Drop(FVector{3000.0f, 0.0f, 400.0f}, FVector{0.0f, 0.0f, -1000.0f});
        World.Run(0.5f, 1.0f / 60.0f);
        if (bBodies)
            EXPECT_GT(P->Velocity.Z, 0.0f);
        else
            EXPECT_LT(P->FlightPosition.Z, -50.0f);
    }
}

TEST(ProjectileFlight, AFirstContactHandlerEndsTheFlightAtTheFirstContact)
{
    FFloorFlight World(FSettings{{"WORLD_GRAVITY_Z", "0.001"}});
    AZorvProjectileBase* P = World.Drop(FVector{0.0f, 0.0f, 100.0f}, FVector{0.0f, 0.0f, -1000.0f});
    int32_t Calls = 0;
    FVector Seen;
    float DestroyAt = -1.0f;
    float ContactAt = -2.0f;
    P->OnFirstContact = [&](UWorld& InWorld, AZorvProjectileBase& Projectile, const FVector& Normal) {
        ++Calls;
        Seen = Normal;
        DestroyAt = Projectile.DestroyAt;
        ContactAt = InWorld.TimeSeconds;
    };
    const TWeakObjectPtr<AZorvProjectileBase> Weak(P);
    for (int32_t Tick = 0; Tick < 10; ++Tick) World.Tick(1.0f / 60.0f);
    EXPECT_EQ(Calls, 1);
    EXPECT_NEAR(Seen.Z, 1.0f, 1e-4f);
    // Its life ends at the contact, and the tick takes it off.
    EXPECT_FLOAT_EQ(DestroyAt, ContactAt);
    EXPECT_FALSE(Weak.IsValid() && !Weak.Get()->bActorIsBeingDestroyed);
}

TEST(ProjectileFlight, WithoutReplicatedMovementTheActorStaysAtItsSpawnPoint)
{
    FThrownItemTestWorld World(FSettings{{"PROJECTILE_REPLICATE_MOVEMENT", "0"}});
    World.Hold(0, "Orvane_Grenade");
    const FVector Start = World.Pawn(0).Location;
    AZorvProjectileBase* P = ZorvProjectileSystem::SpawnFor(&World.Pawn(0), Start, FRotator{}, false);
    ASSERT_NE(P, nullptr);
    EXPECT_FALSE(P->ReplicatesMovement());
    World.Run(0.3f);
    EXPECT_EQ(P->Location, Start);
    EXPECT_GT(P->FlightPosition.X, Start.X + 500.0f);

    FThrownItemTestWorld Replicated;
    Replicated.Hold(0, "Orvane_Grenade");
    AZorvProjectileBase* Q = ZorvProjectileSystem::SpawnFor(&Replicated.Pawn(0), Start, FRotator{}, false);
    Replicated.Run(0.3f);
    EXPECT_EQ(Q->Location, Q->FlightPosition);
}

TEST(ProjectileFlight, TheSimpleIntegratorLandsOnTheThrowersFloor)
{
    FThrownItemTestWorld World(
        FSettings{{"PROJECTILE_EXACT_PHYSICS", "0"}, {"PROJECTILE_FUSE", "100"}, {"PROJECTILE_LIFETIME", "100"}});
    World.Hold(0, "Orvane_Grenade");
    AZorvProjectileBase* P = ZorvProjectileSystem::SpawnFor(&World.Pawn(0), World.Pawn(0).Location,
                                                            FRotator{30.0f, 0.0f, 0.0f}, false);
    ASSERT_NE(P, nullptr);
    World.Run(1.0f);
    EXPECT_GT(P->FlightPosition.Z, P->ThrowerFloorZ + 100.0f);
    World.Run(4.0f);
    EXPECT_NEAR(P->FlightPosition.Z, P->ThrowerFloorZ, 1.0f);
    EXPECT_NEAR(P->ThrowerFloorZ, World.Pawn(0).Location.Z - World.Projectiles().CapsuleHalfHeight(), 1e-3f);
}

TEST(ProjectileFlight, WorldLinesAreNotBlockedByBuildsOrWhenTurnedOff)
{
    FFloorFlight World;
    EXPECT_FALSE(ZorvProjectileSystem::WorldLineBlocked(*World.World, FVector{0, 0, 100}, FVector{0, 0, -100}));
    FFloorFlight Off(FSettings{{"BLAST_WORLD_LINE_OF_SIGHT", "0"}});
    EXPECT_FALSE(ZorvProjectileSystem::WorldLineBlocked(*Off.World, FVector{0, 0, 100}, FVector{0, 0, -100}));
}

// A floor and a wall meeting at a right angle, and a grenade thrown down
// into the corner between them with neither bounce nor friction: each
// surface takes away only the part of the velocity that goes into it, so
// the grenade ends up running along the corner line at its speed along it,
// resting on the floor against the wall.
TEST(ProjectileFlight, AGrenadeRunIntoACornerFollowsTheCornerLine)
{
    for (const float Step : {1.0f / 60.0f, 0.05f, 0.2f})
    {
        SCOPED_TRACE(Step);
        FThrownItemTestWorld World;
        World.Pawn(0).SetActorLocation(FVector{-5000.0f, 5000.0f, 100.0f});
        World.Pawn(1).SetActorLocation(FVector{-5000.0f, -5000.0f, 100.0f});
        PlacePiece(*World.World, PiecePath("W", 1, "Floor"), FVector{0.0f, -512.0f, 0.0f});
        PlacePiece(*World.World, PiecePath("W", 1, "Solid"), FVector{0.0f, 0.0f, 0.0f});
        AZorvProjectileBase* P = ZorvProjectileSystem::LaunchWeaponGrenade(
            World.Pawn(0), "Orvane_Grenade",
            "/Game/Orvane/Items/Consumables/Grenade/B_Prj_Orvane_Grenade.B_Prj_Orvane_Grenade_C",
            FVector{-150.0f, -80.0f, 60.0f}, FVector{300.0f, 400.0f, -100.0f}, nullptr, 100.0f);
        ASSERT_NE(P, nullptr);
        P->BouncinessOverride = 0.0f;
        P->BounceFrictionOverride = 0.0f;
        World.Run(0.4f, Step);
        EXPECT_NEAR(P->Velocity.X, 300.0f, 1e-3f);
        EXPECT_NEAR(P->Velocity.Y, 0.0f, 1e-3f);
        EXPECT_NEAR(P->Velocity.Z, 0.0f, 1e-3f);
        // Against the wall's face and on the floor's top, the radius (12) and
        // a back-off from each.
        EXPECT_NEAR(P->FlightPosition.Y, -20.0f, 1.0f);
        EXPECT_NEAR(P->FlightPosition.Z, 20.0f, 1.0f);
        const FVector Before = P->FlightPosition;
        World.Run(0.2f, Step);
        EXPECT_NEAR(P->FlightPosition.X - Before.X, 60.0f, 0.5f) << "along the line at its speed";
        EXPECT_NEAR(P->FlightPosition.Y, Before.Y, 1e-3f);
        EXPECT_NEAR(P->FlightPosition.Z, Before.Z, 1e-3f);
    }
}

// An item whose deploy rule asks for a floor flatter than 0.65 bounces off a
// wall and stops only where it lands on the floor; an item without a rule
// but with an on-hit delay (the sticky grenade) stops on the wall itself.
TEST(ProjectileFlight, AFloorRuleLetsTheItemStopOnlyOnAFloor)
{
    struct FCase
    {
        const char* Item;
        bool bStopsOnTheWall;
    };
    for (const FCase& Case : {FCase{"Orvane_SneakySnowman", false}, FCase{"Orvane_StickyGrenade", true}})
    {
        SCOPED_TRACE(Case.Item);
        FThrownItemTestWorld World;
        World.Pawn(0).SetActorLocation(FVector{-5000.0f, 5000.0f, 100.0f});
        World.Pawn(1).SetActorLocation(FVector{-5000.0f, -5000.0f, 100.0f});
        PlacePiece(*World.World, PiecePath("W", 1, "Floor"), FVector{0.0f, -512.0f, 0.0f});
        PlacePiece(*World.World, PiecePath("W", 1, "Solid"), FVector{0.0f, 0.0f, 0.0f});
        AZorvProjectileBase* P = ZorvProjectileSystem::LaunchWeaponGrenade(
            World.Pawn(0), Case.Item,
            "/Game/Orvane/Items/Consumables/Grenade/B_Prj_Orvane_Grenade.B_Prj_Orvane_Grenade_C",
            FVector{-100.0f, -200.0f, 150.0f}, FVector{0.0f, 800.0f, 0.0f}, nullptr, 100.0f);
        ASSERT_NE(P, nullptr);
        for (int32_t Tick = 0; Tick < 60 && P->BounceNormal.Y > -0.5f; ++Tick) World.Tick(1.0f / 60.0f);
        ASSERT_LT(P->BounceNormal.Y, -0.5f) << "the wall was reached";
        EXPECT_EQ(P->ArmedOnHit, Case.bStopsOnTheWall);
        if (Case.bStopsOnTheWall)
        {
            EXPECT_EQ(P->Velocity, FVector{});
            EXPECT_GT(P->FlightPosition.Z, 40.0f) << "on the wall, above the floor";
            continue;
        }
        EXPECT_LT(P->Velocity.Y, 0.0f) << "off the wall";
        World.Run(1.0f, 1.0f / 60.0f);
        EXPECT_TRUE(P->ArmedOnHit);
        EXPECT_GT(P->BounceNormal.Z, 0.99f) << "stopped on the floor";
    }
}
