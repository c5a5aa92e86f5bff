#pragma once

// stand-in: subsystem 16 (creative devices and minigames)

#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include "Core/Vector.h"
#include "Game/Items/ZorvItemEntry.h"

#include <atomic>
#include <optional>
#include <cstdint>
#include <string>
#include <utility>
#include <unordered_map>
#include <vector>

namespace vorel
{

class AActor;
class APawn;
class APlayerController;
class AZorvMinigame;
struct FTrapBehaviour;
class UWorld;
class UZorvMinigameLogicComponent;
class UZorvMinigameSpawnerComponent;

// The creative devices of a world: which device belongs to which minigame
// (its minigame logic component) and which item spawner shows which list
// (its spawner component). Creative code gives a device its component once;
// replication then looks the component up for every connection.
class ZorvCreativeDevices
{
public:
    static void Tick(UWorld&, float) {}
    // minimal until the item devices land: what the devices hand out when a
    // plot's game leaves its preparing state.
    static void OnGameStart(UWorld&, AZorvMinigame&, const std::vector<APlayerController*>&) {}

    // Whether a creative device must take no damage: barrels unless their
    // plot's game is in progress, other devices while their plot's game is
    // not idle. No plot runs a game until the minigames are part of the
    // server, so nothing is invulnerable yet.
    static bool Invulnerable(UWorld&, const AActor&) { return false; }

    // minimal until the zone, checkpoint and item devices land: their ticks,
    // called by the trap tick for an armed device of their kind.
    static void TickVolume(UWorld&, AActor&, const FTrapBehaviour&, const std::vector<APawn*>&, float) {}
    static void TickCheckpoint(UWorld&, AActor&, const std::vector<APawn*>&) {}
    static void TickItemDevice(UWorld&, AActor&, const FTrapBehaviour&, float) {}

    // The device's minigame logic component when it has one and the
    // component's CurrentMinigame is set; null otherwise.
    static UZorvMinigameLogicComponent* ComponentOf(UWorld& World, const AActor& Device);
    // The item spawner's component, or null.
    static UZorvMinigameSpawnerComponent* SpawnerComponentOf(UWorld& World, const AActor& Spawner);

    // The device's component, made (as a sub-object of the device) the first
    // time. Tick thread, outside the replication pass.
    static UZorvMinigameLogicComponent& AddMinigameLogic(UWorld& World, AActor& Device);
    static UZorvMinigameSpawnerComponent& AddSpawner(UWorld& World, AActor& Spawner);

    // The spawner preview settings of the world, read once: the delay before
    // a channel shows a spawner's first entry (CREATIVE_SPAWNER_PREVIEW_DELAY,
    // 10 s) and the time between further entries (CREATIVE_SPAWNER_PREVIEW_STEP,
    // 4 s, at least 0.5 s).
    struct FSpawnerPreview
    {
        float Delay = 10.0f;
        float Step = 4.0f;
    };
    static const FSpawnerPreview& SpawnerPreview(UWorld& World);

    // minimal until the item devices land: the carried items leave the
    // controller's inventory and are kept (per controller, for the world's
    // life) until a device gives them back; logs how many.
    static void ClearOnArrival(APlayerController& Controller);
    // minimal until the device options land: what an island save keeps of a
    // device, its stored options alone (no device keeps channels or items
    // yet); none when it has none. RestoreSaved gives the pairs back
    // unchanged, as no saved channel or item entry can be among them.
    using FOptionPairs = std::vector<std::pair<std::string, std::string>>;
    static std::optional<FOptionPairs> SavedOptions(UWorld& World, const AActor& Actor);
    static FOptionPairs RestoreSaved(UWorld&, AActor&, FOptionPairs Pairs) { return Pairs; }
    // minimal until the checkpoints land: no checkpoint is ever reached.
    static std::optional<FVector> CheckpointOf(UWorld&, APlayerController&) { return std::nullopt; }
    struct FKeptItems : FWorldSubsystem
    {
        std::unordered_map<TWeakObjectPtr<APlayerController>, std::vector<FZorvItemEntry>> Items;
    };

    // The per-world tables.
    struct FState : FWorldSubsystem
    {
        ~FState() override;
        void Initialize() override;

        std::unordered_map<TWeakObjectPtr<AActor>, UZorvMinigameLogicComponent*> MinigameLogic;
        std::unordered_map<TWeakObjectPtr<AActor>, UZorvMinigameSpawnerComponent*> Spawners;
        FSpawnerPreview Preview;
    };

    // Whether any world of the process has a component of this feature: with
    // none (most matches have no creative device), callers can skip the
    // lookup that every building actor's update would make.
    static bool AnyInProcess() { return ComponentsInProcess.load(std::memory_order_relaxed) != 0; }

private:
    // Components given out in every world of the process.
    static std::atomic<int64_t> ComponentsInProcess;
};

} // namespace vorel
