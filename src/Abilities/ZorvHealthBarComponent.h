#pragma once

#include "Core/Object.h"

namespace vorel
{

// The health bar shown over an actor (a supply drop's balloon).
class UZorvHealthBarComponent : public UObject
{
    VOREL_CLASS(UZorvHealthBarComponent)

    // Replicated as a sub-object of its actor.
    bool IsSupportedForNetworking() const override { return true; }

    bool bIsHealthBarVisible = false;
};

} // namespace vorel
