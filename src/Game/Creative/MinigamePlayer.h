#pragma once

// stand-in: subsystem 16 (creative devices and minigames)

#include "Core/Object.h"
#include "Core/WeakObjectPtr.h"
#include "Net/UniqueNetIdRepl.h"
#include "Replication/FastArraySerializer.h"

namespace vorel
{

// A player of a minigame. A stand-in until the minigames land: the net id
// is the only field the fast array sends.
struct FMinigamePlayer : IFastArrayItem
{
    FUniqueNetIdRepl PlayerId;
    TWeakObjectPtr<UObject> Player;
    TWeakObjectPtr<UObject> TeamBucket;
};

} // namespace vorel
