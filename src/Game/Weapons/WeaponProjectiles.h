#pragma once

#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorel
{

class AActor;
class APawn;
class APlayerState;
class AZorvProjectileBase;
class AZorvWeapon;
class UWorld;
struct FGameplayAbilityTargetDataHandle;
struct FHitResult;
struct FWeaponStats;

// A grenade fired by a weapon whose contact with pawns is being watched.
struct FTrackedGrenade
{
    TWeakObjectPtr<AZorvProjectileBase> Projectile;
    // Never sensed by its own grenade.
    TWeakObjectPtr<APawn> Shooter;
    // Sensing radius in units.
    float Radius = 0.0f;
    // World time from which it senses.
    float ArmedAt = 0.0f;
    // True: a sphere test and an explosion broadcast; false: a direct-hit
    // cylinder test and no broadcast.
    bool Proximity = false;

    bool operator==(const FTrackedGrenade&) const = default;
};

// An exploding arrow stuck where it landed, waiting to go off.
struct FStuckArrow
{
    TWeakObjectPtr<AZorvProjectileBase> Projectile;
    // Instigator of the blast.
    TWeakObjectPtr<APawn> Shooter;
    FVector Location;
    // The bow's row; rows are immutable and live as long as the process.
    const FWeaponStats* Stats = nullptr;
    float ExplodeAt = 0.0f;
    bool HitPlayer = false;

    bool operator==(const FStuckArrow&) const = default;
};

// One rope-active effect applied to a grappler user.
struct FRopeLock
{
    // The owner of the ability system component that carries the effect.
    TWeakObjectPtr<APlayerState> PlayerState;
    // The effect by its ReplicationId: the effect array moves as it grows.
    int32_t Effect = -1;
    float EndsAt = 0.0f;

    bool operator==(const FRopeLock&) const = default;
};

// A glider-grapnel bite waiting for its user to take off.
struct FGrapnelLaunch
{
    TWeakObjectPtr<APawn> Pawn;
    float BitAt = 0.0f;

    bool operator==(const FGrapnelLaunch&) const = default;
};

// A biting glider-grapnel hook.
struct FGrapnelHook
{
    TWeakObjectPtr<AZorvProjectileBase> Hook;
    TWeakObjectPtr<APawn> Pawn;

    bool operator==(const FGrapnelHook&) const = default;
};

// The weapon projectiles of one match. Every list is kept in insertion order
// and walked from the last entry to the first, so finished entries are
// removed in place.
struct FWeaponProjectileState : FWorldSubsystem
{
    std::vector<FTrackedGrenade> TrackedGrenades;
    std::vector<FRopeLock> RopeLocks;
    std::vector<FGrapnelLaunch> GrapnelLaunches;
    std::vector<FGrapnelHook> GrapnelHooks;
    std::vector<FStuckArrow> StuckArrows;

    // The grenade pass's scratch list of the pawns it may sense, kept so the
    // pass does not allocate once it has grown.
    std::vector<std::pair<APawn*, FVector>> SensedPawns;
};

// The weapon shots the server flies as projectiles instead of applying their
// hits at once: bullets and bolts, rockets, launcher grenades, proximity
// grenades, exploding arrows and grappling hooks.
class ZorvWeaponProjectiles
{
public:
    // How a shot flies.
    enum class EKind : uint8_t
    {
        // To the reported hit point; the hit is applied on arrival.
        Bullet = 0,
        // To the hit point, exploding there; the hit itself is not applied.
        Rocket = 1,
        // A thrown-item projectile with bounces and a fuse.
        Grenade = 2,
        // A thrown-item projectile that senses pawns around it.
        ProxGrenade = 3,
        // Sticks where it lands and explodes a moment later.
        StickyArrow = 4,
        // A grappling hook.
        Hook = 5,
    };
    static std::string_view KindName(EKind Kind);

    // How one projectile class flies.
    struct FProfile
    {
        EKind Kind = EKind::Bullet;
        // Units per second.
        float Speed = 0.0f;
        // Of the world's gravity; 0 flies straight.
        float GravityScale = 0.0f;
        // Hooks only: the longest shot and how long a biting hook stays.
        float HookRange = 0.0f;
        float HookLifespan = 0.0f;

        bool operator==(const FProfile&) const = default;
        std::string ToString() const;
    };

    // The profile of a projectile class by its short name (after the last
    // "."), ignoring case; null for a class that is not flown.
    static const FProfile* ProfileFor(std::string_view ShortClassName);
    static size_t ProfileCount();

    static FWeaponProjectileState& StateOf(UWorld& World);

    // ---- Launch and flight -----------------------------------------------------------------

    // Takes over a shot report whose weapon flies projectiles: true when the
    // report is consumed (also when it carried no hit to launch), false when
    // the caller applies hit-scan damage. Receiver is the player state the
    // report arrived on, Handle the reported ability's grant handle.
    static bool Intercept(AActor& Receiver, const std::optional<int32_t>& Handle,
                          const FGameplayAbilityTargetDataHandle* TargetData);
    // One projectile for one reported hit; ClassPath is the stats row's
    // projectile class.
    static void Launch(UWorld& World, APawn& Shooter, APlayerState& ShooterState, std::string_view WeaponName,
                       std::string_view ClassPath, const FProfile& Profile, const FWeaponStats& Stats,
                       const FHitResult& Hit);
    // Per world tick: the arrow, rope and grapnel passes, then the grenades.
    static void Tick(UWorld& World);
    // The projectile's explosion to every client that has it open.
    static void BroadcastExplosion(UWorld& World, AZorvProjectileBase& Projectile);
    static float Dist2(const FVector& A, const FVector& B);

    // ---- Grapplers and exploding arrows ------------------------------------------------------

    // Grappling hooks: a weapon definition name that starts with
    // "WID_Hook_Gun" or "WID_Badger_Grape", in any case; none is no hook.
    static bool IsGrappler(std::optional<std::string_view> ItemName);
    // Grapplers pay their charge when the hook arrives.
    static bool SpendsAmmoOnArrival(const AZorvWeapon& Weapon);

    // The exploding arrow's flight from From to To.
    static void LaunchStickyArrow(UWorld& World, APawn& Shooter, std::string_view ClassPath, const FProfile& Profile,
                                  const FWeaponStats& Stats, const FVector& From, const FVector& To,
                                  const FHitResult& Hit);
    // A hook shot longer than the profile's range is cut to it and becomes a
    // miss: To moves and Hit is replaced.
    static void ClampHookRange(const FProfile& Profile, const FVector& From, FVector& To, FHitResult& Hit);
    // The hook's flight from From to To (after ClampHookRange) and its rope lock.
    static void LaunchHook(UWorld& World, APawn& Shooter, std::string_view ClassPath, const FProfile& Profile,
                           const FVector& From, const FVector& To, const FHitResult& Hit);
    // Arrival handlers the flights call once the projectile is placed at its
    // end point; true when they handled the arrival in full.
    static bool StuckArrowArrived(UWorld& World, APawn* Shooter, const FWeaponStats& Stats, const FVector& From,
                                  const FVector& To, AZorvProjectileBase& Arrow, const FHitResult& Hit);
    static bool HookArrived(UWorld& World, APawn* Pawn, AZorvWeapon* Weapon, AZorvProjectileBase& Hook,
                            const FHitResult& Hit, const FProfile& Profile);

    static void SpendHookCharge(APawn& Pawn, AZorvWeapon* Weapon);
    static void ApplyRopeLock(UWorld& World, APawn& Pawn, float Seconds);
    static bool HasRopeLock(UWorld& World, const APawn& Pawn);
    static void ReleaseRopeLock(UWorld& World, APawn& Pawn, float Delay);

    // The passes the tick runs, in this order, before the grenade pass.
    static void TickStuckArrows(UWorld& World, FWeaponProjectileState& State);
    static void TickRopeLocks(UWorld& World, FWeaponProjectileState& State);
    static void TickGrapnelHooks(UWorld& World, FWeaponProjectileState& State);
    static void TickGrapnelLaunches(UWorld& World, FWeaponProjectileState& State);

    // A rocket's blast radius.
    static constexpr float RocketRadius = 512.0f;
    // Fuses, from the launch.
    static constexpr float GrenadeFuse = 2.75f;
    static constexpr float ProxGrenadeFuse = 10.0f;
    // A launcher grenade goes off on a pawn standing in this vertical
    // cylinder around it; a proximity grenade senses a sphere once armed.
    static constexpr float GrenadeHitRadius = 70.0f;
    static constexpr float DirectHitHalfHeight = 100.0f;
    static constexpr float ProxGrenadeRadius = 250.0f;
    static constexpr float ProxGrenadeArming = 0.05f;

private:
    static void LaunchGrenade(UWorld& World, APawn& Shooter, std::string_view WeaponName, std::string_view ClassPath,
                              const FProfile& Profile, const FWeaponStats& Stats, const FVector& From,
                              const FVector& To);
    static void TickGrenades(UWorld& World, FWeaponProjectileState& State);
};

} // namespace vorel
