// stand-in: subsystem 18 (AI enemies and world zones)

#include "Game/Ai/ZorvGameplayMutator.h"

#include "Core/ErederIzuravi.h"
#include "Core/InvariantNumber.h"
#include "Game/Ai/AiSettings.h"

#include <array>
#include <utility>

namespace vorel
{

namespace
{

// This project's own playlists that bring mutators of their own.
constexpr std::array<std::pair<std::string_view, std::string_view>, 2> MutatorBuiltInLists{{
    {"/Game/Orvane/Playlists/Playlist_LowGravityDuos.Playlist_LowGravityDuos",
     "/Game/Orvane/Mutators/BP_Mutator_LowGravity.BP_Mutator_LowGravity_C"},
    {"/Game/Orvane/Playlists/Playlist_LowGravityDuos.Playlist_LowGravityDuos",
     "/Game/Orvane/Mutators/BP_Mutator_FastRespawn.BP_Mutator_FastRespawn_C"},
}};

} // namespace

std::vector<std::string> AZorvGameplayMutator::ForPlaylist(const RErederIzuravi& Settings, std::string_view PlaylistPath)
{
    std::vector<std::string> Paths;
    if (const std::optional<std::string>& List = Settings[AiSettings::PlaylistMutators])
    {
        std::string_view Rest = *List;
        while (true)
        {
            const size_t Comma = Rest.find(',');
            const std::string_view Piece = FInvariantNumber::Trim(Rest.substr(0, Comma));
            if (!Piece.empty()) Paths.emplace_back(Piece);
            if (Comma == std::string_view::npos) break;
            Rest.remove_prefix(Comma + 1);
        }
        return Paths;
    }
    for (const auto& [Playlist, Mutator] : MutatorBuiltInLists)
        if (Playlist == PlaylistPath) Paths.emplace_back(Mutator);
    return Paths;
}

} // namespace vorel
