#pragma once

#include "Core/Object.h"

#include <vector>

namespace vorel
{

class AActor;
class UWorld;

// A level of a world: the outer of the actors spawned into it.
class ULevel : public UObject
{
    VOREL_CLASS(ULevel)

    // In spawn order; the world keeps it.
    std::vector<AActor*> Actors;
    // Set by the world that owns the level.
    UWorld* OwningWorld = nullptr;
};

} // namespace vorel
