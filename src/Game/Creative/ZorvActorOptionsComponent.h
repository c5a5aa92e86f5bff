#pragma once

#include "Core/Object.h"

#include <cstdint>
#include <vector>

namespace vorel
{

// A creative device's published options: the ids of its (key, value) pairs
// in key order, each naming an item of its plot's override pool by the
// CRCs of its key and value. Made by publishing, never by a client.
class UZorvActorOptionsComponent : public UObject
{
    VOREL_CLASS(UZorvActorOptionsComponent)

    // Replicated as a sub-object of its actor.
    bool IsSupportedForNetworking() const override { return true; }

    std::vector<uint64_t> OptionIds;
    // Seconds of world time before which the ids are not sent, so that they
    // follow the pool items they name; 0 when nothing is held.
    float HoldUntil = 0.0f;
};

} // namespace vorel
