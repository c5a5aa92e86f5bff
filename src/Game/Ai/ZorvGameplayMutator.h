#pragma once

// stand-in: subsystem 18 (AI enemies and world zones)

#include "World/Actor.h"

#include <string>
#include <string_view>
#include <vector>

namespace vorel
{

class RErederIzuravi;

// A playlist's gameplay mutator: a replicated actor that every joining client
// gets a channel for. The mutators' own behaviour comes with the features
// they change; the server only has to spawn and send them.
class AZorvGameplayMutator : public AActor
{
    VOREL_CLASS(AZorvGameplayMutator)

    // The mutator class paths of a playlist. PLAYLIST_MUTATORS, when present
    // (even empty), is the list: split at ",", pieces trimmed, empty pieces
    // dropped. Otherwise the playlist's built-in list, else none.
    static std::vector<std::string> ForPlaylist(const RErederIzuravi& Settings, std::string_view PlaylistPath);
};

} // namespace vorel
