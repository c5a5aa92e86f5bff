#pragma once

#include "Game/Items/Consumables.h"
#include "Abilities/PredictionKey.h"
#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorel
{

class APlayerState;
class AZorvWeapon;
class UWorld;
class UZorvHealthSet;
struct FGameplayAbilitySpec;

// The use of healing consumables: an activation of the held item's ability
// starts a use that takes effect after the item's use time, unless the player
// is eliminated, loses the pawn or stops holding the item, or the client
// cancels or ends the ability too early; then it heals at once or starts a
// heal over time, and takes one item from the inventory row. Runs on the
// world's tick thread: the ability RPC handlers and the phase tick.
class ZorvConsumableSystem
{
public:
    struct FPendingUse
    {
        TWeakObjectPtr<APlayerState> PlayerState;
        TWeakObjectPtr<AZorvWeapon> Item;
        std::optional<FPredictionKey> PredictionKey;
        int32_t AbilityHandle = 0;
        float StartedAt = 0.0f;
        float ReadyAt = 0.0f;
        ZorvConsumables::FConsumableEffect Effect;
    };
    struct FHealOverTime
    {
        TWeakObjectPtr<APlayerState> PlayerState;
        std::string DisplayName;
        float PerTick = 0.0f;
        float Period = 0.0f;
        float Remaining = 0.0f;
        float NextTickAt = 0.0f;
    };
    struct FConsumableState : FWorldSubsystem
    {
        std::vector<FPendingUse> PendingUses;
        std::vector<FHealOverTime> HealOverTimes;
    };

    // The activation of a granted ability: true when its item is a healing
    // consumable (whatever happens to the use).
    static bool TryUse(APlayerState* PlayerState, const FGameplayAbilitySpec& Spec, const FPredictionKey* Key);
    // ServerEndAbility (Cancelled false) or ServerCancelAbility (true).
    static void OnAbilityEnded(APlayerState* PlayerState, int32_t AbilityHandle, bool bCancelled);
    static void Tick(UWorld& World, float Now);
    // Drops every heal over time of the player; returns how many.
    static int32_t CancelOverTime(APlayerState& PlayerState);
    // Takes one of the held item out of the player's inventory row.
    static void ConsumeOne(APlayerState* PlayerState, AZorvWeapon* Item, std::string_view Name);

    static void Complete(APlayerState* PlayerState, AZorvWeapon* Item, const ZorvConsumables::FConsumableEffect& Effect);
    // The instant (health, shield) amounts of the effect on that set.
    static std::pair<float, float> Amounts(const ZorvConsumables::FConsumableEffect& Effect,
                                           const UZorvHealthSet& Health);
    static void Settle(const FPendingUse& Use);
    static void TickPending(FConsumableState& State, float Now);
    static void StartOverTime(APlayerState* PlayerState, const ZorvConsumables::FConsumableEffect& Effect);
};

} // namespace vorel
