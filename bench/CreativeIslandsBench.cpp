// The creative islands' costs on the tick thread: the periodic save pass of
// an idle 5,000-piece island among 20,000 network actors (one walk of them
// for every plot; nothing changed, so nothing is written), one tick of the
// spawn queue placing 60 parts, one phone move of 100 held pieces, and a
// read of the generated part list file (505 prefab rows, 499 levels).

#include "BenchMatchRig.h"

#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Core/ProgramFolder.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Creative/Creative.h"
#include "Game/Creative/CreativeIslandTemplates.h"
#include "Game/Creative/CreativePhone.h"
#include "Game/Creative/CreativePrefabs.h"
#include "Game/Creative/CreativeSaves.h"
#include "Game/Creative/ZorvCreativeMoveTool.h"
#include "Net/NetDriver.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace vorel;

constexpr std::string_view PropPath = "/Game/Creative/Props/Crate/B_Prop_Crate.B_Prop_Crate_C";

// A creative bench match of twelve players, one per plot, saving into a
// temporary folder that goes with it.
struct FIslandBenchWorld
{
    std::string Folder;
    std::unique_ptr<UWorld> World = std::make_unique<UWorld>();
    std::vector<std::unique_ptr<SyntheticPlayer>> Players;

    FIslandBenchWorld()
    {
        Log::SetSilenced(true);
        std::string Template = (std::filesystem::temp_directory_path() / "vorel-bench-islands-XXXXXX").string();
        if (mkdtemp(Template.data()) != nullptr) Folder = Template;
        Players = bench::StartBenchMatch(
            *World, ZorvCreative::PlotCount,
            bench::PresetSettings("creative", {{"CREATIVE_ASSUME_LEVEL", "1"}, {"CREATIVE_SAVE_DIR", Folder}}));
        for (int Tick = 0; Tick < 5; ++Tick) World->Tick(1.0f / 60.0f);
    }
    ~FIslandBenchWorld()
    {
        World->DisposeAsync().get();
        for (int32_t Plot = 0; Plot < ZorvCreative::PlotCount; ++Plot)
            ZorvCreativeIslandCollision::Set(Plot, nullptr, ZorvCreative::Plots()[size_t(Plot)].VolumeAt);
        std::error_code Ignored;
        if (!Folder.empty()) std::filesystem::remove_all(Folder, Ignored);
    }

    ABuildingActor* Prop(const FVector& At)
    {
        UClass* Class = GUClassArray::StaticClassForPath<ABuildingActor>(PropPath);
        auto* Piece = World->SpawnActor<ABuildingActor>(Class);
        Piece->SetActorLocation(At);
        Piece->InitializeFromClass(*Class);
        Piece->BuildingType = EZorvBuildingType::None;
        Piece->SetReplicates(true);
        return Piece;
    }
    static FVector OnPlot(int32_t Plot, float X, float Y, float Z)
    {
        const FVector& C = ZorvCreative::Plots()[size_t(Plot)].VolumeAt;
        return {C.X + X, C.Y + Y, C.Z + Z};
    }
};

