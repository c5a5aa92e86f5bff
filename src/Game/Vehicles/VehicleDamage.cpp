// A vehicle's health, what every client that sees it is told of its damage,
// and its death: riders put out, pending death, the actor gone 3 s later.
// The server spawns no explosion and deals no damage of its own when a
// vehicle dies.

#include "Game/Vehicles/VehicleSystem.h"

#include "Abilities/ZorvHealthSet.h"
#include "Channels/Actor/ActorChannel.h"
#include "Channels/Actor/ActorChannelWriters.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Core/TransparentStringHash.h"
#include "Game/Vehicles/VehicleRpcs.h"
#include "Game/Vehicles/VehicleSettings.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "Game/Vehicles/ZorvVehicleSeatComponent.h"
#include "Net/ClassNetCache.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Replication/NativeClassNetCache.h"
#include "World/Pawn.h"
#include "World/World.h"

#include <algorithm>
#include <unordered_map>

namespace vorel
{

namespace
{
constexpr float OtherClassMaxHealth = 400.0f;
constexpr std::string_view DamageStateRpc = "Update Damage State";

const std::unordered_map<std::string_view, float, FCaseFoldHash, FCaseFoldEqual>& MaxHealthByClass()
{
    static const std::unordered_map<std::string_view, float, FCaseFoldHash, FCaseFoldEqual> Table{
        {"JackalVehicle_Orvane_C", 300.0f}, {"AntelopeVehicle_C", 400.0f}, {"ShoppingCartVehicleSK_C", 400.0f},
        {"GolfCartVehicleSK_C", 400.0f},    {"OctopusVehicle_C", 150.0f},  {"FerretVehicle_C", 2000.0f},
        {"PushCannon_C", 800.0f},
    };
    return Table;
}

void SendDamageState(UWorld& World, AZorvOrvaneVehicle& Vehicle, float Fraction)
{
    if (World.NetDriver == nullptr) return;
    const FClassNetCache& Cache = NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(Vehicle));
    if (Cache.GetFromName(DamageStateRpc) == nullptr) return;
    for (UNetConnection* Connection : World.NetDriver->GetClientConnections())
    {
        const auto Found = Connection->ActorChannels.find(TWeakObjectPtr<UObject>(&Vehicle));
        if (Found == Connection->ActorChannels.end()) continue;
        if (auto* Channel = dynamic_cast<UActorChannel*>(Found->second)) SendUpdateDamageState(*Channel, Fraction);
    }
}
} // namespace

float ZorvVehicleSystem::MaxHealthFor(const AZorvOrvaneVehicle& Vehicle)
{
    const std::string Name = AZorvOrvaneVehicle::ClassNameOf(Vehicle).value_or(std::string());
    const auto& Table = MaxHealthByClass();
    const auto Found = Table.find(std::string_view(Name));
    return Found != Table.end() ? Found->second : OtherClassMaxHealth;
}

void ZorvVehicleSystem::Damage(AZorvOrvaneVehicle& Vehicle, AActor* Instigator, std::string_view Source, float Amount)
{
    UWorld* World = Vehicle.GetWorld();
    if (!(Amount > 0.0f) || Vehicle.bPendingDeath || Vehicle.bActorIsBeingDestroyed || World == nullptr ||
        !World->Options[VehicleSettings::Damage])
        return;
    UZorvHealthSet& Set = AZorvOrvaneVehicle::GetOrCreateHealthSet(Vehicle, MaxHealthFor(Vehicle));
    const float Left = Set.Health - Amount;
    UZorvHealthSet::Set(Set, UZorvHealthSet::EAttribute::Health, Left > 0.0f ? Left : 0.0f);
    Vehicle.FlushNetDormancy();
    const float Fraction = Set.MaxHealth > 0.0f ? 1.0f - Set.Health / Set.MaxHealth : 1.0f;
    SendDamageState(*World, Vehicle, std::clamp(Fraction, 0.0f, 1.0f));
    Log::FormatFromPeer("ZorvVehicleSystem: {} took {} from {}{} - {}/{}", Vehicle.Name.ToString(),
                        FormatFixed(Amount, 0), Source,
                        Instigator != nullptr ? " (" + Instigator->Name.ToString() + ")" : std::string(),
                        FormatFixed(Set.Health, 0), FormatFixed(Set.MaxHealth, 0));
    if (Set.Health <= 0.0f) Kill(*World, Vehicle, Source);
}

void ZorvVehicleSystem::Kill(UWorld& World, AZorvOrvaneVehicle& Vehicle, std::string_view Source)
{
    std::vector<APawn*> Riders;
    if (APawn* Driver = Vehicle.Driver.Get()) Riders.push_back(Driver);
    if (Vehicle.SeatComponent != nullptr)
        for (const FVehicleSeat& Seat : Vehicle.SeatComponent->Seats)
            if (APawn* Rider = Seat.Player.Get(); Rider != nullptr && std::find(Riders.begin(), Riders.end(), Rider) == Riders.end())
                Riders.push_back(Rider);
    for (APawn* Rider : Riders) Exit(*Rider, Vehicle, "the vehicle was destroyed");
    Vehicle.bPendingDeath = true;
    Vehicle.FlushNetDormancy();
    if (World.NetDriver != nullptr) World.NetDriver->FlushActorProperties(Vehicle);
    World.GetSubsystem<FState>().Wrecks.emplace_back(&Vehicle, World.TimeSeconds + WreckSeconds);
    Log::Format("ZorvVehicleSystem: {} was DESTROYED by {} - {} rider(s) put out, actor removed in {}s",
                Vehicle.Name.ToString(), Source, Riders.size(), FormatFixed(WreckSeconds, 0));
}

} // namespace vorel
