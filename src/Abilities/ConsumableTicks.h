#pragma once

// stand-in: subsystem 10 (abilities, health and damage)

// The per-tick entry point of the consumables: heals over time, none of which
// run yet, so none are ever cancelled.

#include <cstdint>

namespace vorel
{

class APlayerState;
struct FGameplayAbilitySpec;
struct FPredictionKey;
class UWorld;

struct ZorvConsumableSystem
{
    static void Tick(UWorld&, float) {}
    static int32_t CancelOverTime(APlayerState&) { return 0; }
    // A healing use of the activated ability starts here; none is part of
    // the server yet, so nothing starts and nothing is pending to end.
    static bool TryUse(APlayerState&, const FGameplayAbilitySpec&, const FPredictionKey*) { return false; }
    static void OnAbilityEnded(APlayerState&, int32_t, bool) {}
};

} // namespace vorel