void BM_CreativeSavePass(benchmark::State& State)
{
    FIslandBenchWorld Match;
    for (int32_t I = 0; I < 5000; ++I)
        Match.Prop(FIslandBenchWorld::OnPlot(0, float(I % 70) * 300.0f - 10000.0f, float(I / 70) * 300.0f - 10000.0f, 0));
    // The rest of the network actors stand on the hub.
    const FVector Hub = ZorvCreative::HubSpawn(*Match.World);
    const size_t Others = 20000 - std::min<size_t>(20000, Match.World->NetDriver->GetNetworkObjects().Num());
    for (size_t I = 0; I < Others; ++I)
        Match.Prop({Hub.X + float(I % 150) * 100.0f, Hub.Y + float(I / 150) * 100.0f, Hub.Z});
    // The first pass writes the island; every later one finds it unchanged.
    Match.World->TimeSeconds += ZorvCreativeSaves::SaveInterval;
    ZorvCreativeSaves::Tick(*Match.World);
    for (auto _ : State)
    {
        Match.World->TimeSeconds += ZorvCreativeSaves::SaveInterval;
        ZorvCreativeSaves::Tick(*Match.World);
    }
    State.counters["actors"] = double(Match.World->NetDriver->GetNetworkObjects().Num());
    State.counters["saved"] = double(ZorvCreativeSaves::ActorsOn(*Match.World, 0).size());
}
BENCHMARK(BM_CreativeSavePass)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_CreativeSpawn60(benchmark::State& State)
{
    FIslandBenchWorld Match;
    std::vector<ZorvCreativePrefabs::FPart> Parts(ZorvCreativePrefabs::PartsPerTick);
    for (size_t I = 0; I < Parts.size(); ++I)
    {
        Parts[I].ClassPath = std::string(PropPath);
        Parts[I].Local.Translation = {float(I % 8) * 200.0f, float(I / 8) * 200.0f, 0.0f};
    }
    const auto List = std::make_shared<const std::vector<ZorvCreativePrefabs::FPart>>(std::move(Parts));
    FCreativeTransform Origin;
    Origin.Translation = FIslandBenchWorld::OnPlot(0, 0, 0, 0);
    for (auto _ : State)
    {
        State.PauseTiming();
        ZorvCreativePrefabs::Enqueue(*Match.World, "bench", List, Origin, nullptr);
        State.ResumeTiming();
        ZorvCreativePrefabs::Tick(*Match.World);
    }
    State.counters["parts"] = double(List->size());
}
BENCHMARK(BM_CreativeSpawn60)->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_CreativePhoneMove100(benchmark::State& State)
{
    FIslandBenchWorld Match;
    APlayerController* Owner = nullptr;
    for (const auto& Player : Match.Players)
        if (APlayerController* Controller = Player->Controller.Get();
            Controller != nullptr && ZorvCreative::PlotOwnedBy(*Match.World, Controller->PlayerState.Get()) ==
                                         &Match.World->GetSubsystem<ZorvCreative::FState>().Plots[0])
            Owner = Controller;
    if (Owner == nullptr || !Owner->Pawn.IsValid())
    {
        State.SkipWithError("nobody owns plot 1");
        return;
    }
    Owner->bIsCreativeModeEnabled = true;
    auto* Phone = Match.World->SpawnActor<AZorvCreativeMoveTool>(GUClassArray::StaticClass<AZorvCreativeMoveTool>());
    Phone->Owner = Owner->Pawn.Get();
    std::vector<FRpcObjectOrPath> Named;
    for (int32_t I = 0; I < 100; ++I)
        Named.emplace_back(Match.Prop(FIslandBenchWorld::OnPlot(0, float(I % 10) * 200.0f, float(I / 10) * 200.0f, 0)));
    ZorvCreativePhone::StartInteracting(*Phone, &Named, nullptr, false);
    const FVector Base = FIslandBenchWorld::OnPlot(0, 0, 0, 0);
    FTransformParam Frames[2] = {{{0, 0, 0, 1}, Base, {1, 1, 1}}, {{0, 0, 0.7071068f, 0.7071068f}, Base, {1, 1, 1}}};
    Frames[1].Translation.X += 512.0f;
    size_t Next = 0;
    for (auto _ : State) ZorvCreativePhone::MoveSelectionSet(*Phone, &Frames[Next++ % 2], false);
    State.counters["held"] = double(Phone->Selection.size());
    State.counters["moves"] = double(Phone->MovesReceived);
}
BENCHMARK(BM_CreativePhoneMove100)->Unit(benchmark::kMicrosecond);

void BM_CreativePartListRead(benchmark::State& State)
{
    std::ifstream File(ProgramFolder() / "CreativePrefabs.tsv", std::ios::binary);
    std::ostringstream Text;
    Text << File.rdbuf();
    const std::string Contents = Text.str();
    if (Contents.empty())
    {
        State.SkipWithError("CreativePrefabs.tsv is not beside the benchmarks");
        return;
    }
    size_t Levels = 0;
    for (auto _ : State)
    {
        const ZorvCreativePrefabs::FPartListRead Read = ZorvCreativePrefabs::ReadPartList(Contents);
        Levels = Read.Lists.size();
        benchmark::DoNotOptimize(Read.PartsRead);
    }
    State.counters["levels"] = double(Levels);
}
BENCHMARK(BM_CreativePartListRead)->Unit(benchmark::kMillisecond);

} // namespace
