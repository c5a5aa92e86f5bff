#pragma once

#include "Core/Name.h"

#include <cstdint>
#include <string>

namespace vorel
{

class AActor;
class ULevel;
class UObject;

// How an actor is to be placed when it spawns into something that collides.
// Only "always spawn" is carried out: no collision test is made, and the two
// refusing methods are either turned into spawning ones (bNoFail) or refused.
enum class ESpawnActorCollisionHandlingMethod : int32_t
{
    Undefined = 0,
    AlwaysSpawn = 1,
    AdjustIfPossibleButAlwaysSpawn = 2,
    AdjustIfPossibleButDontSpawnIfColliding = 3,
    DontSpawnIfColliding = 4,
};

// What UWorld::SpawnActor is asked to make, beyond the class.
struct FActorSpawnParameters
{
    // The object to create the actor from; null means the class default object.
    AActor* Template = nullptr;
    AActor* Owner = nullptr;
    // Taken only when it is a pawn.
    UObject* Instigator = nullptr;
    ULevel* OverrideLevel = nullptr;
    ESpawnActorCollisionHandlingMethod SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::Undefined;
    // ORed into the new actor's object flags (64 = transient).
    uint32_t ObjectFlags = 0;
    // Turns the refusing methods into spawning ones (3 into 2, 4 into 1).
    bool bNoFail = false;
    // None unless the caller names the actor.
    FName Name;

    bool operator==(const FActorSpawnParameters&) const = default;
    std::string ToString() const;
};

} // namespace vorel
