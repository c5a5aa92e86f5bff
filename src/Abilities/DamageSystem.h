#pragma once

// stand-in: subsystem 10 (abilities, health and damage)

#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vorel
{

class AActor;
class APawn;
class APlayerController;
class APlayerState;
class UWorld;
struct FHitResult;

// Why a player took damage or died.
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
    Unspecified = 48,
};

// The damage rules. What the world needs of them today: applying an amount
// to a player's health set, eliminating a player, and the per-tick death
// handling that follows an elimination.
class ZorvDamageSystem
{
public:
    // An elimination waiting for its report on the next damage tick.
    struct FEliminationReport
    {
        TWeakObjectPtr<APlayerController> Controller;
        std::optional<FVector> PlaceOfDeath;
        float RespawnTime = 0.0f;
        bool bRespawn = false;
    };
    struct FDamageState : FWorldSubsystem
    {
        std::vector<FEliminationReport> Reports;
        // WEAPON_DAMAGE of the world: the flat damage of a hit by a weapon
        // without stats.
        float WeaponDamage() const;
    };

    // Nothing for amounts not above 0, for a victim without a health set and
    // for a dead one; causes after FallDamage take the shield first. A hit
    // that empties the health eliminates the victim. Returns the damage dealt.
    static float ApplyDamage(APlayerState* Victim, EDeathCause Cause, APlayerState* Instigator, float Amount);
    // A hit by a player: the same, then the attacker's hit cue on the victim
    // (critical and fatal flags as dealt). AreaEffect names the effect of an
    // area hit (none here).
    static float ApplyDamage(APlayerState* Victim, EDeathCause Cause, APlayerState* Instigator, const FHitResult* Hit,
                             bool bCritical, std::optional<std::string_view> AreaEffect, float Amount);
    // The hit marker the attacker's client shows: NetMulticast_Orvane_
    // BatchedDamageCues on the attacker pawn's channel of every connection
    // that has one. Nothing without a net driver, for a magnitude not above
    // 0, or with ATTACKER_DAMAGE_CUE "0". FlagOverride replaces flag 7 (on
    // unless the attacker holds the pickaxe). True when any was sent.
    static bool SendHitCue(APawn& Attacker, const FVector& Location, const FVector& Normal, APawn* VictimPawn,
                           AActor* VictimActor, bool bFatal, bool bCriticalOrWeakSpot, bool bShield, float Magnitude,
                           bool bExtraFlag, std::optional<bool> FlagOverride);
    // Eliminates the player once: the eliminated flag, the respawn decision
    // (a player who will not come back is no longer marked alive), the
    // report for the next tick and the victory check.
    static void Kill(APlayerState* Victim, EDeathCause Cause, APlayerState* Killer);
    // Reports the eliminations: the dead pawn goes, and the player either
    // waits for the respawn or spectates.
    static void Tick(UWorld& World, float Now);
    // The health debug ramp; not part of the server yet.
    static void DebugRamp(UWorld&, float) {}
    // The player watches the match without a pawn.
    static void BeginSpectating(UWorld& World, APlayerController& Controller, float Now);
};

} // namespace vorel
