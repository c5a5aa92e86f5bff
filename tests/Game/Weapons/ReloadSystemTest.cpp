// The server's reload on one world without a net driver: reload times and
// their override, timed and shell-by-shell loading, the ammunition sources,
// the client's own end, interruptions and cancellations.

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/AssetRegistry.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Core/ObjectGlobals.h"
#include "Data/ReloadMontageRows.h"
#include "Game/Items/WeaponActorClasses.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Weapons/ReloadSystem.h"
#include "Game/Weapons/WeaponReloadMontages.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"

#include "TestKit/WorldTestKit.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace vorel;
using namespace vorel::test;

namespace
{

using R = ZorvReloadSystem;

// A timed rifle (1 s, 10 rounds), a shell-by-shell one (clip 5, one per
// insert), a weapon that is its own ammunition, one with infinite
// ammunition and one without a stats row.
constexpr std::string_view TimedRifle = "WID_Assault_Vorel_Common";
constexpr std::string_view ShellRifle = "WID_Assault_Auto_Common";
constexpr std::string_view SelfAmmo = "WID_Orvane_BadgerBangsNew";
constexpr std::string_view Minigun = "WID_Special_Vorel_Minigun";
constexpr std::string_view Unstatted = "WID_Sniper_Heavy_Crag";

std::string WeaponPath(std::string_view Name)
{
    const std::string Folder = Name == SelfAmmo ? "/Game/Orvane/Items/Weapons/Prototype/Badger_Bangs/"
                                                : "/Game/Orvane/Items/Weapons/";
    return Folder + std::string(Name) + "." + std::string(Name);
}

struct FReloadRig
{
    std::unique_ptr<UWorld> World;
    APlayerController* Controller = nullptr;
    APlayerState* State = nullptr;
    APawn* Pawn = nullptr;
    AZorvInventory* Inventory = nullptr;

    explicit FReloadRig(std::initializer_list<FSettingPair> Settings = {}) : World(MakeWorldForTest(Settings))
    {
        Controller = World->SpawnActor<APlayerController>(GUClassArray::StaticClass<APlayerController>());
        State = World->SpawnActor<APlayerState>(GUClassArray::StaticClass<APlayerState>());
        State->AbilitySystemComponent = UObjectGlobals::NewObject<UZorvAbilitySystemComponent>(
            State, GUClassArray::StaticClass<UZorvAbilitySystemComponent>());
        Controller->PlayerState = State;
        State->Owner = Controller;
        Inventory = World->SpawnActor<AZorvInventory>(GUClassArray::StaticClass<AZorvInventory>());
        Controller->WorldInventory = Inventory;
        Pawn = World->SpawnActor<APawn>(GUClassArray::StaticClass<APawn>());
        Controller->Possess(Pawn);
    }

    // Puts the weapon in the inventory (Count as given) and equips it.
    AZorvWeapon& Equip(std::string_view Name, int32_t Loaded, int32_t Count = 1)
    {
        FZorvItemEntry Entry;
        Entry.ItemDefinition = UAssetRegistry::GetOrCreate(WeaponPath(Name));
        Entry.LoadedAmmo = Loaded;
        Entry.Count = Count;
        Inventory->Inventory.Items.push_back(Entry);
        Pawn->EquipInventoryItem(Entry);
        AZorvWeapon* Weapon = Pawn->CurrentWeapon.Get();
        EXPECT_NE(Weapon, nullptr) << Name;
        return *Weapon;
    }

    FZorvItemEntry& AddAmmoFor(const AZorvWeapon& Weapon, int32_t Count)
    {
        FZorvItemEntry Entry;
        Entry.ItemDefinition = ZorvWeaponActorClasses::AmmoItemFor(Weapon.WeaponData);
        EXPECT_NE(Entry.ItemDefinition, nullptr);
        Entry.Count = Count;
        Inventory->Inventory.Items.push_back(Entry);
        return Inventory->Inventory.Items.back();
    }

    const FZorvItemEntry* AmmoEntryOf(const AZorvWeapon& Weapon) const
    {
        const UObject* Ammo = ZorvWeaponActorClasses::AmmoItemFor(Weapon.WeaponData);
        for (const FZorvItemEntry& Entry : Inventory->Inventory.Items)
            if (Entry.ItemDefinition == Ammo) return &Entry;
        return nullptr;
    }

