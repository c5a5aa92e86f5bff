// The creative signals' costs: one transmission heard by eight score
// managers that each transmit again on the channel they hear (bounded by the
// receive budget of the outermost Send), and the signal tick of a plot with
// 100 players and 200 triggers during a game (each trigger's step box tested
// against every player). The device component look-up is measured in
// CreativeDevicesBench.cpp.

#include "BenchMatchRig.h"

#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Creative/Creative.h"
#include "Game/Creative/CreativeIslandTemplates.h"
#include "Game/Creative/CreativeMessages.h"
#include "Game/Creative/CreativeMinigame.h"
#include "Game/Creative/CreativeScoreManagers.h"
#include "Game/Creative/CreativeSignals.h"
#include "TestKit/CreativeDeviceTestKit.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace vorel;

constexpr std::string_view SignalsBenchTrigger = "/Game/Creative/Devices/BP_Creative_Trigger.BP_Creative_Trigger_C";
constexpr std::string_view SignalsBenchButton = "/Game/Creative/Devices/BP_Creative_Button.BP_Creative_Button_C";
constexpr std::string_view SignalsBenchManager =
    "/Game/Creative/Devices/BP_Creative_ScoreManager.BP_Creative_ScoreManager_C";

// A creative bench match with its players on plot 1, whose first player owns it.
struct FSignalsBenchWorld
{
    std::unique_ptr<UWorld> World = std::make_unique<UWorld>();
    std::vector<std::unique_ptr<SyntheticPlayer>> Players;
    FVector Centre;

    explicit FSignalsBenchWorld(int32_t Count)
    {
        Log::SetSilenced(true);
        Players = bench::StartBenchMatch(
            *World, Count, bench::PresetSettings("creative", {{"CREATIVE_ASSUME_LEVEL", "1"}, {"CREATIVE_SAVES", "0"}}));
        for (int Tick = 0; Tick < 5; ++Tick) World->Tick(1.0f / 60.0f);
        Centre = ZorvCreative::Plots()[0].VolumeAt;
        // On the plot in a grid 400 apart, away from the portal.
        for (size_t Index = 0; Index < Players.size(); ++Index)
            if (APawn* Pawn = PawnOf(Index))
                Pawn->SetActorLocation(FVector{Centre.X + 2000.0f + float(Index % 10) * 400.0f,
                                               Centre.Y - 2000.0f + float(Index / 10) * 400.0f, Centre.Z + 200.0f});
        World->Tick(1.0f / 60.0f);
    }
    ~FSignalsBenchWorld()
    {
        World->DisposeAsync().get();
        for (int32_t Plot = 0; Plot < ZorvCreative::PlotCount; ++Plot)
            ZorvCreativeIslandCollision::Set(Plot, nullptr, ZorvCreative::Plots()[size_t(Plot)].VolumeAt);
    }

    APawn* PawnOf(size_t Index) const
    {
        APlayerController* Controller = Players[Index]->Controller.Get();
        return Controller != nullptr ? Controller->Pawn.Get() : nullptr;
    }
    ABuildingActor* Place(std::string_view Path, const FVector& At) { return test::PlaceCreativeDevice(*World, Path, At); }
    bool Play()
    {
        ZorvCreativeMinigame::FGame* Game = ZorvCreativeMinigame::GameOfPlot(*World, 0);
        if (Game == nullptr) return false;
        ZorvCreativeMinigame::SetState(*World, *Game, ZorvCreativeMinigame::InProgress, 0.0f);
        return true;
    }
};

// A button's transmission reaches eight score managers; each activation
// (the defaults award 0, which is their transmit score) transmits on the
// same channel, so every manager sets off every other one again, nested up
// to the depth limit: about 8^8 receptions but for the budget.
void BM_CreativeScoreManagersFanOut(benchmark::State& State)
{
    FSignalsBenchWorld Match(1);
    APlayerController* Instigator = Match.Players[0]->Controller.Get();
    if (Instigator == nullptr || !Match.Play())
    {
        State.SkipWithError("no player or no plot game");
        return;
    }
    UWorld& World = *Match.World;
    ABuildingActor* Button = Match.Place(SignalsBenchButton, Match.Centre);
    ZorvCreativeMessages::Set(World, *Button, "WhenInteractedWithTrigger", {"chain"});
    for (int32_t Index = 0; Index < 8; ++Index)
    {
        ABuildingActor* Manager =
            Match.Place(SignalsBenchManager, FVector{Match.Centre.X + 300.0f * float(Index + 1), Match.Centre.Y, Match.Centre.Z});
        ZorvCreativeMessages::Set(World, *Manager, "ScoreWhenReceivedFrom", {"chain"});
        ZorvCreativeMessages::Set(World, *Manager, "TriggerOnScoreValue", {"chain"});
    }
    World.TimeSeconds += 1.0f;
    ZorvCreativeScoreManagers::Tick(World, World.TimeSeconds);
    const auto& Managers = World.GetSubsystem<ZorvCreativeScoreManagers::FState>();
    const auto Activations = [&] {
        int64_t Sum = 0;
        for (const auto& Slot : Managers.Managers) Sum += Slot.Record.TriggerCount;
        return Sum;
    };
    int64_t Before = Activations();
    int64_t PerSend = 0;
    for (auto _ : State)
    {
        ZorvCreativeMessages::Send(World, *Button, "WhenInteractedWithTrigger", Instigator);
        PerSend = Activations() - Before;
        Before += PerSend;
    }
    // Half the receptions are activations: the other half are the managers'
    // own sending components, which hear nothing they know.
    State.counters["activations"] = double(PerSend);
    State.SetItemsProcessed(State.iterations() * ZorvCreativeMessages::ReceiveBudget);
}
BENCHMARK(BM_CreativeScoreManagersFanOut)->Unit(benchmark::kMillisecond);

// One signal tick of a plot during a game with 100 players and 200 triggers,
// the players standing between the triggers (nobody sets one off): the
// steady state of a busy island. The device scan (once a second) falls in
// every 60th tick.
void BM_CreativeSignalsTick(benchmark::State& State)
{
    FSignalsBenchWorld Match(100);
    if (!Match.Play())
    {
        State.SkipWithError("no plot game");
        return;
    }
    UWorld& World = *Match.World;
    for (int32_t Index = 0; Index < 200; ++Index)
        Match.Place(SignalsBenchTrigger, FVector{Match.Centre.X + 2200.0f + float(Index % 20) * 200.0f,
                                                 Match.Centre.Y - 1800.0f + float(Index / 20) * 400.0f, Match.Centre.Z + 100.0f});
    for (int Tick = 0; Tick < 120; ++Tick)
    {
        World.TimeSeconds += 1.0f / 60.0f;
        ZorvCreativeSignals::Tick(World, World.TimeSeconds);
    }
    const auto& Signals = World.GetSubsystem<ZorvCreativeSignals::FState>();
    if (Signals.Devices.size() != 200)
    {
        State.SkipWithError("the triggers were not found");
        return;
    }
    for (auto _ : State)
    {
        World.TimeSeconds += 1.0f / 60.0f;
        ZorvCreativeSignals::Tick(World, World.TimeSeconds);
    }
    State.counters["players"] = double(Signals.PlayerList.size());
    State.counters["triggers"] = double(Signals.Devices.size());
}
BENCHMARK(BM_CreativeSignalsTick)->Unit(benchmark::kMicrosecond);

} // namespace
