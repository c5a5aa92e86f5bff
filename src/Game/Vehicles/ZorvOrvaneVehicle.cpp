#include "Game/Vehicles/ZorvOrvaneVehicle.h"

#include "Abilities/ZorvHealthSet.h"
#include "Core/Class.h"
#include "Core/ClassArray.h"
#include "Core/ObjectGlobals.h"
#include "Game/Vehicles/VehicleSettings.h"
#include "Game/Vehicles/ZorvVehicleSeatComponent.h"
#include "Game/Vehicles/ZorvVehicleSkelMeshComponent.h"

namespace vorel
{

namespace
{
constexpr auto SubObjectFlags = static_cast<EObjectFlags>(0x40040);
constexpr FQuantizationPreset BallVelocity{1, 24};
} // namespace

AZorvOrvaneVehicle::AZorvOrvaneVehicle()
{
    NetCullDistanceSquared = VehicleNetCullDistanceSquared;
    NetDormancy = 1;
    // Fixed here, not REP_MOVEMENT_SCALE's: a vehicle's clients expect
    // centimetres.
    ReplicatedMovement.LocationScale = FRepMovement::FinePrecision.Scale;
    ReplicatedMovement.LocationBits = FRepMovement::FinePrecision.Bits;
    ReplicatedMovement.VelocityScale = FRepMovement::FinePrecision.Scale;
    ReplicatedMovement.VelocityBits = FRepMovement::FinePrecision.Bits;
    ReplicatedMovement.RotationShort = true;
}

const FOptionalFloatSetting* AZorvOrvaneVehicle::NetCullDistanceKnob() const
{
    return &VehicleSettings::CullDistance;
}

UZorvHealthSet& AZorvOrvaneVehicle::GetOrCreateHealthSet(AZorvOrvaneVehicle& Vehicle, float MaxHealth)
{
    if (Vehicle.HealthSet != nullptr) return *Vehicle.HealthSet;
    UZorvHealthSet* Set = UObjectGlobals::NewObject<UZorvHealthSet>(
        &Vehicle, GUClassArray::StaticClass<UZorvHealthSet>(), FName("ZorvHealthSet"), SubObjectFlags);
    UZorvHealthSet::Set(*Set, UZorvHealthSet::EAttribute::MaxHealth, MaxHealth);
    UZorvHealthSet::Set(*Set, UZorvHealthSet::EAttribute::Health, MaxHealth);
    Vehicle.HealthSet = Set;
    return *Set;
}

bool AZorvOrvaneVehicle::IsOctopus(const AZorvOrvaneVehicle& Vehicle)
{
    // Names compare exactly (case included) by their pool entry: two integer
    // compares.
    static const FName OctopusClassName("OctopusVehicle_C");
    return Vehicle.Class != nullptr && Vehicle.Class->Name == OctopusClassName;
}

void AZorvOrvaneVehicle::ApplyClassMovementQuantization(AZorvOrvaneVehicle& Vehicle)
{
    const bool bBall = IsOctopus(Vehicle);
    const FQuantizationPreset& Velocity = bBall ? BallVelocity : FRepMovement::FinePrecision;
    Vehicle.ReplicatedMovement.VelocityScale = Velocity.Scale;
    Vehicle.ReplicatedMovement.VelocityBits = Velocity.Bits;
    Vehicle.ReplicatedMovement.RotationShort = !bBall;
}

std::string AZorvOrvaneVehicle::VehicleClassPath(const AZorvOrvaneVehicle& Vehicle)
{
    return Vehicle.Class != nullptr && Vehicle.Class->ClassPath ? *Vehicle.Class->ClassPath : std::string();
}

std::optional<std::string> AZorvOrvaneVehicle::ClassNameOf(const AZorvOrvaneVehicle& Vehicle)
{
    if (Vehicle.Class == nullptr) return std::nullopt;
    return Vehicle.Class->Name.ToString();
}

UZorvVehicleSeatComponent* AZorvOrvaneVehicle::GetOrCreateSeatComponent(AZorvOrvaneVehicle& Vehicle)
{
    if (Vehicle.SeatComponent != nullptr) return Vehicle.SeatComponent;
    std::vector<FVehicleSeat> Seats = ZorvVehicleSeats::For(ClassNameOf(Vehicle));
    if (Seats.empty()) return nullptr;
    auto* Component = UObjectGlobals::NewObject<UZorvVehicleSeatComponent>(
        &Vehicle, GUClassArray::StaticClass<UZorvVehicleSeatComponent>(), FName("VehicleSeatComponent"),
        SubObjectFlags);
    Component->Seats = std::move(Seats);
    Vehicle.SeatComponent = Component;
    return Component;
}

UZorvVehicleSkelMeshComponent& AZorvOrvaneVehicle::GetOrCreateMeshComponent(AZorvOrvaneVehicle& Vehicle)
{
    if (Vehicle.MeshComponent == nullptr)
        Vehicle.MeshComponent = UObjectGlobals::NewObject<UZorvVehicleSkelMeshComponent>(
            &Vehicle, GUClassArray::StaticClass<UZorvVehicleSkelMeshComponent>(), FName("SkeletalMeshComponent"),
            SubObjectFlags);
    return *Vehicle.MeshComponent;
}

} // namespace vorel
