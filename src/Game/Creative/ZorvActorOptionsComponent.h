#pragma once

// stand-in: subsystem 16 (creative devices and minigames)

#include "Core/Object.h"

#include <cstdint>
#include <vector>

namespace vorel
{

// The option choices of a creative device, as the client's device panel
// shows them: the ids of the chosen options, in order.
class UZorvActorOptionsComponent : public UObject
{
    VOREL_CLASS(UZorvActorOptionsComponent)

    // Replicated as a sub-object of its actor.
    bool IsSupportedForNetworking() const override { return true; }

    std::vector<uint64_t> OptionIds;
    // Seconds of world time; the ids are not sent before it.
    float EarliestSendTime = 0.0f;
};

} // namespace vorel
