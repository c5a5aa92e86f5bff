#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vorel
{

class APlayerState;
class UWorld;

// When a player may change sides: while the match still gathers on the
// warm-up island (the bus has not left and the player is not on it), and
// only into a team with room for one more. Once the match is under way a
// change of side would hand a player to the team of whoever it was fighting.
class ZorvTeamChanges
{
public:
    // Players per team: PLAYLIST_MAX_TEAM_SIZE, else from the playlist's name
    // (a squad four, a duo two, anything else one).
    static int32_t MaxTeamSize(const UWorld& World);

    // Why the player may not move into Team now, or nothing when it may.
    static std::optional<std::string_view> Refusal(const UWorld& World, const APlayerState& PlayerState,
                                                   uint8_t Team);
};

} // namespace vorel
