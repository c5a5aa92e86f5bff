// An elimination counts in the creative minigame.

#include "Abilities/DamageHooks.h"
#include "Game/Creative/CreativeMinigame.h"

namespace vorel
{

namespace
{

// Ahead of the siphon's elimination hook (200) it ran before.
const FDamageHookRow MinigameDamageHook{
    .Name = "creative minigame",
    .Order = 150,
    .OnElimination = [](UWorld& World, APlayerState& Victim, APlayerState* Killer,
                        const std::optional<FVector>& DiedAt) {
        ZorvCreativeMinigame::OnElimination(World, Victim, Killer, DiedAt);
    },
};
const FDamageHookRegistrar MinigameDamageHookRow(MinigameDamageHook);

} // namespace

} // namespace vorel
