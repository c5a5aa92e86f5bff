#include "Core/BitWriter.h"
#include "Replication/NativeClassNetCache.h"
#include "Replication/NetFieldIndex.h"
#include "Replication/VehicleNetCaches.h"
#include "Replication/WeaponNetCaches.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace vorel;

const FClassNetCache& ControllerChain()
{
    return NativeClassNetCache::Level(ENativeChainLevel::PlayerControllerOrvaneLevel);
}

// Sending an RPC: its name to its field on the 402-field controller chain. The
// scan runs from the most derived level, so root names cost the most.
void BM_FieldFromName(benchmark::State& State)
{
    static const char* const Names[] = {"ServerSetShouldSwapPickup", "ClientReceiveKillNotification",
                                        "ClientRestart", "AttachmentReplication", "NoSuchRpc"};
    const std::string Name = Names[State.range(0)];
    const FClassNetCache& Chain = ControllerChain();
    for (auto _ : State) benchmark::DoNotOptimize(Chain.GetFromName(Name));
    State.SetLabel(Name);
}
BENCHMARK(BM_FieldFromName)->DenseRange(0, 4);

// Receiving an RPC: its index back to its field.
void BM_FieldFromIndex(benchmark::State& State)
{
    const FClassNetCache& Chain = ControllerChain();
    const int32_t Index = static_cast<int32_t>(State.range(0));
    for (auto _ : State) benchmark::DoNotOptimize(Chain.GetFromIndex(Index));
}
BENCHMARK(BM_FieldFromIndex)->Arg(384)->Arg(39)->Arg(0);

void BM_WriteFieldIndex(benchmark::State& State)
{
    const FClassNetCache& Chain = ControllerChain();
    const FFieldNetCache& Field = *Chain.GetFromName("ClientRestart");
    FBitWriter Writer(1 << 16);
    for (auto _ : State)
    {
        if (Writer.GetNumBits() > (1 << 16) - 16) Writer.Reset();
        NetFieldIndex::Write(Writer, Chain, Field);
    }
    benchmark::DoNotOptimize(Writer.GetData());
}
BENCHMARK(BM_WriteFieldIndex);

// The chain of a weapon RPC: class row, joined key, the locked cache lookup.
void BM_WeaponChainFor(benchmark::State& State)
{
    const FClassNetCache& Base = NativeClassNetCache::ActorLevel();
    for (auto _ : State)
        benchmark::DoNotOptimize(&ZorvWeaponNetCaches::ForClassName("B_CreativeMoveTool_Orvane_C", Base));
}
BENCHMARK(BM_WeaponChainFor)->ThreadRange(1, 4)->UseRealTime();

void BM_VehicleChainFor(benchmark::State& State)
{
    const FClassNetCache& Base = NativeClassNetCache::OrvaneVehicleLevel();
    for (auto _ : State) benchmark::DoNotOptimize(&ZorvVehicleNetCaches::ForClassName("AntelopeVehicle_C", Base));
}
BENCHMARK(BM_VehicleChainFor)->ThreadRange(1, 4)->UseRealTime();

} // namespace
