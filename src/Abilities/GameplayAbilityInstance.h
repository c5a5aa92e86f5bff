#pragma once

// stand-in: subsystem 10 (abilities, health and damage)

#include "Core/Object.h"

#include <cstdint>

namespace vorel
{

// The replicated instance of an instanced ability, made when the ability is
// granted (the jetpack's carries its state).
class UGameplayAbilityInstance : public UObject
{
    VOREL_CLASS(UGameplayAbilityInstance)

    // Replicated as a sub-object of its actor.
    bool IsSupportedForNetworking() const override { return true; }

    // 0 idle; the client knows five states.
    uint8_t ServerCurrentState = 0;
    bool bReplicatedState = false;
};

} // namespace vorel
