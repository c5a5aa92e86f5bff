// stand-in: subsystem 16 (creative devices and minigames)

#include "Game/Creative/CreativeDevices.h"

#include "Core/ClassArray.h"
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

const ZorvCreativeDevices::FSpawnerPreview& ZorvCreativeDevices::SpawnerPreview(UWorld& World)
{
    return World.GetSubsystem<FState>().Preview;
}

std::optional<ZorvCreativeDevices::FOptionPairs> ZorvCreativeDevices::SavedOptions(UWorld& World, const AActor& Actor)
{
    const ZorvCreativeOptions::FOptionMap* Options = ZorvCreativeOptions::OptionsOf(World, Actor);
    if (Options == nullptr || Options->empty()) return std::nullopt;
    return FOptionPairs(Options->begin(), Options->end());
}

void ZorvCreativeDevices::ClearOnArrival(APlayerController& Controller)
{
    AZorvInventory* Inventory = Controller.WorldInventory.Get();
    UWorld* World = Controller.GetWorld();
    if (Inventory == nullptr || World == nullptr || Inventory->Inventory.Items.empty()) return;
    auto& Kept = World->GetSubsystem<FKeptItems>().Items[TWeakObjectPtr<APlayerController>(&Controller)];
    const size_t Count = Inventory->Inventory.Items.size();
    for (FZorvItemEntry& Entry : Inventory->Inventory.Items) Kept.push_back(std::move(Entry));
    Inventory->Inventory.Items.clear();
    Inventory->Inventory.MarkArrayDirty();
    Inventory->FlushNetDormancy();
    Log::Format("ZorvCreativeDevices: {} arrives on an island - {} carried item(s) kept for later.",
                Controller.Name.ToString(), Count);
}

} // namespace vorel
