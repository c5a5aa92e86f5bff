#pragma once

#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vorel
{

class APlayerState;
struct FGameplayAbilitySpec;

// Lava hurts a player who bounces on it: the client's surface-change ability
// reports the surface in its event data, and the server deals one point of
// damage, at most twice a second per player.
class ZorvSurfaceEffects
{
public:
    struct FState : FWorldSubsystem
    {
        // The world time before which a player takes no more lava damage.
        std::unordered_map<TWeakObjectPtr<APlayerState>, float> NextLavaDamageAt;
    };

    static constexpr std::string_view AbilityFragment = "GAB_SurfaceChange";
    static constexpr std::string_view LavaTag = "Zorv.SurfaceType.Lava";
    static constexpr float LavaDamage = 1.0f;
    static constexpr float LavaCooldown = 0.5f;

    // Tags are the event data's instigator tags, or null without any.
    static void OnSurfaceChange(APlayerState& PlayerState, const FGameplayAbilitySpec& Spec,
                                const std::vector<std::optional<std::string_view>>* Tags);
};

} // namespace vorel
