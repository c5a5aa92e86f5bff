#include "Core/ClassArray.h"
#include "Core/ErederIzuravi.h"
#include "Core/Log.h"
#include "World/Actor.h"
#include "World/GameInstance.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/World.h"
#include "World/WorldSubsystem.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace
{

using namespace vorel;

std::unique_ptr<UWorld> MakeBenchWorld()
{
    auto World = std::make_unique<UWorld>();
    World->Options = RErederIzuravi{};
    World->SetGameInstance(std::make_unique<UGameInstance>());
    return World;
}

struct FBenchFeatureState : FWorldSubsystem
{
    int64_t Counter = 0;
};

// What every feature tick does first: fetch its state.
void BM_WorldGetSubsystem(benchmark::State& State)
{
    auto World = MakeBenchWorld();
    for (auto _ : State) benchmark::DoNotOptimize(++World->GetSubsystem<FBenchFeatureState>().Counter);
}
BENCHMARK(BM_WorldGetSubsystem);

// The relevancy rule over 1,000 placed actors for one viewer, as a scan asks
// it: some owner-only, some always relevant, most culled by distance.
void BM_ActorIsNetRelevantFor(benchmark::State& State)
{
    Log::SetSilenced(true);
    auto World = MakeBenchWorld();
    auto* Viewer = World->SpawnActor<APlayerController>(GUClassArray::StaticClass<APlayerController>());
    std::mt19937 Random(11);
    std::uniform_real_distribution<float> Coordinate(-60000.0f, 60000.0f);
    std::vector<AActor*> Actors;
    for (int Index = 0; Index < 1000; ++Index)
    {
        AActor* Actor = World->SpawnActor(GUClassArray::StaticClass<AActor>());
        Actor->SetActorLocation(FVector{Coordinate(Random), Coordinate(Random), 0.0f});
        Actor->bOnlyRelevantToOwner = Index % 17 == 0;
        Actor->bAlwaysRelevant = Index % 29 == 0;
        Actors.push_back(Actor);
    }
    const FVector View{1000.0f, -2000.0f, 0.0f};
    for (auto _ : State)
    {
        int32_t Relevant = 0;
        for (const AActor* Actor : Actors) Relevant += Actor->IsNetRelevantFor(Viewer, View) ? 1 : 0;
        benchmark::DoNotOptimize(Relevant);
    }
    State.SetItemsProcessed(State.iterations() * static_cast<int64_t>(Actors.size()));
}
BENCHMARK(BM_ActorIsNetRelevantFor);

// The per-move work of the pawn that does not log: pitch, acceleration,
// location, velocity sample and fall tracking.
void BM_PawnAcceptedMove(benchmark::State& State)
{
    Log::SetSilenced(true);
    auto World = MakeBenchWorld();
    APawn* Pawn = World->SpawnActor<APawn>(GUClassArray::StaticClass<APawn>());
    float Time = 0.0f;
    for (auto _ : State)
    {
        Time += 1.0f / 30.0f;
        const FVector Location{Time * 400.0f, 0.0f, 0.0f};
        Pawn->MarkGoodMove(Time);
        Pawn->SetRemoteViewPitch(Time * 7.0f);
        Pawn->SetAcceleration(FVector{2048.0f, 1024.0f, 0.0f});
        Pawn->SetActorLocation(Location);
        Pawn->RecordMoveSample(Location, Time);
        Pawn->TrackFallDamage(Location, APawn::MoveWalking);
        benchmark::DoNotOptimize(Pawn->AccelerationPack);
    }
}
BENCHMARK(BM_PawnAcceptedMove);

void BM_ActorGatherCurrentMovement(benchmark::State& State)
{
    auto World = MakeBenchWorld();
    AActor* Actor = World->SpawnActor(GUClassArray::StaticClass<AActor>());
    float Time = 0.0f;
    for (auto _ : State)
    {
        Time += 1.0f / 30.0f;
        Actor->Location.X += 10.0f;
        Actor->GatherCurrentMovement(Time);
        benchmark::DoNotOptimize(Actor->ReplicatedMovement.LinearVelocity);
    }
}
BENCHMARK(BM_ActorGatherCurrentMovement);

// A world without players: build, tick 30 times, dispose.
void BM_WorldBuildTickDispose(benchmark::State& State)
{
    Log::SetSilenced(true);
    for (auto _ : State)
    {
        auto World = MakeBenchWorld();
        World->SetGameMode(FUrl{});
        World->InitializeActorsForPlay(FUrl{}, true);
        for (int Tick = 0; Tick < 30; ++Tick) World->Tick(1.0f / 30.0f);
        World->DisposeAsync().get();
    }
}
BENCHMARK(BM_WorldBuildTickDispose);

} // namespace
