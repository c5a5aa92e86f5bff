// The players' vehicle commands: the mech's shield, self-destruct, jump and
// rockets, leaving a vehicle and changing seats, the driver's input, the
// zipline reports and the push cannon.

#include "Channels/Actor/ActorChannel.h"
#include "Core/ExactClass.h"
#include "Core/Log.h"
#include "Game/Items/WeaponRpcTable.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Vehicles/MechSystem.h"
#include "Game/Vehicles/VehicleCommandSettings.h"
#include "Game/Vehicles/VehicleRpcs.h"
#include "Game/Vehicles/VehicleShots.h"
#include "Game/Vehicles/VehicleSystem.h"
#include "Game/Vehicles/ZiplineSystem.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "Game/Vehicles/ZorvVehicleSeatComponent.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Rpc/ServerRpcRow.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/World.h"
#include "World/WorldRpcTables.h"

#include <algorithm>
#include <string>

namespace vorel
{

using ExactClass::AsExactly;

namespace
{


constexpr int32_t MaxSeatIndex = 255;

AZorvMechVehicle* RiddenMechOf(const APawn* Pawn)
{
    return Pawn != nullptr ? Cast<AZorvMechVehicle>(Pawn->VehicleStateRep.Vehicle.Get()) : nullptr;
}

// The mech that mounts the weapon a gunner's command came on.
AZorvMechVehicle* MechMountingWeapon(AZorvWeapon& Weapon)
{
    return AsExactly<AZorvMechVehicle>(Weapon.MountedWeaponInfoRepped.HostVehicleCachedActor.Get());
}

// ---- The player controller's ------------------------------------------------------------------

void ServerNotifyOstrichShieldOvercharge(APlayerController& Controller)
{
    if (APawn* Pawn = Controller.Pawn.Get()) ZorvMechSystem::OverchargeShield(*Pawn);
}

void ServerNotifyOstrichSelfDestruct(APlayerController& Controller)
{
    if (AZorvMechVehicle* Mech = RiddenMechOf(Controller.Pawn.Get()))
    {
        ZorvMechSystem::BeginSelfDestruct(*Mech, Controller.Name.ToString() + " asked for it");
        return;
    }
    Log::FormatFromPeer("NativeRpcHandlers: ServerNotifyOstrichSelfDestruct from {} but this server does not have them "
                        "in a M.A.R.D.O. - ignoring.",
                        Controller.Name.ToString());
}

void ServerAttemptExitVehicle(APlayerController& Controller)
{
    APawn* Pawn = Controller.Pawn.Get();
    if (Pawn == nullptr) return;
    AActor* Vehicle = Pawn->VehicleStateRep.Vehicle.Get();
    if (auto* Mech = Cast<AZorvMechVehicle>(Vehicle))
        ZorvMechSystem::Exit(*Pawn, *Mech, "ServerAttemptExitVehicle");
    else if (auto* Car = AsExactly<AZorvOrvaneVehicle>(Vehicle))
        ZorvVehicleSystem::Exit(*Pawn, *Car, "ServerAttemptExitVehicle");
    else
        Log::FormatFromPeer("NativeRpcHandlers: ServerAttemptExitVehicle - {} is not in a vehicle as far as this server "
                            "knows, ignoring",
                            Pawn->Name.ToString());
}

void ServerRequestSeatChange(APlayerController& Controller, std::optional<int32_t> TargetSeatIndex)
{
    APawn* Pawn = Controller.Pawn.Get();
    if (Pawn == nullptr) return;
    const int32_t Target = TargetSeatIndex.value_or(0);
    AActor* Vehicle = Pawn->VehicleStateRep.Vehicle.Get();
    Log::FormatFromPeer("NativeRpcHandlers: ServerRequestSeatChange - {} asks for seat {} (its pawn here is {}, which "
                        "this server has in {} seat {})",
                        Controller.Name.ToString(), Target, Pawn->Name.ToString(),
                        Vehicle != nullptr ? Vehicle->Name.ToString() : std::string("no vehicle"),
                        Pawn->VehicleStateRep.SeatIndex);
    if (auto* Mech = Cast<AZorvMechVehicle>(Vehicle))
    {
        ZorvMechSystem::ChangeSeat(Controller, *Pawn, *Mech, Target);
        return;
    }
    auto* Car = AsExactly<AZorvOrvaneVehicle>(Vehicle);
    if (Car == nullptr)
    {
        Log::LineFromPeer("NativeRpcHandlers: ServerRequestSeatChange from a pawn this server does not have in a "
                          "vehicle, ignoring");
        return;
    }
    if (Target < 0 || Target > MaxSeatIndex) return;
    const uint8_t Seat = uint8_t(Target);
    if (const UZorvVehicleSeatComponent* Seats = Car->SeatComponent;
        Seats != nullptr && Seat < Seats->Seats.size())
    {
        const AActor* Occupant = Seats->Seats[Seat].Player.Get();
        if (Occupant != nullptr && Occupant != Pawn)
        {
            Log::FormatFromPeer("NativeRpcHandlers: ServerRequestSeatChange - seat {} of {} is taken by {}, refusing",
                                Seat, Car->Name.ToString(), Occupant->Name.ToString());
            return;
        }
    }
    const float EntryTime = Pawn->VehicleStateRep.EntryTime;
    if (UZorvVehicleSeatComponent* Seats = AZorvOrvaneVehicle::GetOrCreateSeatComponent(*Car))
        UZorvVehicleSeatComponent::Seat(*Seats, Pawn, Seat, EntryTime);
    Pawn->SetVehicleState(Car, Seat, EntryTime);

    if (Seat == 0)
        Car->Driver = Pawn;
    else if (Car->Driver.Get() == Pawn)
        Car->Driver = nullptr;
    const bool bDriver = Car->Driver.Get() == Pawn;
    const bool bHasDriver = Car->Driver.Get() != nullptr;
    ZorvVehicleSystem::SetDriverControl(*Car, bHasDriver);
    if (!Controller.WorldOptions()[VehicleCommandSettings::VehiclePassengerOwner])
    {
        if (bDriver)
            Car->Owner = &Controller;
        else if (!bHasDriver)
            Car->Owner = nullptr;
    }
    if (bDriver)
        ZorvVehicleSystem::TrackDriver(*Car, *Pawn);
    else if (!bHasDriver)
        ZorvVehicleSystem::StopTrackingDriver(*Car);
    Car->FlushNetDormancy();
    ZorvVehicleSystem::ApplySeatWeapon(*Pawn, *Car, Seat, ZorvVehicleSystem::SeatWeaponFor(*Car, Seat));
    Log::FormatFromPeer("NativeRpcHandlers: ServerRequestSeatChange - {} moved to seat {} of {}", Pawn->Name.ToString(),
                        Seat, Car->Name.ToString());
}

// ---- The pawn's: the mech and the zipline --------------------------------------------------------

void ServerNotifyDriverInput(AZorvMechVehicle& Mech, bool bIsPrimaryFire)
{
    if (!Mech.SetDriverFiring(bIsPrimaryFire)) return;
    Log::FormatFromPeer("NativeRpcHandlers: ServerNotifyDriverInput - {}'s driver is firing the {}; multicasting it so "
                        "every other client sees the shot.",
                        Mech.Name.ToString(), bIsPrimaryFire ? "primary" : "secondary");
    UWorld* World = Mech.GetWorld();
    if (World == nullptr || World->NetDriver == nullptr) return;
    for (UNetConnection* Connection : World->NetDriver->GetClientConnections())
    {
        if (Connection == nullptr) continue;
        const auto Found = Connection->ActorChannels.find(TWeakObjectPtr<UObject>(&Mech));
        if (Found == Connection->ActorChannels.end() || Found->second == nullptr || Found->second->Closing) continue;
        if (auto* Channel = dynamic_cast<UActorChannel*>(Found->second))
            SendMulticastDriverInput(*Channel, bIsPrimaryFire);
    }
}

void ServerSetJumpCharging(AZorvMechVehicle& Mech, bool bNewCharging)
{
    if (!Mech.SetChargingJump(bNewCharging)) return;
    Log::FormatFromPeer("NativeRpcHandlers: ServerSetJumpCharging - {} {}", Mech.Name.ToString(),
                        bNewCharging ? "is charging its jump" : "is done charging");
}

void ServerSendZiplineState(APawn& Pawn, const FZiplinePawnStateParam* InZiplineState)
{
    // The zipline as the client named it, an object or a path text: the
    // zipline system resolves a path itself.
    ZorvZiplineSystem::OnStateReported(Pawn, InZiplineState);
}

// ---- The held weapon's: the mech's rockets and the push cannon ------------------------------------

void ServerSetCharging(AZorvWeapon& Weapon, bool bNewCharging)
{
    AZorvMechVehicle* Mech = MechMountingWeapon(Weapon);
    if (Mech == nullptr) return;
    if (!Mech->SetChargingRockets(bNewCharging)) return;
    Mech->FlushNetDormancy();
    Log::FormatFromPeer("NativeRpcHandlers: ServerSetCharging - {}'s gunner {}", Mech->Name.ToString(),
                        bNewCharging ? "is charging the rockets" : "is done charging");
}

void ServerSetFiringRockets(AZorvWeapon& Weapon, bool bNewFiring, std::optional<int32_t> NumToFire)
{
    AZorvMechVehicle* Mech = MechMountingWeapon(Weapon);
    if (Mech == nullptr) return;
    if (Mech->bChargingRockets)
    {
        Mech->bChargingRockets = false;
        Mech->FlushNetDormancy();
    }
    if (!bNewFiring)
    {
        Log::FormatFromPeer("NativeRpcHandlers: ServerSetFiringRockets - {}'s gunner stopped firing.",
                            Mech->Name.ToString());
        return;
    }
    // The salvo is the mech's: a client asks for at most what it fires.
    const int32_t Count = std::clamp(NumToFire.value_or(0), 0, ZorvVehicleShots::LargestRocketSalvo);
    // A new salvo replaces the running one, so requests are held to the
    // rate a salvo flies at.
    if (!ZorvVehicleShots::TakeSalvoRequest(Weapon))
    {
        Log::FormatFromPeer("NativeRpcHandlers: ServerSetFiringRockets - {}'s gunner asks for salvos faster than {} a "
                            "second, refusing this one.",
                            Mech->Name.ToString(), ZorvVehicleShots::SalvoRequestsPerSecond);
        return;
    }
    ZorvVehicleShots::BeginRocketCooldown(Weapon, Count);
    ZorvVehicleShots::BeginRocketSalvo(Weapon, *Mech, Count);
    Log::FormatFromPeer("NativeRpcHandlers: ServerSetFiringRockets - {}'s gunner let {} rocket(s) go.",
                        Mech->Name.ToString(), Count);
}

void ServerFireActorInCannon(AZorvWeapon& Weapon, std::optional<FVector> LaunchDir)
{
    ZorvVehicleSystem::FireActorInCannon(Weapon, LaunchDir.value_or(FVector{}));
}

using K = ERpcParamKind;
constexpr FRpcParamDef ServerRequestSeatChangeParams[] = {RpcParam("TargetSeatIndex", K::Int32)};
constexpr FRpcParamDef ServerNotifyDriverInputParams[] = {RpcParam("bIsPrimaryFire", K::Bool)};
constexpr FRpcParamDef ServerSetJumpChargingParams[] = {RpcParam("bNewCharging", K::Bool)};
constexpr FRpcParamDef ServerSendZiplineStateParams[] = {RpcParam("InZiplineState", K::ZiplinePawnState)};
constexpr FRpcParamDef ServerSetChargingParams[] = {RpcParam("bNewCharging", K::Bool)};
constexpr FRpcParamDef ServerSetFiringRocketsParams[] = {RpcParam("bNewFiring", K::Bool), RpcParam("NumToFire", K::Int32)};
constexpr FRpcParamDef ServerFireActorInCannonParams[] = {RpcParam("LaunchDir", K::Vector)};

using RpcTables::PawnRpcs;
using RpcTables::PlayerControllerRpcs;
using RpcTables::WeaponRpcs;

constexpr FServerRpcRow VehicleCommandRows[] = {
    ServerRpcRow<NoRpcParams, &ServerNotifyOstrichShieldOvercharge>(PlayerControllerRpcs,
                                                                    "ServerNotifyOstrichShieldOvercharge"),
    ServerRpcRow<NoRpcParams, &ServerNotifyOstrichSelfDestruct>(PlayerControllerRpcs,
                                                                "ServerNotifyOstrichSelfDestruct"),
    ServerRpcRow<NoRpcParams, &ServerAttemptExitVehicle>(PlayerControllerRpcs, "ServerAttemptExitVehicle"),
    ServerRpcRow<ServerRequestSeatChangeParams, &ServerRequestSeatChange>(PlayerControllerRpcs, "ServerRequestSeatChange"),
    ServerRpcRow<ServerNotifyDriverInputParams, &ServerNotifyDriverInput>(PawnRpcs, "ServerNotifyDriverInput",
                                                              {.CheckConsumed = true}),
    ServerRpcRow<ServerSetJumpChargingParams, &ServerSetJumpCharging>(PawnRpcs, "ServerSetJumpCharging",
                                                             {.CheckConsumed = true}),
    ServerRpcRow<ServerSendZiplineStateParams, &ServerSendZiplineState>(PawnRpcs, "ServerSendZiplineState",
                                                              {.CheckConsumed = true, .DumpPayload = true}),
    ServerRpcRow<ServerSetChargingParams, &ServerSetCharging>(WeaponRpcs, "ServerSetCharging", {.CheckConsumed = true}),
    ServerRpcRow<ServerSetFiringRocketsParams, &ServerSetFiringRockets>(WeaponRpcs, "ServerSetFiringRockets",
                                                               {.CheckConsumed = true}),
    ServerRpcRow<ServerFireActorInCannonParams, &ServerFireActorInCannon>(WeaponRpcs, "ServerFireActorInCannon",
                                                                    {.CheckConsumed = true}),
};
const FServerRpcRegistrar VehicleCommands{VehicleCommandRows};

} // namespace

} // namespace vorel
