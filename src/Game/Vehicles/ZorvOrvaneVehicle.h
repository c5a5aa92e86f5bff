#pragma once

#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "Game/Vehicles/ZiplineSystem.h"
#include "World/Actor.h"
#include "World/PawnMoveBound.h"

#include <limits>
#include <optional>
#include <string>

namespace vorel
{

class APawn;
class AZorvProjectileBase;
class UZorvHealthSet;
class UZorvVehicleSeatComponent;
class UZorvVehicleSkelMeshComponent;

// Every driveable vehicle (hoverboard, quad, shopping cart, golf cart, the
// ball, the biplane, the push cannon) is this one class; the Blueprint class
// it was spawned with tells them apart. Its health set, seats and mesh are
// made on first need. It starts dormant, is relevant up to 40000 units and
// sends its location and velocity in centimetre steps whatever
// REP_MOVEMENT_SCALE says.
class AZorvOrvaneVehicle : public AActor
{
    VOREL_CLASS(AZorvOrvaneVehicle)

    // 40000 units squared.
    static constexpr float VehicleNetCullDistanceSquared = 1.6e9f;

    AZorvOrvaneVehicle();

    // VEHICLE_CULL_DISTANCE: a positive number is the relevancy distance.
    const FOptionalFloatSetting* NetCullDistanceKnob() const override;

    // The health set, made at MaxHealth on the first call (Health = MaxHealth);
    // later calls return it and ignore the maximum they pass.
    static UZorvHealthSet& GetOrCreateHealthSet(AZorvOrvaneVehicle& Vehicle, float MaxHealth);
    // The ball vehicle: its class is named exactly "OctopusVehicle_C"
    // (case counts).
    static bool IsOctopus(const AZorvOrvaneVehicle& Vehicle);
    // The ball sends its velocity in whole units (24 bits) and its rotation
    // in bytes; every other class in centimetres (30 bits) and 16-bit axes.
    // The location's precision stays the constructor's.
    static void ApplyClassMovementQuantization(AZorvOrvaneVehicle& Vehicle);
    // The path of the vehicle's class, or empty.
    static std::string VehicleClassPath(const AZorvOrvaneVehicle& Vehicle);
    // The name of the vehicle's class as text, or none without a class.
    static std::optional<std::string> ClassNameOf(const AZorvOrvaneVehicle& Vehicle);
    // The seats of the vehicle's class, made on the first call that finds
    // rows for it; null (and nothing made) for a class the seat table lacks.
    static UZorvVehicleSeatComponent* GetOrCreateSeatComponent(AZorvOrvaneVehicle& Vehicle);
    static UZorvVehicleSkelMeshComponent& GetOrCreateMeshComponent(AZorvOrvaneVehicle& Vehicle);

    // ---- Fields ----------------------------------------------------------------------

    UZorvHealthSet* HealthSet = nullptr;
    // The driver's last reported physics state: a location (also where a
    // flip puts the vehicle), velocities, and a unit rotation once one came.
    std::optional<FVector> ReportedLocation;
    FVector ReportedLinearVelocity;
    FVector ReportedAngularVelocity;
    // The replicated flip target.
    struct FCorrectTargetOrientation
    {
        FVector UpVector;
        FVector ForwardVector;
        FVector Location;
    } CorrectTargetOrientation;
    // Vehicle location minus driver location while the driver is followed.
    std::optional<FVector> DriverOffset;
    // What the tow hook holds, replicated: the held component and the hold
    // point and normal in its space.
    struct FReplicatedAttachState
    {
        TWeakObjectPtr<UObject> Component;
        FVector LocalLocation;
        FVector LocalNormal;
    } ReplicatedAttachState;
    // The hook projectile that stays in place while the hook holds (the
    // server's own, not replicated).
    TWeakObjectPtr<AZorvProjectileBase> HookProjectile;
    // A rider's movement base while aboard.
    UZorvVehicleSkelMeshComponent* MeshComponent = nullptr;
    // The pawn in seat 0; clients see bHasDriver while it is set.
    TWeakObjectPtr<APawn> Driver;
    UZorvVehicleSeatComponent* SeatComponent = nullptr;
    // Driver physics states received.
    int32_t StateCount = 0;
    // When the vehicle was last flipped upright.
    float LastFlipTime = -std::numeric_limits<float>::infinity();
    // Set once when the vehicle is destroyed: damage and interaction then
    // leave it alone.
    bool bPendingDeath = false;
    // On for 3 s after a flip.
    bool CorrectingOrientation = false;
    // The server simulation no longer needs its settling run.
    bool Settled = false;
    // The class's offset of its root body from the actor origin, set once
    // the server simulation has handled the vehicle.
    bool bHasRootBodyOffset = false;
    FVector RootBodyOffset;
    // Whether ReportedRotation holds a unit quaternion.
    bool HasReportedRotation = false;
    ZorvZiplineSystem::FQuat ReportedRotation = ZorvZiplineSystem::Identity;
    // When the last valid driver state arrived, in world seconds.
    float StateTime = 0.0f;
    // How far its driver's reports may still move it (ZorvVehicleMoveBound),
    // and its class's top speed in units per second (0 until the first
    // report works it out).
    FPawnMoveBound MoveBound;
    float MoveTopSpeed = 0.0f;
};

} // namespace vorel
