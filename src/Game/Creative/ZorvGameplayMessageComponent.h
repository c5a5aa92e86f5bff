#pragma once

#include "Core/Object.h"

#include <string>
#include <vector>

namespace vorel
{

// A message component of a creative device: a sub-object of the device,
// named after the component, with the channels it sends or listens on.
// Whether it sends or listens follows from its name alone, which the
// device's own code looks for.
class UZorvGameplayMessageComponent : public UObject
{
    VOREL_CLASS(UZorvGameplayMessageComponent)

    // Replicated as a sub-object of its actor.
    bool IsSupportedForNetworking() const override { return true; }

    // The channel names; replaced as a whole by ZorvCreativeMessages::Set.
    std::vector<std::string> Channels;
};

} // namespace vorel
