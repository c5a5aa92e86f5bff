// Thrown items in flight: a world tick of the projectile system with 500
// grenades bouncing about the synthetic map, the exact integrator and the
// simple one.

#include "BenchMatchRig.h"
#include "Core/Log.h"
#include "Game/Weapons/ProjectileSystem.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/World.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace
{

using namespace vorel;

constexpr std::string_view FragClass =
    "/Game/Orvane/Items/Consumables/Grenade/B_Prj_Orvane_Grenade.B_Prj_Orvane_Grenade_C";
constexpr float TickSeconds = 1.0f / 30.0f;

struct FFlightBenchWorld
{
    std::unique_ptr<UWorld> World = std::make_unique<UWorld>();
    std::vector<std::unique_ptr<SyntheticPlayer>> Players;
    std::vector<AZorvProjectileBase*> Flying;
    std::mt19937 Random{55};

    explicit FFlightBenchWorld(int32_t Count)
    {
        Log::SetSilenced(true);
        Players = bench::StartBenchMatch(*World, 1);
        APawn* Thrower = Players.empty() ? nullptr : World->NetDriver->GetClientConnections().front()->PlayerController->Pawn.Get();
        if (Thrower == nullptr) return;
        Thrower->SetActorLocation(FVector{0.0f, 0.0f, 200.0f});
        for (int32_t Index = 0; Index < Count; ++Index)
        {
            AZorvProjectileBase* P = ZorvProjectileSystem::LaunchWeaponGrenade(
                *Thrower, "Orvane_Grenade", FragClass, FVector{}, FVector{}, nullptr, 1e9f);
            if (P == nullptr) continue;
            P->DestroyAt = 1e9f;
            Flying.push_back(P);
        }
        Relaunch();
    }
    ~FFlightBenchWorld() { World->DisposeAsync().get(); }

    // Every grenade thrown again from above the map's middle.
    void Relaunch()
    {
        std::uniform_real_distribution<float> Spread(-3000.0f, 3000.0f);
        std::uniform_real_distribution<float> Speed(-1500.0f, 1500.0f);
        for (AZorvProjectileBase* P : Flying)
        {
            P->FlightPosition = FVector{Spread(Random), Spread(Random), 600.0f};
            P->Velocity = FVector{Speed(Random), Speed(Random), 800.0f};
            P->BounceCount = 0;
        }
    }
    void Tick()
    {
        World->DeltaSeconds = TickSeconds;
        World->TimeSeconds += TickSeconds;
        ZorvProjectileSystem::Tick(*World);
    }
};

// Two seconds of flight from each launch, then all are thrown again.
void RunFlights(benchmark::State& State, FFlightBenchWorld& Bench)
{
    if (Bench.Flying.size() != size_t(State.range(0))) State.SkipWithError("grenades missing");
    int32_t Ticks = 0;
    for (auto _ : State)
    {
        Bench.Tick();
        if (++Ticks % 60 == 0)
        {
            State.PauseTiming();
            Bench.Relaunch();
            State.ResumeTiming();
        }
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}

void BM_ThrownFlightTickExact(benchmark::State& State)
{
    FFlightBenchWorld Bench(int32_t(State.range(0)));
    RunFlights(State, Bench);
}
BENCHMARK(BM_ThrownFlightTickExact)->Arg(500)->Unit(benchmark::kMicrosecond);

} // namespace
