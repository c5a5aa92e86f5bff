#pragma once

#include "Net/UniqueNetIdRepl.h"
#include "Replication/FastArraySerializer.h"

#include <cstdint>

namespace vorel
{

// A member of the match as the game state lists it: taken from the
// player's player state when the game mode logs the player in.
struct FGameMemberInfo : IFastArrayItem
{
    FUniqueNetIdRepl MemberUniqueId;
    uint8_t SquadId = 0;
    uint8_t TeamIndex = 0;

    bool operator==(const FGameMemberInfo&) const = default;
};

} // namespace vorel
