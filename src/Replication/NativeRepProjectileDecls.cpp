// The projectile and its towing-hook, exploding-arrow and dynamite forms:
// their own entries in the client's handle order and the value source of
// every modelled entry.
#include "Replication/NativeRepDecl.h"

#include "Game/Weapons/ZorvProjectileBase.h"

namespace vorel::RepDecl
{

namespace
{

using K = ERepPropertyKind;
using R = ERepDeclRow;

constexpr FRepDeclRow ProjectilePropsRows[] = {
    {16, "bHasExploded", K::Bool, 0, R::Modelled},
    {17, "bIsBeingKilled", K::Bool, 0, R::Modelled},
    {18, "SpawnContext.Team", K::Bool, 0, R::Placeholder},
    {19, "SpawnContext.Tags", K::Bool, 0, R::Placeholder},
    {20, "ReplicatedMaxSpeed", K::Float, 0, R::Modelled},
    {21, "GravityScale", K::Float, 0, R::Modelled},
    {22, "ChargePercent", K::Float, 0, R::Placeholder},
    {23, "SimulationStoppingHit", K::HitResult, 0, R::Modelled},
    {24, "ResumeSimulationCount", K::Int, 0, R::Modelled},
    {25, "CurrentSkyTube", K::Bool, 0, R::Placeholder},
};
constexpr FRepDeclRow TowhookProjectilePropsRows[] = {
    {26, "AttachedInfo.Hit", K::Bool, 0, R::Placeholder},
    {27, "AttachedInfo.AttachedToActor", K::Bool, 0, R::Placeholder},
    {28, "AttachedInfo.AttachOffset", K::Bool, 0, R::Placeholder},
    {29, "AttachedInfo.VelocityNormalized", K::Bool, 0, R::Placeholder},
    {30, "AttachedInfo.NarrowPlacementAgainstVelocityThreshold", K::Float, 0, R::Placeholder},
    {31, "AttachedInfo.StickyOffsetFromPhysicsMesh", K::Float, 0, R::Placeholder},
    {32, "AttachedInfo.StickyOffsetFromBoneCenter", K::Float, 0, R::Placeholder},
    {33, "OwningVehicle", K::ObjectRef, 0, R::Modelled},
};
constexpr FRepDeclRow ExplodingArrowPropsRows[] = {
    {26, "FireStartLoc", K::Bool, 0, R::Placeholder},
    {27, "PawnHitResult", K::HitResult, 0, R::Placeholder},
    {28, "HitRotation", K::Rotator, 0, R::Modelled},
    {29, "HitLocation", K::Vector, 0, R::Modelled},
    {30, "HitPlayer", K::Bool, 0, R::Modelled},
};
constexpr FRepDeclRow TntProjectilePropsRows[] = {
    {26, "DetonationTime", K::Float, 0, R::Modelled},
    {27, "bSimulationRunning", K::Bool, 0, R::Placeholder},
};

const FRepDeclSource ProjectilePropsSources[] = {
    VOREL_REP_BYTE("bHasExploded", AZorvProjectileBase, Self.bHasExploded),
    VOREL_REP_BYTE("bIsBeingKilled", AZorvProjectileBase, Self.bIsBeingKilled),
    VOREL_REP_FLOAT("ReplicatedMaxSpeed", AZorvProjectileBase, Self.ReplicatedMaxSpeed),
    VOREL_REP_FLOAT("GravityScale", AZorvProjectileBase, Self.GravityScale),
    // An empty hit while nothing stopped the projectile.
    VOREL_REP_SOURCE("SimulationStoppingHit", GetHitResultValue, AZorvProjectileBase,
                     Self.SimulationStoppingHit.value_or(FHitResult{})),
    VOREL_REP_INT("ResumeSimulationCount", AZorvProjectileBase, Self.ResumeSimulationCount),
};

const FRepDeclSource TowhookProjectilePropsSources[] = {
    VOREL_REP_OBJECT("OwningVehicle", AZorvProjectileBase, Self.OwningVehicle.Get()),
};

const FRepDeclSource ExplodingArrowPropsSources[] = {
    VOREL_REP_ROTATOR("HitRotation", AZorvProjectileBase, Self.HitRotation),
    // The origin until the arrow hits.
    VOREL_REP_VECTOR("HitLocation", AZorvProjectileBase, Self.HitLocation.value_or(FVector{})),
    VOREL_REP_BYTE("HitPlayer", AZorvProjectileBase, Self.HitPlayer),
};

const FRepDeclSource TntProjectilePropsSources[] = {
    VOREL_REP_FLOAT("DetonationTime", AZorvProjectileBase, Self.DetonationTime),
};

} // namespace

std::vector<FRepPropertyDef> ProjectileOwn()
{
    return BuildRepDeclList("ProjectileProps", 16, ProjectilePropsRows, ProjectilePropsSources);
}

std::vector<FRepPropertyDef> TowhookProjectileOwn()
{
    return BuildRepDeclList("TowhookProjectileProps", 26, TowhookProjectilePropsRows, TowhookProjectilePropsSources);
}

std::vector<FRepPropertyDef> ExplodingArrowOwn()
{
    return BuildRepDeclList("ExplodingArrowProps", 26, ExplodingArrowPropsRows, ExplodingArrowPropsSources);
}

std::vector<FRepPropertyDef> TntProjectileOwn()
{
    return BuildRepDeclList("TntProjectileProps", 26, TntProjectilePropsRows, TntProjectilePropsSources);
}

} // namespace vorel::RepDecl
