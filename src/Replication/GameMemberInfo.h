#pragma once

#include "Net/UniqueNetIdRepl.h"
#include "Replication/FastArraySerializer.h"

#include <cstdint>
#include <string>
#include <utility>

namespace vorel
{

// A member of the match as the game state lists it: taken from the
// player's player state when the game mode logs the player in.
struct FGameMemberInfo : IFastArrayItem
{
    FUniqueNetIdRepl MemberUniqueId;
    uint8_t SquadId = 0;
    uint8_t TeamIndex = 0;

    static FGameMemberInfo For(FUniqueNetIdRepl Id, uint8_t Squad, uint8_t Team)
    {
        FGameMemberInfo Info;
        Info.MemberUniqueId = std::move(Id);
        Info.SquadId = Squad;
        Info.TeamIndex = Team;
        return Info;
    }

    bool operator==(const FGameMemberInfo&) const = default;
    std::string ToString() const;
};

} // namespace vorel
