// minimal: damage to vehicles and the mech as far as the area damage of
// explosions needs it, until the vehicle subsystem's health rules land.

#include "Game/Vehicles/MechSystem.h"
#include "Game/Vehicles/VehicleSystem.h"

#include "Abilities/ZorvHealthSet.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"

#include <algorithm>

namespace vorel
{

namespace
{

void TakeFrom(UZorvHealthSet& Set, float Amount)
{
    if (!(Amount > 0.0f)) return;
    UZorvHealthSet::Set(Set, UZorvHealthSet::EAttribute::Health, std::max(0.0f, Set.Health - Amount));
}

} // namespace

void ZorvVehicleSystem::Damage(AZorvOrvaneVehicle& Vehicle, APlayerState*, std::string_view, float Amount)
{
    if (Vehicle.bKilled || Vehicle.HealthSet == nullptr) return;
    TakeFrom(*Vehicle.HealthSet, Amount);
}

void ZorvMechSystem::Damage(AZorvMechVehicle& Mech, APlayerState*, std::string_view, float Amount)
{
    if (Mech.HealthSet == nullptr) return;
    TakeFrom(*Mech.HealthSet, Amount);
}

} // namespace vorel
