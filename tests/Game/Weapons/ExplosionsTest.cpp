#include "ThrownItemTestWorld.h"

#include "Abilities/ZorvHealthSet.h"
#include "Core/ClassArray.h"
#include "Core/ObjectGlobals.h"
#include "Game/Ai/ZorvRaduriRift.h"
#include "Game/Building/MapProps.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "Game/Weapons/GrenadeEffects.h"
#include "Physics/TerrainHeightMap.h"
#include "Physics/VectorMath.h"
#include "TestKit/BuildingSupportTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

using namespace vorel;
using namespace vorel::test;

namespace
{

using FSettings = std::vector<FSettingPair>;

constexpr std::string_view FragClass =
    "/Game/Orvane/Items/Consumables/Grenade/B_Prj_Orvane_Grenade.B_Prj_Orvane_Grenade_C";

// Player 0 throws from far away; player 1 stands at the origin, full shield
// and health.
struct FBlastWorld : FThrownItemTestWorld
{
    explicit FBlastWorld(FSettings Settings = {}) : FThrownItemTestWorld(std::move(Settings))
    {
        Pawn(0).SetActorLocation(FVector{8000.0f, 0.0f, 100.0f});
        Pawn(1).SetActorLocation(FVector{0.0f, 0.0f, 100.0f});
        SetVitals(0, 100.0f, 100.0f);
        SetVitals(1, 100.0f, 100.0f);
    }
    // A grenade of the item lying at the spot, not yet exploded.
    AZorvProjectileBase* Lying(std::string_view Item, const FVector& At)
    {
        AZorvProjectileBase* P =
            ZorvProjectileSystem::LaunchWeaponGrenade(Pawn(0), Item, FragClass, At, FVector{}, nullptr, 100.0f);
        P->Velocity = FVector{};
        return P;
    }
    void Explode(AZorvProjectileBase& P)
    {
        P.bHasExploded = true;
        ZorvProjectileSystem::Explode(*World, P);
    }
};

} // namespace

TEST(Explosions, AFragGrenadeDamagesPawnsInItsRadius)
{
    struct FCase
    {
        const char* Name;
        float Distance;
        float Lost;
    };
    for (const FCase& Case : {FCase{"beside", 100.0f, 100.0f}, FCase{"at 499", 499.0f, 100.0f},
                              FCase{"at 501", 501.0f, 0.0f}, FCase{"far", 3000.0f, 0.0f}})
    {
        FBlastWorld World;
        World.Explode(*World.Lying("Orvane_Grenade", FVector{Case.Distance, 0.0f, 100.0f}));
        EXPECT_FLOAT_EQ(World.Vitals(1), 200.0f - Case.Lost) << Case.Name;
        EXPECT_FLOAT_EQ(World.Vitals(0), 200.0f) << Case.Name;
    }
}

TEST(Explosions, WithinBlastIsStrictlyInsideTheRadius)
{
    FBlastWorld World;
    const AActor& Victim = World.Pawn(1);
    const FVector Centre{0.0f, 0.0f, 0.0f};
    EXPECT_TRUE(ZorvProjectileSystem::WithinBlast(Victim, FVector{499.0f, 0.0f, 0.0f}, Centre, 500.0f * 500.0f));
    EXPECT_FALSE(ZorvProjectileSystem::WithinBlast(Victim, FVector{501.0f, 0.0f, 0.0f}, Centre, 500.0f * 500.0f));
    EXPECT_TRUE(ZorvProjectileSystem::WithinBlast(Victim, FVector{0.0f, 300.0f, 300.0f}, Centre, 500.0f * 500.0f));
}