    const FZorvItemEntry& OwnEntryOf(const AZorvWeapon& Weapon) const
    {
        for (const FZorvItemEntry& Entry : Inventory->Inventory.Items)
            if (Entry.ItemGuid == Weapon.ItemEntryGuid) return Entry;
        throw std::runtime_error("the weapon has no entry");
    }

    void At(float Now)
    {
        World->TimeSeconds = Now;
        R::Tick(*World, Now);
    }

    bool Running(const AZorvWeapon& Weapon) { return World->GetSubsystem<R::FState>().Find(Weapon) != nullptr; }
};

const FPredictionKey Key{5, 0, false, true};

TEST(ReloadSystem, ReloadSecondsOverrideLoadsAtOnceWhenNotPositive)
{
    struct FCase
    {
        const char* Value;
        bool bAtOnce;
    };
    for (const FCase Case : {FCase{"0", true}, FCase{"-1", true}, FCase{"", true}, FCase{"soon", true},
                             FCase{"0.5", false}})
    {
        FReloadRig Rig({{"RELOAD_SECONDS", Case.Value}});
        AZorvWeapon& Weapon = Rig.Equip(TimedRifle, 2);
        Rig.AddAmmoFor(Weapon, 50);
        FLogCapture Capture;
        R::Begin(*Rig.Pawn, Weapon, "ServerTryActivateAbility", &Key);
        EXPECT_EQ(Weapon.AmmoCount, Case.bAtOnce ? 10 : 2) << Case.Value;
        EXPECT_EQ(Rig.Running(Weapon), !Case.bAtOnce) << Case.Value;
        EXPECT_EQ(Weapon.bIsReloadingWeapon, !Case.bAtOnce) << Case.Value;
        if (Case.bAtOnce)
        {
            EXPECT_TRUE(Capture.Contains("(instantly (RELOAD_SECONDS=0))")) << Capture.Text();
        }
        if (!Case.bAtOnce)
        {
            EXPECT_EQ(R::ReloadSeconds(*Rig.World, Weapon), 0.5f);
            Rig.At(0.49f);
            EXPECT_EQ(Weapon.AmmoCount, 2);
            Rig.At(0.5f);
            EXPECT_EQ(Weapon.AmmoCount, 10);
            EXPECT_FALSE(Weapon.bIsReloadingWeapon);
        }
    }
}

TEST(ReloadSystem, AWeaponWithoutAStatsRowLoadsAtOnceUnlessOverridden)
{
    {
        FReloadRig Rig;
        AZorvWeapon& Weapon = Rig.Equip(Unstatted, 1);
        FLogCapture Capture;
        EXPECT_EQ(R::ReloadSeconds(*Rig.World, Weapon), 0.0f);
        EXPECT_TRUE(Capture.Contains("ZorvReloadSystem: 'WID_Sniper_Heavy_Crag' has no row in the weapon stat "
                                     "table, so its reload time is unknown"))
            << Capture.Text();
    }
    FReloadRig Rig({{"RELOAD_SECONDS", "0.5"}});
    EXPECT_EQ(R::ReloadSeconds(*Rig.World, Rig.Equip(Unstatted, 1)), 0.5f);
}

TEST(ReloadSystem, TimedReloadLoadsAllAtTheEndFromTheReserve)
{
    FReloadRig Rig;
    AZorvWeapon& Weapon = Rig.Equip(TimedRifle, 3);
    Rig.AddAmmoFor(Weapon, 4);
    Rig.At(10.0f);
    R::Begin(*Rig.Pawn, Weapon, "ServerTryActivateAbility", &Key);
    ASSERT_TRUE(Rig.Running(Weapon));
    EXPECT_TRUE(Weapon.bIsReloadingWeapon);
    const R::FReload Recorded = *Rig.World->GetSubsystem<R::FState>().Find(Weapon);
    EXPECT_EQ(Recorded.DueAt, 11.0f);
    EXPECT_EQ(Recorded.ShellInterval, 0.0f);
    EXPECT_EQ(Recorded.Shells, 0);
    // The montage of the weapon's actor class plays.
    ASSERT_NE(Rig.Pawn->RepAnimMontageInfo.AnimMontage, nullptr);
    EXPECT_FALSE(Rig.Pawn->RepAnimMontageInfo.IsStopped);
    EXPECT_EQ(Rig.Pawn->RepAnimMontageInfo.BlendTime, 0.1f);

    Rig.At(10.5f);
    EXPECT_EQ(Weapon.AmmoCount, 3);
    // A second activation while one runs changes nothing.
    R::Begin(*Rig.Pawn, Weapon, "ServerTryActivateAbility", &Key);
    EXPECT_EQ(Rig.World->GetSubsystem<R::FState>().Find(Weapon)->DueAt, 11.0f);
    // A timed reload ignores a shot.
    R::Interrupt(*Rig.Pawn, Weapon);
    EXPECT_TRUE(Rig.Running(Weapon));

    Rig.At(11.0f);
    EXPECT_FALSE(Rig.Running(Weapon));
    EXPECT_FALSE(Weapon.bIsReloadingWeapon);
    EXPECT_TRUE(Rig.Pawn->RepAnimMontageInfo.IsStopped) << "the reload montage stops with the reload";
    EXPECT_EQ(Rig.Pawn->ReloadMontageTime, 11.0f);
    EXPECT_EQ(Weapon.AmmoCount, 7) << "only four were left";
    EXPECT_EQ(Rig.AmmoEntryOf(Weapon), nullptr) << "the spent reserve row goes";
    EXPECT_EQ(Rig.OwnEntryOf(Weapon).LoadedAmmo, 7);
}

TEST(ReloadSystem, ShellByShellPutsOneInsertInPerIntervalUntilTheReserveEnds)
{
    // ReloadTime 5 over a clip of 5, one round per insert: one a second.
    FReloadRig Rig({{"RELOAD_SECONDS", "5"}});
    AZorvWeapon& Weapon = Rig.Equip(ShellRifle, 0);
    Rig.AddAmmoFor(Weapon, 2);
    FLogCapture Capture;
    R::Begin(*Rig.Pawn, Weapon, "ServerTryActivateAbility", &Key);
    EXPECT_TRUE(Capture.Contains("SHELL BY SHELL - 1 every 1.00s (ReloadTime 5.00 / ClipSize 5).")) << Capture.Text();
    Rig.At(0.99f);
    EXPECT_EQ(Weapon.AmmoCount, 0);
    // A long tick still puts in one insert only.
    Rig.At(1.5f);
    EXPECT_EQ(Weapon.AmmoCount, 1);
    EXPECT_EQ(Rig.World->GetSubsystem<R::FState>().Find(Weapon)->DueAt, 2.0f) << "from the due time, not from now";
    Rig.At(2.0f);
    EXPECT_EQ(Weapon.AmmoCount, 2);
    EXPECT_FALSE(Rig.Running(Weapon)) << "the reserve is empty after the second insert";
    EXPECT_FALSE(Weapon.bIsReloadingWeapon);
}

TEST(ReloadSystem, FiringMidShellByShellKeepsTheInserts)
{
    FReloadRig Rig({{"RELOAD_SECONDS", "5"}});
    AZorvWeapon& Weapon = Rig.Equip(ShellRifle, 0);
    Rig.AddAmmoFor(Weapon, 30);
    R::Begin(*Rig.Pawn, Weapon, "ServerTryActivateAbility", &Key);
    Rig.At(1.0f);
    Rig.At(2.0f);
    ASSERT_EQ(Weapon.AmmoCount, 2);
    FLogCapture Capture;
    R::Interrupt(*Rig.Pawn, Weapon);
    EXPECT_FALSE(Rig.Running(Weapon));
    EXPECT_FALSE(Weapon.bIsReloadingWeapon);
    EXPECT_EQ(Weapon.AmmoCount, 2);
    EXPECT_TRUE(Capture.Contains("fired mid-reload - stopped at 2 round(s), keeping the shells already loaded."));
    Rig.At(3.0f);
    EXPECT_EQ(Weapon.AmmoCount, 2);
}

TEST(ReloadSystem, TheClientsOwnEndLoadsOnlyNearTheReloadTime)
{
    // A 5 s timed reload: a client that ends it loads in full from 4.5 s on,
    // nothing before; a short reload keeps the 0.25 s floor.
    struct FCase
    {
        const char* Seconds;
        float EndAfter;
        bool bLoads;
    };
    for (const FCase Case : {FCase{"5", 0.3f, false}, FCase{"5", 4.4f, false}, FCase{"5", 4.5f, true},
                             FCase{"0.5", 0.2f, false}, FCase{"0.5", 0.3f, true}})
    {
        FReloadRig Rig({{"RELOAD_SECONDS", Case.Seconds}});
        AZorvWeapon& Weapon = Rig.Equip(TimedRifle, 1);
        Rig.AddAmmoFor(Weapon, 50);
        R::Begin(*Rig.Pawn, Weapon, "ServerTryActivateAbility", &Key);
        Rig.World->TimeSeconds = Case.EndAfter;
        FLogCapture Capture;
        R::OnClientEnded(*Rig.State, Weapon.ReloadAbilitySpecHandle + 1);
        EXPECT_TRUE(Rig.Running(Weapon)) << "another ability's end leaves the reload";
        R::OnClientEnded(*Rig.State, Weapon.ReloadAbilitySpecHandle);
        EXPECT_FALSE(Rig.Running(Weapon));
        EXPECT_FALSE(Weapon.bIsReloadingWeapon);
        EXPECT_EQ(Weapon.AmmoCount, Case.bLoads ? 10 : 1) << Case.Seconds << " ended after " << Case.EndAfter;
        EXPECT_EQ(Capture.Contains("- too early, not refilled."), !Case.bLoads) << Capture.Text();
        EXPECT_FALSE(Capture.Contains("ClientEndAbility")) << "the client ended it itself";
    }
}

TEST(ReloadSystem, TheClientsEndOfAShellByShellReloadKeepsTheInserts)
{
    FReloadRig Rig({{"RELOAD_SECONDS", "5"}});
    AZorvWeapon& Weapon = Rig.Equip(ShellRifle, 0);
    Rig.AddAmmoFor(Weapon, 30);
    R::Begin(*Rig.Pawn, Weapon, "ServerTryActivateAbility", &Key);
    Rig.At(1.0f);
    Rig.World->TimeSeconds = 1.5f;
    R::OnClientEnded(*Rig.State, Weapon.ReloadAbilitySpecHandle);
    EXPECT_EQ(Weapon.AmmoCount, 1);
    EXPECT_FALSE(Rig.Running(Weapon));
}

TEST(ReloadSystem, AmmunitionSources)
{
    {
        // Its own ammunition: at most the stack less what is loaded, and the
        // stack stays as it is.
        FReloadRig Rig({{"RELOAD_SECONDS", "0"}});
        AZorvWeapon& Weapon = Rig.Equip(SelfAmmo, 1, 3);
        R::Begin(*Rig.Pawn, Weapon, "test", &Key);
        EXPECT_EQ(Weapon.AmmoCount, 3);
        EXPECT_EQ(Rig.OwnEntryOf(Weapon).Count, 3);
        EXPECT_EQ(Rig.OwnEntryOf(Weapon).LoadedAmmo, 3);
        std::string Why;
        EXPECT_FALSE(R::CanLoad(*Rig.Pawn, Weapon, Why));
        EXPECT_EQ(Why, "every one left in the stack is already loaded");
    }
    {
        // Infinite ammunition: a full magazine and no row touched.
        FReloadRig Rig({{"RELOAD_SECONDS", "0"}});
        AZorvWeapon& Weapon = Rig.Equip(Minigun, 10);
        const size_t Rows = Rig.Inventory->Inventory.Items.size();
        R::Begin(*Rig.Pawn, Weapon, "test", &Key);
        EXPECT_EQ(Weapon.AmmoCount, 1000000);
        EXPECT_EQ(Rig.Inventory->Inventory.Items.size(), Rows);
    }
    EXPECT_TRUE(R::IsInfiniteAmmo(UAssetRegistry::GetOrCreate("/Game/Ammo/AMMOINFINITE_X.AMMOINFINITE_X")));
    EXPECT_TRUE(R::IsInfiniteAmmo(UAssetRegistry::GetOrCreate("/Game/Ammo/AmmoInfinite.AmmoInfinite")));
    EXPECT_FALSE(R::IsInfiniteAmmo(UAssetRegistry::GetOrCreate("/Game/Ammo/AmmoInfinit.AmmoInfinit")));
    EXPECT_FALSE(R::IsInfiniteAmmo(UAssetRegistry::GetOrCreate("/Game/Ammo/AmmoDataShells.AmmoDataShells")));
    EXPECT_FALSE(R::IsInfiniteAmmo(nullptr));
}

TEST(ReloadSystem, CanLoadSaysWhyNot)
{
    FReloadRig Rig;
    AZorvWeapon& Weapon = Rig.Equip(TimedRifle, 10);
    std::string Why;
    EXPECT_FALSE(R::CanLoad(*Rig.Pawn, Weapon, Why));
    EXPECT_EQ(Why, "its magazine is already full");
    Weapon.AmmoCount = 4;
    EXPECT_FALSE(R::CanLoad(*Rig.Pawn, Weapon, Why));
    EXPECT_EQ(Why, "there is no AmmoDataBulletsMedium left in the inventory");
    Rig.AddAmmoFor(Weapon, 1);
    EXPECT_TRUE(R::CanLoad(*Rig.Pawn, Weapon, Why));
    EXPECT_EQ(Why, "");
    Rig.Controller->WorldInventory = nullptr;
    EXPECT_FALSE(R::CanLoad(*Rig.Pawn, Weapon, Why));
    EXPECT_EQ(Why, "its holder has no inventory");

    // A reload that cannot load ends at once and starts nothing.
    FReloadRig Empty;
    AZorvWeapon& Dry = Empty.Equip(TimedRifle, 2);
    FLogCapture Capture;
    R::Begin(*Empty.Pawn, Dry, "ServerTryActivateAbility", nullptr);
    EXPECT_FALSE(Empty.Running(Dry));
    EXPECT_FALSE(Dry.bIsReloadingWeapon);
    EXPECT_TRUE(Capture.Contains("ServerTryActivateAbility - " + Dry.Name.ToString() + " is not reloading: there is no"));
    EXPECT_TRUE(Capture.Contains("no prediction key was captured for"));
}

TEST(ReloadSystem, PuttingTheWeaponAwayCancelsAtTheNextTick)
{
    FReloadRig Rig;
    AZorvWeapon& Weapon = Rig.Equip(TimedRifle, 1);
    Rig.AddAmmoFor(Weapon, 50);
    R::Begin(*Rig.Pawn, Weapon, "ServerTryActivateAbility", &Key);
    const std::string Name = Weapon.Name.ToString();
    Rig.Pawn->CurrentWeapon = nullptr;
    FLogCapture Capture;
    Rig.At(0.1f);
    EXPECT_TRUE(Capture.Contains("ZorvReloadSystem: " + Name +
                                 "'s reload was cancelled - the weapon was put away or its holder is gone."))
        << Capture.Text();
    EXPECT_FALSE(Rig.Running(Weapon));
    EXPECT_EQ(Weapon.AmmoCount, 1);
    // A weapon the pawn does not hold never starts a reload.
    R::Begin(*Rig.Pawn, Weapon, "ServerTryActivateAbility", &Key);
    EXPECT_FALSE(Rig.Running(Weapon));
}

TEST(ReloadSystem, MontageTable)
{
    EXPECT_EQ(ZorvWeaponReloadMontages::Count(), 60u);
    // Sixty classes share forty montages, and every row's montage is what
    // its class looks up.
    std::set<std::string> Montages;
    for (size_t Index = 0; Index < GReloadMontageRowsCount; ++Index)
    {
        Montages.insert(GReloadMontageRows[Index].MontagePath);
        EXPECT_EQ(ZorvWeaponReloadMontages::For(GReloadMontageRows[Index].ClassPath),
                  std::optional<std::string_view>(GReloadMontageRows[Index].MontagePath))
            << GReloadMontageRows[Index].ClassPath;
    }
    EXPECT_EQ(Montages.size(), 40u);
    const auto Rifle = ZorvWeaponReloadMontages::For(
        "/game/orvane/weapons/blueprints/bp_orv_rifle_auto.BP_ORV_RIFLE_AUTO_C");
    ASSERT_TRUE(Rifle);
    EXPECT_EQ(*Rifle, "/Game/Orvane/Animation/Montages/Reload/AM_Reload_Rifle_Auto.AM_Reload_Rifle_Auto");
    EXPECT_FALSE(ZorvWeaponReloadMontages::For(std::nullopt));
    EXPECT_FALSE(ZorvWeaponReloadMontages::For("/Game/Nothing.Nothing_C"));
}

} // namespace
