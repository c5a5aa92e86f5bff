// The gadget framework's tick over a benchmark match of 100 players whose
// inventories hold ten rows, without a gadget and with a jetpack each, and
// the one speed recompute.

#include "BenchMatchRig.h"

#include "Core/AssetRegistry.h"
#include "Core/Log.h"
#include "Game/Gadgets/Chill.h"
#include "Game/Gadgets/GadgetSystem.h"
#include "Game/Items/ZorvInventory.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string_view>

namespace vorel
{
namespace
{

constexpr std::string_view BenchRifle = "/Game/Orvane/Items/Weapons/WID_Assault_Vorel_Common.WID_Assault_Vorel_Common";
constexpr std::string_view BenchJetpack =
    "/Game/Orvane/Items/Gameplay/BackPacks/BoostJumpPack/AGID_BoostJumpPack.AGID_BoostJumpPack";

struct FGadgetMatch
{
    explicit FGadgetMatch(bool bJetpacks)
    {
        Log::SetSilenced(true);
        World = std::make_unique<UWorld>();
        Players = bench::StartBenchMatch(*World, 100);
        for (UNetConnection* Connection : World->NetDriver->GetClientConnections())
        {
            APlayerController* Controller = Connection->PlayerController.Get();
            AZorvInventory* Inventory = Controller != nullptr ? Controller->WorldInventory.Get() : nullptr;
            if (Inventory == nullptr) continue;
            // Ten rows, the jetpack last, so that every tick walks them all.
            while (Inventory->Inventory.Items.size() > 10) Inventory->Inventory.Items.pop_back();
            while (Inventory->Inventory.Items.size() < 10)
            {
                FZorvItemEntry Entry(World->Random);
                Entry.ItemDefinition = UAssetRegistry::GetOrCreate(BenchRifle);
                Inventory->Inventory.Add(std::move(Entry));
            }
            if (bJetpacks) Inventory->Inventory.Items.back().ItemDefinition = UAssetRegistry::GetOrCreate(BenchJetpack);
            Inventory->Inventory.MarkArrayDirty();
            if (APawn* Pawn = Controller->Pawn.Get()) Pawn->LastClientMovementMode = APawn::MoveWalking;
        }
        for (int Tick = 0; Tick < 10; ++Tick) Step();
    }
    void Step()
    {
        Now += 1.0f / 60.0f;
        World->TimeSeconds = Now;
        ZorvGadgetSystem::Tick(*World, Now);
    }

    std::unique_ptr<UWorld> World;
    std::vector<std::unique_ptr<SyntheticPlayer>> Players;
    float Now = 1.0f;
};

void BM_GadgetTick(benchmark::State& State)
{
    FGadgetMatch Match(State.range(0) != 0);
    for (auto _ : State) Match.Step();
    State.counters["players"] = double(Match.World->NetDriver->GetClientConnections().size());
    State.counters["applied"] = double(Match.World->GetSubsystem<ZorvGadgetSystem::FState>().Applied.size());
}
BENCHMARK(BM_GadgetTick)->ArgName("jetpacks")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ApplySpeeds(benchmark::State& State)
{
    FGadgetMatch Match(false);
    APlayerState* Player = Match.World->NetDriver->GetClientConnections()[0]->PlayerController->PlayerState.Get();
    for (auto _ : State)
    {
        ZorvChill::ApplySpeeds(*Match.World, *Player);
        benchmark::DoNotOptimize(Player->MovementSet);
    }
}
BENCHMARK(BM_ApplySpeeds)->Unit(benchmark::kNanosecond);

} // namespace
} // namespace vorel
