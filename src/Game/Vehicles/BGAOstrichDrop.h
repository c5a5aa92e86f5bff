#pragma once

#include "Core/Rotator.h"
#include "Core/Vector.h"
#include "Game/Building/BuildingActor.h"

#include <array>
#include <span>
#include <string_view>

namespace vorel
{

// The drop pod a mech comes down in: a building actor, relevant to every
// client, whose native ability system (with the building damage set) carries
// the pod's cues. The drops move it; its clients animate the fall from where
// it starts, where it lands and which way it faces.
class ABGAOstrichDrop : public ABuildingActor
{
    VOREL_CLASS(ABGAOstrichDrop)

    ABGAOstrichDrop() { bAlwaysRelevant = true; }

    bool HasNativeAbilitySubobjects() const override { return true; }
    std::span<const std::string_view> NativeExtraAttributeSetNames() const override { return ExtraSets; }

    // The landing point.
    FVector GroundLocation;
    FRotator InitialRot;
    // The start, high above the landing point.
    FVector InitialLoc;

private:
    static constexpr std::array<std::string_view, 1> ExtraSets = {"BuildingDamageSet"};
};

} // namespace vorel
