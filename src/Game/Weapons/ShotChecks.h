#pragma once

#include "Core/Vector.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace vorel
{

class AActor;
class APawn;
class AZorvWeapon;
class UWorld;
struct FGameplayAbilityTargetDataHandle;
struct FHitResult;

// What the server checks of a player's shot report before it believes it:
// what it can see for itself. The report must come under one of the held
// weapon's own abilities, no faster than the weapon fires and with no more
// hits than one shot of it makes; a hit on a player must lie where the server
// had that player lately, and no wall, build or terrain the server knows may
// stand between the hit's trace start and its impact. A refused hit is left
// out of the report (counted on the shooter's connection, logged within its
// budget); the rest of the report goes on as before.
class ZorvShotChecks
{
public:
    // A shot whose hits are spread (a shotgun's pellets) reports up to this
    // many hits; the stats rows carry no pellet count.
    static constexpr int32_t SpreadPellets = 10;
    // Shot reports a weapon may send at once beyond its rate: reports that
    // a connection held back arrive together.
    static constexpr float ReportBurst = 4.0f;
    // How far a struck player's surface lies from where the server has it:
    // the capsule's half height, with room for a crouch, a slope and the
    // quantisation of its moves.
    static constexpr float VictimReach = 150.0f;
    // How far short of the impact point the line of sight is traced: the
    // struck thing itself (a wall's face, a pawn against a wall) stands there.
    static constexpr float ImpactMargin = 30.0f;

    // Hits one shot of the weapon makes: a shotgun's spread, else the stats
    // row's shot count (at least one). A weapon without a row may spread.
    static int32_t PelletsPerShot(const AZorvWeapon& Weapon);
    // Shot reports per second the weapon's kind may send, with room to spare.
    static float ReportsPerSecond(const AZorvWeapon& Weapon);
    // Whether the weapon's rate allows one more report at Now; one that does
    // is counted.
    static bool TakeReport(AZorvWeapon& Weapon, float Now);

    // Whether Point lies within VictimReach of the victim's path over the
    // last Rewind seconds before Now (its place now included).
    static bool IsNearVictim(const APawn& Victim, const FVector& Point, float Now, float Rewind);
    // Whether no static geometry of the world (the map, the terrain, player
    // builds, shut doors) stands between From and ImpactMargin short of To.
    static bool IsLineClear(UWorld& World, const FVector& From, const FVector& To);

    // The report as the weapon checks allow it: true with Checked left empty
    // when it stands as sent; true with Checked set to what remains when
    // some hits were refused; false when none of its hits may be applied.
    // A throw is not checked (its projectile's explosion does the damage),
    // nor is a report on anything but a player state.
    static bool AdmitReport(AActor& Receiver, std::optional<int32_t> Handle,
                            const FGameplayAbilityTargetDataHandle* TargetData, std::string_view Source,
                            std::optional<FGameplayAbilityTargetDataHandle>& Checked);
    // The same for the hits applied at once: each hit on a player where the
    // server had that player, and each hit on a player or a player build in
    // sight of its trace start.
    static void AdmitHits(AActor& Receiver, const FGameplayAbilityTargetDataHandle*& TargetData,
                          std::string_view Source, std::optional<FGameplayAbilityTargetDataHandle>& Checked);
};

} // namespace vorel
