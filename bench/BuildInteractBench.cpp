// A player's building and interaction commands on a benchmark match: a
// ServerCreateBuildingActor bunch through the controller channel's
// reception and the placement it makes (structural support's registration
// included) with 5,000 pieces already registered, and ServerAttemptInteract
// on a placed chest's map path (already searched, the steady case), both
// through the reception and as the handler's dispatch alone.

#include "BenchMatchRig.h"

#include "Channels/Actor/ActorChannel.h"
#include "Channels/Actor/ActorChannelWriters.h"
#include "Core/Log.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/PlayerBuilding.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Game/Loot/LootDrops.h"
#include "Net/Channels/Bunch.h"
#include "Net/ClassNetCache.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Replication/NativeClassNetCache.h"
#include "Rpc/NativeRpcHandlers.h"
#include "TestKit/BuildingHandleTableTestKit.h"
#include "TestKit/ClientRpcEncoder.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using namespace vorel;
namespace H = NativeRpcHandlers;

constexpr std::string_view WoodFloor = "/Game/Building/ActorBlueprints/Player/Wood/L1/PBWA_W1_Floor.PBWA_W1_Floor_C";
constexpr int32_t Registered = 5000;
// Placements per timed round: within one player's placement burst.
constexpr int32_t PerRound = 32;

struct FBuildBench
{
    std::unique_ptr<UWorld> World = std::make_unique<UWorld>();
    std::vector<std::unique_ptr<SyntheticPlayer>> Players;
    APlayerController* Controller = nullptr;
    UNetConnection* Connection = nullptr;
    UActorChannel* ControllerChannel = nullptr;

    FBuildBench()
    {
        Log::SetSilenced(true);
        Players = bench::StartBenchMatch(*World, 2);
        if (Players.empty()) throw std::runtime_error("the match has no player");
        Controller = Players[0]->Controller.Get();
        if (Controller == nullptr || Controller->Pawn.Get() == nullptr) throw std::runtime_error("no pawn");
        Connection = Players[0]->Connection;
        for (int32_t Tick = 0; Tick < 30; ++Tick) this->Tick();
        const auto Found = Connection->ActorChannels.find(TWeakObjectPtr<UObject>(Controller));
        if (Found == Connection->ActorChannels.end()) throw std::runtime_error("the controller has no channel");
        ControllerChannel = static_cast<UActorChannel*>(Found->second);
    }
    ~FBuildBench()
    {
        World->DisposeAsync().get();
        Log::SetSilenced(false);
    }
    void Tick()
    {
        World->Tick(BenchMatchDefaultTickSeconds);
        for (const auto& Player : Players) Player->AcknowledgeEverythingSent();
    }
    void Receive(const std::vector<uint8_t>& Bytes, int64_t Bits)
    {
        FInBunch Bunch(*Connection, Bytes.data(), Bits);
        ControllerChannel->ReceivedBunch(Bunch);
    }
    // One field on the controller, or on its named sub-object.
    std::pair<std::vector<uint8_t>, int64_t> Field(std::string_view Rpc, const test::FClientBits& Params,
                                                   std::string_view SubObject = {})
    {
        const FClassNetCache& Chain = SubObject.empty()
                                          ? NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(*Controller))
                                          : NativeClassNetCache::InteractionComponentLevel();
        test::FClientField One{uint32_t(Chain.GetFromName(std::string(Rpc))->FieldNetIndex), Params, {}};
        test::FClientBits Ref;
        if (!SubObject.empty()) Ref.ObjectPath(Controller->Name.ToString() + "." + std::string(SubObject));
        test::FClientBits Block;
        test::AppendBlock(Block, {&One}, uint32_t(Chain.GetMaxIndex()), SubObject.empty() ? nullptr : &Ref);
        return {Block.Bytes(), Block.Num()};
    }
};

