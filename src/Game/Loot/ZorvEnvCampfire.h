#pragma once

#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "Game/Building/BuildingActor.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace vorel
{

class APawn;

// A campfire placed with the map: lit once by a player, it heals the players
// around it for a while, then burns out for good.
class AZorvEnvCampfire : public ABuildingActor
{
    VOREL_CLASS(AZorvEnvCampfire)

    // Its ability system and attribute sets are native sub-objects of the map
    // actor, with the damage set beside the building set.
    bool HasNativeAbilitySubobjects() const override { return true; }
    std::span<const std::string_view> NativeExtraAttributeSetNames() const override
    {
        static constexpr std::array<std::string_view, 1> Names{"BuildingDamageSet"};
        return Names;
    }

    TWeakObjectPtr<AActor> InteractingPawn;
    // The centre of the heal area.
    FVector FireLocation;
    // -1 never lit, 1 lit, 0 burnt out.
    int32_t LitRepBool = -1;
    float NextHealTime = 0.0f;
    int32_t HealCount = 0;
    float DousedUntil = 0.0f;
    bool BeenUsed = false;
};

} // namespace vorel
