#pragma once

#include "Core/Rotator.h"
#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "Physics/HitResult.h"
#include "Rpc/RpcGates.h"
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
class AZorvMechVehicle;
class AZorvOrvaneVehicle;
class AZorvWeapon;
class UWorld;
struct FGameplayAbilityTargetDataHandle;

// The vehicles' shots and tow hook.
struct ZorvVehicleShots
{
    // The world's shots, projectiles, launchers and salvos (below).
    struct FState;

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

    // ---- Seat-weapon shots ----------------------------------------------------------------
    // A seat weapon's shot does not hit when its client reports it: the
    // server flies a visible projectile from the muzzle to the reported hit
    // and applies the hit, the explosion or the tow hook when it arrives.

    // What a seat weapon's shot flies: the projectile class, its speed in
    // units per second and its gravity scale.
    struct FShotProjectile
    {
        std::string_view ClassPath;
        float Speed = 0.0f;
        float GravityScale = 0.0f;
    };
    // The row of the weapon's item-definition name (case ignored), or null.
    static const FShotProjectile* ProjectileFor(std::string_view WeaponName);
    // Whether that vehicle weapon's reported hit waits for its projectile to
    // arrive: every seat weapon but the tow hook.
    static bool DefersHit(std::string_view WeaponName);
    // A client reported a shot of a seat weapon: one visible projectile per
    // hit of the target data (nothing for a weapon of no driveable vehicle).
    static void OnShot(APawn& Shooter, AZorvWeapon& Weapon, const FGameplayAbilityTargetDataHandle* TargetData);

    // ---- The mech gunner's rockets ---------------------------------------------------------

    static constexpr std::string_view MechRocketClass =
        "/Game/Orvane/DrivableVehicles/Mech/B_Prj_Ostrich_Rocket.B_Prj_Ostrich_Rocket_C";
    // The most rockets a client asks for in one request, and the most a
    // salvo flies.
    static constexpr int32_t LargestRocketSalvo = 10;
    static constexpr int32_t LargestFlownSalvo = 6;
    static constexpr float RocketsPerSecond = 3.5f;
    static constexpr float RocketSpacing = 0.2857143f;
    static constexpr float RocketRange = 50000.0f;
    // How far from the aim line an actor may stand and still be aimed at.
    static constexpr float AimLineReach = 200.0f;

    // A salvo on its way: its launcher, its mech, the rockets left (1 to 6)
    // and when the next leaves.
    struct FRocketSalvo
    {
        TWeakObjectPtr<AZorvWeapon> Weapon;
        TWeakObjectPtr<AZorvMechVehicle> Mech;
        int32_t Remaining = 0;
        float NextAt = 0.0f;

        bool operator==(const FRocketSalvo&) const = default;
        std::string ToString() const;
    };

    // A client's salvo requests, gated per launcher (its gunner's client is
    // the one that may send them): a new salvo replaces the running one and
    // its first rocket leaves on the next tick, so without a gate a client
    // asking every tick would fire a rocket a tick. At most a request per
    // rocket spacing, with a burst of two, keeps any client at the rate a
    // salvo flies, while a gunner who fires again during the cooldown (the
    // cooldown tells the client, it does not hold the launcher) is never
    // refused.
    static constexpr float SalvoRequestsPerSecond = RocketsPerSecond;
    static constexpr float SalvoRequestBurst = 2.0f;
    // Takes one request from the launcher's budget; false when it is spent.
    static bool TakeSalvoRequest(AZorvWeapon& Launcher);

    // Starts (or starts again) the launcher's cooldown for a salvo of Count:
    // its flag is set and its end replaces any earlier one.
    static void BeginRocketCooldown(AZorvWeapon& Launcher, int32_t Count);
    static void EndRocketCooldown(UWorld& World, AZorvWeapon& Launcher, std::string_view Reason);
    // Replaces the launcher's salvo with one of Count rockets (at least 1,
    // at most 6), the first leaving on the next tick.
    static void BeginRocketSalvo(AZorvWeapon& Launcher, AZorvMechVehicle& Mech, int32_t Count);
    static void TickRocketSalvos(UWorld& World, FState& State, float Now);
    // One rocket from the mech's muzzle along its shooter's aim.
    static void FireOneRocket(UWorld& World, AZorvMechVehicle& Mech);
    // The foot on the line from Origin along the unit Direction of the
    // nearest network actor (a pawn, a driveable vehicle or a live building
    // actor, those of Skip left out) within 200 units of the line, ahead and
    // before MaxDistance; none when there is none.
    static std::optional<FVector> NearestActorAlong(UWorld& World, const FVector& Origin, const FVector& Direction,
                                                    const std::unordered_set<const AActor*>& Skip,
                                                    float MaxDistance);

    // ---- Flown shots ---------------------------------------------------------------------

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
        // Launchers on cooldown, with the time it ends.
        std::vector<std::pair<TWeakObjectPtr<AZorvWeapon>, float>> Cooldowns;
        std::vector<FRocketSalvo> Salvos;
        // Launchers whose salvo requests spent some of their budget; one that
        // is full again or gone is forgotten at the next request.
        std::vector<std::pair<TWeakObjectPtr<AZorvWeapon>, RpcGates::FRateBudget>> SalvoRequests;

        // Whether the tick has anything to walk (the request budgets are
        // pruned at the next request, not by the tick).
        bool HasWork() const { return !Shots.empty() || !Expiring.empty() || !Cooldowns.empty() || !Salvos.empty(); }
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
    // The salvos, the mech rockets, the launchers' cooldowns, then the shots
    // in flight and the expired projectiles.
    static void Tick(UWorld& World);

    static constexpr float LongestShot = 30000.0f;
    static constexpr float ExpireAfterArrival = 0.5f;
};

} // namespace vorel
