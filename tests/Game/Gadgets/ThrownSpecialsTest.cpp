// The thrown specials on a match world with players on connections without
// sockets: the chug splash's heal rule and pool, the airstrike's schedule and
// zone, the tower's grid and facings, the rifts' snap, cylinder and re-use
// guard, the junk rift's boxes and fall, the didodezo's homing turn and aim
// cone, and C4's detonator sequence and empty detonator.

#include "GadgetTestWorld.h"

#include "Abilities/ZorvHealthSet.h"
#include "Core/ClassArray.h"
#include "Core/Level.h"
#include "Core/Log.h"
#include "Core/SubtractiveRandom.h"
#include "Game/Gadgets/Airstrike.h"
#include "Game/Gadgets/C4System.h"
#include "Game/Gadgets/ChugSplash.h"
#include "Game/Gadgets/Didodezo.h"
#include "Game/Gadgets/JunkRift.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Game/Gadgets/PortAZorv.h"
#include "Game/Gadgets/RiftSystem.h"
#include "Game/Gadgets/ThrownSpecials.h"
#include "Game/Gadgets/ZorvC4.h"
#include "Game/Gadgets/ZorvJunkRiftDrop.h"
#include "Game/Gadgets/ZorvDidodezoMine.h"
#include "Game/Gadgets/ZorvJunkRiftBox.h"
#include "Game/Items/ZorvPickup.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "Game/Weapons/ZorvProjectileBase.h"
#include "Physics/CollisionTestKit.h"
#include "Physics/VectorMath.h"
#include "Physics/WorldCollision.h"
#include "TestKit/BuildingSupportTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

using namespace vorel;
using namespace vorel::test;

