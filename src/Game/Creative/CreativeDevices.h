#pragma once

// stand-in: subsystem 16 (creative devices and minigames)

#include "Core/CaseFoldFlatMap.h"
#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include "Core/Vector.h"
#include "Game/Items/ZorvItemEntry.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <cstdint>
#include <string>
#include <string_view>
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
// (its spawner component). Replication asks for the components for every
// connection, and the first ask makes them.
class ZorvCreativeDevices
{
public:
    // The device classes that have a minigame component, by class short name
    // (letter case ignored), with the component's object name.
    static const TCaseFoldFlatMap<std::string_view>& ComponentNames();

    // Whether creative is on in this world; settled once per world.
    static bool Active(UWorld& World);

    // A numeric option of the device: its stored text, translated by the
    // option table and parsed; Default when it is not stored or is no number.
    // The option list's own defaults do not apply.
    static float NumberOption(UWorld& World, const AActor& Device, std::string_view Option, float Default);

    // Whether a device is up: every device outside a game; a barrier during a
    // game only when its EnabledIndex is "Enabled" (0) or "Game" (2).
    static bool EnabledNow(UWorld& World, const AActor& Device, bool bGameInProgress);

    // Once per world tick, after the trap tick: the item devices woken for
    // replication every second, destroyed devices forgotten every 5 s.
    static void Tick(UWorld& World, float Now);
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

    // The device's minigame component, made the first time it is asked for
    // once a plot game exists at the device and its class has a row; none
    // for a class without one, or while the component has no game. Also
    // called on the replication workers: an answer once found takes no lock.
    static UZorvMinigameLogicComponent* ComponentOf(UWorld& World, const AActor& Device);
    // The item spawner's component showing its item list, made once the list
    // has an entry and rebuilt when the list changed; none without a list.
    // Also called on the replication workers, one device at a time per world.
    static UZorvMinigameSpawnerComponent* SpawnerComponentOf(UWorld& World, const AActor& Spawner);

    // One entry of a device's item list.
    struct FDeviceItem
    {
        std::string Path;
        int32_t Count = 1;
        bool operator==(const FDeviceItem&) const = default;
    };
    struct FState;
    // The device's item list, made empty the first time. Tick thread.
    static std::vector<FDeviceItem>& ItemsOf(FState& State, const AActor& Device);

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

    // The per-world tables. Devices are held weakly: a destroyed device's
    // memory goes at the end of its tick, and a dead entry counts as destroyed.
    struct FState : FWorldSubsystem
    {
        ~FState() override;
        void Initialize() override;

        // A device's component, or a remembered none for a class without one.
        std::unordered_map<TWeakObjectPtr<AActor>, UZorvMinigameLogicComponent*> MinigameComponents;
        std::unordered_map<TWeakObjectPtr<AActor>, std::vector<FDeviceItem>> ItemLists;
        std::unordered_map<TWeakObjectPtr<AActor>, UZorvMinigameSpawnerComponent*> SpawnerComponents;
        float NextPruneAt = 0.0f;
        float NextFlushAt = 0.0f;
        // Whether creative is on in this world, settled when the state is made.
        bool bActiveCached = false;
        FSpawnerPreview Preview;
        // Held by the look-up-create-store steps, which the replication
        // workers may run at once; the tick thread never overlaps them.
        std::mutex Lock;
    };

    // Whether any world of the process runs creative devices: with none (most
    // matches), callers skip the look-up every building actor's update makes.
    static bool AnyInProcess() { return CreativeWorlds.load(std::memory_order_relaxed) != 0; }

private:
    // Worlds of the process whose devices state found creative on.
    static std::atomic<int32_t> CreativeWorlds;
};

} // namespace vorel