void BM_BuildPlacementThroughReception(benchmark::State& State)
{
    FBuildBench Bench;
    UWorld& World = *Bench.World;
    APawn& Pawn = *Bench.Controller->Pawn;
    const FVector At = Pawn.Location;
    // 5,000 floors on the grid around the player, five storeys of 1,000.
    UClass* Floor = ZorvPlayerBuilding::KnownBuildingClassFor(WoodFloor);
    for (int32_t Index = 0; Index < Registered; ++Index)
    {
        const float X = At.X + 512.0f * float(Index % 32 - 16);
        const float Y = At.Y + 512.0f * float((Index / 32) % 32 - 16);
        const float Z = At.Z + 384.0f * float(Index / 1024);
        ZorvPlayerBuilding::PlacePlayerBuilding(World, *Floor, FVector{X, Y, Z}, false, 0.0f);
    }
    BuildingStructuralSupportSystem& Support = World.GetSubsystem<BuildingStructuralSupportSystem>();
    // The bunches of one round: walls 8 apart along a row above the grid.
    std::vector<std::pair<std::vector<uint8_t>, int64_t>> Round;
    for (int32_t Index = 0; Index < PerRound; ++Index)
    {
        test::FClientBits Request;
        Request.Bit(true).Int(test::WoodWallHandle, 511).U32(0);
        Request.Vector(At.X + 8.0f * float(Index), At.Y + 100.0f, At.Z + 2000.0f).U8(0).Int(8388608, 16777216).U8(2);
        Round.push_back(Bench.Field("ServerCreateBuildingActor", Request));
    }
    auto& Budgets = World.GetSubsystem<H::FRpcHandlerState>().PlacementBudgets;
    std::vector<ABuildingActor*> Placed;
    for (auto _ : State)
    {
        for (const auto& [Bytes, Bits] : Round) Bench.Receive(Bytes, Bits);
        State.PauseTiming();
        Placed.clear();
        for (ABuildingActor* Piece : Support.Registered)
            if (Piece->Location.Z > At.Z + 1900.0f) Placed.push_back(Piece);
        if (Placed.size() != size_t(PerRound)) State.SkipWithError("a placement was refused");
        for (ABuildingActor* Piece : Placed) Piece->Destroy();
        Budgets.clear();
        Bench.Tick();
        State.ResumeTiming();
    }
    State.counters["registered"] = double(Support.Registered.Num());
    State.SetItemsProcessed(State.iterations() * PerRound);
}
BENCHMARK(BM_BuildPlacementThroughReception)->Unit(benchmark::kMicrosecond);

// The placement alone (spawn, set-up, structural support's registration,
// the pawn check and replication), as the shared placement makes it, beside
// the full command above: what the command adds is the reception, the class
// look-up, the duplicate test, the reach and rate checks and the cost.
void BM_BuildPlacePlayerBuildingOnly(benchmark::State& State)
{
    FBuildBench Bench;
    UWorld& World = *Bench.World;
    const FVector At = Bench.Controller->Pawn->Location;
    UClass* Floor = ZorvPlayerBuilding::KnownBuildingClassFor(WoodFloor);
    for (int32_t Index = 0; Index < Registered; ++Index)
        ZorvPlayerBuilding::PlacePlayerBuilding(World, *Floor, FVector{At.X + 512.0f * float(Index % 32 - 16),
                                                      At.Y + 512.0f * float((Index / 32) % 32 - 16),
                                                      At.Z + 384.0f * float(Index / 1024)},
                               false, 0.0f);
    UClass* Wall = ZorvPlayerBuilding::KnownBuildingClassFor("/Game/Building/ActorBlueprints/Player/Wood/L1/PBWA_W1_Solid.PBWA_W1_Solid_C");
    std::vector<ABuildingActor*> Placed;
    for (auto _ : State)
    {
        for (int32_t Index = 0; Index < PerRound; ++Index)
            Placed.push_back(ZorvPlayerBuilding::PlacePlayerBuilding(World, *Wall, FVector{At.X + 8.0f * float(Index), At.Y + 100.0f, At.Z + 2000.0f},
                                                    true, 0.0f));
        State.PauseTiming();
        for (ABuildingActor* Piece : Placed) Piece->Destroy();
        Placed.clear();
        Bench.Tick();
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * PerRound);
}
BENCHMARK(BM_BuildPlacePlayerBuildingOnly)->Unit(benchmark::kMicrosecond);

struct FInteractBench : FBuildBench
{
    std::string ChestPath;
    FInteractBench()
    {
        for (const auto& [Key, Kind] : ZorvLootDrops::PlacedContainers())
            if (Kind == 'C')
            {
                const std::string Level = Key.substr(0, Key.find('.'));
                ChestPath = "/Game/Vorel/Maps/Towns/" + Level + "." + Level + ":PersistentLevel." +
                            Key.substr(Key.find('.') + 1);
                break;
            }
        if (ChestPath.empty()) throw std::runtime_error("no placed chest");
    }
};

void BM_InteractContainerPathThroughReception(benchmark::State& State)
{
    FInteractBench Bench;
    test::FClientBits Params;
    Params.Bit(true).ObjectPath(Bench.ChestPath).Bit(true).ObjectId(0).Bit(true).U8(0).Bit(true).ObjectId(0);
    const auto [Bytes, Bits] = Bench.Field("ServerAttemptInteract", Params, "InteractionComp");
    // The first opens the chest and drops its loot; what is measured is the
    // steady case of a searched chest.
    Bench.Receive(Bytes, Bits);
    for (auto _ : State) Bench.Receive(Bytes, Bits);
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_InteractContainerPathThroughReception);

void BM_InteractContainerPathDispatch(benchmark::State& State)
{
    FInteractBench Bench;
    const FRpcDef& Def = H::InteractionComponentRpcs().at("ServerAttemptInteract");
    FRpcArgs Args(Def.Params.size());
    Args[0] = Bench.ChestPath;
    Args[2] = uint8_t(0);
    Def.Handler(Def, *Bench.Controller, Args);
    for (auto _ : State) Def.Handler(Def, *Bench.Controller, Args);
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_InteractContainerPathDispatch);

} // namespace
