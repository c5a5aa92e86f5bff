#include "Game/Ai/ZorvGameplayMutator.h"

#include "Core/ErederIzuravi.h"
#include "Core/InvariantNumber.h"
#include "Game/Ai/AiSettings.h"

#include <array>

namespace vorel
{

namespace
{

// The playlists that bring mutators of their own, by their short name
// (letter case counts): each with its mutator classes in order.
struct FPlaylistMutators
{
    std::string_view Playlist;
    std::array<std::string_view, 2> Mutators;
};
constexpr std::array<FPlaylistMutators, 1> MutatorBuiltInLists{{
    {"Playlist_DefaultSolo",
     {"/Game/Orvane/Playlists/Showdown/Showdown_DropItemsOnDeath.Showdown_DropItemsOnDeath_C",
      "/Game/Orvane/Playlists/ContextTutorial/Mutator/ContextTutorial_Mutator.ContextTutorial_Mutator_C"}},
}};

} // namespace

// Every client gets the playlist's mutators, wherever it stands.
AZorvGameplayMutator::AZorvGameplayMutator() { bAlwaysRelevant = true; }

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
    const size_t Dot = PlaylistPath.rfind('.');
    const std::string_view ShortName = Dot == std::string_view::npos ? PlaylistPath : PlaylistPath.substr(Dot + 1);
    for (const FPlaylistMutators& Row : MutatorBuiltInLists)
        if (Row.Playlist == ShortName) Paths.assign(Row.Mutators.begin(), Row.Mutators.end());
    return Paths;
}

} // namespace vorel
