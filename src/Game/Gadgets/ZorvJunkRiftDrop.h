#pragma once

// stand-in: subsystem 17 (special items and powers)

#include "Core/Rotator.h"
#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "Game/Building/BuildingActor.h"

#include <cstdint>

namespace vorel
{

// Junk that a junk rift drops from the sky.
class AZorvJunkRiftDrop : public ABuildingActor
{
    VOREL_CLASS(AZorvJunkRiftDrop)

    FVector GroundLocation;
    TWeakObjectPtr<AActor> SpawnedProp;
    int32_t MeshInt = 0;
    bool FoundHit = false;
    bool MeshHidden = false;
};

} // namespace vorel
