#pragma once

#include "Core/WeakObjectPtr.h"
#include "Game/Building/BuildingActor.h"

#include <string>

namespace vorel
{

// The holder of a prop possession: attached to the possessing pawn, it names
// the pawn and the prop actor it shows, and tells clients to hide the pawn.
class AZorvPossessedProp : public ABuildingActor
{
    VOREL_CLASS(AZorvPossessedProp)

    TWeakObjectPtr<AActor> PawnAttachedTo;
    TWeakObjectPtr<AActor> CopiedProp;
    bool bShouldBeHiding = false;
    // The holder's own class path.
    std::string ClassPath;
};

} // namespace vorel
