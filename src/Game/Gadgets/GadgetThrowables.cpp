// minimal: subsystem 17 (special items and powers) - the splash and the rift
// take over their thrown item; what they do on landing comes with the items.

#include "Game/Gadgets/GadgetTicks.h"
#include "Game/Weapons/ZorvProjectileBase.h"

#include <limits>

namespace vorel
{

namespace
{
void ArmForFirstContact(AZorvProjectileBase& Projectile,
                        void (*OnLanding)(UWorld&, AZorvProjectileBase&, const FVector&))
{
    Projectile.CheckDeployableLanding = false;
    Projectile.ExplodeAt = std::numeric_limits<float>::max();
    Projectile.OnFirstContact = [OnLanding](UWorld& World, AZorvProjectileBase& Landed, const FVector&) {
        OnLanding(World, Landed, Landed.FlightPosition);
    };
}
} // namespace

void ZorvChugSplash::Arm(AZorvProjectileBase& Projectile)
{
    ArmForFirstContact(Projectile, &ZorvChugSplash::Splash);
}

void ZorvJunkRift::Arm(AZorvProjectileBase& Projectile)
{
    ArmForFirstContact(Projectile, &ZorvJunkRift::Open);
}

} // namespace vorel
