// Building pieces: what a class path makes of a piece, its sub-objects, its
// health ramps, damage and destruction.

#include "TestKit/WorldTestKit.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Abilities/ZorvHealthSet.h"
#include "Core/Class.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/BuildingContainer.h"
#include "Game/Building/BuildingStaticMeshComponent.h"
#include "Game/Building/BuildingTrap.h"
#include "Game/Building/BuildingWall.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>

namespace vorel
{
namespace
{

constexpr std::string_view WoodWall = "/Game/Building/ActorBlueprints/Player/Wood/L1/PBWA_W1_Solid.PBWA_W1_Solid_C";
constexpr std::string_view StoneWall = "/Game/Building/ActorBlueprints/Player/Stone/L1/PBWA_S1_Solid.PBWA_S1_Solid_C";
constexpr std::string_view MetalWall = "/Game/Building/ActorBlueprints/Player/Metal/L1/PBWA_M1_Solid.PBWA_M1_Solid_C";
constexpr std::string_view MetalFloor = "/Game/Building/ActorBlueprints/Player/Metal/L1/PBWA_M1_Floor.PBWA_M1_Floor_C";
constexpr std::string_view WoodStair = "/Game/Building/ActorBlueprints/Player/Wood/L1/PBWA_W1_StairW.PBWA_W1_StairW_C";

// A world of its own settings and a piece of the class path, spawned and
// initialised as a placement does it.
struct FPieceRig
{
    explicit FPieceRig(std::string_view ClassPath, std::initializer_list<FSettingPair> Settings = {})
        : World(test::MakeWorldForTest(Settings))
    {
        Log::SetSilenced(true);
        UClass* PieceClass = ABuildingActor::ClassForPath(ClassPath);
        Piece = World->SpawnActor<ABuildingActor>(PieceClass);
        Piece->InitializeFromClass(*PieceClass);
    }
    ~FPieceRig() { Log::SetSilenced(false); }

