// What the fiends and their rifts do in the match's gameplay: the damage a
// shot or a blast does them, how near a blast must come to a rift's tall
// body, and the bodies the sweeps meet.

#include "Game/Ai/ZorvRaduri.h"
#include "Game/Ai/ZorvRaduriPawn.h"
#include "Game/Ai/ZorvRaduriRift.h"
#include "Game/Weapons/BlastImpact.h"
#include "Game/Weapons/ShotImpact.h"
#include "Game/Weapons/Shots.h"
#include "Physics/DynamicBodies.h"
#include "Physics/HitResult.h"
#include "World/GameplayRecord.h"

#include <algorithm>
#include <cmath>

namespace vorel
{

namespace
{

// ---- The rift ---------------------------------------------------------------------------

bool RiftTakesShot(FShotImpact& Shot, AActor& Struck)
{
    ZorvRaduri::DamageRift(static_cast<AZorvRaduriRift&>(Struck), ZorvShots::DamageFor(Shot.Hit, Shot.ShooterState),
                           Shot.ShooterState, &Shot.Hit);
    return true;
}

bool RiftTakesBlast(FBlastImpact& Blast, AActor& Actor)
{
    if (Blast.EnvironmentDamage > 0.0f)
    {
        ZorvRaduri::DamageRift(static_cast<AZorvRaduriRift&>(Actor), Blast.EnvironmentHitPoints, Blast.Credited,
                               nullptr);
        ++Blast.BuildingsHit;
    }
    return true;
}

// A rift is reached where its tall body comes nearest the centre.
bool RiftWithinBlast(const AActor&, const FVector& Location, const FVector& Centre, float RadiusSquared)
{
    const auto [Bottom, Top] = FDynamicBodies::RiftSpan(Location);
    const float Vertical = Centre.Z < Bottom ? Bottom - Centre.Z : (Centre.Z > Top ? Centre.Z - Top : 0.0f);
    const float Dx = Centre.X - Location.X;
    const float Dy = Centre.Y - Location.Y;
    const float Horizontal = std::max(0.0f, std::sqrt(Dx * Dx + Dy * Dy) - FDynamicBodies::RiftRadius);
    return Horizontal * Horizontal + Vertical * Vertical <= RadiusSquared;
}

EBodyVerdict RiftBody(const AActor& Actor, const FBodyQuery&, FBodyCapsule& Out)
{
    if (static_cast<const AZorvRaduriRift&>(Actor).bDestroyed) return EBodyVerdict::None;
    Out = {nullptr,
           {},
           "a rift",
           FDynamicBodies::RiftRadius,
           FDynamicBodies::RiftHalfHeight,
           FVector{Actor.Location.X, Actor.Location.Y, Actor.Location.Z + FDynamicBodies::RiftLift}};
    return EBodyVerdict::Body;
}

// ---- The fiend --------------------------------------------------------------------------

bool FiendTakesShot(FShotImpact& Shot, AActor& Struck)
{
    bool bCritical = false;
    float Impact = 0.0f;
    const float Damage = ZorvShots::PawnHitDamage(Shot.ShooterState, Shot.Hit, bCritical, Impact);
    // A swing is never a critical and always melee.
    const bool bMelee = Shot.bSwing || (Shot.ShooterState != nullptr && ZorvShots::IsMeleeHeld(Shot.ShooterState));
    ZorvRaduri::TakeHit(static_cast<AZorvRaduriPawn&>(Struck), Shot.ShooterState, Shot.Hit,
                        !Shot.bSwing && bCritical, bMelee, Damage, Impact);
    return true;
}

// Without player damage the fiend takes the blast as the pawn it is.
bool FiendTakesBlast(FBlastImpact& Blast, AActor& Actor)
{
    if (!(Blast.PlayerDamage > 0.0f)) return false;
    ZorvRaduri::TakeExplosion(static_cast<AZorvRaduriPawn&>(Actor), Blast.Credited, Blast.PlayerDamage);
    ++Blast.PawnsHit;
    return true;
}

// A living fiend has the body of its profile; a dead one is swept like any
// other pawn.
EBodyVerdict FiendBody(const AActor& Actor, const FBodyQuery&, FBodyCapsule& Out)
{
    const auto& Fiend = static_cast<const AZorvRaduriPawn&>(Actor);
    if (Fiend.bDead) return EBodyVerdict::Pass;
    Out = {nullptr, {}, "a fiend", Fiend.Profile.Radius, Fiend.Profile.HalfHeight, Actor.Location};
    return EBodyVerdict::Body;
}

// Blast 100 (a rift, ahead of every structure) and 400 (what a class does,
// after the shield); shot 300, after the player builds; body 100.
const FGameplayRecordRegistrar RiftRecord(GameplayRecordDecl<AZorvRaduriRift, ABuildingActor>({
    .Shot = {300, &RiftTakesShot},
    .Blast = {100, &RiftTakesBlast},
    .BlastReach = &RiftWithinBlast,
    .Body = {100, &RiftBody},
}));
const FGameplayRecordRegistrar FiendRecord(GameplayRecordDecl<AZorvRaduriPawn, APawn>({
    .Shot = {300, &FiendTakesShot},
    .Blast = {400, &FiendTakesBlast},
    .Body = {100, &FiendBody},
}));

} // namespace

} // namespace vorel
