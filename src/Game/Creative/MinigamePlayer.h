#pragma once

#include "Core/Vector.h"
#include "Net/UniqueNetIdRepl.h"
#include "Replication/FastArraySerializer.h"

#include <optional>

namespace vorel
{

// One player of a plot's running minigame, an item of the minigame's
// PlayerArray. Players are matched to items by the debug text of their
// unique ids, never by object.
struct FMinigamePlayer : IFastArrayItem
{
    // The only field sent.
    FUniqueNetIdRepl UniquePlayerId;
    // Server only: where the pawn stood when the game started, kept as a
    // copy (a pawn that moves gets a new location, the copy stays); the
    // reset sends the pawn back there.
    std::optional<FVector> LocationBeforeMinigameStarted;
};

} // namespace vorel