TEST(Explosions, StatsRowsOverridesAndTheRadiusSetting)
{
    struct FCase
    {
        const char* Name;
        const char* Item;
        std::optional<float> PlayerDamage;
        std::optional<float> Radius;
        FSettings Settings;
        float Distance;
        float Lost;
    };
    const FCase Cases[] = {
        {"dynamite's row", "Orvane_TNT", std::nullopt, std::nullopt, {}, 100.0f, 70.0f},
        {"override 150", "Orvane_Grenade", 150.0f, std::nullopt, {}, 100.0f, 150.0f},
        {"no row: the frag's", "Orvane_NoSuchThing", std::nullopt, std::nullopt, {}, 100.0f, 100.0f},
        {"no row, damage setting", "Orvane_NoSuchThing", std::nullopt, std::nullopt, {{"PROJECTILE_DAMAGE", "40"}},
         100.0f, 40.0f},
        {"radius override reaches", "Orvane_Grenade", std::nullopt, 800.0f, {}, 700.0f, 100.0f},
        {"radius setting", "Orvane_Grenade", std::nullopt, std::nullopt, {{"PROJECTILE_RADIUS", "200"}}, 300.0f,
         0.0f},
        {"knock grenade deals none", "Orvane_DriftOrb", std::nullopt, std::nullopt, {}, 100.0f, 0.0f},
    };
    for (const FCase& Case : Cases)
    {
        FBlastWorld World(Case.Settings);
        AZorvProjectileBase* P = World.Lying(Case.Item, FVector{Case.Distance, 0.0f, 100.0f});
        P->PlayerDamageOverride = Case.PlayerDamage;
        P->ExplosionRadiusOverride = Case.Radius;
        World.Explode(*P);
        EXPECT_FLOAT_EQ(World.Vitals(1), 200.0f - Case.Lost) << Case.Name;
    }
}

TEST(Explosions, TheThrowerIsNotSpared)
{
    FBlastWorld World;
    World.Explode(*World.Lying("Orvane_Grenade", VectorMath::Add(World.Pawn(0).Location, FVector{50.0f, 0.0f, 0.0f})));
    EXPECT_FLOAT_EQ(World.Vitals(0), 100.0f);
    EXPECT_FLOAT_EQ(World.Vitals(1), 200.0f);
}

TEST(Explosions, PlayerBuildsInRangeTakeTheEnvironmentDamage)
{
    FBlastWorld World;
    ABuildingActor* Near = PlacePiece(*World.World, PiecePath("W", 1, "Floor"), FVector{2000.0f, 0.0f, 0.0f});
    ABuildingActor* Far = PlacePiece(*World.World, PiecePath("W", 1, "Floor"), FVector{4000.0f, 0.0f, 0.0f});
    Near->SetActorLocation(Near->Location);
    Far->SetActorLocation(Far->Location);
    Near->Health = Near->MaxHealth = 1000;
    Far->Health = Far->MaxHealth = 1000;
    World.Explode(*World.Lying("Orvane_Grenade", FVector{2000.0f, 0.0f, 50.0f}));
    EXPECT_EQ(Near->Health, 1000 - 375);
    EXPECT_EQ(Far->Health, 1000);
}

TEST(Explosions, AKnockGrenadeLaunchesItsVictimsWithoutDamage)
{
    FBlastWorld World;
    World.Explode(*World.Lying("Orvane_DriftOrb", FVector{200.0f, 0.0f, 100.0f}));
    EXPECT_FLOAT_EQ(World.Vitals(1), 200.0f);
    APawn& Victim = World.Pawn(1);
    EXPECT_TRUE(Victim.bMovementModeCorrectionPending);
    // Away from the blast (towards -X) and upwards.
    ASSERT_TRUE(Victim.CorrectionVelocity.has_value());
    EXPECT_LT(Victim.CorrectionVelocity->X, 0.0f);
    EXPECT_GE(Victim.CorrectionVelocity->Z, 500.0f);
}

