// What reported hits do on a match world: the classification of each hit,
// batching per victim, the two checks on what a client may report, the
// pickaxe's own player search, damage arithmetic, ammunition, harvesting and
// the onlooker montages.

#include "TestKit/MatchTestKit.h"

#include "Abilities/AbilityCommands.h"
#include "Abilities/AbilityMontages.h"
#include "Abilities/OnlookerMontages.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Abilities/ZorvHealthSet.h"
#include "Core/AssetRegistry.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Core/ObjectGlobals.h"
#include "Data/AbilityMontageRows.h"
#include "Data/HarvestRows.h"
#include "Game/Harvesting/HarvestResources.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Items/WeaponActorClasses.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvItemEntry.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Loot/ZorvVendingMachine.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "Game/Weapons/Shots.h"
#include "Game/Weapons/WeakSpots.h"
#include "Game/Weapons/WeaponStats.h"
#include "Rpc/NativeRpcHandlers.h"
#include "Rpc/RpcGates.h"

#include <gtest/gtest.h>

#include <optional>

#include <cmath>
#include <string>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace
{


FZorvItemEntry ItemEntry(std::string_view ItemName, int32_t Ammo = 0)
{
    FZorvItemEntry Entry;
    Entry.ItemDefinition = UAssetRegistry::GetOrCreate("/Game/Orvane/Items/Weapons/" + std::string(ItemName) + "." +
                                                       std::string(ItemName));
    Entry.LoadedAmmo = Ammo;
    return Entry;
}

FHitResult HitOn(UObject* Actor, const FVector& At, const FVector& From)
{
    FHitResult Hit;
    Hit.bBlockingHit = true;
    Hit.Actor = Actor;
    Hit.ActorName = Actor != nullptr ? Actor->Name.ToString() : "";
    Hit.Location = At;
    Hit.ImpactPoint = At;
    Hit.ImpactNormal = FVector{0.0f, 0.0f, 1.0f};
    Hit.TraceStart = From;
    Hit.TraceEnd = At;
    return Hit;
}

FHitResult HitOnName(std::string_view Name, const FVector& At, const FVector& From)
{
    FHitResult Hit = HitOn(nullptr, At, From);
    Hit.ActorName = Name;
    return Hit;
}

FGameplayAbilityTargetDataHandle TargetDataOf(const std::vector<FHitResult>& Hits)
{
    FGameplayAbilityTargetDataHandle Handle;
    for (const FHitResult& Hit : Hits) Handle.Data.emplace_back().HitResult = Hit;
    return Handle;
}

// A weapon the item universe makes with a magazine but without a stats row:
// its hits take the flat fallbacks.
constexpr std::string_view UnstattedWeapon = "WID_Sniper_Heavy_Crag";

float LifeOf(const APlayerController* Player)
{
    const UZorvHealthSet* Set = Player->PlayerState->HealthSet;
    return Set->Health + Set->Shield;
}

class ShotWorld : public ::testing::Test
{
protected:
    void Start(const std::vector<FSettingPair>& Settings, int32_t PlayerCount)
    {
        std::vector<FSettingPair> All{{"WEAPON_DAMAGE", "5"}};
        All.insert(All.end(), Settings.begin(), Settings.end());
        World = MakeMatchTestWorld(All);
        for (int32_t Index = 0; Index < PlayerCount; ++Index)
        {
            APlayerController* Player = AddMatchPlayer(*World, uint32_t(Index));
            ASSERT_NE(Player, nullptr);
            ASSERT_NE(Player->Pawn.Get(), nullptr);
            Player->Pawn->SetActorLocation(FVector{float(Index) * 300.0f, 0.0f, 0.0f});
            Player->Pawn->Rotation = FRotator{};
            Players.push_back(Player);
        }
    }
    APlayerState& StateOf(size_t Index) { return *Players[Index]->PlayerState; }
    APawn& PawnOf(size_t Index) { return *Players[Index]->Pawn; }
    AZorvWeapon& Equip(size_t Index, std::string_view ItemName, int32_t Ammo = 0)
    {
        PawnOf(Index).EquipInventoryItem(ItemEntry(ItemName, Ammo));
        return *PawnOf(Index).CurrentWeapon;
    }
    ABuildingActor* Wall(const FVector& Where)
    {
        auto* Piece = World->SpawnActor<ABuildingActor>(GUClassArray::StaticClass<ABuildingActor>());
        Piece->SetActorLocation(Where);
        Piece->MaxHealth = 500;
        Piece->Health = 500;
        return Piece;
    }

    FQuietLog Quiet;
    std::unique_ptr<UWorld> World;
    std::vector<APlayerController*> Players;
};

TEST_F(ShotWorld, PelletsOnOnePlayerAreOneEventWithBatchingAndEightWithout)
{
    for (const char* Batch : {"", "0"})
    {
        SCOPED_TRACE(std::string("SHOT_BATCH=") + Batch);
        Players.clear();
        Start(*Batch != 0 ? std::vector<FSettingPair>{{"SHOT_BATCH", Batch}} : std::vector<FSettingPair>{}, 2);
        ASSERT_EQ(ZorvWeaponStats::For(UnstattedWeapon), nullptr) << "the pellets must take the flat damage";
        const AZorvWeapon& Gun = Equip(0, UnstattedWeapon, 5);
        std::vector<FHitResult> Pellets;
        for (int Pellet = 0; Pellet < 8; ++Pellet)
            Pellets.push_back(HitOn(&PawnOf(1), PawnOf(1).Location, PawnOf(0).Location));
        Pellets[3].BoneName = FName("head");
        const FGameplayAbilityTargetDataHandle Data = TargetDataOf(Pellets);
        const float Before = LifeOf(Players[1]);
        FLogCapture Capture;
        ZorvShots::OnShotReported(StateOf(0), Gun.PrimaryAbilitySpecHandle, &Data, "ServerAbilityRPCBatch", nullptr);
        EXPECT_FLOAT_EQ(Before - LifeOf(Players[1]), 40.0f) << "flat damage, no critical multiplier";
        EXPECT_EQ(Capture.CountOf("hit by 8 pellets of '" + std::string(UnstattedWeapon) +
                                  "' (1 on the head) - 40.0 damage as one hit"),
                  *Batch == 0 ? 1u : 0u)
            << Capture.Text();
        EXPECT_EQ(Gun.AmmoCount, 4) << "one round per report";
    }
}

TEST_F(ShotWorld, HitsAreAppliedOnlyForAGrantedHandleAndANearbyTraceStart)
{
    Start({}, 2);
    const AZorvWeapon& Rifle = Equip(0, "WID_Rifle_Auto_T03", 30);
    const FVector Near = PawnOf(0).Location;
    const FVector Far{Near.X + RpcGates::ShotOriginReach + 50.0f, Near.Y, Near.Z};
    // The rifle's own row at the 300 units between the two pawns.
    const FWeaponStats* Stats = ZorvWeaponStats::For("WID_Rifle_Auto_T03");
    ASSERT_NE(Stats, nullptr);
    const float Damage = Stats->DamageAt(300.0f);
    // Another ability granted to the shooter with the rifle as its source,
    // as an aim would be: not the held weapon's fire.
    const int32_t Other = UZorvAbilitySystemComponent::GrantAbility(
                              *StateOf(0).AbilitySystemComponent,
                              UAssetRegistry::GetOrCreate("/Game/A/GA_Ranged_Aim.Default__GA_Ranged_Aim_C"),
                              PawnOf(0).CurrentWeapon.Get(), -1, false)
                              .Handle;
    struct FCase
    {
        const char* What;
        std::optional<int32_t> Handle;
        FVector From;
        float Damage;
    };
    const FCase Cases[] = {
        {"the fire grant", Rifle.PrimaryAbilitySpecHandle, Near, Damage},
        // An aim fires nothing: its hits are not the held weapon's.
        {"another granted ability applies no hits", Other, Near, 0.0f},
        {"a handle granted to nobody", 999999, Near, 0.0f},
        {"no handle", std::nullopt, Near, 0.0f},
        {"a trace from beyond the reach", Rifle.PrimaryAbilitySpecHandle, Far, 0.0f},
    };
    for (const FCase& Case : Cases)
    {
        const FGameplayAbilityTargetDataHandle Data = TargetDataOf({HitOn(&PawnOf(1), PawnOf(1).Location, Case.From)});
        const float Before = LifeOf(Players[1]);
        FLogCapture Capture;
        ZorvShots::OnShotReported(StateOf(0), Case.Handle, &Data, "ServerSetReplicatedTargetData", nullptr);
        EXPECT_FLOAT_EQ(Before - LifeOf(Players[1]), Case.Damage) << Case.What;
        if (Case.Handle == Other)
        {
            EXPECT_TRUE(Capture.Contains("does not match the held weapon's granted spec")) << Capture.Text();
        }
    }
    // While riding, the pawn is left where it boarded: the vehicle's place counts.
    auto* Ride = World->SpawnActor<AActor>(GUClassArray::StaticClass<AActor>());
    Ride->SetActorLocation(Far);
    PawnOf(0).ReplicatedBasedMovement.MovementBase = Ride;
    EXPECT_TRUE(RpcGates::IsWithinShotReach(StateOf(0), HitOn(&PawnOf(1), PawnOf(1).Location, Far)));
}

TEST_F(ShotWorld, BuildsThrowsSelfHitsAndVendingMachines)
{
    Start({}, 2);
    const AZorvWeapon& Rifle = Equip(0, "WID_Rifle_Auto_T03", 30);
    const FVector From = PawnOf(0).Location;
    ABuildingActor* Piece = Wall(FVector{100.0f, 0.0f, 0.0f});
    const FWeaponStats* Stats = ZorvWeaponStats::For("WID_Rifle_Auto_T03");
    ASSERT_NE(Stats, nullptr);
    // The rifle's environment damage 100 units out, rounded per hit.
    const int32_t PerHit = int32_t(std::nearbyint(Stats->EnvironmentDamageAt(100.0f)));
    ASSERT_LT(3 * PerHit, 500) << "the wall must outlive the three hits";
    {
        SCOPED_TRACE("three hits on one wall: one damage of their sum");
        const FGameplayAbilityTargetDataHandle Data = TargetDataOf(
            {HitOn(Piece, Piece->Location, From), HitOn(Piece, Piece->Location, From), HitOn(Piece, Piece->Location, From)});
        ZorvShots::ReportTargetData(StateOf(0), &Data, "test", false);
        EXPECT_EQ(Piece->Health, 500 - 3 * PerHit);
    }
    {
        SCOPED_TRACE("a wall destroyed before its batch is applied takes nothing more");
        Piece->MarkDestroyed();
        const FGameplayAbilityTargetDataHandle Data = TargetDataOf({HitOn(Piece, Piece->Location, From)});
        ZorvShots::ReportTargetData(StateOf(0), &Data, "test", false);
        EXPECT_EQ(Piece->Health, 0);
    }
    {
        SCOPED_TRACE("a throw ability's hits are logged, not applied");
        const float Before = LifeOf(Players[1]);
        const FGameplayAbilityTargetDataHandle Data = TargetDataOf({HitOn(&PawnOf(1), PawnOf(1).Location, From)});
        FLogCapture Capture;
        ZorvShots::ReportTargetData(StateOf(0), &Data, "test", true);
        EXPECT_FLOAT_EQ(LifeOf(Players[1]), Before);
        EXPECT_TRUE(Capture.Contains("...from a THROW - logged, not damaged")) << Capture.Text();
        const FGameplayAbilitySpec Throw = UZorvAbilitySystemComponent::GrantAbility(
            *StateOf(0).AbilitySystemComponent, UAssetRegistry::GetOrCreate("/Game/A/GA_Throw.Default__GA_Grenade_Throw_C"),
            nullptr, -1, false);
        EXPECT_TRUE(ZorvShots::IsThrowAbility(StateOf(0), Throw.Handle));
        EXPECT_FALSE(ZorvShots::IsThrowAbility(StateOf(0), Rifle.PrimaryAbilitySpecHandle));
    }
    {
        SCOPED_TRACE("a player reporting themselves");
        const float Before = LifeOf(Players[0]);
        const FGameplayAbilityTargetDataHandle Data = TargetDataOf({HitOn(&PawnOf(0), PawnOf(0).Location, From)});
        ZorvShots::ReportTargetData(StateOf(0), &Data, "test", false);
        EXPECT_FLOAT_EQ(LifeOf(Players[0]), Before);
    }
    {
        SCOPED_TRACE("a vending machine hit by a rifle: nothing at all");
        auto* Machine = World->SpawnActor<AZorvVendingMachine>(GUClassArray::StaticClass<AZorvVendingMachine>());
        const int32_t Health = Machine->Health;
        const FGameplayAbilityTargetDataHandle Data = TargetDataOf({HitOn(Machine, Machine->Location, From)});
        ZorvShots::ReportTargetData(StateOf(0), &Data, "test", false);
        EXPECT_EQ(Machine->Health, Health);
    }
}

TEST_F(ShotWorld, ThePickaxeFindsTheNearestPlayerInFrontOfIt)
{
    Start({}, 4);
    const AZorvWeapon& Pickaxe = Equip(0, "WID_Harvest_Pickaxe_Default");
    PawnOf(0).SetActorLocation(FVector{0.0f, 0.0f, 0.0f});
    struct FCase
    {
        const char* What;
        FVector Candidate;
        bool bHit;
    };
    const FCase Cases[] = {
        {"in front within reach", {200.0f, 0.0f, 0.0f}, true},
        {"one unit behind", {-1.0f, 0.0f, 0.0f}, true},
        {"two units behind", {-2.0f, 0.0f, 0.0f}, false},
        {"181 higher", {100.0f, 0.0f, 181.0f}, false},
        {"beyond the melee range", {251.0f, 0.0f, 0.0f}, false},
        {"61 degrees off the facing", {100.0f * 0.4848f, 100.0f * 0.8746f, 0.0f}, false},
    };
    for (const FCase& Case : Cases)
    {
        PawnOf(1).SetActorLocation(Case.Candidate);
        PawnOf(2).SetActorLocation(FVector{5000.0f, 0.0f, 0.0f});
        PawnOf(3).SetActorLocation(FVector{-5000.0f, 0.0f, 0.0f});
        const float Before = LifeOf(Players[1]);
        ZorvShots::MeleeSweepPlayers(StateOf(0), PawnOf(0));
        EXPECT_EQ(LifeOf(Players[1]) < Before, Case.bHit) << Case.What;
    }
    {
        SCOPED_TRACE("equal distances: the earlier connection");
        PawnOf(1).SetActorLocation(FVector{100.0f, 10.0f, 0.0f});
        PawnOf(2).SetActorLocation(FVector{100.0f, -10.0f, 0.0f});
        const float First = LifeOf(Players[1]);
        const float Second = LifeOf(Players[2]);
        ZorvShots::MeleeSweepPlayers(StateOf(0), PawnOf(0));
        EXPECT_LT(LifeOf(Players[1]), First);
        EXPECT_FLOAT_EQ(LifeOf(Players[2]), Second);
    }
    {
        SCOPED_TRACE("a swing that names only a wall still searches; one that names a player does not");
        PawnOf(2).SetActorLocation(FVector{5000.0f, 0.0f, 0.0f});
        PawnOf(1).SetActorLocation(FVector{100.0f, 0.0f, 0.0f});
        ABuildingActor* Piece = Wall(FVector{50.0f, 0.0f, 0.0f});
        const FGameplayAbilityTargetDataHandle OnWall = TargetDataOf({HitOn(Piece, Piece->Location, PawnOf(0).Location)});
        float Before = LifeOf(Players[1]);
        ZorvShots::OnShotReported(StateOf(0), Pickaxe.PrimaryAbilitySpecHandle, &OnWall, "test", nullptr);
        EXPECT_LT(LifeOf(Players[1]), Before);
        const FGameplayAbilityTargetDataHandle OnPlayer =
            TargetDataOf({HitOn(&PawnOf(3), PawnOf(3).Location, PawnOf(3).Location)});
        Before = LifeOf(Players[1]);
        ZorvShots::OnShotReported(StateOf(0), Pickaxe.PrimaryAbilitySpecHandle, &OnPlayer, "test", nullptr);
        EXPECT_FLOAT_EQ(LifeOf(Players[1]), Before);
    }
}

TEST_F(ShotWorld, ThePickaxeSwingsWhereTheLatestMoveLookedElseWhereTheBodyFaces)
{
    Start({}, 2);
    Equip(0, "WID_Harvest_Pickaxe_Default");
    PawnOf(0).SetActorLocation(FVector{0.0f, 0.0f, 0.0f});
    struct FCase
    {
        const char* What;
        float BodyYaw;
        std::optional<float> ViewYaw;
        FVector Candidate;
        bool bHit;
    };
    const FCase Cases[] = {
        {"the view looks at it, the body away", 0.0f, 90.0f, {0.0f, 200.0f, 0.0f}, true},
        {"the body faces it, the view away", 0.0f, 90.0f, {200.0f, 0.0f, 0.0f}, false},
        {"no move yet: the body faces it", 90.0f, std::nullopt, {0.0f, 200.0f, 0.0f}, true},
        {"no move yet: the body faces away", 90.0f, std::nullopt, {200.0f, 0.0f, 0.0f}, false},
    };
    for (const FCase& Case : Cases)
    {
        PawnOf(0).Rotation = FRotator{0.0f, Case.BodyYaw, 0.0f};
        PawnOf(0).ViewRotation =
            Case.ViewYaw ? std::optional<FRotator>(FRotator{0.0f, *Case.ViewYaw, 0.0f}) : std::nullopt;
        PawnOf(1).SetActorLocation(Case.Candidate);
        const float Before = LifeOf(Players[1]);
        ZorvShots::MeleeSweepPlayers(StateOf(0), PawnOf(0));
        EXPECT_EQ(LifeOf(Players[1]) < Before, Case.bHit) << Case.What;
    }
}

TEST(ShotDamage, CriticalHitsDeathCausesAndStructureRounding)
{
    const struct
    {
        std::optional<const char*> Bone;
        bool bCritical;
    } Bones[] = {{"head", true}, {"HEAD_01", true}, {"Head", true}, {"hea", false}, {"neck_01", false}, {std::nullopt, false}};
    for (const auto& Case : Bones)
    {
        FHitResult Hit;
        if (Case.Bone) Hit.BoneName = FName(*Case.Bone);
        EXPECT_EQ(ZorvShots::IsCriticalHit(Hit), Case.bCritical) << Case.Bone.value_or("(no bone)");
    }

    const struct
    {
        const char* Item;
        EDeathCause Cause;
    } Causes[] = {{"WID_Pickaxe_Shotgun_Combo", EDeathCause::Melee}, {"WID_SMG_Sniper", EDeathCause::Sniper},
                  {"WID_Pistol_T01", EDeathCause::Pistol},           {"wid_smg_t02", EDeathCause::SMG},
                  {"WID_Shotgun_Pump_T02", EDeathCause::Shotgun},    {"WID_Rifle_Auto_T03", EDeathCause::Rifle}};
    AZorvWeapon Weapon;
    EXPECT_EQ(ZorvShots::DeathCauseFor(nullptr), EDeathCause::Unspecified);
    EXPECT_EQ(ZorvShots::DeathCauseFor(&Weapon), EDeathCause::Unspecified);
    for (const auto& Case : Causes)
    {
        Weapon.WeaponData = UAssetRegistry::GetOrCreate(std::string("/Game/T/") + Case.Item + "." + Case.Item);
        EXPECT_EQ(ZorvShots::DeathCauseFor(&Weapon), Case.Cause) << Case.Item;
    }

    FWeaponStats Stats;
    Stats.Range = {0.0f, 1000.0f, 2000.0f, 3000.0f};
    Stats.Damage = {30.0f, 30.0f, 30.0f, 30.0f};
    Stats.CritMultiplier = 2.0f;
    FHitResult Hit;
    Hit.TraceStart = FVector{0.0f, 0.0f, 0.0f};
    Hit.ImpactPoint = FVector{500.0f, 0.0f, 0.0f};
    const struct
    {
        float Environment;
        float WeakSpot;
        bool bOnWeakSpot;
        int32_t Damage;
    } Structures[] = {{12.5f, 0.0f, false, 12}, {13.5f, 0.0f, false, 14}, {12.5f, 0.0f, true, 12},
                      {12.5f, 1.0f, true, 25},  {13.5f, 1.0f, false, 14}};
    for (const auto& Case : Structures)
    {
        Stats.EnvironmentDamage = {Case.Environment, Case.Environment, Case.Environment, Case.Environment};
        Stats.WeakSpot = Case.WeakSpot;
        Hit.PhysMaterialName = Case.bOnWeakSpot ? std::string(ZorvWeakSpots::MaterialPath) : "";
        EXPECT_EQ(ZorvShots::StructureDamageOf(Stats, Hit), Case.Damage) << Case.Environment << " " << Case.WeakSpot;
    }
    EXPECT_FLOAT_EQ(ZorvShots::PlayerDamageOf(Stats, Hit, false), 30.0f);
    EXPECT_FLOAT_EQ(ZorvShots::PlayerDamageOf(Stats, Hit, true), 60.0f);

    // Without a stats row: 40 on a structure, 120 on the weak spot.
    Hit.PhysMaterialName = "";
    EXPECT_EQ(ZorvShots::DamageFor(Hit, nullptr), 40);
    Hit.PhysMaterialName = "PhysMat " + std::string(ZorvWeakSpots::MaterialPath) + " (instance)";
    EXPECT_EQ(ZorvShots::DamageFor(Hit, nullptr), 120);
}

TEST_F(ShotWorld, AWeaponWithoutStatsIsWarnedAboutOnceForPlayersAndStructures)
{
    Start({}, 2);
    // A definition no other test holds, so that no earlier test in the
    // process has been warned about it.
    AZorvWeapon& Unknown = Equip(0, "WID_Rifle_Auto_T03");
    Unknown.WeaponData = UAssetRegistry::GetOrCreate("/Game/T/WID_Test_NeverWarnedRifle.WID_Test_NeverWarnedRifle");
    ASSERT_EQ(ZorvWeaponStats::For("WID_Test_NeverWarnedRifle"), nullptr);
    FLogCapture Capture;
    ZorvShots::DamagePlayer(&StateOf(0), PawnOf(1), HitOn(&PawnOf(1), PawnOf(1).Location, PawnOf(0).Location));
    ZorvShots::DamageFor(HitOn(nullptr, FVector{}, FVector{}), &StateOf(0));
    ZorvShots::DamagePlayer(&StateOf(0), PawnOf(1), HitOn(&PawnOf(1), PawnOf(1).Location, PawnOf(0).Location));
    EXPECT_EQ(Capture.CountOf("no baked stats for 'WID_Test_NeverWarnedRifle'"), 1u) << Capture.Text();
    EXPECT_TRUE(Capture.Contains("player damage falls back to the flat 5.")) << Capture.Text();
}

TEST(ShotAmmo, TheThreeSpendingPathsRoundDifferently)
{
    FWeaponStats Stats;
    const struct
    {
        float Cost;
        int32_t Activation;
        int32_t Reserve;
    } Cases[] = {{2.5f, 2, 2}, {3.5f, 4, 3}, {1.9f, 2, 1}, {3.0f, 3, 3}, {0.4f, 0, 1}};
    for (const auto& Case : Cases)
    {
        Stats.AmmoCost = Case.Cost;
        EXPECT_EQ(ZorvShots::ActivationAmmoCost(&Stats), Case.Activation) << Case.Cost;
        EXPECT_EQ(ZorvShots::ReserveAmmoCost(&Stats), Case.Reserve) << Case.Cost;
    }
    EXPECT_EQ(ZorvShots::ActivationAmmoCost(nullptr), 1);
    EXPECT_EQ(ZorvShots::ReserveAmmoCost(nullptr), 1);
    for (const auto& [Path, Type] : std::initializer_list<std::pair<const char*, uint8_t>>{
             {"/Game/Items/WoodItemData.WoodItemData", 0},
             {"/game/items/stoneitemdata.x", 1},
             {"MetalItemData", 2},
             {"/Game/Items/Gold.Gold", 4}})
        EXPECT_EQ(ZorvShots::ResourceTypeForItemPath(Path), Type) << Path;
}

TEST_F(ShotWorld, ShotsSpendFromTheMagazineOrTheReserveStack)
{
    Start({}, 1);
    AZorvInventory* Inventory = Players[0]->WorldInventory.Get();
    ASSERT_NE(Inventory, nullptr);
    {
        SCOPED_TRACE("a magazine weapon: the activation and the report, mirrored into its row");
        const FZorvItemEntry Row = Inventory->Inventory.Add(ItemEntry("WID_Rifle_Auto_T03", 1));
        const auto LoadedInRow = [&] {
            for (const FZorvItemEntry& Entry : Inventory->Inventory.Items)
                if (Entry.ItemGuid == Row.ItemGuid) return Entry.LoadedAmmo;
            return -1;
        };
        PawnOf(0).EquipInventoryItem(Row);
        AZorvWeapon& Rifle = *PawnOf(0).CurrentWeapon;
        ZorvShots::SpendAmmoForShot(StateOf(0), *StateOf(0).AbilitySystemComponent->FindSpec(Rifle.PrimaryAbilitySpecHandle));
        EXPECT_EQ(Rifle.AmmoCount, 0) << "1 goes to 0, not below";
        Rifle.AmmoCount = 2;
        ZorvShots::ConsumeAmmo(PawnOf(0), Rifle);
        EXPECT_EQ(Rifle.AmmoCount, 1);
        EXPECT_EQ(LoadedInRow(), 1);
        Players[0]->bInfiniteAmmo = true;
        ZorvShots::ConsumeAmmo(PawnOf(0), Rifle);
        EXPECT_EQ(Rifle.AmmoCount, 0) << "infinite ammunition spares only the reserve";
        ZorvShots::ConsumeAmmo(PawnOf(0), Rifle);
        EXPECT_EQ(Rifle.AmmoCount, 0) << "an empty magazine costs nothing";
        Players[0]->bInfiniteAmmo = false;
    }
    {
        SCOPED_TRACE("a weapon without a magazine: from its ammunition stack, the row removed when it runs out");
        FZorvItemEntry Rockets;
        Rockets.ItemDefinition = UAssetRegistry::GetOrCreate("/Game/Orvane/Items/Ammo/AmmoDataRockets.AmmoDataRockets");
        Rockets.Count = 2;
        // The match's starting loadout may hold rockets: the stack is the test's own.
        std::erase_if(Inventory->Inventory.Items,
                      [&](const FZorvItemEntry& Row) { return Row.ItemDefinition == Rockets.ItemDefinition; });
        Inventory->Inventory.Add(Rockets);
        AZorvWeapon& Charge = *PawnOf(0).CurrentWeapon;
        Charge.WeaponData =
            UAssetRegistry::GetOrCreate("/Game/Orvane/Items/Weapons/WID_Explosive_Vorel_Charge.WID_Explosive_Vorel_Charge");
        ASSERT_EQ(ZorvWeaponActorClasses::ClipSizeFor(Charge.WeaponData), 0);
        ASSERT_EQ(ZorvWeaponActorClasses::AmmoItemFor(Charge.WeaponData), Rockets.ItemDefinition);
        ASSERT_EQ(ZorvShots::ReserveAmmoCost(ZorvWeaponStats::For("WID_Explosive_Vorel_Charge")), 1);
        const auto RocketsLeft = [&]() -> int32_t {
            for (const FZorvItemEntry& Row : Inventory->Inventory.Items)
                if (Row.ItemDefinition == Rockets.ItemDefinition) return Row.Count;
            return -1;
        };
        Players[0]->bInfiniteAmmo = true;
        ZorvShots::ConsumeAmmo(PawnOf(0), Charge);
        EXPECT_EQ(RocketsLeft(), 2);
        Players[0]->bInfiniteAmmo = false;
        ZorvShots::ConsumeAmmo(PawnOf(0), Charge);
        EXPECT_EQ(RocketsLeft(), 1);
        ZorvShots::ConsumeAmmo(PawnOf(0), Charge);
        EXPECT_EQ(RocketsLeft(), -1);
    }
}

TEST_F(ShotWorld, HarvestingGrantsByWeaponTableAndMultipliers)
{
    Start({}, 1);
    AZorvInventory* Inventory = Players[0]->WorldInventory.Get();
    ASSERT_NE(Inventory, nullptr);
    const auto Wood = [&] {
        int32_t Count = 0;
        for (const FZorvItemEntry& Row : Inventory->Inventory.Items)
            if (Row.ItemDefinition != nullptr && Row.ItemDefinition->Name.ToString() == "WoodItemData") Count += Row.Count;
        return Count;
    };
    const FVector From = PawnOf(0).Location;
    Equip(0, "WID_Harvest_Pickaxe_Default");
    // A wood stem with a harvest row and no max health: its per-hit amount
    // and that amount's multipliers.
    std::string Unhealthy;
    int32_t PerHit = 0;
    for (const FHarvestRowText& Row : HarvestRowData::Rows())
    {
        const std::string Name = std::string(Row.Stem) + "_3";
        const std::optional<ZorvHarvestResources::FResolvedHit> Resolved = ZorvHarvestResources::ResolveHit(Name);
        if (Resolved && Resolved->ResourceItemPath.find("WoodItemData") != std::string_view::npos &&
            !ZorvHarvestResources::MaxHealthFor(Name))
        {
            Unhealthy = "/Game/Vorel/Maps/Foliage/R1.R1:PersistentLevel." + Name;
            PerHit = Resolved->AmountPerHit;
            break;
        }
    }
    ASSERT_FALSE(Unhealthy.empty());
    const struct
    {
        bool bWeak;
        bool bDestroyed;
        int32_t Times;
    } Multipliers[] = {{false, false, 1}, {true, false, 2}, {false, true, 3}, {true, true, 6}};
    for (const auto& Case : Multipliers)
    {
        const int32_t Amount = PerHit * Case.Times;
        FHitResult Hit = HitOnName(Unhealthy, From, From);
        if (Case.bWeak) Hit.PhysMaterialName = ZorvWeakSpots::MaterialPath;
        const int32_t Before = Wood();
        ZorvShots::Harvest(&StateOf(0), Hit, Case.bDestroyed, nullptr);
        EXPECT_EQ(Wood() - Before, Amount) << Case.bWeak << Case.bDestroyed;
    }
    {
        SCOPED_TRACE("a tree with health: its share of the flat 40");
        const int32_t Before = Wood();
        ZorvShots::Harvest(&StateOf(0), HitOnName("Tree_Oak_02_7", From, From), false, nullptr);
        EXPECT_EQ(Wood() - Before, 1);
    }
    {
        SCOPED_TRACE("a rifle harvests only with HARVEST_ANY_WEAPON");
        Equip(0, "WID_Rifle_Auto_T03");
        int32_t Before = Wood();
        ZorvShots::Harvest(&StateOf(0), HitOnName("Tree_Oak_02_7", From, From), false, nullptr);
        EXPECT_EQ(Wood(), Before);
        World->Options = RErederIzuravi({{"HARVEST_ANY_WEAPON", "1"}});
        ZorvShots::Harvest(&StateOf(0), HitOnName("Tree_Oak_02_7", From, From), false, nullptr);
        EXPECT_GT(Wood(), Before);
    }
    {
        SCOPED_TRACE("a pawn riding the mech holds no melee weapon");
        Equip(0, "WID_Harvest_Pickaxe_Default");
        EXPECT_TRUE(ZorvShots::IsMeleeHeld(&StateOf(0)));
        auto* Mech = World->SpawnActor<AZorvMechVehicle>(GUClassArray::StaticClass<AZorvMechVehicle>());
        PawnOf(0).ReplicatedBasedMovement.MovementBase = Mech;
        EXPECT_FALSE(ZorvShots::IsMeleeHeld(&StateOf(0)));
    }
}

TEST_F(ShotWorld, SceneryBecomesALevelActorOnlyWithDestructibleScenery)
{
    Start({}, 1);
    Equip(0, "WID_Harvest_Pickaxe_Default");
    const FVector From = PawnOf(0).Location;
    const std::string Tree = "/Game/Vorel/Maps/Foliage/R2.R2:PersistentLevel.Tree_Pine_01_9";
    const FGameplayAbilityTargetDataHandle Data = TargetDataOf({HitOnName(Tree, From, From)});
    ZorvShots::ReportTargetData(StateOf(0), &Data, "test", false);
    EXPECT_EQ(World->MapActorRegistry.Find(Tree), nullptr) << "off: nothing is made";

    World->Options = RErederIzuravi({{"DESTRUCTIBLE_SCENERY", "1"}});
    FLogCapture Capture;
    for (int Hit = 0; Hit < 8; ++Hit) ZorvShots::ReportTargetData(StateOf(0), &Data, "test", false);
    auto* Proxy = dynamic_cast<ABuildingActor*>(World->MapActorRegistry.Find(Tree));
    ASSERT_NE(Proxy, nullptr);
    EXPECT_FALSE(Proxy->bPlayerPlaced);
    EXPECT_EQ(Proxy->MaxHealth, 300);
    EXPECT_TRUE(Proxy->bDestroyed) << "eight hits of 40";
    EXPECT_EQ(Capture.CountOf("registered level actor"), 1u) << Capture.Text();
    EXPECT_EQ(Capture.CountOf("DESTRUCTIBLE_SCENERY marked"), 1u) << Capture.Text();

    // A name the resource table does not know and no baked prop answers for.
    const FGameplayAbilityTargetDataHandle Unknown = TargetDataOf({HitOnName("/Game/M.M:PersistentLevel.Statue_1", From, From)});
    ZorvShots::ReportTargetData(StateOf(0), &Unknown, "test", false);
    EXPECT_EQ(World->MapActorRegistry.Find("/Game/M.M:PersistentLevel.Statue_1"), nullptr);
}

TEST_F(ShotWorld, ClientInventedLevelActorsStopAtTheCap)
{
    Start({}, 1);
    for (size_t Index = 0; Index < RpcGates::InventedLevelActorCap; ++Index)
        EXPECT_TRUE(RpcGates::AdmitLevelActorPath(*World, "/Game/M.M:PersistentLevel.Tree_Pine_" + std::to_string(Index), false));
    EXPECT_FALSE(RpcGates::AdmitLevelActorPath(*World, "/Game/M.M:PersistentLevel.Tree_Pine_x", false));
    EXPECT_TRUE(RpcGates::AdmitLevelActorPath(*World, "/Game/M.M:PersistentLevel.TREE_PINE_0", false)) << "one already made";
    EXPECT_TRUE(RpcGates::AdmitLevelActorPath(*World, "/Game/M.M:PersistentLevel.Tree_Pine_y", true)) << "known to the content";
}

TEST_F(ShotWorld, OnlookerMontagesFollowActivationReleaseEndAndCancel)
{
    Start({}, 1);
    // An ability with a wind-up and a release montage.
    const FAbilityMontageRow* WithRelease = nullptr;
    for (size_t Index = 0; Index < GAbilityMontageRowCount && WithRelease == nullptr; ++Index)
        if (ZorvAbilityMontages::OnRelease(ZorvAbilityMontages::ForName(GAbilityMontageRows[Index].Ability)))
            WithRelease = &GAbilityMontageRows[Index];
    ASSERT_NE(WithRelease, nullptr);
    const std::string Name(WithRelease->Ability);
    UZorvAbilitySystemComponent& Component = *StateOf(0).AbilitySystemComponent;
    const auto Grant = [&] {
        return UZorvAbilitySystemComponent::GrantAbility(
            Component, UAssetRegistry::GetOrCreate("/Game/A/" + Name + ".Default__" + Name + "_C"), nullptr, -1, false);
    };
    const FGameplayAbilitySpec First = Grant();
    const FGameplayAbilitySpec Second = Grant();
    APawn& Pawn = PawnOf(0);

    ZorvOnlookerMontages::PlayActivationMontage(&Pawn, First);
    EXPECT_EQ(Pawn.PendingReleaseHandle, First.Handle);
    EXPECT_FLOAT_EQ(Pawn.RepAnimMontageInfo.BlendTime, 0.15f) << "a wind-up";
    EXPECT_FALSE(Pawn.RepAnimMontageInfo.IsStopped);
    ZorvOnlookerMontages::PlayActivationMontage(&Pawn, Second);
    EXPECT_EQ(Pawn.PendingReleaseHandle, Second.Handle) << "the second activation overwrites";
    const bool ForcePlay = Pawn.RepAnimMontageInfo.ForcePlayBit;
    ZorvOnlookerMontages::PlayReleaseMontage(StateOf(0), First.Handle);
    EXPECT_EQ(Pawn.RepAnimMontageInfo.ForcePlayBit, ForcePlay) << "no release for the first";

    ZorvAbilityCommands::OnAbilityEndReported(StateOf(0), Second.Handle, "ServerEndAbility");
    EXPECT_FALSE(Pawn.RepAnimMontageInfo.IsStopped) << "an end keeps it playing";
    EXPECT_EQ(Pawn.PendingReleaseHandle, Second.Handle);
    ZorvOnlookerMontages::PlayReleaseMontage(StateOf(0), Second.Handle);
    EXPECT_FLOAT_EQ(Pawn.RepAnimMontageInfo.BlendTime, 0.05f);
    EXPECT_EQ(Pawn.PendingReleaseHandle, -1);

    ZorvOnlookerMontages::PlayActivationMontage(&Pawn, First);
    ZorvAbilityCommands::OnAbilityEndReported(StateOf(0), First.Handle, "ServerCancelAbility");
    EXPECT_TRUE(Pawn.RepAnimMontageInfo.IsStopped) << "a cancel stops it";
    EXPECT_EQ(Pawn.PendingReleaseHandle, -1);

    ZorvOnlookerMontages::PlayAbilityMontage(Pawn, "/Game/Animation/PlayerMeleeCombo.PlayerMeleeCombo", 0.1f);
    Pawn.PendingReleaseHandle = First.Handle;
    ZorvAbilityCommands::OnAbilityEndReported(StateOf(0), First.Handle, "ServerEndAbility");
    EXPECT_TRUE(Pawn.RepAnimMontageInfo.IsStopped) << "a melee combo stops at its end";
}

TEST_F(ShotWorld, ActivationsConfirmOnlyGrantedHandlesAndStoreTheirKey)
{
    Start({}, 1);
    const AZorvWeapon& Rifle = Equip(0, "WID_Rifle_Auto_T03", 30);
    UZorvAbilitySystemComponent& Component = *StateOf(0).AbilitySystemComponent;
    const FRpcDef& Plain = NativeRpcHandlers::AbilitySystemComponentRpcs().at("ServerTryActivateAbility");
    const FRpcDef& WithEvent = NativeRpcHandlers::AbilitySystemComponentRpcs().at("ServerTryActivateAbilityWithEventData");
    {
        SCOPED_TRACE("an unknown handle");
        FRpcArgs Args(3);
        Args[0] = int32_t(777777);
        FLogCapture Capture;
        Plain.Handler(Plain, StateOf(0), Args);
        EXPECT_TRUE(Capture.Contains("ServerTryActivateAbility for unknown spec handle 777777, ignoring"));
    }
    {
        SCOPED_TRACE("no key: an empty one is stored");
        FRpcArgs Args(3);
        Args[0] = Rifle.PrimaryAbilitySpecHandle;
        Plain.Handler(Plain, StateOf(0), Args);
        ASSERT_NE(Component.FindSpec(Rifle.PrimaryAbilitySpecHandle), nullptr);
        EXPECT_EQ(Component.FindSpec(Rifle.PrimaryAbilitySpecHandle)->ActivationPredictionKey,
                  std::optional<FPredictionKey>(FPredictionKey{}));
        EXPECT_EQ(Rifle.AmmoCount, 29) << "the activation spends";
    }
    {
        SCOPED_TRACE("event data with ABILITY_EVENT_CONFIRM off still stores its key");
        World->Options = RErederIzuravi({{"ABILITY_EVENT_CONFIRM", "0"}});
        // An ability granted beside the rifle's fire, so that nothing is spent.
        const int32_t Other = UZorvAbilitySystemComponent::GrantAbility(
                                  Component, UAssetRegistry::GetOrCreate("/Game/A/GA_Ranged_Aim.Default__GA_Ranged_Aim_C"),
                                  PawnOf(0).CurrentWeapon.Get(), -1, false)
                                  .Handle;
        FRpcArgs Args(4);
        Args[0] = Other;
        Args[2] = FPredictionKey{4, 0, false, true};
        FLogCapture Capture;
        WithEvent.Handler(WithEvent, StateOf(0), Args);
        ASSERT_NE(Component.FindSpec(Other), nullptr);
        EXPECT_EQ(Component.FindSpec(Other)->ActivationPredictionKey,
                  std::optional<FPredictionKey>(FPredictionKey{4, 0, false, true}));
        EXPECT_TRUE(Capture.Contains("EventTag=(none)")) << Capture.Text();
    }
    {
        SCOPED_TRACE("a building actor's component: confirmed without routing");
        auto* Piece = World->SpawnActor<ABuildingActor>(GUClassArray::StaticClass<ABuildingActor>());
        UZorvAbilitySystemComponent* Own = Piece->EnsureAbilitySystemComponent(false);
        ASSERT_NE(Own, nullptr);
        const FGameplayAbilitySpec Spec = UZorvAbilitySystemComponent::GrantAbility(*Own, nullptr, nullptr, -1, false);
        FRpcArgs Args(3);
        Args[0] = Spec.Handle;
        Args[2] = FPredictionKey{2, 0, false, true};
        Plain.Handler(Plain, *Piece, Args);
        EXPECT_EQ(Own->FindSpec(Spec.Handle)->ActivationPredictionKey,
                  std::optional<FPredictionKey>(FPredictionKey{2, 0, false, true}));
        EXPECT_TRUE(ZorvAbilityCommands::AbilitiesOf(Piece).bFound);
    }
    {
        SCOPED_TRACE("a batch without its send bit, and a player state without a pawn");
        const FRpcDef& Batch = NativeRpcHandlers::AbilitySystemComponentRpcs().at("ServerAbilityRPCBatch");
        FRpcArgs Args(1);
        FLogCapture Capture;
        Batch.Handler(Batch, StateOf(0), Args);
        EXPECT_TRUE(Capture.Contains("ServerAbilityRPCBatch arrived with its send bit clear")) << Capture.Text();
        APawn* Pawn = Players[0]->Pawn.Get();
        Players[0]->UnPossess();
        const FGameplayAbilityTargetDataHandle Empty;
        ZorvShots::OnShotReported(StateOf(0), Rifle.PrimaryAbilitySpecHandle, &Empty, "ServerAbilityRPCBatch", nullptr);
        EXPECT_TRUE(Capture.Contains("- no pawn reachable from")) << Capture.Text();
        Players[0]->Possess(Pawn);
    }
}

} // namespace
