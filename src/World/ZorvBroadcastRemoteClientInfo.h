#pragma once

#include "World/Actor.h"

namespace vorel
{

// What a player's client tells the others about itself (its remote view,
// its equipped items); the login spawns one per player.
class AZorvBroadcastRemoteClientInfo : public AActor
{
    VOREL_CLASS(AZorvBroadcastRemoteClientInfo)

    // The class of what the player is about to build (a process-wide asset).
    UObject* RemoteBuildableClass = nullptr;
    bool bActive = false;
};

} // namespace vorel
