// What the vehicle and the mech do in the match's gameplay: boarding on the
// interact key, the damage of a shot or a blast, the bodies the sweeps meet,
// and the inputs a driver's client streams on its pawn's channel.

#include "Abilities/DamageSystem.h"
#include "Channels/Actor/ActorChannel.h"
#include "Channels/Actor/ActorChannelSettings.h"
#include "Core/BitReader.h"
#include "Core/Log.h"
#include "Game/Loot/Interaction.h"
#include "Game/Vehicles/MechSystem.h"
#include "Game/Vehicles/VehicleCommandSettings.h"
#include "Game/Vehicles/VehicleFlip.h"
#include "Game/Vehicles/VehicleSystem.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "Game/Weapons/BlastImpact.h"
#include "Game/Weapons/ShotImpact.h"
#include "Game/Weapons/Shots.h"
#include "Physics/DynamicBodies.h"
#include "Physics/HitResult.h"
#include "Replication/VehicleNetCaches.h"
#include "World/Controller.h"
#include "World/GameplayRecord.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"

#include <algorithm>

namespace vorel
{

namespace
{

std::string NameOrDash(const AActor* Actor) { return Actor != nullptr ? Actor->Name.ToString() : std::string("-"); }

// ---- The vehicle ----------------------------------------------------------------------

bool BoardVehicle(FInteraction& Act, AActor& Target)
{
    auto& Vehicle = static_cast<AZorvOrvaneVehicle&>(Target);
    const std::string Name = Vehicle.Name.ToString();
    if (!Act.Controller.WorldOptions()[VehicleCommandSettings::VehicleRide])
    {
        Log::FormatFromPeer("NativeRpcHandlers: ServerAttemptInteract named vehicle {} ({}) but VEHICLE_RIDE is '0' - "
                            "unset VEHICLE_RIDE (or remove =0) to board it.",
                            Name, AZorvOrvaneVehicle::VehicleClassPath(Vehicle));
        return true;
    }
    if (Act.Pawn == nullptr) return true;
    Log::FormatFromPeer("NativeRpcHandlers: ServerAttemptInteract on vehicle {} - InteractComponent={} InteractType={} "
                        "OptionalObjectData={}",
                        Name, Act.Described(Act.InteractComponent), Act.TypeText(),
                        Act.Described(Act.OptionalObjectData));
    if (Vehicle.bPendingDeath) return true;
    if (Act.Pawn->ReplicatedBasedMovement.MovementBase.IsValid())
    {
        ZorvVehicleSystem::Exit(*Act.Pawn, Vehicle, "interacted again");
        return true;
    }
    APawn* Driver = Vehicle.Driver.Get();
    if (Driver == nullptr)
    {
        if (!ZorvVehicleFlip::TryFlip(Vehicle, *Act.Pawn)) ZorvVehicleSystem::Board(Act.Controller, *Act.Pawn, Vehicle);
        return true;
    }
    if (Driver == Act.Pawn)
    {
        ZorvVehicleSystem::Board(Act.Controller, *Act.Pawn, Vehicle);
        return true;
    }
    Log::FormatFromPeer("NativeRpcHandlers: ServerAttemptInteract - {} already has a driver ({}), ignoring", Name,
                        Driver->Name.ToString());
    return true;
}

bool VehicleTakesShot(FShotImpact& Shot, AActor& Struck)
{
    const int32_t Damage = ZorvShots::DamageFor(Shot.Hit, Shot.ShooterState);
    ZorvVehicleSystem::Damage(static_cast<AZorvOrvaneVehicle&>(Struck), Shot.ShooterState, "a weapon hit",
                              float(Damage));
    ZorvShots::NonPlayerHitCue(&Shot.Shooter, Shot.Hit, &Struck, Struck.bActorIsBeingDestroyed, float(Damage));
    return true;
}

bool VehicleTakesBlast(FBlastImpact& Blast, AActor& Actor)
{
    auto& Vehicle = static_cast<AZorvOrvaneVehicle&>(Actor);
    // An explosion leaves a vehicle that is already going alone.
    const bool bGone = Vehicle.bPendingDeath || Vehicle.bActorIsBeingDestroyed;
    if (!(Blast.EnvironmentDamage > 0.0f) || Blast.bSpareVehicles ||
        (Blast.Kind == FBlastImpact::EKind::Explosion && bGone))
        return true;
    ZorvVehicleSystem::Damage(Vehicle, Blast.Credited, Blast.Causer, Blast.EnvironmentDamage);
    ++Blast.BuildingsHit;
    return true;
}

EBodyVerdict VehicleBody(const AActor& Actor, const FBodyQuery& Query, FBodyCapsule& Out)
{
    if (static_cast<const AZorvOrvaneVehicle&>(Actor).bPendingDeath) return EBodyVerdict::None;
    Out = {nullptr, {}, "a vehicle", Query.VehicleRadius, Query.VehicleHalfHeight, Actor.Location};
    return EBodyVerdict::Body;
}

// A vehicle takes its driver's blocks and commands, whoever the vehicle
// system made its owner.
bool VehicleAcceptsFrom(const AActor& Bound, const APlayerController* Controller)
{
    const APawn* Driver = static_cast<const AZorvOrvaneVehicle&>(Bound).Driver.Get();
    return Driver != nullptr && Controller != nullptr &&
           Driver->Controller.Get() == static_cast<const AController*>(Controller);
}

bool VehicleFieldsUnverified(const AActor&) { return !ZorvVehicleNetCaches::DecodeEnabled(); }

void ReadVehicleBlock(AActor& Bound, std::span<const uint8_t> Bits, int64_t PayloadStart, int64_t PayloadEnd)
{
    ZorvVehicleFlip::ReadBlock(static_cast<AZorvOrvaneVehicle&>(Bound), Bits, PayloadStart, PayloadEnd);
}

// The ball vehicle's blocks, hooked or not, are what is still being worked
// out of its input.
std::string_view VehicleBlockDumpNote(const AActor& Bound)
{
    const auto& Vehicle = static_cast<const AZorvOrvaneVehicle&>(Bound);
    if (!AZorvOrvaneVehicle::IsOctopus(Vehicle)) return {};
    return Vehicle.ReplicatedAttachState.Component.IsValid() ? "baller block WHILE HOOKED" : "baller block, not hooked";
}

// An eliminated rider leaves the vehicle.
void RiderEliminated(AActor& Ridden, APawn& Rider)
{
    ZorvVehicleSystem::Exit(Rider, static_cast<AZorvOrvaneVehicle&>(Ridden), "the rider was eliminated");
}

// ---- The mech ------------------------------------------------------------------------

bool BoardMech(FInteraction& Act, AActor& Target)
{
    auto& Mech = static_cast<AZorvMechVehicle&>(Target);
    const std::string Name = Mech.Name.ToString();
    if (!Act.Controller.WorldOptions()[VehicleCommandSettings::MechRide])
    {
        Log::FormatFromPeer("NativeRpcHandlers: ServerAttemptInteract named the M.A.R.D.O. {} but MECH_RIDE is '0' - "
                            "unset it to board.",
                            Name);
        return true;
    }
    if (Act.Pawn == nullptr) return true;
    if (Act.Pawn->VehicleStateRep.Vehicle.Get() == &Mech)
    {
        ZorvMechSystem::Exit(*Act.Pawn, Mech, "interacted again");
        return true;
    }
    Log::FormatFromPeer("NativeRpcHandlers: ServerAttemptInteract on {} - InteractComponent={} InteractType={} "
                        "OptionalObjectData={}",
                        Name, Act.Described(Act.InteractComponent), Act.TypeText(),
                        Act.Described(Act.OptionalObjectData));
    if (!ZorvMechSystem::Board(Act.Controller, *Act.Pawn, Mech))
        Log::FormatFromPeer("NativeRpcHandlers: ServerAttemptInteract - {} is full ({} driving, {} gunning).", Name,
                            NameOrDash(Mech.Driver.Get()), NameOrDash(Mech.Gunner.Get()));
    return true;
}

bool MechTakesShot(FShotImpact& Shot, AActor& Struck)
{
    // A swing at the players near it meets its rider, not the machine.
    if (Shot.bSwing) return false;
    const int32_t Damage = ZorvShots::DamageFor(Shot.Hit, Shot.ShooterState);
    APawn* Pawn = Shot.ShooterState != nullptr ? Shot.ShooterState->GetOwningPawn() : nullptr;
    ZorvMechSystem::Damage(static_cast<AZorvMechVehicle&>(Struck), Pawn, "a weapon hit", float(Damage));
    if (Pawn != nullptr)
        ZorvDamageSystem::SendHitCue(Pawn, Shot.Hit.ImpactPoint, Shot.Hit.ImpactNormal, nullptr, &Struck, false,
                                     ZorvShots::IsWeakSpotHit(Shot.Hit), false, float(Damage), false, std::nullopt);
    return true;
}

// Without environment damage (or spared) the mech takes the blast as the
// pawn it is.
bool MechTakesBlast(FBlastImpact& Blast, AActor& Actor)
{
    if (!(Blast.EnvironmentDamage > 0.0f) || Blast.bSpareVehicles) return false;
    ZorvMechSystem::Damage(static_cast<AZorvMechVehicle&>(Actor), Blast.Instigator, Blast.Causer,
                           Blast.EnvironmentDamage);
    ++Blast.BuildingsHit;
    return true;
}

EBodyVerdict MechBody(const AActor& Actor, const FBodyQuery&, FBodyCapsule& Out)
{
    Out = {nullptr, {}, "a M.A.R.D.O.", FDynamicBodies::MechRadius, FDynamicBodies::MechHalfHeight, Actor.Location};
    return EBodyVerdict::Body;
}

// ---- The driver's inputs on a pawn's channel ---------------------------------------------

// The unreliable input carries the time stamp the server acknowledges.
void ReadUnreliableVehicleInput(UActorChannel& Channel, AActor&, FBitReader& Reader, int64_t FieldStart,
                                int64_t FieldEnd)
{
    if (Channel.WorldOptions()[ActorChannelSettings::VehicleInputAck])
        Channel.AcknowledgeVehicleInput(Reader, FieldStart, FieldEnd);
}

// The reliable input: a presence bit and eight switches.
void ReadReliableVehicleInput(UActorChannel& Channel, AActor& Bound, FBitReader& Reader, int64_t FieldStart,
                              int64_t FieldEnd)
{
    constexpr int64_t FullSpan = 9;
    constexpr int64_t InputBits = 8;
    const int64_t Span = FieldEnd - FieldStart;
    const bool bPresent = Span >= FullSpan ? Reader.ReadBit() : true;
    uint8_t Input = 0;
    const int64_t Available = std::min(InputBits, FieldEnd - Reader.Pos);
    if (bPresent)
        for (int64_t Bit = 0; Bit < Available; ++Bit)
            if (Reader.ReadBit()) Input |= uint8_t(1u << Bit);
    Reader.Pos = FieldStart;
    if (Span != FullSpan)
        Channel.DumpRawRpcPayload(Reader, "ServerUpdateVehicleInputStateReliable", FieldStart, FieldEnd,
                                  "expected 9 bits (presence + 8 bools) for FZorvOrvaneVehicleInputStateReliable");
    ZorvVehicleSystem::OnReliableInput(static_cast<APawn&>(Bound), Input, Span);
}

constexpr FChannelInputRow DriverInputs[] = {
    {"ServerUpdateVehicleInputStateUnreliable", &ReadUnreliableVehicleInput},
    {"ServerUpdateVehicleInputStateReliable", &ReadReliableVehicleInput},
};

// Interaction 300, shot 300, blast 400, body 100: what the class does, after
// the steps every actor or pawn takes first (World/GameplayRecord.h).
const FGameplayRecordRegistrar VehicleRecord(GameplayRecordDecl<AZorvOrvaneVehicle, AActor>({
    .Interact = {300, &BoardVehicle},
    .Shot = {300, &VehicleTakesShot},
    .Blast = {400, &VehicleTakesBlast},
    .Body = {100, &VehicleBody},
    .ChannelBlocks = {&VehicleAcceptsFrom, &VehicleFieldsUnverified, &ReadVehicleBlock, &VehicleBlockDumpNote},
    .RiderEliminated = &RiderEliminated,
}));
const FGameplayRecordRegistrar MechRecord(GameplayRecordDecl<AZorvMechVehicle, APawn>({
    .Interact = {300, &BoardMech},
    .Shot = {300, &MechTakesShot},
    .Blast = {400, &MechTakesBlast},
    .Body = {100, &MechBody},
}));
// A driver's client streams its inputs on its own pawn's channel.
const FGameplayRecordRegistrar DriverPawnRecord(GameplayRecordDecl<APawn, AActor>({.ChannelInputs = DriverInputs}));

} // namespace

} // namespace vorel
