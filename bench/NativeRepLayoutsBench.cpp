#include "Core/ClassArray.h"
#include "Core/ErederIzuravi.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/BuildingTrap.h"
#include "Game/Creative/ZorvMinigame.h"
#include "Game/Gadgets/ZorvJunkRiftBox.h"
#include "Game/Items/ZorvPickup.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Loot/ZorvForagedItem.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "Replication/NativeRepLayouts.h"
#include "World/GameInstance.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

using namespace vorel;

// What the first use costs: every list and layout of the process built and
// checked against its tables.
void BM_NativeRepLayoutsBuildTables(benchmark::State& State)
{
    size_t Names = 0;
    for (auto _ : State)
    {
        const std::unique_ptr<NativeRepLayouts::FTables> Tables = NativeRepLayouts::BuildTables();
        Names = Tables->AllNames.size();
        benchmark::DoNotOptimize(Tables.get());
    }
    State.counters["names"] = double(Names);
}
BENCHMARK(BM_NativeRepLayoutsBuildTables)->Unit(benchmark::kMillisecond);

template <typename T>
T* SpawnForBench(UWorld& World)
{
    return World.SpawnActor<T>(GUClassArray::StaticClass<T>());
}

// Get for a mix of what a match replicates: pawns, player states, weapons,
// pickups, building pieces, traps, gameplay actors and vehicles.
void BM_NativeRepLayoutsGet(benchmark::State& State)
{
    auto World = std::make_unique<UWorld>();
    World->Options = RErederIzuravi{};
    World->SetGameInstance(std::make_unique<UGameInstance>());
    std::vector<const AActor*> Actors = {
        SpawnForBench<APawn>(*World),          SpawnForBench<APlayerState>(*World),
        SpawnForBench<APlayerController>(*World), SpawnForBench<AZorvWeapon>(*World),
        SpawnForBench<AZorvPickup>(*World),    SpawnForBench<ABuildingActor>(*World),
        SpawnForBench<ABuildingTrap>(*World),  SpawnForBench<AZorvForagedItemActor>(*World),
        SpawnForBench<AZorvJunkRiftAmmoBox>(*World), SpawnForBench<AZorvOrvaneVehicle>(*World),
        SpawnForBench<AZorvMinigame>(*World),  SpawnForBench<AActor>(*World),
    };
    size_t Next = 0;
    for (auto _ : State)
    {
        benchmark::DoNotOptimize(&NativeRepLayouts::Get(Actors[Next]));
        Next = Next + 1 == Actors.size() ? 0 : Next + 1;
    }
}
BENCHMARK(BM_NativeRepLayoutsGet);

} // namespace
