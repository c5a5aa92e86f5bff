// The player's inventory commands: dropping a stack or part of it, equipping
// a row, releasing an item's key, and the pawn's collection of a pickup,
// which flies to the pawn and lands in the inventory (trading the held item
// for it when the inventory is full).

#include "Core/ExactClass.h"
#include "Core/Log.h"
#include "Core/NetDebugLog.h"
#include "Game/Gadgets/GadgetSystem.h"
#include "Game/Gadgets/ShadowForms.h"
#include "Game/Items/DroppedPickups.h"
#include "Game/Items/ItemStacks.h"
#include "Game/Items/PickupFlightSystem.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvItemEntry.h"
#include "Game/Items/ZorvPickup.h"
#include "Game/Items/ZorvWeapon.h"
#include "Rpc/RpcGates.h"
#include "Rpc/ServerRpcRow.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/World.h"
#include "World/WorldRpcTables.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vorel
{

namespace
{

std::string InventoryNameOf(const UObject* Object)
{
    return Object != nullptr ? Object->Name.ToString() : std::string("None");
}

// The lower-case hyphenated text of an id (8-4-4-4-12 digits).
std::string InventoryGuidText(const FGuid& Guid)
{
    return fmt::format("{:08x}-{:04x}-{:04x}-{:04x}-{:04x}{:08x}", Guid.A, Guid.B >> 16, Guid.B & 0xFFFFu, Guid.C >> 16,
                       Guid.C & 0xFFFFu, Guid.D);
}

int32_t InventoryRowIndexOf(const AZorvInventory& Inventory, const FGuid& Guid)
{
    const auto& Rows = Inventory.Inventory.Items;
    const auto Found =
        std::find_if(Rows.begin(), Rows.end(), [&](const FZorvItemEntry& Row) { return Row.ItemGuid == Guid; });
    return Found != Rows.end() ? int32_t(Found - Rows.begin()) : -1;
}

bool HoldsInventoryItem(const APawn* Pawn, const FGuid& Guid)
{
    const AZorvWeapon* Weapon = Pawn != nullptr ? Pawn->CurrentWeapon.Get() : nullptr;
    return Weapon != nullptr && Weapon->ItemEntryGuid == Guid;
}

void ServerAttemptInventoryDrop(APlayerController& Controller, const FGuid& ItemGuid, std::optional<int32_t> Count)
{
    AZorvInventory* Inventory = Controller.WorldInventory.Get();
    if (Inventory == nullptr) return;
    const FGuid* Guid = &ItemGuid;
    const int32_t Asked = Count.value_or(0);
    const int32_t Index = InventoryRowIndexOf(*Inventory, *Guid);
    if (Index < 0)
    {
        Log::FormatFromPeer("NativeRpcHandlers: ServerAttemptInventoryDrop for unknown ItemGuid={}, ignoring",
                            InventoryGuidText(*Guid));
        return;
    }
    auto& Array = Inventory->Inventory;
    // The row as it was: what is dropped keeps its definition and state.
    const FZorvItemEntry Row = Array.Items[size_t(Index)];
    int32_t Amount = Asked;
    if (Asked <= 0 || Asked >= Row.Count)
    {
        Amount = Row.Count;
        Array.Items.erase(Array.Items.begin() + Index);
        Array.MarkArrayDirty();
        Log::FormatFromPeer("NativeRpcHandlers: ServerAttemptInventoryDrop removed ItemGuid={} (ReplicationId={}), {} "
                            "item(s) left, ArrayReplicationKey={}",
                            InventoryGuidText(*Guid), Row.ReplicationId, Array.Items.size(), Array.ArrayReplicationKey);
        APawn* Pawn = Controller.Pawn.Get();
        if (HoldsInventoryItem(Pawn, *Guid)) Pawn->UnequipCurrentWeapon();
    }
    else
    {
        FZorvItemEntry& Kept = Array.Items[size_t(Index)];
        Kept.Count -= Asked;
        Array.MarkItemDirty(Kept);
        Log::FormatFromPeer("NativeRpcHandlers: ServerAttemptInventoryDrop dropped {} of ItemGuid={}, {} left, "
                            "ArrayReplicationKey={}",
                            Amount, InventoryGuidText(*Guid), Kept.Count, Array.ArrayReplicationKey);
    }
    if (ZorvShadowForms::DestroysOnDrop(Row.ItemDefinition))
    {
        Log::FormatFromPeer("NativeRpcHandlers: ServerAttemptInventoryDrop - {} is destroyed on drop",
                            InventoryNameOf(Row.ItemDefinition));
        return;
    }
    ZorvDroppedPickups::SpawnDroppedPickup(Controller, Row, Amount, ZorvDroppedPickups::FTossOverride{}, false);
}

void ServerExecuteInventoryItem(APlayerController& Controller, const FGuid& ItemGuid)
{
    AZorvInventory* Inventory = Controller.WorldInventory.Get();
    if (Inventory == nullptr) return;
    APawn* Pawn = Controller.Pawn.Get();
    if (Pawn == nullptr)
    {
        Log::LineFromPeer("NativeRpcHandlers: ServerExecuteInventoryItem with no pawn to equip on, ignoring");
        return;
    }
    const int32_t Index = InventoryRowIndexOf(*Inventory, ItemGuid);
    if (Index < 0)
    {
        Log::FormatFromPeer("NativeRpcHandlers: ServerExecuteInventoryItem for unknown ItemGuid={}, ignoring",
                            InventoryGuidText(ItemGuid));
        return;
    }
    const FZorvItemEntry& Row = Inventory->Inventory.Items[size_t(Index)];
    const AZorvWeapon* Held = Pawn->CurrentWeapon.Get();
    Log::FormatFromPeer("NativeRpcHandlers: ServerExecuteInventoryItem ItemGuid={} ('{}'), currently holding {}",
                        InventoryGuidText(ItemGuid), InventoryNameOf(Row.ItemDefinition),
                        Held != nullptr ? InventoryGuidText(Held->ItemEntryGuid) : std::string("nothing"));
    Pawn->EquipInventoryItem(Row);
}

void ServerReleaseInventoryItemKey(AActor& Receiver, std::optional<FGuid> ItemGuid)
{
    if (!NetDebugLog::VerboseEnabled()) return;
    Log::FormatFromPeer("NativeRpcHandlers: ServerReleaseInventoryItemKey on {} ItemGuid={}", Receiver.Name.ToString(),
                        ItemGuid ? InventoryGuidText(*ItemGuid) : std::string("null"));
}

// ---- Pickups ----------------------------------------------------------------------------------

std::string PickupNameOf(const UObject* Object) { return Object != nullptr ? Object->Name.ToString() : std::string(); }

// What the arrival of a collected pickup needs, kept from the request.
struct FPickupArrival
{
    TWeakObjectPtr<APawn> Pawn;
    TWeakObjectPtr<APlayerController> Controller;
    TWeakObjectPtr<AZorvInventory> Inventory;
    FZorvItemEntry Row;
    UObject* Definition = nullptr;

    void operator()() const;
};

void FPickupArrival::operator()() const
{
    APawn* PawnNow = Pawn.Get();
    APlayerController* ControllerNow = Controller.Get();
    AZorvInventory* InventoryNow = Inventory.Get();
    if (PawnNow == nullptr || ControllerNow == nullptr || InventoryNow == nullptr) return;
    auto& Rows = InventoryNow->Inventory;
    std::optional<FZorvItemEntry> Swapped;
    if (ZorvItemStacks::Give(*InventoryNow, Row, Row.Count, true) >= Row.Count)
        if (const FZorvItemEntry* Candidate = ZorvItemStacks::SwapCandidate(*InventoryNow, *PawnNow, *Definition))
            Swapped = *Candidate;
    if (Swapped)
    {
        const auto Found = std::find_if(Rows.Items.begin(), Rows.Items.end(),
                                        [&](const FZorvItemEntry& Entry) { return Entry.ItemGuid == Swapped->ItemGuid; });
        if (Found != Rows.Items.end())
        {
            Rows.Items.erase(Found);
            Rows.MarkArrayDirty();
        }
        if (const AZorvWeapon* Held = PawnNow->CurrentWeapon.Get(); Held != nullptr && Held->ItemEntryGuid == Swapped->ItemGuid)
            PawnNow->UnequipCurrentWeapon();
        ZorvDroppedPickups::SpawnDroppedPickup(*ControllerNow, *Swapped, Swapped->Count,
                                               ZorvDroppedPickups::FTossOverride{}, false);
        Log::FormatFromPeer("NativeRpcHandlers: ServerHandlePickup swapped out {} x{} for {}",
                            PickupNameOf(Swapped->ItemDefinition), Swapped->Count, PickupNameOf(Definition));
    }
    // An inventory holds a handful of rows: a list is the cheapest set.
    std::vector<FGuid> Before;
    Before.reserve(Rows.Items.size());
    for (const FZorvItemEntry& Entry : Rows.Items) Before.push_back(Entry.ItemGuid);
    const int32_t Leftover = ZorvItemStacks::Give(*InventoryNow, Row, Row.Count, false);
    if (Swapped && PawnNow->CurrentWeapon.Get() == nullptr)
    {
        const auto Added = std::find_if(Rows.Items.begin(), Rows.Items.end(),
                                        [&](const FZorvItemEntry& Entry) {
                                            return std::find(Before.begin(), Before.end(), Entry.ItemGuid) == Before.end();
                                        });
        if (Added != Rows.Items.end())
        {
            const FZorvItemEntry Equip = *Added;
            PawnNow->EquipInventoryItem(Equip);
        }
    }
    if (Leftover > 0)
    {
        UWorld* World = PawnNow->GetWorld();
        FZorvItemEntry Back = World != nullptr ? FZorvItemEntry(World->Random) : FZorvItemEntry();
        Back.ItemDefinition = Row.ItemDefinition;
        ZorvDroppedPickups::SpawnDroppedPickup(*ControllerNow, Back, Leftover, ZorvDroppedPickups::FTossOverride{},
                                               false);
        Log::FormatFromPeer("NativeRpcHandlers: ServerHandlePickup - {} x {} did not fit in the stack and went back on "
                            "the ground",
                            Leftover, PickupNameOf(Definition));
    }
    Log::FormatFromPeer("NativeRpcHandlers: ServerHandlePickup landed guid={} count={} -> inventory now {} item(s), "
                        "ArrayReplicationKey={}",
                        InventoryGuidText(Row.ItemGuid), Row.Count, Rows.Items.size(), Rows.ArrayReplicationKey);
}

void ServerHandlePickup(APawn& Pawn, UObject* PickupObject, std::optional<float> InFlyTime,
                        std::optional<FVector> InStartDirection, bool bPlayPickupSound)
{
    auto* Pickup = ExactClass::AsExactly<AZorvPickup>(PickupObject);
    if (Pickup == nullptr)
    {
        Log::LineFromPeer("NativeRpcHandlers: ServerHandlePickup named an object that is not a pickup, ignoring");
        return;
    }
    if (Pickup->bPickedUp) return;
    auto* Controller = ExactClass::AsExactly<APlayerController>(Pawn.Controller.Get());
    AZorvInventory* Inventory = Controller != nullptr ? Controller->WorldInventory.Get() : nullptr;
    if (Inventory == nullptr)
    {
        Log::LineFromPeer("NativeRpcHandlers: ServerHandlePickup - pawn has no controller with an inventory, ignoring");
        return;
    }
    if (!Pickup->PrimaryPickupItemEntry || Pickup->PrimaryPickupItemEntry->ItemDefinition == nullptr) return;
    const FZorvItemEntry& Row = *Pickup->PrimaryPickupItemEntry;
    UObject* Definition = Row.ItemDefinition;
    if (Pickup->bHasLocation && !RpcGates::IsWithinInteractReach(Pawn, Pickup->Location))
    {
        Log::FormatFromPeer("NativeRpcHandlers: ServerHandlePickup - {} lies at {}, beyond {} of {}'s pawn, refusing",
                            PickupNameOf(Definition), Pickup->Location.ToString(), RpcGates::InteractReach,
                            Controller->Name.ToString());
        return;
    }
    if (ZorvGadgetSystem::IsWieldingBlade(Controller->PlayerState.Get()))
    {
        Log::FormatFromPeer("NativeRpcHandlers: ServerHandlePickup - {} wields the Duskbrand/Gauntlet or is shrouded, "
                            "refusing {}",
                            Controller->Name.ToString(), PickupNameOf(Definition));
        return;
    }
    if (ZorvItemStacks::Give(*Inventory, Row, Row.Count, true) >= Row.Count &&
        ZorvItemStacks::SwapCandidate(*Inventory, Pawn, *Definition) == nullptr)
    {
        Log::FormatFromPeer("NativeRpcHandlers: ServerHandlePickup - {} has no room for {} and nothing it can trade for "
                            "it, leaving it on the ground",
                            Controller->Name.ToString(), PickupNameOf(Definition));
        return;
    }
    UWorld* World = Pawn.GetWorld();
    const float FlyTime = World != nullptr ? World->GetSubsystem<FPickupFlightState>().FlyTime : 0.0f;
    const int32_t Count = Row.Count;
    ZorvPickupFlightSystem::Begin(*Pickup, Pawn, InStartDirection.value_or(FVector{}), bPlayPickupSound,
                                  FPickupArrival{&Pawn, Controller, Inventory, Row, Definition},
                                  World != nullptr ? World->TimeSeconds : 0.0f);
    Log::FormatFromPeer("NativeRpcHandlers: ServerHandlePickup {} x{} flying to {} for {:.2f}s (client asked for "
                        "{:.2f}s)",
                        PickupNameOf(Definition), Count, Controller->Name.ToString(), FlyTime, InFlyTime.value_or(0.0f));
}

using K = ERpcParamKind;
constexpr FRpcParamDef ServerAttemptInventoryDropParams[] = {RpcParam("ItemGuid", K::Guid), RpcParam("Count", K::Int32)};
constexpr FRpcParamDef ServerExecuteInventoryItemParams[] = {RpcParam("ItemGuid", K::Guid)};
constexpr FRpcParamDef ServerReleaseInventoryItemKeyParams[] = {RpcParam("ItemGuid", K::Guid)};
constexpr FRpcParamDef ServerHandlePickupParams[] = {RpcParam("Pickup", K::Object), RpcParam("InFlyTime", K::Float),
                                               RpcParam("InStartDirection", K::Vector),
                                               RpcParam("bPlayPickupSound", K::Bool)};

using RpcTables::PlayerControllerRpcs;

constexpr FServerRpcRow InventoryCommandRows[] = {
    ServerRpcRow<ServerAttemptInventoryDropParams, &ServerAttemptInventoryDrop>(PlayerControllerRpcs, "ServerAttemptInventoryDrop"),
    ServerRpcRow<ServerExecuteInventoryItemParams, &ServerExecuteInventoryItem>(PlayerControllerRpcs,
                                                                          "ServerExecuteInventoryItem"),
    ServerRpcRow<ServerReleaseInventoryItemKeyParams, &ServerReleaseInventoryItemKey>(PlayerControllerRpcs,
                                                                                "ServerReleaseInventoryItemKey"),
    ServerRpcRow<ServerHandlePickupParams, &ServerHandlePickup>(RpcTables::PawnRpcs, "ServerHandlePickup"),
};
const FServerRpcRegistrar InventoryCommands{InventoryCommandRows};

} // namespace

} // namespace vorel
