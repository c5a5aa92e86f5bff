// Untrusted surface: the content blocks a driving client sends on its
// vehicle's channel, read for the physics state by trying field-handle
// bounds (each field a bounded handle, a packed size of at most five bytes
// and the payload; the state is the field of handle 17 and 433 bits). The
// reading must never throw or read past the block, and what it keeps must be
// sound: a finite location and finite velocities no faster than the
// vehicle's bound lets it go, and a rotation only when it is a unit
// quaternion. Each input comes a tick after the last, so that the bound's
// credit refills as a driver's would.
//
// Input: one byte choosing the vehicle class (so the bound each class learns,
// kept for the process, carries over between inputs as it does between
// blocks), then the block's bytes, all of whose bits are read.

#include "TestKit/WorldTestKit.h"

#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Game/Vehicles/VehicleFlip.h"
#include "Game/Vehicles/VehicleMoveBound.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "Physics/VectorMath.h"
#include "World/World.h"
#include "World/WorldSettings.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace vorel::fuzz
{
namespace
{
struct FVehicleRig
{
    std::unique_ptr<UWorld> World = test::MakeWorldForTest();
    std::vector<AZorvOrvaneVehicle*> Vehicles;

    FVehicleRig()
    {
        for (const char* Path : {"/Game/Orvane/DrivableVehicles/Octopus/OctopusVehicle.OctopusVehicle_C",
                                 "/Game/Orvane/DrivableVehicles/AntelopeVehicle.AntelopeVehicle_C",
                                 "/Game/Fuzz/Other.Other_C"})
            Vehicles.push_back(
                World->SpawnActor<AZorvOrvaneVehicle>(GUClassArray::StaticClassForPath<AZorvOrvaneVehicle>(Path)));
    }
};

FVehicleRig* GRig = nullptr;
} // namespace
} // namespace vorel::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vorel::Log::SetSilenced(true);
    vorel::fuzz::GRig = new vorel::fuzz::FVehicleRig();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    using namespace vorel;
    if (Size == 0) return 0;
    AZorvOrvaneVehicle& Car = *fuzz::GRig->Vehicles[Data[0] % fuzz::GRig->Vehicles.size()];
    const std::span<const uint8_t> Block(Data + 1, Size - 1);
    UWorld& World = *fuzz::GRig->World;
    World.TimeSeconds += 1.0f / 60.0f;
    ZorvVehicleFlip::ReadBlock(Car, Block, 0, int64_t(Block.size()) * 8);
    if (Car.ReportedLocation && !VectorMath::IsFinite(*Car.ReportedLocation)) __builtin_trap();
    const FVector& Linear = Car.ReportedLinearVelocity;
    if (!VectorMath::IsFinite(Linear) || !VectorMath::IsFinite(Car.ReportedAngularVelocity)) __builtin_trap();
    const float Slack = World.Options[WorldSettings::MoveSpeedSlack];
    const FPawnMoveBound::FSpeeds Allowed =
        Car.MoveBound.AllowedAt(ZorvVehicleMoveBound::SpeedsOf(Car), Slack, World.TimeSeconds);
    if (std::sqrt(Linear.X * Linear.X + Linear.Y * Linear.Y) > Allowed.Horizontal * 1.001f ||
        Linear.Z > Allowed.Up || Linear.Z < -Allowed.Down)
        __builtin_trap();
    if (Car.HasReportedRotation)
    {
        const auto& Q = Car.ReportedRotation;
        const float Length = std::sqrt(Q[0] * Q[0] + Q[1] * Q[1] + Q[2] * Q[2] + Q[3] * Q[3]);
        if (!(std::fabs(Length - 1.0f) < 1e-3f)) __builtin_trap();
    }
    return 0;
}
