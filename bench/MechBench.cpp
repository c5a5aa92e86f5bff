// The mech's costs on a benchmark match of 100 synthetic players: the shots
// tick with 60 mech rockets in flight beside the 120 sweeps it makes alone
// (a static-world and a moving-body sweep per rocket), the aim line's walk
// over 10,000 network actors, and the steady match tick with ten mechs
// standing beside one whose drops are off.

#include "BenchMatchRig.h"

#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Game/Vehicles/MechDrops.h"
#include "Game/Vehicles/MechRockets.h"
#include "Game/Vehicles/VehicleShots.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "Net/IpNetDriver.h"
#include "Physics/DynamicBodies.h"
#include "Physics/PhysicsWorld.h"
#include "Physics/VectorMath.h"
#include "World/Pawn.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <unordered_set>
#include <vector>

namespace vorel
{
namespace
{

constexpr int32_t RocketsInFlight = 60;
// High above the map: rockets there meet nothing and fly on.
constexpr float SkyZ = 60000.0f;

struct FMechBenchMatch
{
    std::unique_ptr<UWorld> World = std::make_unique<UWorld>();
    std::vector<std::unique_ptr<SyntheticPlayer>> Players;

    explicit FMechBenchMatch(int32_t Count, std::vector<FSettingPair> Extra = {})
    {
        Log::SetSilenced(true);
        Players = bench::StartBenchMatch(*World, Count, std::move(Extra));
    }
    ~FMechBenchMatch() { World->DisposeAsync().get(); }

    void TickMatch()
    {
        const float Delta = BenchMatchDefaultTickSeconds;
        for (const auto& Player : Players) Player->Move(*World, Delta);
        World->Tick(Delta);
        for (const auto& Player : Players) Player->AcknowledgeEverythingSent();
    }

    // Sixty rockets from a mech in the sky toward points far off in it,
    // each past its wobble; the world's clock is held, so every tick flies
    // them on at one age and none runs out of time.
    AZorvMechVehicle* LaunchRockets()
    {
        AZorvMechVehicle* Mech = ZorvMechDrops::SpawnAt(*World, FVector{0.0f, 0.0f, SkyZ}, FRotator{});
        const std::unordered_set<const AActor*> Skip{Mech};
        for (int32_t Index = 0; Index < RocketsInFlight; ++Index)
        {
            const FVector From{float(Index % 10) * 400.0f, float(Index / 10) * 400.0f, SkyZ};
            const FVector To{From.X + 40000.0f, From.Y, SkyZ + 20000.0f};
            ZorvMechRockets::Launch(*World, ZorvVehicleShots::MechRocketClass, From, To, *Mech, Skip, 512.0f, 50.0f,
                                    200.0f);
        }
        World->DeltaSeconds = BenchMatchDefaultTickSeconds;
        World->TimeSeconds += 1.0f;
        return Mech;
    }
    ZorvMechRockets::FState& Rockets() { return World->GetSubsystem<ZorvMechRockets::FState>(); }
};

// The whole shots tick (salvos, rockets, cooldowns, flown shots) with 60
// rockets in flight.
void BM_MechShotsTick60Rockets(benchmark::State& State)
{
    FMechBenchMatch Match(100);
    for (int Warm = 0; Warm < 3; ++Warm) Match.TickMatch();
    Match.LaunchRockets();
    for (auto _ : State) ZorvVehicleShots::Tick(*Match.World);
    State.counters["rockets"] = double(Match.Rockets().Rockets.size());
}
BENCHMARK(BM_MechShotsTick60Rockets)->Unit(benchmark::kMicrosecond);

// The 120 sweeps of that tick alone: the same rockets' static-world sweep
// and moving-body sweep, the bodies gathered once.
void BM_MechRocketSweeps120(benchmark::State& State)
{
    FMechBenchMatch Match(100);
    for (int Warm = 0; Warm < 3; ++Warm) Match.TickMatch();
    Match.LaunchRockets();
    ZorvVehicleShots::Tick(*Match.World);
    UWorld& World = *Match.World;
    const float Dt = World.DeltaSeconds;
    FDynamicBodies::FBodySet Bodies;
    FDynamicBodies::Gather(World, ZorvMechRockets::BodyHalfHeight, Bodies);
    const std::vector<ZorvMechRockets::FRocket> Rockets = Match.Rockets().Rockets;
    for (auto _ : State)
        for (const ZorvMechRockets::FRocket& Rocket : Rockets)
        {
            const FVector Step = VectorMath::Mul(Rocket.Direction, ZorvMechRockets::SpeedAt(1.0f) * Dt);
            const FVector& P = Rocket.Position;
            FSweepHit Hit = FPhysicsWorld::SweepSphere(&World, nullptr, true, P.X, P.Y, P.Z, Step.X, Step.Y, Step.Z,
                                                       ZorvMechRockets::SweepRadius);
            benchmark::DoNotOptimize(Hit);
            FSweepHit Body = FDynamicBodies::Sweep(Bodies, Rocket.Shooter.Get(), nullptr, P.X, P.Y, P.Z, Step.X,
                                                   Step.Y, Step.Z, ZorvMechRockets::SweepRadius);
            benchmark::DoNotOptimize(Body);
        }
    State.counters["sweeps"] = double(Rockets.size() * 2);
}
BENCHMARK(BM_MechRocketSweeps120)->Unit(benchmark::kMicrosecond);

// One aim line through 10,000 network actors (the players' pawns among
// them), none on it: every actor is looked at.
void BM_NearestActorAlong10000(benchmark::State& State)
{
    FMechBenchMatch Match(100);
    UIpNetDriver& Driver = *Match.World->NetDriver;
    for (int32_t Index = 0; Driver.GetNetworkObjects().Num() < 10000; ++Index)
    {
        AActor* Actor = Match.World->SpawnActor(GUClassArray::StaticClass<AActor>());
        Actor->SetActorLocation(FVector{float(Index % 100) * 500.0f, float(Index / 100) * 500.0f + 250.0f, 0.0f});
    }
    const std::unordered_set<const AActor*> Skip;
    const FVector From{-1000.0f, 0.0f, 5000.0f};
    const FVector Along{1.0f, 0.0f, 0.0f};
    for (auto _ : State)
        benchmark::DoNotOptimize(ZorvVehicleShots::NearestActorAlong(*Match.World, From, Along, Skip, 50000.0f));
    State.counters["network_actors"] = double(Driver.GetNetworkObjects().Num());
}
BENCHMARK(BM_NearestActorAlong10000)->Unit(benchmark::kMicrosecond);

// The steady 100-player match tick with ten mechs standing among the
// players (Arg 10), or with MECH_DROPS "0" and none (Arg 0).
void BM_BenchMatchTickSteadyMechs(benchmark::State& State)
{
    const int32_t Mechs = int32_t(State.range(0));
    std::vector<FSettingPair> Extra;
    if (Mechs == 0) Extra.emplace_back("MECH_DROPS", "0");
    FMechBenchMatch Match(100, Extra);
    for (int32_t Index = 0; Index < Mechs; ++Index)
        ZorvMechDrops::SpawnAt(*Match.World, FVector{float(Index) * 600.0f, 1500.0f, 500.0f}, FRotator{});
    for (int Warm = 0; Warm < 300; ++Warm) Match.TickMatch();
    for (auto _ : State) Match.TickMatch();
    State.counters["mechs"] = double(ZorvMechDrops::LiveMechs(*Match.World).size());
}
BENCHMARK(BM_BenchMatchTickSteadyMechs)->Arg(0)->Arg(10)->Iterations(600)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vorel
