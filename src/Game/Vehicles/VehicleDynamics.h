#pragma once

#include "Core/Vector.h"
#include "Game/Vehicles/VehicleSpec.h"

#include <utility>

namespace vorel
{

class IPhysicsScene;

// One fixed step of a simulated vehicle body against the match's collision
// world: suspension springs, braking and traction, tyre friction, rolling
// resistance, lean and air damping, self-righting, the aeroplane's flight,
// then the pose about the centre of mass and the hull's contacts. The spec is
// only read; everything that changes is the rigid state. A step asks one ray
// per spring and one sphere sweep per hull sphere (the ball two sweeps) and
// allocates nothing for hulls of up to 32 spheres.
struct ZorvVehicleDynamics
{
    static void Step(IPhysicsScene* World, const FVehicleSpec& Spec, FVehicleRigidState& State, float Dt);
    static void StepSphere(IPhysicsScene* World, const FVehicleSpec& Spec, const FVehicleSpec::FSphericalDrive& Drive,
                           FVehicleRigidState& State, float Dt);
    static void UpdateBraking(const FVehicleSpec& Spec, FVehicleRigidState& State, const FVehicleSpec::FGear& Gear,
                              float ForwardKmh, float Dt);
    // The shortest rotation taking unit vector A onto unit vector B.
    static FVehicleQuat FindBetween(const FVector& A, const FVector& B);
    static void Integrate(const FVehicleSpec& Spec, FVehicleRigidState& State, float Dt);
    static void Contacts(IPhysicsScene* World, const FVehicleSpec& Spec, FVehicleRigidState& State,
                         const FVector& PreviousPosition, const FVehicleQuat& PreviousRotation);
    // The aeroplane's forces: (linear acceleration, angular acceleration).
    static std::pair<FVector, FVector> Flight(const FVehicleSpec& Spec, const FVehicleSpec::FFlight& Flight,
                                              FVehicleRigidState& State, const FVector& C, const FVector& F,
                                              const FVector& R, const FVector& U, float Dt);
    // The centre of mass in the world.
    static FVector CentreOfMassOf(const FVehicleSpec& Spec, const FVehicleRigidState& State);
};

} // namespace vorel
