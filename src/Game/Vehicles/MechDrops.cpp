// minimal: subsystem 14 (mech drops), until its own work lands.

#include "Core/ClassArray.h"
#include "Game/Vehicles/VehicleTicks.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "World/World.h"

#include <algorithm>

namespace vorel
{

AZorvMechVehicle* ZorvMechDrops::SpawnAt(UWorld& World, const FVector& Location, const FRotator& Rotation)
{
    AZorvMechVehicle* Mech = World.TrySpawnActor<AZorvMechVehicle>(GUClassArray::StaticClass<AZorvMechVehicle>(), {},
                                                                   "ZorvMechDrops.SpawnAt");
    if (Mech == nullptr) return nullptr;
    Mech->SetActorLocation(Location);
    Mech->Rotation = Rotation;
    Mech->SetReplicates(true);
    return Mech;
}

void ZorvMechDrops::RetireMech(UWorld& World, AZorvMechVehicle& Mech, float)
{
    auto& Retired = World.GetSubsystem<FState>().Retired;
    std::erase_if(Retired, [](const TWeakObjectPtr<AZorvMechVehicle>& Entry) { return !Entry.IsValid(); });
    if (std::none_of(Retired.begin(), Retired.end(), [&](const auto& Entry) { return Entry.Get() == &Mech; }))
        Retired.emplace_back(&Mech);
}

} // namespace vorel
