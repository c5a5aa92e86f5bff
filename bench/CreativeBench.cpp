// The creative hub's per-tick and per-lookup costs: the creative tick of a
// 100-player world whose twelve plots are claimed (four walks of the
// connections, up to twelve box tests per pawn), an island setting looked up
// where a player stands among 100 settings, and one switch of a plot's island
// collision on the synthetic bakes (three layers republished).

#include "BenchMatchRig.h"

#include "Core/GameModePresets.h"
#include "Core/Log.h"
#include "Game/Creative/Creative.h"
#include "Game/Creative/CreativeIslandTemplates.h"
#include "Physics/LandscapeCollision.h"
#include "Physics/TriangleMeshCollision.h"
#include "Physics/WorldCollision.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace vorel;

// A creative bench match whose players have claimed the twelve plots: each
// owner stands on their plot, everyone else on the hub.
struct FCreativeBenchWorld
{
    std::unique_ptr<UWorld> World = std::make_unique<UWorld>();
    std::vector<std::unique_ptr<SyntheticPlayer>> Players;

    explicit FCreativeBenchWorld(int32_t Count)
    {
        Log::SetSilenced(true);
        Players = bench::StartBenchMatch(*World, Count,
                                         bench::PresetSettings("creative", {{"CREATIVE_ASSUME_LEVEL", "1"}}));
        for (int Tick = 0; Tick < 5; ++Tick) World->Tick(1.0f / 60.0f);
        const FVector Hub = ZorvCreative::HubSpawn(*World);
        for (size_t Index = 0; Index < Players.size(); ++Index)
        {
            APlayerController* Controller = Players[Index]->Controller.Get();
            APawn* Pawn = Controller != nullptr ? Controller->Pawn.Get() : nullptr;
            if (Pawn == nullptr) continue;
            const FVector& Centre = ZorvCreative::Plots()[Index % ZorvCreative::PlotCount].VolumeAt;
            // Away from the portals and from each other.
            Pawn->SetActorLocation(Index < size_t(ZorvCreative::PlotCount)
                                       ? FVector{Centre.X + 500.0f, Centre.Y, Centre.Z + 200.0f}
                                       : FVector{Hub.X + float(Index % 10) * 200.0f - 1000.0f,
                                                 Hub.Y + float(Index / 10) * 200.0f - 1000.0f, Hub.Z});
        }
        World->Tick(1.0f / 60.0f);
    }
    ~FCreativeBenchWorld()
    {
        World->DisposeAsync().get();
        for (int32_t Plot = 0; Plot < ZorvCreative::PlotCount; ++Plot)
            ZorvCreativeIslandCollision::Set(Plot, nullptr, ZorvCreative::Plots()[size_t(Plot)].VolumeAt);
    }

    int32_t Claimed()
    {
        int32_t Count = 0;
        for (const ZorvCreative::FPlotState& Plot : World->GetSubsystem<ZorvCreative::FState>().Plots)
            Count += Plot.Owner.has_value();
        return Count;
    }
};

void BM_CreativeTick(benchmark::State& State)
{
    FCreativeBenchWorld Match(static_cast<int32_t>(State.range(0)));
    if (Match.Claimed() != ZorvCreative::PlotCount)
    {
        State.SkipWithError("the players did not claim every plot");
        return;
    }
    for (auto _ : State)
    {
        Match.World->TimeSeconds += 1.0f / 60.0f;
        ZorvCreative::Tick(*Match.World);
    }
    State.counters["players"] = static_cast<double>(Match.Players.size());
    State.counters["plots"] = static_cast<double>(Match.Claimed());
}
BENCHMARK(BM_CreativeTick)->Arg(100)->Unit(benchmark::kMicrosecond);

// Arg 0: an exact key; arg 1: a plain key found through a scoped one; arg 2:
// a key the island lacks.
void BM_CreativeSetting(benchmark::State& State)
{
    FCreativeBenchWorld Match(ZorvCreative::PlotCount);
    ZorvCreative::FIslandSettings& Settings = Match.World->GetSubsystem<ZorvCreative::FState>().Plots[0].Settings;
    for (int32_t Index = 0; Index < 99; ++Index)
        Settings.Set((Index % 3 == 0 ? "team" + std::to_string(Index) + ":Key" : "Key") + std::to_string(Index), "1");
    Settings.Set("zone:RespawnTime", "5");
    const char* const Keys[] = {"Key50", "RespawnTime", "FallDamageMultiplier"};
    const std::string Key = Keys[State.range(0)];
    const FVector& Centre = ZorvCreative::Plots()[0].VolumeAt;
    const FVector Where{Centre.X + 100.0f, Centre.Y - 100.0f, Centre.Z + 300.0f};
    for (auto _ : State) benchmark::DoNotOptimize(ZorvCreative::Setting(*Match.World, Where, Key));
    State.counters["settings"] = static_cast<double>(Settings.Num());
}
BENCHMARK(BM_CreativeSetting)->Arg(0)->Arg(1)->Arg(2);

// One plot switched between two islands whose bakes both exist.
void BM_CreativeIslandCollisionSet(benchmark::State& State)
{
    Log::SetSilenced(true);
    WorldCollision::EnsureLoaded();
    FLandscapeCollision::EnsureLoaded();
    FTriangleMeshCollision::EnsureLoaded();
    const ZorvCreativeIslandTemplates::FTemplate* Islands[] = {&ZorvCreativeIslandTemplates::Default(),
                                                              ZorvCreativeIslandTemplates::Find("Volcano_Large")};
    const FVector& Centre = ZorvCreative::Plots()[0].VolumeAt;
    size_t Next = 0;
    for (auto _ : State) ZorvCreativeIslandCollision::Set(0, Islands[Next++ % 2], Centre);
    ZorvCreativeIslandCollision::Set(0, nullptr, Centre);
    State.counters["instances"] = static_cast<double>(WorldCollision::InstanceCount());
}
BENCHMARK(BM_CreativeIslandCollisionSet)->Unit(benchmark::kMillisecond);

} // namespace
