#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/AssetRegistry.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Core/ObjectGlobals.h"
#include "Game/Items/WeaponActorClasses.h"
#include "Game/Items/ZorvDecoTool.h"
#include "Game/Items/ZorvItemEntry.h"
#include "Game/Items/ZorvWeapon.h"
#include "Physics/TerrainHeightMap.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"

#include "TestKit/WorldTestKit.h"

#include <gtest/gtest.h>

using namespace vorel;
using namespace vorel::test;

namespace
{

struct FEquipPlayer
{
    APawn* Pawn = nullptr;
    UZorvAbilitySystemComponent* Component = nullptr;
};

FEquipPlayer EquipSpawnPlayer(UWorld& World, bool bWithComponent = true)
{
    auto* Controller = World.SpawnActor<APlayerController>(GUClassArray::StaticClass<APlayerController>());
    auto* State = World.SpawnActor<APlayerState>(GUClassArray::StaticClass<APlayerState>());
    if (bWithComponent)
        State->AbilitySystemComponent = UObjectGlobals::NewObject<UZorvAbilitySystemComponent>(
            State, GUClassArray::StaticClass<UZorvAbilitySystemComponent>());
    Controller->PlayerState = State;
    auto* Pawn = World.SpawnActor<APawn>(GUClassArray::StaticClass<APawn>());
    Controller->Possess(Pawn);
    if (State->AbilitySystemComponent != nullptr) State->AbilitySystemComponent->ActivatableAbilities.Items.clear();
    return {Pawn, State->AbilitySystemComponent};
}

FZorvItemEntry EquipEntry(std::string_view ItemName, int32_t Ammo = 30)
{
    FZorvItemEntry Entry;
    Entry.ItemDefinition = UAssetRegistry::GetOrCreate("/Game/Items/Weapons/" + std::string(ItemName) + "." +
                                                       std::string(ItemName));
    Entry.LoadedAmmo = Ammo;
    Entry.Level = 2;
    return Entry;
}

TEST(PawnEquipment, EquipSpawnsAReplicatingWeaponWithTheEntrysIdentity)
{
    auto World = MakeWorldForTest();
    FEquipPlayer Player = EquipSpawnPlayer(*World);
    Player.Pawn->SetActorLocation(FVector{1.0f, 2.0f, 3.0f});
    const FZorvItemEntry Rifle = EquipEntry("WID_Rifle_Auto_T03");
    FLogCapture Capture;
    Player.Pawn->EquipInventoryItem(Rifle);
    AZorvWeapon* Weapon = Player.Pawn->CurrentWeapon.Get();
    ASSERT_NE(Weapon, nullptr);
    EXPECT_EQ(Weapon->ItemEntryGuid, Rifle.ItemGuid);
    EXPECT_EQ(Weapon->AmmoCount, 30);
    EXPECT_EQ(Weapon->WeaponLevel, 2);
    EXPECT_EQ(Weapon->WeaponData, Rifle.ItemDefinition);
    EXPECT_EQ(Weapon->Owner.Get(), Player.Pawn);
    EXPECT_EQ(Weapon->Location, (FVector{1.0f, 2.0f, 3.0f}));
    EXPECT_TRUE(Weapon->bReplicates);
    EXPECT_EQ(Weapon->RemoteRole, ENetRole::SimulatedProxy);
    // Fire and the generic reload (the rifle names none of its own, and no
    // alternate fire).
    EXPECT_NE(Weapon->PrimaryAbilitySpecHandle, -1);
    EXPECT_EQ(Weapon->SecondaryAbilitySpecHandle, -1);
    ASSERT_NE(Weapon->ReloadAbilitySpecHandle, -1);
    EXPECT_EQ(Player.Component->FindSpec(Weapon->ReloadAbilitySpecHandle)->Ability->Name.ToString(),
              "Default__ZorvGameplayAbility_Reload");
    EXPECT_EQ(Player.Component->ActivatableAbilities.Items.size(), 2u);
    EXPECT_TRUE(Capture.Contains("APawn.EquipInventoryItem: 'WID_Rifle_Auto_T03' as " +
                                 *ZorvWeaponActorClasses::PathFor(Rifle.ItemDefinition) + " guid=" +
                                 Rifle.ItemGuid.ToString() +
                                 " ammo=30 - waiting for ServerReplicateActors to open its channel"));

    // The same entry again: nothing changes.
    Player.Pawn->EquipInventoryItem(Rifle);
    EXPECT_EQ(Player.Pawn->CurrentWeapon.Get(), Weapon);
    EXPECT_TRUE(Capture.Contains("already holding ItemGuid=" + Rifle.ItemGuid.ToString() + ", nothing to do"));

    // Another entry replaces it: the old abilities go and the old actor is destroyed.
    const TWeakObjectPtr<AZorvWeapon> Old(Weapon);
    Player.Pawn->EquipInventoryItem(EquipEntry("WID_Harvest_Pickaxe_Default"));
    EXPECT_FALSE(Old.IsValid());
    EXPECT_EQ(Player.Component->ActivatableAbilities.Items.size(), 1u);
}

TEST(PawnEquipment, ReloadAbilityByTheItemsEntry)
{
    auto World = MakeWorldForTest();
    FEquipPlayer Player = EquipSpawnPlayer(*World);
    FLogCapture Capture;
    Player.Pawn->EquipInventoryItem(EquipEntry("WID_Launcher_Rocket_T04"));
    EXPECT_EQ(Player.Pawn->CurrentWeapon->ReloadAbilitySpecHandle, -1);
    EXPECT_TRUE(Capture.Contains("'WID_Launcher_Rocket_T04' declares NO reload ability, so none is granted"));
    EXPECT_TRUE(Capture.Contains(" (with a replicated ability instance)"));

    // The mech shotgun: its own reload and an alternate fire.
    Player.Pawn->EquipInventoryItem(EquipEntry("WID_OstrichShotgunTest2"));
    EXPECT_NE(Player.Pawn->CurrentWeapon->ReloadAbilitySpecHandle, -1);
    EXPECT_NE(Player.Pawn->CurrentWeapon->SecondaryAbilitySpecHandle, -1);
    EXPECT_TRUE(Capture.Contains(" - the weapon's own, " +
                                 *ZorvWeaponActorClasses::ReloadAbilityFor(Player.Pawn->CurrentWeapon->WeaponData)));

    Player.Pawn->EquipInventoryItem(EquipEntry("WID_Hook_Gun_Vorel"));
    EXPECT_EQ(Player.Pawn->CurrentWeapon->ExtraAbilityHandles.size(), 1u);
    Player.Pawn->UnequipCurrentWeapon();
    EXPECT_TRUE(Player.Component->ActivatableAbilities.Items.empty());
    EXPECT_EQ(Player.Pawn->CurrentWeapon.Get(), nullptr);
}

TEST(PawnEquipment, UnknownItemsAndPlayersWithoutAbilities)
{
    auto World = MakeWorldForTest();
    FEquipPlayer Player = EquipSpawnPlayer(*World, false);
    FLogCapture Capture;
    Player.Pawn->EquipInventoryItem(EquipEntry("WID_Rifle_Auto_T03"));
    AZorvWeapon* Held = Player.Pawn->CurrentWeapon.Get();
    ASSERT_NE(Held, nullptr);
    EXPECT_EQ(Held->PrimaryAbilitySpecHandle, -1);

    Player.Pawn->EquipInventoryItem(EquipEntry("Unknown_Thing"));
    EXPECT_TRUE(Capture.Contains("no WeaponActorClass known for 'Unknown_Thing' (see Tools/WeaponClasses), not equipping"));
    EXPECT_EQ(Player.Pawn->CurrentWeapon.Get(), Held);
}

TEST(PawnEquipment, TrapToolAndBuildingState)
{
    auto World = MakeWorldForTest();
    FEquipPlayer Player = EquipSpawnPlayer(*World);
    EXPECT_EQ(Player.Pawn->BuildingState(), 2);
    // A plain trap keeps no context item; a context trap keeps its own.
    Player.Pawn->EquipInventoryItem(EquipEntry("TID_Floor_Spikes"));
    auto* Plain = dynamic_cast<AZorvDecoTool*>(Player.Pawn->CurrentWeapon.Get());
    ASSERT_NE(Plain, nullptr);
    EXPECT_EQ(Plain->TrapContextItem, nullptr);
    Player.Pawn->EquipInventoryItem(EquipEntry("TID_Context_Spikes"));
    auto* Tool = dynamic_cast<AZorvDecoTool*>(Player.Pawn->CurrentWeapon.Get());
    ASSERT_NE(Tool, nullptr);
    EXPECT_EQ(Tool->TrapContextItem, Tool->WeaponData);

    Player.Pawn->EquipInventoryItem(EquipEntry("BuildingItemData_Wall"));
    EXPECT_NE(Player.Pawn->CurrentWeapon->DefaultMetadata, nullptr);

    struct FCase
    {
        const char* DataName;
        uint8_t State;
    };
    const FCase Cases[] = {{"BUILDINGITEMDATA_Wall", 0}, {"TrapTool_Floor", 0}, {"EditTool", 1}, {"edittool", 2},
                           {"WID_Rifle_Auto_T03", 2}};
    for (const FCase& Case : Cases)
    {
        Player.Pawn->CurrentWeapon->WeaponData =
            UAssetRegistry::GetOrCreate(std::string("/Game/Items/") + Case.DataName + "." + Case.DataName);
        EXPECT_EQ(Player.Pawn->BuildingState(), Case.State) << Case.DataName;
    }
}

TEST(PawnGlider, OverrideStackPushRemoveAndClearOnLanding)
{
    auto World = MakeWorldForTest();
    FEquipPlayer Player = EquipSpawnPlayer(*World);
    APawn* Pawn = Player.Pawn;
    EXPECT_EQ(Pawn->CosmeticLoadout.Glider, APawn::DefaultGlider());
    UObject* Rift = UAssetRegistry::GetOrCreate("/Game/Cosmetics/Gliders/Glider_Rift.Glider_Rift");
    Log::SetSilenced(true);
    Pawn->PushGliderOverride(Rift, false);
    Pawn->PushGliderOverride(Rift, false);
    Pawn->RemoveGliderOverride(Rift);
    EXPECT_EQ(Pawn->GliderOverrideStack.size(), 1u);
    Pawn->RemoveGliderOverride(APawn::DefaultGlider()); // absent: nothing
    EXPECT_EQ(Pawn->GliderOverrideStack.size(), 1u);

    // Cleared on the ground after an airborne phase.
    Pawn->PushGliderOverride(Rift, true);
    Pawn->UpdateGliderOverride(false);
    EXPECT_EQ(Pawn->GliderOverrideStack.size(), 2u);
    Pawn->UpdateGliderOverride(true);
    Pawn->UpdateGliderOverride(false);
    EXPECT_TRUE(Pawn->GliderOverrideStack.empty());

    // Never airborne: cleared once 5 s have passed on the ground.
    Pawn->PushGliderOverride(Rift, true);
    World->Tick(4.0f);
    Pawn->UpdateGliderOverride(false);
    EXPECT_EQ(Pawn->GliderOverrideStack.size(), 1u);
    World->Tick(1.5f);
    Pawn->UpdateGliderOverride(false);
    EXPECT_TRUE(Pawn->GliderOverrideStack.empty());
    Log::SetSilenced(false);
}

TEST(PawnGlider, NoGliderIsForcedOpenWithoutAutoDeploy)
{
    auto World = MakeWorldForTest();
    FEquipPlayer Player = EquipSpawnPlayer(*World);
    APawn* Pawn = Player.Pawn;
    Pawn->SetActorLocation(FVector{0.0f, 0.0f, 100.0f});
    Pawn->bIsSkydivingFromBus = true;
    Log::SetSilenced(true);
    for (int Move = 0; Move < 10; ++Move)
    {
        World->Tick(0.1f);
        Pawn->TrackMoveFlags(0, APawn::MoveSkydiving);
    }
    Log::SetSilenced(false);
    EXPECT_FALSE(Pawn->bParachuteForcedOpen);
    EXPECT_FALSE(Pawn->ReplicatedParachuteForcedOpen());
    EXPECT_TRUE(Pawn->bIsSkydiving);
}

TEST(PawnGlider, AForcedGliderShowsOpenAfterAQuarterSecondAndIsCorrectedOnce)
{
    auto World = MakeWorldForTest();
    FEquipPlayer Player = EquipSpawnPlayer(*World);
    APawn* Pawn = Player.Pawn;
    Pawn->bIsSkydiving = true;
    Pawn->bParachuteForcedOpen = true;
    Pawn->ForcedGliderTime = 0.0f;
    Pawn->EstimatedVelocity = FVector{0.0f, 0.0f, -3000.0f};
    World->Tick(0.3f);
    Pawn->UpdateForcedGlider();
    EXPECT_FALSE(Pawn->bIsSkydiving);
    EXPECT_TRUE(Pawn->bIsParachuteOpen);
    EXPECT_FALSE(Pawn->bMovementModeCorrectionPending);
    World->Tick(0.3f);
    FLogCapture Capture;
    Pawn->UpdateForcedGlider();
    Pawn->UpdateForcedGlider();
    EXPECT_TRUE(Pawn->bMovementModeCorrectionPending);
    EXPECT_EQ(Pawn->CorrectionMovementMode, APawn::MoveParachuting);
    EXPECT_EQ(*Pawn->CorrectionVelocity, (FVector{0.0f, 0.0f, -1000.0f}));
    EXPECT_EQ(Capture.CountOf("glider out, correcting the movement mode to Parachuting."), 1u);
}

} // namespace

namespace
{

// Two sites of the small generated map: open town ground, and a roof standing
// well above the ground around it. Their heights come from its grids.
constexpr float OpenX = 35100.0f;
constexpr float OpenY = -25600.0f;
constexpr float RoofX = 35100.0f;
constexpr float RoofY = -23500.0f;

float SurfaceAt(float X, float Y)
{
    const std::optional<float> Surface = TerrainHeightMap::GetSurfaceUnder(X, Y, 48.0f, 1.0e6f, 0.0f);
    EXPECT_TRUE(Surface.has_value()) << X << ", " << Y;
    return Surface.value_or(0.0f);
}

} // namespace

TEST(PawnGlider, AutoDeployOpensTheGliderWithinTheDeployDistanceOfTheGround)
{
    const float Open = SurfaceAt(OpenX, OpenY);
    const std::optional<float> Landscape = TerrainHeightMap::LandscapeAt(RoofX, RoofY);
    ASSERT_TRUE(Landscape.has_value());
    const float Roof = SurfaceAt(RoofX, RoofY);
    ASSERT_GT(Roof, *Landscape + 500.0f);
    struct FCase
    {
        const char* What;
        bool bOnRoof;
        float PawnZ;
        bool bFromBus;
        bool bForced;
    };
    const FCase Cases[] = {
        {"far above the ground", false, Open + 12000.0f, true, false},
        {"just inside the distance", false, Open + 9999.0f, true, true},
        {"exactly at the distance", false, Open + 10000.0f, true, true},
        {"a roof counts from its own height", true, *Landscape + 10400.0f, true, true},
        {"a roof puts the pawn out of reach", true, Roof + 10100.0f, true, false},
        {"a skydive that did not start from the bus", false, Open + 5000.0f, false, false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        auto World = MakeWorldForTest({{"GLIDER_AUTO_DEPLOY", "1"}});
        FEquipPlayer Player = EquipSpawnPlayer(*World);
        APawn* Pawn = Player.Pawn;
        Pawn->SetActorLocation(Case.bOnRoof ? FVector{RoofX, RoofY, Case.PawnZ} : FVector{OpenX, OpenY, Case.PawnZ});
        Pawn->bIsSkydiving = true;
        Pawn->bIsSkydivingFromBus = Case.bFromBus;
        World->Tick(0.1f);
        FLogCapture Capture;
        Pawn->UpdateForcedGlider();
        EXPECT_EQ(Pawn->bParachuteForcedOpen, Case.bForced);
        EXPECT_EQ(Pawn->ReplicatedParachuteForcedOpen(), Case.bForced);
        EXPECT_EQ(Capture.CountOf("forcing the glider open"), Case.bForced ? 1u : 0u);
        if (Case.bForced)
        {
            EXPECT_EQ(Pawn->ForcedGliderTime, World->TimeSeconds);
            EXPECT_FALSE(Pawn->bForcedGliderCorrected);
        }
    }
}

TEST(PawnGlider, WithoutAnyGroundUnderThePawnNothingIsForced)
{
    // Far outside the small map: no grid cell, no landscape, no shape.
    ASSERT_FALSE(TerrainHeightMap::GetSurfaceUnder(0.0f, 0.0f, 48.0f, 300.0f, 128.0f).has_value());
    auto World = MakeWorldForTest({{"GLIDER_AUTO_DEPLOY", "1"}});
    FEquipPlayer Player = EquipSpawnPlayer(*World);
    APawn* Pawn = Player.Pawn;
    Pawn->SetActorLocation(FVector{0.0f, 0.0f, 300.0f});
    Pawn->bIsSkydiving = true;
    Pawn->bIsSkydivingFromBus = true;
    World->Tick(0.1f);
    Pawn->UpdateForcedGlider();
    EXPECT_FALSE(Pawn->bParachuteForcedOpen);
}
