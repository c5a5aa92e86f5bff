// The weapons the vehicles' seats hand their riders: the table, the rows a
// seat gives and takes back, what the rider held before, and the magazine of
// a weapon the magazine table does not list.

#include "VehicleTestWorld.h"

#include "Core/AssetRegistry.h"
#include "Core/Log.h"
#include "Game/Items/WeaponActorClasses.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Vehicles/VehicleSystem.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vorel::test
{
namespace
{

using VS = ZorvVehicleSystem;

constexpr std::string_view FerretPath = "/Game/Orvane/Items/Weapons/Ferret_Weapon.Ferret_Weapon";
constexpr std::string_view CannonPath = "/Game/Orvane/Items/Weapons/Vehicles/ShipCannon_Weapon.ShipCannon_Weapon";
constexpr std::string_view InCannonPath =
    "/Game/Orvane/Items/Weapons/Vehicles/ShipCannon_Weapon_InCannon.ShipCannon_Weapon_InCannon";
constexpr std::string_view HookPath = "/Game/Orvane/Items/Weapons/Vehicles/WID_Octopus_Weapon.WID_Octopus_Weapon";
constexpr std::string_view RiflePath = "/Game/Orvane/Items/Weapons/WID_Assault_Auto_Common.WID_Assault_Auto_Common";
constexpr std::string_view SniperPath = "/Game/Orvane/Items/Weapons/WID_Sniper_Vorel_Bolt.WID_Sniper_Vorel_Bolt";
constexpr FVector Yard{36256.0f, -25600.0f, 1950.0f};

class SeatWeapons : public FVehicleWorld
{
protected:
    APlayerController* Rider = nullptr;
    APawn* Pawn = nullptr;
    AZorvInventory* Inventory = nullptr;

    void Begin()
    {
        Start();
        Rider = AddPlayer(1, FVector{Yard.X + 300.0f, Yard.Y, Yard.Z});
        Pawn = Rider->Pawn.Get();
        Inventory = Rider->WorldInventory.Get();
        ASSERT_NE(Inventory, nullptr);
        // Nothing carried: no ammunition of any kind either.
        Inventory->Inventory.Items.clear();
        Inventory->Inventory.MarkArrayDirty();
    }

    // A weapon row the rider carries, held in its hands.
    FGuid HoldRifle()
    {
        const FZorvItemEntry& Row = Inventory->Inventory.Add(ZorvWeaponActorClasses::WorldLootEntry(RiflePath, 1));
        const FGuid Guid = Row.ItemGuid;
        Pawn->EquipInventoryItem(Row);
        return Guid;
    }

    std::vector<const FZorvItemEntry*> RowsOf(std::string_view Path) const
    {
        const UObject* Definition = UAssetRegistry::GetOrCreate(Path);
        std::vector<const FZorvItemEntry*> Out;
        for (const FZorvItemEntry& Row : Inventory->Inventory.Items)
            if (Row.ItemDefinition == Definition) Out.push_back(&Row);
        return Out;
    }

    const UObject* Held() const
    {
        const AZorvWeapon* Weapon = Pawn->CurrentWeapon.Get();
        return Weapon != nullptr && !Weapon->bActorIsBeingDestroyed ? Weapon->WeaponData : nullptr;
    }

    size_t Records() const { return World->GetSubsystem<VS::FState>().HeldWeapons.size(); }
};

TEST_F(SeatWeapons, TheTableByClassAndSeat)
{
    Begin();
    struct FCase
    {
        size_t Class;
        uint8_t Seat;
        std::optional<std::string_view> Path;
    };
    const FCase Cases[] = {
        {Biplane, 0, FerretPath}, {Biplane, 1, std::nullopt},  {Ball, 0, HookPath},
        {PushCannon, 0, CannonPath}, {PushCannon, 1, InCannonPath}, {PushCannon, 2, std::nullopt},
        {GolfCart, 0, std::nullopt}, {Quad, 3, std::nullopt},
    };
    float X = Yard.X;
    for (const FCase& Case : Cases)
    {
        AZorvOrvaneVehicle* Car = Vehicle(Case.Class, FVector{X += 600.0f, Yard.Y + 2000.0f, Yard.Z});
        const std::optional<std::string> Path = VS::SeatWeaponFor(*Car, Case.Seat);
        EXPECT_EQ(Path.has_value(), Case.Path.has_value()) << Case.Class << "/" << int(Case.Seat);
        if (Path && Case.Path)
        {
            EXPECT_EQ(*Path, *Case.Path);
        }
    }
}

TEST_F(SeatWeapons, ThePilotGetsTheGunWithAReserveAndLeavingGivesTheRifleBack)
{
    Begin();
    const FGuid Rifle = HoldRifle();
    AZorvOrvaneVehicle* Plane = Vehicle(Biplane, Yard);
    FLogCapture Log;
    VS::Board(*Rider, *Pawn, *Plane);
    const UObject* Ferret = UAssetRegistry::GetOrCreate(FerretPath);
    const UObject* Ammo = ZorvWeaponActorClasses::AmmoItemFor(Ferret);
    ASSERT_NE(Ammo, nullptr);
    ASSERT_EQ(RowsOf(FerretPath).size(), 1u);
    EXPECT_EQ(RowsOf(FerretPath)[0]->LoadedAmmo, ZorvWeaponActorClasses::ClipSizeFor(Ferret));
    EXPECT_GT(RowsOf(FerretPath)[0]->LoadedAmmo, 0);
    size_t Reserve = 0;
    for (const FZorvItemEntry& Row : Inventory->Inventory.Items)
        if (Row.ItemDefinition == Ammo)
        {
            ++Reserve;
            EXPECT_EQ(Row.Count, 999);
        }
    EXPECT_EQ(Reserve, 1u);
    EXPECT_EQ(Held(), Ferret);
    EXPECT_EQ(Pawn->CurrentWeapon->MountedWeaponInfoRepped.HostVehicleCachedActor.Get(), Plane);
    EXPECT_EQ(Pawn->CurrentWeapon->MountedWeaponInfoRepped.HostVehicleSeatIndexCached, 0);
    EXPECT_TRUE(Log.Contains(" took seat 0's weapon Ferret_Weapon on " + Plane->Name.ToString()));
    EXPECT_TRUE(Log.Contains("to reload it with - without a reserve row the client refuses to start a reload."));

    VS::Exit(*Pawn, *Plane, "asked");
    EXPECT_TRUE(RowsOf(FerretPath).empty());
    EXPECT_TRUE(std::none_of(Inventory->Inventory.Items.begin(), Inventory->Inventory.Items.end(),
                             [&](const FZorvItemEntry& Row) { return Row.ItemDefinition == Ammo; }));
    ASSERT_NE(Pawn->CurrentWeapon.Get(), nullptr);
    EXPECT_EQ(Pawn->CurrentWeapon->ItemEntryGuid, Rifle);
    EXPECT_EQ(Records(), 0u);
    EXPECT_TRUE(Log.Contains(" put the seat weapon away - back to WID_Assault_Auto_Common"));

    // A pilot who carries rounds of the gun's kind gets no reserve, and
    // keeps its own rounds on leaving.
    FZorvItemEntry Own;
    Own.ItemDefinition = const_cast<UObject*>(Ammo);
    Own.Count = 30;
    Inventory->Inventory.Add(Own);
    VS::Board(*Rider, *Pawn, *Plane);
    VS::Exit(*Pawn, *Plane, "asked");
    size_t Kept = 0;
    for (const FZorvItemEntry& Row : Inventory->Inventory.Items)
        if (Row.ItemDefinition == Ammo) Kept += Row.Count == 30 ? 1 : 100;
    EXPECT_EQ(Kept, 1u);
}

TEST_F(SeatWeapons, MovingBetweenCannonSeatsKeepsTheRifleToComeBackTo)
{
    Begin();
    const FGuid Rifle = HoldRifle();
    AZorvOrvaneVehicle* Cannon = Vehicle(PushCannon, Yard);
    VS::ApplySeatWeapon(*Pawn, *Cannon, 0, VS::SeatWeaponFor(*Cannon, 0));
    EXPECT_EQ(RowsOf(CannonPath).size(), 1u);
    VS::ApplySeatWeapon(*Pawn, *Cannon, 1, VS::SeatWeaponFor(*Cannon, 1));
    EXPECT_TRUE(RowsOf(CannonPath).empty()) << "the in-cannon row replaces the cannon's";
    EXPECT_EQ(RowsOf(InCannonPath).size(), 1u);
    EXPECT_EQ(Held(), UAssetRegistry::GetOrCreate(InCannonPath));
    EXPECT_EQ(World->GetSubsystem<VS::FState>().HeldWeapons.at(TWeakObjectPtr<UObject>(Pawn)).PreviousWeaponGuid,
              Rifle);
    VS::ApplySeatWeapon(*Pawn, *Cannon, 2, VS::SeatWeaponFor(*Cannon, 2));
    EXPECT_TRUE(RowsOf(InCannonPath).empty());
    ASSERT_NE(Pawn->CurrentWeapon.Get(), nullptr);
    EXPECT_EQ(Pawn->CurrentWeapon->ItemEntryGuid, Rifle);
}

TEST_F(SeatWeapons, ANewSeatsReserveReplacesTheEarlierOne)
{
    Begin();
    AZorvOrvaneVehicle* Cannon = Vehicle(PushCannon, Yard);
    const UObject* FirstAmmo = ZorvWeaponActorClasses::AmmoItemFor(UAssetRegistry::GetOrCreate(CannonPath));
    const UObject* SecondAmmo = ZorvWeaponActorClasses::AmmoItemFor(UAssetRegistry::GetOrCreate(SniperPath));
    ASSERT_NE(FirstAmmo, nullptr);
    ASSERT_NE(SecondAmmo, nullptr);
    ASSERT_NE(FirstAmmo, SecondAmmo);
    const auto Count = [&](const UObject* Ammo) {
        return std::count_if(Inventory->Inventory.Items.begin(), Inventory->Inventory.Items.end(),
                             [&](const FZorvItemEntry& Row) { return Row.ItemDefinition == Ammo; });
    };
    VS::ApplySeatWeapon(*Pawn, *Cannon, 0, std::string(CannonPath));
    EXPECT_EQ(Count(FirstAmmo), 1);
    // A seat whose weapon takes other rounds: its reserve comes, the first goes.
    VS::ApplySeatWeapon(*Pawn, *Cannon, 1, std::string(SniperPath));
    EXPECT_EQ(Count(FirstAmmo), 0);
    EXPECT_EQ(Count(SecondAmmo), 1);
    // Back and forth mints nothing more.
    VS::ApplySeatWeapon(*Pawn, *Cannon, 0, std::string(CannonPath));
    VS::ApplySeatWeapon(*Pawn, *Cannon, 1, std::string(SniperPath));
    EXPECT_EQ(Count(FirstAmmo) + Count(SecondAmmo), 1);
    VS::RestoreHeldWeapon(*Pawn);
    EXPECT_EQ(Count(FirstAmmo) + Count(SecondAmmo), 0);
}

TEST_F(SeatWeapons, ARiderWhoHeldNothingIsLeftEmptyHandedAndAnUnlistedMagazineIsFull)
{
    Begin();
    Pawn->UnequipCurrentWeapon();
    AZorvOrvaneVehicle* Baller = Vehicle(Ball, Yard);
    FLogCapture Log;
    VS::Board(*Rider, *Pawn, *Baller);
    const UObject* Hook = UAssetRegistry::GetOrCreate(HookPath);
    EXPECT_EQ(ZorvWeaponActorClasses::ClipSizeFor(Hook), 0);
    ASSERT_EQ(RowsOf(HookPath).size(), 1u);
    EXPECT_EQ(RowsOf(HookPath)[0]->LoadedAmmo, 1000000);
    EXPECT_EQ(World->GetSubsystem<VS::FState>().HeldWeapons.at(TWeakObjectPtr<UObject>(Pawn)).PreviousWeaponGuid,
              FGuid{});
    VS::Exit(*Pawn, *Baller, "asked");
    EXPECT_EQ(Held(), nullptr);
    EXPECT_TRUE(RowsOf(HookPath).empty());
    EXPECT_TRUE(Log.Contains(" put the seat weapon away - empty-handed"));
}

} // namespace
} // namespace vorel::test
