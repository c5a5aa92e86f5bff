#pragma once

// stand-in: subsystem 16 (creative devices and minigames)

#include "Core/Object.h"

#include <string>
#include <vector>

namespace vorel
{

// A receiver of creative gameplay messages on a device: the message channels
// it listens on, by gameplay tag name, in order.
class UZorvGameplayMessageComponent : public UObject
{
    VOREL_CLASS(UZorvGameplayMessageComponent)

    // Replicated as a sub-object of its actor.
    bool IsSupportedForNetworking() const override { return true; }

    std::vector<std::string> ChannelNames;
};

} // namespace vorel
