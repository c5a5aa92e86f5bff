#pragma once

// stand-in: subsystem 14 (vehicles, mech and ziplines)

#include "Core/WeakObjectPtr.h"
#include "Game/Building/BuildingActor.h"

#include <cstdint>

namespace vorel
{

// The mech's shield bubble: its strength, overcharge and the mech it guards.
class ABGAOstrichShieldBubble : public ABuildingActor
{
    VOREL_CLASS(ABGAOstrichShieldBubble)

    TWeakObjectPtr<AActor> mech;
    TWeakObjectPtr<AActor> MechGunner;
    float CurrentShield = 0.0f;
    bool ShieldDestroyed = false;
    bool ShieldActive = false;
    bool RegenShield = false;
    bool IsOvercharged = false;
    bool OverchargeFailed = false;
    bool CanOvercharge = false;
    bool ForceCancelOvercharge = false;
    bool EndSounds = false;
};

} // namespace vorel
