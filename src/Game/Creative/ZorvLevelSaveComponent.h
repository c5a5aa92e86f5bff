#pragma once

#include "Core/Object.h"
#include "Net/UniqueNetIdRepl.h"

namespace vorel
{

// The save state of a creative plot: whose plot it is and whether its island
// is loaded.
class UZorvLevelSaveComponent : public UObject
{
    VOREL_CLASS(UZorvLevelSaveComponent)

    // Replicated as a sub-object of its actor.
    bool IsSupportedForNetworking() const override { return true; }

    // Invalid until the plot has an owner.
    FUniqueNetIdRepl AccountIdOfOwner;
    bool bIsLoaded = false;
};

} // namespace vorel
