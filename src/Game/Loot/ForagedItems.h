#pragma once

#include "Core/SubtractiveRandom.h"
#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorel
{

class APlayerController;
class APlayerState;
class AZorvForagedItemActor;
class UWorld;
class UZorvHealthSet;

// The small edible things on the ground (health and shield snacks, the
// pepper, coconuts, the green glop, the ghost mist) and the map rifts that
// grow from the map's spawners. Each world places them once, twelve spawners
// a tick, and keeps what eating them has still to do: effects waiting for
// their bite, consume abilities to clear, heals over time and speed boosts.
// Everything runs on the world's tick thread; the tables are built once per
// process and only read.
class ZorvForagedItems
{
public:
    static constexpr size_t SpawnerCount = 228;
    static constexpr std::string_view SpawnersFile = "ForagedSpawners.txt";
    // 228 spawners over 19 ticks, so that no one tick spawns the whole map.
    static constexpr int32_t SpawnersPerTick = 12;
    // Server-made keys of foraged items live in their own range.
    static constexpr int16_t FirstPredictionKey = 16384;
    // Spots of one spawner stay this far apart in the horizontal plane.
    static constexpr float SpotSpacing = 150.0f;
    static constexpr int32_t SpotAttempts = 12;

    static constexpr std::string_view RiftSpawnerPath =
        "/Game/Orvane/Items/ForagedItems/Rift/ZOV_RiftPortal_Orvane_Spawner.ZOV_RiftPortal_Orvane_Spawner_C";
    static constexpr std::string_view CoconutPath =
        "/Game/Orvane/Items/ForagedItems/Coconut/CBGA_Coconut_WithGrav.CBGA_Coconut_WithGrav_C";
    static constexpr std::string_view GreenGlopPath =
        "/Game/Orvane/Items/ForagedItems/GreenGlop/CBGA_GreenGlop_WithGrav.CBGA_GreenGlop_WithGrav_C";
    static constexpr std::string_view GhostMistPath =
        "/Game/Orvane/Items/ForagedItems/SpookyMist/CBGA_SpookyMist.CBGA_SpookyMist_C";

    static constexpr std::string_view GenericConsumeAbility =
        "/Game/Orvane/BuildingActors/ConsumableBGAs/Abilities/GA_GenericConsume.Default__GA_GenericConsume_C";
    static constexpr std::string_view GhostMistConsumeAbility =
        "/Game/Orvane/Items/ForagedItems/SpookyMist/GA_Consume_SpookyMist.Default__GA_Consume_SpookyMist_C";
    static constexpr std::string_view SpeedBoostCue = "GameplayCue.Orvane.SmallHealthSpeed.Active";
    static constexpr std::string_view HealOverTimeCue = "GameplayCue.Abilities.PurpleStuff";

    // One baked spawner point.
    struct FSpawner
    {
        std::string Name;
        float X = 0.0f;
        float Y = 0.0f;
        float Z = 0.0f;
        std::string Group;
        float InnerRadius = 0.0f;
        float OuterRadius = 0.0f;
        std::string Query;

        bool operator==(const FSpawner&) const = default;
        std::string ToString() const;
    };

    // What one biome's spawners produce: how many things, and which.
    struct FGroup
    {
        std::vector<std::pair<int32_t, float>> Counts;
        std::vector<std::pair<std::string, float>> Items;
    };

    // What eating one item does.
    struct FEffect
    {
        float Health = 0.0f;
        float Shield = 0.0f;
        bool NeedsMissingHealth = false;
        bool NeedsMissingShield = false;
        bool Speed = false;
        std::optional<std::string> ExecutedCue = std::nullopt;
        int32_t Ticks = 0;
        bool GhostMode = false;
        bool HealthThenShield = false;
        float SpeedDuration = 0.0f;

        bool operator==(const FEffect&) const = default;
        std::string ToString() const;
    };

    struct FPendingConsumption
    {
        TWeakObjectPtr<AZorvForagedItemActor> Item;
        TWeakObjectPtr<APlayerState> PlayerState;
        float ApplyTime = 0.0f;
        float RemovalTime = 0.0f;
        bool bApplied = false;
        FEffect Effect;
    };
    struct FGrantedAbility
    {
        TWeakObjectPtr<APlayerState> PlayerState;
        int32_t Handle = 0;
        float ClearTime = 0.0f;
    };
    struct FHealOverTime
    {
        TWeakObjectPtr<APlayerState> PlayerState;
        float NextTickTime = 0.0f;
        int32_t RemainingTicks = 0;
    };

    struct FState : FWorldSubsystem
    {
        FSubtractiveRandom Rng{0};
        std::vector<FPendingConsumption> PendingConsumptions;
        std::vector<FGrantedAbility> GrantedAbilities;
        // At most one boost per player, in the order they started; a few
        // entries at most, so a flat list.
        std::vector<std::pair<TWeakObjectPtr<APlayerState>, float>> SpeedBoostEnds;
        std::vector<FHealOverTime> HealOverTime;
        int32_t SpawnerCursor = 0;
        int32_t RiftsPlaced = 0;
        int32_t ItemsPlaced = 0;
        int16_t NextPredictionKey = FirstPredictionKey;
        bool bPlaced = false;
        bool bStarted = false;

        // Seeds Rng from FORAGED_SEED, else from the millisecond clock.
        void Initialize() override;
        // The player's boost end, if it has one.
        std::optional<float> SpeedBoostEnd(const APlayerState& PlayerState) const;
    };

    // The map's spawners, read once per process from ForagedSpawners.txt;
    // empty (placement from spawners off, one line) when it is missing or
    // damaged.
    static std::span<const FSpawner> Spawners();
    // Lines of "name<TAB>x<TAB>y<TAB>z<TAB>group<TAB>inner<TAB>outer<TAB>query";
    // throws std::runtime_error naming the line for one of another shape, and
    // for a table without exactly Rows rows.
    static std::vector<FSpawner> ParseSpawners(std::string_view Text, size_t Rows = SpawnerCount);
    // The seven groups in their order.
    static std::span<const std::pair<std::string, FGroup>> Groups();
    static const FGroup* FindGroup(std::string_view Key);
    // The seven effect rows in their order, keyed by short class name.
    static std::span<const std::pair<std::string, FEffect>> Effects();
    static const FEffect* FindEffect(std::string_view ShortClassName);

    static void Tick(UWorld& World);
    // One item of that class path at Location, facing a yaw drawn from
    // Random; null (with one line) when it could not be spawned.
    static AZorvForagedItemActor* SpawnItem(UWorld& World, std::string_view ClassPath, const FVector& Location,
                                            FSubtractiveRandom& Random);
    // The full class path of a short class name; std::invalid_argument for a
    // name no group or fixed path knows.
    static std::string ClassPathFor(std::string_view ShortClassName);

    // Up to SpawnersPerTick spawners of Table from the state's cursor on.
    static void PlaceSome(UWorld& World, FState& State, std::span<const FSpawner> Table);
    static void PlaceWarmupPatch(UWorld& World, FState& State);
    // The draws below take any generator with NextDouble() in [0, 1): the
    // world's, or a caller's own.
    template <typename TRandom>
    static int32_t Roll(TRandom& Random, std::span<const std::pair<int32_t, float>> Counts);
    // Items is never empty.
    template <typename TRandom>
    static std::string_view RollItem(TRandom& Random, std::span<const std::pair<std::string, float>> Items);
    template <typename TRandom>
    static std::optional<FVector> PickSpot(TRandom& Random, const FSpawner& Spawner, std::span<const FVector> Spots);
    // The ground a spot at (X, Y) stands on: near the landscape's height
    // there, else near the spawner's own height.
    static float SpotGround(float X, float Y, float SpawnerZ);

    // A player's interaction with the item: eats it when it may.
    static void TryConsume(APlayerController& Controller, AZorvForagedItemActor& Item);
    // Full, for this item: nothing it heals is missing.
    static bool IsFull(const FEffect& Effect, const UZorvHealthSet& Health);
    static void Apply(UWorld& World, FState& State, APlayerState* PlayerState, const FEffect& Effect);
    static void TickCoconut(UWorld& World, APlayerState* PlayerState);
    // The pending-consumption, granted-ability, heal-over-time and
    // speed-boost passes, in that order.
    static void RunPasses(UWorld& World, FState& State, float Now);
};

template <typename TRandom>
int32_t ZorvForagedItems::Roll(TRandom& Random, std::span<const std::pair<int32_t, float>> Counts)
{
    float Total = 0.0f;
    for (const auto& Entry : Counts) Total += Entry.second;
    if (Total <= 0.0f) return 0;
    float R = float(Random.NextDouble()) * Total;
    for (const auto& [Count, Weight] : Counts)
    {
        if (R < Weight) return Count;
        R -= Weight;
    }
    return Counts.back().first;
}

template <typename TRandom>
std::string_view ZorvForagedItems::RollItem(TRandom& Random, std::span<const std::pair<std::string, float>> Items)
{
    float Total = 0.0f;
    for (const auto& Entry : Items) Total += Entry.second;
    float R = float(Random.NextDouble()) * Total;
    for (const auto& [Path, Weight] : Items)
    {
        if (R < Weight) return Path;
        R -= Weight;
    }
    return Items.back().first;
}

template <typename TRandom>
std::optional<FVector> ZorvForagedItems::PickSpot(TRandom& Random, const FSpawner& Spawner,
                                                  std::span<const FVector> Spots)
{
    for (int32_t Attempt = 0; Attempt < SpotAttempts; ++Attempt)
    {
        const float A = float(Random.NextDouble()) * 6.2831855f;
        const float U = float(Random.NextDouble());
        const float Inner2 = Spawner.InnerRadius * Spawner.InnerRadius;
        // Even over the ring's area, not its radius.
        const float Radius = std::sqrt(Inner2 + (Spawner.OuterRadius * Spawner.OuterRadius - Inner2) * U);
        const float X = Spawner.X + std::cos(A) * Radius;
        const float Y = Spawner.Y + std::sin(A) * Radius;
        bool bCrowded = false;
        for (const FVector& Spot : Spots)
        {
            const float DX = Spot.X - X;
            const float DY = Spot.Y - Y;
            bCrowded = bCrowded || DX * DX + DY * DY < SpotSpacing * SpotSpacing;
        }
        if (!bCrowded) return FVector{X, Y, SpotGround(X, Y, Spawner.Z)};
    }
    return std::nullopt;
}

} // namespace vorel
