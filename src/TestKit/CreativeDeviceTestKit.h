#pragma once

// A creative device placed as the building tools place one: spawned from its
// class path, set up from the class, then moved into place.

#include "Core/ClassArray.h"
#include "Core/Vector.h"
#include "Game/Building/BuildingActor.h"
#include "World/World.h"

#include <string_view>

namespace vorel::test
{

inline ABuildingActor* PlaceCreativeDevice(UWorld& World, std::string_view ClassPath, const FVector& At)
{
    UClass* Class = GUClassArray::StaticClassForPath<ABuildingActor>(ClassPath);
    auto* Device = static_cast<ABuildingActor*>(World.SpawnActor(Class));
    Device->InitializeFromClass(*Class);
    Device->SetActorLocation(At);
    return Device;
}

} // namespace vorel::test
