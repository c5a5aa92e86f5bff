// The server's vehicle body on the map: one step of each row beside the
// collision queries that step asks (its springs' rays and its hull's sphere
// sweeps from the same pose), and the settling run a vehicle gets the first
// time the server simulates it; and a zipline rider's smash step past a
// match's player builds.

#include "BenchMatchRig.h"
#include "Core/Log.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Vehicles/VehicleDynamics.h"
#include "Game/Vehicles/VehicleSpec.h"
#include "Game/Vehicles/ZiplineHarness.h"
#include "Game/Vehicles/ZiplineSystem.h"
#include "Physics/PhysicsWorld.h"
#include "TestKit/BuildingSupportTestKit.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{

using namespace vorel;

// Open ground near the map's centre, found by a ray from high above.
FVector GroundNearCentre()
{
    const FVector Above{32256.0f, -25600.0f, 200000.0f};
    const FSweepHit Hit = FPhysicsWorld::SweepSphere(nullptr, nullptr, false, Above.X, Above.Y, Above.Z, 0, 0, -400000, 0);
    return {Above.X, Above.Y, Hit.Time <= 1.0f ? Above.Z - 400000.0f * Hit.Time : 0.0f};
}

// The row's body settled where it stands: the pose a coasting step starts from.
FVehicleRigidState Settled(const FVehicleSpec& Spec)
{
    const FVector Ground = GroundNearCentre();
    FVehicleRigidState State;
    State.Position = {Ground.X, Ground.Y, Ground.Z + 20.0f};
    for (int I = 0; I < 90; ++I) ZorvVehicleDynamics::Step(nullptr, Spec, State, 1.0f / 30.0f);
    State.Velocity = {600.0f, 0.0f, 0.0f};
    return State;
}

const FVehicleSpec& RowOf(const benchmark::State& State) { return *FVehicleSpec::All()[size_t(State.range(0))]; }

void BM_VehicleStep(benchmark::State& State)
{
    const FVehicleSpec& Spec = RowOf(State);
    const FVehicleRigidState Start = Settled(Spec);
    for (auto _ : State)
    {
        FVehicleRigidState Body = Start;
        ZorvVehicleDynamics::Step(nullptr, Spec, Body, 1.0f / 60.0f);
        benchmark::DoNotOptimize(Body);
    }
    State.SetLabel(Spec.Class);
}
BENCHMARK(BM_VehicleStep)->DenseRange(0, 6);

// The same queries alone: one ray per spring, one sweep per hull sphere (the
// ball: its ground probe and its sphere).
void BM_VehicleStepQueries(benchmark::State& State)
{
    const FVehicleSpec& Spec = RowOf(State);
    const FVehicleRigidState Start = Settled(Spec);
    const FVector C = ZorvVehicleDynamics::CentreOfMassOf(Spec, Start);
    const FVector Move{600.0f / 60.0f, 0.0f, 0.0f};
    for (auto _ : State)
    {
        if (Spec.SphericalDrive != nullptr)
            benchmark::DoNotOptimize(
                FPhysicsWorld::SweepSphere(nullptr, nullptr, false, C.X, C.Y, C.Z, 0, 0, -11, Spec.Hull[0].Radius));
        for (const FVehicleSpec::FSpring& Spring : Spec.Springs)
        {
            const FVector H = VehicleQuat::Rotate(Start.Rotation, Spring.Offset);
            benchmark::DoNotOptimize(FPhysicsWorld::SweepSphere(nullptr, nullptr, false, C.X + H.X, C.Y + H.Y,
                                                                C.Z + H.Z, 0, 0, -Spring.Length, 0));
        }
        for (const FHullSphere& Sphere : Spec.Hull)
        {
            const FVector P = VehicleQuat::Rotate(Start.Rotation, Sphere.Point);
            benchmark::DoNotOptimize(FPhysicsWorld::SweepSphere(nullptr, nullptr, false, Start.Position.X + P.X,
                                                                Start.Position.Y + P.Y, Start.Position.Z + P.Z, Move.X,
                                                                Move.Y, Move.Z, Sphere.Radius));
        }
    }
    State.SetLabel(Spec.Class);
}
BENCHMARK(BM_VehicleStepQueries)->DenseRange(0, 6);

// Ninety steps of a thirtieth of a second from a pose 20 over the ground.
void BM_VehicleSettling(benchmark::State& State)
{
    const FVehicleSpec& Spec = *FVehicleSpec::For("GolfCartVehicleSK_C");
    const FVector Ground = GroundNearCentre();
    for (auto _ : State)
    {
        FVehicleRigidState Body;
        Body.Position = {Ground.X, Ground.Y, Ground.Z + 20.0f};
        for (int I = 0; I < 90; ++I) ZorvVehicleDynamics::Step(nullptr, Spec, Body, 1.0f / 30.0f);
        benchmark::DoNotOptimize(Body);
    }
}
BENCHMARK(BM_VehicleSettling)->Unit(benchmark::kMillisecond);

// One harness step of a rider's ride (the smash test along the last step) in
// a listening match whose network set holds Count player-build pieces on a
// grid, none on the rider's path.
void BM_ZiplineSmashStep(benchmark::State& State)
{
    Log::SetSilenced(true);
    auto World = std::make_unique<UWorld>();
    const auto Players = bench::StartBenchMatch(*World, 1);
    bench::PlaceBuildGrid(*World, int32_t(State.range(0)));
    APawn* Rider = Players.empty() || !Players[0]->Controller.IsValid() ? nullptr : Players[0]->Controller->Pawn.Get();
    if (Rider == nullptr)
    {
        State.SkipWithError("no rider");
        return;
    }
    Rider->SetActorLocation(FVector{-2000.0f, 0.0f, 3000.0f});
    ZorvZiplineSystem::AttachHarness(*World, *Rider, FVector{});
    AZiplineHarness* Harness = World->GetSubsystem<ZorvZiplineSystem::FState>().Harnesses.begin()->second.Get();
    float X = -2000.0f;
    for (auto _ : State)
    {
        X += 20.0f;
        if (X > -1000.0f) X = -2000.0f;
        Rider->Location.X = X;
        ZorvZiplineSystem::SmashAlongRide(*World, *Rider, *Harness);
    }
    if (Harness->HasHitAnotherPlayer) State.SkipWithError("a piece stood on the path");
    State.SetItemsProcessed(State.iterations());
    World->DisposeAsync().get();
}
BENCHMARK(BM_ZiplineSmashStep)->Arg(5000)->Unit(benchmark::kMicrosecond);

} // namespace
