// A creative game's inventories: what its players carried is taken at the
// start and given back once it is over, the game-starting inventory devices
// hand out their lists, and arrivals through a portal lose what they carry.

#include "Game/Creative/CreativeDevices.h"

#include "Core/AssetRegistry.h"
#include "Core/Log.h"
#include "Core/TransparentStringHash.h"
#include "Game/Building/BuildingTrap.h"
#include "Game/Creative/Creative.h"
#include "Game/Creative/CreativeMinigame.h"
#include "Game/Creative/CreativeSettings.h"
#include "Game/Creative/ZorvMinigame.h"
#include "Game/Items/ItemStacks.h"
#include "Game/Items/WeaponActorClasses.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvPickup.h"
#include "Game/Items/ZorvWeapon.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace vorel
{

namespace
{

bool GameOver(const TWeakObjectPtr<AZorvMinigame>& Game)
{
    const AZorvMinigame* Live = Game.Get();
    return Live == nullptr || Live->bActorIsBeingDestroyed || Live->CurrentState == ZorvCreativeMinigame::Idle;
}

// Gives each item of the list to the inventory; what does not fit is lost.
void GiveAll(AZorvInventory& Inventory, const std::vector<ZorvCreativeDevices::FDeviceItem>& Items)
{
    for (const ZorvCreativeDevices::FDeviceItem& Item : Items)
        ZorvItemStacks::Give(Inventory, ZorvWeaponActorClasses::WorldLootEntry(Item.Path, Item.Count), Item.Count, false);
}

} // namespace

std::string ZorvCreativeDevices::FLoadout::ToString() const
{
    const auto NameOf = [](const UObject* Object) { return Object != nullptr ? Object->Name.ToString() : "None"; };
    std::string Items;
    for (const FDeviceItem& Item : Carried) Items += (Items.empty() ? "" : ", ") + Item.ToString();
    return fmt::format("FLoadout {{ Game = {}, Player = {}, Carried = [{}] }}", NameOf(Game.Get()), NameOf(Player.Get()),
                       Items);
}

bool ZorvCreativeDevices::StaysThroughGames(const FZorvItemEntry& Entry)
{
    const std::optional<std::string_view> Path = UAssetRegistry::PathOf(Entry.ItemDefinition);
    const std::string Named = Path || Entry.ItemDefinition == nullptr ? std::string() : Entry.ItemDefinition->Name.ToString();
    const std::string_view Full = Path ? *Path : std::string_view(Named);
    const size_t Dot = Full.rfind('.');
    const std::string_view Short = Dot == std::string_view::npos ? Full : Full.substr(Dot + 1);
    const auto StartsWith = [](std::string_view Text, std::string_view Start) {
        return Text.size() >= Start.size() && FCaseFoldEqual{}(Text.substr(0, Start.size()), Start);
    };
    return StartsWith(Short, "WID_Harvest") || StartsWith(Short, "BuildingItemData") || StartsWith(Short, "EditTool") ||
           FCaseFoldEqual{}(Short, "WID_CreativeTool") || ContainsCaseFold(Full, "/ResourcePickups/") ||
           ContainsCaseFold(Full, "/Items/Ammo/") || ContainsCaseFold(Full, "/Pickaxes/");
}

std::vector<ZorvCreativeDevices::FDeviceItem> ZorvCreativeDevices::ClearCarried(APlayerController& Controller,
                                                                                AZorvInventory& Inventory)
{
    std::vector<FDeviceItem> Taken;
    std::vector<FZorvItemEntry> Snapshot;
    for (const FZorvItemEntry& Entry : Inventory.Inventory.Items)
        if (!StaysThroughGames(Entry)) Snapshot.push_back(Entry);
    for (const FZorvItemEntry& Entry : Snapshot)
    {
        if (APawn* Pawn = Controller.Pawn.Get())
            if (const AZorvWeapon* Held = Pawn->CurrentWeapon.Get(); Held != nullptr && Held->ItemEntryGuid == Entry.ItemGuid)
                Pawn->UnequipCurrentWeapon();
        if (const std::optional<std::string_view> Path = UAssetRegistry::PathOf(Entry.ItemDefinition))
            Taken.push_back({std::string(*Path), std::max(Entry.Count, 1)});
        auto& Items = Inventory.Inventory.Items;
        if (const auto Found = std::find_if(Items.begin(), Items.end(),
                                            [&](const FZorvItemEntry& Each) { return Each.ItemGuid == Entry.ItemGuid; });
            Found != Items.end())
            Items.erase(Found);
        Inventory.Inventory.MarkArrayDirty();
    }
    return Taken;
}

void ZorvCreativeDevices::OnGameStart(UWorld& World, AZorvMinigame& Game, const std::vector<APlayerController*>& Players)
{
    const bool bClear = World.Options[CreativeSettings::GameClearInventory];
    FState& State = World.GetSubsystem<FState>();
    for (APlayerController* Controller : Players)
    {
        AZorvInventory* Inventory = Controller->WorldInventory.Get();
        if (Inventory == nullptr) continue;
        if (bClear)
        {
            std::vector<FDeviceItem> Carried = ClearCarried(*Controller, *Inventory);
            const size_t Count = Carried.size();
            State.Loadouts.push_back({&Game, Controller, std::move(Carried)});
            Inventory->FlushNetDormancy();
            Log::Format("ZorvCreativeDevices: {} starts the game without the {} item(s) they carried.",
                        Controller->Name.ToString(), Count);
        }
        // A player without a pawn has no place whose island settings apply.
        if (APlayerState* Player = Controller->PlayerState.Get(); Player != nullptr && !Player->bEliminated)
        {
            const APawn* Pawn = Controller->Pawn.Get();
            ZorvCreative::ApplyVitals(World, *Player, Pawn != nullptr ? std::optional(Pawn->Location) : std::nullopt, true);
        }
    }

    for (const auto& [Key, Items] : State.ItemLists)
    {
        auto* Device = dynamic_cast<ABuildingTrap*>(Key.Get());
        if (Device == nullptr || Device->TrapKind != ETrapKind::StartingInventory || Items.empty() ||
            Device->bActorIsBeingDestroyed || Device->bDestroyed || ZorvCreativeMinigame::GameAt(World, Device->Location) != &Game)
            continue;
        const float Team = std::trunc(NumberOption(World, *Device, "TeamSetting", 0.0f));
        for (APlayerController* Controller : Players)
        {
            AZorvInventory* Inventory = Controller->WorldInventory.Get();
            const APlayerState* Player = Controller->PlayerState.Get();
            if (Inventory == nullptr || Player == nullptr) continue;
            if (Team != 0.0f && float(Player->TeamIndex) != Team + 2.0f) continue;
            GiveAll(*Inventory, Items);
            Inventory->FlushNetDormancy();
            Log::Format("ZorvCreativeDevices: {} gave {} {} item(s).", Device->Name.ToString(), Controller->Name.ToString(),
                        Items.size());
        }
    }
}

void ZorvCreativeDevices::TickItemCleanup(UWorld& World)
{
    FState& State = World.GetSubsystem<FState>();
    // The pickups put out during a game that is over go with it.
    for (size_t Index = State.Spawned.size(); Index-- > 0;)
    {
        const FSpawned& Each = State.Spawned[Index];
        AZorvPickup* Pickup = Each.Pickup.Get();
        if (Pickup != nullptr && !Pickup->bActorIsBeingDestroyed && !Pickup->bPickedUp)
        {
            if (!GameOver(Each.Game)) continue;
            Pickup->Destroy();
        }
        State.Spawned.erase(State.Spawned.begin() + std::ptrdiff_t(Index));
    }
    for (size_t Index = State.Loadouts.size(); Index-- > 0;)
    {
        if (!GameOver(State.Loadouts[Index].Game)) continue;
        const FLoadout Loadout = std::move(State.Loadouts[Index]);
        State.Loadouts.erase(State.Loadouts.begin() + std::ptrdiff_t(Index));
        APlayerController* Controller = Loadout.Player.Get();
        AZorvInventory* Inventory = Controller != nullptr && !Controller->bActorIsBeingDestroyed
                                        ? Controller->WorldInventory.Get()
                                        : nullptr;
        if (Inventory == nullptr) continue;
        const std::vector<FDeviceItem> Lost = ClearCarried(*Controller, *Inventory);
        GiveAll(*Inventory, Loadout.Carried);
        Inventory->FlushNetDormancy();
        Log::Format("ZorvCreativeDevices: the game is over - {} loses {} game item(s) and has their {} back.",
                    Controller->Name.ToString(), Lost.size(), Loadout.Carried.size());
    }
}

void ZorvCreativeDevices::ClearOnArrival(APlayerController& Controller)
{
    AZorvInventory* Inventory = Controller.WorldInventory.Get();
    if (Inventory == nullptr) return;
    const std::vector<FDeviceItem> Taken = ClearCarried(Controller, *Inventory);
    if (Taken.empty()) return;
    Inventory->FlushNetDormancy();
    Log::Format("ZorvCreativeDevices: {} arrives on the island without the {} item(s) they carried.",
                Controller.Name.ToString(), Taken.size());
}

} // namespace vorel
