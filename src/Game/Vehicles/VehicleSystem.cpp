// stand-in: subsystem 14 (vehicles, mech and ziplines)

#include "Game/Vehicles/VehicleSystem.h"

#include "Core/Log.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "World/Pawn.h"
#include "World/World.h"
#include "World/WorldSubsystem.h"

#include <fmt/format.h>

#include <unordered_map>

namespace vorel
{

void ZorvVehicleSystem::Exit(APawn& Pawn, AZorvOrvaneVehicle& Vehicle, std::string_view Reason)
{
    const UWorld* World = Pawn.GetWorld();
    Pawn.ForceOwnerSkydive(World != nullptr ? World->TimeSeconds : 0.0f);
    Pawn.RequestMovementModeCorrection(APawn::MoveFalling, std::nullopt);
    Pawn.BeginVehicleExitReport();
    Pawn.SetVehicleState(nullptr, 0, 0.0f);
    if (Pawn.ReplicatedBasedMovement.MovementBase.Get() == &Vehicle) Pawn.ReplicatedBasedMovement.MovementBase = nullptr;
    if (Vehicle.Driver.Get() == &Pawn) Vehicle.Driver = nullptr;
    Log::Line(fmt::format("ZorvVehicleSystem: {} left {} - {}", Pawn.Name.ToString(), Vehicle.Name.ToString(), Reason));
}

void ZorvVehicleSystem::Board(APlayerController&, APawn& Pawn, AZorvOrvaneVehicle& Vehicle)
{
    const UWorld* World = Pawn.GetWorld();
    Vehicle.Driver = &Pawn;
    Pawn.SetVehicleState(&Vehicle, 0, World != nullptr ? World->TimeSeconds : 0.0f);
    Pawn.ReplicatedBasedMovement.MovementBase = &Vehicle;
    SetDriverControl(Vehicle, true);
    TrackDriver(Vehicle, Pawn);
    Log::Line(fmt::format("ZorvVehicleSystem: {} drives {}", Pawn.Name.ToString(), Vehicle.Name.ToString()));
}

namespace
{
constexpr uint8_t GrappleBits = 0x40 | 0x80;
// Bounded by the pawns that drive in the match; entries of pawns gone are
// dropped when it grows past this.
constexpr size_t PruneAbove = 256;

struct FReliableInputs : FWorldSubsystem
{
    std::unordered_map<TWeakObjectPtr<UObject>, uint8_t> ByPawn;
};
} // namespace

void ZorvVehicleSystem::OnReliableInput(APawn& Pawn, uint8_t Input, int64_t FieldBits)
{
    UWorld* World = Pawn.GetWorld();
    if (World == nullptr) return;
    auto& Inputs = World->GetSubsystem<FReliableInputs>().ByPawn;
    if (Inputs.size() > PruneAbove) std::erase_if(Inputs, [](const auto& Entry) { return Entry.first.Get() == nullptr; });
    uint8_t& Remembered = Inputs[TWeakObjectPtr<UObject>(&Pawn)];
    if (Remembered == Input) return;
    const uint8_t Before = Remembered;
    Remembered = Input;
    Log::FormatFromPeer("ZorvVehicleSystem: {} reliable input {:02X} -> {:02X} ({} bits)", Pawn.Name.ToString(), Before,
                        Input, FieldBits);
    if ((Before & GrappleBits) != 0 && (Input & GrappleBits) == 0)
        if (auto* Vehicle = Cast<AZorvOrvaneVehicle>(Pawn.VehicleStateRep.Vehicle.Get()))
            Vehicle->TowHookTarget = nullptr;
}

uint8_t ZorvVehicleSystem::ReliableInputOf(const APawn& Pawn)
{
    UWorld* World = Pawn.GetWorld();
    if (World == nullptr) return 0;
    const auto& Inputs = World->GetSubsystem<FReliableInputs>().ByPawn;
    auto It = Inputs.find(TWeakObjectPtr<UObject>(const_cast<APawn*>(&Pawn)));
    return It != Inputs.end() ? It->second : 0;
}

void ZorvVehicleFlip::ReadBlock(AZorvOrvaneVehicle& Vehicle, int64_t BlockStart, int64_t BlockEnd)
{
    ++Vehicle.ClientBlocksReceived;
    Vehicle.LatestClientBlockBits = BlockEnd > BlockStart ? BlockEnd - BlockStart : 0;
}

// ---- Seats ------------------------------------------------------------------------------

void ZorvVehicleSystem::SetDriverControl(AZorvOrvaneVehicle& Vehicle, bool bDriverPresent)
{
    Vehicle.RemoteRole = bDriverPresent ? ENetRole::AutonomousProxy : ENetRole::SimulatedProxy;
}

void ZorvVehicleSystem::TrackDriver(AZorvOrvaneVehicle& Vehicle, APawn& Driver) { Vehicle.TrackedDriver = &Driver; }

void ZorvVehicleSystem::StopTrackingDriver(AZorvOrvaneVehicle& Vehicle) { Vehicle.TrackedDriver = nullptr; }

std::optional<std::string> ZorvVehicleSystem::SeatWeaponFor(const AZorvOrvaneVehicle&, uint8_t) { return std::nullopt; }

void ZorvVehicleSystem::ApplySeatWeapon(APawn& Pawn, AZorvOrvaneVehicle& Vehicle, uint8_t Seat,
                                        const std::optional<std::string>& WeaponPath)
{
    if (!WeaponPath) return;
    Log::Line(fmt::format("ZorvVehicleSystem: seat {} of {} would give {} {} - seat weapons come with the vehicle "
                          "tables",
                          Seat, Vehicle.Name.ToString(), Pawn.Name.ToString(), *WeaponPath));
}

} // namespace vorel
