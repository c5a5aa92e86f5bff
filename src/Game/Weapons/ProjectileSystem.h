#pragma once

#include "Abilities/PredictionKey.h"
#include "Core/Rotator.h"
#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "Game/Gadgets/Airstrike.h"
#include "Game/Weapons/ProjectileSettings.h"
#include "Game/Weapons/ZorvProjectileBase.h"
#include "Physics/DynamicBodies.h"
#include "Physics/HitResult.h"
#include "Physics/SweepHit.h"
#include "World/World.h"
#include "World/WorldSubsystem.h"

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace vorel
{

struct FBlastImpact;

class AActor;
class APawn;
class APlayerState;
class UObject;
class UZorvAbilitySystemComponent;
struct FDeployed;
struct FGameplayAbilitySpec;
struct FGrenadeEffect;

// Thrown items and what follows them: the projectiles the server flies for
// thrown consumables and weapon grenades, their flight, dynamite's cook and
// rethrow, explosions and the area damage every explosion of the server
// uses, the special grenade effects, pawn launches, deployables and the
// shockwave's smash-through. Everything runs on the world's tick thread and
// keeps its state per world (FProjectileState); lists kept across ticks
// refer to actors weakly and drop those that are being destroyed.
class ZorvProjectileSystem
{
public:
    // ---- Records -------------------------------------------------------------------------

    // A granted ability to end at a world time, optionally granted again.
    struct FPendingAbilityEnd
    {
        // Set only for a forced dance.
        TWeakObjectPtr<APawn> Pawn;
        TWeakObjectPtr<APlayerState> PlayerState;
        TWeakObjectPtr<UZorvAbilitySystemComponent> AbilitySystemComponent;
        FPredictionKey PredictionKey;
        // The weapon whose throw ability is granted afresh, or none.
        TWeakObjectPtr<AActor> SourceObject;
        // The ability's default object (an asset, never freed).
        UObject* Ability = nullptr;
        int32_t SpecHandle = 0;
        float EndsAt = 0.0f;
        bool RegrantWithoutSource = false;
    };

    // A lit TNT stick that a pawn picked up.
    struct FHeldProjectile
    {
        TWeakObjectPtr<AZorvProjectileBase> Projectile;
        TWeakObjectPtr<APlayerState> PlayerState;
        FPredictionKey ActivationKey;
        int32_t SpecHandle = 0;
        float PickedUpAt = 0.0f;
        bool ClientActivated = false;
        bool ServerActivated = false;
    };

    // A player's cooking TNT stick; the effect is held by its replication id.
    struct FTntCook
    {
        std::optional<int32_t> CookEffect;
        float StartedAt = 0.0f;
        int32_t SpecHandle = 0;
    };

    // The watch over a launched pawn until it lands.
    struct FThrownFlight
    {
        TWeakObjectPtr<APawn> Pawn;
        // The cannon-launched effect by its replication id, or none.
        std::optional<int32_t> CannonEffect;
        float StartedAt = 0.0f;
        bool SeenFalling = false;
        bool ClearPushMomentum = false;
        bool LowGravity = false;
        bool GrantCannonAbility = false;
        bool CannonCues = false;
        // The cannon-launched ability while granted, and its handle.
        bool CannonAbilityGranted = false;
        int32_t CannonAbilityHandle = 0;
    };

    // One active gas cloud.
    struct FGasCloud
    {
        FVector Center;
        TWeakObjectPtr<APawn> Instigator;
        float Radius = 0.0f;
        float EndsAt = 0.0f;
        float NextTickAt = 0.0f;
        float Interval = 0.0f;
    };

    // A deployed piece and when its life ends.
    struct FDeployedLifespan
    {
        TWeakObjectPtr<AActor> Actor;
        float ExpiresAt = 0.0f;
    };

    // A latest rethrow activation a client sent.
    struct FRethrowActivation
    {
        TWeakObjectPtr<APlayerState> PlayerState;
        FPredictionKey Key;
        float At = 0.0f;
    };

    // The thrown items of one world and their after-effects. Dictionaries
    // keyed by a pawn or player state are short lists in insertion order.
    struct FProjectileState : FWorldSubsystem
    {
        std::vector<TWeakObjectPtr<AZorvProjectileBase>> Flights;
        std::vector<FPendingAbilityEnd> PendingAbilityEnds;
        std::vector<std::pair<TWeakObjectPtr<APawn>, FHeldProjectile>> HeldProjectiles;
        std::vector<FRethrowActivation> RethrowActivations;
        std::vector<std::pair<TWeakObjectPtr<APlayerState>, FTntCook>> TntCooks;
        std::vector<FDeployedLifespan> Deployed;
        std::vector<FThrownFlight> ThrownFlights;
        int16_t NextCannonPredictionKey = 4096;
        int16_t NextHeldPredictionKey = 8192;
        int16_t NextDancePredictionKey = 1;
        std::vector<FGasCloud> GasClouds;
        // The world's airstrike state, which the grenade effects ask about
        // every tick: found at the first tick and kept, as a world's states
        // live as long as the world.
        ZorvAirstrike::FAirstrikeState* Airstrike = nullptr;
        // The moving bodies the flights of one tick sweep, gathered at its
        // first sweep; forgotten at the tick's start and after anything a
        // flight sets off (an explosion, a first-contact handler), which may
        // move, add or remove one.
        FDynamicBodies::FBodySet Bodies;
        std::optional<float> BodiesGatheredAt;
        const FDynamicBodies::FBodySet& BodiesNow();
        void ForgetBodies() { BodiesGatheredAt.reset(); }

        // The world's settings, read at every use.
        template <typename T>
        const T& Setting(const TSetting<T>& Key) const
        {
            return World->Options[Key];
        }
        float Speed() const { return Setting(ProjectileSettings::Speed); }
        float Lifetime() const { return Setting(ProjectileSettings::Lifetime); }
        float PostThrowEndDelay() const { return Setting(ProjectileSettings::PostThrowEndDelay); }
        float GravityScale() const { return Setting(ProjectileSettings::GravityScale); }
        float ExplosionRadius() const { return Setting(ProjectileSettings::ExplosionRadius); }
        float PlayerDamage() const { return Setting(ProjectileSettings::PlayerDamage); }
        float EnvironmentDamage() const { return Setting(ProjectileSettings::EnvironmentDamage); }
        float Bounciness() const { return Setting(ProjectileSettings::Bounciness); }
        float BounceFriction() const { return Setting(ProjectileSettings::BounceFriction); }
        float KillDelay() const { return Setting(ProjectileSettings::KillDelay); }
        float FuseTime() const { return Setting(ProjectileSettings::FuseTime); }
        float WorldGravity() const { return Setting(ProjectileSettings::WorldGravity); }
        // PROJECTILE_REPLICATE_MOVEMENT exactly "1" or "0", else
        // PROJECTILE_EXACT_PHYSICS (on unless "0").
        bool ReplicateMovement() const;
        bool MeasuredFloorLowers() const { return Setting(ProjectileSettings::MeasuredFloorLowers); }
        float PushMomentumMaxSeconds() const { return Setting(ProjectileSettings::PushMomentumMaxSeconds); }
        float LowGravityMaxSeconds() const { return Setting(ProjectileSettings::LowGravityMaxSeconds); }
        float CapsuleHalfHeight() const;
        bool Regrant() const { return Setting(ProjectileSettings::Regrant); }
        float SpawnReach() const { return Setting(ProjectileSettings::SpawnReach); }
        // Where a throw the client placed starts: where it asked when that
        // lies within SpawnReach of the pawn, else at the pawn.
        FVector ThrowStart(const APawn& Pawn, const FVector& Requested) const;

        float Now() const { return World->TimeSeconds; }
        // The next server-made key of one of the three ranges.
        static FPredictionKey NextKey(int16_t& Counter);
    };

    static FProjectileState& StateOf(UWorld& World) { return World.GetSubsystem<FProjectileState>(); }

    // ---- Spawning and the tick ---------------------------------------------------------

    // Throws the item the pawn's current weapon represents. A start farther
    // than PROJECTILE_SPAWN_REACH from the pawn starts at the pawn.
    static AZorvProjectileBase* SpawnFor(APawn* Pawn, const FVector& Location, const FRotator& Direction,
                                         bool bInvoluntary);
    using FConfigure = std::function<void(AZorvProjectileBase&)>;
    // A grenade fired by a weapon: movement always replicated, nothing
    // consumed, no ability ended.
    static AZorvProjectileBase* LaunchWeaponGrenade(APawn& Pawn, std::string_view ItemName, std::string_view ClassPath,
                                                    const FVector& Location, const FVector& Velocity,
                                                    const FConfigure& Configure, float FuseSeconds);
    // Queues the end of the throw ability of the pawn's current weapon.
    static void EndThrowAbility(APawn& Pawn, float Delay);
    static void Tick(UWorld& World);

    // ---- Flight ------------------------------------------------------------------------

    static void StepFlight(UWorld& World, AZorvProjectileBase& Projectile);
    static void StepFlightExact(UWorld& World, AZorvProjectileBase& Projectile);
    static void StepFlightSimple(UWorld& World, AZorvProjectileBase& Projectile);
    static float CollisionRadius(const UWorld& World);
    static bool EndAtFirstContact(UWorld& World, AZorvProjectileBase& Projectile, const FVector& Point,
                                  const FVector& Normal);
    static bool StickHere(UWorld& World, AZorvProjectileBase& Projectile, const FVector& Normal);
    static void PublishMovement(UWorld& World, AZorvProjectileBase& Projectile);
    static FVector AxisNormal(int32_t Axis, const FVector& Velocity);
    struct FContact
    {
        bool Found = false;
        FVector Point;
        FVector Normal;
        std::string_view Label;
    };
    static FContact Nearest(const FVector& From, const std::array<FContact, 3>& Candidates);
    static float SpeedSquared(const FVector& V) { return V.X * V.X + V.Y * V.Y + V.Z * V.Z; }
    static bool WorldLineBlocked(UWorld& World, const FVector& A, const FVector& B);
    static void LaunchStandIn(APawn& Pawn, std::string_view ItemName, const FVector& Location, const FVector& Velocity,
                              AZorvProjectileBase::FFirstContactHandler Handler, float GravityScale);

    // ---- Dynamite --------------------------------------------------------------------------

    static void OnThrowAbilityActivated(APlayerState& PlayerState, APawn* Pawn, int32_t SpecHandle);
    static void OnAbilityEnded(APlayerState& PlayerState, int32_t SpecHandle);
    static void PutOutTnt(UWorld& World, APlayerState& PlayerState);
    static float TntFuseLeft(UWorld& World, APlayerState* PlayerState);
    // The interaction handler bounds how far the stick may be from the pawn.
    static void TryPickUp(APawn* Pawn, AZorvProjectileBase& Projectile);
    static void OnClientActivatedWithEventData(APlayerState& PlayerState, const FGameplayAbilitySpec& Spec,
                                               const FPredictionKey* Key);
    static bool TryRethrow(APawn* Pawn, const FVector& Location, const FRotator& Direction);
    static void EndHeldAbility(UWorld& World, const FHeldProjectile& Record);
    static void TickHeld(UWorld& World, FProjectileState& State);

    // ---- Explosions ------------------------------------------------------------------------

    static void Explode(UWorld& World, AZorvProjectileBase& Projectile);
    static void Blast(UWorld& World, const FVector& Centre, APawn* Instigator,
                      const std::unordered_set<const AActor*>* Skip, bool bSpareVehicles, float Radius,
                      float PlayerDamage, float EnvironmentDamage);
    static int32_t DamageMapPropsNear(UWorld& World, APawn* Instigator, const FVector& Centre, int32_t MaxCount,
                                      float Radius, float Damage);
    // Whether the blast reaches the actor standing at Location: its gameplay
    // record's reach.
    static bool WithinBlast(const AActor& Actor, const FVector& Location, const FVector& Centre,
                            float RadiusSquared);
    // Hands the blast to every network actor it reaches (but those of Skip),
    // each through its gameplay record's blast steps.
    static void BlastNetworkActors(FBlastImpact& Impact, float RadiusSquared,
                                   const std::unordered_set<const AActor*>* Skip);
    static FHitResult AreaHit(const APawn& Pawn, const FVector& Centre);
    // The instigator pawn's player state, else its controller's.
    static APlayerState* CreditedPlayerState(const APawn* Instigator);

    // ---- Grenade effects -------------------------------------------------------------------

    static void ApplyGrenadeEffect(UWorld& World, AZorvProjectileBase& Projectile, const FVector& Location,
                                   const FGrenadeEffect& Effect, const std::vector<APawn*>& Pawns);
    static void StartServerDance(UWorld& World, APawn& Pawn, std::string_view AbilityPath,
                                 std::string_view MontagePath, std::string_view Reason, float Seconds);
    static void TickGrenadeEffects(UWorld& World, FProjectileState& State, float Now);
    static bool ArmOnHitDelay(UWorld& World, AZorvProjectileBase& Projectile);

    // ---- Pawn launches ---------------------------------------------------------------------

    static void LaunchByTrap(UWorld& World, APawn& Pawn, const FVector& Velocity, bool bPushMomentum, bool bLowGravity,
                             uint8_t CorrectionMode);
    static void LaunchFromCannon(UWorld& World, APawn& Pawn, const FVector& Velocity);
    static void SendLowGravityCues(UWorld& World, APawn& Pawn);
    static void WatchFlight(UWorld& World, APawn& Pawn, bool bClearPushMomentum, bool bLowGravity,
                            std::optional<int32_t> CannonEffect, bool bGrantCannonAbility, bool bCannonCues);
    static void TickLowGravity(UWorld& World, FProjectileState& State, float Now);
    static void EndFlight(UWorld& World, const FThrownFlight& Watch, std::string_view Reason);
    static bool AddCannonLoopingCue(UWorld& World, APawn& Pawn);
    static void EndCannonCues(UWorld& World, APawn& Pawn);
    static std::pair<bool, int32_t> GrantCannonLaunchedAbility(UWorld& World, APawn& Pawn);
    static std::optional<int32_t> ApplyCannonLaunchedEffect(UWorld& World, APawn& Pawn);
    static void RemoveCannonLaunchedEffect(UWorld& World, APawn& Pawn, std::optional<int32_t> Effect,
                                           std::optional<std::string_view> Reason);
    static void EndLowGravity(UWorld& World, APawn& Pawn, std::string_view Reason);
    static void SendCueToEveryone(UWorld& World, AActor& Actor, std::string_view CueTag);
    // The reliable cue-added multicast on every channel of the actor.
    static void MulticastCueAdded(UWorld& World, AActor& Actor, std::string_view CueTag);

    // ---- Deployables -----------------------------------------------------------------------

    // The item's first piece, or null when nothing was deployed: the strike
    // a marker calls keeps it, to spare it.
    static AActor* Deploy(UWorld& World, AZorvProjectileBase& Projectile, const FVector& Location);
    static AActor* DeployOne(UWorld& World, AZorvProjectileBase& Projectile, const FVector& Location,
                             const FDeployed& Piece);
    static void ReapDeployed(FProjectileState& State, float Now);

    // ---- Smash-through ---------------------------------------------------------------------

    static void SmashThroughBuildings(UWorld& World, const FVector& Centre, APawn& Pawn, float Distance);
    static int32_t SmashThroughMapProps(UWorld& World, APawn& Pawn, const FVector& From, const FVector& To);
    static float DistanceToSegment(const FVector& P, const FVector& A, const FVector& B);

    // ---- Fixed texts -----------------------------------------------------------------------

    static constexpr std::string_view ExplosionDamageEffect =
        "/Game/Orvane/Items/Consumables/Grenade/GE_Orvane_Explosion_Damage.Default__GE_Orvane_Explosion_Damage_C";
    static constexpr std::string_view StandInClass =
        "/Game/Orvane/Items/Consumables/Grenade/B_Prj_Orvane_Grenade_Base.B_Prj_Orvane_Grenade_Base_C";
    static constexpr std::string_view TntItem = "Orvane_TNT";
};

} // namespace vorel
