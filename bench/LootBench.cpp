// The loot hot paths: a llama's and a floor-loot roll, the floor-loot sweep
// over the map's points with 100 viewers, and the relevancy of the vending
// machines' stand-ins to 100 connections.

#include "BenchMatchRig.h"

#include "Core/Log.h"
#include "Core/SubtractiveRandom.h"
#include "Game/Loot/FloorLoot.h"
#include "Game/Loot/LootTables.h"
#include "Game/Loot/VendingMachines.h"
#include "Game/Loot/ZorvVendingMachine.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"

#include <benchmark/benchmark.h>

namespace vorel
{
namespace
{

void RollBench(benchmark::State& State, std::string_view Group)
{
    Log::SetSilenced(true);
    FSubtractiveRandom Random(20191001);
    size_t Drops = 0;
    for (auto _ : State)
    {
        std::vector<ZorvLootTables::FLootDrop> Result = ZorvLootTables::Roll(Group, Random);
        Drops += Result.size();
        benchmark::DoNotOptimize(Result.data());
    }
    State.counters["drops"] = benchmark::Counter(double(Drops), benchmark::Counter::kAvgIterations);
}

void BM_LootRollLlama(benchmark::State& State) { RollBench(State, "Loot_OrvaneLlama"); }
BENCHMARK(BM_LootRollLlama)->Unit(benchmark::kMicrosecond);

void BM_LootRollFloorLoot(benchmark::State& State) { RollBench(State, "Loot_OrvaneFloorLoot"); }
BENCHMARK(BM_LootRollFloorLoot)->Unit(benchmark::kMicrosecond);

// Every viewer stands off the map, so every point stays open and each sweep
// pays the whole viewers-times-points walk (its worst case).
void BM_FloorLootSweep(benchmark::State& State)
{
    Log::SetSilenced(true);
    UWorld World;
    const auto Players = bench::StartBenchMatch(World, int32_t(State.range(0)));
    for (UNetConnection* Connection : World.NetDriver->GetClientConnections())
        if (APlayerController* Controller = Connection->PlayerController.Get())
            if (APawn* Pawn = Controller->Pawn.Get()) Pawn->SetActorLocation(FVector{900000.0f, 900000.0f, 0.0f});
    const std::span<const float> Points = ZorvFloorLoot::Points();
    auto& Loot = World.GetSubsystem<ZorvFloorLoot::FFloorLootState>();
    float Now = 1000.0f;
    for (auto _ : State)
    {
        Loot.NextSweepAt = 0.0f;
        ZorvFloorLoot::Sweep(World, Now, Points);
        Now += 1.0f;
    }
    State.counters["viewers"] = double(World.NetDriver->GetClientConnections().size());
    State.counters["points"] = double(Points.size() / 3);
    World.DisposeAsync().get();
}
BENCHMARK(BM_FloorLootSweep)->Arg(100)->Unit(benchmark::kMicrosecond);

// Every connection knows every machine's level, so each stand-in asks for
// the path of its machine on each connection.
void BM_VendingRelevancy(benchmark::State& State)
{
    Log::SetSilenced(true);
    UWorld World;
    const auto Players = bench::StartBenchMatch(World, int32_t(State.range(0)));
    World.Options = World.Options.With({{"VENDING_KEEP_ALL", "1"}, {"VENDING_SEED", "3"}});
    auto& Vending = World.GetSubsystem<ZorvVendingMachines::FVendingState>();
    std::vector<const APlayerController*> Viewers;
    for (UNetConnection* Connection : World.NetDriver->GetClientConnections())
    {
        for (const std::unique_ptr<ZorvVendingMachines::FMachine>& Machine : Vending.Machines)
            Connection->VisibleLevelNames.insert(Machine->Prop.Package);
        if (const APlayerController* Controller = Connection->PlayerController.Get()) Viewers.push_back(Controller);
    }
    ZorvVendingMachines::Tick(World, World.TimeSeconds);
    std::vector<const AZorvVendingMachine*> StandIns;
    for (const std::unique_ptr<ZorvVendingMachines::FMachine>& Machine : Vending.Machines)
        for (const TWeakObjectPtr<AZorvVendingMachine>& StandIn : Machine->StandIns)
            if (StandIn.Get() != nullptr) StandIns.push_back(StandIn.Get());
    int64_t Relevant = 0;
    for (auto _ : State)
        for (const AZorvVendingMachine* StandIn : StandIns)
            for (const APlayerController* Viewer : Viewers) Relevant += StandIn->IsNetRelevantFor(Viewer, std::nullopt);
    State.counters["stand_ins"] = double(StandIns.size());
    State.counters["viewers"] = double(Viewers.size());
    State.counters["relevant"] = benchmark::Counter(double(Relevant), benchmark::Counter::kAvgIterations);
    World.DisposeAsync().get();
}
BENCHMARK(BM_VendingRelevancy)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vorel
