#pragma once

// stand-in: subsystem 14 (vehicles, mech and ziplines)

#include "Core/WeakObjectPtr.h"
#include "World/Pawn.h"

#include <cstdint>
#include <utility>

namespace vorel
{

class UZorvAbilitySystemComponent;
class UZorvHealthSet;
class UZorvVehicleSeatComponent;

// The mech: a pawn with its own ability component, a shield and its jump,
// rocket, dash and self-destruct states.
class AZorvMechVehicle : public APawn
{
    VOREL_CLASS(AZorvMechVehicle)

    UZorvAbilitySystemComponent* OverrideAbilitySystemComponent = nullptr;
    UZorvVehicleSeatComponent* SeatComponent = nullptr;
    UZorvHealthSet* HealthSet = nullptr;
    TWeakObjectPtr<AActor> ShieldActor;
    // Its riders: the driver steers and emotes, the gunner shoots.
    TWeakObjectPtr<APawn> Driver;
    TWeakObjectPtr<APawn> Gunner;
    // The emote ability granted on the mech's own ability system while it
    // dances for its driver; -1 for none (server only). It hides the pawn's
    // handle of the same name, which a mech never uses: its driver's emotes
    // play on the mech through this one.
    int32_t EmoteSpecHandle = -1;
    // 0 idle; the client knows four states.
    uint8_t DetonationState = 0;
    bool bChargingJump = false;
    bool bChargingRockets = false;
    bool bDashing = false;
    bool bKickRep = false;
    bool bDriverFiring = false;
    // Until the first driver input, any value counts as a change.
    bool bDriverFiringSet = false;

    // The replicated flags a rider's commands set; true when the value
    // changed (the driver's fire flag also the first time it is set).
    bool SetChargingJump(bool bCharging) { return std::exchange(bChargingJump, bCharging) != bCharging; }
    bool SetChargingRockets(bool bCharging) { return std::exchange(bChargingRockets, bCharging) != bCharging; }
    bool SetDriverFiring(bool bFiring)
    {
        const bool bChanged = !std::exchange(bDriverFiringSet, true) || bDriverFiring != bFiring;
        bDriverFiring = bFiring;
        return bChanged;
    }
};

} // namespace vorel
