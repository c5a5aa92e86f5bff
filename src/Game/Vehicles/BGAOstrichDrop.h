#pragma once

// stand-in: subsystem 14 (vehicles, mech and ziplines)

#include "Core/Rotator.h"
#include "Core/Vector.h"
#include "Game/Building/BuildingActor.h"

#include <cstdint>

namespace vorel
{

// The pod a mech is dropped in: where it lands and how it came down.
class ABGAOstrichDrop : public ABuildingActor
{
    VOREL_CLASS(ABGAOstrichDrop)

    FVector GroundLocation;
    FRotator InitialRot;
    FVector InitialLoc;
};

} // namespace vorel
