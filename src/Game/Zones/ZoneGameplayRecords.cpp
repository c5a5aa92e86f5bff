// A loot star opens on the interact key; the interaction handler has
// checked that the caller's pawn is within reach of it.

#include "Game/Loot/Interaction.h"
#include "Game/Zones/SleepyStars.h"
#include "Game/Zones/ZorvSleepyStar.h"
#include "World/GameplayRecord.h"

namespace vorel
{

namespace
{

bool OpenSleepyStar(FInteraction& Act, AActor& Target)
{
    ZorvSleepyStars::Open(Act.Controller, Target);
    return true;
}

const FGameplayRecordRegistrar SleepyStarRecord(
    GameplayRecordDecl<AZorvSleepyStar, ABuildingActor>({.Interact = {300, &OpenSleepyStar}}));

} // namespace

} // namespace vorel
