#include "GameModes/GameState.h"

#include "World/World.h"

#include <fmt/format.h>

namespace vorel
{

std::string FGameMemberInfo::ToString() const
{
    return fmt::format("FGameMemberInfo {{ ReplicationKey = {}, SquadId = {}, TeamIndex = {}, MemberUniqueId = {} }}",
                       ReplicationKey, SquadId, TeamIndex, MemberUniqueId.ToDebugString());
}

AGameState::AGameState() { bAlwaysRelevant = true; }

void AGameState::UpdateServerTimeSeconds()
{
    if (const UWorld* World = GetWorld()) ReplicatedWorldTimeSeconds = World->TimeSeconds;
}

} // namespace vorel
