#pragma once

#include "Core/TransparentStringHash.h"
#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "Game/Creative/CreativeTransform.h"
#include "World/WorldSubsystem.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vorel
{

class ABuildingActor;
class AActor;
class APawn;
class APlayerState;
struct BuildingStructuralSupportSystem;
class UWorld;

// Prefabs: a thrown playset grenade that comes to rest on its thrower's own
// island puts the actors of its prefab level there, snapped to the building
// grid and turned to a quarter yaw from the thrower's facing. The parts go
// through the world's spawn queue, which island loading shares, at most
// PartsPerTick a world tick, so a whole island or a large prefab loads over
// several ticks instead of stalling one.
//
// The prefab table and the yaw offsets are fixed; the part lists are read
// once per process from CreativePrefabs.tsv under a lock, since several
// match worlds may place prefabs from their own tick threads. The queue is
// per world and touched only by its tick thread.
class ZorvCreativePrefabs
{
public:
    static constexpr int32_t PartsPerTick = 60;

    // One row of the prefab table.
    struct FPrefab
    {
        std::string Level;
        std::string Playset;
        int32_t SizeX = 0;
        int32_t SizeY = 0;
        int32_t SizeZ = 0;
        float DefaultYaw = 0.0f;

        bool operator==(const FPrefab&) const = default;
        std::string ToString() const;
    };

    // One actor of a prefab level or a saved island, placed relative to the
    // prefab's or island's origin. Type is the building type (12: none).
    struct FPart
    {
        std::string ClassPath;
        FCreativeTransform Local;
        uint8_t Type = 12;
        FVector Scale{1.0f, 1.0f, 1.0f};
        bool Trap = false;
        std::optional<std::string> Options;

        bool operator==(const FPart&) const = default;
        std::string ToString() const;
    };
    // Jobs share their caller's list rather than copy it.
    using FPartList = std::shared_ptr<const std::vector<FPart>>;
    using FPartLists = std::unordered_map<std::string, FPartList, FCaseFoldHash, FCaseFoldEqual>;

    // One entry of a world's spawn queue. The placer is held weakly: a
    // player who leaves mid-job leaves a job without a placer.
    struct FJob
    {
        std::string Name;
        FPartList Parts;
        TWeakObjectPtr<APlayerState> Placer;
        int32_t Next = 0;
        int32_t Spawned = 0;
        FCreativeTransform Origin;
    };

    struct FState : FWorldSubsystem
    {
        std::deque<FJob> Jobs;
        int32_t JobCounter = 0;
    };

    // The yaw added for a thrower facing +X, +Y, -X and -Y, in that order.
    static constexpr std::array<float, 4> YawOffsets{0.0f, 180.0f, 90.0f, 270.0f};

    // The prefab of a grenade instance name (case ignored), or null.
    static const FPrefab* Find(std::string_view ItemName);
    static size_t PrefabCount();

    // Whether the thrown item is a prefab grenade: a key of the table, or any
    // name holding "PlaysetGrenade" (case ignored), which Place then reports.
    static bool Handles(std::optional<std::string_view> ItemName);
    static void Place(UWorld& World, const FVector& Rest, APawn* Thrower, std::string_view ItemName);
    // 0 facing +X, 1 +Y, 2 -X, 3 -Y; where the cosine and sine have the same
    // magnitude X wins. A null pawn faces +X.
    static int32_t CardinalDirection(const APawn* Pawn);

    static void Enqueue(UWorld& World, std::string_view Name, FPartList Parts, const FCreativeTransform& Origin,
                        APlayerState* Placer);
    // The queued jobs whose origin lies on the plot.
    static int32_t PendingOn(UWorld& World, int32_t Plot);
    static int32_t CancelPendingOn(UWorld& World, int32_t Plot);
    static bool AnyPending(UWorld& World);
    static void Tick(UWorld& World);
    static bool Spawn(UWorld& World, BuildingStructuralSupportSystem& Support, const FPart& Part,
                      const FCreativeTransform& Origin, APlayerState* Placer);
    // Decodes the options text onto a spawned device: the saved channels and
    // items first, the rest as its option values.
    static void ApplyOptions(UWorld& World, AActor& Actor, const std::optional<std::string>& Options);
    // A barrel's starting hit points: its stored "StartingHealthSetting", else
    // its class default, read as a number and cut to a whole one; 1 when
    // neither reads.
    static int32_t BarrelStartingHealth(UWorld& World, const ABuildingActor& Barrel, std::string_view ClassPath);

    // ---- The part list file -------------------------------------------------------------

    // The part lists by level name (case ignored), read on the first call of
    // the process with that world's settings; empty when no file was found.
    static const FPartLists& Parts(UWorld& World);
    // The file the part lists came from, or none (also before Parts ran).
    static std::optional<std::string> PartListPath();

    // Three comma-separated numbers. Anything but exactly three pieces gives
    // (0, 0, 0); a piece that is not a number gives none.
    static std::optional<FVector> Triple(std::string_view Text);
    // Shifts a level whose building pieces sit off the grid by the offset
    // that a strict majority of more than three of them share.
    static bool AlignToGrid(std::vector<FPart>& Parts);

    // What one read of a part list text found.
    struct FPartListRead
    {
        FPartLists Lists;
        int32_t PartsRead = 0;
        int32_t LeftOut = 0;
        int32_t Scaled = 0;
        int32_t Shifted = 0;
    };
    static FPartListRead ReadPartList(std::string_view Text);
};

} // namespace vorel
