#pragma once

#include "Core/Rotator.h"
#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "Game/Vehicles/VehicleSpec.h"
#include "World/WorldSubsystem.h"

#include <optional>
#include <random>
#include <string_view>
#include <vector>

namespace vorel
{

class AZorvOrvaneVehicle;
class UWorld;

// The server moves an undriven vehicle itself for a short while: when its
// driver leaves it moving (it coasts on), when a blast knocks it, and when it
// is flipped upright. A vehicle class with a spec row is stepped as a rigid
// body at a fixed 1/60 s; any other, or every class with
// VEHICLE_NATIVE_PHYSICS "0", as a sphere that falls, slides and spins. The
// body's pose goes to the actor and its replicated movement every tick until
// it rests, dies or gets a driver. Everything runs on the world's tick thread.
struct ZorvVehiclePhysics
{
    struct FBody
    {
        TWeakObjectPtr<AZorvOrvaneVehicle> Vehicle;
        // The class's row and the rigid state, both present exactly when the
        // rigid-body model runs.
        const FVehicleSpec* Spec = nullptr;
        std::optional<FVehicleRigidState> State;
        // The simple model: heading (degrees), yaw rate (degrees per second)
        // and the height of its sphere's centre above the actor origin.
        float Yaw = 0.0f;
        float Spin = 0.0f;
        float Lift = 0.0f;
        float RestTimer = 0.0f;
        // When it came to rest; negative while it moves.
        float RestedAt = -1.0f;
        // The simple model's impacts faster than 200.
        int32_t HardContacts = 0;
        float StartedAt = 0.0f;
        // The rigid-body model's time not yet stepped.
        float Accumulator = 0.0f;
        bool Grounded = false;
        // The simple model publishes its pose every tick.
        bool Publishing = false;
        FVector Velocity;
        FVector Up{0.0f, 0.0f, 1.0f};
        FVector GroundNormal{0.0f, 0.0f, 1.0f};
        FVector LastGoodPosition;
        bool HasGroundPosition = false;
        FVector LastGroundPosition;
        FVehicleQuat LastGoodRotation = VehicleQuat::Identity;
    };

    struct FState : FWorldSubsystem
    {
        // In the order they began; a vehicle has at most one.
        std::vector<FBody> Bodies;
        // The spin a knock-back gives a simple body; seeded, so a match
        // replays.
        std::minstd_rand Random{20191001u};
    };

    static bool Enabled(const UWorld& World);
    static bool UseRigidBodyState(const UWorld& World);

    static void Tick(UWorld& World);
    // The driver has left: hand the movement over, and coast on when the
    // driver's last report is fresh and at least 50 units per second.
    static void Coast(AZorvOrvaneVehicle& Vehicle);
    // The vehicle's replicated movement is the server's from now on.
    static void HandOver(UWorld& World, AZorvOrvaneVehicle& Vehicle);
    // A blast's knock-back by Impulse (a velocity change, scaled down for
    // heavy classes).
    static void Launch(AZorvOrvaneVehicle& Vehicle, std::string_view Instigator, float ImpulseX, float ImpulseY,
                       float ImpulseZ);
    // The vehicle was put upright at Location facing Forward (its x and y).
    static void Flipped(AZorvOrvaneVehicle& Vehicle, const FVector& Location, const FVector& Forward);
    static void UseRootBodyOffset(AZorvOrvaneVehicle& Vehicle);
    // A new body for the vehicle, or null (a vehicle without a location).
    static FBody* Begin(UWorld& World, AZorvOrvaneVehicle& Vehicle, std::string_view Reason, const FVector& Velocity);
    // One step of the simple model.
    static void Step(UWorld& World, FBody& Body, float Dt);
    static FRotator RotatorFrom(float YawDegrees, const FVector& Up);
    static void Publish(FBody& Body);
    static void End(FBody& Body, bool bDriverTakesOver);

    // The vehicle's body, or null.
    static FBody* BodyOf(UWorld& World, const AZorvOrvaneVehicle& Vehicle);
};

} // namespace vorel
