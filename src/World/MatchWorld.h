#pragma once

#include "Core/ErederIzuravi.h"
#include "Core/Url.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace vorel
{

class UWorld;

// A match world set up the way the server starts one: its settings, a game
// instance, the game mode for the URL, the actors initialised for play on
// the URL's map and, when asked, its driver listening on the URL's host and
// port. True when the game mode was made and, with bListen, the driver
// listens. An address that is none to listen on throws (UWorld::Listen).
bool StartMatchWorld(UWorld& World, RErederIzuravi Settings, const FUrl& Url, bool bListen);

// A new world, seeded when RandomSeed is given, set up by StartMatchWorld;
// whether that went well shows as its game mode and its driver.
std::unique_ptr<UWorld> MakeMatchWorld(RErederIzuravi Settings, const FUrl& Url, bool bListen,
                                       std::optional<uint64_t> RandomSeed = std::nullopt);

} // namespace vorel
