// minimal: subsystem 14 (vehicle spawns), until its own work lands.

#include "Core/ClassArray.h"
#include "Game/Vehicles/VehicleTicks.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "World/World.h"

namespace vorel
{

AActor* ZorvVehicleSpawns::SpawnAt(UWorld& World, std::string_view ClassPath, const FVector& Location, float Yaw)
{
    UClass* VehicleClass = GUClassArray::StaticClassForPath<AZorvOrvaneVehicle>(ClassPath);
    AZorvOrvaneVehicle* Vehicle =
        World.TrySpawnActor<AZorvOrvaneVehicle>(VehicleClass, {}, "ZorvVehicleSpawns.SpawnAt");
    if (Vehicle == nullptr) return nullptr;
    Vehicle->SetActorLocation(Location);
    Vehicle->Rotation = FRotator{0.0f, Yaw, 0.0f};
    Vehicle->SetReplicates(true);
    return Vehicle;
}

} // namespace vorel
