// stand-in: subsystem 14 (vehicles, mech and ziplines)

#include "Game/Vehicles/VehicleShots.h"

#include "Game/Items/ZorvWeapon.h"
#include "World/World.h"

namespace vorel
{

void ZorvVehicleShots::BeginRocketCooldown(AZorvWeapon& Weapon, int32_t Count)
{
    if (Count > 0) Weapon.bRocketsOnCooldown = true;
}

bool ZorvVehicleShots::DefersHit(std::string_view) { return false; }

std::string ZorvVehicleShots::FExplosion::ToString() const { return "FExplosion {}"; }

ZorvVehicleShots::FState& ZorvVehicleShots::StateOf(UWorld& World) { return World.GetSubsystem<FState>(); }

AZorvProjectileBase* ZorvVehicleShots::Spawn(UWorld&, APawn&, std::string_view, const FVector&, const FVector&,
                                             AActor*, const FHitResult&, std::optional<FExplosion>, float, float,
                                             APlayerState*, FArrivalHandler, AActor*)
{
    return nullptr;
}

void ZorvVehicleShots::ScheduleDestroy(AActor&, float) {}

void ZorvVehicleShots::Tick(UWorld&) {}

} // namespace vorel