// Named, so that its helpers keep apart from the other tests built with it in one unit.
namespace ThrownSpecialsCases
{

constexpr std::string_view C4Item = "/Game/Orvane/Items/Consumables/C4/Orvane_C4.Orvane_C4";

// ---- Chug splash -------------------------------------------------------------------------

struct FHealCase
{
    const char* Name;
    float Health, Shield;
    float GivesHealth, GivesShield;
};

TEST(ChugSplashHeal, GivesTruncPlusOneOfEachPartOfTheBudget)
{
    const FHealCase Cases[] = {
        {"missing 5 health and 50 shield", 95.0f, 50.0f, 6.0f, 15.0f},
        {"full health, missing 50 shield", 100.0f, 50.0f, 0.0f, 20.0f},
        {"missing 30 health", 70.0f, 100.0f, 20.0f, 0.0f},
        {"missing 0.4 health", 99.6f, 100.0f, 1.0f, 0.0f},
        {"missing exactly 19 health leaves no budget for shield", 81.0f, 0.0f, 20.0f, 0.0f},
        {"full on both", 100.0f, 100.0f, 0.0f, 0.0f},
    };
    for (const FHealCase& Case : Cases)
        EXPECT_EQ(ZorvChugSplash::HealFor(Case.Health, 100.0f, Case.Shield, 100.0f),
                  (ZorvChugSplash::FHealAmounts{Case.GivesHealth, Case.GivesShield}))
            << Case.Name;
}

AZorvProjectileBase* SpawnProjectile(UWorld& World, const FVector& At)
{
    auto* Projectile = World.SpawnActor<AZorvProjectileBase>(GUClassArray::StaticClass<AZorvProjectileBase>());
    Projectile->SetActorLocation(At);
    Projectile->FlightPosition = At;
    return Projectile;
}

TEST(ChugSplashPool, HealsEachPlayerOncePerPoolAndSkipsTheEliminated)
{
    FGadgetTestWorld Match({}, 3);
    const FVector Burst{50000.0f, 50000.0f, 100000.0f};
    for (size_t Index = 0; Index < 3; ++Index)
    {
        Match.Pawn(Index).SetActorLocation(FVector{Burst.X + 100.0f * float(Index), Burst.Y, Burst.Z});
        Match.State(Index).HealthSet->Health = 50.0f;
    }
    Match.State(2).bEliminated = true;
    // Far out of reach at the burst, walking in while the pool is open.
    Match.Pawn(1).SetActorLocation(FVector{Burst.X + 600.0f, Burst.Y, Burst.Z});

    AZorvProjectileBase* Projectile = SpawnProjectile(*Match.World, Burst);
    ZorvChugSplash::Arm(*Projectile);
    ZorvChugSplash::Splash(*Match.World, *Projectile, Burst);
    EXPECT_FLOAT_EQ(Match.State(0).HealthSet->Health, 70.0f);
    EXPECT_FLOAT_EQ(Match.State(1).HealthSet->Health, 50.0f);

    Match.World->TimeSeconds += 0.2f;
    Match.Pawn(1).SetActorLocation(FVector{Burst.X + 500.0f, Burst.Y, Burst.Z});
    ZorvChugSplash::Tick(*Match.World);
    ZorvChugSplash::Tick(*Match.World);
    EXPECT_FLOAT_EQ(Match.State(0).HealthSet->Health, 70.0f) << "healed twice by one pool";
    EXPECT_FLOAT_EQ(Match.State(1).HealthSet->Health, 70.0f) << "walking into the open pool heals once";
    EXPECT_FLOAT_EQ(Match.State(2).HealthSet->Health, 50.0f) << "an eliminated player was healed";

    // A second, overlapping pool heals again; the first one closes.
    ZorvChugSplash::Splash(*Match.World, *Projectile, Burst);
    EXPECT_FLOAT_EQ(Match.State(0).HealthSet->Health, 90.0f);
    Match.World->TimeSeconds += 0.4f;
    ZorvChugSplash::Tick(*Match.World);
    EXPECT_EQ(ZorvChugSplash::StateOf(*Match.World).Pools.size(), 1u);
}

TEST(ChugSplashFlight, BurstsNextToAPlayerButNeverForTheThrower)
{
    FGadgetTestWorld Match({}, 2);
    const FVector At{60000.0f, 60000.0f, 100000.0f};
    Match.Pawn(0).SetActorLocation(FVector{At.X + 3000.0f, At.Y, At.Z});
    Match.Pawn(1).SetActorLocation(FVector{At.X + 50.0f, At.Y, At.Z + 100.0f});
    AZorvProjectileBase* Projectile = SpawnProjectile(*Match.World, At);
    Projectile->Instigator = &Match.Pawn(1);
    ZorvChugSplash::Arm(*Projectile);
    ZorvChugSplash::Tick(*Match.World);
    EXPECT_TRUE(Projectile->OnFirstContact) << "the thrower burst his own splash";

    Projectile->Instigator = &Match.Pawn(0);
    ZorvChugSplash::Tick(*Match.World);
    EXPECT_FALSE(Projectile->OnFirstContact) << "50 across and 100 up is within reach";
    EXPECT_EQ(Projectile->ExplodeAt, Match.World->TimeSeconds);
}

// ---- Airstrike ---------------------------------------------------------------------------

TEST(AirstrikeBegin, SchedulesSixtyBlastsAtTheirExactTimesWithinTheZone)
{
    FGadgetTestWorld Match;
    Match.World->TimeSeconds = 12.0f;
    const FVector Marker{1000.0f, -2000.0f, 300.0f};
    ZorvAirstrike::Begin(*Match.World, Marker, &Match.Pawn());
    const auto& State = ZorvAirstrike::StateOf(*Match.World);
    ASSERT_EQ(State.Impacts.size(), 60u);
    ASSERT_EQ(State.Launches.size(), 60u);
    float T = 12.0f + ZorvAirstrike::RocketFallSeconds;
    for (int32_t K = 0; K < 60; ++K)
    {
        const auto& Impact = State.Impacts[size_t(K)];
        EXPECT_EQ(Impact.At, T) << K;
        EXPECT_EQ(State.Launches[size_t(K)].At, T - ZorvAirstrike::RocketFallSeconds) << K;
        EXPECT_LE(std::hypot(Impact.Where.X - Marker.X, Impact.Where.Y - Marker.Y), 900.001f) << K;
        EXPECT_EQ(Impact.Where.Z, Marker.Z) << K;
        T += 0.14f;
        if (K % 20 == 19) T += 0.1f;
    }
    EXPECT_EQ(State.CueHolders.size(), 1u);
}

TEST(AirstrikeTargets, VisitTheCellsInOrderAcrossWaves)
{
    const FVector Marker{0.0f, 0.0f, 0.0f};
    // Without scatter the cell centre, pulled in to 900 at the corners; the
    // second wave starts at cell 2, the third at cell 4.
    const std::pair<int32_t, FVector> Cases[] = {
        {0, {-636.3961f, -636.3961f, 0.0f}}, {4, {0.0f, 0.0f, 0.0f}},     {5, {750.0f, 0.0f, 0.0f}},
        {9, {-636.3961f, -636.3961f, 0.0f}}, {20, {636.3961f, -636.3961f, 0.0f}}, {40, {0.0f, 0.0f, 0.0f}},
    };
    for (const auto& [Index, Expected] : Cases)
    {
        const FVector Got = ZorvAirstrike::TargetOf(Marker, Index, 0.5f, 0.5f);
        EXPECT_NEAR(Got.X, Expected.X, 0.01f) << Index;
        EXPECT_NEAR(Got.Y, Expected.Y, 0.01f) << Index;
    }
}

TEST(AirstrikeSwitch, OffLeavesNothingScheduled)
{
    FGadgetTestWorld Match({{"AIRSTRIKE", "0"}});
    ZorvAirstrike::Begin(*Match.World, FVector{}, &Match.Pawn());
    EXPECT_TRUE(ZorvAirstrike::StateOf(*Match.World).IsIdle());
}

// ---- Instant tower -----------------------------------------------------------------------

TEST(PortAZorvGrid, SnapsTheRestPointAndFacesTheThrower)
{
    const FVector Origin = ZorvPortAZorv::Snap(FVector{700.0f, -300.0f, 10.0f});
    EXPECT_EQ(Origin, (FVector{512.0f, -512.0f, 0.0f}));
    EXPECT_EQ(ZorvPortAZorv::Snap(FVector{256.0f, 0.0f, 191.0f}), (FVector{512.0f, 0.0f, 384.0f}));

    FGadgetTestWorld Match;
    // The door piece sits at (-256, 0) from the origin facing +X; the other
    // facings turn it with the tower.
    const std::pair<float, std::pair<float, FVector>> Facings[] = {
        {0.0f, {0.0f, {-256.0f, 0.0f, 0.0f}}},
        {90.0f, {180.0f, {256.0f, 0.0f, 0.0f}}},
        {180.0f, {90.0f, {0.0f, -256.0f, 0.0f}}},
        {270.0f, {270.0f, {0.0f, 256.0f, 0.0f}}},
    };
    const ZorvPortAZorv::FPiece& Door = ZorvPortAZorv::Levels()[0][2];
    for (const auto& [Look, Expected] : Facings)
    {
        Match.Pawn().Rotation = FRotator{0.0f, Look, 0.0f};
        const float Yaw = ZorvPortAZorv::FacingYaw[size_t(ZorvPortAZorv::CardinalDirection(&Match.Pawn()))];
        EXPECT_EQ(Yaw, Expected.first) << "looking at " << Look;
        const auto [Location, PieceYaw] = ZorvPortAZorv::Transform(Door, FVector{}, Yaw);
        EXPECT_EQ(Location, Expected.second) << "looking at " << Look;
        EXPECT_EQ(PieceYaw, std::fmod(90.0f + Yaw, 360.0f));
    }
    EXPECT_EQ(ZorvPortAZorv::CardinalDirection(nullptr), 0);
}

TEST(PortAZorvBuild, QueuesFourLevelsATenthApartAndBuildsThem)
{
    FGadgetTestWorld Match;
    Match.World->TimeSeconds = 5.0f;
    ZorvPortAZorv::Build(*Match.World, FVector{70000.0f, 70000.0f, 90000.0f}, nullptr);
    auto& Steps = ZorvPortAZorv::StateOf(*Match.World).Steps;
    ASSERT_EQ(Steps.size(), 4u);
    for (int32_t Level = 0; Level < 4; ++Level) EXPECT_FLOAT_EQ(Steps[size_t(Level)].DueAt, 5.0f + 0.1f * float(Level));
    for (float Now : {5.0f, 5.1f, 5.2f, 5.3f})
    {
        Match.World->TimeSeconds = Now;
        ZorvPortAZorv::Tick(*Match.World);
    }
    EXPECT_TRUE(Steps.empty());
}

// Clearing a cell destroys exactly the registered pieces whose box centre
// lies within 257 across and in the storey from 1 under its floor, wherever
// they are filed: pieces all around the cell, turned every way (a piece
// turned off the quarter turns reaches past its registry cell's
// neighbourhood), near and past each edge.
TEST(PortAZorvClear, DestroysThePiecesWhoseBoxCentreIsInTheCellAndNoOther)
{
    FGadgetTestWorld Match;
    UWorld& World = *Match.World;
    const FVector Origin{-50000.0f, -50000.0f, 1000.0f};
    const FVector Cell{0.0f, 0.0f, 384.0f};
    const float Floor = Origin.Z + Cell.Z;
    struct FPlaced
    {
        ABuildingActor* Piece;
        bool bInCell;
    };
    std::vector<FPlaced> Placed;
    const char* const Shapes[] = {"Solid", "Floor", "StairW", "RoofC"};
    int32_t Turn = 0;
    for (float X = -1000.0f; X <= 1000.0f; X += 100.0f)
        for (float Y = -1000.0f; Y <= 1000.0f; Y += 200.0f)
            for (float Z : {-384.0f, 0.0f, 256.0f, 384.0f, 640.0f, 768.0f, 1152.0f})
            {
                const float Yaw = std::array{0.0f, 90.0f, 45.0f, 180.0f, 30.0f}[size_t(Turn % 5)];
                ABuildingActor* Piece = test::PlacePiece(
                    World, test::PiecePath("W", 1, Shapes[Turn % 4]), FVector{Origin.X + X, Origin.Y + Y, Origin.Z + Z}, Yaw);
                ++Turn;
                const FBuildingBox Box = BuildingStructuralSupportSystem::BoxOf(*Piece, Piece->Location, Piece->Rotation.Yaw);
                const float CX = (Box.Min.X + Box.Max.X) * 0.5f;
                const float CY = (Box.Min.Y + Box.Max.Y) * 0.5f;
                const float H = (Box.Min.Z + Box.Max.Z) * 0.5f;
                Placed.push_back({Piece, std::fabs(CX - Origin.X) <= 257.0f && std::fabs(CY - Origin.Y) <= 257.0f &&
                                             Floor - 1.0f <= H && H < Floor + 383.0f});
            }
    const auto InCell = std::count_if(Placed.begin(), Placed.end(), [](const FPlaced& P) { return P.bInCell; });
    ASSERT_GT(InCell, 4);
    ASSERT_GT(int64_t(Placed.size()) - InCell, 100);
    ASSERT_FALSE(World.GetSubsystem<BuildingStructuralSupportSystem>().FarReaching.empty())
        << "some pieces reach past their registry cell's neighbourhood";
    ZorvPortAZorv::ClearCell(World, Cell, Origin, 0.0f);
    for (const FPlaced& P : Placed)
        EXPECT_EQ(P.Piece->bDestroyed || P.Piece->bActorIsBeingDestroyed, P.bInCell)
            << P.Piece->Location.ToString() << " yaw " << P.Piece->Rotation.Yaw;
}

// ---- Rifts -------------------------------------------------------------------------------

TEST(RiftSnap, HalvesGoToTheEvenMultiple)
{
    const std::pair<float, float> Cases[] = {{256.0f, 0.0f}, {768.0f, 1024.0f}, {1280.0f, 1024.0f}, {300.0f, 512.0f}};
    for (const auto& [In, Out] : Cases)
    {
        EXPECT_EQ(ZorvRiftSystem::SnapMapRift(FVector{In, In, 0.5f}).X, Out) << In;
        EXPECT_EQ(ZorvRiftSystem::SnapMapRift(FVector{In, In, 0.5f}).Y, Out) << In;
    }
    EXPECT_EQ(ZorvRiftSystem::SnapMapRift(FVector{0.0f, 0.0f, 1.5f}).Z, 2.0f);
}

TEST(RiftPortal, TheCylinderKeepsItsEdges)
{
    ZorvRiftSystem::FPortal Portal;
    Portal.Location = FVector{1000.0f, 0.0f, 0.0f};
    EXPECT_TRUE(Portal.Contains(FVector{1000.0f, 0.0f, 104.0f + 210.0f})) << "exactly HalfHeight above the centre";
    EXPECT_FALSE(Portal.Contains(FVector{1000.0f, 0.0f, 104.0f + 210.1f}));
    EXPECT_TRUE(Portal.Contains(FVector{1136.0f, 0.0f, 104.0f}));
    EXPECT_FALSE(Portal.Contains(FVector{1136.01f, 0.0f, 104.0f})) << "Radius + 0.01 across";
}

TEST(RiftTeleport, ThrowsOncePerEntryAndNotAgainWithinTwoSeconds)
{
    FGadgetTestWorld Match({{"ZERO_POINT_RIFT", "0"}});
    UWorld& World = *Match.World;
    const FVector Spot{80000.0f, 80000.0f, 1000.0f};
    ZorvRiftSystem::Open(World, Spot, "/Game/Test/Rift.Rift_C", true, 10.0f, ZorvRiftSystem::Never);
    APawn& Pawn = Match.Pawn();
    const auto Step = [&](float Now, const FVector& At) {
        World.TimeSeconds = Now;
        Pawn.SetActorLocation(At);
        ZorvRiftSystem::Tick(World);
        return Pawn.Location.Z;
    };
    const FVector Inside{Spot.X, Spot.Y, Spot.Z + 104.0f};
    EXPECT_EQ(Step(1.0f, Inside), Spot.Z + 20000.0f) << "the first entry throws";
    auto& Portal = ZorvRiftSystem::StateOf(World).Portals.front();
    EXPECT_EQ(Portal.ExpiresAt, 11.0f) << "a map rift's first use starts its 10 s";
    Step(1.1f, FVector{Spot.X + 5000.0f, Spot.Y, Spot.Z});
    EXPECT_EQ(Step(2.0f, Inside), Inside.Z) << "back inside within 2 s: not thrown";
    EXPECT_EQ(Step(3.5f, Inside), Inside.Z) << "still inside: left alone";
    Step(3.6f, FVector{Spot.X + 5000.0f, Spot.Y, Spot.Z});
    EXPECT_EQ(Step(3.7f, Inside), Spot.Z + 20000.0f) << "a fresh entry after 2 s throws";
    EXPECT_EQ(Pawn.CorrectionMovementMode, APawn::MoveFalling);
}

// The pawns the specials test come from a list the world keeps between
// additions to the network actors; at every step they are what a walk of
// every network actor finds, in its order.
TEST(ThrownSpecialsPawns, KeptListMatchesAWalkOfEveryNetworkActor)
{
    FGadgetTestWorld Match({{"ZERO_POINT_RIFT", "0"}}, 3);
    UWorld& World = *Match.World;
    const auto Walked = [&World] {
        std::vector<AActor*> Actors;
        ThrownSpecials::NetworkActors(World, Actors);
        std::vector<APawn*> Pawns;
        for (AActor* Actor : Actors)
            if (APawn* Pawn = dynamic_cast<APawn*>(Actor)) Pawns.push_back(Pawn);
        return Pawns;
    };
    const auto Kept = [&World] {
        std::vector<APawn*> Pawns;
        ThrownSpecials::PawnActors(World, Pawns);
        return Pawns;
    };
    ASSERT_EQ(Kept().size(), 3u);
    EXPECT_EQ(Kept(), Walked());

    // Gone at once, though no actor was added since the list was made.
    Match.Pawn(1).Destroy();
    EXPECT_EQ(Kept().size(), 2u);
    EXPECT_EQ(Kept(), Walked());

    // A pawn spawned later, in the place the destroyed one left, and an actor
    // that is not a pawn.
    SpawnProjectile(World, FVector{0.0f, 0.0f, 0.0f});
    auto* Late = World.SpawnActor<APawn>(GUClassArray::StaticClass<APawn>());
    ASSERT_NE(Late, nullptr);
    const std::vector<APawn*> After = Kept();
    EXPECT_EQ(After.size(), 3u);
    EXPECT_NE(std::find(After.begin(), After.end(), Late), After.end());
    EXPECT_EQ(After, Walked());
}

TEST(RiftSkydive, FindsTheDefaultSkydiveAbilityWithKeysFrom12288)
{
    FGadgetTestWorld Match;
    EXPECT_TRUE(ZorvRiftSystem::StartSkydive(*Match.World, Match.Pawn()));
    EXPECT_TRUE(ZorvRiftSystem::StartSkydive(*Match.World, Match.Pawn()));
    EXPECT_EQ(ZorvRiftSystem::StateOf(*Match.World).NextPredictionKey, 12290);
}

TEST(RiftItem, CancelledOnlyMoreThanATenthBeforeOpening)
{
    const std::pair<float, size_t> Cases[] = {{0.55f, 1u}, {0.4f, 0u}};
    for (const auto& [EndedAt, Left] : Cases)
    {
        FGadgetTestWorld Match;
        UWorld& World = *Match.World;
        Match.Give("/Game/Orvane/Items/Consumables/Rift_Item/Orvane_Rift_Item.Orvane_Rift_Item");
        Match.Pawn().EquipInventoryItem(*Match.Find("/Game/Orvane/Items/Consumables/Rift_Item/Orvane_Rift_Item.Orvane_Rift_Item"));
        AZorvWeapon* Weapon = Match.Pawn().CurrentWeapon.Get();
        ASSERT_NE(Weapon, nullptr);
        World.TimeSeconds = 0.0f;
        ZorvRiftSystem::OnItemActivated(Match.State(), &Match.Pawn(), Weapon->PrimaryAbilitySpecHandle);
        World.TimeSeconds = EndedAt;
        ZorvRiftSystem::OnAbilityEnded(Match.State(), Weapon->PrimaryAbilitySpecHandle);
        EXPECT_EQ(ZorvRiftSystem::StateOf(World).Pending.size(), Left) << "ended at " << EndedAt;
    }
}

// ---- Junk rift ---------------------------------------------------------------------------

TEST(JunkRiftBoxes, FourToSixWithExactlyOneSpecialNeverLast)
{
    for (int32_t Seed = 1; Seed < 400; ++Seed)
    {
        FSubtractiveRandom Random(Seed);
        const std::vector<ZorvJunkRift::EExtra> Boxes = ZorvJunkRift::SelectThingsToDrop(Random);
        ASSERT_GE(Boxes.size(), 4u) << Seed;
        ASSERT_LE(Boxes.size(), 6u) << Seed;
        EXPECT_EQ(std::count(Boxes.begin(), Boxes.end(), ZorvJunkRift::EExtra::Resource), int64_t(Boxes.size()) - 1)
            << Seed;
        EXPECT_EQ(Boxes.back(), ZorvJunkRift::EExtra::Resource) << Seed;
    }
}

// A landed box's stacks around its landing point: one stack of 30 on the
// spot for a resource box, the large ammo roll's three stacks 120 degrees
// apart at 60 units.
TEST(JunkRiftBoxes, ALandedBoxLaysItsStacksEvenlyAroundTheLandingPoint)
{
    const struct
    {
        const char* Name;
        bool bResource;
        size_t Stacks;
        float Spread;
    } Cases[] = {{"a resource box", true, 1, 0.0f}, {"an ammo box", false, 3, 60.0f}};
    for (const auto& Case : Cases)
    {
        FGadgetTestWorld Match;
        UWorld& World = *Match.World;
        auto& State = ZorvJunkRift::StateOf(World);
        AZorvJunkRiftBox* Box =
            Case.bResource
                ? static_cast<AZorvJunkRiftBox*>(
                      World.SpawnActor<AZorvJunkRiftResourceBox>(GUClassArray::StaticClass<AZorvJunkRiftResourceBox>()))
                : World.SpawnActor<AZorvJunkRiftAmmoBox>(GUClassArray::StaticClass<AZorvJunkRiftAmmoBox>());
        if (auto* Resource = dynamic_cast<AZorvJunkRiftResourceBox*>(Box))
        {
            Resource->ResourceType = 2;
            Resource->ItemCountToSpawn = 30;
        }
        const FVector Ground{160000.0f, 0.0f, 100000.0f};
        Box->SetActorLocation(FVector{Ground.X, Ground.Y, Ground.Z + 1400.0f});
        auto Record = std::make_shared<ZorvJunkRift::FBox>();
        Record->Box = Box;
        Record->Ground = Ground;
        Record->LandsAt = 1.0f;
        State.Boxes.push_back(Record);
        World.TimeSeconds = 1.0f;
        ZorvJunkRift::TickBox(World, State, *Record, 1.0f);
        ASSERT_TRUE(Record->bLanded) << Case.Name;
        EXPECT_TRUE(Box->HiddenInGame) << Case.Name;
        EXPECT_EQ(Box->Location, Ground) << Case.Name;
        std::vector<const AZorvPickup*> Pickups;
        for (const ULevel* Level : World.Levels)
            for (const AActor* Actor : Level->Actors)
                if (const auto* Pickup = dynamic_cast<const AZorvPickup*>(Actor); Pickup != nullptr && !Pickup->bActorIsBeingDestroyed)
                    Pickups.push_back(Pickup);
        ASSERT_EQ(Pickups.size(), Case.Stacks) << Case.Name;
        std::vector<float> Angles;
        for (const AZorvPickup* Pickup : Pickups)
        {
            const float DX = Pickup->Location.X - Ground.X;
            const float DY = Pickup->Location.Y - Ground.Y;
            EXPECT_NEAR(std::hypot(DX, DY), Case.Spread, 0.01f) << Case.Name;
            Angles.push_back(std::atan2(DY, DX) * 180.0f / 3.14159265f);
        }
        std::sort(Angles.begin(), Angles.end());
        for (size_t Index = 1; Index < Angles.size(); ++Index)
            EXPECT_NEAR(Angles[Index] - Angles[Index - 1], 120.0f, 0.01f) << Case.Name;
        if (Case.bResource)
        {
            ASSERT_TRUE(Pickups[0]->PrimaryPickupItemEntry);
            EXPECT_EQ(Pickups[0]->PrimaryPickupItemEntry->Count, 30);
        }
        // Gone a second after it landed.
        ZorvJunkRift::TickBox(World, State, *Record, 2.0f);
        EXPECT_TRUE(State.Boxes.empty()) << Case.Name;
    }
}

TEST(JunkRiftFall, FromFifteenHundredLandsAboutOnePointOneSecondsLater)
{
    FGadgetTestWorld Match;
    UWorld& World = *Match.World;
    auto* Actor = World.SpawnActor<AZorvJunkRiftDrop>(GUClassArray::StaticClass<AZorvJunkRiftDrop>());
    Actor->GroundLocation = FVector{90000.0f, 90000.0f, 0.0f};
    Actor->FoundHit = true;
    auto& State = ZorvJunkRift::StateOf(World);
    auto Drop = std::make_shared<ZorvJunkRift::FDrop>();
    Drop->Actor = Actor;
    Drop->Z = 1500.0f;
    State.Drops.push_back(Drop);
    std::optional<float> LandedAt;
    std::optional<float> ZAt075;
    for (int32_t Tick = 1; Tick <= 180 && !LandedAt; ++Tick)
    {
        const float Now = float(Tick) / 60.0f;
        World.TimeSeconds = Now;
        ZorvJunkRift::TickDrop(World, State, *Drop, Now);
        if (!ZAt075 && Drop->Elapsed >= 0.75f) ZAt075 = Drop->Z;
        if (Drop->bLanded) LandedAt = Now;
    }
    ASSERT_TRUE(LandedAt);
    EXPECT_NEAR(*LandedAt, 1.1f, 0.05f);
    ASSERT_TRUE(ZAt075);
    EXPECT_NEAR(1500.0f - *ZAt075, 806.0f, 15.0f);
    EXPECT_FLOAT_EQ(ZorvJunkRift::CurveSpeed(0.0f), -200.0f);
    EXPECT_FLOAT_EQ(ZorvJunkRift::CurveSpeed(1.0f), -2000.0f);
}

TEST(JunkRiftSchedule, TheDropComesAtOpeningPlusPointSevenPlusOne)
{
    FGadgetTestWorld Match({{"JUNK_RIFT_EXTRAS", "0"}});
    UWorld& World = *Match.World;
    auto& State = ZorvJunkRift::StateOf(World);
    auto Rift = std::make_shared<ZorvJunkRift::FRift>();
    Rift->Location = FVector{90000.0f, 90000.0f, 5000.0f};
    Rift->OpenedAt = 3.0f;
    State.Rifts.push_back(Rift);
    const float Due = (3.0f + 0.7f) + 1.0f;
    ZorvJunkRift::TickRift(World, State, *Rift, std::nextafter(Due, 0.0f));
    EXPECT_FALSE(Rift->bDropSpawned);
    ZorvJunkRift::TickRift(World, State, *Rift, Due);
    EXPECT_TRUE(Rift->bDropSpawned);
    EXPECT_TRUE(Rift->bStartCueSent);
    ASSERT_TRUE(Rift->Extras);
    EXPECT_TRUE(Rift->Extras->empty());
    // Without extras the rift closes 0.21 s and then 0.5 s after its drop.
    float Now = Due;
    while (!Rift->bClosed && Now < Due + 2.0f)
    {
        Now += 1.0f / 120.0f;
        ZorvJunkRift::TickRift(World, State, *Rift, Now);
    }
    EXPECT_NEAR(Now - Due, 0.71f, 1.0f / 60.0f);
}

// A fixture bake added to the process's collision world for the scope:
// flat ground, a roof over part of it and a wall standing on it.
class FJunkRiftFixture
{
public:
    static constexpr float X = 700000.0f;
    static constexpr float Y = 700000.0f;
    static constexpr float Roof = 5000.0f;