TEST(Explosions, BlastDamagesAroundAPointAndZeroWritesNothing)
{
    {
        FBlastWorld World;
        ZorvProjectileSystem::Blast(*World.World, FVector{0.0f, 0.0f, 100.0f}, &World.Pawn(0), nullptr, false,
                                    300.0f, 30.0f, 0.0f);
        EXPECT_FLOAT_EQ(World.Vitals(1), 170.0f);
    }
    {
        FBlastWorld World;
        ZorvProjectileSystem::Blast(*World.World, FVector{0.0f, 0.0f, 100.0f}, &World.Pawn(0), nullptr, false,
                                    300.0f, 0.0f, 0.0f);
        EXPECT_FLOAT_EQ(World.Vitals(1), 200.0f);
    }
    {
        FBlastWorld World;
        const std::unordered_set<const AActor*> Skip{&World.Pawn(1)};
        ZorvProjectileSystem::Blast(*World.World, FVector{0.0f, 0.0f, 100.0f}, &World.Pawn(0), &Skip, false,
                                    300.0f, 30.0f, 0.0f);
        EXPECT_FLOAT_EQ(World.Vitals(1), 200.0f);
    }
}

namespace
{

// A network actor of the class at the spot, with a health set of 800 when
// it is a vehicle or the mech.
template <typename T>
T* NetworkActorAt(UWorld& World, const FVector& At)
{
    T* Actor = World.SpawnActor<T>(GUClassArray::StaticClass<T>());
    Actor->SetActorLocation(At);
    Actor->SetReplicates(true);
    World.AddNetworkActor(Actor);
    if constexpr (requires { Actor->HealthSet; })
    {
        Actor->HealthSet = UObjectGlobals::NewObject<UZorvHealthSet>(Actor, GUClassArray::StaticClass<UZorvHealthSet>());
        UZorvHealthSet::Set(*Actor->HealthSet, UZorvHealthSet::EAttribute::MaxHealth, 800.0f);
        UZorvHealthSet::Set(*Actor->HealthSet, UZorvHealthSet::EAttribute::Health, 800.0f);
    }
    return Actor;
}

} // namespace

// Sparing vehicles spares the vehicles and the mech, never the player builds
// or the pawns; a killed vehicle takes nothing either way.
TEST(Explosions, ABlastThatSparesVehiclesStillHitsBuildsAndPawns)
{
    for (const bool bSpare : {false, true})
    {
        SCOPED_TRACE(bSpare ? "sparing vehicles" : "not sparing");
        FBlastWorld World;
        auto* Car = NetworkActorAt<AZorvOrvaneVehicle>(*World.World, FVector{150.0f, 0.0f, 100.0f});
        auto* Wreck = NetworkActorAt<AZorvOrvaneVehicle>(*World.World, FVector{-150.0f, 0.0f, 100.0f});
        Wreck->bPendingDeath = true;
        auto* Mech = NetworkActorAt<AZorvMechVehicle>(*World.World, FVector{0.0f, 150.0f, 100.0f});
        auto* FarCar = NetworkActorAt<AZorvOrvaneVehicle>(*World.World, FVector{0.0f, 2000.0f, 100.0f});
        ABuildingActor* Piece = PlacePiece(*World.World, PiecePath("W", 1, "Floor"), FVector{0.0f, -200.0f, 0.0f});
        Piece->SetActorLocation(Piece->Location);
        Piece->bPlayerPlaced = true;
        const float PieceHealth = Piece->Health;
        ZorvProjectileSystem::Blast(*World.World, FVector{0.0f, 0.0f, 100.0f}, &World.Pawn(0), nullptr, bSpare,
                                    300.0f, 30.0f, 120.0f);
        EXPECT_FLOAT_EQ(World.Vitals(1), 170.0f) << "the pawn";
        EXPECT_FLOAT_EQ(Piece->Health, PieceHealth - 120.0f) << "the player build";
        EXPECT_FLOAT_EQ(Car->HealthSet->Health, bSpare ? 800.0f : 680.0f);
        EXPECT_FLOAT_EQ(Mech->HealthSet->Health, bSpare ? 800.0f : 680.0f);
        EXPECT_FLOAT_EQ(Wreck->HealthSet->Health, 800.0f) << "a killed vehicle takes nothing";
        EXPECT_FLOAT_EQ(FarCar->HealthSet->Health, 800.0f) << "out of range";
    }
}

