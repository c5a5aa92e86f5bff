#pragma once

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

    AZorvGameplayMutator();

    // The mutator class paths of a playlist. PLAYLIST_MUTATORS, when present
    // (even empty), is the list: split at ",", pieces trimmed, empty pieces
    // dropped. Otherwise the built-in list of the playlist's short name (the
    // text after its last "."), else none.
    static std::vector<std::string> ForPlaylist(const RErederIzuravi& Settings, std::string_view PlaylistPath);

    // The mutator's own text, which the server never fills.
    std::string MutatorName;
};

} // namespace vorel
