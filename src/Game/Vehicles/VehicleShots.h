#pragma once

// stand-in: subsystem 14 (vehicles, mech and ziplines)
// The tow hook is the vehicles' own and final; the seat weapons' shots and
// the mech's rockets are minimal until they land.

#include "Core/Rotator.h"
#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "Physics/HitResult.h"
#include "World/WorldSubsystem.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace vorel
{

class AActor;
class ABuildingActor;
class APawn;
class APlayerState;
class AZorvProjectileBase;
class AZorvOrvaneVehicle;
class AZorvWeapon;
class UWorld;
struct FGameplayAbilityTargetDataHandle;

// The vehicles' shots and tow hook.
struct ZorvVehicleShots
{
    // ---- The tow hook ------------------------------------------------------------------
    // The ball's hook holds on another vehicle, a build, its own anchor, a
    // baked map component or a baked map prop; the server records the hold
    // in the towing vehicle's replicated attach state and keeps the hook in
    // place, and the clients draw the cable.

    // A tow-hook shot arrived: true when the hook holds (the projectile then
    // stays), false when it goes the ordinary way.
    static bool AttachHook(UWorld& World, AZorvOrvaneVehicle& Vehicle, const FHitResult& Hit,
                           AZorvProjectileBase& Hook);
    // The offset within VEHICLE_HOOK_MAX_OFFSET of the held vehicle's origin.
    static FVector ClampToVehicle(const FVector& Offset, const AZorvOrvaneVehicle& Target,
                                  const AZorvOrvaneVehicle& Towing);
    // V in the frame of rotation R (pitch, yaw and roll).
    static FVector UnrotateByActor(const FVector& V, const FRotator& R);
    // The names of the object and its outers, outermost first, joined by ".".
    static std::string PathOf(const UObject& Object);
    // A destroyed build lets go of every hook that holds it.
    static void ReleaseHooksOn(ABuildingActor& Build);
    static void DetachHook(AZorvOrvaneVehicle& Vehicle, std::string_view Reason);
    // The process-wide counters of the cycling modes, taken and incremented
    // atomically (several worlds may hook at once).
    static int32_t NextCycleAttempt();
    static int32_t NextLandscapePermutation();
    // A seat weapon's visible projectile and its deferred hit; no vehicle
    // carries a seat weapon yet, so there is nothing to fly.
    static void OnShot(APawn&, AZorvWeapon&, const FGameplayAbilityTargetDataHandle*) {}

    // The largest salvo the mech's rocket weapon fires. Minimal until the
    // mech's weapon table lands.
    static constexpr int32_t LargestRocketSalvo = 10;
    // The gunner's salvo: its cooldown, then the rockets. Minimal until the
    // mech's rockets land: the weapon is marked on cooldown for a salvo and
    // no rocket flies.
    static void BeginRocketCooldown(AZorvWeapon& Weapon, int32_t Count);
    static void BeginRocketSalvo(AZorvWeapon&, APawn&, int32_t) {}

    // ---- Flown shots ---------------------------------------------------------------------
    // Minimal until the vehicles' shots land: the flight, its arrival and the
    // destroy list, as the weapon projectiles use them; no seat weapon fires
    // through here yet.

    // Whether that vehicle weapon's reported hit waits for its projectile to
    // arrive: every seat weapon but the tow hook.
    static bool DefersHit(std::string_view WeaponName);

    // What a flown shot sets off where it arrives.
    struct FExplosion
    {
        float Radius = 0.0f;
        float PlayerDamage = 0.0f;
        float EnvironmentDamage = 0.0f;
        TWeakObjectPtr<APawn> Instigator;
        // The actors the blast leaves alone; none when empty.
        std::unordered_set<const AActor*> Spare;

        bool operator==(const FExplosion&) const = default;
        std::string ToString() const;
    };

    // A caller's own handling of an arrival, run once the projectile is
    // placed at its end point; true when nothing more is to be done.
    using FArrivalHandler = std::function<bool(UWorld&, AZorvProjectileBase&, const FHitResult&)>;

    // One visible projectile in analytic flight.
    struct FShot
    {
        TWeakObjectPtr<AZorvProjectileBase> Projectile;
        FVector From;
        FVector To;
        float StartedAt = 0.0f;
        float ArrivesAt = 0.0f;
        // The towing vehicle when the shot is its tow hook.
        TWeakObjectPtr<AActor> Vehicle;
        FHitResult Hit;
        FVector LaunchVelocity;
        // Downward, units per second squared; 0 flies straight.
        float Gravity = 0.0f;
        std::optional<FExplosion> Explosion;
        // Whose held-back hit is applied on arrival.
        TWeakObjectPtr<APlayerState> DeferredShooter;
        FArrivalHandler OnArrived;
    };

    struct FState : FWorldSubsystem
    {
        std::vector<FShot> Shots;
        // Projectiles that have done their work, with the time they go.
        std::vector<std::pair<TWeakObjectPtr<AActor>, float>> Expiring;
    };
    static FState& StateOf(UWorld& World);

    // Flies a visible projectile of that class from From to To in
    // distance / Speed seconds. Nothing is spawned for a shot under 1 unit; To
    // is brought within 30000 units of From. Returns the projectile, or null
    // when nothing flies.
    static AZorvProjectileBase* Spawn(UWorld& World, APawn& Shooter, std::string_view ClassPath, const FVector& From,
                                      const FVector& To, AActor* Vehicle, const FHitResult& Hit,
                                      std::optional<FExplosion> Explosion, float Speed, float GravityScale,
                                      APlayerState* DeferredShooter, FArrivalHandler OnArrived,
                                      AActor* OwnerOverride);
    // Destroys the actor Delay seconds from now (unless it goes before).
    static void ScheduleDestroy(AActor& Actor, float Delay);
    // Steps the shots in flight and destroys the expired projectiles.
    static void Tick(UWorld& World);

    static constexpr float LongestShot = 30000.0f;
    static constexpr float ExpireAfterArrival = 0.5f;
};

} // namespace vorel