// A grenade at (300, 0) goes off with a player-built wall standing across
// the line at x = 150: the pawn behind the wall is shielded and counted so,
// a map building actor behind it takes nothing and is not counted, one in
// the open on the far side takes the blast, and the wall itself takes it
// with no line of sight asked. Without the wall both behind it are hit.
TEST(Explosions, PlayerBuildsShieldWhatStandsBehindThem)
{
    for (const bool bWall : {true, false})
    {
        SCOPED_TRACE(bWall ? "behind a wall" : "no wall");
        FBlastWorld World;
        ABuildingActor* Wall = nullptr;
        if (bWall)
        {
            Wall = PlacePiece(*World.World, PiecePath("W", 1, "Solid"), FVector{150.0f, 0.0f, 0.0f}, 90.0f);
            Wall->SetActorLocation(Wall->Location);
            Wall->bPlayerPlaced = true;
            Wall->Health = Wall->MaxHealth = 1000;
        }
        auto* Behind = NetworkActorAt<ABuildingActor>(*World.World, FVector{50.0f, 0.0f, 100.0f});
        auto* Open = NetworkActorAt<ABuildingActor>(*World.World, FVector{500.0f, 0.0f, 100.0f});
        for (ABuildingActor* Map : {Behind, Open})
        {
            Map->bPlayerPlaced = false;
            Map->Health = Map->MaxHealth = 1000;
        }
        FLogCapture Log;
        World.Explode(*World.Lying("Orvane_Grenade", FVector{300.0f, 0.0f, 100.0f}));
        EXPECT_FLOAT_EQ(World.Vitals(1), bWall ? 200.0f : 100.0f) << "the pawn";
        EXPECT_EQ(Behind->Health, bWall ? 1000 : 625) << "the map actor behind the wall";
        EXPECT_EQ(Open->Health, 625) << "the map actor in the open";
        if (bWall) { EXPECT_EQ(Wall->Health, 625) << "the wall"; }
        const std::string Summary = bWall ? " hit 0 pawn(s) for 100 and 2 building(s) + 0 map prop(s) for 375, 1 "
                                            "shielded by player builds."
                                          : " hit 1 pawn(s) for 100 and 2 building(s) + 0 map prop(s) for 375.";
        EXPECT_TRUE(Log.Contains(Summary)) << Log.Text();
        EXPECT_FALSE(Log.Contains("shielded by the map")) << Log.Text();
    }
}

// A pawn 200 below the map's ground, right under a grenade going off 100
// above it: the ground between them shields it (counted so in the line),
// unless BLAST_WORLD_LINE_OF_SIGHT=0.
TEST(Explosions, TheMapShieldsWhatLiesBeyondIt)
{
    float MinX = 0.0f, MinY = 0.0f, MaxX = 0.0f, MaxY = 0.0f;
    ASSERT_TRUE(TerrainHeightMap::Landscape().Extent(MinX, MinY, MaxX, MaxY));
    const float X = (MinX + MaxX) * 0.5f;
    const float Y = (MinY + MaxY) * 0.5f;
    const std::optional<float> Ground = TerrainHeightMap::LandscapeAt(X, Y);
    ASSERT_TRUE(Ground);
    for (const bool bSight : {true, false})
    {
        SCOPED_TRACE(bSight ? "line of sight asked" : "BLAST_WORLD_LINE_OF_SIGHT=0");
        FBlastWorld World(bSight ? FSettings{} : FSettings{{"BLAST_WORLD_LINE_OF_SIGHT", "0"}});
        World.Pawn(1).SetActorLocation(FVector{X, Y, *Ground - 200.0f});
        FLogCapture Log;
        World.Explode(*World.Lying("Orvane_Grenade", FVector{X, Y, *Ground + 100.0f}));
        EXPECT_FLOAT_EQ(World.Vitals(1), bSight ? 200.0f : 100.0f);
        EXPECT_EQ(Log.Contains(", 1 shielded by the map."), bSight) << Log.Text();
    }
}

