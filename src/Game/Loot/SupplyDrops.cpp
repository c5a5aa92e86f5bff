// Supply-drop waves: the per-world state, the tick, the two schedules that
// decide when and how many crates come down, the cap that retires the oldest
// crates, and the choice of the spot a crate (or a mech drop pod) lands on.

#include "Game/Loot/SupplyDrops.h"

#include "Core/Log.h"
#include "Game/Loot/LootSettings.h"
#include "Game/Loot/SupplyDropSettings.h"
#include "Game/Loot/ZorvOrvaneSupplyDrop.h"
#include "Game/Loot/ZorvOrvaneSupplyDropBalloon.h"
#include "GameModes/GameModeBase.h"
#include "GameModes/GameState.h"
#include "GameModes/WarmupStarts.h"
#include "GameModes/ZorvSafeZoneIndicator.h"
#include "Physics/TerrainHeightMap.h"
#include "Physics/TerrainWalls.h"
#include "Physics/WorldCollision.h"
#include "World/World.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace vorel
{

namespace
{
namespace S = SupplyDropSettings;

// Crates of a wave by safe-zone phase.
constexpr std::array<int32_t, 1> MinCountByPhase{2};
constexpr std::array<int32_t, 7> MaxCountByPhase{2, 2, 2, 2, 2, 1, 1};
// The safe-zone phase byte is read no higher than this.
constexpr int32_t HighestPhase = 9;
constexpr uint8_t SafeZonesPhase = uint8_t(EOrvaneGamePhase::SafeZones);
constexpr int32_t LandingAttempts = 200;
// Roofs, rocks and walls up to this far above the ground are landing surfaces.
constexpr float SkyAboveGround = 5000.0f;
// The landscape is searched this far around a candidate point.
constexpr float GroundHalfSize = 56.0f;
constexpr float TwoPi = 2.0f * std::numbers::pi_v<float>;

// The cap as a whole number: the float truncated toward zero, held in int32.
int32_t CapOf(const UWorld& World)
{
    const float Cap = World.Options[S::Cap];
    if (!(Cap > 0.0f)) return 0;
    return Cap >= 2147483520.0f ? std::numeric_limits<int32_t>::max() : int32_t(Cap);
}

template <size_t N>
int32_t CountAt(const std::array<int32_t, N>& Table, int32_t Phase)
{
    return Phase >= 0 && size_t(Phase) < N ? Table[size_t(Phase)] : 0;
}

void DestroyBalloonOf(ZorvSupplyDrops::FSupplyDropState& State, AZorvOrvaneSupplyDrop& Crate)
{
    if (AZorvOrvaneSupplyDropBalloon* Balloon = Crate.Balloon.Get(); Balloon != nullptr && !Balloon->bActorIsBeingDestroyed)
    {
        std::erase(State.Balloons, TWeakObjectPtr<AZorvOrvaneSupplyDropBalloon>(Balloon));
        Balloon->AttachmentReplication.AttachParent = nullptr;
        Balloon->Destroy();
    }
    Crate.Balloon = nullptr;
}
} // namespace

// ---- State -----------------------------------------------------------------------------

void ZorvSupplyDrops::FSupplyDropState::Initialize()
{
    Random = FSubtractiveRandom(World->Options[S::Seed]);
}

bool ZorvSupplyDrops::FSupplyDropState::Enabled() const { return World->Options[S::Enabled]; }
float ZorvSupplyDrops::FSupplyDropState::Interval() const { return World->Options[S::Interval]; }
float ZorvSupplyDrops::FSupplyDropState::Deviation() const { return World->Options[S::Deviation]; }
int32_t ZorvSupplyDrops::FSupplyDropState::PerWave() const { return World->Options[S::PerWave]; }
bool ZorvSupplyDrops::FSupplyDropState::AtWarmupIsland() const { return World->Options[LootSettings::SpawnAtWarmup]; }
bool ZorvSupplyDrops::FSupplyDropState::IntervalSchedule() const { return World->Options[S::Schedule] == "interval"; }

float ZorvSupplyDrops::FSupplyDropState::Draw()
{
    // Below 1 also after the narrowing: the largest double under 1 would round up.
    return std::min(float(Random.NextDouble()), 0.99999994f);
}

int32_t ZorvSupplyDrops::SupplyDropMinCount(int32_t Phase) { return CountAt(MinCountByPhase, Phase); }
int32_t ZorvSupplyDrops::SupplyDropMaxCount(int32_t Phase) { return CountAt(MaxCountByPhase, Phase); }

// ---- Tick and schedules ------------------------------------------------------------------

void ZorvSupplyDrops::Tick(UWorld& World, float Now)
{
    FSupplyDropState& State = World.GetSubsystem<FSupplyDropState>();
    if (!State.Enabled()) return;
    TickBalloons(World);
    TickLandings(World, Now);
    TickSupport(World, Now);
    if (!State.IntervalSchedule())
    {
        TickSafeZoneSchedule(World, Now);
        return;
    }
    if (State.NextWaveAt < 0.0f)
    {
        State.NextWaveAt = Now + NextGap(State);
        Log::Format("ZorvSupplyDrops: first wave of {} due in {:.0f}s (Default.SupplyDrop.TimeInterval 180 +/- 30; "
                    "SUPPLY_DROP_INTERVAL / SUPPLY_DROP_DEVIATION override, SUPPLY_DROPS_ENABLED=0 turns them off).",
                    State.PerWave(), State.NextWaveAt - Now);
        return;
    }
    if (Now < State.NextWaveAt) return;
    State.NextWaveAt = Now + NextGap(State);
    for (int32_t Index = 0; Index < State.PerWave(); ++Index) Drop(World, std::nullopt, Now);
    RetireOldest(World);
}

float ZorvSupplyDrops::NextGap(FSupplyDropState& State)
{
    const float Interval = State.Interval();
    const float Spread = std::min(State.Deviation(), Interval);
    const float R = State.Draw();
    const float Gap = (2.0f * R - 1.0f) * Spread + Interval;
    return std::max(Gap, 1.0f);
}

void ZorvSupplyDrops::TickSafeZoneSchedule(UWorld& World, float Now)
{
    FSupplyDropState& State = World.GetSubsystem<FSupplyDropState>();
    AGameState* GameState = World.GameMode != nullptr ? World.GameMode->GameState : nullptr;
    if (GameState == nullptr) return;
    if (GameState->GamePhase != SafeZonesPhase)
    {
        if (!State.ScheduleStarted && !State.WaitingLogged)
        {
            State.WaitingLogged = true;
            Log::Line("ZorvSupplyDrops: waiting for the SafeZones game phase, as the real DefaultSupplyDrop does - the "
                      "first wave comes 210 s after it begins (SUPPLY_DROP_SCHEDULE=interval restores the old "
                      "from-world-start test waves).");
        }
        State.ScheduleStarted = false;
        return;
    }
    if (!State.ScheduleStarted)
    {
        State.ScheduleStarted = true;
        State.NextWaveAt = -1.0f;
        State.WavePhase = -1;
        State.WaveRemaining = 0;
        State.NextCrateAt = -1.0f;
    }
    const int32_t Phase = std::min<int32_t>(GameState->SafeZonePhase, HighestPhase);
    if (Phase != State.WavePhase)
    {
        State.WavePhase = Phase;
        State.WaveRemaining = 0;
        State.NextCrateAt = -1.0f;
    }
    if (Now >= State.NextWaveAt)
    {
        const bool bFirst = State.NextWaveAt < 0.0f;
        const int32_t Min = SupplyDropMinCount(Phase);
        const int32_t Max = SupplyDropMaxCount(Phase);
        if (!bFirst)
        {
            const int32_t Span = Max - Min;
            int32_t Extra = 0;
            if (Span + 1 > 0) Extra = std::min(int32_t(State.Draw() * float(Span + 1)), Span);
            State.WaveRemaining = Min + Extra;
        }
        State.NextWaveAt = Now + State.Interval() + State.Deviation();
        if (bFirst)
            Log::Format("ZorvSupplyDrops: safe zones have started - first wave due at t={:.0f}s (TimeInterval {:.0f} + "
                        "TimeDeviation {:.0f}).",
                        State.NextWaveAt, State.Interval(), State.Deviation());
        else
            Log::Format("ZorvSupplyDrops: wave for safe zone phase {}: {} crate(s) (SupplyDropMin/MaxCount {}-{}), "
                        "next wave at t={:.0f}s.",
                        Phase, State.WaveRemaining, Min, Max, State.NextWaveAt);
    }
    if (State.WaveRemaining <= 0 || Now < State.NextCrateAt) return;
    std::optional<FDropCentre> Centre;
    if (const AZorvSafeZoneIndicator* Indicator = GameState->SafeZoneIndicator.Get())
        Centre = FDropCentre{Indicator->NextCenter, Indicator->NextRadius};
    Drop(World, Centre, Now);
    --State.WaveRemaining;
    State.NextCrateAt = Now + 1.0f;
    RetireOldest(World);
}

void ZorvSupplyDrops::RetireOldest(UWorld& World)
{
    FSupplyDropState& State = World.GetSubsystem<FSupplyDropState>();
    // Crates that are gone leave the list even with the cap off: the list
    // would otherwise keep one entry for every crate ever dropped.
    std::erase_if(State.LiveCrates, [](const TWeakObjectPtr<AZorvOrvaneSupplyDrop>& Crate) {
        const AZorvOrvaneSupplyDrop* Live = Crate.Get();
        return Live == nullptr || Live->bActorIsBeingDestroyed;
    });
    const int32_t Cap = CapOf(World);
    if (Cap <= 0) return;
    while (State.LiveCrates.size() > size_t(Cap))
    {
        AZorvOrvaneSupplyDrop* Crate = State.LiveCrates.front().Get();
        State.LiveCrates.erase(State.LiveCrates.begin());
        std::erase_if(State.Falling, [&](const FFallingCrate& Record) { return Record.Crate.Get() == Crate; });
        DestroyBalloonOf(State, *Crate);
        TakeOffMap(World, *Crate, "retired");
        if (!Crate->bActorIsBeingDestroyed) Crate->Destroy();
        Log::Format("ZorvSupplyDrops: retired {} - more than {} crates were live at once, and every one of them holds "
                    "a channel open (SUPPLY_DROP_CAP changes the limit, 0 turns this off).",
                    Crate->Name.ToString(), Cap);
    }
}

void ZorvSupplyDrops::OnOpened(UWorld& World, AZorvOrvaneSupplyDrop& Crate)
{
    TakeOffMap(World, Crate, "opened");
    DestroyBalloonOf(World.GetSubsystem<FSupplyDropState>(), Crate);
}

// ---- Landing spots -----------------------------------------------------------------------

bool ZorvSupplyDrops::TryPickLandingSpot(UWorld& World, const std::optional<FDropCentre>& Centre, FVector& Location)
{
    FSupplyDropState& State = World.GetSubsystem<FSupplyDropState>();
    Location = FVector{};
    if (!Centre && State.IntervalSchedule() && State.AtWarmupIsland())
    {
        const FVector Anchor = ZorvWarmupStarts::Anchor();
        const float Radius = World.Options[S::WarmupRadius];
        const float Angle = State.Draw() * TwoPi;
        Location = FVector{Anchor.X + std::cos(Angle) * Radius, Anchor.Y + std::sin(Angle) * Radius,
                           Anchor.Z + World.Options[S::GroundOffset]};
        return true;
    }
    float MinX = 0.0f, MinY = 0.0f, MaxX = 0.0f, MaxY = 0.0f;
    if (!TerrainHeightMap::Landscape().Extent(MinX, MinY, MaxX, MaxY))
    {
        Log::Line("ZorvSupplyDrops: no baked terrain heightmap, so there is nowhere to land a crate - none dropped. "
                  "See TerrainHeightMap.");
        return false;
    }
    for (int32_t Attempt = 0; Attempt < LandingAttempts; ++Attempt)
    {
        float X = 0.0f;
        float Y = 0.0f;
        if (Centre)
        {
            const float U = State.Draw();
            const float V = State.Draw();
            const float Angle = U * TwoPi;
            // The square root spreads the candidates evenly over the disc.
            const float Distance = std::sqrt(V) * Centre->Radius;
            X = Centre->Centre.X + std::cos(Angle) * Distance;
            Y = Centre->Centre.Y + std::sin(Angle) * Distance;
        }
        else
        {
            X = MinX + (MaxX - MinX) * State.Draw();
            Y = MinY + (MaxY - MinY) * State.Draw();
        }
        if (TryGroundAt(World, Location, X, Y)) return true;
    }
    if (Centre && TryGroundAt(World, Location, Centre->Centre.X, Centre->Centre.Y))
    {
        Log::Line("ZorvSupplyDrops: no ground found by sampling the safe zone - using its centre, as the real "
                  "PickSupplyDropLocation does.");
        return true;
    }
    Log::Format("ZorvSupplyDrops: ran out of attempts finding ground above sea level{} - this crate is skipped.",
                Centre ? " in the safe zone" : " in the baked heightmap's extent");
    return false;
}

bool ZorvSupplyDrops::TryGroundAt(UWorld& World, FVector& Location, float X, float Y)
{
    Location = FVector{};
    const std::optional<float> Land = TerrainHeightMap::LandscapeAt(X, Y);
    // At or below sea level is water.
    if (!Land || *Land <= 0.0f) return false;
    const float Highest = TerrainHeightMap::Highest(TerrainHeightMap::Landscape(), X, Y, GroundHalfSize,
                                                    std::numeric_limits<float>::max())
                              .value_or(*Land);
    const auto [Source, Z] = SurfaceFromSky(X, Y, std::max(*Land, Highest));
    Location = FVector{X, Y, Z + World.Options[S::GroundOffset]};
    Log::Format("ZorvSupplyDrops: landing surface at ({:.0f}, {:.0f}) is {:.0f} from {} (landscape {:.0f}).", X, Y, Z,
                Source, *Land);
    return true;
}

std::pair<std::string_view, float> ZorvSupplyDrops::SurfaceFromSky(float X, float Y, float GroundZ)
{
    const float Ceiling = GroundZ + SkyAboveGround;
    const FVector From{X, Y, Ceiling};
    const FVector To{X, Y, GroundZ - 1.0f};
    std::string_view Source = "the landscape heightmap";
    float Z = GroundZ;
    if (const WorldCollision::FTraceHit Hull = WorldCollision::Sweep(From, To);
        Hull.bHit && Hull.Location.Z > Z && Hull.Location.Z <= Ceiling)
    {
        Z = Hull.Location.Z;
        Source = "a collision-hull trace";
    }
    if (const TerrainWalls::FSweep Wall = TerrainWalls::Sweep(From, To, 0.0f);
        Wall.bHit && Wall.LastFree.Z > Z && Wall.LastFree.Z <= Ceiling)
    {
        Z = Wall.LastFree.Z;
        Source = "the terrain voxels";
    }
    return {Source, Z};
}

} // namespace vorel
