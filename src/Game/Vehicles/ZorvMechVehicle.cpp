#include "Game/Vehicles/ZorvMechVehicle.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Abilities/ZorvAttributeSet.h"
#include "Abilities/ZorvHealthSet.h"
#include "Core/Class.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Core/ObjectGlobals.h"
#include "Game/Vehicles/MechMeshComponent.h"
#include "Game/Vehicles/VehicleSettings.h"
#include "Game/Vehicles/ZorvVehicleSeatComponent.h"
#include "World/World.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <utility>

namespace vorel
{

namespace
{
// The ability system and its sets: transient, named at run time; the seat
// and mesh components: transient with stable names, as clients resolve them.
constexpr EObjectFlags SpawnedFlags = EObjectFlags::Transient;
constexpr EObjectFlags NativeSubObjectFlags = EObjectFlags::Transient | EObjectFlags::DefaultSubObject;
constexpr std::string_view HealthSetSuffix = "ZorvHealthSet";

// A sub-object of the mech, or null when the object system refuses it.
template <typename T>
T* NewMechSubObject(AZorvMechVehicle& Mech, UClass* Class, std::string_view Name, EObjectFlags Flags)
{
    try
    {
        return UObjectGlobals::NewObject<T>(&Mech, Class, FName(Name), Flags);
    }
    catch (const std::exception& Error)
    {
        Log::Format("AZorvMechVehicle: could not make {} of {} - {}", Name, Mech.Name.ToString(), Error.what());
        return nullptr;
    }
}

bool Latch(bool& Flag, float& Until, float EndTime)
{
    if (Flag) return false;
    Flag = true;
    Until = EndTime;
    return true;
}

bool Unlatch(bool& Flag, float& Until, float Now)
{
    if (!Flag || !(Now >= Until)) return false;
    Flag = false;
    Until = AZorvMechVehicle::Unscheduled;
    return true;
}
} // namespace

AZorvMechVehicle::AZorvMechVehicle() { NetCullDistanceSquared = MechNetCullDistanceSquared; }

const FOptionalFloatSetting* AZorvMechVehicle::NetCullDistanceKnob() const { return &VehicleSettings::MechCullDistance; }

bool AZorvMechVehicle::SetChargingJump(bool bCharging) { return std::exchange(bChargingJump, bCharging) != bCharging; }

bool AZorvMechVehicle::SetChargingRockets(bool bCharging)
{
    return std::exchange(bChargingRockets, bCharging) != bCharging;
}

bool AZorvMechVehicle::SetDriverFiring(bool bFiring)
{
    const bool bChanged = !std::exchange(DriverFiringSet, true) || DriverFiring != bFiring;
    DriverFiring = bFiring;
    return bChanged;
}

bool AZorvMechVehicle::BeginDash(float EndTime) { return Latch(bDashing, DashUntil, EndTime); }

bool AZorvMechVehicle::BeginKick(float EndTime) { return Latch(bKickRep, KickUntil, EndTime); }

bool AZorvMechVehicle::TickKickAndDash(float Now)
{
    const bool bKickEnded = Unlatch(bKickRep, KickUntil, Now);
    const bool bDashEnded = Unlatch(bDashing, DashUntil, Now);
    return bKickEnded || bDashEnded;
}

float AZorvMechVehicle::ApplyDamage(float Amount)
{
    if (HealthSet == nullptr) return 0.0f;
    UZorvHealthSet::Set(*HealthSet, UZorvHealthSet::EAttribute::Health, std::max(0.0f, HealthSet->Health - Amount));
    return HealthSet->Health;
}

UZorvAbilitySystemComponent* AZorvMechVehicle::EnsureAbilitySystemComponent()
{
    if (OverrideAbilitySystemComponent != nullptr) return OverrideAbilitySystemComponent;
    auto* Component = NewMechSubObject<UZorvAbilitySystemComponent>(
        *this, GUClassArray::StaticClass<UZorvAbilitySystemComponent>(), "AbilitySystemComponent", SpawnedFlags);
    if (Component == nullptr) return nullptr;
    Component->OwnerActor = this;
    Component->AvatarActor = this;
    OverrideAbilitySystemComponent = Component;

    const float MaxHealth = WorldOptions()[VehicleSettings::MechMaxHealth];
    for (const std::string_view Path : AttributeSetPaths)
    {
        const std::string_view Name = Path.substr(Path.rfind('.') + 1);
        UObject* Set = nullptr;
        if (Path.ends_with(HealthSetSuffix))
        {
            auto* Health = NewMechSubObject<UZorvHealthSet>(
                *this, GUClassArray::StaticClassForPath<UZorvHealthSet>(Path), Name, SpawnedFlags);
            if (Health != nullptr)
            {
                UZorvHealthSet::Set(*Health, UZorvHealthSet::EAttribute::MaxHealth, MaxHealth);
                UZorvHealthSet::Set(*Health, UZorvHealthSet::EAttribute::Health, MaxHealth);
                HealthSet = Health;
            }
            Set = Health;
        }
        else
            Set = NewMechSubObject<UZorvAttributeSet>(*this, GUClassArray::StaticClassForPath<UZorvAttributeSet>(Path),
                                                      Name, SpawnedFlags);
        if (Set != nullptr) Component->SpawnedAttributes.push_back(Set);
    }
    return Component;
}

UZorvVehicleSeatComponent* AZorvMechVehicle::GetOrCreateSeatComponent()
{
    if (SeatComponent != nullptr) return SeatComponent;
    std::vector<FVehicleSeat> Seats =
        ZorvVehicleSeats::For(Class != nullptr ? std::optional<std::string>(Class->Name.ToString()) : std::nullopt);
    if (Seats.empty()) return nullptr;
    auto* Component = NewMechSubObject<UZorvVehicleSeatComponent>(
        *this, GUClassArray::StaticClass<UZorvVehicleSeatComponent>(), "VehicleSeatComponent", NativeSubObjectFlags);
    if (Component == nullptr) return nullptr;
    Component->Seats = std::move(Seats);
    SeatComponent = Component;
    return Component;
}

UMechMeshComponent* AZorvMechVehicle::GetOrCreateMeshComponent()
{
    if (MeshComponent == nullptr)
        MeshComponent = NewMechSubObject<UMechMeshComponent>(*this, GUClassArray::StaticClass<UMechMeshComponent>(),
                                                             "CharacterMesh0", NativeSubObjectFlags);
    return MeshComponent;
}

} // namespace vorel
