// The cosmetics' costs: a locker resolved at login with three styles (and the
// first build of the cosmetic tables, timed once), an emote played in a match
// of 100 connections, a spray painted on the synthetic map's terrain, and a
// 100-player join ramp whose provider answers a locker for everyone beside
// one that answers none.

#include "BenchMatchRig.h"
#include "ThreadCpuTime.h"

#include "Benchmark/SyntheticPlayer.h"
#include "Core/Log.h"
#include "Game/Cosmetics/CosmeticLoadout.h"
#include "Game/Cosmetics/EmoteSystem.h"
#include "Game/Cosmetics/LockerProfile.h"
#include "Game/Cosmetics/LockerSelection.h"
#include "Game/Cosmetics/SpraySystem.h"
#include "GameModes/GameModeBase.h"
#include "Physics/TerrainHeightMap.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <vector>

namespace
{
using namespace vorel;

// The tables are built by the first lookup of the process, which nothing can
// repeat: timed once before any benchmark runs (static initialisation), in
// the thread's CPU time, and reported by BM_CosmeticTablesFirstUse.
const double GCosmeticFirstUseSeconds = [] {
    const double Start = bench::ThreadCpuSeconds();
    benchmark::DoNotOptimize(ZorvCosmeticLoadout::Characters().Find("CID_Orvane_Scout"));
    return bench::ThreadCpuSeconds() - Start;
}();

void BM_CosmeticTablesFirstUse(benchmark::State& State)
{
    for (auto _ : State) State.SetIterationTime(GCosmeticFirstUseSeconds);
}
BENCHMARK(BM_CosmeticTablesFirstUse)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

// A full locker with three styles: the outfit's two (a part swap and a
// variant channel) and one that names a channel the item lacks.
FLockerSelection BenchLocker()
{
    FLockerSelection Locker;
    Locker.CharacterId = "AthenaCharacter:CID_Orvane_Scout";
    Locker.BackpackId = "BID_Orvane_Satchel";
    Locker.PickaxeId = "Pickaxe_Orvane_Hatchet";
    Locker.GliderId = "Glider_Orvane_Kite";
    Locker.CharacterStyles = {{"Parts", "Hood"}, {"Parts", "Dusk"}, {"Material", "Mat1"}};
    return Locker;
}

void BM_LockerFor(benchmark::State& State)
{
    Log::SetSilenced(true);
    UWorld World;
    const FLockerSelection Locker = BenchLocker();
    World.LockerProvider = [&Locker](std::string_view) { return std::optional<FLockerSelection>(Locker); };
    for (auto _ : State) benchmark::DoNotOptimize(ZorvLockerProfile::For(World, "bench-account"));
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_LockerFor)->Unit(benchmark::kMicrosecond);

// One player dancing again and again in a match of 100 connections: each
// play stops the last emote, grants the new one, flushes the ability
// component and confirms the activation; a dance no table lists is also
// looked up among the unlisted paths the process took.
void BM_PlayEmoteItem(benchmark::State& State)
{
    Log::SetSilenced(true);
    UWorld World;
    std::vector<std::unique_ptr<SyntheticPlayer>> Players = bench::StartBenchMatch(World, 100);
    APlayerController* Controller = nullptr;
    for (UNetConnection* Connection : World.NetDriver->GetClientConnections())
        if (Connection->PlayerController.Get() && Connection->PlayerController->Pawn.Get())
        {
            Controller = Connection->PlayerController.Get();
            break;
        }
    if (Controller == nullptr)
    {
        State.SkipWithError("no player with a pawn");
        return;
    }
    // Two listed dances, or two that no table lists (each path taken once,
    // then found again in the process's pool of unlisted paths).
    const char* Dances[2][2] = {{"/Game/Orvane/Items/Cosmetics/Dances/EID_Hop.EID_Hop",
                                 "/Game/Orvane/Items/Cosmetics/Dances/EID_Bow2.EID_Bow2"},
                                {"/Game/Orvane/Items/Cosmetics/Dances/EID_BenchUnlistedA.EID_BenchUnlistedA",
                                 "/Game/Orvane/Items/Cosmetics/Dances/EID_BenchUnlistedB.EID_BenchUnlistedB"}};
    const auto& Pair = Dances[State.range(0)];
    size_t Next = 0;
    for (auto _ : State)
    {
        ZorvEmoteSystem::PlayEmoteItem(*Controller, Pair[Next]);
        Next ^= 1;
    }
    State.SetItemsProcessed(State.iterations());
    State.counters["connections"] = double(World.NetDriver->GetClientConnections().size());
    Players.clear();
    World.DisposeAsync().get();
}
BENCHMARK(BM_PlayEmoteItem)->ArgName("unlisted")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A spray at the synthetic map's ground, 45 degrees down from a player
// standing on it: the three sweeps, the decal and the limit.
void BM_SprayPaint(benchmark::State& State)
{
    Log::SetSilenced(true);
    UWorld World;
    std::vector<std::unique_ptr<SyntheticPlayer>> Players = bench::StartBenchMatch(World, 1);
    float MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
    if (Players.empty() || !TerrainHeightMap::Landscape().Extent(MinX, MinY, MaxX, MaxY))
    {
        State.SkipWithError("no player or no baked landscape");
        return;
    }
    APlayerController* Controller = World.NetDriver->GetClientConnections().front()->PlayerController.Get();
    const float X = (MinX + MaxX) * 0.5f;
    const float Y = (MinY + MaxY) * 0.5f;
    const float Ground = TerrainHeightMap::GetSurfaceUnder(X, Y, 100.0f, 1.0e6f, 0.0f).value_or(0.0f);
    APawn* Pawn = Controller->Pawn.Get();
    if (Pawn == nullptr) Pawn = AGameModeBase::SpawnAndPossessPawn(World, *Controller, FVector{X, Y, Ground + 96.0f});
    Pawn->Location = FVector{X, Y, Ground + 96.0f};
    Controller->CameraRotation = FRotator{-45.0f, 30.0f, 0.0f};
    ZorvSpraySystem& Sprays = World.GetSubsystem<ZorvSpraySystem>();
    int64_t Painted = 0;
    for (auto _ : State)
    {
        ZorvSpraySystem::Paint(Sprays, *Controller, nullptr);
        // The decals pushed out go at the end of a world tick.
        if ((++Painted & 255) == 0)
        {
            State.PauseTiming();
            World.Tick(1.0f / 30.0f);
            State.ResumeTiming();
        }
    }
    State.SetItemsProcessed(State.iterations());
    // 1: the sprays landed (a miss would measure the miss line's path).
    State.counters["painted"] = double(!Sprays.Decals.empty());
    Players.clear();
    World.DisposeAsync().get();
}
BENCHMARK(BM_SprayPaint)->Unit(benchmark::kMicrosecond);

// 100 players joining one match, the provider answering a locker for every
// one (1) or none (0); the two run interleaved with repetitions. With
// zenth:0 the outgoing packets go uncompressed, which leaves the resolution
// and the bytes of the look without the compression of those bytes (the
// trained data knows the default look's packets, not the lockers').
void BM_JoinRampWithLockers(benchmark::State& State)
{
    Log::SetSilenced(true);
    const bool bLockers = State.range(0) != 0;
    const bool bZenth = State.range(1) != 0;
    const FLockerSelection Locker = BenchLocker();
    for (auto _ : State)
    {
        State.PauseTiming();
        auto World = std::make_unique<UWorld>();
        FUrl Url;
        Url.Map = BenchMatch::MapPath;
        Url.Host = "127.0.0.1";
        Url.Port = 0;
        StartMatchWorld(*World,
                        RErederIzuravi({{"AIRCRAFT_ENABLED", "0"}, {"ZENTH_OUTGOING", bZenth ? "1" : "0"}}), Url,
                        true);
        World->LockerProvider = [&](std::string_view) {
            return bLockers ? std::optional<FLockerSelection>(Locker) : std::nullopt;
        };
        FBenchRandom Random(1);
        std::vector<std::unique_ptr<SyntheticPlayer>> Players;
        State.ResumeTiming();
        for (int32_t Index = 0; Index < 100; ++Index)
            if (auto Player = SyntheticPlayer::Join(*World, Index, Random)) Players.push_back(std::move(Player));
        State.PauseTiming();
        Players.clear();
        World->DisposeAsync().get();
        World.reset();
        State.ResumeTiming();
    }
}
BENCHMARK(BM_JoinRampWithLockers)
    ->ArgNames({"lockers", "zenth"})
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

} // namespace
