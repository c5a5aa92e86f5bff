#pragma once

#include "Core/SubtractiveRandom.h"
#include "Core/Vector.h"
#include "Game/Items/ZorvItemEntry.h"
#include "World/WorldSubsystem.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vorel
{

class AZorvPickup;
class UWorld;

// Floor loot: the map's baked spawn points, filled lazily near the players.
// Once a second the sweep spawns the loot of a few open points around the
// connected players (one budget for all of them), each a roll of the floor
// loot tier group put on the point as world pickups; a point is done once
// per world. SpawnAt is also how other features put rolled loot on the ground.
class ZorvFloorLoot
{
public:
    // The points of the map as x, y, z triples in their significant order,
    // read once per process from FloorLootPoints.bin beside the program;
    // empty (and a line said) when the file is missing or of another size.
    static std::span<const float> Points();
    // The file's bytes as points: empty unless exactly PointCount points.
    static std::vector<float> ParsePoints(std::span<const uint8_t> Bytes);
    static constexpr size_t PointCount = 2895;
    static constexpr std::string_view PointsFile = "FloorLootPoints.bin";

    struct FFloorLootState : FWorldSubsystem
    {
        // One per point once the first sweep has run; true: done for good.
        std::vector<bool> Spawned;
        FSubtractiveRandom Rng{20191001};
        float NextSweepAt = 0.0f;
        // Per sweep, the disabled-foundation answer of each point (0 not asked
        // yet, 1 outside); the buffer is kept between sweeps.
        std::vector<uint8_t> FoundationAsked;
        // Pickups this state spawned, for the benchmark's report.
        int64_t PickupsSpawned = 0;

        // FLOOR_LOOT_ENABLED is not exactly "0".
        bool Enabled() const;
        void Initialize() override;
    };

    // The sweep over the map's points.
    static void Tick(UWorld& World, float Now);
    // The same sweep over the given points (x, y, z triples).
    static void Sweep(UWorld& World, float Now, std::span<const float> Points);

    // One replicated world pickup holding Count of the item at (X, Y, Z +
    // FLOOR_LOOT_Z_OFFSET), at rest; nothing when it cannot be spawned.
    static void SpawnAt(UWorld& World, std::string_view ItemPath, int32_t Count, float X, float Y, float Z);
    // One replicated world pickup of the entry, at rest at Where; none when
    // it cannot be spawned.
    static AZorvPickup* SpawnResting(UWorld& World, FZorvItemEntry Entry, const FVector& Where);
};

} // namespace vorel
