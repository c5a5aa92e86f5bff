// The vehicles' hot paths: a driver's physics block read with the bound its
// class learnt and searched for when no bound parses it, the check of how far
// the block may move its vehicle, and a driven vehicle's smash sweep past a
// match's player builds.

#include "BenchMatchRig.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Vehicles/VehicleDestruction.h"
#include "Game/Vehicles/VehicleFlip.h"
#include "Game/Vehicles/VehicleMoveBound.h"
#include "Game/Vehicles/VehicleSpawns.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "TestKit/BuildingSupportTestKit.h"
#include "TestKit/VehicleStateBlock.h"
#include "TestKit/WorldTestKit.h"
#include "World/World.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{

using namespace vorel;

AZorvOrvaneVehicle* BenchVehicle(UWorld& World, std::string_view Path)
{
    return World.SpawnActor<AZorvOrvaneVehicle>(GUClassArray::StaticClassForPath<AZorvOrvaneVehicle>(Path));
}

// The physics field behind two other fields, as a driving client sends it,
// read with the bound the class learnt on its first block.
void BM_VehicleReadBlockCached(benchmark::State& State)
{
    Log::SetSilenced(true);
    auto World = test::MakeWorldForTest();
    AZorvOrvaneVehicle* Car = BenchVehicle(*World, "/Game/Bench/CachedCart.CachedCart_C");
    test::FVehicleState Reported;
    Reported.Location = FVector{1000.0f, 2000.0f, 300.0f};
    test::FClientBits Other;
    Other.Bits(0x1234, 24);
    const test::FClientBits Block = test::VehicleBlockPayload(
        {{3, Other}, {9, Other}, {17, test::VehicleStateBits(Reported)}}, 18);
    const std::vector<uint8_t> Bytes = Block.Bytes();
    ZorvVehicleFlip::ReadBlock(*Car, Bytes, 0, Block.Num());
    for (auto _ : State) ZorvVehicleFlip::ReadBlock(*Car, Bytes, 0, Block.Num());
    if (Car->StateCount != int32_t(State.iterations()) + 1) State.SkipWithError("a block went unread");
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_VehicleReadBlockCached)->Unit(benchmark::kNanosecond);

// A block of the same size that no bound parses: every bound from 18 to 256
// is tried, on every block.
void BM_VehicleReadBlockSearchFails(benchmark::State& State)
{
    Log::SetSilenced(true);
    auto World = test::MakeWorldForTest();
    AZorvOrvaneVehicle* Car = BenchVehicle(*World, "/Game/Bench/NoiseCart.NoiseCart_C");
    test::FClientBits Noise;
    for (int Word = 0; Word < 8; ++Word) Noise.Bits(0x9E3779B97F4A7C15ull * uint64_t(Word + 1), 64);
    const std::vector<uint8_t> Bytes = Noise.Bytes();
    for (auto _ : State) ZorvVehicleFlip::ReadBlock(*Car, Bytes, 0, Noise.Num());
    if (Car->StateCount != 0) State.SkipWithError("the noise parsed");
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_VehicleReadBlockSearchFails)->Unit(benchmark::kMicrosecond);

// The move check of one driver's block: a golf cart driven at its top speed,
// a block every 1/60 s of world time, each taken as the block's reading
// takes it. The clock and the cart start over every ten minutes of world
// time, so that float time keeps its precision.
void BM_VehicleMoveCheck(benchmark::State& State)
{
    Log::SetSilenced(true);
    auto World = test::MakeWorldForTest();
    AZorvOrvaneVehicle* Car = BenchVehicle(*World, ZorvVehicleSpawns::ClassPaths()[3]);
    const FVector Start{1000.0f, 2000.0f, 300.0f};
    const float Step = ZorvVehicleMoveBound::TopSpeedOf("GolfCartVehicleSK_C") / 60.0f;
    FVector At = Start;
    int64_t Refused = 0;
    int32_t Blocks = 0;
    for (auto _ : State)
    {
        if (Blocks++ == 36000)
        {
            Blocks = 1;
            World->TimeSeconds = 0.0f;
            Car->MoveBound = FPawnMoveBound{};
            Car->ReportedLocation.reset();
            Car->SetActorLocation(Start);
            At = Start;
        }
        World->TimeSeconds += 1.0f / 60.0f;
        At.X += Step;
        if (ZorvVehicleMoveBound::Admit(*Car, At))
        {
            Car->ReportedLocation = At;
            ++Car->StateCount;
            Car->StateTime = World->TimeSeconds;
        }
        else
            ++Refused;
        benchmark::DoNotOptimize(Car->ReportedLocation);
    }
    if (Refused != 0) State.SkipWithError("an honest block was refused");
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_VehicleMoveCheck)->Unit(benchmark::kNanosecond);

// One vehicle's sweep for builds to smash in a listening match whose network
// set holds Count player-build pieces on a grid, none on the vehicle's path.
void BM_VehicleSmashBuilds(benchmark::State& State)
{
    Log::SetSilenced(true);
    auto World = std::make_unique<UWorld>();
    const auto Players = bench::StartBenchMatch(*World, 1);
    bench::PlaceBuildGrid(*World, int32_t(State.range(0)), 80);
    const ZorvVehicleDestruction::FConfig Config = ZorvVehicleDestruction::ConfigFor("GolfCartVehicleSK_C");
    int32_t Broken = 0;
    for (auto _ : State)
        Broken += ZorvVehicleDestruction::SmashBuilds(*World, FVector{-100.0f, 0.0f, 100.0f},
                                                      FVector{35.0f, 0.0f, 100.0f}, Config);
    if (Broken != 0) State.SkipWithError("a piece stood on the path");
    State.SetItemsProcessed(State.iterations());
    World->DisposeAsync().get();
}
BENCHMARK(BM_VehicleSmashBuilds)->Arg(5000)->Unit(benchmark::kMicrosecond);

} // namespace
