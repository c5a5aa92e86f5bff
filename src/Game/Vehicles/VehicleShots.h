#pragma once

// stand-in: subsystem 14 (vehicles, mech and ziplines)

namespace vorel
{

class ABuildingActor;
class APawn;
class AZorvWeapon;
struct FGameplayAbilityTargetDataHandle;

// The vehicles' shots and tow hook. No tow hook holds anything until vehicle
// shots are part of the server, so releasing a piece's hooks has nothing to do.
struct ZorvVehicleShots
{
    static void ReleaseHooksOn(ABuildingActor&) {}
    // A seat weapon's visible projectile and its deferred hit; no vehicle
    // carries a seat weapon yet, so there is nothing to fly.
    static void OnShot(APawn&, AZorvWeapon&, const FGameplayAbilityTargetDataHandle*) {}
};

} // namespace vorel
