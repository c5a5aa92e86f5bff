#pragma once

#include "Core/Object.h"
#include "Core/WeakObjectPtr.h"
#include "Net/UniqueNetIdRepl.h"
#include "Replication/FastArraySerializer.h"

namespace vorel
{

// A player inside a volume: the player's id and player state, which the
// wire carries, and the volume the entry is for, which only the server keeps
// (the creative plots find a player's entry of a plot by it).
struct FVolumePlayerStateInfo : IFastArrayItem
{
    FUniqueNetIdRepl PlayerId;
    TWeakObjectPtr<UObject> PlayerState;
    TWeakObjectPtr<UObject> Volume;
};

} // namespace vorel
