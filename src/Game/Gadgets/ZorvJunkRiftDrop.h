#pragma once

#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "Game/Gadgets/ZorvJunkRiftSpawner.h"

#include <cstdint>

namespace vorel
{

// The prop a junk rift drops from the sky: where it falls to, which prop it
// is, and the map prop that stays once it landed.
class AZorvJunkRiftDrop : public ABuildingActor
{
    VOREL_CLASS(AZorvJunkRiftDrop)

    bool HasNativeAbilitySubobjects() const override { return true; }
    std::span<const std::string_view> NativeExtraAttributeSetNames() const override { return JunkRiftAttributeSetNames; }

    FVector GroundLocation;
    // Set 0.15 s after the landing, together with MeshHidden.
    TWeakObjectPtr<AActor> SpawnedProp;
    // The row of the falling props (0 to 3).
    int32_t MeshInt = 0;
    bool FoundHit = false;
    bool MeshHidden = false;
};

} // namespace vorel
