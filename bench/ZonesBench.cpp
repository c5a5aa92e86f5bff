// The world zones' ticks on a benchmark match of 100 synthetic players, none
// of them in a zone (they stand on the warm-up island): the speed signs among
// 10,000 network actors, the five zone ticks together, and the whole steady
// match tick while the Virur Urudod pulse drops its food.

#include "BenchMatchRig.h"

#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "Game/Zones/PropPossession.h"
#include "Game/Zones/RiftZones.h"
#include "Game/Zones/SleepyStars.h"
#include "Game/Zones/SpeedSigns.h"
#include "Game/Zones/VentZones.h"
#include "Game/Zones/ZorvDivoVerazozZone.h"
#include "Game/Zones/ZorvDudeBroVent.h"
#include "Game/Zones/ZorvSpeedSign.h"
#include "Net/IpNetDriver.h"
#include "World/Pawn.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace vorel
{
namespace
{

struct FZonesBenchMatch
{
    std::unique_ptr<UWorld> World = std::make_unique<UWorld>();
    std::vector<std::unique_ptr<SyntheticPlayer>> Players;

    explicit FZonesBenchMatch(int32_t Count)
    {
        Log::SetSilenced(true);
        Players = bench::StartBenchMatch(*World, Count);
    }
    ~FZonesBenchMatch() { World->DisposeAsync().get(); }

    void TickMatch()
    {
        const float Delta = BenchMatchDefaultTickSeconds;
        for (const auto& Player : Players) Player->Move(*World, Delta);
        World->Tick(Delta);
        for (const auto& Player : Players) Player->AcknowledgeEverythingSent();
    }

    // Pawns a zone holds now: none is the case these benchmarks measure.
    int32_t PawnsInZones() const
    {
        int32_t Inside = 0;
        World->NetDriver->GetNetworkObjects().ForEach([&](AActor& Actor) {
            const auto* Pawn = dynamic_cast<const APawn*>(&Actor);
            if (Pawn == nullptr || !Pawn->bHasLocation) return;
            const FVector& P = Pawn->Location;
            if (ZorvRiftZones::ZoneAt(P.X, P.Y, P.Z) != nullptr || ZorvVentZones::ZoneAt(P) != nullptr) ++Inside;
            for (const ZorvSpeedSigns::FSign& Sign : ZorvSpeedSigns::Signs()) Inside += ZorvSpeedSigns::Inside(Sign, P);
        });
        return Inside;
    }
};

// The sign tick among 10,000 network actors, 100 of them the players' pawns
// and 20 vehicles, moving about outside the boxes.
void BM_SpeedSignTick(benchmark::State& State)
{
    FZonesBenchMatch Match(100);
    for (int32_t Index = 0; Index < 20; ++Index)
    {
        auto* Vehicle = Match.World->SpawnActor<AZorvOrvaneVehicle>(GUClassArray::StaticClass<AZorvOrvaneVehicle>());
        Vehicle->SetActorLocation(FVector{float(Index) * 300.0f, -2000.0f, 500.0f});
        Vehicle->SetReplicates(true);
    }
    UIpNetDriver& Driver = *Match.World->NetDriver;
    for (int32_t Index = 0; Driver.GetNetworkObjects().Num() < 10000; ++Index)
    {
        AActor* Actor = Match.World->SpawnActor(GUClassArray::StaticClass<AActor>());
        Actor->SetActorLocation(FVector{float(Index % 100) * 50.0f, float(Index / 100) * 50.0f, 0.0f});
    }
    for (int Warm = 0; Warm < 3; ++Warm) Match.TickMatch();
    float Now = Match.World->TimeSeconds;
    for (auto _ : State)
    {
        Now += BenchMatchDefaultTickSeconds;
        Match.World->TimeSeconds = Now;
        ZorvSpeedSigns::Tick(*Match.World);
    }
    State.counters["network_actors"] = double(Driver.GetNetworkObjects().Num());
    State.counters["pawns_in_zones"] = double(Match.PawnsInZones());
}
BENCHMARK(BM_SpeedSignTick)->Unit(benchmark::kMicrosecond);

// The five zone ticks of the world tick, in its order, at 100 pawns outside
// every zone.
void BM_ZoneTicks(benchmark::State& State)
{
    FZonesBenchMatch Match(100);
    for (int Warm = 0; Warm < 30; ++Warm) Match.TickMatch();
    UWorld& World = *Match.World;
    float Now = World.TimeSeconds;
    for (auto _ : State)
    {
        Now += BenchMatchDefaultTickSeconds;
        World.TimeSeconds = Now;
        ZorvVentZones::Tick(World);
        ZorvRiftZones::Tick(World);
        ZorvSpeedSigns::Tick(World);
        ZorvPropPossession::Tick(World);
        ZorvSleepyStars::Tick(World);
    }
    State.counters["pawns_in_zones"] = double(Match.PawnsInZones());
}
BENCHMARK(BM_ZoneTicks)->Unit(benchmark::kMicrosecond);

// The steady 100-player match tick through a dance pulse: the match runs to
// the pulse (a minute of world time) untimed, then the 6.234 s of the pulse,
// with its food falling into Virur Urudod, are timed; the same figure as
// BM_BenchMatchTickSteady but for the food.
void BM_BenchMatchTickSteadyDancePulse(benchmark::State& State)
{
    FZonesBenchMatch Match(static_cast<int32_t>(State.range(0)));
    ZorvRiftZones::FState& Zones = Match.World->GetSubsystem<ZorvRiftZones::FState>();
    for (int32_t Tick = 0; Tick < 120 * 60 && std::isnan(Zones.PulseEndsAt); ++Tick) Match.TickMatch();
    for (auto _ : State) Match.TickMatch();
    State.counters["food_live"] = double(Zones.Tacos.size());
    // Synthetic clients report no streamed level: no level-bound actor is made.
    int32_t LevelBound = Zones.PulseActor.IsValid() ? 1 : 0;
    LevelBound += Match.World->GetSubsystem<ZorvVentZones::FState>().Geyser.IsValid() ? 1 : 0;
    for (const ZorvSpeedSigns::FSignState& Sign : Match.World->GetSubsystem<ZorvSpeedSigns::FState>().Signs)
        LevelBound += Sign.SignActor.IsValid() ? 1 : 0;
    State.counters["level_bound_actors"] = double(LevelBound);
    State.counters["pulse"] = std::isnan(Zones.PulseEndsAt) ? 0.0 : 1.0;
    State.counters["pawns_in_zones"] = double(Match.PawnsInZones());
}
BENCHMARK(BM_BenchMatchTickSteadyDancePulse)->Arg(100)->Iterations(370)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vorel
