#include "Game/Loot/SupplyLlamas.h"

#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Game/Loot/LootSettings.h"
#include "Game/Loot/ZorvOrvaneSupplyDropLlama.h"
#include "GameModes/WarmupStarts.h"
#include "Physics/TerrainHeightMap.h"
#include "World/World.h"

#include <cmath>
#include <numbers>

namespace vorel
{

namespace
{
// A llama's origin stands this far above its ground.
constexpr float LlamaStandHeight = 87.0f;
// Map-wide placement tries this many points per llama.
constexpr int64_t LlamaAttemptsPerLlama = 200;
} // namespace

void ZorvSupplyLlamas::FSupplyLlamaState::Initialize()
{
    Random = FSubtractiveRandom(World->Options[LootSettings::LlamaSeed]);
}

void ZorvSupplyLlamas::Tick(UWorld& World, double)
{
    FSupplyLlamaState& State = World.GetSubsystem<FSupplyLlamaState>();
    if (State.Placed || !World.Options[LootSettings::LlamasEnabled]) return;
    State.Placed = true;
    if (World.Options[LootSettings::SpawnAtWarmup])
    {
        PlaceOnWarmupIsland(World);
        return;
    }
    float MinX = 0.0f;
    float MinY = 0.0f;
    float MaxX = 0.0f;
    float MaxY = 0.0f;
    if (!TerrainHeightMap::Landscape().Extent(MinX, MinY, MaxX, MaxY))
    {
        Log::Line("ZorvSupplyLlamas: no baked terrain heightmap, so there is nowhere to stand a llama - none placed. "
                  "See TerrainHeightMap.");
        return;
    }
    const int32_t Count = World.Options[LootSettings::LlamaCount];
    // In 64 bits: a large count times 200 leaves the int32 range.
    int64_t Attempts = int64_t(Count) * LlamaAttemptsPerLlama;
    while (int64_t(State.Llamas.size()) < int64_t(Count))
    {
        if (Attempts <= 0)
        {
            Log::Format("ZorvSupplyLlamas: only placed {} of {} - ran out of attempts finding ground above sea level "
                        "in the baked heightmap's extent.",
                        State.Llamas.size(), Count);
            return;
        }
        const float X = MinX + (MaxX - MinX) * float(State.Random.NextDouble());
        const float Y = MinY + (MaxY - MinY) * float(State.Random.NextDouble());
        const std::optional<float> Ground = TerrainHeightMap::LandscapeAt(X, Y);
        --Attempts;
        if (Ground && *Ground > 0.0f) Spawn(World, X, Y, *Ground + LlamaStandHeight);
    }
}

void ZorvSupplyLlamas::PlaceOnWarmupIsland(UWorld& World)
{
    const FVector Anchor = ZorvWarmupStarts::Anchor();
    const float Radius = World.Options[LootSettings::WarmupLlamaRadius];
    const int32_t Count = World.Options[LootSettings::LlamaCount];
    Log::Format("ZorvSupplyLlamas: SPAWN_AT_WARMUP - placing {} llama(s) in a {:.0f}u ring around the warmup island "
                "start ({:.0f}, {:.0f}, {:.0f}). Set SPAWN_AT_WARMUP=0 for the real map-wide placement.",
                Count, Radius, Anchor.X, Anchor.Y, Anchor.Z);
    for (int32_t Index = 0; Index < Count; ++Index)
    {
        const float Angle = float(Index) * 2.0f * std::numbers::pi_v<float> / float(Count);
        Spawn(World, Anchor.X + std::cos(Angle) * Radius, Anchor.Y + std::sin(Angle) * Radius, Anchor.Z + LlamaStandHeight);
    }
}

void ZorvSupplyLlamas::Spawn(UWorld& World, float X, float Y, float Z)
{
    FActorSpawnParameters Params;
    Params.ObjectFlags = 64;
    auto* Llama = World.TrySpawnActor<AZorvOrvaneSupplyDropLlama>(
        GUClassArray::StaticClass<AZorvOrvaneSupplyDropLlama>(), Params, "ZorvSupplyLlamas.Spawn");
    if (Llama == nullptr) return;
    Llama->SetActorLocation(FVector{X, Y, Z});
    Llama->Rotation = FRotator{0.0f, float(World.GetSubsystem<FSupplyLlamaState>().Random.NextDouble()) * 360.0f - 180.0f,
                               0.0f};
    Llama->SetReplicates(true);
    FSupplyLlamaState& State = World.GetSubsystem<FSupplyLlamaState>();
    State.Llamas.emplace_back(Llama);
    Log::Format("ZorvSupplyLlamas: llama {} at ({:.0f}, {:.0f}, {:.0f})", State.Llamas.size(), X, Y, Z);
}

} // namespace vorel