// A rift's body is a standing cylinder of radius 210 from 50 below its
// location to 850 above it: the blast reaches it by the gaps to that body.
TEST(Explosions, ARiftIsReachedByTheGapsToItsStandingBody)
{
    FBlastWorld World;
    auto* Rift = NetworkActorAt<AZorvRaduriRift>(*World.World, FVector{0.0f, 0.0f, 0.0f});
    struct FCase
    {
        const char* What;
        FVector Centre;
        float Radius;
        bool bWithin;
    };
    const FCase Cases[] = {
        // 300 across (a gap of 90), 700 up: inside the span.
        {"beside the span, just in", {300, 0, 700}, 90.01f, true},
        {"beside the span, just out", {300, 0, 700}, 89.99f, false},
        {"a 500 radius", {300, 0, 700}, 500.0f, true},
        // 50 above the top at 850: gaps 90 and 50, sqrt(10600) = 102.96.
        {"above the top", {300, 0, 900}, 103.0f, true},
        {"above the top, short", {300, 0, 900}, 102.9f, false},
        // 50 below the bottom at -50.
        {"below the bottom", {300, 0, -100}, 103.0f, true},
        {"below the bottom, short", {300, 0, -100}, 102.9f, false},
        // Inside the cylinder: no gap at all.
        {"inside", {100, 100, 400}, 0.001f, true},
        {"over the middle, 100 above", {0, 0, 950}, 99.9f, false},
        {"over the middle, 100 above, reached", {0, 0, 950}, 100.0f, true},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        EXPECT_EQ(ZorvProjectileSystem::WithinBlast(*Rift, Rift->Location, Case.Centre, Case.Radius * Case.Radius),
                  Case.bWithin);
    }
}

namespace
{

// The small map's props near a spot, as the thrower's client names them
// (it reports every plain level of the map); instanced props are left out.
struct FPropsNear
{
    std::vector<std::string> Paths;
    std::vector<std::string> Spared;
};

FPropsNear PropsNear(const UNetConnection& Connection, const FVector& Centre, float Radius)
{
    std::vector<ZorvMapProps::FPropHit> Near;
    FPropsNear Out;
    for (const ZorvMapProps::FMapProp* Prop : ZorvMapProps::Along(Centre, Centre, Near, Radius))
        if (const std::optional<std::string> Path = Prop->PathFor(&Connection))
            (Path->find("VendingMachine") != std::string::npos ? Out.Spared : Out.Paths).push_back(*Path);
    return Out;
}

bool Damaged(UWorld& World, const std::string& Path)
{
    const auto* Actor = dynamic_cast<const ABuildingActor*>(World.MapActorRegistry.Find(Path));
    return Actor != nullptr && (Actor->bDestroyed || Actor->Health < Actor->MaxHealth);
}

size_t DamagedOf(UWorld& World, const std::vector<std::string>& Paths)
{
    size_t Count = 0;
    for (const std::string& Path : Paths) Count += Damaged(World, Path) ? 1 : 0;
    return Count;
}

} // namespace

