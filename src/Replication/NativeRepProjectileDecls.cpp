// The projectile and its towing-hook, exploding-arrow and dynamite forms:
// their own entries in the client's handle order and the value source of
// every modelled entry.
#include "Channels/Actor/ActorChannelSettings.h"
#include "Replication/NativeRepDecl.h"

#include "Channels/Actor/ReplicatedPropertySet.h"
#include "Core/ErederIzuravi.h"
#include "Game/Weapons/ZorvProjectileBase.h"
#include "Replication/InitialSetGroups.h"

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


const FRepLayout& ProjectileLayout(const AActor& Actor)
{
    static const FRepLayout& Plain = NativeRepLayouts::Tables().Layout("Projectile");
    static const FRepLayout& Towhook = NativeRepLayouts::Tables().Layout("TowhookProjectile");
    static const FRepLayout& ExplodingArrow = NativeRepLayouts::Tables().Layout("ExplodingArrow");
    static const FRepLayout& Tnt = NativeRepLayouts::Tables().Layout("TntProjectile");
    const auto& Projectile = static_cast<const AZorvProjectileBase&>(Actor);
    if (Projectile.OwningVehicle.IsValid()) return Towhook;
    if (Projectile.IsExplodingArrow()) return ExplodingArrow;
    if (Projectile.IsTnt()) return Tnt;
    return Plain;
}

void ProjectileInitialSet(FReplicatedPropertySet& Set, const AActor& Actor)
{
    const auto& Projectile = static_cast<const AZorvProjectileBase&>(Actor);
    Set.AddAll("RemoteRole", "Role", "Owner", "Instigator", "bHasExploded", "bIsBeingKilled");
    const RErederIzuravi& Settings = Projectile.WorldOptions();
    const std::optional<bool> Movement = Settings[ActorChannelSettings::ProjectileReplicateMovement];
    if (Movement.value_or(Settings[ActorChannelSettings::ProjectileExactPhysics])) InitialSetGroups::MovementPair(Set);
    // A speed or gravity of its own, and its movement when it replicates it.
    if (Projectile.ReplicatedMaxSpeed > 0.0f) Set.Add("ReplicatedMaxSpeed");
    if (Projectile.GravityScale != 0.0f) Set.Add("GravityScale");
    if (Projectile.ReplicatesMovement()) InitialSetGroups::MovementPair(Set);
    if (Projectile.OwningVehicle.IsValid())
    {
        Set.AddAll("OwningVehicle", "SimulationStoppingHit");
        InitialSetGroups::PawnAttachment(Set, Projectile);
    }
    else if (Projectile.IsTnt())
    {
        Set.Add("DetonationTime");
        if (Projectile.ResumeSimulationCount > 0) Set.Add("ResumeSimulationCount");
    }
    else if (Projectile.IsExplodingArrow() && Projectile.HitLocation)
    {
        Set.AddAll("HitRotation", "HitLocation", "HitPlayer");
    }
}

} // namespace

void DeclareProjectiles(FRepDeclBuilder& B)
{
    const auto& Projectile = B.Join("ProjectileProps", B.List("ActorProps"),
                                    BuildRepDeclList("ProjectileProps", 16, ProjectilePropsRows,
                                                     ProjectilePropsSources));
    const auto& Towhook =
        B.Join("TowhookProjectileProps", Projectile,
               BuildRepDeclList("TowhookProjectileProps", 26, TowhookProjectilePropsRows,
                                TowhookProjectilePropsSources));
    const auto& ExplodingArrow =
        B.Join("ExplodingArrowProps", Projectile,
               BuildRepDeclList("ExplodingArrowProps", 26, ExplodingArrowPropsRows, ExplodingArrowPropsSources));
    const auto& Tnt = B.Join("TntProjectileProps", Projectile,
                             BuildRepDeclList("TntProjectileProps", 26, TntProjectilePropsRows,
                                              TntProjectilePropsSources));
    B.Layout("Projectile", Projectile, 25);
    B.Layout("TowhookProjectile", Towhook, 33);
    B.Layout("ExplodingArrow", ExplodingArrow, 30);
    B.Layout("TntProjectile", Tnt, 27);
    B.Class(ReplicatedClassDecl<AZorvProjectileBase, AActor>(
        {.PickLayout = &ProjectileLayout, .InitialSet = &ProjectileInitialSet}));
}

} // namespace vorel::RepDecl
