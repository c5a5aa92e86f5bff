#pragma once

#include "Core/TransparentStringHash.h"
#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "Net/UniqueNetIdRepl.h"
#include "Game/Creative/CreativeIslandTemplates.h"
#include "Game/Creative/CreativeIslands.h"
#include "Game/Creative/CreativeSettings.h"
#include "World/WorldSubsystem.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace vorel
{

class AActor;
class APawn;
class APlayerController;
class APlayerState;
class AZorvCreativePortal;
class AZorvInventory;
class AZorvVolume;
class UNetConnection;
class UNetDriver;
class UWorld;
struct FZorvItemEntry;

// The creative hub: twelve fixed plots far off the hub, each reached through
// a portal on it. A player whose client has the hub's group-master level is
// given a plot; its portal takes them to their island, laid out on the plot
// from an island template. This class owns the plot table, the per-plot
// state, claiming, portal travel, who stands on which plot, the ghost flag,
// island editing rights and settings, entering and leaving islands, and the
// creative tick that drives the other creative systems. Everything runs on
// the world's tick thread and takes no lock.
class ZorvCreative
{
public:
    static constexpr int32_t PlotCount = 12;
    // The level whose streaming makes a world a creative one and whose
    // actors are the hub's portals and plot volumes.
    static constexpr std::string_view GroupMasterPath = CreativeSettings::IslandGroupMasterPath;
    // The phone's item definition asset.
    static constexpr std::string_view PhonePath = "/Game/Orvane/Items/Weapons/Prototype/WID_CreativeTool.WID_CreativeTool";

    // One row of the plot table.
    struct FPlot
    {
        std::string Portal;
        FVector PortalAt;
        std::string Volume;
        FVector VolumeAt;

        bool operator==(const FPlot&) const = default;
        std::string ToString() const;
    };
    static const std::array<FPlot, PlotCount>& Plots();

    // An island's settings: keys compared ignoring case, in entry order. A
    // new key goes to the end, or, when entries were removed since the last
    // Clear, into the place of the one removed most recently; overwriting a
    // value keeps its place.
    class FIslandSettings
    {
    public:
        const std::string* ValueOf(std::string_view Key) const;
        // The value of the first entry, in order, whose key ends with ":" and
        // Key (case ignored).
        const std::string* ScopedValueOf(std::string_view Key) const;
        void Set(std::string_view Key, std::string_view Value);
        bool Remove(std::string_view Key);
        void Clear();
        size_t Num() const { return Index.size(); }
        bool Empty() const { return Index.empty(); }
        // The entries in order.
        std::vector<std::pair<std::string, std::string>> Entries() const;

    private:
        struct FSlot
        {
            std::string Key;
            std::string Value;
            bool bUsed = false;
        };
        void Unscope(uint32_t Slot);
        std::vector<FSlot> Slots;
        // Freed slots, the most recent last.
        std::vector<uint32_t> Freed;
        std::unordered_map<std::string, uint32_t, FCaseFoldHash, FCaseFoldEqual> Index;
        // Keys with a scope by their part after the last ":", each with its
        // slots in ascending order: a plain-key lookup of a scoped setting is
        // one hash lookup, not a walk of every key.
        std::unordered_map<std::string, std::vector<uint32_t>, FCaseFoldHash, FCaseFoldEqual> Scoped;
    };

    // One plot's state, made with the world's state.
    struct FPlotState
    {
        // The owner's id text; never cleared, only replaced by a take-over.
        std::optional<std::string> Owner;
        // The same id as the owner's player state holds it: claims compare
        // ids by value, which allocates nothing and cannot be matched by an
        // id of another type whose text happens to read the same.
        FUniqueNetIdRepl OwnerId;
        TWeakObjectPtr<AZorvCreativePortal> Portal;
        TWeakObjectPtr<AZorvVolume> Volume;
        TWeakObjectPtr<AZorvCreativePortal> ReturnPortal;
        std::optional<std::string> ReturnPortalPath;
        std::optional<std::string> IslandId;
        const ZorvCreativeIslandTemplates::FTemplate* Template = &ZorvCreativeIslandTemplates::Default();
        std::unordered_set<std::string, FCaseFoldHash, FCaseFoldEqual> EditWhitelist;
        FIslandSettings Settings;
        bool EveryoneEdits = false;
    };

    // The world's creative state. Actors are held weakly: the world frees a
    // destroyed actor at the end of its tick, and a dead entry counts as
    // destroyed.
    struct FState : FWorldSubsystem
    {
        std::array<FPlotState, PlotCount> Plots;
        std::unordered_map<TWeakObjectPtr<APawn>, float> TeleportedAt;
        std::unordered_map<TWeakObjectPtr<APawn>, float> Skydives;
        // By the replication id of the volume manager's item.
        std::unordered_map<int32_t, float> MemberSeenAt;
        std::unordered_map<TWeakObjectPtr<APlayerController>, float> InventoryResendAt;
        bool Announced = false;
        // While the tick's claims run: the plots whose owner is not connected,
        // worked out once for all claims of the tick (none until asked for).
        bool bClaiming = false;
        std::optional<std::vector<int32_t>> GonePlots;
    };

    // ---- Plots and the hub --------------------------------------------------------------
    // CREATIVE_PLOTS is not exactly "0" and ADDITIONAL_LEVELS names the
    // group-master level (case ignored).
    static bool Enabled(const UWorld& World);
    // The plot box: x and y within 28160 of the plot centre, z from 2000
    // below it to 40000 above, both ends included. Plot outside 0..11 is a
    // caller error.
    static bool PlotContains(int32_t Plot, const FVector& Location);
    // The index of the plot whose box holds the location, or -1.
    static int32_t PlotAt(const FVector& Location);
    static AZorvVolume* VolumeAt(UWorld& World, const std::optional<FVector>& Location);
    static void Tick(UWorld& World);
    static bool HasGroupMaster(const UNetConnection& Connection);
    static void Claim(UWorld& World, UNetDriver& Driver, FState& State, APlayerController& Controller,
                      const FUniqueNetIdRepl& UniqueId);
    static void TickPortals(UWorld& World, UNetDriver& Driver, FState& State);
    // Arrival skydives, then the ghost flag of every player: on while
    // creative mode is enabled, the player asked for it and the pawn flies
    // (movement mode 5) or the grace after the wish has not run out; flying
    // ends the grace.
    static void TickPhase(UWorld& World, UNetDriver& Driver);
    // The same with the world's driver; nothing without one.
    static void TickPhase(UWorld& World);
    static void TickVolumeMembership(UWorld& World, UNetDriver& Driver, FState& State);
    // The player's id text, or none without a player state or a valid id.
    static std::optional<std::string> IdTextOf(const APlayerState* PlayerState);
    // The sky start of a plot for an object of that name (stable while the
    // object lives), raised by the template's height.
    static FVector SkyStartFor(int32_t Plot, const FPlotState& PlotState, std::string_view ObjectName);

    // ---- Editing rights and island settings ---------------------------------------------
    static bool MayEdit(const FPlotState& Plot, std::string_view IdText);
    static bool OwnIslandContains(UWorld& World, const APlayerController& Controller,
                                  const std::optional<FVector>& Location);
    static FPlotState* PlotOwnedBy(UWorld& World, const APlayerState* PlayerState);
    static void ReapplyEditing(UWorld& World, FPlotState& Plot);
    // The owner's everyone-edits flag and white list (at most
    // CREATIVE_ISLAND_MAX_EDITORS entries of CREATIVE_ISLAND_MAX_EDITOR_LENGTH
    // characters); anyone else's request is dropped.
    static void SetCanEdit(APlayerState& PlayerState, bool bCanEdit, const std::vector<std::string>* WhiteList);
    // The owner's island settings (bounded by the CREATIVE_ISLAND_MAX_SETTING*
    // keys); logged, at most 16 pairs of 64 characters, before ownership is
    // checked.
    static void SetIslandOptions(APlayerController& Controller, const std::vector<std::string>* Keys,
                                 const std::vector<std::string>* Values);
    // The island setting at the location: an exact key first, else the first
    // scoped key ending in ":" and the key.
    static std::optional<std::string> Setting(UWorld& World, const FVector& Location, std::string_view Key);
    // The setting trimmed is "True" in any case or exactly "1".
    static bool SettingFlag(UWorld& World, const FVector& Location, std::string_view Key);
    // The setting as a number: a float, else its leading digits, else the
    // words one, half, full, empty or zero and invi(ncible).
    static std::optional<float> SettingNumber(UWorld& World, const FVector& Location, std::string_view Key);
    static std::string SaveSettings(UWorld& World, int32_t Plot);
    static void LoadSettings(UWorld& World, int32_t Plot, const std::optional<std::string>& Text);
    // Infinite ammo, free building, maximum and starting health and shield
    // from the plot at the location (none on the hub or without a location).
    static void ApplyVitals(UWorld& World, APlayerState& PlayerState, const std::optional<FVector>& Location,
                            bool bFreshSpawn);
    // Every row of the inventory goes to its owner again: its rows read the
    // controller's infinite-ammo and free-building flags.
    static void ResendInventory(AZorvInventory& Inventory);

    // ---- Entering, leaving and respawning -----------------------------------------------
    static FVector HubSpawn(const UWorld& World);
    static void Teleport(UWorld& World, APawn& Pawn, const FVector& Location, bool bSkydive);
    static void TickSkydives(UWorld& World);
    static bool IsPhone(const FZorvItemEntry& Entry);
    static void EnterIsland(UWorld& World, APawn& Pawn, FPlotState& Plot);
    static void LeaveIsland(APawn& Pawn);
    // The controller's request to go back to the hub: ignored without a
    // pawn, a world or creative plots.
    static void TeleportToHub(APlayerController& Controller);
    static void ResumeEditing(UWorld& World, APawn& Pawn);
    static void ApplyIsland(UWorld& World, UNetDriver& Driver, int32_t Plot, const ZorvCreativeIslands::FIsland& Island);
    static void LoadIsland(UWorld& World, APlayerController& Controller, ZorvCreativeIslands::FAccount& Account,
                           ZorvCreativeIslands::FIsland& Island);
    // Where a player respawns on a creative world, or none (the respawn's
    // own rules then apply); bSkyStart tells that the point is a sky start.
    static std::optional<FVector> RespawnPoint(UWorld& World, APlayerController& Controller,
                                               const std::optional<FVector>& PlaceOfDeath, bool& bSkyStart);
    static void OnRespawned(UWorld& World, APawn& Pawn, bool bSkyStart);

    // Turns replication of a hub or island actor on and registers it with
    // the driver the first time, and wakes it either way.
    static void Publish(UNetDriver& Driver, AActor& Actor);
    // The index of a plot state of the world, or -1.
    static int32_t IndexOf(const FState& State, const FPlotState& Plot);
};

} // namespace vorel
