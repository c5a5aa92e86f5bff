#pragma once

#include "Core/Rotator.h"
#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "Physics/DynamicBodies.h"
#include "World/WorldSubsystem.h"

#include <random>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace vorel
{

class AActor;
class AZorvProjectileBase;
class UWorld;

// The mech gunner's rockets: server-simulated projectiles that leave the
// muzzle at least 30 degrees upward, wobble for half a second, then turn ever
// faster toward a point scattered around the aimed one along a fixed speed
// curve, and go off on the first thing they touch (the static world or a
// moving body, never the mech or its riders) or after 6 seconds. The server
// moves each rocket's projectile every tick; the blast is the projectile
// system's. World tick thread only.
struct ZorvMechRockets
{
    static constexpr float SweepRadius = 15.0f;
    static constexpr float BodyHalfHeight = 90.0f;
    static constexpr float WobbleSeconds = 0.5f;
    static constexpr float WobbleStepSeconds = 0.26f;
    static constexpr float WobbleConeDegrees = 20.0f;
    static constexpr float WobbleTurnRate = 76.92308f;
    static constexpr float LifeSeconds = 6.0f;
    static constexpr float ScatterRadius = 100.0f;
    static constexpr float ExpireAfterExplosion = 0.5f;

    // One rocket in flight.
    struct FRocket
    {
        TWeakObjectPtr<AZorvProjectileBase> Projectile;
        // Ignored by the moving-body sweep; the blast's instigator when a pawn.
        TWeakObjectPtr<AActor> Shooter;
        // Passed through, and spared by the blast.
        std::unordered_set<const AActor*> Skip;
        float LaunchedAt = 0.0f;
        float Radius = 0.0f;
        float PlayerDamage = 0.0f;
        float EnvironmentDamage = 0.0f;
        float NextWobbleAt = 0.0f;
        FVector Position;
        FVector Direction;
        FVector AimPoint;
        FVector WobbleDirection;
    };

    struct FState : FWorldSubsystem
    {
        std::vector<FRocket> Rockets;
        std::vector<std::pair<TWeakObjectPtr<AActor>, float>> Expiring;
        // The moving bodies, gathered once per tick the rockets fly in.
        FDynamicBodies::FBodySet Bodies;
        // The world's own stream (its seed when the world has one).
        std::mt19937_64* Random = nullptr;

        // Whether the tick has a rocket to fly or a spent one to remove.
        bool HasWork() const { return !Rockets.empty() || !Expiring.empty(); }

        void Initialize() override;
    };

    // Spawns a rocket of that class at From aimed at To.
    static void Launch(UWorld& World, std::string_view ClassPath, const FVector& From, const FVector& To,
                       AActor& Shooter, const std::unordered_set<const AActor*>& Skip, float Radius,
                       float PlayerDamage, float EnvironmentDamage);
    static void Tick(UWorld& World, float Now);
    static void Explode(UWorld& World, FState& State, FRocket& Rocket, std::string_view Reason, const FVector& Point,
                        float Now);

    static float SpeedAt(float Age);
    // A unit vector within Angle degrees of the unit Axis, uniform in angle
    // (not in solid angle).
    static FVector RandomWithinCone(std::mt19937_64& Random, const FVector& Axis, float AngleDegrees);
    // A point in the unit ball.
    static FVector RandomInSphere(std::mt19937_64& Random);
    static FRotator FacingOf(const FVector& Direction);
    // A draw in [0, 1).
    static double NextDouble(std::mt19937_64& Random);
};

} // namespace vorel
