// A building actor that is a creative button or trigger takes the interact
// key as a signal, before anything its own class does with it.

#include "Game/Building/BuildingActor.h"
#include "Game/Creative/CreativeSignals.h"
#include "Game/Loot/Interaction.h"
#include "World/GameplayRecord.h"

namespace vorel
{

namespace
{

// The signal kind of a button: pressed, not stepped on.
constexpr int32_t PressedSignal = 2;

bool PressSignal(FInteraction& Act, AActor& Target)
{
    auto& Building = static_cast<ABuildingActor&>(Target);
    if (Building.SignalKind() != PressedSignal) return false;
    ZorvCreativeSignals::Attempt(Act.World, Building, ZorvCreativeSignals::Of(Act.World, Building), Act.Controller,
                                 "pressed");
    return true;
}

// Interaction 200: after the classes taken before any building rule (100),
// ahead of what a class does (300).
const FGameplayRecordRegistrar SignalRecord(
    GameplayRecordDecl<ABuildingActor, AActor>({.Interact = {200, &PressSignal}}));

} // namespace

} // namespace vorel
