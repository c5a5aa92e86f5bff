// A disguise's bush takes a weapon's damage in its wearer's place.

#include "Abilities/DamageHooks.h"
#include "Game/Gadgets/SnowmanDisguise.h"

namespace vorel
{

namespace
{

const FDamageHookRow DisguiseDamageHook{
    .Name = "disguises",
    .Order = 300,
    .TakesInPlace = [](UWorld& World, APawn& Pawn) { return ZorvSnowmanDisguise::RemoveBush(World, Pawn); },
};
const FDamageHookRegistrar DisguiseDamageHookRow(DisguiseDamageHook);

} // namespace

} // namespace vorel
