#pragma once

#include "Game/Building/BuildingActor.h"

#include <array>
#include <span>
#include <string_view>

namespace vorel
{

// The junk rift's actors carry their ability system and attribute sets as
// native sub-objects, with the damage set beside the building set, so that
// their one-shot cues play on them.
inline constexpr std::array<std::string_view, 1> JunkRiftAttributeSetNames{"BuildingDamageSet"};

// The rift in the sky a thrown junk rift opens; the client sees only the
// building actor's first block of properties.
class AZorvJunkRiftSpawner : public ABuildingActor
{
    VOREL_CLASS(AZorvJunkRiftSpawner)

    bool HasNativeAbilitySubobjects() const override { return true; }
    std::span<const std::string_view> NativeExtraAttributeSetNames() const override { return JunkRiftAttributeSetNames; }
};

} // namespace vorel
