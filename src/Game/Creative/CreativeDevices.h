#pragma once

// stand-in: subsystem 16 (creative devices and minigames)

#include "Core/CaseFoldFlatMap.h"
#include "Core/Name.h"
#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include "Core/Vector.h"
#include "Game/Items/ZorvItemEntry.h"

#include <array>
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
class ABuildingTrap;
class APawn;
class APlayerController;
class AZorvMinigame;
struct FTrapBehaviour;
class UWorld;
class UZorvAbilitySystemComponent;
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

    // Once per world tick, after the trap tick: pawns out of the no-weapon
    // zones let go, the item devices woken for replication every second,
    // destroyed devices, players and pads forgotten every 5 s.
    static void Tick(UWorld& World, float Now);
    // minimal until the item devices land: what the devices hand out when a
    // plot's game leaves its preparing state.
    static void OnGameStart(UWorld&, AZorvMinigame&, const std::vector<APlayerController*>&) {}

    // minimal until the item devices land: their tick, called by the trap
    // tick for an armed device of their kind.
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

    // ---- Zone devices: elimination zones, barriers and no-weapon zones ----

    // Seconds between the pulses of a damage-over-time zone, by its
    // ZoneDamagePeriodLevel.
    static constexpr std::array<float, 8> DamagePeriods = {1.0f, 2.0f, 3.0f, 5.0f, 10.0f, 20.0f, 30.0f, 60.0f};
    // The effect a pawn carries while it stands in a no-weapon zone.
    static constexpr std::string_view NoWeaponEffectPath =
        "/Game/Abilities/Traps/NoWeaponZone/GE_Device_Floor_NoWeaponZone.Default__GE_Device_Floor_NoWeaponZone_C";

    // A pawn held in a no-weapon zone: the ability component that holds the
    // no-weapon effect, the effect by its replication id (the array it sits
    // in moves as it grows), when the pawn was last seen in a zone, and the
    // pawn's name for the line that lets it go, as the pawn's memory may be
    // gone by then.
    struct FDisarmed
    {
        TWeakObjectPtr<UZorvAbilitySystemComponent> Asc;
        int32_t Effect = -1;
        float SeenAt = 0.0f;
        FName PawnName;
        bool operator==(const FDisarmed&) const = default;
        std::string ToString() const;
    };

    // The device's zone: the behaviour's box scaled by ZoneXScale, ZoneYScale
    // and ZoneZScale and placed by the device's class (ceiling, wall or floor).
    static FTrapBehaviour ZoneBox(UWorld& World, const AActor& Device, const FTrapBehaviour& Behaviour);
    // An armed zone device, every world tick from the trap tick: a barrier's
    // enabled flag, the no-weapon zone at all times, and during play an
    // elimination zone's eliminations or damage pulses.
    static void TickVolume(UWorld& World, ABuildingTrap& Device, const FTrapBehaviour& Behaviour,
                           const std::vector<APawn*>& LivePawns, float Now);
    // The pawns inside a no-weapon zone: the effect and the end of their
    // weapon abilities on entry, their last-seen time on every tick.
    static void MarkDisarmed(UWorld& World, FState& State, const AActor& Device, const FTrapBehaviour& ZoneBox,
                             const std::vector<APawn*>& LivePawns, float Now);
    // Lets go of the pawns outside every no-weapon zone for half a second,
    // or being destroyed: their effect goes.
    static void TickDisarmed(FState& State, float Now);
    // Whether a building actor takes no damage: a barrel unless its plot's
    // game is in progress, a device with a minigame component while its
    // game is not idle.
    static bool Invulnerable(UWorld& World, const AActor& Actor);

    // ---- Checkpoint pads ----

    // A pad touched during play becomes the checkpoint of every player
    // controller touching it whose team the pad takes.
    static void TickCheckpoint(UWorld& World, AActor& Pad, const std::vector<APawn*>& Touching);
    // Where the player comes back: 256 to the pad's right and 130 above it,
    // while the pad stands and its plot's game is in warm-up or play; the
    // checkpoint is forgotten otherwise.
    static std::optional<FVector> CheckpointOf(UWorld& World, APlayerController& Controller);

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
        // A damage-over-time zone pulses again at this time, not before.
        std::unordered_map<TWeakObjectPtr<AActor>, float> NextDamageAt;
        // The checkpoint pad each player reached last.
        std::unordered_map<TWeakObjectPtr<APlayerController>, TWeakObjectPtr<AActor>> Checkpoints;
        // The pawns now held in a no-weapon zone.
        std::unordered_map<TWeakObjectPtr<APawn>, FDisarmed> Disarmed;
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
