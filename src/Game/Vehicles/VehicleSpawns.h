#pragma once

#include "Core/SubtractiveRandom.h"
#include "Core/Vector.h"
#include "World/WorldSubsystem.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace vorel
{

class AZorvOrvaneVehicle;
class UWorld;

// The map's vehicle spawners. Once per match a seeded shuffle picks a share
// of each class's spawners; then once a second the chosen spawners near a
// player spawn their vehicle, a few a second over all players, so a match
// holds no vehicle nobody came near. Unless SPAWN_AT_WARMUP is "0", one
// vehicle of each class also stands in a row beside the warmup island's
// start, once per match.
struct ZorvVehicleSpawns
{
    static constexpr size_t ClassCount = 7;
    static constexpr int32_t DefaultSeed = 20191001;

    // One spawner of the map (tools/map-bakes writes the table).
    struct FSpawner
    {
        // Into ClassPaths().
        uint8_t Class = 0;
        float X = 0.0f;
        float Y = 0.0f;
        float Z = 0.0f;
        // Degrees, -180 to 180.
        float Yaw = 0.0f;
    };

    // The vehicle Blueprint class of each class index: hoverboard, quad,
    // shopping cart, golf cart, ball, biplane, push cannon.
    static const std::array<std::string_view, ClassCount>& ClassPaths();
    // Each class's share of active spawners in percent; 0: VEHICLE_VAULTED_PERCENT.
    static const std::array<float, ClassCount>& ClassShares();
    // The 325 spawners in spawner order.
    static std::span<const FSpawner> Spawners();

    struct FVehicleSpawnState : FWorldSubsystem
    {
        // Per spawner: nothing more to do (it spawned, was not chosen, or
        // lies in a disabled foundation); made by the first sweep that needs it.
        std::optional<std::vector<bool>> Spawned;
        // Seeded by Initialize from VEHICLE_SEED.
        std::optional<FSubtractiveRandom> Random;
        float NextSweep = 0.0f;
        bool PlacedAtWarmup = false;

        void Initialize() override;
        bool Enabled() const;
        bool AtWarmupIsland() const;
    };

    // From the world tick; a sweep once a second.
    static void Tick(UWorld& World, float Now);
    // How many of a class's Count spawners a Share (percent) keeps: to the
    // nearest whole number, halves to the even one.
    static int32_t KeepCount(size_t Count, float Share);
    // The match's choice, made on the first call.
    static const std::vector<bool>& ChooseActiveSpawners(UWorld& World);
    static void PlaceOnWarmupIsland(UWorld& World);
    // A map spawner's vehicle, set on the ground below the spawner.
    static void SpawnClass(UWorld& World, std::string_view ClassPath, float X, float Y, float Z, float Yaw);
    // A replicated vehicle of that class exactly there (the floor vehicle
    // spawner's), or null.
    static AZorvOrvaneVehicle* SpawnAt(UWorld& World, std::string_view ClassPath, const FVector& Location, float Yaw);
};

} // namespace vorel
