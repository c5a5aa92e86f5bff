// The component blocks of the vehicles and the zipline harness: the seats
// (who sits where), the vehicles' health sets, the harness's motor and the
// mech's ability-system component.
#include "Abilities/AbilitySystemBlock.h"
#include "Abilities/AttributeSetBlocks.h"
#include "Abilities/ZorvHealthSet.h"
#include "Channels/Actor/ActorChannelSettings.h"
#include "Channels/Actor/PropertyBlockRow.h"
#include "Core/ErederIzuravi.h"
#include "Core/Log.h"
#include "Game/Vehicles/ZiplineHarness.h"
#include "Game/Vehicles/ZiplineMotorComponent.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "Game/Vehicles/ZorvVehicleSeatComponent.h"
#include "Net/NetConnection.h"
#include "Net/NetGuidCache.h"
#include "Net/PackageMapClient.h"

#include <fmt/format.h>

#include <string>

namespace vorel
{

namespace
{
uint32_t VehicleBlockGuidOf(const UNetConnection* Connection, const UObject* Object)
{
    const UPackageMapClient* PackageMap = ActorChannelWriters::PackageMapOf(Connection);
    const FNetGUIDCache* Cache = PackageMap != nullptr ? PackageMap->GetGuidCache() : nullptr;
    return Cache != nullptr ? Cache->GetNetGUID(Object).Value : 0;
}

void VehicleSeatsLogLine(const FPropertyBlockSend& Send)
{
    const auto& Seats = static_cast<const UZorvVehicleSeatComponent&>(Send.Component);
    std::string Slots;
    for (size_t Index = 0; Index < Seats.Seats.size(); ++Index)
    {
        const AActor* Occupant = Seats.Seats[Index].Player.Get();
        if (Index > 0) Slots += ", ";
        Slots += fmt::format("{}:{}", Index, Occupant != nullptr ? Occupant->Name.ToString() : "-");
    }
    Log::Format("ReplicateVehicleSeats: ChIndex={} Actor={} seatGuid={} slots=[{}] numPayloadBits={} payloadHex={}",
                Send.Channel.ChIndex, Send.Actor.Name.ToString(), VehicleBlockGuidOf(Send.Channel.Connection, &Seats),
                Slots, Send.Payload.NumBits(), Send.Payload.Hex());
}

const FRepNameSet& VehicleSeatNames(const UObject&)
{
    static const FRepNameSet Names{"PlayerSlots"};
    return Names;
}

template <typename TVehicle>
constexpr FPropertyBlockDecl VehicleSeats(std::string_view Name)
{
    return {
        .Name = Name,
        .Order = 200,
        .Applies = &IsExactly<TVehicle>,
        .Component = [](AActor& Actor) -> UObject* { return static_cast<TVehicle&>(Actor).SeatComponent; },
        .Layout = "VehicleSeatComponent",
        .Names = &VehicleSeatNames,
        .Wanted = [](const AActor& Actor, const UObject&,
                     const FRepShadow*) { return Actor.WorldOptions()[ActorChannelSettings::VehicleSeats]; },
        .LogLine = &VehicleSeatsLogLine,
    };
}

void VehicleHealthLogLine(const FPropertyBlockSend& Send)
{
    const auto& Set = static_cast<const UZorvHealthSet&>(Send.Component);
    Log::Format("ReplicateVehicleHealthSet: ChIndex={} Actor={} Health={}/{} numPayloadBits={}", Send.Channel.ChIndex,
                Send.Actor.Name.ToString(), Set.Health, Set.MaxHealth, Send.Payload.NumBits());
}

template <typename TVehicle>
constexpr FPropertyBlockDecl VehicleHealth(std::string_view Name)
{
    return {
        .Name = Name,
        .Order = 1000,
        .Applies = &IsExactly<TVehicle>,
        .Component = [](AActor& Actor) -> UObject* { return static_cast<TVehicle&>(Actor).HealthSet; },
        .Layout = "HealthSet",
        .Names = [](const UObject&) -> const FRepNameSet& { return AttributeSetBlocks::HealthNames(); },
        .LogLine = &VehicleHealthLogLine,
    };
}

constexpr FPropertyBlockDecl OrvaneVehicleSeats = VehicleSeats<AZorvOrvaneVehicle>("OrvaneVehicleSeats");
constexpr FPropertyBlockDecl MechSeats = VehicleSeats<AZorvMechVehicle>("MechSeats");
constexpr FPropertyBlockDecl OrvaneVehicleHealth = VehicleHealth<AZorvOrvaneVehicle>("OrvaneVehicleHealth");
constexpr FPropertyBlockDecl MechHealth = VehicleHealth<AZorvMechVehicle>("MechHealth");

constexpr FPropertyBlockDecl ZiplineMotor{
    .Name = "ZiplineMotor",
    .Order = 300,
    .Applies = &IsExactly<AZiplineHarness>,
    .Component = [](AActor& Actor) -> UObject* { return static_cast<AZiplineHarness&>(Actor).Motor; },
    .Layout = "ZiplineMotorComponent",
    .Names =
        [](const UObject&) -> const FRepNameSet& {
            static const FRepNameSet Names{"RelativeRotation"};
            return Names;
        },
    .PayloadBits = 128,
    // The harness moves every tick it is ridden: no line per block.
    .LogLine = [](const FPropertyBlockSend&) {},
};

// The mech's component is its own (not its driver's); the mech holds its
// reference back until the client has the mech, and the first block lets
// the reference go.
constexpr FAbilitySystemBlockDecl MechAbilitySystem{
    .Name = "MechAbilitySystem",
    .Applies = &IsExactly<AZorvMechVehicle>,
    .Component = [](AActor& Actor) { return static_cast<AZorvMechVehicle&>(Actor).OverrideAbilitySystemComponent; },
    .RefreshedRef = "OverrideAbilitySystemComponent",
    .bRefIsHeld = true,
};

const FComponentBlockRegistrar MechAbilitySystemRow(AbilitySystemBlockRow<MechAbilitySystem>);
const FComponentBlockRegistrar OrvaneVehicleSeatsRow(PropertyBlockRow<OrvaneVehicleSeats>);
const FComponentBlockRegistrar MechSeatsRow(PropertyBlockRow<MechSeats>);
const FComponentBlockRegistrar ZiplineMotorRow(PropertyBlockRow<ZiplineMotor>);
const FComponentBlockRegistrar OrvaneVehicleHealthRow(PropertyBlockRow<OrvaneVehicleHealth>);
const FComponentBlockRegistrar MechHealthRow(PropertyBlockRow<MechHealth>);
} // namespace

} // namespace vorel
