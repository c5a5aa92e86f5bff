#include "GameModes/TeamChanges.h"

#include "Core/TransparentStringHash.h"
#include "GameModes/GameModeBase.h"
#include "GameModes/GameModeSettings.h"
#include "GameModes/GameState.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <algorithm>

namespace vorel
{

int32_t ZorvTeamChanges::MaxTeamSize(const UWorld& World)
{
    if (const std::optional<int32_t> Set = World.Options[GameModeSettings::MaxTeamSize]) return *Set;
    const std::optional<std::string>& Playlist = World.Options[GameModeSettings::PlaylistAsset];
    const std::string_view Name = Playlist ? std::string_view(*Playlist) : std::string_view("Playlist_DefaultSolo");
    return ContainsCaseFold(Name, "Squad") ? 4 : ContainsCaseFold(Name, "Duo") ? 2 : 1;
}

std::optional<std::string_view> ZorvTeamChanges::Refusal(const UWorld& World, const APlayerState& PlayerState,
                                                         uint8_t Team)
{
    const AGameModeBase* Mode = World.GameMode;
    const AGameState* GameState = Mode != nullptr ? Mode->GameState : nullptr;
    const bool bWarmup = Mode != nullptr && !Mode->bWarmupEnded &&
                         (GameState == nullptr || GameState->GamePhase <= uint8_t(EOrvaneGamePhase::Warmup));
    if (!bWarmup || PlayerState.bInAircraft) return "sides are chosen on the warm-up island, before the bus";
    if (GameState == nullptr) return std::nullopt;
    const auto& Members = GameState->GameMemberInfoArray.Items;
    const auto InTeam = std::count_if(Members.begin(), Members.end(),
                                      [&](const FGameMemberInfo& Member) { return Member.TeamIndex == Team; });
    if (InTeam >= std::max(MaxTeamSize(World), 1)) return "that team is full";
    return std::nullopt;
}

} // namespace vorel
