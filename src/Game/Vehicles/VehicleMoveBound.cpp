#include "Game/Vehicles/VehicleMoveBound.h"

#include "Core/Log.h"
#include "Game/Vehicles/VehicleSpec.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "Physics/VectorMath.h"
#include "World/Pawn.h"
#include "World/PawnMoveChecks.h"
#include "World/World.h"
#include "World/WorldSettings.h"

#include <algorithm>
#include <cmath>

namespace vorel
{

float ZorvVehicleMoveBound::TopSpeedOf(std::string_view ClassName)
{
    const FVehicleSpec* Row = FVehicleSpec::For(ClassName);
    if (Row == nullptr) return UnlistedTopSpeed;
    float Top = 0.0f;
    for (const FVehicleSpec::FGear& Gear : Row->Gears) Top = std::max(Top, Gear.TopSpeed * UnitsPerMetre);
    if (Row->Flight && Row->Flight->TopSpeedKmh > 0.0f)
        Top = std::max(Top, Row->Flight->TopSpeedKmh / VehicleUnits::KmhPerUnit);
    return Top > 0.0f ? Top : UnlistedTopSpeed;
}

FPawnMoveBound::FSpeeds ZorvVehicleMoveBound::SpeedsOf(AZorvOrvaneVehicle& Vehicle)
{
    if (!(Vehicle.MoveTopSpeed > 0.0f))
    {
        const std::optional<std::string> Class = AZorvOrvaneVehicle::ClassNameOf(Vehicle);
        Vehicle.MoveTopSpeed = Class ? TopSpeedOf(*Class) : UnlistedTopSpeed;
    }
    const float Top = Vehicle.MoveTopSpeed;
    // Up a ramp no faster than it drives; off a ledge it falls as anything does.
    return {Top, Top, std::max(Top, FPawnMoveBound::TerminalFallSpeed)};
}

std::optional<FVector> ZorvVehicleMoveBound::ServerPlaceOf(const AZorvOrvaneVehicle& Vehicle, float Now)
{
    if (Vehicle.ReportedLocation && Vehicle.StateCount > 0 && Now - Vehicle.StateTime < FreshSeconds)
        return Vehicle.ReportedLocation;
    if (Vehicle.bHasLocation && VectorMath::IsFinite(Vehicle.Location)) return Vehicle.Location;
    return std::nullopt;
}

bool ZorvVehicleMoveBound::Admit(AZorvOrvaneVehicle& Vehicle, const FVector& To)
{
    if (!VectorMath::IsFinite(To)) return false;
    // The world is found by walking the vehicle's outers: once a block.
    const UWorld* World = Vehicle.GetWorld();
    const float Slack = (World != nullptr ? World->Options : Vehicle.WorldOptions())[WorldSettings::MoveSpeedSlack];
    if (!(Slack > 0.0f)) return true;
    const float Now = World != nullptr ? World->TimeSeconds : 0.0f;
    const std::optional<FVector> From = ServerPlaceOf(Vehicle, Now);
    if (!From) return true;
    return Vehicle.MoveBound.Admit(*From, To, SpeedsOf(Vehicle), Slack, Now);
}

void ZorvVehicleMoveBound::Refuse(AZorvOrvaneVehicle& Vehicle, const FVector& To)
{
    const std::optional<FVector> Place = ServerPlaceOf(Vehicle, Vehicle.WorldTimeSeconds());
    APawn* Driver = Vehicle.Driver.Get();
    Log::FormatFromPeer("ZorvVehicleMoveBound: {}'s driver reported it at {}, farther than it can go from {} - "
                        "refused, its driver corrected back",
                        Vehicle.Name.ToString(), To.ToString(), Place ? Place->ToString() : std::string("nowhere"));
    if (Driver == nullptr || !Place) return;
    // The driver sits in the vehicle: its pawn is put where the server has
    // the vehicle now, rather than where it boarded, so that following it
    // keeps the vehicle in place whether or not the driver reports again.
    Driver->SetActorLocation(*Place);
    if (Vehicle.DriverOffset) Vehicle.DriverOffset = FVector{};
    // In the movement mode its client drives in, as it last said.
    const uint8_t Accepted = Driver->MoveBound.AcceptedMode;
    const uint8_t Mode = Driver->LastClientMovementMode.value_or(Accepted != 0 ? Accepted : APawn::MoveWalking);
    ZorvMoveChecks::CorrectRefused(*Driver, *Place, Mode);
}

FVector ZorvVehicleMoveBound::BoundVelocity(AZorvOrvaneVehicle& Vehicle, const FVector& Velocity)
{
    const UWorld* World = Vehicle.GetWorld();
    const float Slack = (World != nullptr ? World->Options : Vehicle.WorldOptions())[WorldSettings::MoveSpeedSlack];
    if (!(Slack > 0.0f) || !VectorMath::IsFinite(Velocity)) return Velocity;
    const float Now = World != nullptr ? World->TimeSeconds : 0.0f;
    const FPawnMoveBound::FSpeeds Allowed = Vehicle.MoveBound.AllowedAt(SpeedsOf(Vehicle), Slack, Now);
    FVector Out = Velocity;
    const float Across = std::sqrt(Out.X * Out.X + Out.Y * Out.Y);
    if (Across > Allowed.Horizontal)
    {
        const float Scale = Allowed.Horizontal / Across;
        Out.X *= Scale;
        Out.Y *= Scale;
    }
    Out.Z = std::clamp(Out.Z, -Allowed.Down, Allowed.Up);
    return Out;
}

void ZorvVehicleMoveBound::Raise(AZorvOrvaneVehicle& Vehicle, const FVector& Velocity)
{
    Vehicle.MoveBound.Raise(Velocity, FPawnMoveBound::LaunchSeconds(Velocity), Vehicle.WorldTimeSeconds());
}

} // namespace vorel
