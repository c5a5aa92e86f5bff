#pragma once

// Making the server's doubles of streamed-level map actors (the Virur Urudod
// zone, the geyser, the speed signs) and putting them on the wire.

#include "Core/Log.h"
#include "World/World.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vorel
{

class AActor;

// The double of the map actor at Path, from the world's map-actor registry
// (made on the first request), as a map actor of World standing for Path.
// Null when the registry refuses the path, with the line Failure + " - " +
// the reason.
template <typename T>
T* GetOrMakeLevelBound(UWorld& World, std::string_view Path, std::string_view Failure)
{
    T* Actor = nullptr;
    try
    {
        Actor = World.MapActorRegistry.GetOrCreate<T>(Path);
        if (Actor == nullptr) throw std::runtime_error("the path holds an actor of another class");
    }
    catch (const std::exception& Error)
    {
        Log::Line(std::string(Failure) + " - " + Error.what());
        return nullptr;
    }
    Actor->bPlayerPlaced = false;
    Actor->World = &World;
    Actor->LevelPath = std::string(Path);
    return Actor;
}

// Puts the double among the driver's network actors, replicating, unless it
// is there already.
void ReplicateLevelBound(UWorld& World, AActor& Actor);

} // namespace vorel
