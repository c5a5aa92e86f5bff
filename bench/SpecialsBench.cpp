// The thrown specials on a listening benchmark world: a junk rift's tick
// with its falling prop and six boxes among 5,000 network actors, a whole
// airstrike, one heal pass of a chug-splash pool over 100 players, a tower
// level's cell clearing with 5,000 pieces registered, and the six ticks of
// the specials with nothing to do.

#include "BenchMatchRig.h"

#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Game/Gadgets/Airstrike.h"
#include "Game/Gadgets/C4System.h"
#include "Game/Gadgets/ChugSplash.h"
#include "Game/Gadgets/Didodezo.h"
#include "Game/Gadgets/JunkRift.h"
#include "Game/Gadgets/PortAZorv.h"
#include "Game/Gadgets/RiftSystem.h"
#include "Game/Gadgets/ZorvJunkRiftBox.h"
#include "Game/Gadgets/ZorvJunkRiftDrop.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "TestKit/BuildingSupportTestKit.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{

using namespace vorel;

struct FSpecialsWorld
{
    std::unique_ptr<UWorld> World = std::make_unique<UWorld>();
    std::vector<std::unique_ptr<SyntheticPlayer>> Players;

    explicit FSpecialsWorld(int32_t PlayerCount)
    {
        Log::SetSilenced(true);
        Players = bench::StartBenchMatch(*World, PlayerCount, {{"ZERO_POINT_RIFT", "0"}});
        ZorvRiftSystem::Tick(*World);
    }
    ~FSpecialsWorld() { World->DisposeAsync().get(); }

    std::vector<APawn*> Pawns() const
    {
        std::vector<APawn*> Out;
        for (UNetConnection* Connection : World->NetDriver->GetClientConnections())
            if (APawn* Pawn = Connection->PlayerController.Get() ? Connection->PlayerController->Pawn.Get() : nullptr)
                Out.push_back(Pawn);
        return Out;
    }
    void AddActors(int32_t Count)
    {
        const int32_t Side = int32_t(std::ceil(std::sqrt(double(Count))));
        for (int32_t Index = 0; Index < Count; ++Index)
        {
            AActor* Actor = World->SpawnActor<AActor>(GUClassArray::StaticClass<AActor>());
            Actor->SetActorLocation(FVector{float(Index % Side) * 300.0f + 40000.0f, float(Index / Side) * 300.0f, 0.0f});
            Actor->SetReplicates(true);
            World->AddNetworkActor(Actor);
        }
    }
};

// One junk-rift tick while its prop falls (high over open ground, so it
// never lands) and six boxes wait to land, among 5,000 network actors.
void BM_JunkRiftTickWithDropAndBoxes(benchmark::State& State)
{
    FSpecialsWorld Bench(8);
    Bench.AddActors(int32_t(State.range(0)) - int32_t(Bench.World->NetDriver->GetNetworkObjects().Num()));
    UWorld& World = *Bench.World;
    auto& Rift = ZorvJunkRift::StateOf(World);
    auto* Drop = World.SpawnActor<AZorvJunkRiftDrop>(GUClassArray::StaticClass<AZorvJunkRiftDrop>());
    Drop->GroundLocation = FVector{-90000.0f, -90000.0f, -1.0e9f};
    Drop->FoundHit = true;
    Drop->SetActorLocation(FVector{-90000.0f, -90000.0f, 50000.0f});
    auto Record = std::make_shared<ZorvJunkRift::FDrop>();
    Record->Actor = Drop;
    Record->Z = 50000.0f;
    Rift.Drops.push_back(Record);
    for (int32_t Index = 0; Index < 6; ++Index)
    {
        auto* Box = World.SpawnActor<AZorvJunkRiftResourceBox>(GUClassArray::StaticClass<AZorvJunkRiftResourceBox>());
        Box->SetActorLocation(FVector{-90000.0f + 200.0f * float(Index), -90000.0f, 50000.0f});
        auto Waiting = std::make_shared<ZorvJunkRift::FBox>();
        Waiting->Box = Box;
        Waiting->LandsAt = 1.0e9f;
        Rift.Boxes.push_back(Waiting);
    }
    float Now = 0.0f;
    for (auto _ : State)
    {
        Now += 1.0f / 60.0f;
        // Stay in the first second of the fall: the crush at full speed.
        if (Record->Elapsed > 1.0f)
        {
            Record->SpawnedAt = Now;
            Record->Elapsed = 0.0f;
            Record->Z = 50000.0f;
        }
        World.TimeSeconds = Now;
        ZorvJunkRift::Tick(World);
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_JunkRiftTickWithDropAndBoxes)->Arg(5000)->Unit(benchmark::kMicrosecond);

// A whole strike: the 60 launches, flights, arrivals and blasts and the cue
// holder, ticked at 60 Hz until nothing is left (no player in reach).
void BM_AirstrikeWhole(benchmark::State& State)
{
    FSpecialsWorld Bench(8);
    UWorld& World = *Bench.World;
    APawn* Thrower = Bench.Pawns().empty() ? nullptr : Bench.Pawns().front();
    float Now = 0.0f;
    for (auto _ : State)
    {
        World.TimeSeconds = Now;
        ZorvAirstrike::Begin(World, FVector{-80000.0f, 80000.0f, 0.0f}, Thrower);
        while (!ZorvAirstrike::StateOf(World).IsIdle())
        {
            Now += 1.0f / 60.0f;
            World.TimeSeconds = Now;
            ZorvAirstrike::Tick(World, Now);
        }
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_AirstrikeWhole)->Unit(benchmark::kMillisecond);

// One heal pass of a pool over 100 players, all in reach and hurt, the
// pool forgetting them before every pass.
void BM_HealInPool(benchmark::State& State)
{
    FSpecialsWorld Bench(int32_t(State.range(0)));
    UWorld& World = *Bench.World;
    const FVector Burst{-70000.0f, 70000.0f, 100000.0f};
    int32_t Index = 0;
    for (APawn* Pawn : Bench.Pawns())
    {
        const float Angle = float(Index++) * 0.37f;
        Pawn->SetActorLocation(FVector{Burst.X + 300.0f * std::cos(Angle), Burst.Y + 300.0f * std::sin(Angle), Burst.Z});
    }
    ZorvChugSplash::FPool Pool{Burst, {}, 1.0e9f};
    for (auto _ : State)
    {
        Pool.Healed.clear();
        benchmark::DoNotOptimize(ZorvChugSplash::HealInPool(World, Pool));
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_HealInPool)->Arg(100)->Unit(benchmark::kMicrosecond);

// Clearing a tower level's four cells with 5,000 pieces registered (none in
// the cells): the walk over every registered piece.
void BM_TowerLevelClearing(benchmark::State& State)
{
    FSpecialsWorld Bench(1);
    UWorld& World = *Bench.World;
    const int32_t Count = int32_t(State.range(0));
    const int32_t Side = int32_t(std::ceil(std::sqrt(double(Count))));
    for (int32_t Index = 0; Index < Count; ++Index)
        test::PlacePiece(World, test::PiecePath("W", 1, "Floor"),
                         FVector{float(Index % Side) * 512.0f + 20000.0f, float(Index / Side) * 512.0f, 0.0f});
    const FVector Origin{-60000.0f, -60000.0f, 0.0f};
    for (auto _ : State)
        for (const FVector& Cell : ZorvPortAZorv::Cells()[2]) ZorvPortAZorv::ClearCell(World, Cell, Origin, 0.0f);
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_TowerLevelClearing)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The six ticks of the specials with nothing thrown.
void BM_SpecialTicksIdle(benchmark::State& State)
{
    FSpecialsWorld Bench(8);
    UWorld& World = *Bench.World;
    for (auto _ : State)
    {
        ZorvC4System::Tick(World);
        ZorvPortAZorv::Tick(World);
        ZorvRiftSystem::Tick(World);
        ZorvChugSplash::Tick(World);
        ZorvJunkRift::Tick(World);
        ZorvDidodezo::Tick(World);
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_SpecialTicksIdle)->Unit(benchmark::kNanosecond);

} // namespace
