// A loot star opens on the interact key.

#include "Game/Loot/Interaction.h"
#include "Game/Zones/ZoneTicks.h"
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
