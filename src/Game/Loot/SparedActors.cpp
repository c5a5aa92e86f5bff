#include "Game/Loot/SparedActors.h"

#include "Core/Class.h"
#include "Core/ServerClass.h"
#include "Game/Building/BuildingContainer.h"
#include "Game/Loot/ZorvOrvaneSupplyDrop.h"
#include "Game/Loot/ZorvOrvaneSupplyDropBalloon.h"
#include "Game/Loot/ZorvOrvaneSupplyDropLlama.h"
#include "Game/Loot/ZorvVendingMachine.h"

namespace vorel
{

bool ZorvSparedActors::IsSpared(const AActor& Actor)
{
    const FServerClass* Class = Actor.Class != nullptr ? Actor.Class->ServerClass : nullptr;
    return Class != nullptr &&
           (Class == &ServerClassOf<ABuildingContainer>() || Class == &ServerClassOf<AZorvOrvaneSupplyDrop>() ||
            Class == &ServerClassOf<AZorvOrvaneSupplyDropLlama>() || Class == &ServerClassOf<AZorvVendingMachine>() ||
            Class == &ServerClassOf<AZorvOrvaneSupplyDropBalloon>());
}

} // namespace vorel
