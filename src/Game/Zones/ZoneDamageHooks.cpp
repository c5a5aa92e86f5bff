// A pawn dancing in Virur Urudod takes no damage until its dance ends; an
// elimination feeds the siphon.

#include "Abilities/DamageHooks.h"
#include "Game/Zones/RiftZones.h"
#include "Game/Zones/Siphon.h"
#include "World/Pawn.h"
#include "World/World.h"

namespace vorel
{

namespace
{

const FDamageHookRow ZoneDamageHook{
    .Name = "rift zones and the siphon",
    .Order = 200,
    .Spares = [](UWorld& World, APawn& Pawn, float Now) { return ZorvRiftZones::IsDancing(World, Pawn, Now); },
    .OnElimination = [](UWorld& World, APlayerState& Victim, APlayerState* Killer, const std::optional<FVector>&) {
        ZorvSiphon::OnElimination(World, Victim, Killer);
    },
};
const FDamageHookRegistrar ZoneDamageHookRow(ZoneDamageHook);

} // namespace

} // namespace vorel
