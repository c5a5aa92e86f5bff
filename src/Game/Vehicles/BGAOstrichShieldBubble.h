#pragma once

#include "Core/WeakObjectPtr.h"
#include "Game/Building/BuildingActor.h"

#include <array>
#include <span>
#include <string_view>

namespace vorel
{

class APawn;
class AZorvMechVehicle;

// The gunner shield: a building actor, relevant to every client, that stands
// in front of a mech's gunner and takes the mech's damage first. The mech
// system raises, breaks, regenerates, overcharges and lowers it; these are
// the replicated flags its clients' Blueprint reads.
class ABGAOstrichShieldBubble : public ABuildingActor
{
    VOREL_CLASS(ABGAOstrichShieldBubble)

    ABGAOstrichShieldBubble() { bAlwaysRelevant = true; }

    bool HasNativeAbilitySubobjects() const override { return true; }
    std::span<const std::string_view> NativeExtraAttributeSetNames() const override { return ExtraSets; }

    TWeakObjectPtr<AZorvMechVehicle> mech;
    TWeakObjectPtr<APawn> MechGunner;
    float CurrentShield = 150.0f;
    // Broken and waiting to come back.
    bool ShieldDestroyed = false;
    // Standing and absorbing.
    bool ShieldActive = false;
    bool RegenShield = false;
    // Takes everything for a while.
    bool IsOvercharged = false;
    // The last overcharge request was refused.
    bool OverchargeFailed = false;
    bool CanOvercharge = true;
    // Ends any overcharge effect on the clients (set as the shield comes down).
    bool ForceCancelOvercharge = false;
    // Plays the shield's end sounds (set as it comes down).
    bool EndSounds = false;

private:
    static constexpr std::array<std::string_view, 1> ExtraSets = {"BuildingDamageSet"};
};

} // namespace vorel
