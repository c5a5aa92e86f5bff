#pragma once

#include <optional>
#include <string>

namespace vorel
{

class AActor;
class UWorld;

// The relevancy rule the server-side doubles of streamed-level map actors
// share (the Virur Urudod zone, the updraft's geyser, the speed signs): such
// an actor exists on a client only while that client has its level, so it is
// relevant exactly to the players whose client reported that level visible.
// A double is made through the world's map-actor registry, whose outer chain
// is no level of the world, so it carries its World itself; null falls back
// to the actor's own world.
bool IsLevelBoundRelevant(const AActor& Self, const UWorld* World, const std::optional<std::string>& LevelPath,
                          const AActor* Viewer);

} // namespace vorel
