// The damage system's hot paths: one weapon hit with its cues on a listening
// world whose 100 connections all see the attacker, one storm pass over 100
// players, the heal-cue time table stamped by 8 worlds' threads at once, and
// the consumables' phase tick over 100 pending uses and 100 heals over time.

#include "BenchMatchRig.h"
#include "Abilities/ConsumableSystem.h"
#include "Abilities/DamageSystem.h"
#include "Abilities/ZorvHealthSet.h"
#include "Benchmark/BenchMatch.h"
#include "Benchmark/SyntheticPlayer.h"
#include "Core/ClassArray.h"
#include "Core/ErederIzuravi.h"
#include "Core/Log.h"
#include "GameModes/GameModeBase.h"
#include "GameModes/GameState.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Game/Items/ZorvWeapon.h"
#include "Physics/HitResult.h"
#include "TestKit/WorldTestKit.h"
#include "World/MatchWorld.h"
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

// Players standing close together in the safe-zone phase, every channel open.
struct FDamageBenchWorld
{
    std::unique_ptr<UWorld> World = std::make_unique<UWorld>();
    std::vector<std::unique_ptr<SyntheticPlayer>> Players;

    explicit FDamageBenchWorld(int32_t Count)
    {
        Log::SetSilenced(true);
        Players = bench::StartBenchMatch(*World, Count);
        World->GameMode->GameState->GamePhase = uint8_t(EOrvaneGamePhase::SafeZones);
        const int32_t Side = int32_t(std::ceil(std::sqrt(double(Count))));
        int32_t Index = 0;
        for (APlayerState* State : States())
            if (APawn* Pawn = State->GetOwningPawn())
            {
                Pawn->SetActorLocation(FVector{float(Index % Side) * 300.0f, float(Index / Side) * 300.0f, 1000.0f});
                ++Index;
            }
        for (int32_t Tick = 0; Tick < 200; ++Tick) this->Tick();
    }

    void Tick()
    {
        World->Tick(BenchMatchDefaultTickSeconds);
        for (const auto& Player : Players) Player->AcknowledgeEverythingSent();
    }
    std::vector<APlayerState*> States() const
    {
        std::vector<APlayerState*> Out;
        for (UNetConnection* Connection : World->NetDriver->GetClientConnections())
            if (APlayerController* Controller = Connection->PlayerController.Get())
                if (APlayerState* State = Controller->PlayerState.Get()) Out.push_back(State);
        return Out;
    }
    static void Refill(APlayerState& State)
    {
        UZorvHealthSet::Set(*State.HealthSet, UZorvHealthSet::EAttribute::Health, 100.0f);
        UZorvHealthSet::Set(*State.HealthSet, UZorvHealthSet::EAttribute::Shield, 100.0f);
    }
    // How many connections have a channel for the actor.
    int64_t Seeing(const AActor* Actor) const
    {
        int64_t Count = 0;
        for (const UNetConnection* Connection : World->NetDriver->GetClientConnections())
            Count += Connection->ActorChannels.contains(TWeakObjectPtr<UObject>(Actor));
        return Count;
    }
};

// One world for every case here, made at first use and kept for the process:
// joining 100 players and settling their channels takes seconds, and Google
// Benchmark calls each case several times.
FDamageBenchWorld& DamageBenchWorld()
{
    static FDamageBenchWorld* const Match = new FDamageBenchWorld(100);
    return *Match;
}

// Every so many calls the world ticks (outside the timing), so the queued
// reliable cues go out and are acknowledged as in a match.
constexpr int64_t DamageBenchFlushEvery = 8;

