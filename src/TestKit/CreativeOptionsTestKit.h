#pragma once

// Gives an actor an options component the way the server does: published
// for a plot volume of the test's own (which holds the plot's pool), in a
// world that runs creative plots from then on. For tests and benchmarks of
// what replication makes of a component; the ids are theirs to set.

#include "Core/ClassArray.h"
#include "Game/Creative/CreativeOptions.h"
#include "Game/Creative/ZorvActorOptionsComponent.h"
#include "Game/Creative/ZorvVolume.h"
#include "World/World.h"

#include <stdexcept>

namespace vorel::TestKit
{

inline UZorvActorOptionsComponent& PublishedOptionsComponent(UWorld& World, AActor& Actor)
{
    struct FKitVolume : FWorldSubsystem
    {
        AZorvVolume* Volume = nullptr;
    };
    AZorvVolume*& Volume = World.GetSubsystem<FKitVolume>().Volume;
    if (Volume == nullptr) Volume = World.SpawnActor<AZorvVolume>(GUClassArray::StaticClass<AZorvVolume>());
    ZorvCreativeOptions::Publish(World, *Volume, Actor, ZorvCreativeOptions::ToyComponentName, {}, false);
    ZorvCreativeOptions::Tick(World);
    UZorvActorOptionsComponent* Component = ZorvCreativeOptions::ComponentOf(World, Actor);
    if (Component == nullptr) throw std::logic_error("no options component was published");
    return *Component;
}

} // namespace vorel::TestKit