// The map props around a point on the small map: a count limit stops at that
// many, no limit takes every one the client names, the vending machine is
// never damaged, and the setting turns it all off.
TEST(Explosions, MapPropsNearAPointWithinTheirLimits)
{
    ASSERT_GT(ZorvMapProps::Count(), 0) << "the small map's prop bake";
    // A spot with several props about it, one of them the vending machine.
    std::optional<FVector> Centre;
    for (const ZorvMapProps::FMapProp& Prop : ZorvMapProps::All())
        if (Prop.Name.find("VendingMachine") != std::string::npos && !Prop.Instance) Centre = Prop.Location;
    ASSERT_TRUE(Centre.has_value());
    constexpr float Radius = 700.0f;
    const auto Prepare = [&](FBlastWorld& World) {
        UNetConnection& Connection = World.Connection(0);
        for (const ZorvMapProps::FMapProp& Prop : ZorvMapProps::All()) Connection.VisibleLevelNames.insert(Prop.Package);
        World.Pawn(0).SetActorLocation(*Centre);
        return PropsNear(Connection, *Centre, Radius);
    };
    {
        FBlastWorld World;
        const FPropsNear Props = Prepare(World);
        ASSERT_GE(Props.Paths.size(), 3u);
        ASSERT_FALSE(Props.Spared.empty());
        EXPECT_EQ(ZorvProjectileSystem::DamageMapPropsNear(*World.World, &World.Pawn(0), *Centre, 1, Radius, 10.0f), 1);
        EXPECT_EQ(DamagedOf(*World.World, Props.Paths), 1u);
        const int32_t All = ZorvProjectileSystem::DamageMapPropsNear(*World.World, &World.Pawn(0), *Centre,
                                                                     std::numeric_limits<int32_t>::max(), Radius, 10.0f);
        EXPECT_GE(All, 3);
        EXPECT_EQ(size_t(All), DamagedOf(*World.World, Props.Paths));
        EXPECT_EQ(DamagedOf(*World.World, Props.Spared), 0u) << "the vending machine";
    }
    {
        FBlastWorld World(FSettings{{"EXPLOSION_MAP_PROPS", "0"}});
        const FPropsNear Props = Prepare(World);
        EXPECT_EQ(ZorvProjectileSystem::DamageMapPropsNear(*World.World, &World.Pawn(0), *Centre,
                                                           std::numeric_limits<int32_t>::max(), Radius, 10.0f),
                  0);
        EXPECT_EQ(DamagedOf(*World.World, Props.Paths), 0u);
    }
}

TEST(Explosions, TheCreditedPlayerStateAndTheAreaHit)
{
    FBlastWorld World;
    EXPECT_EQ(ZorvProjectileSystem::CreditedPlayerState(nullptr), nullptr);
    EXPECT_EQ(ZorvProjectileSystem::CreditedPlayerState(&World.Pawn(0)), &World.State(0));
    const FHitResult Hit = ZorvProjectileSystem::AreaHit(World.Pawn(1), FVector{300.0f, 0.0f, 100.0f});
    EXPECT_EQ(Hit.Actor, static_cast<UObject*>(&World.Pawn(1)));
}

TEST(Explosions, TheTickExplodesAFragAtItsFuseNextToAPawn)
{
    FBlastWorld World(FSettings{{"PROJECTILE_EXACT_PHYSICS", "0"}});
    World.Hold(0, "Orvane_Grenade");
    // Thrown down from beside the victim, it lies on the thrower's floor.
    World.Pawn(0).SetActorLocation(FVector{150.0f, 0.0f, 100.0f});
    AZorvProjectileBase* P = ZorvProjectileSystem::SpawnFor(&World.Pawn(0), World.Pawn(0).Location,
                                                            FRotator{-90.0f, 0.0f, 0.0f}, false);
    ASSERT_NE(P, nullptr);
    World.Run(2.7f);
    EXPECT_FALSE(P->bHasExploded);
    EXPECT_FLOAT_EQ(World.Vitals(1), 200.0f);
    World.Run(0.1f);
    EXPECT_TRUE(P->bHasExploded);
    EXPECT_FLOAT_EQ(World.Vitals(1), 100.0f);
    EXPECT_FLOAT_EQ(World.Vitals(0), 100.0f);
}
