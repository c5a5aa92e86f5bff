#include "Game/Creative/CreativeDevices.h"

#include "Core/ClassArray.h"
#include "Core/InvariantNumber.h"
#include "Data/CreativeKnobs.h"
#include "Core/Name.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/BuildingTrap.h"
#include "Game/Creative/Creative.h"
#include "Game/Creative/CreativeContentRows.h"
#include "Game/Creative/CreativeMessages.h"
#include "Game/Creative/CreativeMinigame.h"
#include "Core/ObjectGlobals.h"
#include "Game/Creative/CreativeOptions.h"
#include "Game/Creative/CreativeSettings.h"
#include "Game/Creative/ZorvMinigame.h"
#include "Game/Creative/ZorvMinigameComponents.h"
#include "Core/Log.h"
#include "Game/Items/ZorvInventory.h"
#include "World/Actor.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace vorel
{

std::atomic<int32_t> ZorvCreativeDevices::CreativeWorlds{0};

namespace
{
// A setting in seconds; unset, unparsable or NaN gives Default.
float CreativeDeviceSeconds(const RErederIzuravi& Settings, const FFloatSetting& Setting)
{
    const float Value = Settings[Setting];
    return std::isnan(Value) ? Setting.DefaultValue() : Value;
}

bool CreativeDeviceGone(const TWeakObjectPtr<AActor>& Device)
{
    const AActor* Actor = Device.Get();
    return Actor == nullptr || Actor->bActorIsBeingDestroyed;
}

// Drops the keys of Table whose device is destroyed or gone.
template <typename TTable>
void CreativeDevicePrune(TTable& Table)
{
    std::vector<TWeakObjectPtr<AActor>> Gone;
    for (const auto& Entry : Table)
        if (CreativeDeviceGone(Entry.first)) Gone.push_back(Entry.first);
    for (const auto& Key : Gone) Table.erase(Key);
}

constexpr EObjectFlags CreativeDeviceComponentFlags = EObjectFlags::Transient | EObjectFlags::DefaultSubObject;
} // namespace

ZorvCreativeDevices::FState::~FState()
{
    if (bActiveCached) CreativeWorlds.fetch_sub(1, std::memory_order_relaxed);
}

void ZorvCreativeDevices::FState::Initialize()
{
    const RErederIzuravi& Settings = World->Options;
    Preview.Delay = CreativeDeviceSeconds(Settings, CreativeSettings::SpawnerPreviewDelay);
    // A step below half a second would show a long list almost at once.
    Preview.Step = std::max(CreativeDeviceSeconds(Settings, CreativeSettings::SpawnerPreviewStep), 0.5f);
    MaxItems = Settings[CreativeSettings::DeviceMaxItems];
    // Settled once: the answer never changes for the life of the world.
    bActiveCached = ZorvCreative::Enabled(*World);
    if (bActiveCached) CreativeWorlds.fetch_add(1, std::memory_order_relaxed);
}

UZorvMinigameLogicComponent* ZorvCreativeDevices::ComponentOf(UWorld& World, const AActor& Device)
{
    if (!AnyInProcess()) return nullptr;
    const auto Usable = [](UZorvMinigameLogicComponent* Component) {
        return Component != nullptr && Component->CurrentMinigame.Get() != nullptr ? Component : nullptr;
    };
    const auto* Building = dynamic_cast<const ABuildingActor*>(&Device);
    if (Building != nullptr && Building->bCreativeMinigameKnown.load(std::memory_order_acquire))
        return Usable(Building->CreativeMinigameComponent.load(std::memory_order_relaxed));

    FState& State = World.GetSubsystem<FState>();
    if (!State.bActiveCached) return nullptr;
    std::lock_guard Guard(State.Lock);
    const TWeakObjectPtr<AActor> Key(&Device);
    const auto Remember = [&](UZorvMinigameLogicComponent* Component) {
        State.MinigameComponents[Key] = Component;
        if (Building != nullptr)
        {
            Building->CreativeMinigameComponent.store(Component, std::memory_order_relaxed);
            Building->bCreativeMinigameKnown.store(true, std::memory_order_release);
        }
        return Usable(Component);
    };
    if (const auto Found = State.MinigameComponents.find(Key); Found != State.MinigameComponents.end())
        return Usable(Found->second);
    const std::string_view* Row = ComponentNames().Find(ZorvCreativeKnobs::ClassShortName(Device));
    if (Row == nullptr) return Remember(nullptr);
    AZorvMinigame* Game = ZorvCreativeMinigame::GameAt(
        World, Device.bHasLocation ? std::optional<FVector>(Device.Location) : std::nullopt);
    // No game there yet: the next request looks again.
    if (Game == nullptr) return nullptr;
    UZorvMinigameLogicComponent* Component = nullptr;
    try
    {
        Component = UObjectGlobals::NewObject<UZorvMinigameLogicComponent>(
            const_cast<AActor*>(&Device), GUClassArray::StaticClass<UZorvMinigameLogicComponent>(),
            FNameHelper::MakeDetectNumber(*Row, EFindName::Add), CreativeDeviceComponentFlags);
    }
    catch (const std::exception&)
    {
        Component = nullptr;
    }
    if (Component != nullptr) Component->CurrentMinigame = Game;
    return Remember(Component);
}

std::vector<ZorvCreativeDevices::FDeviceItem>& ZorvCreativeDevices::ItemsOf(FState& State, const AActor& Device)
{
    return State.ItemLists[TWeakObjectPtr<AActor>(&Device)];
}

UZorvMinigameSpawnerComponent* ZorvCreativeDevices::SpawnerComponentOf(UWorld& World, const AActor& Spawner)
{
    if (!AnyInProcess()) return nullptr;
    FState& State = World.GetSubsystem<FState>();
    // Rare (item devices only), and a rebuild changes what other workers
    // would compare: the whole step holds the lock.
    std::lock_guard Guard(State.Lock);
    const TWeakObjectPtr<AActor> Key(&Spawner);
    const auto Items = State.ItemLists.find(Key);
    if (Items == State.ItemLists.end()) return nullptr;
    UZorvMinigameSpawnerComponent*& Component = State.SpawnerComponents[Key];
    if (Component == nullptr)
    {
        if (Items->second.empty())
        {
            State.SpawnerComponents.erase(Key);
            return nullptr;
        }
        try
        {
            Component = UObjectGlobals::NewObject<UZorvMinigameSpawnerComponent>(
                const_cast<AActor*>(&Spawner), GUClassArray::StaticClass<UZorvMinigameSpawnerComponent>(),
                FName("Minigame_Spawner_Component"), CreativeDeviceComponentFlags);
        }
        catch (const std::exception&)
        {
            Component = nullptr;
        }
        if (Component == nullptr)
        {
            State.SpawnerComponents.erase(Key);
            return nullptr;
        }
    }
    const std::vector<FDeviceItem>& List = Items->second;
    std::vector<FMinigameSpawnerSpawnParams>& Shown = Component->ToSpawnList;
    const bool bSame = Shown.size() == List.size() &&
                       std::equal(List.begin(), List.end(), Shown.begin(), [](const FDeviceItem& Item, const auto& Entry) {
                           return Entry.PickupToSpawn == Item.Path && Entry.PickupQuantity == Item.Count;
                       });
    if (!bSame)
    {
        Shown.clear();
        const FVector At{Spawner.Location.X, Spawner.Location.Y, Spawner.Location.Z + 100.0f};
        for (const FDeviceItem& Item : List) Shown.push_back({Item.Path, Item.Count, At});
    }
    return Component;
}

void ZorvCreativeDevices::Tick(UWorld& World, float Now)
{
    FState& State = World.GetSubsystem<FState>();
    if (!State.bActiveCached) return;
    if (!State.Disarmed.empty()) TickDisarmed(State, Now);
    if (!State.Spawned.empty() || !State.Loadouts.empty()) TickItemCleanup(World);
    if (Now >= State.NextFlushAt)
    {
        State.NextFlushAt = Now + 1.0f;
        for (const auto& Entry : State.SpawnerComponents)
            if (AActor* Device = Entry.first.Get()) Device->FlushNetDormancy();
    }
    if (Now < State.NextPruneAt) return;
    State.NextPruneAt = Now + 5.0f;
    CreativeDevicePrune(State.ItemLists);
    CreativeDevicePrune(State.SpawnerComponents);
    // The item devices' own tables, also of devices that never held a list.
    CreativeDevicePrune(State.SpawnerRuns);
    CreativeDevicePrune(State.SpawnerEnabled);
    CreativeDevicePrune(State.NextIntakeScan);
    std::erase_if(State.IntakeFullTold, CreativeDeviceGone);
    CreativeDevicePrune(State.MinigameComponents);
    ZorvCreativeMessages::Prune(World);
    CreativeDevicePrune(State.NextDamageAt);
    // A checkpoint goes with its player's controller or with its pad.
    std::vector<TWeakObjectPtr<APlayerController>> Forgotten;
    for (const auto& [Controller, Pad] : State.Checkpoints)
    {
        const APlayerController* Player = Controller.Get();
        if (Player == nullptr || Player->bActorIsBeingDestroyed || CreativeDeviceGone(Pad)) Forgotten.push_back(Controller);
    }
    for (const auto& Key : Forgotten) State.Checkpoints.erase(Key);
}

const TCaseFoldFlatMap<std::string_view>& ZorvCreativeDevices::ComponentNames()
{
    static const TCaseFoldFlatMap<std::string_view> Names = [] {
        TCaseFoldFlatMap<std::string_view> Made;
        Made.Reserve(std::size(GCreativeDeviceComponentRows));
        for (const FCreativeDeviceComponentRow& Row : GCreativeDeviceComponentRows)
            Made.InsertOrAssign(Row.ShortName, Row.ComponentName);
        return Made;
    }();
    return Names;
}

bool ZorvCreativeDevices::Active(UWorld& World) { return World.GetSubsystem<FState>().bActiveCached; }

float ZorvCreativeDevices::NumberOption(UWorld& World, const AActor& Device, std::string_view Option, float Default)
{
    const std::optional<std::string> Text = ZorvCreativeOptions::OptionText(World, Device, Option);
    if (!Text) return Default;
    return FInvariantNumber::ParseFloat(ZorvCreativeKnobs::Stored(Device, Option, *Text)).value_or(Default);
}

bool ZorvCreativeDevices::EnabledNow(UWorld& World, const AActor& Device, bool bGameInProgress)
{
    const auto* Trap = dynamic_cast<const ABuildingTrap*>(&Device);
    if (!bGameInProgress || Trap == nullptr || Trap->TrapKind != ETrapKind::Barrier) return true;
    const float Index = NumberOption(World, Device, "EnabledIndex", 0.0f);
    return Index == 0.0f || Index == 2.0f;
}

const ZorvCreativeDevices::FSpawnerPreview& ZorvCreativeDevices::SpawnerPreview(UWorld& World)
{
    return World.GetSubsystem<FState>().Preview;
}

} // namespace vorel
