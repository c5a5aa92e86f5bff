#include "GameModes/GameState.h"

#include "World/World.h"

#include <fmt/format.h>

#include <array>
#include <string_view>

namespace vorel
{

std::string GamePhaseName(uint8_t Phase)
{
    static constexpr std::array<std::string_view, 7> Names{"None",      "Setup",   "Warmup",
                                                           "Aircraft",  "SafeZones", "EndGame",
                                                           "EOrvaneGamePhase_MAX"};
    return Phase < Names.size() ? std::string(Names[Phase]) : std::to_string(Phase);
}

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
