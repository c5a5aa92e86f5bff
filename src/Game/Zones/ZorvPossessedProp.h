#pragma once

// stand-in: subsystem 18 (AI enemies and world zones)

#include "Core/WeakObjectPtr.h"
#include "Game/Building/BuildingActor.h"

#include <cstdint>

namespace vorel
{

// A prop a player has turned into: the pawn inside and the prop it copies.
class AZorvPossessedProp : public ABuildingActor
{
    VOREL_CLASS(AZorvPossessedProp)

    TWeakObjectPtr<AActor> PawnAttachedTo;
    TWeakObjectPtr<AActor> CopiedProp;
    bool bShouldBeHiding = false;
};

} // namespace vorel
