#pragma once

#include "Core/WeakObjectPtr.h"
#include "Game/Building/BuildingActor.h"

#include <string>
#include <vector>

namespace vorel
{

// An actor a deployable item (or a foraged item) puts in the world: a
// building gameplay actor that takes the pieces deployed with it along when
// it is destroyed. The client sees only the building actor's first block of
// properties.
class AZorvDeployedActor : public ABuildingActor
{
    VOREL_CLASS(AZorvDeployedActor)

    // Leaves structural support, then destroys every attached piece that is
    // not already going.
    void Destroyed() override;

    // The class path it was deployed from; empty until deployed.
    std::string ClassPath;
    // The pieces deployed with it; they go when it goes.
    std::vector<TWeakObjectPtr<AActor>> AttachedPieces;
    // Structural support ignores all damage to it.
    bool Indestructible = false;
    // Set by a disguise: its bHidden, resp. its Owner and Instigator, go to
    // the client too.
    bool bReplicateHidden = false;
    bool bReplicateOwner = false;
};

} // namespace vorel
