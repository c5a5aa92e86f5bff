#pragma once

// stand-in: subsystem 14 (vehicles, mech and ziplines)

#include <cstdint>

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

    // The largest salvo the mech's rocket weapon fires. Minimal until the
    // mech's weapon table lands.
    static constexpr int32_t LargestRocketSalvo = 10;
    // The gunner's salvo: its cooldown, then the rockets. Minimal until the
    // mech's rockets land: the weapon is marked on cooldown for a salvo and
    // no rocket flies.
    static void BeginRocketCooldown(AZorvWeapon& Weapon, int32_t Count);
    static void BeginRocketSalvo(AZorvWeapon&, APawn&, int32_t) {}
};

} // namespace vorel
