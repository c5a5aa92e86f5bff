#pragma once

#include "Core/Guid.h"
#include "Core/Vector.h"
#include "Game/Items/ZorvItemEntry.h"
#include "Core/WeakObjectPtr.h"
#include "Game/Vehicles/VehiclePhysics.h"
#include "World/WorldSubsystem.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vorel
{

class AActor;
class APawn;
class APlayerController;
class AZorvOrvaneVehicle;
class AZorvWeapon;
class UWorld;

// Puts players into vehicles and takes them out, decides who moves a vehicle,
// keeps a driven vehicle where its driver's client says it is, damages and
// kills vehicles and ticks the whole vehicle feature once per match tick.
// Everything runs on the world's tick thread.
//
// The seat model: seat 0 is the driver's; Driver is the pawn in seat 0 or
// null; while there is a driver the vehicle's Owner is the driver's
// controller. A rider's vehicle, seat and entry time live on the pawn, its
// seat row's Player on the vehicle's seat component.
struct ZorvVehicleSystem
{
    // The driver's reliable input byte.
    enum EVehicleInputBits : uint8_t
    {
        Sprint = 0x01,
        Jump = 0x02,
        Brake = 0x04,
        Honk = 0x08,
        GrappleA = 0x40,
        GrappleB = 0x80,
    };

    // What a rider held before a seat weapon, and the rows the seat gave it.
    struct FHeldWeapon
    {
        std::optional<FZorvItemEntry> SeatWeaponEntry;
        std::optional<FZorvItemEntry> AmmoEntry;
        // Zero when the rider held nothing.
        FGuid PreviousWeaponGuid;
    };

    struct FState : FWorldSubsystem
    {
        // Killed vehicles with the world time their actor goes.
        std::vector<std::pair<TWeakObjectPtr<AZorvOrvaneVehicle>, float>> Wrecks;
        // Vehicles whose driver is followed, in the order they started.
        std::vector<TWeakObjectPtr<AZorvOrvaneVehicle>> Driven;
        // Every vehicle that took a driver, in the order it first did: what
        // smashing walks instead of the whole network-actor set. Vehicles
        // gone leave it as it is walked.
        std::vector<TWeakObjectPtr<AZorvOrvaneVehicle>> Ridden;
        // The world's vehicle physics state, which the tick asks about every
        // time: found at the first tick and kept, as a world's states live
        // as long as the world; beside the lists the tick reads anyway.
        ZorvVehiclePhysics::FState* Physics = nullptr;
        // Per pawn: the in-vehicle effect (its replication id) and the last
        // reliable input byte. A pawn belongs to one world, and each world
        // ticks on its own thread, so these are the world's, not the
        // process's; an entry whose pawn is gone is dropped as they grow.
        std::unordered_map<TWeakObjectPtr<UObject>, int32_t> InVehicleEffects;
        std::unordered_map<TWeakObjectPtr<UObject>, uint8_t> ReliableInputs;
        // Per pawn: what it held before its seat weapon.
        std::unordered_map<TWeakObjectPtr<UObject>, FHeldWeapon> HeldWeapons;
    };

    // Where a leaving rider is put down.
    struct FExitSpot
    {
        FVector Location;
        std::string Label;
        // 1 walking, 3 falling.
        uint8_t MovementMode = 0;

        bool operator==(const FExitSpot&) const = default;
        std::string ToString() const;
    };

    // Seats the pawn as the vehicle's driver (the interaction handler has
    // made sure seat 0 is free).
    static void Board(APlayerController& Controller, APawn& Pawn, AZorvOrvaneVehicle& Vehicle);
    // Takes a rider out and puts it down beside the vehicle; the last driver
    // hands the vehicle to the server simulation.
    static void Exit(APawn& Pawn, AZorvOrvaneVehicle& Vehicle, std::string_view Reason);
    // The first free side of the vehicle (left, right, behind, on top), on the
    // ground when ground lies within 400 units below it; none without a world
    // or a finite location.
    static std::optional<FExitSpot> ExitSpotBeside(const AZorvOrvaneVehicle& Vehicle);
    // Hands the vehicle's movement to its driver's client (remote role 2) or
    // back (1), for the classes VEHICLE_AUTONOMOUS_DRIVER names.
    static void SetDriverControl(AZorvOrvaneVehicle& Vehicle, bool bDriverHasControl);
    static void TrackDriver(AZorvOrvaneVehicle& Vehicle, APawn& Driver);
    // Adds a vehicle that has a driver now to the world's Ridden list.
    static void NoteRidden(AZorvOrvaneVehicle& Vehicle);
    static void StopTrackingDriver(AZorvOrvaneVehicle& Vehicle);
    // Moves every followed vehicle to its driver's fresh report, else after
    // its driver at the kept offset.
    static void TrackDriven(UWorld& World);
    // The driver's reliable input: remembered per pawn; letting go of the
    // grapple lets the ball's tow hook go.
    static void OnReliableInput(APawn& Pawn, uint8_t Input, int64_t PayloadBits);
    // The byte last remembered for the pawn (0 before any).
    static uint8_t ReliableInputOf(const APawn& Pawn);
    // The in-vehicle gameplay effect on the pawn's player state.
    static void SetInVehicleEffect(APawn& Pawn, bool bOn);
    // Shots, flips, driver tracking, smashing, the server simulation, then
    // the wrecks whose time has come.
    static void Tick(UWorld& World, float Now);

    // ---- Damage ----------------------------------------------------------------------

    // By the vehicle's class name (ignoring case); 400 for any other.
    static float MaxHealthFor(const AZorvOrvaneVehicle& Vehicle);
    // Takes Amount off the vehicle's health, tells every client that sees it
    // how damaged it is, and kills it at 0.
    static void Damage(AZorvOrvaneVehicle& Vehicle, AActor* Instigator, std::string_view Source, float Amount);
    // Puts the riders out, marks the vehicle pending death and removes its
    // actor 3 s later.
    static void Kill(UWorld& World, AZorvOrvaneVehicle& Vehicle, std::string_view Source);
    static constexpr float WreckSeconds = 3.0f;

    // ---- Seat weapons and the push cannon --------------------------------------------

    // The push cannon's request to fire its rider along Direction.
    static void FireActorInCannon(AZorvWeapon& Weapon, const FVector& Direction);
    // The weapon item path of a seat (the class compared without regard to
    // case), or none.
    static std::optional<std::string> SeatWeaponFor(const AZorvOrvaneVehicle& Vehicle, uint8_t Seat);
    // Gives and equips the seat's weapon with a reserve of its ammunition
    // (a rider of a player controller with an inventory gets the rows); no
    // weapon puts the held one back. The vehicle is any ridden actor: an
    // Orvane vehicle or the mech.
    static void ApplySeatWeapon(APawn& Pawn, AActor& Vehicle, uint8_t Seat,
                                const std::optional<std::string>& WeaponPath);
    // Takes the seat's rows away and equips what the rider held before (by
    // its item id), else leaves it empty-handed.
    static void RestoreHeldWeapon(APawn& Pawn);
};

} // namespace vorel
