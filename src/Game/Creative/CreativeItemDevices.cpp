// The item devices: the item spawner and the game-starting inventory device
// take in the pickups dropped on them while their plot's game is idle, and a
// spawner puts its items out one at a time while the game is in progress,
// answering four messages that enable, disable, fire or advance it.

#include "Game/Creative/CreativeDevices.h"

#include "Core/AssetRegistry.h"
#include "Core/ExactClass.h"
#include "Core/Log.h"
#include "Core/PeerText.h"
#include "Core/TransparentStringHash.h"
#include "Game/Building/BuildingTrap.h"
#include "Game/Building/Traps/TrapSystem.h"
#include "Game/Creative/CreativeMessages.h"
#include "Game/Creative/CreativeMinigame.h"
#include "Game/Creative/CreativeOptions.h"
#include "Game/Creative/CreativeSettings.h"
#include "Game/Creative/ZorvMinigame.h"
#include "Game/Items/ItemStacks.h"
#include "Game/Items/PickupFlightSystem.h"
#include "Game/Items/WeaponActorClasses.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvPickup.h"
#include "Game/Loot/FloorLoot.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Physics/VectorMath.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>

namespace vorel
{

namespace
{

// The fixed numbers of the item devices.
constexpr float ItemDeviceIntakeInterval = 0.25f;
constexpr float ItemDeviceDefaultDelay = 20.0f;
constexpr float ItemDeviceSmallestDelay = 0.25f;
// Touch reach: 150 units across, 200 up or down.
constexpr float ItemDeviceTouchReachSquared = 22500.0f;
constexpr float ItemDeviceTouchHeight = 200.0f;

bool ItemDevicePickupGone(const AZorvPickup* Pickup) { return Pickup == nullptr || Pickup->bActorIsBeingDestroyed; }

// The text after the last '.', or the whole text.
std::string_view ItemDeviceShortName(std::string_view Path)
{
    const size_t Dot = Path.rfind('.');
    return Dot == std::string_view::npos ? Path : Path.substr(Dot + 1);
}

} // namespace

std::string ZorvCreativeDevices::FSpawned::ToString() const
{
    const auto NameOf = [](const UObject* Object) { return Object != nullptr ? Object->Name.ToString() : "None"; };
    return fmt::format("FSpawned {{ Game = {}, Pickup = {} }}", NameOf(Game.Get()), NameOf(Pickup.Get()));
}

const std::vector<TWeakObjectPtr<AZorvPickup>>& ZorvCreativeDevices::RestingPickups(UWorld& World, FState& State)
{
    // NaN never equals a time, so a new state always scans first.
    if (State.RestingPickupCacheTime == World.TimeSeconds) return State.RestingPickupCache;
    State.RestingPickupCacheTime = World.TimeSeconds;
    State.RestingPickupCache.clear();
    ++State.RestingPickupScans;
    if (World.NetDriver)
        World.NetDriver->GetNetworkObjects().ForEach([&](AActor& Actor) {
            if (!ExactClass::IsExactly<AZorvPickup>(&Actor)) return;
            const auto& Pickup = static_cast<const AZorvPickup&>(Actor);
            // A pickup still flying after a toss is taken once it has landed.
            if (Pickup.bPickedUp || Pickup.TossState == 1 || Pickup.bActorIsBeingDestroyed) return;
            State.RestingPickupCache.emplace_back(static_cast<AZorvPickup*>(&Actor));
        });
    return State.RestingPickupCache;
}

void ZorvCreativeDevices::TickItemDevice(UWorld& World, ABuildingTrap& Device, const FTrapBehaviour&, float Now)
{
    AZorvMinigame* Game =
        ZorvCreativeMinigame::GameAt(World, Device.bHasLocation ? std::optional(Device.Location) : std::nullopt);
    if (Game == nullptr) return;
    FState& State = World.GetSubsystem<FState>();
    const TWeakObjectPtr<AActor> Key(&Device);

    if (Game->CurrentState == ZorvCreativeMinigame::Idle)
    {
        // Every game starts its spawners afresh.
        State.SpawnerRuns.erase(Key);
        State.SpawnerEnabled.erase(Key);
        if (const auto Due = State.NextIntakeScan.find(Key); Due != State.NextIntakeScan.end() && Now < Due->second) return;
        State.NextIntakeScan[Key] = Now + ItemDeviceIntakeInterval;

        // The box test of the trap system, with the device's frame worked
        // out once for all the pickups.
        const ZorvTrapSystem::FFrame Frame = ZorvTrapSystem::FFrame::Of(Device);
        const auto InBox = [&](const FVector& Point) {
            const FVector Local = Frame.Local(Point);
            return std::fabs(Local.X - IntakeCenter[0]) <= IntakeExtent[0] &&
                   std::fabs(Local.Y - IntakeCenter[1]) <= IntakeExtent[1] &&
                   std::fabs(Local.Z - IntakeCenter[2]) <= IntakeExtent[2];
        };
        for (const TWeakObjectPtr<AZorvPickup>& Weak : RestingPickups(World, State))
        {
            AZorvPickup* Pickup = Weak.Get();
            if (ItemDevicePickupGone(Pickup) || !Pickup->PrimaryPickupItemEntry || !Pickup->bHasLocation) continue;
            const FZorvItemEntry& Entry = *Pickup->PrimaryPickupItemEntry;
            if (Entry.ItemDefinition == nullptr || !InBox(Pickup->Location)) continue;
            const std::optional<std::string_view> Path = UAssetRegistry::PathOf(Entry.ItemDefinition);
            if (!Path) continue;
            // What a spawner put out lies in its own box, and the game's end
            // reaches this tick before the clean-up destroys it: taken in, the
            // list would grow by one item every game.
            if (std::any_of(State.Spawned.begin(), State.Spawned.end(),
                            [&](const FSpawned& Each) { return Each.Pickup.Get() == Pickup; }))
                continue;
            std::vector<FDeviceItem>& Items = ItemsOf(State, Device);
            // The list replicates whole and goes into the save: a full one
            // leaves the pickup where it lies.
            if (Items.size() >= size_t(State.MaxItems))
            {
                if (State.IntakeFullTold.insert(Key).second)
                    Log::Format("ZorvCreativeDevices: {} holds {} item(s), its most - {} stays where it lies.",
                                Device.Name.ToString(), Items.size(), Entry.ItemDefinition->Name.ToString());
                continue;
            }
            const int32_t Count = std::max(Entry.Count, 1);
            Items.push_back({std::string(*Path), Count});
            Device.FlushNetDormancy();
            const std::string DefinitionName = Entry.ItemDefinition->Name.ToString();
            Pickup->Destroy();
            Log::Format("ZorvCreativeDevices: {} took {} x {} - it holds {} item(s) now.", Device.Name.ToString(), Count,
                        DefinitionName, Items.size());
        }
        return;
    }

    // A game-starting inventory device gives at the start of a game and
    // never puts anything out; a spawner's run waits outside play.
    if (Device.TrapKind != ETrapKind::ItemSpawner || Game->CurrentState != ZorvCreativeMinigame::InProgress) return;
    const auto Listed = State.ItemLists.find(Key);
    if (Listed == State.ItemLists.end() || Listed->second.empty()) return;
    if (const auto Switch = State.SpawnerEnabled.find(Key); Switch != State.SpawnerEnabled.end())
    {
        if (!Switch->second) return;
    }
    else if (ZorvCreativeOptions::GetBool(World, Device, "EnabledOnStart") == false)
        return;

    auto [Found, bNew] = State.SpawnerRuns.try_emplace(Key);
    FSpawnerRun& Run = Found->second;
    if (bNew) Run.NextSpawnAt = Now + NumberOption(World, Device, "InitialSpawnDelay", ItemDeviceDefaultDelay);

    // Set, even when its memory has gone: a pickup gone is a pickup taken.
    if (Run.Resting.IsValid() || Run.Resting.IsStale())
    {
        AZorvPickup* Resting = Run.Resting.Get();
        if (!ItemDevicePickupGone(Resting) && !Resting->bPickedUp &&
            ZorvCreativeOptions::GetBool(World, Device, "IsPickupOnTouch") == true)
            TakeOnTouch(World, *Resting);
        if (!ItemDevicePickupGone(Resting) && !Resting->bPickedUp) return;
        ZorvCreativeMessages::Send(World, Device, "TriggerOnPickedUpItem", nullptr);
        Run.Resting = nullptr;
        Run.NextSpawnAt = Now + std::max(NumberOption(World, Device, "TimeBetweenSpawnsSeconds", ItemDeviceDefaultDelay),
                                         ItemDeviceSmallestDelay);
    }
    if (std::isnan(Run.NextSpawnAt) || Now < Run.NextSpawnAt || !Device.bHasLocation) return;

    // A receiver of the message above may have changed the list.
    const std::vector<FDeviceItem>& Items = ItemsOf(State, Device);
    if (Items.empty()) return;
    const FDeviceItem Item = Items[size_t(NextIndex(World, Device, Run, int32_t(Items.size())))];
    const ZorvTrapSystem::FFrame Frame = ZorvTrapSystem::FFrame::Of(Device);
    const FVector At = VectorMath::Add(VectorMath::Add(Device.Location, VectorMath::Mul(Frame.Right, 256.0f)),
                                       VectorMath::Mul(Frame.Up, 60.0f));
    AZorvPickup* Pickup = SpawnResting(World, Item, At);
    // Nothing has changed: the next tick tries again.
    if (Pickup == nullptr) return;
    Run.Resting = Pickup;
    Run.NextSpawnAt = std::nanf("");
    State.Spawned.push_back({Game, Pickup});
    Log::Format("ZorvCreativeDevices: {} put out {} x {}.", Device.Name.ToString(), Item.Count,
                ItemDeviceShortName(Item.Path));
}

int32_t ZorvCreativeDevices::NextIndex(UWorld& World, const ABuildingTrap& Device, FSpawnerRun& Run, int32_t Count)
{
    // Truncated toward zero: (-1, 1) is in order, [1, 2) at random and any
    // other value (also one that is no finite number) shuffles.
    const float Mode = NumberOption(World, Device, "RandomOption", 0.0f);
    std::mt19937_64& Random = World.Random.Stream(EWorldRandomStream::ItemSpawners);
    if ((Mode > -1.0f && Mode < 1.0f) || Count == 1)
    {
        // Unsigned: the counter wraps instead of overflowing.
        const uint32_t Drawn = uint32_t(Run.Counter);
        Run.Counter = int32_t(Drawn + 1u);
        return int32_t(Drawn % uint32_t(Count));
    }
    if (Mode >= 1.0f && Mode < 2.0f) return std::uniform_int_distribution<int32_t>(0, Count - 1)(Random);
    if (Run.Bag.empty())
    {
        // Each index under a random 31-bit key; equal keys keep ascending order.
        std::vector<std::pair<uint32_t, int32_t>> Keyed;
        Keyed.reserve(size_t(Count));
        for (int32_t Index = 0; Index < Count; ++Index) Keyed.emplace_back(uint32_t(Random() >> 33), Index);
        std::stable_sort(Keyed.begin(), Keyed.end(),
                         [](const auto& A, const auto& B) { return A.first < B.first; });
        for (const auto& [Drawn, Index] : Keyed) Run.Bag.push_back(Index);
    }
    const int32_t Drawn = Run.Bag.back();
    Run.Bag.pop_back();
    // The list may have shrunk since the bag was filled.
    return Drawn < Count ? Drawn : 0;
}

void ZorvCreativeDevices::TakeOnTouch(UWorld& World, AZorvPickup& Pickup)
{
    if (!Pickup.bHasLocation || !Pickup.PrimaryPickupItemEntry || !World.NetDriver) return;
    const FZorvItemEntry& Entry = *Pickup.PrimaryPickupItemEntry;
    for (const UNetConnection* Connection : World.NetDriver->GetClientConnections())
    {
        APlayerController* Controller = Connection->PlayerController.Get();
        APawn* Pawn = Controller != nullptr ? Controller->Pawn.Get() : nullptr;
        const APlayerState* Player = Pawn != nullptr ? Pawn->PlayerState.Get() : nullptr;
        if (Player == nullptr || Player->bEliminated) continue;
        AZorvInventory* Inventory = Controller->WorldInventory.Get();
        if (Inventory == nullptr || !Pawn->bHasLocation) continue;
        const float Dx = Pawn->Location.X - Pickup.Location.X;
        const float Dy = Pawn->Location.Y - Pickup.Location.Y;
        if (Dx * Dx + Dy * Dy > ItemDeviceTouchReachSquared ||
            std::abs(Pawn->Location.Z - Pickup.Location.Z) > ItemDeviceTouchHeight)
            continue;
        const std::optional<std::string_view> Found = UAssetRegistry::PathOf(Entry.ItemDefinition);
        // Nobody can be given an item without a path.
        if (!Found) return;
        const std::string Path(*Found);
        const int32_t Count = std::max(Entry.Count, 1);
        // The whole stack must fit.
        if (ZorvItemStacks::Give(*Inventory, ZorvWeaponActorClasses::WorldLootEntry(Path, Count), Count, true) > 0)
            continue;
        const std::string DefinitionName = Entry.ItemDefinition->Name.ToString();
        ZorvPickupFlightSystem::Begin(
            Pickup, *Pawn, FVector{}, true,
            [Weak = TWeakObjectPtr<AZorvInventory>(Inventory), Path, Count] {
                AZorvInventory* Arrived = Weak.Get();
                if (Arrived == nullptr) return;
                ZorvItemStacks::Give(*Arrived, ZorvWeaponActorClasses::WorldLootEntry(Path, Count), Count, false);
                Arrived->FlushNetDormancy();
            },
            World.TimeSeconds);
        Log::Format("ZorvCreativeDevices: {} took {} x {} by touching it.", Pawn->Name.ToString(), Count, DefinitionName);
        return;
    }
}

AZorvPickup* ZorvCreativeDevices::SpawnResting(UWorld& World, const FDeviceItem& Item, const FVector& Location)
{
    // A floor-loot pickup's set-up, without its height offset.
    return ZorvFloorLoot::SpawnResting(World, ZorvWeaponActorClasses::WorldLootEntry(Item.Path, Item.Count), Location);
}

bool ZorvCreativeDevices::OnSpawnerMessage(UWorld& World, ABuildingTrap& Device, std::string_view Name)
{
    FState& State = World.GetSubsystem<FState>();
    const TWeakObjectPtr<AActor> Key(&Device);
    const auto Is = [&](std::string_view Known) { return FCaseFoldEqual{}(Name, Known); };
    FSpawnerRun* Run = nullptr;
    if (const auto Found = State.SpawnerRuns.find(Key); Found != State.SpawnerRuns.end()) Run = &Found->second;
    if (Is("enablewhenreceived"))
        State.SpawnerEnabled[Key] = true;
    else if (Is("disablewhenreceived"))
        State.SpawnerEnabled[Key] = false;
    else if (Is("spawnitemwhenreceived"))
    {
        if (Run != nullptr && !Run->Resting.IsValid() && !Run->Resting.IsStale()) Run->NextSpawnAt = World.TimeSeconds;
    }
    else if (Is("cycletonextitemwhenreceived"))
    {
        if (Run != nullptr)
        {
            if (AZorvPickup* Resting = Run->Resting.Get(); !ItemDevicePickupGone(Resting) && !Resting->bPickedUp)
                Resting->Destroy();
            // Not a collection: nothing is transmitted.
            Run->Resting = nullptr;
            Run->NextSpawnAt = World.TimeSeconds;
        }
    }
    else
        return false;
    Log::Format("ZorvCreativeDevices: {} heard {}.", Device.Name.ToString(), PeerText(Name));
    return true;
}

} // namespace vorel
