// stand-in: subsystem 14 (vehicles, mech and ziplines)

#include "Game/Vehicles/MechSystem.h"

#include "Abilities/ZorvHealthSet.h"
#include "Core/Log.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <algorithm>

namespace vorel
{

namespace
{
constexpr uint8_t MechDetonationArmed = 1;

AZorvMechVehicle* MechRiddenBy(const APawn& Pawn) { return Cast<AZorvMechVehicle>(Pawn.VehicleStateRep.Vehicle.Get()); }
} // namespace

void ZorvMechSystem::OverchargeShield(APawn& Gunner)
{
    const AZorvMechVehicle* Mech = MechRiddenBy(Gunner);
    if (Mech == nullptr || Mech->Gunner.Get() != &Gunner) return;
    Log::FormatFromPeer("ZorvMechSystem: {} overcharges the shield of {}", Gunner.Name.ToString(), Mech->Name.ToString());
}

void ZorvMechSystem::BeginSelfDestruct(AZorvMechVehicle& Mech, std::string_view Reason)
{
    if (Mech.DetonationState != 0) return;
    Mech.DetonationState = MechDetonationArmed;
    Mech.FlushNetDormancy();
    Log::Format("ZorvMechSystem: {} begins its self-destruct - {}", Mech.Name.ToString(), Reason);
}

void ZorvMechSystem::ChangeSeat(APlayerController& Controller, APawn& Pawn, AZorvMechVehicle& Mech, int32_t Seat)
{
    if (Seat != DriverSeat && Seat != GunnerSeat) return;
    TWeakObjectPtr<APawn>& Wanted = Seat == DriverSeat ? Mech.Driver : Mech.Gunner;
    TWeakObjectPtr<APawn>& Other = Seat == DriverSeat ? Mech.Gunner : Mech.Driver;
    if (Wanted.Get() == &Pawn) return;
    if (Wanted.Get() != nullptr)
    {
        Log::FormatFromPeer("ZorvMechSystem: {} asks for seat {} of {}, which is taken", Controller.Name.ToString(),
                            Seat, Mech.Name.ToString());
        return;
    }
    if (Other.Get() == &Pawn) Other = nullptr;
    Wanted = &Pawn;
    Pawn.SetVehicleState(&Mech, uint8_t(Seat), Pawn.VehicleStateRep.EntryTime);
    Mech.FlushNetDormancy();
    Log::Format("ZorvMechSystem: {} moved to seat {} of {}", Pawn.Name.ToString(), Seat, Mech.Name.ToString());
}

bool ZorvMechSystem::Board(APlayerController&, APawn& Pawn, AZorvMechVehicle& Mech)
{
    uint8_t Seat = DriverSeat;
    if (Mech.Driver.Get() == nullptr || Mech.Driver.Get() == &Pawn)
        Mech.Driver = &Pawn;
    else if (Mech.Gunner.Get() == nullptr || Mech.Gunner.Get() == &Pawn)
    {
        Mech.Gunner = &Pawn;
        Seat = GunnerSeat;
    }
    else
        return false;
    const UWorld* World = Mech.GetWorld();
    Pawn.SetVehicleState(&Mech, Seat, World != nullptr ? World->TimeSeconds : 0.0f);
    Pawn.ReplicatedBasedMovement.MovementBase = &Mech;
    Mech.FlushNetDormancy();
    Log::Format("ZorvMechSystem: {} boarded {} in seat {}", Pawn.Name.ToString(), Mech.Name.ToString(), Seat);
    return true;
}

void ZorvMechSystem::Exit(APawn& Pawn, AZorvMechVehicle& Mech, std::string_view Reason)
{
    if (Pawn.ReplicatedBasedMovement.MovementBase.Get() == &Mech) Pawn.ReplicatedBasedMovement.MovementBase = nullptr;
    if (Mech.Driver.Get() == &Pawn) Mech.Driver = nullptr;
    if (Mech.Gunner.Get() == &Pawn) Mech.Gunner = nullptr;
    Pawn.RequestMovementModeCorrection(APawn::MoveFalling, std::nullopt);
    Pawn.SetVehicleState(nullptr, 0, 0.0f);
    Mech.FlushNetDormancy();
    Log::Format("ZorvMechSystem: {} left {} - {}", Pawn.Name.ToString(), Mech.Name.ToString(), Reason);
}

void ZorvMechSystem::Damage(AZorvMechVehicle& Mech, APlayerState*, std::string_view, float Amount)
{
    if (Mech.HealthSet == nullptr || !(Amount > 0.0f)) return;
    UZorvHealthSet::Set(*Mech.HealthSet, UZorvHealthSet::EAttribute::Health,
                        std::max(0.0f, Mech.HealthSet->Health - Amount));
}

} // namespace vorel
