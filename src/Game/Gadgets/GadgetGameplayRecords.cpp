// A mine is picked up on the interact key, whatever else a building actor
// would do with it.

#include "Game/Gadgets/Didodezo.h"
#include "Game/Gadgets/ZorvDidodezoMine.h"
#include "Game/Loot/Interaction.h"
#include "World/GameplayRecord.h"

namespace vorel
{

namespace
{

bool PickUpMine(FInteraction& Act, AActor& Target)
{
    ZorvDidodezo::PickUp(Act.World, static_cast<AZorvDidodezoMine&>(Target), Act.Pawn);
    return true;
}

// Interaction 100: ahead of every building rule.
const FGameplayRecordRegistrar MineRecord(
    GameplayRecordDecl<AZorvDidodezoMine, ABuildingActor>({.Interact = {100, &PickUpMine}}));

} // namespace

} // namespace vorel
