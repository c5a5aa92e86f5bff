// stand-in: subsystem 16 (creative devices and minigames)

#include "Game/Creative/CreativeDevices.h"

#include "Core/ClassArray.h"
#include "Core/InvariantNumber.h"
#include "Data/CreativeKnobs.h"
#include "Game/Building/BuildingTrap.h"
#include "Game/Creative/Creative.h"
#include "Game/Creative/CreativeContentRows.h"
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

namespace vorel
{

std::atomic<int64_t> ZorvCreativeDevices::ComponentsInProcess{0};

namespace
{
// A setting in seconds; unset, unparsable or NaN gives Default.
float CreativeDeviceSeconds(const RErederIzuravi& Settings, const FFloatSetting& Setting)
{
    const float Value = Settings[Setting];
    return std::isnan(Value) ? Setting.DefaultValue() : Value;
}

template <typename T>
T* CreativeDeviceFind(const std::unordered_map<TWeakObjectPtr<AActor>, T*>& Table, const AActor& Device)
{
    const auto Found = Table.find(TWeakObjectPtr<AActor>(&Device));
    return Found != Table.end() ? Found->second : nullptr;
}

template <typename T>
T& CreativeDeviceAdd(std::unordered_map<TWeakObjectPtr<AActor>, T*>& Table, AActor& Device, bool& bMade)
{
    T*& Slot = Table[TWeakObjectPtr<AActor>(&Device)];
    bMade = Slot == nullptr;
    if (bMade) Slot = UObjectGlobals::NewObject<T>(&Device, GUClassArray::StaticClass<T>());
    return *Slot;
}
} // namespace

ZorvCreativeDevices::FState::~FState()
{
    ComponentsInProcess.fetch_sub(int64_t(MinigameLogic.size() + Spawners.size()), std::memory_order_relaxed);
}

void ZorvCreativeDevices::FState::Initialize()
{
    const RErederIzuravi& Settings = World->Options;
    Preview.Delay = CreativeDeviceSeconds(Settings, CreativeSettings::SpawnerPreviewDelay);
    // A step below half a second would show a long list almost at once.
    Preview.Step = std::max(CreativeDeviceSeconds(Settings, CreativeSettings::SpawnerPreviewStep), 0.5f);
}

UZorvMinigameLogicComponent* ZorvCreativeDevices::ComponentOf(UWorld& World, const AActor& Device)
{
    if (ComponentsInProcess.load(std::memory_order_relaxed) == 0) return nullptr;
    UZorvMinigameLogicComponent* Component = CreativeDeviceFind(World.GetSubsystem<FState>().MinigameLogic, Device);
    return Component != nullptr && Component->CurrentMinigame.Get() != nullptr ? Component : nullptr;
}

UZorvMinigameSpawnerComponent* ZorvCreativeDevices::SpawnerComponentOf(UWorld& World, const AActor& Spawner)
{
    if (ComponentsInProcess.load(std::memory_order_relaxed) == 0) return nullptr;
    return CreativeDeviceFind(World.GetSubsystem<FState>().Spawners, Spawner);
}

UZorvMinigameLogicComponent& ZorvCreativeDevices::AddMinigameLogic(UWorld& World, AActor& Device)
{
    bool bMade = false;
    UZorvMinigameLogicComponent& Component = CreativeDeviceAdd(World.GetSubsystem<FState>().MinigameLogic, Device, bMade);
    if (bMade) ComponentsInProcess.fetch_add(1, std::memory_order_relaxed);
    return Component;
}

UZorvMinigameSpawnerComponent& ZorvCreativeDevices::AddSpawner(UWorld& World, AActor& Spawner)
{
    bool bMade = false;
    UZorvMinigameSpawnerComponent& Component = CreativeDeviceAdd(World.GetSubsystem<FState>().Spawners, Spawner, bMade);
    if (bMade) ComponentsInProcess.fetch_add(1, std::memory_order_relaxed);
    return Component;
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

bool ZorvCreativeDevices::Active(UWorld& World)
{
    FState& State = World.GetSubsystem<FState>();
    if (!State.bActiveKnown)
    {
        State.bActiveCached = ZorvCreative::Enabled(World);
        State.bActiveKnown = true;
    }
    return State.bActiveCached;
}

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
