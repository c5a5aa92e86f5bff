#pragma once

// A client's reports of what its shots, swings and throws hit, and what the
// server makes of them: every reported hit sorted by what it struck and
// handed to damage and harvesting, then the held weapon's ammunition, cue and
// reload, and the pickaxe's own search for a player in front of it
// (ShotReports.cpp); how much a hit does and to whom (ShotDamage.cpp); and
// the ammunition spent and the resources a harvesting hit gives
// (ShotAmmoAndHarvest.cpp).

#include "Abilities/DamageSystem.h"
#include "Core/ConcurrentCaseFoldSet.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vorel
{

class AActor;
class ABuildingActor;
class APawn;
class APlayerState;
class AZorvWeapon;
class UNetDriver;
struct FGameplayAbilitySpec;
struct FGameplayAbilityTargetDataHandle;
struct FHitResult;
struct FPredictionKey;
struct FWeaponStats;

class ZorvShots
{
public:
    // A grant handle as a client sent it: an int32 value, or nothing.
    using FHandleArg = std::optional<int32_t>;

    // ---- Reports ----------------------------------------------------------------------------

    // The target data of both target-data commands: hits first, then the
    // montage, ammunition, cue and reload of the held weapon.
    static void OnShotReported(AActor& Actor, FHandleArg Handle, const FGameplayAbilityTargetDataHandle* TargetData,
                               std::string_view Source, const FPredictionKey* Key);
    static void ReportTargetData(AActor& Shooter, const FGameplayAbilityTargetDataHandle* TargetData,
                                 std::string_view Source, bool bFromThrow);
    // A deferred projectile's hit, on its arrival; the server's own.
    static void ApplyArrivedHit(AActor& Shooter, const FHitResult& Hit);
    static bool IsThrowAbility(AActor& Actor, FHandleArg Handle);
    static void SendShotCue(APawn& Pawn, AZorvWeapon& Weapon, const FGameplayAbilityTargetDataHandle* TargetData);
    static void MeleeSweepPlayers(AActor& Shooter, APawn& Pawn);

    // ---- Damage -----------------------------------------------------------------------------

    static void DamagePlayer(APlayerState* Shooter, APawn& Victim, const FHitResult& Hit);
    static void ApplyPlayerShot(APlayerState* Shooter, APawn& Victim, std::span<const FHitResult* const> Hits);
    static float PawnHitDamage(APlayerState* Shooter, const FHitResult& Hit, bool& bCritical, float& Impact);
    static int32_t DamageFor(const FHitResult& Hit, APlayerState* Shooter);
    static float ShotDistance(const FHitResult& Hit);
    static bool IsCriticalHit(const FHitResult& Hit);
    static bool IsWeakSpotHit(const FHitResult& Hit);
    static EDeathCause DeathCauseFor(const AZorvWeapon* Weapon);
    static void NonPlayerHitCue(AActor* Shooter, const FHitResult& Hit, AActor* Victim, bool bFatal, float Magnitude);
    static bool DestructibleSceneryEnabled(const AActor& Actor);
    static bool DamageLevelActor(AActor* Shooter, const FHitResult& Hit, ABuildingActor*& OutLevelActor);
    static void RegisterContainerFromHit(UNetDriver& Driver, std::string_view Path);
    static bool IsMeleeHeld(const APlayerState* Shooter);
    // The arithmetic of a stats row at a hit's reported distance: a player
    // hit's damage (times the critical multiplier on a head), and a structure
    // hit's (doubled on the weak spot when the row has one), made whole with
    // halves to even.
    static float PlayerDamageOf(const FWeaponStats& Stats, const FHitResult& Hit, bool bCritical);
    static int32_t StructureDamageOf(const FWeaponStats& Stats, const FHitResult& Hit);
    // The one call that damages a player build (structural support's entry).
    static void ApplyStructureDamage(ABuildingActor& Building, int32_t Amount);
    // Weapons already warned about for missing stats (only added to; bounded
    // by the weapons the content names).
    static FConcurrentCaseFoldSet& WarnedUnknownWeapons();

    // ---- Ammunition and harvesting ----------------------------------------------------------

    // The rounds one activation takes from the magazine (AmmoCost made whole,
    // halves to even; 1 without a row), and what one reported shot takes from
    // the reserve (AmmoCost truncated, at least 1).
    static int32_t ActivationAmmoCost(const FWeaponStats* Stats);
    static int32_t ReserveAmmoCost(const FWeaponStats* Stats);
    static void SpendAmmoForShot(APlayerState& PlayerState, const FGameplayAbilitySpec& Spec);
    static bool TryReloadForSpec(APlayerState& PlayerState, int32_t Handle, const FPredictionKey* Key);
    static void ConsumeAmmo(APawn& Pawn, AZorvWeapon& Weapon);
    static void ConsumeReserveAmmo(APawn& Pawn, AZorvWeapon& Weapon);
    static bool IsHarvestingHit(const APlayerState& Shooter);
    static void Harvest(AActor* Shooter, const FHitResult& Hit, bool bDestroyed, ABuildingActor* LevelActor);
    static uint8_t ResourceTypeForItemPath(std::string_view Path);
    static void ReportHarvestedScenery(AActor& Shooter, AActor& Struck, uint8_t ResourceType, int32_t Amount,
                                       bool bDestroyed, bool bWeakSpot);
};

} // namespace vorel
