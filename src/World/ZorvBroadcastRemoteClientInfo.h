#pragma once

#include "World/Actor.h"

namespace vorel
{

// What a player's client tells the others about itself (its remote view,
// its equipped items); the login spawns one per player.
class AZorvBroadcastRemoteClientInfo : public AActor
{
    VOREL_CLASS(AZorvBroadcastRemoteClientInfo)

    bool bActive = false;
};

} // namespace vorel
