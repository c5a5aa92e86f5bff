#include "GameModes/WarmupRing.h"

#include "Core/Log.h"
#include "GameModes/GameModeSettings.h"
#include "GameModes/WarmupStarts.h"
#include "Physics/TerrainGroundTruth.h"
#include "Physics/TerrainHeightMap.h"
#include "Physics/TerrainWalls.h"
#include "Physics/WorldCollision.h"
#include "World/World.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

namespace vorel
{

namespace
{
constexpr float RingSearchBelow = 3000.0f;
constexpr float RingSearchAbove = 1500.0f;
// How far above known landscape a sweep's hit may lie and still be ground.
constexpr float RingOverLandscape = 250.0f;
// Only start points within 4000 units of the anchor are candidates.
constexpr float RingCandidateDistanceSquared = 16000000.0f;
constexpr int32_t RingSamples = 24;
constexpr int32_t RingStartCount = 121;
} // namespace

FVector ZorvWarmupRing::Center(UWorld& World, float RingRadius)
{
    FRingState& State = World.GetSubsystem<FRingState>();
    if (State.Centre) return *State.Centre;
    const std::optional<std::string>& Choice = World.Options[GameModeSettings::WarmupRingCenter];
    FVector Chosen;
    if (Choice == std::optional<std::string>("centroid"))
        Chosen = ZorvWarmupStarts::Centroid();
    else if (Choice == std::optional<std::string>("first"))
        Chosen = ZorvWarmupStarts::Anchor();
    else
        Chosen = FlattestStart(RingRadius);
    State.Centre = FVector{Chosen.X + World.Options[GameModeSettings::WarmupRingOffsetX],
                           Chosen.Y + World.Options[GameModeSettings::WarmupRingOffsetY], Chosen.Z};
    Log::Line(fmt::format("ZorvWarmupRing: test rings centred on {} (WARMUP_RING_CENTER / WARMUP_RING_OFFSET_X/Y).",
                          State.Centre->ToString()));
    return *State.Centre;
}

FVector ZorvWarmupRing::FlattestStart(float RingRadius)
{
    const FVector Anchor = ZorvWarmupStarts::Anchor();
    FVector Best = Anchor;
    float BestSpread = std::numeric_limits<float>::max();
    for (int32_t Row = 0; Row < RingStartCount; ++Row)
    {
        const FVector Start = ZorvWarmupStarts::At(Row);
        const float Dx = Start.X - Anchor.X;
        const float Dy = Start.Y - Anchor.Y;
        if (Dx * Dx + Dy * Dy > RingCandidateDistanceSquared) continue;
        float Lowest = std::numeric_limits<float>::max();
        float Highest = std::numeric_limits<float>::lowest();
        for (int32_t Sample = 0; Sample < RingSamples; ++Sample)
        {
            const float Angle = static_cast<float>(Sample) * 2.0f * std::numbers::pi_v<float> / RingSamples;
            const float Height =
                GroundAt(Start.X + std::cos(Angle) * RingRadius, Start.Y + std::sin(Angle) * RingRadius, Start.Z);
            Lowest = std::min(Lowest, Height);
            Highest = std::max(Highest, Height);
        }
        const float Spread = Highest - Lowest;
        if (Spread < BestSpread)
        {
            BestSpread = Spread;
            Best = Start;
        }
    }
    Log::Line(fmt::format("ZorvWarmupRing: flattest start near the first is {} - ground varies {:.0f}u around its ring.",
                          Best.ToString(), BestSpread));
    return Best;
}

float ZorvWarmupRing::GroundAt(float X, float Y, float Z)
{
    const float Low = Z - RingSearchBelow;
    const float High = Z + RingSearchAbove;
    const std::optional<float> Landscape = TerrainHeightMap::LandscapeAt(X, Y);
    std::optional<float> Best;
    const auto Consider = [&](std::optional<float> Height) {
        if (Height && *Height >= Low && *Height <= High && (!Best || *Height > *Best)) Best = Height;
    };
    // A sweep that stops high over known landscape struck a roof or a wall
    // standing on open ground, not the ground itself.
    const auto ConsiderSweep = [&](float Height) {
        if (Landscape && Height > *Landscape + RingOverLandscape) return;
        Consider(Height);
    };
    Consider(Landscape);
    Consider(TerrainGroundTruth::GetGroundHeight(X, Y, High));
    const FVector From{X, Y, High};
    const FVector To{X, Y, Low};
    if (const WorldCollision::FTraceHit Hull = WorldCollision::Sweep(From, To); Hull.bHit) ConsiderSweep(Hull.Location.Z);
    if (const TerrainWalls::FSweep Wall = TerrainWalls::Sweep(From, To, 0.0f); Wall.bHit) ConsiderSweep(Wall.LastFree.Z);
    return Best.value_or(Z);
}

} // namespace vorel
