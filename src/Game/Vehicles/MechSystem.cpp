// The mech's rides: boarding (its first one per player held back when
// MECH_BOARD_SETTLE asks), seats, leaving, the driver's possession and the
// hand-over of its client's controls, the seat weapons, the kick and dash
// latches and the ride timer.

#include "Game/Vehicles/MechSystem.h"

#include "Abilities/GameplayAbilitySpec.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Channels/Actor/ActorChannel.h"
#include "Core/AssetRegistry.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Game/Cosmetics/EmoteSystem.h"
#include "Game/Vehicles/MechDrops.h"
#include "Game/Vehicles/MechMeshComponent.h"
#include "Game/Vehicles/VehicleRpcs.h"
#include "Game/Vehicles/VehicleSettings.h"
#include "Game/Vehicles/VehicleSpec.h"
#include "Game/Vehicles/VehicleSystem.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "Game/Vehicles/ZorvVehicleSeatComponent.h"
#include "GameModes/ClientCalls.h"
#include "Net/IpNetDriver.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace vorel
{

namespace
{
namespace S = VehicleSettings;
using FState = ZorvMechSystem::FState;
using FAboard = ZorvMechSystem::FAboard;

constexpr std::string_view ShotgunPath = "/Game/Orvane/Items/Weapons/Vehicles/WID_OstrichShotgunTest2.WID_OstrichShotgunTest2";
constexpr std::string_view LoadRocketPath =
    "/Game/Orvane/DrivableVehicles/Mech/GA_Ostrich_LoadSingleRocket.Default__GA_Ostrich_LoadSingleRocket_C";
// A rider is put down this far to the mech's right.
constexpr float PutDownDistance = 300.0f;
// The controllers and mechs of held first boardings are many over a long
// match; past this the pairs whose controller or mech is gone are dropped.
constexpr size_t BoardedOncePruneAbove = 64;

template <typename TKey, typename TValue>
TValue* Find(ZorvMechSystem::FKeyed<TKey, TValue>& Entries, const TKey* Key)
{
    for (auto& [Entry, Value] : Entries)
        if (Entry.Get() == Key) return &Value;
    return nullptr;
}

template <typename TKey, typename TValue>
void Erase(ZorvMechSystem::FKeyed<TKey, TValue>& Entries, const TKey* Key)
{
    std::erase_if(Entries, [&](const auto& Entry) { return Entry.first.Get() == Key; });
}

std::string RideNameOf(const UObject* Object) { return Object != nullptr ? Object->Name.ToString() : std::string("None"); }

float RideNowOf(const UWorld* World) { return World != nullptr ? World->TimeSeconds : 0.0f; }

std::string_view SeatName(int32_t Seat) { return Seat == ZorvMechSystem::GunnerSeat ? "gunner" : "driver"; }

bool ContainsIgnoringCase(std::string_view Text, std::string_view Part)
{
    const auto Lower = [](char C) { return char(std::tolower(static_cast<unsigned char>(C))); };
    return std::search(Text.begin(), Text.end(), Part.begin(), Part.end(),
                       [&](char A, char B) { return Lower(A) == Lower(B); }) != Text.end();
}

APlayerController* PlayerControllerOf(const APawn& Pawn)
{
    return dynamic_cast<APlayerController*>(Pawn.Controller.Get());
}

// The controller's channel on its own connection, or null.
UActorChannel* ControllerChannelOf(UWorld& World, APlayerController& Pc)
{
    UNetConnection* Connection = ZorvClientCalls::ConnectionOf(World, &Pc);
    return Connection != nullptr ? ZorvVehicleRpcs::OpenChannelOf(Connection, Pc) : nullptr;
}

// The driver's half of letting go, also for a driver whose pawn is gone.
void ReleaseDriver(AZorvMechVehicle& Mech, std::string_view Reason)
{
    ZorvEmoteSystem::StopMechEmote(Mech, "its driver left - " + std::string(Reason));
    Mech.Driver = nullptr;
    Mech.Owner = nullptr;
    if (Mech.bReplicates) Mech.RemoteRole = ENetRole::SimulatedProxy;
    ZorvMechSystem::SetDriverPossession(Mech, nullptr);
    if (Mech.OverrideAbilitySystemComponent != nullptr) Mech.OverrideAbilitySystemComponent->OwnerActor = &Mech;
}
} // namespace

std::string ZorvMechSystem::FPendingBoard::ToString() const
{
    return fmt::format("FPendingBoard {{ Pc = {}, Rider = {}, Mech = {}, At = {}, Seat = {} }}", RideNameOf(Pc.Get()),
                       RideNameOf(Rider.Get()), RideNameOf(Mech.Get()), At, Seat);
}

// ---- The tick --------------------------------------------------------------------------------

void ZorvMechSystem::Tick(UWorld& World, float Now)
{
    // Each part walks lists of its own and with them empty does nothing: a
    // world without a mech, a rider or a shield skips it without entering it
    // (the shields' regen cadence runs on all the same).
    FState& State = World.GetSubsystem<FState>();
    if (!State.PendingBoards.empty()) TickPendingBoards(World, Now);
    if (!World.GetSubsystem<ZorvMechDrops::FState>().LiveMechs.empty())
    {
        TickDetonations(World, Now);
        TickKickAndDash(World, Now);
    }
    if (State.HasShieldWork())
        TickGunnerShields(World, Now);
    else
        RegenStepDue(State, Now);
    if (State.Aboard.empty()) return;
    const float RideSeconds = World.Options[S::MechRideSeconds];
    const FKeyed<APawn, FAboard> Rides = State.Aboard;
    for (const auto& [RiderKey, Snapshot] : Rides)
    {
        APawn* Rider = RiderKey.Get();
        AZorvMechVehicle* Mech = Snapshot.Mech.Get();
        const bool bRiderGone = Rider == nullptr || Rider->bActorIsBeingDestroyed;
        if (bRiderGone || Mech == nullptr || Mech->bActorIsBeingDestroyed)
        {
            std::erase_if(State.Aboard, [&](const auto& Entry) { return Entry.first == RiderKey; });
            if (Mech == nullptr) continue;
            const std::string_view Reason = bRiderGone ? "its rider died or left" : "the mech itself is gone";
            if (Rider != nullptr)
                Release(*Mech, *Rider, Reason);
            else
            {
                // The rider's pawn is gone already: what it held goes by its seat.
                if (Snapshot.Seat == DriverSeat && !Mech->Driver.IsValid()) ReleaseDriver(*Mech, Reason);
                if (!Mech->bActorIsBeingDestroyed) Mech->FlushNetDormancy();
                Log::Format("ZorvMechSystem: {} let go of its rider - {}", Mech->Name.ToString(), Reason);
            }
            // A shield for a gunner who is gone comes down.
            if (!Mech->bActorIsBeingDestroyed) UpdateGunnerShield(World, *Mech);
            continue;
        }
        FAboard* Ride = Find(State.Aboard, static_cast<const APawn*>(Rider));
        if (Ride == nullptr) continue;
        if (Ride->Seat == DriverSeat && !Ride->HandedOver && Now >= Ride->HandOverAt &&
            TryHandOverControl(World, *Rider, *Mech))
        {
            Ride->HandedOver = true;
            continue;
        }
        if (Ride->HandedOver && !Ride->OwnerRestored)
        {
            Ride->OwnerRestored = true;
            if (World.Options[S::MechAscOwnerMech] && Mech->OverrideAbilitySystemComponent != nullptr)
            {
                Mech->OverrideAbilitySystemComponent->OwnerActor = Mech;
                if (World.NetDriver != nullptr) World.NetDriver->FlushAbilitySystemComponent(*Mech);
                Log::Format("ZorvMechSystem: {}'s ability system is owned by the mech again - its abilities' "
                            "Blueprints cast OwnerActor to the mech, and OnKickFinished (the only thing that clears "
                            "bKickActive) is behind that cast.",
                            Mech->Name.ToString());
            }
        }
        if (RideSeconds > 0.0f && Now - Ride->BoardedAt >= RideSeconds)
            Exit(*Rider, *Mech, "the " + FormatFixed(RideSeconds, 0) + "s safety timer");
    }
}

void ZorvMechSystem::TickKickAndDash(UWorld& World, float Now)
{
    for (AZorvMechVehicle* Mech : ZorvMechDrops::LiveMechs(World))
        if (Mech->TickKickAndDash(Now)) Mech->FlushNetDormancy();
}

void ZorvMechSystem::TickPendingBoards(UWorld& World, float Now)
{
    FState& State = World.GetSubsystem<FState>();
    for (size_t Index = State.PendingBoards.size(); Index-- > 0;)
    {
        if (Now < State.PendingBoards[Index].At) continue;
        const FPendingBoard Due = State.PendingBoards[Index];
        State.PendingBoards.erase(State.PendingBoards.begin() + std::ptrdiff_t(Index));
        APlayerController* Pc = Due.Pc.Get();
        APawn* Rider = Due.Rider.Get();
        AZorvMechVehicle* Mech = Due.Mech.Get();
        if (Pc == nullptr || Rider == nullptr || Mech == nullptr || Mech->bActorIsBeingDestroyed ||
            Rider->bActorIsBeingDestroyed || Mech->DetonationState != 0 ||
            Rider->Controller.Get() != static_cast<AController*>(Pc))
            continue;
        if (const FAboard* Ride = Find(State.Aboard, static_cast<const APawn*>(Rider));
            Ride != nullptr && Ride->Mech.Get() == Mech)
        {
            Log::Format("ZorvMechSystem: {}'s held boarding of {} found them already in seat {} - dropped.",
                        Rider->Name.ToString(), Mech->Name.ToString(), Ride->Seat);
            continue;
        }
        if (!BoardNow(*Pc, *Rider, *Mech, Due.Seat))
            Log::Format("ZorvMechSystem: {}'s held boarding of {} found both seats taken by the time it ran.",
                        Rider->Name.ToString(), Mech->Name.ToString());
    }
}

// ---- Boarding -----------------------------------------------------------------------------

bool ZorvMechSystem::Board(APlayerController& Pc, APawn& Rider, AZorvMechVehicle& Mech)
{
    const int32_t Seat = ChooseBoardingSeat(Rider, Mech);
    UWorld* World = Mech.GetWorld();
    if (World == nullptr) return BoardNow(Pc, Rider, Mech, Seat);
    const float Settle = World->Options[S::MechBoardSettle];
    FState& State = World->GetSubsystem<FState>();
    if (const FAboard* Ride = Find(State.Aboard, static_cast<const APawn*>(&Rider));
        Ride != nullptr && Ride->Mech.Get() == &Mech)
    {
        Log::FormatFromPeer("ZorvMechSystem: {} is already in seat {} of {} - ignoring the repeat interact rather "
                            "than seating them twice.",
                            Rider.Name.ToString(), Ride->Seat, Mech.Name.ToString());
        return true;
    }
    if (std::any_of(State.PendingBoards.begin(), State.PendingBoards.end(), [&](const FPendingBoard& Held) {
            return Held.Rider.Get() == &Rider && Held.Mech.Get() == &Mech;
        }))
    {
        Log::FormatFromPeer("ZorvMechSystem: {}'s boarding of {} is already held and about to run - ignoring the "
                            "repeat interact.",
                            Rider.Name.ToString(), Mech.Name.ToString());
        return true;
    }
    if (Settle > 0.0f)
    {
        auto& Once = State.BoardedOnce;
        const bool bFirst = std::none_of(Once.begin(), Once.end(), [&](const auto& Pair) {
            return Pair.first.Get() == &Pc && Pair.second.Get() == &Mech;
        });
        if (bFirst)
        {
            if (Once.size() > BoardedOncePruneAbove)
                std::erase_if(Once, [](const auto& Pair) { return !Pair.first.IsValid() || !Pair.second.IsValid(); });
            Once.emplace_back(&Pc, &Mech);
            if (Mech.Driver.IsValid() && Mech.Gunner.IsValid()) return false;
            State.PendingBoards.push_back(FPendingBoard{&Pc, &Rider, &Mech, World->TimeSeconds + Settle, Seat});
            Log::FormatFromPeer("ZorvMechSystem: holding {}'s FIRST boarding of {} for {}s - its ability system and "
                                "attribute sets are still arriving on that client, and the client's mech init reads "
                                "them without a null check. MECH_BOARD_SETTLE=0 to board at once.",
                                Rider.Name.ToString(), Mech.Name.ToString(), FormatFixed(Settle, 2));
            return true;
        }
    }
    return BoardNow(Pc, Rider, Mech, Seat);
}

int32_t ZorvMechSystem::ChooseBoardingSeat(APawn& Rider, AZorvMechVehicle& Mech)
{
    const UWorld* World = Mech.GetWorld();
    if (World == nullptr) return DriverSeat;
    const std::optional<std::string>& Pinned = World->Options[S::MechBoardSeat];
    if (Pinned && *Pinned == "0") return DriverSeat;
    if (Pinned && *Pinned == "1") return GunnerSeat;
    const float Height = Rider.Location.Z - Mech.Location.Z;
    const float Hatch = World->Options[S::MechBoardSeatHeight];
    const int32_t Seat = Hatch <= Height ? GunnerSeat : DriverSeat;
    Log::FormatFromPeer("ZorvMechSystem: {} interacted {}uu above {}'s middle (gunner's hatch is at {}) - reading that "
                        "as the {}'s seat. The interact RPC carries no seat, so this is geometry; MECH_BOARD_SEAT=0/1 "
                        "pins it and MECH_BOARD_SEAT_HEIGHT moves the line.",
                        Rider.Name.ToString(), FormatFixed(Height, 0), Mech.Name.ToString(), FormatFixed(Hatch, 0),
                        SeatName(Seat));
    return Seat;
}

bool ZorvMechSystem::BoardNow(APlayerController& Pc, APawn& Rider, AZorvMechVehicle& Mech, int32_t Asked)
{
    UWorld* World = Mech.GetWorld();
    const float Now = RideNowOf(World);
    const bool bDriverFree = !Mech.Driver.IsValid();
    const bool bGunnerFree = !Mech.Gunner.IsValid();
    int32_t Seat = -1;
    if (Asked == GunnerSeat)
        Seat = bGunnerFree ? GunnerSeat : bDriverFree ? DriverSeat : -1;
    else
        Seat = bDriverFree ? DriverSeat : bGunnerFree ? GunnerSeat : -1;
    if (Seat < 0) return false;

    if (Seat == GunnerSeat)
        Mech.Gunner = &Rider;
    else
    {
        Mech.Driver = &Rider;
        Mech.Owner = &Pc;
        SetDriverPossession(Mech, &Pc);
        if (Driving(World) && Mech.bReplicates) Mech.RemoteRole = ENetRole::AutonomousProxy;
        if (!Mech.ReplicatesMovement())
        {
            Mech.SetReplicateMovement(true);
            Mech.MarkReplicatedPropertySetChanged();
        }
    }
    if (Mech.OverrideAbilitySystemComponent != nullptr) Mech.OverrideAbilitySystemComponent->OwnerActor = &Pc;
    if (UZorvVehicleSeatComponent* Seats = Mech.GetOrCreateSeatComponent())
        UZorvVehicleSeatComponent::Seat(*Seats, &Rider, Seat, Now);
    Mech.FlushNetDormancy();
    Rider.SetMovementBase(Mech.GetOrCreateMeshComponent(), std::nullopt, std::nullopt);
    Rider.SetVehicleState(&Mech, uint8_t(Seat), Now);
    ZorvVehicleSystem::ApplySeatWeapon(Rider, Mech, uint8_t(Seat), WeaponForSeat(World, Seat));
    if (Seat == GunnerSeat && World != nullptr) GrantGunnerLoadAbility(*World, Rider);
    if (World != nullptr) UpdateGunnerShield(*World, Mech);
    if (Mech.WorldOptions()[S::MechInVehicleEffect]) ZorvVehicleSystem::SetInVehicleEffect(Rider, true);
    if (World != nullptr)
    {
        FState& State = World->GetSubsystem<FState>();
        FAboard Ride;
        Ride.Mech = &Mech;
        Ride.Seat = Seat;
        Ride.BoardedAt = Now;
        Ride.HandOverAt = Seat == DriverSeat ? World->TimeSeconds + World->Options[S::MechSeatHandoff] : 0.0f;
        if (FAboard* Earlier = Find(State.Aboard, static_cast<const APawn*>(&Rider)))
            *Earlier = Ride;
        else
            State.Aboard.emplace_back(&Rider, Ride);
    }
    Log::FormatFromPeer("ZorvMechSystem: {} boarded the M.A.R.D.O. {} in seat {} ({}) - owner, seats, movement base "
                        "and VehicleStateRep sent{}",
                        Rider.Name.ToString(), Mech.Name.ToString(), Seat, SeatName(Seat),
                        Seat == GunnerSeat ? "."
                        : Driving(World)   ? "; the controls go over next tick."
                                           : "; MECH_DRIVE is off, so no controls.");
    return true;
}

// ---- Seats and leaving --------------------------------------------------------------------

void ZorvMechSystem::ChangeSeat(APlayerController& Pc, APawn& Rider, AZorvMechVehicle& Mech, int32_t Seat)
{
    UWorld* World = Mech.GetWorld();
    if (World == nullptr) return;
    // The two seats are all there is: any other index, a negative one too,
    // would name no row and seat nobody.
    if (Seat != DriverSeat && Seat != GunnerSeat)
    {
        Log::FormatFromPeer("ZorvMechSystem: {} asked for seat {} of {}, which has only 0 and 1 - refusing.",
                            Rider.Name.ToString(), Seat, Mech.Name.ToString());
        return;
    }
    if (Seat == int32_t(Rider.VehicleStateRep.SeatIndex))
    {
        Log::FormatFromPeer("ZorvMechSystem: {} asked for seat {} of {} and is already in it - nothing to do. (Its "
                            "client asks again every tick until the seat array agrees, so a run of these means the "
                            "seat array is not reaching it.)",
                            Rider.Name.ToString(), Seat, Mech.Name.ToString());
        return;
    }
    const APawn* Occupant = nullptr;
    if (const UZorvVehicleSeatComponent* Seats = Mech.SeatComponent; Seats != nullptr && size_t(Seat) < Seats->Seats.size())
        Occupant = Seats->Seats[size_t(Seat)].Player.Get();
    // A mech without seat rows keeps its riders in its two fields only.
    if (Occupant == nullptr) Occupant = (Seat == DriverSeat ? Mech.Driver : Mech.Gunner).Get();
    if (Occupant != nullptr && Occupant != &Rider)
    {
        Log::FormatFromPeer("ZorvMechSystem: seat {} of {} is taken by {}, refusing the change.", Seat,
                            Mech.Name.ToString(), Occupant->Name.ToString());
        return;
    }
    FState& State = World->GetSubsystem<FState>();
    if (FAboard* Ride = Find(State.Aboard, static_cast<const APawn*>(&Rider)); Ride != nullptr && Ride->HandedOver &&
                                                                              Seat != DriverSeat)
    {
        Ride->HandedOver = false;
        TakeBackControl(Rider, Mech, false);
    }
    const float EntryTime = Rider.VehicleStateRep.EntryTime;
    if (UZorvVehicleSeatComponent* Seats = Mech.GetOrCreateSeatComponent())
        UZorvVehicleSeatComponent::Seat(*Seats, &Rider, Seat, EntryTime);
    Rider.SetVehicleState(&Mech, uint8_t(Seat), EntryTime);
    FAboard* Ride = Find(State.Aboard, static_cast<const APawn*>(&Rider));
    if (Seat == GunnerSeat)
    {
        Mech.Gunner = &Rider;
        if (Mech.Driver.Get() == &Rider)
        {
            Mech.Driver = nullptr;
            SetDriverPossession(Mech, nullptr);
        }
    }
    else
    {
        Mech.Driver = &Rider;
        if (Mech.Gunner.Get() == &Rider) Mech.Gunner = nullptr;
        Mech.Owner = &Pc;
        SetDriverPossession(Mech, &Pc);
        if (Driving(World) && Mech.bReplicates) Mech.RemoteRole = ENetRole::AutonomousProxy;
        if (Mech.OverrideAbilitySystemComponent != nullptr) Mech.OverrideAbilitySystemComponent->OwnerActor = &Pc;
        if (Ride != nullptr)
        {
            Ride->OwnerRestored = false;
            Ride->HandOverAt = World->TimeSeconds + World->Options[S::MechSeatHandoff];
        }
    }
    if (Ride != nullptr) Ride->Seat = Seat;
    const float HandOverAt = Ride != nullptr ? Ride->HandOverAt : 0.0f;
    ZorvVehicleSystem::ApplySeatWeapon(Rider, Mech, uint8_t(Seat), WeaponForSeat(World, Seat));
    if (Seat == GunnerSeat) GrantGunnerLoadAbility(*World, Rider);
    UpdateGunnerShield(*World, Mech);
    Mech.FlushNetDormancy();
    const bool bControlsFollow = Seat == DriverSeat && Ride != nullptr && HandOverAt > 0.0f;
    Log::FormatFromPeer("ZorvMechSystem: {} moved to seat {} ({}) of {}{}", Rider.Name.ToString(), Seat, SeatName(Seat),
                        Mech.Name.ToString(),
                        bControlsFollow ? " - the controls follow in " + FormatFixed(HandOverAt - World->TimeSeconds, 2) +
                                              "s so the seat index gets a packet of its own and the client re-labels "
                                              "its control hints (MECH_SEAT_HANDOFF=0 to send both at once)."
                                        : std::string("."));
}

void ZorvMechSystem::Exit(APawn& Rider, AZorvMechVehicle& Mech, std::string_view Reason)
{
    UWorld* World = Mech.GetWorld();
    bool bHanded = false;
    if (World != nullptr)
    {
        FState& State = World->GetSubsystem<FState>();
        if (const FAboard* Ride = Find(State.Aboard, static_cast<const APawn*>(&Rider))) bHanded = Ride->HandedOver;
        Erase(State.Aboard, static_cast<const APawn*>(&Rider));
    }
    if (bHanded)
        TakeBackControl(Rider, Mech, true);
    else
        PutDownBeside(Rider, Mech);
    Rider.SetVehicleState(nullptr, 0, 0.0f);
    Rider.SetMovementBase(nullptr, std::nullopt, std::nullopt);
    ZorvVehicleSystem::RestoreHeldWeapon(Rider);
    ZorvVehicleSystem::SetInVehicleEffect(Rider, false);
    Release(Mech, Rider, Reason);
    if (World != nullptr) UpdateGunnerShield(*World, Mech);
    Rider.RequestMovementModeCorrection(APawn::MoveWalking, Rider.Location);
    Rider.BeginVehicleExitReport();
    Log::FormatFromPeer("ZorvMechSystem: {} left the M.A.R.D.O. {} - {}", Rider.Name.ToString(), Mech.Name.ToString(),
                        Reason);
}

void ZorvMechSystem::Release(AZorvMechVehicle& Mech, APawn& Rider, std::string_view Reason)
{
    if (UZorvVehicleSeatComponent* Seats = Mech.GetOrCreateSeatComponent())
        UZorvVehicleSeatComponent::Seat(*Seats, &Rider, -1, 0.0f);
    if (Mech.Driver.Get() == &Rider) ReleaseDriver(Mech, Reason);
    if (Mech.Gunner.Get() == &Rider) Mech.Gunner = nullptr;
    if (!Mech.bActorIsBeingDestroyed) Mech.FlushNetDormancy();
    Log::FormatFromPeer("ZorvMechSystem: {} let go of {} - {}", Mech.Name.ToString(), Rider.Name.ToString(), Reason);
}

void ZorvMechSystem::SetDriverPossession(AZorvMechVehicle& Mech, APlayerController* Pc)
{
    const RErederIzuravi& Options = Mech.WorldOptions();
    if (!Options[S::MechPossessRep]) return;
    Mech.Controller = Pc;
    const bool bSelfState = Options[S::MechSelfVehicleState];
    if (bSelfState)
    {
        if (Pc != nullptr)
            Mech.SetVehicleState(&Mech, 0, Mech.WorldTimeSeconds());
        else
            Mech.SetVehicleState(nullptr, 0, 0.0f);
        Mech.FlushNetDormancy();
    }
    Log::FormatFromPeer("ZorvMechSystem: {} is now {}{}", Mech.Name.ToString(),
                        Pc != nullptr ? "possessed by " + Pc->Name.ToString() + " (Controller replicated)"
                                      : std::string("unpossessed (Controller cleared)"),
                        bSelfState ? std::string("; its own VehicleStateRep now names ") +
                                         (Pc != nullptr ? "ITSELF, seat 0" : "nothing") +
                                         " - MECH_SELF_VEHICLE_STATE=1 is ON, and it throws the mech to the world "
                                         "origin on boarding. Unset it."
                                   : std::string("."));
}

bool ZorvMechSystem::Driving(const UWorld* World)
{
    return World == nullptr || World->Options[S::MechDrive];
}

std::optional<std::string> ZorvMechSystem::WeaponForSeat(const UWorld* World, int32_t Seat)
{
    if (Seat != GunnerSeat || (World != nullptr && !World->Options[S::MechSeatWeapon])) return std::nullopt;
    return std::string(ShotgunPath);
}

void ZorvMechSystem::GrantGunnerLoadAbility(UWorld& World, APawn& Gunner)
{
    if (!World.Options[S::MechGunnerLoadAbility]) return;
    const AController* Controller = Gunner.Controller.Get();
    APlayerState* PlayerState = Controller != nullptr ? Controller->PlayerState.Get() : nullptr;
    UZorvAbilitySystemComponent* AbilitySystem = PlayerState != nullptr ? PlayerState->AbilitySystemComponent : nullptr;
    if (AbilitySystem == nullptr) return;
    UObject* Ability = UAssetRegistry::GetOrCreate(LoadRocketPath);
    const auto& Specs = AbilitySystem->ActivatableAbilities.Items;
    if (std::any_of(Specs.begin(), Specs.end(), [&](const FGameplayAbilitySpec& Spec) { return Spec.Ability == Ability; }))
        return;
    const int32_t Handle = UZorvAbilitySystemComponent::GrantAbility(*AbilitySystem, Ability, nullptr, -1, true).Handle;
    Log::FormatFromPeer("ZorvMechSystem: granted {} GA_Ostrich_LoadSingleRocket as spec handle {} on their OWN ability "
                        "system - the mech's own component cannot run it (its avatar is the mech, and the ability "
                        "casts the avatar to PlayerPawn_Orvane_C). MECH_GUNNER_LOAD_ABILITY=0 to leave it out.",
                        Gunner.Name.ToString(), Handle);
}

void ZorvMechSystem::OnAbilityActivated(AZorvMechVehicle& Mech, const FGameplayAbilitySpec& Spec)
{
    const std::string Name = RideNameOf(Spec.Ability);
    const float Now = Mech.WorldTimeSeconds();
    const RErederIzuravi& Options = Mech.WorldOptions();
    if (ContainsIgnoringCase(Name, "KickStomp"))
    {
        if (!Mech.BeginKick(Now + Options[S::MechKickSeconds])) return;
        Mech.FlushNetDormancy();
        Log::FormatFromPeer("ZorvMechSystem: {} is STOMPING - bKickRep (240) is what starts the montage whose end calls "
                            "OnKickFinished on every client, and without it their bKickActive never clears and no seat "
                            "change is allowed again.",
                            Mech.Name.ToString());
    }
    else if (ContainsIgnoringCase(Name, "OstrichDash"))
    {
        if (!Mech.BeginDash(Now + Options[S::MechDashSeconds])) return;
        Mech.FlushNetDormancy();
        Log::FormatFromPeer("ZorvMechSystem: {} is DASHING - bDashing (239) sent.", Mech.Name.ToString());
    }
}

// ---- The controls ------------------------------------------------------------------------

bool ZorvMechSystem::TryHandOverControl(UWorld& World, APawn& Rider, AZorvMechVehicle& Mech)
{
    if (!Driving(&World) || World.NetDriver == nullptr) return false;
    APlayerController* Pc = PlayerControllerOf(Rider);
    if (Pc == nullptr) return false;
    UNetConnection* Connection = ZorvClientCalls::ConnectionOf(World, Pc);
    UActorChannel* ControllerChannel = ZorvVehicleRpcs::OpenChannelOf(Connection, *Pc);
    if (ControllerChannel == nullptr || ZorvVehicleRpcs::OpenChannelOf(Connection, Mech) == nullptr) return false;
    Mech.ForgetMoveTimestamps();
    ControllerChannel->SendClientRestart(&Mech);
    ControllerChannel->SendClientSetViewTarget(&Mech);
    ControllerChannel->SendClientSetRotation(Mech.Rotation, true);
    Log::FormatFromPeer("ZorvMechSystem: handed {} the controls of {} (ClientRestart, ViewTarget and rotation onto the "
                        "mech; its moves should now arrive on its own channel)",
                        Pc->Name.ToString(), Mech.Name.ToString());
    return true;
}

void ZorvMechSystem::TakeBackControl(APawn& Rider, AZorvMechVehicle& Mech, bool bPutDown)
{
    UWorld* World = Mech.GetWorld();
    APlayerController* Pc = PlayerControllerOf(Rider);
    UActorChannel* Channel = World != nullptr && Pc != nullptr ? ControllerChannelOf(*World, *Pc) : nullptr;
    if (Channel == nullptr) return;
    const FVector Location = bPutDown ? PutDownBeside(Rider, Mech) : Rider.Location;
    Channel->SendClientRestart(&Rider);
    Channel->SendClientSetViewTarget(&Rider);
    Channel->SendClientSetRotation(Mech.Rotation, true);
    Channel->SendClientOnPawnSpawned();
    Log::FormatFromPeer("ZorvMechSystem: gave {} back control of {} at {} (ClientRestart, ViewTarget, rotation, "
                        "OnPawnSpawned){}",
                        Pc->Name.ToString(), Rider.Name.ToString(), Location.ToString(),
                        bPutDown ? "" : " - seat change, so they were not put down");
}

FVector ZorvMechSystem::PutDownBeside(APawn& Rider, const AZorvMechVehicle& Mech)
{
    const float Yaw = FRotator::NormalizeAxis(Mech.Rotation.Yaw + 90.0f) * VehicleUnits::DegreesToRadians;
    const FVector Beside{Mech.Location.X + PutDownDistance * std::cos(Yaw),
                         Mech.Location.Y + PutDownDistance * std::sin(Yaw), Mech.Location.Z};
    Rider.SetActorLocation(Beside);
    return Beside;
}

} // namespace vorel
