// minimal: subsystem 12 (thrown items and launches), until its own work lands.

#include "GameModes/GameModeSettings.h"
#include "Game/Weapons/WeaponTicks.h"
#include "Net/IpNetDriver.h"
#include "World/Pawn.h"
#include "World/World.h"

namespace vorel
{

void ZorvProjectileSystem::LaunchByTrap(UWorld& World, APawn& Pawn, const FVector& Velocity,
                                        bool bSetVelocityAndWatch, bool bLowGravityCues, uint8_t MovementMode)
{
    if (bSetVelocityAndWatch) Pawn.Velocity = Velocity;
    Pawn.RequestMovementModeCorrection(MovementMode, std::nullopt);
    Pawn.CorrectionVelocity = Velocity;
    if (World.NetDriver) World.NetDriver->FlushActorProperties(Pawn);
    Pawn.ShockwaveImmuneUntil = World.TimeSeconds + World.Options[GameModeSettings::ShockwaveImmunitySeconds];
    if (bLowGravityCues) SendLowGravityCues(World, Pawn);
    if (bSetVelocityAndWatch) WatchFlight(World, Pawn, true, false, nullptr, false, false);
}

} // namespace vorel
