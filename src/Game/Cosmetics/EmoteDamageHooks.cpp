// Damage ends the victim's emote.

#include "Abilities/DamageHooks.h"
#include "Game/Cosmetics/EmoteSystem.h"
#include "World/PlayerController.h"

namespace vorel
{

namespace
{

const FDamageHookRow EmoteDamageHook{
    .Name = "emotes",
    .Order = 100,
    .BeforeDamage = [](APlayerController& Controller) { ZorvEmoteSystem::StopEmote(Controller, "took damage"); },
};
const FDamageHookRegistrar EmoteDamageHookRow(EmoteDamageHook);

} // namespace

} // namespace vorel
