// An explosion and a shockwave's smash-through on a listening world full of
// network actors: the walk over every one of them, the line tests of those
// in range, and the swept capsule against every building actor.

#include "BenchMatchRig.h"
#include "Abilities/ZorvHealthSet.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Game/Weapons/ProjectileSystem.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "TestKit/BuildingSupportTestKit.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{

using namespace vorel;

constexpr std::string_view FragClass =
    "/Game/Orvane/Items/Consumables/Grenade/B_Prj_Orvane_Grenade.B_Prj_Orvane_Grenade_C";

struct FBlastBenchWorld
{
    std::unique_ptr<UWorld> World = std::make_unique<UWorld>();
    std::vector<std::unique_ptr<SyntheticPlayer>> Players;
    APawn* Pawn = nullptr;

    FBlastBenchWorld()
    {
        Log::SetSilenced(true);
        Players = bench::StartBenchMatch(*World, 1);
        if (!Players.empty()) Pawn = World->NetDriver->GetClientConnections().front()->PlayerController->Pawn.Get();
        if (Pawn != nullptr) Pawn->SetActorLocation(FVector{0.0f, 0.0f, 200.0f});
    }
    ~FBlastBenchWorld() { World->DisposeAsync().get(); }

    // Count network actors on a grid 200 apart around the origin, the first
    // InRange of them within 300 of it.
    void AddActors(int32_t Count, int32_t InRange)
    {
        const int32_t Side = int32_t(std::ceil(std::sqrt(double(Count))));
        for (int32_t Index = 0; Index < Count; ++Index)
        {
            AActor* Actor = World->SpawnActor<AActor>(GUClassArray::StaticClass<AActor>());
            const FVector At = Index < InRange
                                   ? FVector{std::cos(float(Index)) * 250.0f, std::sin(float(Index)) * 250.0f, 200.0f}
                                   : FVector{float(Index % Side - Side / 2) * 200.0f + 2000.0f,
                                             float(Index / Side - Side / 2) * 200.0f + 2000.0f, 200.0f};
            Actor->SetActorLocation(At);
            Actor->SetReplicates(true);
            World->AddNetworkActor(Actor);
        }
    }
    void AddBuildings(int32_t Count)
    {
        const int32_t Side = int32_t(std::ceil(std::sqrt(double(Count))));
        for (int32_t Index = 0; Index < Count; ++Index)
        {
            const FVector At{float(Index % Side) * 512.0f + 3000.0f, float(Index / Side) * 512.0f - 25000.0f, 0.0f};
            ABuildingActor* Piece = test::PlacePiece(*World, test::PiecePath("W", 1, "Floor"), At);
            Piece->SetActorLocation(At);
            Piece->SetReplicates(true);
            World->AddNetworkActor(Piece);
        }
    }
};

// A frag grenade among 10,000 network actors, 20 of them (the thrower's
// pawn one) in its radius.
void BM_ExplosionAmongActors(benchmark::State& State)
{
    FBlastBenchWorld Bench;
    if (Bench.Pawn == nullptr) return State.SkipWithError("no pawn");
    Bench.AddActors(int32_t(State.range(0)) - 20, 19);
    AZorvProjectileBase* Grenade = ZorvProjectileSystem::LaunchWeaponGrenade(
        *Bench.Pawn, "Orvane_Grenade", FragClass, FVector{0.0f, 0.0f, 200.0f}, FVector{}, nullptr, 1e9f);
    if (Grenade == nullptr) return State.SkipWithError("no grenade");
    UZorvHealthSet& Health = *Bench.Pawn->PlayerState->HealthSet;
    for (auto _ : State)
    {
        ZorvProjectileSystem::Explode(*Bench.World, *Grenade);
        Health.Health = 100000.0f;
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_ExplosionAmongActors)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A shockwave's smash-through past 10,000 player-build pieces, none on the
// line (the walk and the capsule test of every one).
void BM_SmashThroughBuildings(benchmark::State& State)
{
    FBlastBenchWorld Bench;
    if (Bench.Pawn == nullptr) return State.SkipWithError("no pawn");
    Bench.AddBuildings(int32_t(State.range(0)));
    for (auto _ : State)
        ZorvProjectileSystem::SmashThroughBuildings(*Bench.World, FVector{-100.0f, 0.0f, 200.0f}, *Bench.Pawn,
                                                    1400.0f);
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_SmashThroughBuildings)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
