#pragma once

// stand-in: subsystem 14 (vehicles, mech and ziplines)

#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "World/Actor.h"

#include <string>

namespace vorel
{

class APawn;
class UZorvHealthSet;
class UZorvVehicleSeatComponent;

// A driveable vehicle (cars, boats, the ball vehicle).
class AZorvOrvaneVehicle : public AActor
{
    VOREL_CLASS(AZorvOrvaneVehicle)

    // The ball vehicle: its class is named "OctopusVehicle_C". It replicates
    // more than the other vehicles.
    static bool IsOctopus(const AZorvOrvaneVehicle& Vehicle);
    // The seat component, made (as a sub-object, without seats) on first use.
    static UZorvVehicleSeatComponent* GetOrCreateSeatComponent(AZorvOrvaneVehicle& Vehicle);
    // The Blueprint class path of the vehicle, or empty.
    static std::string VehicleClassPath(const AZorvOrvaneVehicle& Vehicle);

    UZorvVehicleSeatComponent* SeatComponent = nullptr;
    UZorvHealthSet* HealthSet = nullptr;
    TWeakObjectPtr<APawn> Driver;
    // The driver the vehicle follows (ZorvVehicleSystem::TrackDriver).
    TWeakObjectPtr<APawn> TrackedDriver;
    // Where the server last put the vehicle upright.
    FVector CorrectTargetOrientationUpVector;
    FVector CorrectTargetOrientationForwardVector;
    FVector CorrectTargetOrientationLocation;
    // The ball vehicle: what it is stuck to, in that component's space.
    UObject* ReplicatedAttachComponent = nullptr;
    FVector ReplicatedAttachLocalLocation;
    FVector ReplicatedAttachLocalNormal;
    // Set by a flip upright while it runs.
    bool bFlipping = false;
    // Set once when the vehicle is killed; it stays set.
    bool bKilled = false;
    bool bPendingDeath = false;
    // What the tow hook holds (the ball vehicle's grapple), if anything.
    TWeakObjectPtr<AActor> TowHookTarget;
    // The driving client's content blocks on the vehicle's channel, as kept
    // by ZorvVehicleFlip::ReadBlock: how many came and the size of the latest.
    int64_t ClientBlocksReceived = 0;
    int64_t LatestClientBlockBits = 0;
};

} // namespace vorel