void BM_DamageHitWithCues(benchmark::State& State)
{
    FDamageBenchWorld& Match = DamageBenchWorld();
    const std::vector<APlayerState*> States = Match.States();
    APlayerState& Attacker = *States[0];
    APlayerState& Victim = *States[1];
    FHitResult Hit;
    Hit.ImpactPoint = FVector{10.0f, 20.0f, 1000.0f};
    Hit.ImpactNormal = FVector{0.0f, 0.0f, 1.0f};
    FDamageBenchWorld::Refill(Victim);
    int64_t Calls = 0;
    float Dealt = 0.0f;
    for (auto _ : State)
    {
        Dealt += ZorvDamageSystem::ApplyDamage(&Victim, EDeathCause::Rifle, &Attacker, &Hit, false, std::nullopt, 10.0f);
        if (++Calls % DamageBenchFlushEvery == 0)
        {
            State.PauseTiming();
            FDamageBenchWorld::Refill(Victim);
            Match.Tick();
            State.ResumeTiming();
        }
    }
    State.counters["seeing_attacker"] = double(Match.Seeing(Attacker.GetOwningPawn()));
    // 10 when every hit landed: a victim that died would take nothing more.
    State.counters["dealt"] = benchmark::Counter(double(Dealt), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DamageHitWithCues)->Arg(100)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// The storm's once-a-second pass: every player outside takes its damage.
void BM_DamageStormPass(benchmark::State& State)
{
    FDamageBenchWorld& Match = DamageBenchWorld();
    const std::vector<APlayerState*> States = Match.States();
    for (auto _ : State)
    {
        for (APlayerState* Player : States)
            benchmark::DoNotOptimize(ZorvDamageSystem::ApplyDamage(Player, EDeathCause::OutsideSafeZone, nullptr,
                                                                   nullptr, false, std::nullopt, 1.0f));
        State.PauseTiming();
        for (APlayerState* Player : States) FDamageBenchWorld::Refill(*Player);
        Match.Tick();
        State.ResumeTiming();
    }
    State.counters["players"] = double(States.size());
}
BENCHMARK(BM_DamageStormPass)->Arg(100)->Iterations(200)->Unit(benchmark::kMicrosecond);

// Eight worlds' threads stamping their own players' heal-cue times at once.
void BM_HealCueTimesStamp(benchmark::State& State)
{
    // Made once and kept for the process: the player states live in it.
    static UWorld* World = nullptr;
    static std::vector<APlayerState*> Players;
    if (State.thread_index() == 0 && World == nullptr)
    {
        World = test::MakeWorldForTest().release();
        for (int Index = 0; Index < 8 * 100; ++Index)
            Players.push_back(World->SpawnActor<APlayerState>(GUClassArray::StaticClass<APlayerState>()));
    }
    // The benchmark starts every thread together after the set-up above.
    float Now = 0.0f;
    size_t Next = 0;
    for (auto _ : State)
    {
        APlayerState& Player = *Players[size_t(State.thread_index()) * 100 + Next];
        Next = (Next + 1) % 100;
        Now += 0.01f;
        benchmark::DoNotOptimize(ZorvDamageSystem::HealCueTimes::Stamp(Player, {true, true}, Now));
    }
}
BENCHMARK(BM_HealCueTimesStamp)->Threads(1)->Threads(8)->UseRealTime();

// The consumables' phase tick with 100 uses waiting for their time and 100
// heals over time between their steps.
void BM_ConsumableTick(benchmark::State& State)
{
    FDamageBenchWorld& Match = DamageBenchWorld();
    const std::vector<APlayerState*> States = Match.States();
    auto& Uses = Match.World->GetSubsystem<ZorvConsumableSystem::FConsumableState>();
    for (APlayerState* Player : States)
    {
        // Held, so the tick's tests pass and the use keeps waiting.
        auto* Item = Match.World->SpawnActor<AZorvWeapon>(GUClassArray::StaticClass<AZorvWeapon>());
        if (APawn* Pawn = Player->GetOwningPawn()) Pawn->CurrentWeapon = Item;
        ZorvConsumableSystem::FPendingUse Use;
        Use.PlayerState = Player;
        Use.Item = Item;
        Use.ReadyAt = 1e9f;
        Uses.PendingUses.push_back(Use);
        ZorvConsumableSystem::FHealOverTime Heal;
        Heal.PlayerState = Player;
        Heal.DisplayName = "Bench Draught";
        Heal.PerTick = 1.0f;
        Heal.Period = 0.5f;
        Heal.Remaining = 75.0f;
        Heal.NextTickAt = 1e9f;
        Uses.HealOverTimes.push_back(Heal);
    }
    const float Now = Match.World->TimeSeconds;
    for (auto _ : State) ZorvConsumableSystem::Tick(*Match.World, Now);
    State.counters["pending"] = double(Uses.PendingUses.size());
    State.counters["over_time"] = double(Uses.HealOverTimes.size());
    Uses.PendingUses.clear();
    Uses.HealOverTimes.clear();
}
BENCHMARK(BM_ConsumableTick)->Unit(benchmark::kMicrosecond);

} // namespace
