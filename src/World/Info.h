#pragma once

#include "World/Actor.h"

namespace vorel
{

// The base of the actors that carry match information rather than a body:
// game mode, game state, player state and the management actors. It adds
// nothing to AActor.
class AInfo : public AActor
{
    VOREL_CLASS(AInfo)
};

} // namespace vorel
