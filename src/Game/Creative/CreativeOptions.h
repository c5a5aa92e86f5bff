#pragma once

#include "Core/TransparentStringHash.h"
#include "Core/WeakObjectPtr.h"
#include "Rpc/RpcParamRecords.h"
#include "World/WorldSubsystem.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace vorel
{

class AActor;
class APlayerController;
class AZorvPropertyOverrideReplShared;
class AZorvVolume;
class UWorld;
class UZorvActorOptionsComponent;

// The options of creative devices: the texts the players who may edit an
// island store for a device (choice labels, numbers, words), the typed
// readers the device systems use, the one-line options text island saves
// keep them in, and their publication to clients: one override pool per plot
// carries every (key, value) pair once, and each device's options component
// only the 64-bit ids of its pairs.
//
// Everything runs on the world's tick thread except ComponentOf, which the
// actor channel asks from the replication workers (see there).
class ZorvCreativeOptions
{
public:
    // An actor's stored option texts: keys compared without regard to case,
    // each held as first written.
    using FOptionMap = std::unordered_map<std::string, std::string, FCaseFoldHash, FCaseFoldEqual>;
    using FPair = std::pair<std::string, std::string>;

    struct FChoice
    {
        std::string_view Label;
        float Value = 0.0f;
    };

    // The names of the two kinds of options component.
    static constexpr std::string_view ToyComponentName = "ToyOptionsComponent";
    static constexpr std::string_view IslandComponentName = "CreativeIslandMutatorList";
    // How long a device's ids wait after the pool grew, so that the pool's
    // new items reach the client before the ids that name them.
    static constexpr float HoldSeconds = 0.75f;

    // ---- The store ----------------------------------------------------------------------
    // Stores the pairs in order (a later pair of the same key wins) and
    // publishes the actor's options when it stands on a plot.
    static void Set(UWorld& World, AActor& Actor, std::span<const FPair> Pairs);
    // The actor's options, or null when none were ever set.
    static const FOptionMap* OptionsOf(UWorld& World, const AActor& Actor);
    // The stored text of one option, or null.
    static const std::string* StoredText(UWorld& World, const AActor& Actor, std::string_view Option);
    static std::optional<std::string> OptionText(UWorld& World, const AActor& Actor, std::string_view Option);
    // The first label equal to the stored text (case ignored), else the text
    // as a number (blanks, sign, point, exponent; no separators); none when
    // the option is unset or neither.
    static std::optional<float> GetChoice(UWorld& World, const AActor& Actor, std::string_view Option,
                                          std::span<const FChoice> Choices);
    // "1", "yes", "on", "true" and "0", "no", "off", "false", trimmed and
    // case ignored; none for anything else or an unset option.
    static std::optional<bool> GetBool(UWorld& World, const AActor& Actor, std::string_view Option);
    // Drops the options and components of actors that are being destroyed
    // or gone, and the gone actors of the examined set.
    static void Prune(UWorld& World);

    // ---- The options text -----------------------------------------------------------------
    // key=value entries, both percent-escaped (RFC 3986 on the UTF-8 bytes),
    // ordered by key in UTF-16 code units, joined by "&"; "" for none.
    static std::string Encode(const FOptionMap* Options);
    static std::string Encode(std::span<const FPair> Pairs);
    // The pairs of an options text in text order; malformed pieces are
    // skipped, escapes that are no UTF-8 stay as written.
    static std::vector<FPair> Decode(std::string_view Text);
    static std::vector<FPair> Decode(const std::optional<std::string>& Text);
    // Whether A sorts before B by UTF-16 code units (the order of entries).
    static bool Utf16Less(std::string_view A, std::string_view B);

    // ---- Ids and publishing ---------------------------------------------------------------
    // CRC-32 (reflected 0xEDB88320) of the text's UTF-16 code units, each
    // taken as four bytes: low, high, 0, 0. The empty text gives 0.
    static uint32_t StrCrc32(std::string_view Text);
    // The key's CRC in the high half, the value's in the low half.
    static uint64_t IdOf(std::string_view Key, std::string_view Value);

    // The actor's options component, or null. Also called by the actor
    // channel on the replication workers: a known actor costs one look-up
    // in a table that takes no lock; the first call for an actor (one at a
    // time per world) marks a device that carries option defaults for
    // publication by the next tick on the tick thread; a world without
    // creative plots answers null at once.
    static UZorvActorOptionsComponent* ComponentOf(UWorld& World, AActor& Actor);
    // Publishes a device's options when it stands on a plot.
    static void Publish(UWorld& World, AActor& Actor, const FOptionMap& Options);
    static void Publish(UWorld& World, AZorvVolume& Volume, AActor& Target, std::string_view ComponentName,
                        const FOptionMap& Options, bool bIsland);
    // The island settings of a plot, their scoped keys mapped by the table.
    static void PublishIsland(UWorld& World, AZorvVolume& Volume, std::span<const FPair> Settings);
    // The client's ServerUpdateActorOptions: the options of a device on an
    // island the player edits.
    static void Update(APlayerController& Controller, FRpcObjectOrPathRef Target, const std::vector<std::string>* Keys,
                       const std::vector<std::string>* Values);
    // Ends the holds that are due and wakes their devices.
    static void Tick(UWorld& World);

    // Whether any world of the process runs creative plots: with none (most
    // matches), the actor channel skips the look-up for every building actor.
    static bool AnyInProcess() { return CreativeWorlds.load(std::memory_order_relaxed) != 0; }

    // An insert-only table from actor to component that readers search
    // without a lock while one writer (holding the state's lock) adds to it.
    // Keys are object handles, unique for an object's life in the process.
    class FComponentTable
    {
    public:
        FComponentTable();
        ~FComponentTable();
        FComponentTable(const FComponentTable&) = delete;
        FComponentTable& operator=(const FComponentTable&) = delete;

        UZorvActorOptionsComponent* Find(const AActor& Actor) const;
        // Writer only. A full table is replaced by one twice its size; the
        // old one stays readable until Reclaim.
        void Insert(const AActor& Actor, UZorvActorOptionsComponent* Component);
        // Writer only, with no reader about (the tick thread outside the
        // replication pass): starts again from these entries and frees the
        // tables replaced since the last call.
        void Rebuild(const std::unordered_map<TWeakObjectPtr<AActor>, UZorvActorOptionsComponent*>& Entries);
        void Reclaim();

    private:
        struct FSlot
        {
            std::atomic<uint64_t> Key;
            std::atomic<UZorvActorOptionsComponent*> Component;
        };
        struct FSlots
        {
            explicit FSlots(size_t Capacity);
            size_t Mask;
            size_t Used = 0;
            std::unique_ptr<FSlot[]> Slots;
        };
        static constexpr uint64_t Empty = ~uint64_t(0);
        static uint64_t KeyOf(const AActor& Actor);
        static void Put(FSlots& Table, uint64_t Key, UZorvActorOptionsComponent* Component);

        std::atomic<FSlots*> Current;
        std::vector<std::unique_ptr<FSlots>> Owned;
    };

    struct FPool
    {
        TWeakObjectPtr<AZorvPropertyOverrideReplShared> Actor;
        std::unordered_set<uint64_t> Ids;
    };

    // The per-world state. Actors are held weakly: a destroyed actor's
    // memory goes at the end of its tick.
    struct FState : FWorldSubsystem
    {
        ~FState() override;

        std::unordered_map<TWeakObjectPtr<AActor>, FOptionMap> Options;
        std::unordered_map<TWeakObjectPtr<AActor>, UZorvActorOptionsComponent*> Components;
        std::unordered_set<TWeakObjectPtr<AActor>> Examined;
        std::unordered_map<TWeakObjectPtr<AActor>, FPool> Pools;

        // What the replication workers read; Components is the truth.
        FComponentTable Lookup;
        // Held by ComponentOf's first-time path, which may run on several
        // workers at once; the tick thread's own operations never overlap
        // the replication pass and take no lock.
        std::mutex FirstTimeLock;
        // Devices with option defaults that the replication workers met for
        // the first time, published by the next tick (under FirstTimeLock).
        std::vector<TWeakObjectPtr<AActor>> Deferred;
        // The world runs creative plots (counted in CreativeWorlds).
        bool bCreative = false;
        float NextPrune = 20.0f;
    };

private:
    static std::atomic<int32_t> CreativeWorlds;
};

} // namespace vorel
