// The weapons mounted at seats: taking such a seat gives the rider its
// weapon as an inventory row, with a reserve of ammunition so that its client
// can reload, and equips it; leaving the seat gives back what was held before.

#include "Game/Vehicles/VehicleSystem.h"

#include "Core/AssetRegistry.h"
#include "Core/Log.h"
#include "Core/TransparentStringHash.h"
#include "Game/Items/WeaponActorClasses.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <algorithm>
#include <array>
#include <optional>

namespace vorel
{

namespace
{
struct FSeatWeapons
{
    std::string_view Class;
    std::array<std::string_view, 2> BySeat;
};
constexpr FSeatWeapons SeatWeaponRows[] = {
    {"FerretVehicle_C", {"/Game/Orvane/Items/Weapons/Ferret_Weapon.Ferret_Weapon", ""}},
    {"OctopusVehicle_C", {"/Game/Orvane/Items/Weapons/Vehicles/WID_Octopus_Weapon.WID_Octopus_Weapon", ""}},
    {"PushCannon_C",
     {"/Game/Orvane/Items/Weapons/Vehicles/ShipCannon_Weapon.ShipCannon_Weapon",
      "/Game/Orvane/Items/Weapons/Vehicles/ShipCannon_Weapon_InCannon.ShipCannon_Weapon_InCannon"}},
};
// A weapon the magazine table does not list (or lists at 0) fires from this.
constexpr int32_t UnlistedMagazine = 1000000;
// The reserve a seat weapon comes with, when its rider carries none of its
// ammunition: without a reserve row the client refuses to start a reload.
constexpr int32_t SeatAmmoReserve = 999;

std::string ObjectNameOf(const UObject* Object) { return Object != nullptr ? Object->Name.ToString() : "None"; }

AZorvInventory* InventoryOf(const APawn& Pawn)
{
    const auto* Controller = dynamic_cast<const APlayerController*>(Pawn.Controller.Get());
    return Controller != nullptr ? Controller->WorldInventory.Get() : nullptr;
}

bool RemoveRow(AZorvInventory& Inventory, const FGuid& Guid)
{
    auto& Items = Inventory.Inventory.Items;
    const auto Found =
        std::find_if(Items.begin(), Items.end(), [&](const FZorvItemEntry& Entry) { return Entry.ItemGuid == Guid; });
    if (Found == Items.end()) return false;
    Items.erase(Found);
    Inventory.Inventory.MarkArrayDirty();
    return true;
}

FZorvItemEntry NewRow(UWorld* World, UObject* Definition, int32_t Count, int32_t LoadedAmmo)
{
    FZorvItemEntry Entry = World != nullptr ? FZorvItemEntry(World->Random) : FZorvItemEntry();
    Entry.ItemDefinition = Definition;
    Entry.Count = Count;
    Entry.Durability = 1.0f;
    Entry.LoadedAmmo = LoadedAmmo;
    return Entry;
}

std::unordered_map<TWeakObjectPtr<UObject>, ZorvVehicleSystem::FHeldWeapon>* HeldWeaponsOf(const APawn& Pawn)
{
    UWorld* World = Pawn.GetWorld();
    return World != nullptr ? &World->GetSubsystem<ZorvVehicleSystem::FState>().HeldWeapons : nullptr;
}
} // namespace

std::optional<std::string> ZorvVehicleSystem::SeatWeaponFor(const AZorvOrvaneVehicle& Vehicle, uint8_t Seat)
{
    const std::optional<std::string> Class = AZorvOrvaneVehicle::ClassNameOf(Vehicle);
    if (!Class || Seat >= 2) return std::nullopt;
    const FCaseFoldEqual Equal;
    for (const FSeatWeapons& Row : SeatWeaponRows)
        if (Equal(Row.Class, *Class))
            return Row.BySeat[Seat].empty() ? std::nullopt : std::optional<std::string>(Row.BySeat[Seat]);
    return std::nullopt;
}

void ZorvVehicleSystem::ApplySeatWeapon(APawn& Pawn, AActor& Vehicle, uint8_t Seat,
                                        const std::optional<std::string>& WeaponPath)
{
    if (!WeaponPath)
    {
        RestoreHeldWeapon(Pawn);
        return;
    }
    auto* HeldWeapons = HeldWeaponsOf(Pawn);
    if (HeldWeapons == nullptr) return;
    UObject* Definition = UAssetRegistry::GetOrCreate(*WeaponPath);
    const AZorvWeapon* Current = Pawn.CurrentWeapon.Get();
    if (Current != nullptr && Current->WeaponData == Definition) return;

    // A match holds at most its players: past that, the entries of pawns
    // gone are dropped.
    if (HeldWeapons->size() > 256)
        std::erase_if(*HeldWeapons, [](const auto& Entry) { return Entry.first.Get() == nullptr; });
    auto [Found, bNew] = HeldWeapons->try_emplace(TWeakObjectPtr<UObject>(&Pawn));
    FHeldWeapon& Held = Found->second;
    if (bNew) Held.PreviousWeaponGuid = Current != nullptr ? Current->ItemEntryGuid : FGuid{};

    UWorld* World = Pawn.GetWorld();
    const int32_t Magazine = ZorvWeaponActorClasses::ClipSizeFor(Definition);
    const FZorvItemEntry Entry = NewRow(World, Definition, 1, Magazine > 0 ? Magazine : UnlistedMagazine);
    if (AZorvInventory* Inventory = InventoryOf(Pawn))
    {
        if (Held.SeatWeaponEntry) RemoveRow(*Inventory, Held.SeatWeaponEntry->ItemGuid);
        Inventory->Inventory.Add(Entry);
        Held.SeatWeaponEntry = Entry;
        UObject* Ammo = ZorvWeaponActorClasses::AmmoItemFor(Definition);
        const auto& Items = Inventory->Inventory.Items;
        if (Ammo != nullptr && std::none_of(Items.begin(), Items.end(), [&](const FZorvItemEntry& Row) {
                return Row.ItemDefinition == Ammo;
            }))
        {
            // The reserve of the seat before goes with it, so that moving
            // between seats never piles up rounds.
            if (Held.AmmoEntry) RemoveRow(*Inventory, Held.AmmoEntry->ItemGuid);
            const FZorvItemEntry Reserve = NewRow(World, Ammo, SeatAmmoReserve, 0);
            Inventory->Inventory.Add(Reserve);
            Held.AmmoEntry = Reserve;
            Log::FormatFromPeer("ZorvVehicleSystem:   ...and {} x {} to reload it with - without a reserve row the "
                                "client refuses to start a reload.",
                                SeatAmmoReserve, ObjectNameOf(Ammo));
        }
    }
    Pawn.EquipInventoryItem(Entry);
    if (AZorvWeapon* Weapon = Pawn.CurrentWeapon.Get(); Weapon != nullptr && Weapon->WeaponData == Definition)
    {
        Weapon->MountedWeaponInfoRepped.HostVehicleCachedActor = &Vehicle;
        Weapon->MountedWeaponInfoRepped.HostVehicleSeatIndexCached = Seat;
    }
    Log::FormatFromPeer("ZorvVehicleSystem: {} took seat {}'s weapon {} on {}", Pawn.Name.ToString(), Seat,
                        ObjectNameOf(Definition), Vehicle.Name.ToString());
}

void ZorvVehicleSystem::RestoreHeldWeapon(APawn& Pawn)
{
    auto* HeldWeapons = HeldWeaponsOf(Pawn);
    if (HeldWeapons == nullptr) return;
    const auto Found = HeldWeapons->find(TWeakObjectPtr<UObject>(&Pawn));
    if (Found == HeldWeapons->end()) return;
    const FHeldWeapon Held = std::move(Found->second);
    HeldWeapons->erase(Found);
    std::string Back = "empty-handed";
    if (AZorvInventory* Inventory = InventoryOf(Pawn))
    {
        if (Held.SeatWeaponEntry) RemoveRow(*Inventory, Held.SeatWeaponEntry->ItemGuid);
        if (Held.AmmoEntry) RemoveRow(*Inventory, Held.AmmoEntry->ItemGuid);
        const auto& Items = Inventory->Inventory.Items;
        const auto Previous = std::find_if(Items.begin(), Items.end(), [&](const FZorvItemEntry& Entry) {
            return Entry.ItemGuid == Held.PreviousWeaponGuid;
        });
        if (Held.PreviousWeaponGuid.IsValid() && Previous != Items.end())
        {
            const FZorvItemEntry Row = *Previous;
            Pawn.EquipInventoryItem(Row);
            Back = "back to " + ObjectNameOf(Row.ItemDefinition);
        }
        else
            Pawn.UnequipCurrentWeapon();
    }
    else
        Pawn.UnequipCurrentWeapon();
    Log::FormatFromPeer("ZorvVehicleSystem: {} put the seat weapon away - {}", Pawn.Name.ToString(), Back);
}

} // namespace vorel
