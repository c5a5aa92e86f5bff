#include "Game/Zones/SurfaceEffects.h"

#include "Abilities/DamageSystem.h"
#include "Abilities/GameplayAbilitySpec.h"
#include "Core/Log.h"
#include "Game/Zones/ZoneSettings.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <algorithm>

namespace vorel
{

namespace
{
constexpr size_t LavaTimesPruneAbove = 64;
} // namespace

void ZorvSurfaceEffects::OnSurfaceChange(APlayerState& PlayerState, const FGameplayAbilitySpec& Spec,
                                         const std::vector<std::optional<std::string_view>>* Tags)
{
    if (Spec.Ability == nullptr || Spec.Ability->Name.ToString().find(AbilityFragment) == std::string::npos) return;
    if (Tags == nullptr || std::find(Tags->begin(), Tags->end(), std::optional(LavaTag)) == Tags->end()) return;
    UWorld* World = PlayerState.GetWorld();
    if (World == nullptr || !World->Options[ZoneSettings::LavaDamage]) return;
    const float Now = World->TimeSeconds;
    auto& Times = World->GetSubsystem<FState>().NextLavaDamageAt;
    const auto [Entry, bNew] = Times.try_emplace(&PlayerState, Now);
    if (!bNew && Entry->second > Now) return;
    Entry->second = Now + LavaCooldown;
    // Players who left keep no entry: the table stays the size of the match.
    if (bNew && Times.size() > LavaTimesPruneAbove)
        std::erase_if(Times, [](const auto& Pair) { return Pair.first.IsStale(); });
    ZorvDamageSystem::ApplyDamage(&PlayerState, EDeathCause::Unspecified, nullptr, nullptr, false, std::nullopt,
                                  LavaDamage);
    Log::LineFromPeer("ZorvSurfaceEffects: " + PlayerState.Name.ToString() + " bounced on lava - 1 damage.");
}

} // namespace vorel
