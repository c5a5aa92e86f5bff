#pragma once

// stand-in: subsystem 14 (vehicles, mech and ziplines)

#include "Core/WeakObjectPtr.h"
#include "World/Pawn.h"

#include <cstdint>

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
    // 0 idle; the client knows four states.
    uint8_t DetonationState = 0;
    bool bChargingJump = false;
    bool bChargingRockets = false;
    bool bDashing = false;
    bool bKickRep = false;
};

} // namespace vorel
