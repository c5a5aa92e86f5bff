// A pawn dancing in a rift zone takes no damage until its dance ends; an
// elimination feeds the siphon.

#include "Abilities/DamageHooks.h"
#include "Game/Zones/ZoneTicks.h"
#include "World/Pawn.h"
#include "World/World.h"

namespace vorel
{

namespace
{

bool DancingInRiftZone(UWorld& World, APawn& Pawn, float Now)
{
    const auto& Dances = World.GetSubsystem<ZorvRiftZones::FRiftZoneState>().Dances;
    if (Dances.empty()) return false;
    const auto Dance = Dances.find(TWeakObjectPtr<APawn>(&Pawn));
    return Dance != Dances.end() && Dance->second.EndsAt > Now;
}

const FDamageHookRow ZoneDamageHook{
    .Name = "rift zones and the siphon",
    .Order = 200,
    .Spares = &DancingInRiftZone,
    .OnElimination = [](UWorld& World, APlayerState& Victim, APlayerState* Killer, const std::optional<FVector>&) {
        ZorvSiphon::OnElimination(World, Victim, Killer);
    },
};
const FDamageHookRegistrar ZoneDamageHookRow(ZoneDamageHook);

} // namespace

} // namespace vorel
