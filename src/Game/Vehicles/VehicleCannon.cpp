// The push cannon's launch of the rider in its barrel, asked for with the
// in-cannon seat weapon.

#include "Game/Vehicles/VehicleSystem.h"

#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Vehicles/VehicleSettings.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "Game/Weapons/ProjectileSystem.h"
#include "Physics/VectorMath.h"
#include "World/Pawn.h"
#include "World/World.h"

#include <fmt/format.h>

#include <cmath>

namespace vorel
{

void ZorvVehicleSystem::FireActorInCannon(AZorvWeapon& Weapon, const FVector& Direction)
{
    // Every refusal is the client's request turned down: one peer line each.
    auto* Pawn = Cast<APawn>(Weapon.Owner.Get());
    if (Pawn == nullptr)
    {
        Log::FormatFromPeer("ZorvVehicleSystem: ServerFireActorInCannon on {}, which no pawn owns",
                            Weapon.Name.ToString());
        return;
    }
    auto* Vehicle = Cast<AZorvOrvaneVehicle>(Weapon.MountedWeaponInfoRepped.HostVehicleCachedActor.Get());
    if (Vehicle == nullptr)
    {
        Log::FormatFromPeer("ZorvVehicleSystem: {} fired a cannon weapon that is not mounted on any vehicle this "
                            "server knows - nothing to be fired out of",
                            Pawn->Name.ToString());
        return;
    }
    UWorld* World = Pawn->GetWorld();
    if (World == nullptr) return;
    if (!World->Options[VehicleSettings::CannonLaunch])
    {
        Log::FormatFromPeer("ZorvVehicleSystem: {} asked to be fired out of {} but VEHICLE_CANNON_LAUNCH=0 - ignoring",
                            Pawn->Name.ToString(), Vehicle->Name.ToString());
        return;
    }
    if (Pawn->VehicleStateRep.Vehicle.Get() != Vehicle)
    {
        Log::FormatFromPeer("ZorvVehicleSystem: {} asked to be fired out of {} but this server does not have them "
                            "aboard it - ignoring",
                            Pawn->Name.ToString(), Vehicle->Name.ToString());
        return;
    }
    const float Length = VectorMath::Length(Direction);
    // Also refuses a direction that is not a number, or one whose length is
    // not (an infinite part, or one too long to measure): dividing by it
    // would make the launch no number.
    if (!(Length >= 0.001f) || !std::isfinite(Length))
    {
        Log::FormatFromPeer("ZorvVehicleSystem: {}'s cannon launch direction is zero-length, ignoring",
                            Pawn->Name.ToString());
        return;
    }
    const FVector Unit = VectorMath::Div(Direction, Length);
    const float Speed = World->Options[VehicleSettings::CannonLaunchSpeed];
    Exit(*Pawn, *Vehicle, "fired out of the cannon");
    ZorvProjectileSystem::LaunchFromCannon(*World, *Pawn, VectorMath::Mul(Unit, Speed));
    Log::FormatFromPeer("ZorvVehicleSystem: {} was FIRED out of {} at {} along ({}, {}, {})", Pawn->Name.ToString(),
                        Vehicle->Name.ToString(), FormatFixed(Speed, 0), FormatFixed(Unit.X, 2),
                        FormatFixed(Unit.Y, 2), FormatFixed(Unit.Z, 2));
}

} // namespace vorel
