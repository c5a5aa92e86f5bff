// The creative toys' per-tick costs in a 100-player creative match: the
// pinball tick with 100 bumpers and flippers nobody touches (one rescan of
// the network actors a second, amortised over 60 ticks), and the speed-pad
// factor that every speed recompute asks for, with and without boosts.

#include "BenchMatchRig.h"

#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Creative/Creative.h"
#include "Game/Creative/CreativeIslandTemplates.h"
#include "Game/Creative/CreativeOptions.h"
#include "Game/Creative/CreativeProps.h"
#include "Game/Creative/CreativeSpeedPads.h"
#include "Game/Gadgets/Chill.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
using namespace vorel;

struct FToysBenchWorld
{
    std::unique_ptr<UWorld> World = std::make_unique<UWorld>();
    std::vector<std::unique_ptr<SyntheticPlayer>> Players;

    FToysBenchWorld(int32_t PlayerCount, int32_t ToyCount)
    {
        Log::SetSilenced(true);
        Players = bench::StartBenchMatch(*World, PlayerCount,
                                         bench::PresetSettings("creative", {{"CREATIVE_ASSUME_LEVEL", "1"}}));
        for (int Tick = 0; Tick < 5; ++Tick) World->Tick(1.0f / 60.0f);
        // A row of toys on the first plot, away from every player.
        const FVector& Centre = ZorvCreative::Plots()[0].VolumeAt;
        for (int32_t Index = 0; Index < ToyCount; ++Index)
        {
            const char* Path = Index % 2 == 0 ? "/Game/Playset/Toys/BP_PinballBumper.BP_PinballBumper_C"
                                              : "/Game/Playset/Toys/BP_PinballFlipper.BP_PinballFlipper_C";
            AActor* Toy = World->SpawnActor(GUClassArray::StaticClassForPath<ABuildingActor>(Path));
            Toy->SetActorLocation(FVector{Centre.X - 20000.0f + float(Index) * 400.0f, Centre.Y - 20000.0f, Centre.Z});
            Toy->Rotation.Yaw = float(Index * 37 % 360);
        }
    }
    ~FToysBenchWorld()
    {
        World->DisposeAsync().get();
        for (int32_t Plot = 0; Plot < ZorvCreative::PlotCount; ++Plot)
            ZorvCreativeIslandCollision::Set(Plot, nullptr, ZorvCreative::Plots()[size_t(Plot)].VolumeAt);
    }
    APlayerState& Player(size_t Index) { return *Players[Index]->Controller->PlayerState.Get(); }
    // The player runs at x1.5 for as long as the bench: a pad with its
    // duration "Infinite" fired on their pawn.
    void Boost(size_t Index)
    {
        if (Pad == nullptr)
        {
            Pad = World->SpawnActor(GUClassArray::StaticClassForPath<ABuildingActor>("/Game/Playset/Toys/SpeedPad.SpeedPad_C"));
            ZorvCreativeOptions::Set(*World, *Pad, std::vector<ZorvCreativeOptions::FPair>{{"DurationValue", "Infinite"}});
        }
        ZorvCreativeSpeedPads::Apply(*World, *Pad, *Players[Index]->Controller->Pawn.Get());
    }
    AActor* Pad = nullptr;
};

void BM_CreativePropsTick(benchmark::State& State)
{
    FToysBenchWorld Match(100, int32_t(State.range(0)));
    float Now = Match.World->TimeSeconds;
    for (auto _ : State)
    {
        Now += 1.0f / 60.0f;
        ZorvCreativeProps::Tick(*Match.World, Now);
    }
    const auto& Toys = Match.World->GetSubsystem<ZorvCreativeProps::FState>();
    State.counters["toys"] = double(Toys.Bumpers.size() + Toys.Flippers.size());
    State.counters["players"] = double(Match.Players.size());
}
BENCHMARK(BM_CreativePropsTick)->ArgName("toys")->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond);

// Arg 0: no boost in the match (most matches); arg 1: all 100 players boosted.
void BM_SpeedPadMultiplier(benchmark::State& State)
{
    FToysBenchWorld Match(100, 0);
    if (State.range(0) != 0)
        for (size_t Index = 0; Index < Match.Players.size(); ++Index) Match.Boost(Index);
    APlayerState& Player = Match.Player(7);
    for (auto _ : State) benchmark::DoNotOptimize(ZorvCreativeSpeedPads::Multiplier(*Match.World, Player));
}
BENCHMARK(BM_SpeedPadMultiplier)->ArgName("boosted")->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

// The one speed recompute, with the pad's factor among its modifiers.
void BM_ApplySpeedsCreative(benchmark::State& State)
{
    FToysBenchWorld Match(100, 0);
    APlayerState& Player = Match.Player(7);
    if (State.range(0) != 0) Match.Boost(7);
    for (auto _ : State)
    {
        ZorvChill::ApplySpeeds(*Match.World, Player);
        benchmark::DoNotOptimize(Player.MovementSet);
    }
}
BENCHMARK(BM_ApplySpeedsCreative)->ArgName("boosted")->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

} // namespace
