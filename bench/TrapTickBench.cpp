// The trap tick of a match: 200 armed traps among 100 live pawns (each pawn
// in the box of one trap and beside another, so every box test runs), and a
// benchmark match's trap tick with no trap at all, which returns at once.

#include "BenchMatchRig.h"
#include "Benchmark/SyntheticPlayer.h"
#include "Core/Log.h"
#include "Game/Building/Traps/TrapSystem.h"
#include "TestKit/TrapFieldTestKit.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
using namespace vorel;

struct FTrapBenchWorld
{
    std::unique_ptr<UWorld> World = std::make_unique<UWorld>();
    std::vector<std::unique_ptr<SyntheticPlayer>> Players;
    float Now = 1.0f;

    explicit FTrapBenchWorld(int32_t PlayerCount, int32_t TrapCount)
    {
        Log::SetSilenced(true);
        Players = bench::StartBenchMatch(*World, PlayerCount);
        std::vector<APawn*> Pawns;
        for (const auto& Player : Players)
            if (APlayerController* Controller = Player->Controller.Get())
                if (APawn* Pawn = Controller->Pawn.Get()) Pawns.push_back(Pawn);
        World->TimeSeconds = Now;
        if (TrapCount > 0) test::PlaceTrapField(*World, Pawns, TrapCount);
        // Past every arming and first launch.
        for (int32_t Tick = 0; Tick < 300; ++Tick) this->Tick();
    }

    void Tick()
    {
        Now += 1.0f / 60.0f;
        World->TimeSeconds = Now;
        ZorvTrapSystem::Tick(*World, Now);
    }
};

void BM_TrapTick(benchmark::State& State)
{
    FTrapBenchWorld Match(100, static_cast<int32_t>(State.range(0)));
    for (auto _ : State) Match.Tick();
    State.counters["traps"] = static_cast<double>(Match.World->GetSubsystem<ZorvTrapSystem::FState>().Traps.size());
}
BENCHMARK(BM_TrapTick)->Arg(0)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace
