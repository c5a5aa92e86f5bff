#include "Game/Weapons/WeaponProjectiles.h"

#include "Physics/HitResult.h"

namespace vorel
{

// Exploding arrows, grappling hooks and rope locks. Until they are built,
// these shots launch nothing and the passes have nothing to do.

void ZorvWeaponProjectiles::LaunchStickyArrow(UWorld&, APawn&, std::string_view, const FProfile&,
                                              const FWeaponStats&, const FVector&, const FVector&, const FHitResult&)
{
}

void ZorvWeaponProjectiles::ClampHookRange(const FProfile&, const FVector&, FVector&, FHitResult&) {}

void ZorvWeaponProjectiles::LaunchHook(UWorld&, APawn&, std::string_view, const FProfile&, const FVector&,
                                       const FVector&, const FHitResult&)
{
}

bool ZorvWeaponProjectiles::StuckArrowArrived(UWorld&, APawn*, const FWeaponStats&, const FVector&, const FVector&,
                                              AZorvProjectileBase&, const FHitResult&)
{
    return true;
}

bool ZorvWeaponProjectiles::HookArrived(UWorld&, APawn*, AZorvWeapon*, AZorvProjectileBase&, const FHitResult&,
                                        const FProfile&)
{
    return true;
}

void ZorvWeaponProjectiles::SpendHookCharge(APawn&, AZorvWeapon*) {}
void ZorvWeaponProjectiles::ApplyRopeLock(UWorld&, APawn&, float) {}
bool ZorvWeaponProjectiles::HasRopeLock(UWorld&, const APawn&) { return false; }
void ZorvWeaponProjectiles::ReleaseRopeLock(UWorld&, APawn&, float) {}

void ZorvWeaponProjectiles::TickStuckArrows(UWorld&, FWeaponProjectileState&) {}
void ZorvWeaponProjectiles::TickRopeLocks(UWorld&, FWeaponProjectileState&) {}
void ZorvWeaponProjectiles::TickGrapnelHooks(UWorld&, FWeaponProjectileState&) {}
void ZorvWeaponProjectiles::TickGrapnelLaunches(UWorld&, FWeaponProjectileState&) {}

} // namespace vorel
