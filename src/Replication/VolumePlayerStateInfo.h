#pragma once

#include "Core/Object.h"
#include "Core/WeakObjectPtr.h"
#include "Net/UniqueNetIdRepl.h"
#include "Replication/FastArraySerializer.h"

namespace vorel
{

// A player inside a volume: the player's id and player state.
struct FVolumePlayerStateInfo : IFastArrayItem
{
    FUniqueNetIdRepl PlayerId;
    TWeakObjectPtr<UObject> PlayerState;
};

} // namespace vorel