    std::unique_ptr<UWorld> World;
    ABuildingActor* Piece = nullptr;
};

TEST(BuildingPiece, AClassPathGivesMaterialTypeNameHealthAndRampTime)
{
    struct FCase
    {
        const char* What;
        std::string_view Path;
        std::initializer_list<FSettingPair> Settings;
        EBuildingMaterial Material;
        EZorvBuildingType Type;
        const char* ShortName;
        int32_t MaxHealth;
        float RampTime;
    };
    using M = EBuildingMaterial;
    using T = EZorvBuildingType;
    const FCase Cases[] = {
        {"wood wall", WoodWall, {}, M::Wood, T::Wall, "PBWA_W1_Solid_C", 150, 4.0f},
        {"stone wall", StoneWall, {}, M::Stone, T::Wall, "PBWA_S1_Solid_C", 300, 12.0f},
        {"metal floor", MetalFloor, {}, M::Metal, T::Floor, "PBWA_M1_Floor_C", 460, 25.0f},
        {"wood ramp", WoodStair, {}, M::Wood, T::Stairs, "PBWA_W1_StairW_C", 140, 4.0f},
        {"the table ignores case", "/Game/Building/Player/WOOD/L1/pbwa_w1_SOLID.pbwa_w1_SOLID_c", {}, M::Wood, T::Wall,
         "pbwa_w1_SOLID_c", 150, 4.0f},
        {"floor before wall", "/Game/Building/Stone/PBWA_S1_FloorWall.PBWA_S1_FloorWall_C", {}, M::Stone, T::Floor,
         "PBWA_S1_FloorWall_C", 300, 0.5f},
        {"outdoor is not a door", "/Game/Props/Wood/BP_OutdoorBench.BP_OutdoorBench_C", {}, M::Wood, T::None,
         "BP_OutdoorBench_C", 200, 0.5f},
        {"an outdoor door is one", "/Game/Props/BP_OutdoorDoor.BP_OutdoorDoor_C", {}, M::Unknown, T::Wall,
         "BP_OutdoorDoor_C", 200, 0.5f},
        {"no known word", "/Game/Props/BP_Thing.BP_Thing_C", {}, M::Unknown, T::None, "BP_Thing_C", 200, 0.5f},
        {"no row: material health, BUILD_IN_TIME", "/Game/Building/Metal/BP_MetalPillar.BP_MetalPillar_C",
         {{"BUILD_IN_TIME", "2.5"}}, M::Metal, T::Pillar, "BP_MetalPillar_C", 400, 2.5f},
        {"BUILD_HARDEN_TIME 0 wins over the table", WoodWall, {{"BUILD_HARDEN_TIME", "0"}}, M::Wood, T::Wall,
         "PBWA_W1_Solid_C", 150, 0.0f},
        {"a negative BUILD_HARDEN_TIME is ignored", WoodWall, {{"BUILD_HARDEN_TIME", "-1"}}, M::Wood, T::Wall,
         "PBWA_W1_Solid_C", 150, 4.0f},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        FPieceRig Rig(Case.Path, Case.Settings);
        const ABuildingActor& Piece = *Rig.Piece;
        EXPECT_EQ(Piece.Material, Case.Material);
        EXPECT_EQ(Piece.BuildingType, Case.Type);
        EXPECT_EQ(Piece.ClassShortName, Case.ShortName);
        EXPECT_EQ(Piece.MaxHealth, Case.MaxHealth);
        EXPECT_EQ(Piece.Health, Case.MaxHealth);
        EXPECT_EQ(Piece.PublishedHealth, Case.MaxHealth);
        EXPECT_EQ(Piece.HardenTime, Case.RampTime);
        EXPECT_EQ(Piece.BuildTime, Case.RampTime);
        EXPECT_EQ(Piece.RepairTime, Case.RampTime);
        // Wall paths make door walls.
        EXPECT_EQ(dynamic_cast<const ABuildingWall*>(&Piece) != nullptr, Case.Type == T::Wall);
        ASSERT_NE(Piece.AttributeSet, nullptr);
        EXPECT_EQ(Piece.AttributeSet->MaxHealth, float(Case.MaxHealth));
    }
    EXPECT_EQ(ABuildingActor::MaterialFromClassPath(std::nullopt), M::Unknown);
    EXPECT_EQ(ABuildingActor::BuildingTypeFromClassPath(std::nullopt), T::None);
}

// The start fraction is a float32 product, truncated.
TEST(BuildingPiece, ABuildInStartsAtTheMaterialsShareOfMaxHealth)
{
    const struct
    {
        std::string_view Path;
        int32_t Start;
    } Cases[] = {{StoneWall, 99}, {WoodWall, 90}, {MetalWall, 110}, {MetalFloor, 101}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Path);
        FPieceRig Rig(Case.Path);
        Rig.Piece->BeginConstruction(10.0f);
        EXPECT_EQ(Rig.Piece->Health, Case.Start);
        EXPECT_EQ(Rig.Piece->PublishedHealth, Case.Start);
        EXPECT_EQ(Rig.Piece->RampTargetHealth, Rig.Piece->MaxHealth);
        EXPECT_TRUE(Rig.Piece->bUnderConstruction);
        EXPECT_TRUE(Rig.Piece->bIsInitiallyBuilding);
        EXPECT_EQ(Rig.Piece->BuildingAnimation, 4);
    }
}

TEST(BuildingPiece, RampsDamageAndDestruction)
{
    struct FCase
    {
        const char* What;
        std::string_view Path;
        std::initializer_list<FSettingPair> Settings;
        std::function<void(ABuildingActor&)> Run;
    };
    constexpr std::string_view Trigger = "/Game/Creative/Devices/BP_Creative_Trigger.BP_Creative_Trigger_C";
    constexpr std::string_view Button = "/Game/Creative/Devices/BP_Creative_Button.BP_Creative_Button_C";
    constexpr std::string_view ScoreManager = "/Game/Creative/Devices/BP_Creative_ScoreManager.BP_Creative_ScoreManager_C";
    const FCase Cases[] = {
        {"a wood wall ramps 90 to 150 over 4 s, publishing every 0.5 s", WoodWall, {},
         [](ABuildingActor& P) {
             P.BeginConstruction(0.0f);
             EXPECT_TRUE(P.TickConstruction(1.0f));
             EXPECT_EQ(P.Health, 105);
             EXPECT_EQ(P.PublishedHealth, 105);
             EXPECT_TRUE(P.TickConstruction(1.2f));
             EXPECT_EQ(P.Health, 108);
             EXPECT_EQ(P.PublishedHealth, 105) << "within the publish interval";
             EXPECT_TRUE(P.TickConstruction(1.5f));
             EXPECT_EQ(P.PublishedHealth, 112);
             EXPECT_EQ(P.AttributeSet->Health, 112.0f);
             EXPECT_FALSE(P.TickConstruction(4.0f));
             EXPECT_EQ(P.Health, 150);
             EXPECT_EQ(P.PublishedHealth, 150);
             EXPECT_FALSE(P.bUnderConstruction || P.bIsInitiallyBuilding || P.bUnderRepair);
             EXPECT_EQ(P.BuildingAnimation, 0);
             EXPECT_FALSE(P.TickConstruction(5.0f)) << "no ramp runs";
         }},
        {"BUILD_HARDEN_TIME 0 ends the ramp on the next tick", WoodWall, {{"BUILD_HARDEN_TIME", "0"}},
         [](ABuildingActor& P) {
             P.BeginConstruction(3.0f);
             EXPECT_EQ(P.Health, 90);
             EXPECT_FALSE(P.TickConstruction(3.0f));
             EXPECT_EQ(P.Health, 150);
         }},
        {"start fraction 2 starts over the maximum; the first tick clamps", WoodWall,
         {{"BUILD_IN_START_HEALTH_PCT", "2"}},
         [](ABuildingActor& P) {
             P.BeginConstruction(0.0f);
             EXPECT_EQ(P.Health, 300);
             EXPECT_TRUE(P.TickConstruction(0.1f));
             EXPECT_EQ(P.Health, 150);
         }},
        {"the animations come from the settings", WoodWall, {{"BUILD_PLACEMENT_ANIM", " 6 "}, {"BUILD_REPAIR_ANIM", "256"}},
         [](ABuildingActor& P) {
             P.BeginConstruction(0.0f);
             EXPECT_EQ(P.BuildingAnimation, 6);
             P.TickConstruction(10.0f);
             P.ApplyDamage(100);
             EXPECT_TRUE(P.BeginRepair(150, 20.0f));
             EXPECT_EQ(P.BuildingAnimation, 1) << "256 is no byte: the default";
         }},
        {"1000 damage mid-ramp kills the piece and leaves the ramp's target at 1", StoneWall, {},
         [](ABuildingActor& P) {
             P.BeginConstruction(0.0f);
             P.TickConstruction(1.0f);
             EXPECT_TRUE(P.ApplyDamage(1000));
             EXPECT_EQ(P.Health, 0);
             EXPECT_EQ(P.PublishedHealth, 0);
             EXPECT_EQ(P.RampTargetHealth, 1);
             EXPECT_EQ(P.RampStartHealth, 0);
             EXPECT_FALSE(P.ApplyDamage(10)) << "a dead piece takes no more";
         }},
        {"damage during a ramp lowers where it goes", WoodWall, {},
         [](ABuildingActor& P) {
             P.BeginConstruction(0.0f);
             EXPECT_FALSE(P.ApplyDamage(30));
             EXPECT_EQ(P.Health, 60);
             EXPECT_EQ(P.RampStartHealth, 60);
             EXPECT_EQ(P.RampTargetHealth, 120);
             EXPECT_FALSE(P.ApplyDamage(0));
             EXPECT_FALSE(P.ApplyDamage(-5));
             EXPECT_EQ(P.Health, 60);
         }},
        {"a repair to the current health starts nothing", WoodWall, {},
         [](ABuildingActor& P) {
             P.ApplyDamage(50);
             EXPECT_FALSE(P.BeginRepair(100, 1.0f));
             EXPECT_FALSE(P.BeginRepair(40, 1.0f));
             EXPECT_FALSE(P.bUnderConstruction);
         }},
        {"a trigger is never damaged", Trigger, {},
         [](ABuildingActor& P) {
             EXPECT_FALSE(P.ApplyDamage(500));
             EXPECT_EQ(P.Health, P.MaxHealth);
         }},
        {"a button is never damaged", Button, {},
         [](ABuildingActor& P) {
             EXPECT_FALSE(P.ApplyDamage(500));
             EXPECT_EQ(P.Health, P.MaxHealth);
         }},
        {"a score manager is never damaged", ScoreManager, {},
         [](ABuildingActor& P) {
             P.bBypassInvulnerability = true;
             EXPECT_FALSE(P.ApplyDamage(500));
             EXPECT_EQ(P.Health, P.MaxHealth);
         }},
        {"the damage flash, but not while building or once destroyed", WoodWall, {},
         [](ABuildingActor& P) {
             P.OnDamaged(25, 2.0f);
             EXPECT_EQ(P.DamageCueMagnitude, 25.0f);
             EXPECT_EQ(P.BuildingAnimation, 2);
             EXPECT_FLOAT_EQ(P.DamageFlashEndTime, 2.35f);
             P.BeginConstruction(3.0f);
             P.OnDamaged(40, 3.0f);
             EXPECT_EQ(P.DamageCueMagnitude, 25.0f);
         }},
        {"MarkDestroyed once", WoodWall, {},
         [](ABuildingActor& P) {
             P.BeginConstruction(0.0f);
             P.OnDamaged(1, 0.0f);
             EXPECT_TRUE(P.MarkDestroyed());
             EXPECT_TRUE(P.bDestroyed);
             EXPECT_FALSE(P.bUnderConstruction || P.bIsInitiallyBuilding);
             EXPECT_EQ(P.Health, 0);
             EXPECT_EQ(P.PublishedHealth, 0);
             EXPECT_EQ(P.BuildingAnimation, 3);
             EXPECT_EQ(P.DamageFlashEndTime, 0.0f);
             EXPECT_FALSE(P.MarkDestroyed());
             P.OnDamaged(5, 1.0f);
             EXPECT_EQ(P.BuildingAnimation, 3);
             EXPECT_FALSE(P.ApplyDamage(5));
         }},
        {"a map actor takes its hit points only while undamaged", WoodWall, {},
         [](ABuildingActor& P) {
             P.InitializeLevelActorHitPoints(0);
             EXPECT_EQ(P.MaxHealth, 150);
             P.InitializeLevelActorHitPoints(800);
             EXPECT_EQ(P.MaxHealth, 800);
             EXPECT_EQ(P.AttributeSet->Health, 800.0f);
             P.ApplyDamage(1);
             P.InitializeLevelActorHitPoints(900);
             EXPECT_EQ(P.MaxHealth, 800);
             EXPECT_EQ(P.Health, 799);
         }},
        {"mirroring keeps Y and Z and sets the sign of X", WoodWall, {},
         [](ABuildingActor& P) {
             P.Scale3D = FVector{2.0f, 3.0f, 4.0f};
             P.SetMirrored(true);
             P.SetMirrored(true);
             EXPECT_EQ(P.Scale3D, (FVector{-2.0f, 3.0f, 4.0f}));
             EXPECT_TRUE(P.bMirrored);
             P.SetMirrored(false);
             EXPECT_EQ(P.Scale3D, (FVector{2.0f, 3.0f, 4.0f}));
             P.Scale3D.X = -5.0f;
             P.SetMirrored(false);
             EXPECT_EQ(P.Scale3D.X, 5.0f);
         }},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        FPieceRig Rig(Case.Path, Case.Settings);
        Case.Run(*Rig.Piece);
    }
}

TEST(BuildingPiece, RepairAndEditRampsTakeTheirShareOfTheBuildTime)
{
    FLogCapture Log;
    {
        // Stone: the build-in ramp spans 1 - 0.3333333 of the health.
        FPieceRig Rig(StoneWall);
        ABuildingActor& Piece = *Rig.Piece;
        Log::SetSilenced(false);
        Piece.Health = 200;
        ASSERT_TRUE(Piece.BeginRepair(250, 5.0f));
        EXPECT_TRUE(Piece.bUnderRepair);
        EXPECT_FALSE(Piece.bIsInitiallyBuilding);
        EXPECT_EQ(Piece.BuildingAnimation, 1);
        // (1 - 2/3) / (2/3) of the 12 s harden time.
        EXPECT_NEAR(Piece.RampEndTime - 5.0f, 6.0f, 1e-3f);
        EXPECT_EQ(Piece.RampTargetHealth, 250);
        ASSERT_TRUE(Piece.BeginRepair(5000, 6.0f));
        EXPECT_EQ(Piece.RampTargetHealth, 300) << "clamped to the maximum";
        Piece.Health = 10;
        ASSERT_TRUE(Piece.BeginRepair(300, 7.0f));
        EXPECT_FLOAT_EQ(Piece.RampEndTime, 19.0f) << "never longer than the harden time";
    }
    {
        // A half-health wood wall edited into a metal wall: health share 0.5.
        FPieceRig Old(WoodWall);
        Old.Piece->Health = 75;
        FPieceRig New(MetalWall);
        Log::SetSilenced(false);
        EXPECT_TRUE(New.Piece->InheritEditedHealth(*Old.Piece, 1.0f));
        EXPECT_EQ(New.Piece->RampTargetHealth, 250);
        // round(500 x 0.5 x 0.22) = round(55.0)
        EXPECT_EQ(New.Piece->Health, 55);
        EXPECT_TRUE(New.Piece->bIsInitiallyBuilding);
        EXPECT_FLOAT_EQ(New.Piece->RampEndTime, 26.0f);
        EXPECT_TRUE(Log.Contains("ABuildingActor.InheritEditedHealth: " + New.Piece->Name.ToString() +
                                 " 55->250 HP over 25.0s (old 75/150)"));

        Old.Piece->BeginConstruction(2.0f);
        EXPECT_TRUE(New.Piece->InheritEditedHealth(*Old.Piece, 3.0f));
        EXPECT_EQ(New.Piece->RampTargetHealth, 500) << "the old ramp's target share";
        EXPECT_EQ(New.Piece->Health, 66) << "round(500 x 0.6 x 0.22)";
    }
    {
        FPieceRig Rig(WoodWall);
        Log::SetSilenced(false);
        Rig.Piece->BeginConstruction(1.5f);
        EXPECT_TRUE(Log.Contains("ABuildingActor.BeginConstruction: " + Rig.Piece->Name.ToString() +
                                 " anim=4.00s harden=4.0s 90->150 HP (t=1.5 -> 5.5)"));
    }
}

TEST(BuildingPiece, SubObjectsCarryTheirNamesAndFlags)
{
    FPieceRig Rig(WoodWall);
    ABuildingActor& Piece = *Rig.Piece;
    ASSERT_NE(Piece.AttributeSet, nullptr);
    ASSERT_NE(Piece.AbilitySystem, nullptr);
    EXPECT_EQ(Piece.AttributeSet->Name.ToString(), "BuildingAttributeSet");
    EXPECT_EQ(Piece.AbilitySystem->Name.ToString(), "AbilitySystemComponent");
    EXPECT_EQ(uint32_t(Piece.AttributeSet->Flags), 0x40u);
    EXPECT_FALSE(Piece.AttributeSet->IsNameStableForNetworking());
    EXPECT_EQ(Piece.AttributeSet->Outer, &Piece);
    EXPECT_EQ(Piece.AbilitySystem->OwnerActor.Get(), &Piece);
    EXPECT_EQ(Piece.AbilitySystem->AvatarActor.Get(), &Piece);
    EXPECT_EQ(Piece.AbilitySystem->SpawnedAttributes, std::vector<UObject*>{Piece.AttributeSet});
    // Asking again adds nothing.
    EXPECT_EQ(Piece.EnsureAbilitySystemComponent(true), Piece.AbilitySystem);
    EXPECT_EQ(Piece.AbilitySystem->SpawnedAttributes.size(), 1u);

    UBuildingStaticMeshComponent* Mesh = Piece.GetOrCreateMeshComponent();
    ASSERT_NE(Mesh, nullptr);
    EXPECT_EQ(Piece.GetOrCreateMeshComponent(), Mesh);
    EXPECT_EQ(Mesh->Name.ToString(), "StaticMeshComponent0");
    EXPECT_EQ(uint32_t(Mesh->Flags), 0x40040u);
    EXPECT_TRUE(Mesh->IsNameStableForNetworking());
    EXPECT_TRUE(Mesh->IsSupportedForNetworking());

    // A trap's sub-objects are native: stable names, and its damage set.
    auto* Trap = Rig.World->SpawnActor<ABuildingTrap>(GUClassArray::StaticClass<ABuildingTrap>());
    UZorvAbilitySystemComponent* System = Trap->EnsureAbilitySystemComponent(true);
    ASSERT_NE(System, nullptr);
    EXPECT_EQ(System->Name.ToString(), "AbilitySystemComponent");
    EXPECT_EQ(uint32_t(System->Flags), 0x40040u);
    EXPECT_TRUE(System->IsNameStableForNetworking());
    ASSERT_EQ(System->SpawnedAttributes.size(), 2u);
    EXPECT_EQ(System->SpawnedAttributes[0], Trap->AttributeSet);
    EXPECT_EQ(uint32_t(Trap->AttributeSet->Flags), 0x40040u);
    EXPECT_EQ(System->SpawnedAttributes[1]->Name.ToString(), "TrapDamageAttributeSet");
    EXPECT_TRUE(System->SpawnedAttributes[1]->IsNameStableForNetworking());

    // A plain piece asked for its sub-objects gets them without the stable-name bit.
    auto* Plain = Rig.World->SpawnActor<ABuildingActor>(GUClassArray::StaticClass<ABuildingActor>());
    Plain->EnsureAbilitySystemComponent(false);
    EXPECT_EQ(Plain->AttributeSet, nullptr);
    EXPECT_EQ(uint32_t(Plain->AbilitySystem->Flags), 0x40u);
}

TEST(BuildingPiece, DefaultsOfTheConstructorsAndTheContainerSearch)
{
    auto World = test::MakeWorldForTest();
    auto* Piece = World->SpawnActor<ABuildingActor>(GUClassArray::StaticClass<ABuildingActor>());
    EXPECT_EQ(Piece->MaxHealth, 200);
    EXPECT_EQ(Piece->Health, 200);
    EXPECT_EQ(Piece->PublishedHealth, 200);
    EXPECT_TRUE(Piece->bPlayerPlaced);
    EXPECT_EQ(Piece->BuildingType, EZorvBuildingType::None);
    EXPECT_EQ(Piece->DeviceCurrentState, 2);
    EXPECT_EQ(Piece->ScoreManagerEnabled, 1);
    EXPECT_EQ(Piece->LastPublishTime, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(Piece->NetCullDistanceSquared, 1600000000.0f);
    ASSERT_NE(Piece->NetCullDistanceKnob(), nullptr);
    EXPECT_EQ(Piece->NetCullDistanceKnob()->Key(), "BUILDING_CULL_DISTANCE");

    auto* Trap = World->SpawnActor<ABuildingTrap>(GUClassArray::StaticClass<ABuildingTrap>());
    EXPECT_TRUE(Trap->bEnabled);
    EXPECT_EQ(Trap->TrapTeam, 255);
    EXPECT_TRUE(Trap->bPlayerPlaced) << "the building constructor runs for every derived class";

    auto* Wall = World->SpawnActor<ABuildingWall>(GUClassArray::StaticClass<ABuildingWall>());
    EXPECT_EQ(Wall->SwingNote, "never opened");
    EXPECT_TRUE(std::isnan(Wall->CollisionWindowEndTime));
    EXPECT_EQ(Wall->NetCullDistanceSquared, 1600000000.0f);

    auto* Chest = World->SpawnActor<ABuildingContainer>(GUClassArray::StaticClass<ABuildingContainer>());
    EXPECT_TRUE(Chest->Search());
    EXPECT_FALSE(Chest->Search());
    EXPECT_TRUE(Chest->bAlreadySearched);
    EXPECT_EQ(Chest->SearchAnimationCount, 1);

    // Destroying a piece takes it out of its world (and of structural support).
    Piece->Destroy();
    EXPECT_TRUE(Piece->bActorIsBeingDestroyed);
    World->ReleaseDestroyedActors();
}

} // namespace
} // namespace vorel
