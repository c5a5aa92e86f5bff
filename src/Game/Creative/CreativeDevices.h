#pragma once

#include "Core/CaseFoldFlatMap.h"
#include "Core/Name.h"
#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include "Core/Vector.h"
#include "Game/Items/ZorvItemEntry.h"

#include <array>
#include <atomic>
#include <cmath>
#include <iterator>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <cstdint>
#include <string>
#include <utility>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vorel
{

class AActor;
class ABuildingTrap;
class APawn;
class APlayerController;
class AZorvInventory;
class AZorvMinigame;
class AZorvPickup;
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
    struct FState;

    // One entry of a device's item list: an item definition's asset path
    // ("package.object") and a count of at least 1.
    struct FDeviceItem
    {
        std::string Path;
        int32_t Count = 1;
        bool operator==(const FDeviceItem&) const = default;
        std::string ToString() const;
    };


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
    // destroyed devices, players and pads forgotten every 5 s, and what the
    // players carried given back once their game is over.
    static void Tick(UWorld& World, float Now);

    // ---- Game-start inventories and carried items ---------------------------------------
    // What one player carried before one game.
    struct FLoadout
    {
        TWeakObjectPtr<AZorvMinigame> Game;
        TWeakObjectPtr<APlayerController> Player;
        std::vector<FDeviceItem> Carried;

        bool operator==(const FLoadout&) const = default;
        std::string ToString() const;
    };
    // A game leaving its preparing state: its players lose what does not stay
    // through games (remembered, unless CREATIVE_GAME_CLEAR_INVENTORY is
    // "0"), get the island's vitals, and the game-starting inventory devices
    // of its plot give their lists to their team.
    static void OnGameStart(UWorld& World, AZorvMinigame& Game, const std::vector<APlayerController*>& Players);
    // Once a game is over: the pickups its spawners put out go, and its
    // players have what they carried before it back.
    static void TickItemCleanup(UWorld& World);
    // A player arriving on an island through a portal loses what does not
    // stay through games, for good.
    static void ClearOnArrival(APlayerController& Controller);
    // Takes the items that do not stay through games out of the inventory
    // (unequipped first when held) and gives those with an asset path.
    static std::vector<FDeviceItem> ClearCarried(APlayerController& Controller, AZorvInventory& Inventory);
    // Harvesting tools, building materials, the edit and creative tools,
    // resource pickups, ammunition and pickaxes.
    static bool StaysThroughGames(const FZorvItemEntry& Entry);

    // ---- Item devices -------------------------------------------------------------------
    // The item spawner's run in the current game.
    struct FSpawnerRun
    {
        // The pickup now resting beside the device; set but dead once its
        // memory has gone, which counts as taken.
        TWeakObjectPtr<AZorvPickup> Resting;
        // Shuffle mode: the indices still to draw, the next at the back.
        std::vector<int32_t> Bag;
        int32_t Counter = 0;
        // NaN: nothing scheduled (a pickup rests, or the run is new).
        float NextSpawnAt = std::nanf("");
    };
    // A pickup a spawner put out during a game, until it is taken or the
    // game is over.
    struct FSpawned
    {
        TWeakObjectPtr<AZorvMinigame> Game;
        TWeakObjectPtr<AZorvPickup> Pickup;

        bool operator==(const FSpawned&) const = default;
        std::string ToString() const;
    };
    // The box in front of an item device, in its forward/right/up frame, in
    // which resting pickups are taken in while its plot's game is idle.
    static constexpr float IntakeCenter[3] = {0.0f, 256.0f, 40.0f};
    static constexpr float IntakeExtent[3] = {230.0f, 230.0f, 70.0f};

    // The trap tick of an armed item spawner or game-starting inventory
    // device: with its plot's game idle it takes the pickups dropped on it
    // in; a spawner puts its items out one at a time while the game is in
    // progress. The behaviour's box is not the intake's: it goes unread.
    static void TickItemDevice(UWorld& World, ABuildingTrap& Device, const FTrapBehaviour& Behaviour, float Now);
    // A spawner hearing a message: the four names it knows (letter case
    // ignored) enable, disable, fire or advance it; false for any other.
    static bool OnSpawnerMessage(UWorld& World, ABuildingTrap& Device, std::string_view Name);
    // The world's pickups at rest, found once per world time and shared by
    // every device of that tick.
    static const std::vector<TWeakObjectPtr<AZorvPickup>>& RestingPickups(UWorld& World, FState& State);
    // Hands a resting pickup to the first connected player within reach whose
    // inventory takes the whole stack.
    static void TakeOnTouch(UWorld& World, AZorvPickup& Pickup);
    // The index of the spawner's next item, in [0, Count): in order, at
    // random, or from a shuffled bag, by its RandomOption.
    static int32_t NextIndex(UWorld& World, const ABuildingTrap& Device, FSpawnerRun& Run, int32_t Count);
    // A replicated pickup of the item at rest at Location; none when it
    // cannot be spawned.
    static AZorvPickup* SpawnResting(UWorld& World, const FDeviceItem& Item, const FVector& Location);

    // The device's minigame component, made the first time it is asked for
    // once a plot game exists at the device and its class has a row; none
    // for a class without one, or while the component has no game. Also
    // called on the replication workers: an answer once found takes no lock.
    static UZorvMinigameLogicComponent* ComponentOf(UWorld& World, const AActor& Device);
    // The item spawner's component showing its item list, made once the list
    // has an entry and rebuilt when the list changed; none without a list.
    // Also called on the replication workers, one device at a time per world.
    static UZorvMinigameSpawnerComponent* SpawnerComponentOf(UWorld& World, const AActor& Spawner);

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

    // ---- Saved device data --------------------------------------------------------------
    // A device's item list and message channels travel in its option pairs
    // under two reserved keys (compared exactly), so that every save, copy
    // and placement of its options takes them along.
    static constexpr std::string_view SavedItemsKey = "__VorelItems";
    static constexpr std::string_view SavedChannelsKey = "__VorelChannels";

    // "path*count" for each item, joined with "|"; nothing is escaped.
    static std::string EncodeItems(std::span<const FDeviceItem> Items);
    // The items of an item-list text, read one piece at a time as the range
    // is walked (and from the start again on a new walk); unreadable pieces
    // are passed over. The text must outlive the range.
    class FDecodedItems;
    static FDecodedItems DecodeItems(std::string_view Text);
    // What an island save, a copy or a placement keeps of a device: its
    // stored options with its items (an item device's) and its channels
    // added; none when it has none of the three.
    using FOptionPairs = std::vector<std::pair<std::string, std::string>>;
    static std::optional<FOptionPairs> SavedOptions(UWorld& World, const AActor& Actor);
    // Restores the device's channels and items from the first pair of each
    // reserved key and gives back the other pairs, in order, to be set as
    // options.
    static FOptionPairs RestoreSaved(UWorld& World, AActor& Actor, FOptionPairs Pairs);

    // The per-world tables. Devices are held weakly: a destroyed device's
    // memory goes at the end of its tick, and a dead entry counts as destroyed.
    struct FState : FWorldSubsystem
    {
        ~FState() override;
        void Initialize() override;

        // A device's component, or a remembered none for a class without one.
        std::unordered_map<TWeakObjectPtr<AActor>, UZorvMinigameLogicComponent*> MinigameComponents;
        std::unordered_map<TWeakObjectPtr<AActor>, std::vector<FDeviceItem>> ItemLists;
        // In the order the games started; until the device tick finds the
        // game over.
        std::vector<FLoadout> Loadouts;
        std::unordered_map<TWeakObjectPtr<AActor>, UZorvMinigameSpawnerComponent*> SpawnerComponents;
        // A damage-over-time zone pulses again at this time, not before.
        std::unordered_map<TWeakObjectPtr<AActor>, float> NextDamageAt;
        // The checkpoint pad each player reached last.
        std::unordered_map<TWeakObjectPtr<APlayerController>, TWeakObjectPtr<AActor>> Checkpoints;
        // The pawns now held in a no-weapon zone.
        std::unordered_map<TWeakObjectPtr<APawn>, FDisarmed> Disarmed;
        // The item devices' runs, switches and intake times.
        std::unordered_map<TWeakObjectPtr<AActor>, FSpawnerRun> SpawnerRuns;
        std::unordered_map<TWeakObjectPtr<AActor>, bool> SpawnerEnabled;
        std::unordered_map<TWeakObjectPtr<AActor>, float> NextIntakeScan;
        // Devices whose full list refused a pickup, told once.
        std::unordered_set<TWeakObjectPtr<AActor>> IntakeFullTold;
        std::vector<FSpawned> Spawned;
        std::vector<TWeakObjectPtr<AZorvPickup>> RestingPickupCache;
        // NaN, which equals no time, until the first scan.
        float RestingPickupCacheTime = std::nanf("");
        // Scans of the network actors for resting pickups, for the benchmark.
        int64_t RestingPickupScans = 0;
        // CREATIVE_DEVICE_MAX_ITEMS of the world.
        int32_t MaxItems = 256;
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

class ZorvCreativeDevices::FDecodedItems
{
public:
    explicit FDecodedItems(std::string_view InText) : Text(InText) {}

    class FIterator
    {
    public:
        using value_type = FDeviceItem;
        using difference_type = std::ptrdiff_t;

        FIterator() = default;
        explicit FIterator(std::string_view Text) : Rest(Text), bEnd(false) { Advance(); }
        const FDeviceItem& operator*() const { return Current; }
        const FDeviceItem* operator->() const { return &Current; }
        FIterator& operator++()
        {
            Advance();
            return *this;
        }
        void operator++(int) { Advance(); }
        bool operator==(std::default_sentinel_t) const { return bEnd; }

    private:
        // Reads pieces up to the next readable one, or ends.
        void Advance();

        std::string_view Rest;
        FDeviceItem Current;
        bool bEnd = true;
    };

    FIterator begin() const { return FIterator(Text); }
    std::default_sentinel_t end() const { return {}; }

private:
    std::string_view Text;
};

} // namespace vorel