    FJunkRiftFixture()
    {
        FHullBakeBuilder Bake;
        // Ground 4000 across with its top at 0; a roof 600 across over its
        // middle; a wall 2000 to the side, 3000 high.
        Bake.Place(Bake.Box({-2000, -2000, -100}, {2000, 2000, 0}), {X, Y, 0});
        Bake.Place(Bake.Box({-300, -300, -50}, {300, 300, 0}), {X, Y, Roof});
        Bake.Place(Bake.Box({-20, -500, 0}, {20, 500, 3000}), {X + 1500.0f, Y, 0});
        WorldCollision::SetDynamic(Key, Folder.Write("junk-rift.hulls.bin", Bake.Bytes()), 0.0f, 0.0f, 0.0f);
    }
    ~FJunkRiftFixture() { WorldCollision::SetDynamic(Key, std::nullopt, 0.0f, 0.0f, 0.0f); }
    FJunkRiftFixture(const FJunkRiftFixture&) = delete;
    FJunkRiftFixture& operator=(const FJunkRiftFixture&) = delete;

private:
    static constexpr const char* Key = "junk rift fixture";
    FCollisionTempFolder Folder;
};

TEST(JunkRiftOpen, TheRiftOpensSeventeenHundredOverTheHighestSurfaceAbove)
{
    using F = FJunkRiftFixture;
    const struct
    {
        const char* Name;
        FVector At;
        float RiftZ;
        const char* Over;
    } Cases[] = {
        {"under the roof, on the ground", {F::X, F::Y, 0.0f}, F::Roof + 1700.0f, "over "},
        {"under the roof, in the air", {F::X + 100.0f, F::Y, 2000.0f}, F::Roof + 1700.0f, "over "},
        {"on open ground", {F::X - 1000.0f, F::Y, 0.0f}, 1700.0f, "over "},
        {"on the wall's top", {F::X + 1500.0f, F::Y, 3000.0f}, 4700.0f, "over "},
        {"in the air next to nothing", {F::X - 1000.0f, F::Y, 900.0f}, 2400.0f, "nothing above"},
    };
    F Fixture;
    for (const auto& Case : Cases)
    {
        FGadgetTestWorld Match;
        UWorld& World = *Match.World;
        AZorvProjectileBase* Projectile = SpawnProjectile(World, Case.At);
        FLogCapture Capture;
        ZorvJunkRift::Open(World, *Projectile, Case.At);
        const auto& Rifts = ZorvJunkRift::StateOf(World).Rifts;
        ASSERT_EQ(Rifts.size(), 1u) << Case.Name;
        EXPECT_NEAR(Rifts[0]->Location.Z, Case.RiftZ, 1.0f) << Case.Name;
        EXPECT_EQ(Capture.CountOf(Case.Over), 1u) << Case.Name;
        EXPECT_EQ(Capture.CountOf("the drop comes in 1.7s."), 1u) << Case.Name;
    }
    FGadgetTestWorld Off({{"JUNK_RIFT", "0"}});
    ZorvJunkRift::Open(*Off.World, *SpawnProjectile(*Off.World, FVector{F::X, F::Y, 0.0f}), FVector{F::X, F::Y, 0.0f});
    EXPECT_TRUE(ZorvJunkRift::StateOf(*Off.World).Rifts.empty());
}

TEST(JunkRiftHits, KnockAwayEveryoneInReachOnceAndHurtEnemiesAndTheThrower)
{
    // Player 0 throws; player 1 stands as the case puts it.
    const struct
    {
        const char* Name;
        FVector Offset;
        float Radius, Damage;
        bool bTeamMate, bThrowerIsVictim, bRides;
        bool bHit;
        float Lost;
    } Cases[] = {
        {"240 across from the falling drop", {240.0f, 0.0f, 0.0f}, 200.0f, 200.0f, false, false, false, true, 200.0f},
        {"243 across: past the pawn's 42", {243.0f, 0.0f, 0.0f}, 200.0f, 200.0f, false, false, false, false, 0.0f},
        {"150 below, 54 of it the pawn's own", {0.0f, 0.0f, -150.0f}, 200.0f, 200.0f, false, false, false, true, 200.0f},
        {"500 from the landing", {500.0f, 0.0f, 0.0f}, 512.0f, 100.0f, false, false, false, true, 100.0f},
        {"a team mate of the thrower", {100.0f, 0.0f, 0.0f}, 200.0f, 200.0f, true, false, false, true, 0.0f},
        {"the thrower under his own drop", {100.0f, 0.0f, 0.0f}, 200.0f, 200.0f, true, true, false, true, 200.0f},
        {"a rider", {100.0f, 0.0f, 0.0f}, 200.0f, 200.0f, false, false, true, true, 200.0f},
    };
    for (const auto& Case : Cases)
    {
        FGadgetTestWorld Match({}, 2);
        UWorld& World = *Match.World;
        Match.State(0).TeamIndex = 3;
        Match.State(1).TeamIndex = Case.bTeamMate ? 3 : 4;
        const FVector Centre{130000.0f, 0.0f, 100000.0f};
        Match.Pawn(0).SetActorLocation(FVector{Centre.X, Centre.Y + 5000.0f, Centre.Z});
        APawn& Victim = Match.Pawn(Case.bThrowerIsVictim ? 0 : 1);
        Victim.SetActorLocation(VectorMath::Add(Centre, Case.Offset));
        if (Case.bRides)
        {
            // A vehicle out of the drop's reach, so that only the rider is hit.
            auto* Vehicle = World.SpawnActor<AZorvOrvaneVehicle>(GUClassArray::StaticClass<AZorvOrvaneVehicle>());
            Vehicle->SetActorLocation(FVector{Centre.X + 5000.0f, Centre.Y, Centre.Z});
            Victim.VehicleStateRep.Vehicle = Vehicle;
        }
        UZorvHealthSet& Health = *Victim.PlayerState->HealthSet;
        UZorvHealthSet::Set(Health, UZorvHealthSet::EAttribute::Health, 250.0f);
        UZorvHealthSet::Set(Health, UZorvHealthSet::EAttribute::MaxHealth, 250.0f);
        UZorvHealthSet::Set(Health, UZorvHealthSet::EAttribute::Shield, 0.0f);
        ZorvJunkRift::FDrop Drop;
        Drop.Instigator = &Match.Pawn(0);
        Drop.InstigatorTeam = 3;
        for (int Pass = 0; Pass < 2; ++Pass) ZorvJunkRift::HitPawns(World, Drop, Centre, Case.Radius, Case.Damage);
        EXPECT_EQ(Drop.Hit.contains(TWeakObjectPtr<AActor>(&Victim)), Case.bHit) << Case.Name;
        EXPECT_FLOAT_EQ(250.0f - Health.Health, Case.Lost) << Case.Name << ": hurt once at most";
        const bool bLaunched = Victim.bMovementModeCorrectionPending && Victim.CorrectionVelocity.has_value();
        EXPECT_EQ(bLaunched, Case.bHit && !Case.bRides) << Case.Name;
        if (bLaunched)
        {
            EXPECT_EQ(Victim.CorrectionMovementMode, APawn::MoveFalling) << Case.Name;
            EXPECT_FLOAT_EQ(Victim.CorrectionVelocity->Z, 1000.0f) << Case.Name;
            const float Across = std::hypot(Victim.CorrectionVelocity->X, Victim.CorrectionVelocity->Y);
            EXPECT_NEAR(Across, Case.Offset.X != 0.0f ? 3000.0f : 0.0f, 0.01f) << Case.Name;
        }
    }
}

// ---- Didodezo ----------------------------------------------------------------------------

TEST(DidodezoHoming, TurnsAtMostTheStepAndNeverToNaN)
{
    using namespace VectorMath;
    const float Step = 10.0f * 3.14159265f / 180.0f / 60.0f;
    const struct
    {
        const char* Name;
        FVector U, W;
    } Cases[] = {
        {"a quarter turn", {1, 0, 0}, {0, 1, 0}},
        {"exactly opposite", {1, 0, 0}, {-1, 0, 0}},
        {"exactly opposite, straight down", {0, 0, -1}, {0, 0, 1}},
    };
    for (const auto& Case : Cases)
    {
        const FVector Turned = ZorvDidodezo::TurnTowards(Case.U, Case.W, Step);
        ASSERT_TRUE(IsFinite(Turned)) << Case.Name;
        EXPECT_NEAR(Length(Turned), 1.0f, 1e-5f) << Case.Name;
        EXPECT_NEAR(std::acos(std::clamp(Dot(Turned, Case.U), -1.0f, 1.0f)), Step, 1e-4f) << Case.Name;
    }
    EXPECT_EQ(ZorvDidodezo::TurnTowards({1, 0, 0}, {0.99999f, 0.0044f, 0}, 1.0f), (FVector{0.99999f, 0.0044f, 0}));
}

TEST(DidodezoAim, ChoosesOnlyEnemiesWithinTheThrowersFacingCone)
{
    // At equal height the cone ends about 60.7 degrees off the facing.
    const std::pair<float, bool> Cases[] = {{0.0f, true}, {60.0f, true}, {61.5f, false}};
    for (const auto& [Off, bChosen] : Cases)
    {
        FGadgetTestWorld Match({}, 2);
        Match.State(0).TeamIndex = 3;
        Match.State(1).TeamIndex = 4;
        const FVector From{100000.0f, 0.0f, 100000.0f};
        Match.Pawn(0).SetActorLocation(From);
        Match.Pawn(0).Rotation = FRotator{};
        const float R = Off * 3.14159265f / 180.0f;
        Match.Pawn(1).SetActorLocation(FVector{From.X + 1000.0f * std::cos(R), From.Y + 1000.0f * std::sin(R), From.Z});
        // Thrown straight at the enemy, so the aim line holds it.
        const FRotator Aim{0.0f, Off, 0.0f};
        APawn* Chosen = ZorvDidodezo::AimedAtEnemy(*Match.World, Match.Pawn(0), Aim, 3);
        EXPECT_EQ(Chosen == &Match.Pawn(1), bChosen) << Off << " degrees off";
    }
}

TEST(DidodezoFlight, GoesOffWithin162AcrossOfAnEnemyOnly)
{
    const struct
    {
        const char* Name;
        FVector Offset;
        uint8_t Team;
        bool bFound;
    } Cases[] = {
        {"161 across", {161.0f, 0.0f, 0.0f}, 4, true},
        {"163 across", {163.0f, 0.0f, 0.0f}, 4, false},
        {"215 up", {0.0f, 0.0f, 215.0f}, 4, true},
        {"a team mate", {10.0f, 0.0f, 0.0f}, 3, false},
    };
    for (const auto& Case : Cases)
    {
        FGadgetTestWorld Match({}, 2);
        Match.State(0).TeamIndex = 3;
        Match.State(1).TeamIndex = Case.Team;
        const FVector Point{110000.0f, 0.0f, 100000.0f};
        Match.Pawn(0).SetActorLocation(FVector{Point.X, Point.Y + 5000.0f, Point.Z});
        Match.Pawn(1).SetActorLocation(VectorMath::Add(Point, Case.Offset));
        EXPECT_EQ(ZorvDidodezo::EnemyWithin(*Match.World, Point, 3, &Match.Pawn(0), 120.0f) != nullptr, Case.bFound)
            << Case.Name;
    }
}

AZorvDidodezoMine& MineAt(UWorld& World, const FVector& At, APawn& Owner, uint8_t Team)
{
    auto* Mine = World.SpawnActor<AZorvDidodezoMine>(GUClassArray::StaticClass<AZorvDidodezoMine>());
    Mine->SetActorLocation(At);
    Mine->ImpactNormal = FVector{0.0f, 0.0f, 1.0f};
    Mine->OwnerPawn = &Owner;
    Mine->Team = Team;
    ZorvDidodezo::StateOf(World).Mines.emplace_back(Mine);
    return *Mine;
}

TEST(DidodezoMine, BeepsForAnEnemyWhileNearAndGoesOffOnlyWithinItsReach)
{
    FGadgetTestWorld Match({}, 2);
    UWorld& World = *Match.World;
    Match.State(0).TeamIndex = 3;
    Match.State(1).TeamIndex = 4;
    const FVector At{140000.0f, 0.0f, 100000.0f};
    Match.Pawn(0).SetActorLocation(FVector{At.X, At.Y + 5000.0f, At.Z});
    AZorvDidodezoMine& Mine = MineAt(World, At, Match.Pawn(0), 3);
    auto& State = ZorvDidodezo::StateOf(World);
    const TWeakObjectPtr<APawn> Enemy(&Match.Pawn(1));
    const struct
    {
        float Across;
        bool bBeeping, bGoesOff;
    } Steps[] = {
        {500.0f, false, false}, {393.0f, false, false}, {380.0f, true, false}, {300.0f, true, false},
        {500.0f, false, false}, {143.0f, true, false}, {141.0f, true, true},
    };
    float Now = 1.0f;
    for (const auto& Step : Steps)
    {
        Match.Pawn(1).SetActorLocation(FVector{At.X + Step.Across, At.Y, At.Z});
        World.TimeSeconds = Now += 0.1f;
        ZorvDidodezo::TickMine(World, State, Mine, Now);
        EXPECT_EQ(Mine.BeepingFor.contains(Enemy), Step.bBeeping) << Step.Across << " across";
        EXPECT_EQ(Mine.bDetonated, Step.bGoesOff) << Step.Across << " across";
    }
    EXPECT_FALSE(Mine.RepCollision) << "no longer live";
    EXPECT_FLOAT_EQ(Mine.RemoveAt, Now + 0.2f);
}

// Map geometry between the mine and an enemy keeps it from going off; the
// beeping goes on whatever lies between.
TEST(DidodezoMine, AnEnemyBehindTheMapsWallBeepsButSetsNothingOff)
{
    using F = FJunkRiftFixture;
    F Fixture;
    FGadgetTestWorld Match({}, 2);
    UWorld& World = *Match.World;
    Match.State(0).TeamIndex = 3;
    Match.State(1).TeamIndex = 4;
    // The fixture's wall stands 40 thick at X + 1500, from 0 to 3000 high.
    const FVector At{F::X + 1500.0f - 70.0f, F::Y, 100.0f};
    Match.Pawn(0).SetActorLocation(FVector{At.X - 3000.0f, At.Y, At.Z});
    AZorvDidodezoMine& Mine = MineAt(World, At, Match.Pawn(0), 3);
    Mine.ImpactNormal = FVector{-1.0f, 0.0f, 0.0f};
    auto& State = ZorvDidodezo::StateOf(World);
    Match.Pawn(1).SetActorLocation(FVector{At.X + 140.0f, At.Y, At.Z});
    World.TimeSeconds = 1.0f;
    ZorvDidodezo::TickMine(World, State, Mine, 1.0f);
    EXPECT_TRUE(Mine.BeepingFor.contains(TWeakObjectPtr<APawn>(&Match.Pawn(1))));
    EXPECT_FALSE(Mine.bDetonated) << "the wall hides the enemy";
    // The same enemy on the mine's own side sets it off.
    Match.Pawn(1).SetActorLocation(FVector{At.X - 140.0f, At.Y, At.Z});
    World.TimeSeconds = 1.1f;
    ZorvDidodezo::TickMine(World, State, Mine, 1.1f);
    EXPECT_TRUE(Mine.bDetonated);
}

// The blast's environment damage reaches the neighbours through the
// structural damage path before the chain rule looks at them: they go off at
// their next step, not a quarter second later.
TEST(DidodezoMine, DamageTriggersOnceAndTheBlastSetsOffItsNeighbours)
{
    FGadgetTestWorld Match({}, 1);
    UWorld& World = *Match.World;
    const FVector At{150000.0f, 0.0f, 100000.0f};
    Match.Pawn(0).SetActorLocation(FVector{At.X, At.Y + 5000.0f, At.Z});
    AZorvDidodezoMine& First = MineAt(World, At, Match.Pawn(0), 3);
    AZorvDidodezoMine& Near = MineAt(World, FVector{At.X + 300.0f, At.Y, At.Z}, Match.Pawn(0), 3);
    AZorvDidodezoMine& Far = MineAt(World, FVector{At.X - 2000.0f, At.Y, At.Z}, Match.Pawn(0), 3);
    World.TimeSeconds = 2.0f;
    ZorvDidodezo::OnDamaged(First);
    EXPECT_FLOAT_EQ(First.TriggerAt, 2.0f);
    World.TimeSeconds = 2.05f;
    ZorvDidodezo::OnDamaged(First);
    EXPECT_FLOAT_EQ(First.TriggerAt, 2.0f) << "damaged twice, triggered once";
    ZorvDidodezo::Explode(World, First, 2.05f);
    EXPECT_TRUE(First.bDetonated);
    EXPECT_FLOAT_EQ(Near.TriggerAt, 2.05f) << "reached by the blast";
    EXPECT_TRUE(std::isnan(Far.TriggerAt)) << "out of every reach";
    Near.TriggerAt = std::numeric_limits<float>::quiet_NaN();
    ZorvDidodezo::Explode(World, Far, 2.1f);
    EXPECT_TRUE(std::isnan(Near.TriggerAt)) << "2000 away";
    ZorvDidodezo::OnDamaged(First);
    EXPECT_FLOAT_EQ(First.RemoveAt, 2.05f + 0.2f) << "an exploded mine ignores damage";
    EXPECT_FLOAT_EQ(First.TriggerAt, 2.0f);
}

// ---- C4 ----------------------------------------------------------------------------------

struct FC4Thrower : FGadgetTestWorld
{
    explicit FC4Thrower(int32_t Charges, std::initializer_list<FSettingPair> Settings = {}) : FGadgetTestWorld(Settings)
    {
        Empty();
        Give(C4Item, Charges);
        Pawn().EquipInventoryItem(*Find(C4Item));
        Pawn().SetActorLocation(FVector{120000.0f, 0.0f, 100000.0f});
    }
    AZorvWeapon& Weapon() const { return *Pawn().CurrentWeapon.Get(); }
    std::vector<AZorvC4*> Charges() const
    {
        std::vector<AZorvC4*> Out;
        for (const auto& Charge : ZorvC4System::StateOf(*World).Charges) Out.push_back(Charge.Get());
        return Out;
    }
    void Throw()
    {
        ZorvC4System::Throw(Pawn(), Pawn().Location, FRotator{});
        ZorvC4System::ConsumeCharge(State(), Weapon());
    }
    void TickAt(float Now)
    {
        World->TimeSeconds = Now;
        ZorvC4System::Tick(*World);
    }
};

TEST(C4Detonator, ThreeStuckChargesGoOffAFractionApartInThrowingOrder)
{
    FC4Thrower Match(3);
    for (int32_t Index = 0; Index < 3; ++Index) Match.Throw();
    const std::vector<AZorvC4*> Charges = Match.Charges();
    ASSERT_EQ(Charges.size(), 3u);
    for (int32_t Index = 0; Index < 3; ++Index)
        ZorvC4System::Stick(*Match.World, *Charges[size_t(Index)], FVector{120100.0f + 100.0f * float(Index), 0.0f, 100000.0f});
    Match.World->TimeSeconds = 10.0f;
    ASSERT_TRUE(ZorvC4System::TryDetonate(Match.State(), &Match.Pawn(), Match.Weapon().SecondaryAbilitySpecHandle));
    const float Due[] = {0.324f, 0.499f, 0.674f};
    for (size_t Index = 0; Index < 3; ++Index) EXPECT_NEAR(Charges[Index]->DetonateAt - 10.0f, Due[Index], 1e-5f);
    // A second press catches nothing new and moves nothing.
    Match.World->TimeSeconds = 10.1f;
    ZorvC4System::TryDetonate(Match.State(), &Match.Pawn(), Match.Weapon().SecondaryAbilitySpecHandle);
    for (size_t Index = 0; Index < 3; ++Index) EXPECT_NEAR(Charges[Index]->DetonateAt - 10.0f, Due[Index], 1e-5f);
}

TEST(C4Detonator, SetsOffStuckChargesInThrowingOrderAndFlyingOnesWhenTheyLand)
{
    FC4Thrower Match(3);
    for (int32_t Index = 0; Index < 3; ++Index) Match.Throw();
    const std::vector<AZorvC4*> Charges = Match.Charges();
    ASSERT_EQ(Charges.size(), 3u);
    // The second stays in flight through the press.
    ZorvC4System::Stick(*Match.World, *Charges[0], FVector{120100.0f, 0.0f, 100000.0f});
    ZorvC4System::Stick(*Match.World, *Charges[2], FVector{120300.0f, 0.0f, 100000.0f});
    Match.World->TimeSeconds = 10.0f;
    ASSERT_TRUE(ZorvC4System::TryDetonate(Match.State(), &Match.Pawn(), Match.Weapon().SecondaryAbilitySpecHandle));
    EXPECT_FLOAT_EQ(Charges[0]->DetonateAt, 10.324f);
    EXPECT_FLOAT_EQ(Charges[2]->DetonateAt, 10.324f + 0.35f);
    EXPECT_TRUE(Charges[1]->bTriggered);
    EXPECT_FALSE(Charges[1]->bScheduled);

    Match.TickAt(10.3f);
    EXPECT_FALSE(Charges[0]->bExploded);
    Match.TickAt(10.33f);
    EXPECT_TRUE(Charges[0]->bExploded);
    EXPECT_TRUE(Charges[0]->IsDead);
    EXPECT_FALSE(Charges[2]->bExploded);
    ZorvC4System::Stick(*Match.World, *Charges[1], FVector{120200.0f, 0.0f, 100000.0f});
    Match.TickAt(10.34f);
    EXPECT_TRUE(Charges[1]->bExploded) << "a charge triggered in flight goes off on the tick after it lands";
    Match.TickAt(10.7f);
    EXPECT_TRUE(Charges[2]->bExploded);
    Match.TickAt(11.3f);
    EXPECT_TRUE(Match.Charges().empty()) << "exploded charges are removed 0.5 s later";
}

TEST(C4Detonator, TheEmptyDetonatorThrowsNothingAndGoesAfterAPress)
{
    FC4Thrower Match(1);
    Match.Throw();
    ASSERT_EQ(Match.Charges().size(), 1u);
    ASSERT_NE(Match.Find(C4Item), nullptr);
    EXPECT_EQ(Match.Find(C4Item)->Count, 0) << "the detonator stays in hand";
    for (int32_t Try = 0; Try < 5; ++Try) Match.Throw();
    EXPECT_EQ(Match.Charges().size(), 1u) << "the empty detonator spawned charges";

    Match.World->TimeSeconds = 20.0f;
    ASSERT_TRUE(ZorvC4System::TryDetonate(Match.State(), &Match.Pawn(), Match.Weapon().SecondaryAbilitySpecHandle));
    Match.TickAt(20.4f);
    EXPECT_NE(Match.Find(C4Item), nullptr);
    Match.TickAt(20.5f);
    EXPECT_EQ(Match.Find(C4Item), nullptr);
    EXPECT_EQ(Match.Pawn().CurrentWeapon.Get(), nullptr);
}

TEST(C4Damage, SetsAStuckIdleChargeOffWithinAFifthOfASecond)
{
    FC4Thrower Match(2);
    Match.Throw();
    AZorvC4* Charge = Match.Charges().at(0);
    Match.World->TimeSeconds = 4.0f;
    ZorvC4System::OnDamaged(*Charge);
    EXPECT_FALSE(Charge->bScheduled) << "a flying charge was set off by damage";
    ZorvC4System::Stick(*Match.World, *Charge, FVector{120100.0f, 0.0f, 100000.0f});
    ZorvC4System::OnDamaged(*Charge);
    ASSERT_TRUE(Charge->bScheduled);
    EXPECT_GE(Charge->DetonateAt, 4.0f);
    EXPECT_LT(Charge->DetonateAt, 4.2f);
    const float First = Charge->DetonateAt;
    ZorvC4System::OnDamaged(*Charge);
    EXPECT_EQ(Charge->DetonateAt, First) << "a scheduled charge was rescheduled";
}

} // namespace ThrownSpecialsCases
