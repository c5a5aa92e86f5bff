#pragma once

#include "Core/Object.h"

#include <cstdint>

namespace vorel
{

// The replicated instance of an instanced ability, made when the ability is
// granted, of the class registered for the ability's class path: the client
// activates it instead of the ability's default object. Nothing in the
// server sets its state, so it travels as an empty sub-object unless a
// feature gives it one.
class UGameplayAbilityInstance : public UObject
{
    VOREL_CLASS(UGameplayAbilityInstance)

    // Replicated as a sub-object of its actor.
    bool IsSupportedForNetworking() const override { return true; }

    // ServerCurrentState is sent only while bHasServerState.
    bool bHasServerState = false;
    uint8_t ServerCurrentState = 0;
};

} // namespace vorel
