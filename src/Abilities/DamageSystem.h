#pragma once

#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorel
{

class AActor;
class APawn;
class APlayerController;
class APlayerState;
class UChannel;
class UNetConnection;
class UObject;
class UWorld;
struct FHitResult;

// What caused damage or an elimination. Stored in the player state's
// DeathInfo (enumeration maximum 49); values without a member are kept and
// print as their number. Only OutsideSafeZone and FallDamage change what
// damage does: they bypass the shield.
enum class EDeathCause : uint8_t
{
    OutsideSafeZone = 0,
    FallDamage = 1,
    Pistol = 2,
    Shotgun = 3,
    Rifle = 4,
    SMG = 5,
    Sniper = 6,
    Melee = 8,
    Grenade = 10,
    C4 = 11,
    GrenadeLauncher = 12,
    RocketLauncher = 13,
    Trap = 16,
    BasicFiend = 38,
    RangedFiend = 40,
    BasicBrute = 41,
    Unspecified = 48,
};

// The member name, or the number for a value without one.
std::string DeathCauseName(EDeathCause Cause);

// The one way a player's health and shield change through damage, the common
// way they change through healing, and the elimination with everything that
// follows it: the report to the victim's client once its channels are open,
// the body's fate one linger later, and then the respawn or spectating.
// Everything runs on the world's tick thread except the heal-cue time table,
// which every world shares.
class ZorvDamageSystem
{
public:
    // An elimination whose report or body handling is still to come.
    struct FPendingDeath
    {
        TWeakObjectPtr<APlayerController> Controller;
        TWeakObjectPtr<APawn> Pawn;
        TWeakObjectPtr<APawn> KillerPawn;
        TWeakObjectPtr<APlayerState> Killer;
        // NaN until the report went out.
        float ReportedAt = 0.0f;
        std::optional<float> RespawnAt;
        std::optional<FVector> DiedAt;
        // When the report first found the victim's channel open: the wait for
        // the killer to become known to the victim's client is bounded from
        // here.
        std::optional<float> ReadyAt;

        // Two NaN times count as equal.
        bool operator==(const FPendingDeath& Other) const;
        std::string ToString() const;
    };

    // A player who watches other players after death (or after joining late).
    struct FDeathSpectator
    {
        TWeakObjectPtr<APlayerController> Controller;
        TWeakObjectPtr<APawn> PreferredTarget;
        TWeakObjectPtr<APawn> CurrentTarget;
        float NextCheckAt = 0.0f;
    };

    struct FDamageState : FWorldSubsystem
    {
        std::vector<FPendingDeath> PendingDeaths;
        std::vector<FDeathSpectator> Spectators;
        float NextDebugRampAt = 0.0f;
        // Current of the next server key of the death ability; wraps from
        // 32,767 back to 1, never to a negative or zero key.
        int16_t NextDeathAbilityKey = 1;
        bool NudgeUp = true;

        // WEAPON_DAMAGE (20).
        float WeaponDamage() const;
        // The asset of DAMAGE_EFFECT, or of the storm damage effect.
        UObject* DamageEffectDef() const;
        // DEATH_LINGER_SECONDS (0.01).
        float LingerSeconds() const;
    };

    // ---- Damage and healing -------------------------------------------------

    // Deals Amount to the victim: the shield first unless the cause is the
    // storm or a fall, then health, with the warm-up floor, the cues and the
    // elimination when health reaches 0. Hit (the impact, for the attacker's
    // hit cue) and AreaEffectPath (the area cue's effect) may be absent.
    // Returns the damage dealt, shield part plus health part.
    static float ApplyDamage(APlayerState* Victim, EDeathCause Cause, APlayerState* Instigator, const FHitResult* Hit,
                             bool bCritical, std::optional<std::string_view> AreaEffectPath, float Amount);
    // Adds each positive amount up to its maximum; sends no cue.
    static void Heal(APlayerState* PlayerState, float HealthAmount, float ShieldAmount);
    // The heal cues, at most one per kind per second per player.
    static void SendHealCues(APlayerState* PlayerState, bool bHealthHealed, bool bShieldHealed);
    // The hit marker and damage number, on every connection that sees the
    // attacker. True when it was sent at least once.
    static bool SendHitCue(APawn* Attacker, const FVector& Location, const FVector& Normal, APawn* Victim,
                           AActor* NonPlayerActor, bool bFatal, bool bCritical, bool bShieldHit, float Magnitude,
                           bool bShieldDestroyed, std::optional<bool> WeaponFlag);
    // The victim's own cues, to the victim's client alone.
    static void SendDamageCue(APlayerState* Victim, bool bShieldHit, bool bShieldDestroyed, bool bWeaponFlag,
                              bool bFatal, bool bNotStorm, bool bHitCueSent, float Magnitude);
    // The area effect's cue on every connection that sees the victim.
    static bool SendAreaDamageCue(APawn* Victim, APlayerState* Instigator, std::string_view EffectPath,
                                  float Magnitude);
    // The health-change cue on that channel alone.
    static void SendHealthChangeCue(UChannel& Channel, float Magnitude);
    // HEALTH_DEBUG_RAMP: moves every player's health so a client's bar can be watched.
    static void DebugRamp(UWorld& World, float Now);

    // The heal-cue times of every player state of the process, shared by
    // all worlds: index 0 the last health heal cue, 1 the last shield heal
    // cue, both minus infinity in a new entry. An entry holds no player state
    // alive; entries of player states that are gone are dropped as the table
    // grows.
    struct HealCueTimes
    {
        // Under the entry's lock: each wanted kind whose last cue is at least
        // a second before Now gets Now as its time. Returns the kinds stamped.
        static std::array<bool, 2> Stamp(const APlayerState& PlayerState, std::array<bool, 2> Wanted, float Now);
        // The entry's times, if it has one.
        static std::optional<std::array<float, 2>> Find(const APlayerState& PlayerState);
        // Entries held, live or not yet dropped.
        static size_t Size();
    };

    // ---- Eliminations -------------------------------------------------------

    // Eliminates the player once until a respawn clears the mark.
    static void Kill(APlayerState* Victim, EDeathCause Cause, APlayerState* Killer);
    // The pending deaths, from the last: reports once the channels are open,
    // the aftermath one linger later; and the spectators first.
    static void Tick(UWorld& World, float Now);
    // A late joiner watches the match from Now on.
    static void BeginSpectating(UWorld& World, APlayerController& Controller, float Now);
    static void TickSpectating(UWorld& World, FDamageState& State, float Now);
    static void ActivateDeathAbility(UWorld& World, APlayerController& Controller);
    static bool IsSpectatable(const APawn* Pawn, const APlayerController* Viewer);
    static APawn* NearestLivingPawn(UWorld& World, const APlayerController* Viewer,
                                    const std::optional<FVector>& Reference);
    static float DistanceBetween(const APawn* A, const APawn* B);

private:
    static void Report(UWorld& World, FDamageState& State, size_t Index, UNetConnection& Connection, float Now);
    static void Aftermath(UWorld& World, FDamageState& State, const FPendingDeath& Entry, UNetConnection& Connection,
                          float Now);
};

} // namespace vorel
