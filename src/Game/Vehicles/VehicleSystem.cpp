#include "Game/Vehicles/VehicleSystem.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Channels/Actor/ActorChannel.h"
#include "Channels/Actor/ActorChannelSettings.h"
#include "Core/AssetRegistry.h"
#include "Core/Class.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Game/Gadgets/RiftSystem.h"
#include "Game/Vehicles/MechRockets.h"
#include "Game/Vehicles/VehicleDestruction.h"
#include "Game/Vehicles/VehicleFlip.h"
#include "Game/Vehicles/VehiclePhysics.h"
#include "Game/Vehicles/VehicleSettings.h"
#include "Game/Vehicles/VehicleShots.h"
#include "Game/Vehicles/ZiplineSystem.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "Game/Vehicles/ZorvVehicleSeatComponent.h"
#include "Game/Vehicles/ZorvVehicleSkelMeshComponent.h"
#include "Net/IpNetDriver.h"
#include "Physics/PhysicsWorld.h"
#include "Physics/VectorMath.h"
#include "World/Pawn.h"
#include "World/PawnMoveBound.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace vorel
{

namespace
{
constexpr std::string_view InVehicleEffectPath =
    "/Game/Orvane/DrivableVehicles/GE_OrvaneInVehicle.Default__GE_OrvaneInVehicle_C";
// A driver's report is fresh this long after it came.
constexpr float FreshStateSeconds = 0.5f;
// From this speed on a vehicle its driver leaves coasts on.
constexpr float CoastingSpeed = 50.0f;
// Exit spots: how far beside the vehicle, how high the sweep starts above
// it, the rider's sweep radius, how far ground may lie below a spot for the
// rider to walk off, and how high above the ground it is put.
constexpr float ExitDistance = 190.0f;
constexpr float ExitStartLift = 60.0f;
constexpr float ExitSweepRadius = 40.0f;
constexpr float ExitGroundSearch = 120.0f;
constexpr float ExitWalkableDrop = 400.0f;
constexpr float ExitAboveGround = 100.0f;
constexpr float ExitAboveBlocked = 250.0f;
constexpr float DegreeToRadian = 0.017453292f;
// The per-pawn maps drop the entries of pawns gone once they grow past this;
// a match holds at most its players.
constexpr size_t PruneAbove = 256;

template <typename TMap>
void PruneGone(TMap& Map)
{
    if (Map.size() > PruneAbove) std::erase_if(Map, [](const auto& Entry) { return Entry.first.Get() == nullptr; });
}

bool ClassQualifiesForDriverControl(const AZorvOrvaneVehicle& Vehicle)
{
    const std::optional<std::string>& Setting = Vehicle.WorldOptions()[VehicleSettings::AutonomousDriver];
    if (Setting && *Setting == "0") return false;
    if (Setting && *Setting == "all") return true;
    return AZorvOrvaneVehicle::IsOctopus(Vehicle);
}

std::string ClassNameText(const AZorvOrvaneVehicle& Vehicle)
{
    return AZorvOrvaneVehicle::ClassNameOf(Vehicle).value_or(std::string());
}

float NowOf(const AActor& Actor)
{
    const UWorld* World = Actor.GetWorld();
    return World != nullptr ? World->TimeSeconds : 0.0f;
}
} // namespace

std::string ZorvVehicleSystem::FExitSpot::ToString() const
{
    return fmt::format("FExitSpot {{ Location = {}, Label = {}, MovementMode = {} }}", Location.ToString(), Label,
                       MovementMode);
}

// ---- Boarding and leaving -------------------------------------------------------------

void ZorvVehicleSystem::Board(APlayerController& Controller, APawn& Pawn, AZorvOrvaneVehicle& Vehicle)
{
    Vehicle.Owner = &Controller;
    Vehicle.Driver = &Pawn;
    SetDriverControl(Vehicle, true);
    Vehicle.FlushNetDormancy();
    const float Now = NowOf(Pawn);
    Pawn.SetMovementBase(&AZorvOrvaneVehicle::GetOrCreateMeshComponent(Vehicle), std::nullopt, std::nullopt);
    Pawn.SetVehicleState(&Vehicle, 0, Now);
    UZorvVehicleSeatComponent* Seats = AZorvOrvaneVehicle::GetOrCreateSeatComponent(Vehicle);
    if (Seats == nullptr || !UZorvVehicleSeatComponent::Seat(*Seats, &Pawn, 0, Now))
        Log::FormatFromPeer("ZorvVehicleSystem: no seat data for {}, so nothing will be told it is occupied. Exiting "
                            "and seat changes will not work on this vehicle; re-run "
                            "Tools/VehicleSeats/gen_vehicle_seats for its Blueprint.",
                            ClassNameText(Vehicle));
    SetInVehicleEffect(Pawn, true);
    ApplySeatWeapon(Pawn, Vehicle, 0, SeatWeaponFor(Vehicle, 0));
    TrackDriver(Vehicle, Pawn);
    Log::FormatFromPeer("ZorvVehicleSystem: {} boarded {} ({})", Pawn.Name.ToString(), Vehicle.Name.ToString(),
                        AZorvOrvaneVehicle::VehicleClassPath(Vehicle));
}

void ZorvVehicleSystem::Exit(APawn& Pawn, AZorvOrvaneVehicle& Vehicle, std::string_view Reason)
{
    UWorld* World = Pawn.GetWorld();
    const float Now = World != nullptr ? World->TimeSeconds : 0.0f;
    // What the rider leaves at: the vehicle's speed until its driver leaves
    // (which stops it being followed).
    const FVector RideVelocity = Vehicle.ReplicatedMovement.LinearVelocity;
    Pawn.SetVehicleState(nullptr, 0, 0.0f);
    Pawn.SetMovementBase(nullptr, std::nullopt, std::nullopt);
    if (Vehicle.SeatComponent != nullptr) UZorvVehicleSeatComponent::Seat(*Vehicle.SeatComponent, &Pawn, -1, 0.0f);
    if (Vehicle.Driver.Get() == &Pawn) Vehicle.Driver = nullptr;
    if (!Vehicle.Driver.IsValid())
    {
        Vehicle.Owner = nullptr;
        SetDriverControl(Vehicle, false);
        StopTrackingDriver(Vehicle);
        // A rider jumping off a vehicle at speed is carried on by it on its
        // client: its moves may be as fast as the vehicle was.
        if (Vehicle.StateCount > 0 && Now - Vehicle.StateTime <= FreshStateSeconds &&
            VectorMath::Length(Vehicle.ReportedLinearVelocity) >= CoastingSpeed)
            Pawn.RaiseMoveBound(Vehicle.ReportedLinearVelocity,
                                FPawnMoveBound::LaunchSeconds(Vehicle.ReportedLinearVelocity));
        ZorvVehiclePhysics::Coast(Vehicle);
    }
    Vehicle.FlushNetDormancy();
    SetInVehicleEffect(Pawn, false);
    RestoreHeldWeapon(Pawn);
    if (AZorvOrvaneVehicle::IsOctopus(Vehicle) && !Vehicle.Driver.IsValid())
        ZorvVehicleShots::DetachHook(Vehicle, Reason);

    const std::optional<FExitSpot> Spot =
        Vehicle.WorldOptions()[VehicleSettings::ExitBeside] ? ExitSpotBeside(Vehicle) : std::nullopt;
    if (!Spot)
        Pawn.RequestMovementModeCorrection(APawn::MoveWalking, std::nullopt);
    else
    {
        const bool bBiplane = AZorvOrvaneVehicle::VehicleClassPath(Vehicle).find("FerretVehicle") != std::string::npos;
        const std::optional<std::string>& Skydive = Vehicle.WorldOptions()[VehicleSettings::ExitSkydive];
        const bool bFalling = Spot->MovementMode == APawn::MoveFalling;
        const bool bSkydives = bFalling && bBiplane && !(Skydive && (*Skydive == "0" || *Skydive == "ability"));
        Pawn.RequestMovementModeCorrection(bSkydives ? APawn::MoveSkydiving : Spot->MovementMode, Spot->Location);
        if (bSkydives) Pawn.ForceOwnerSkydive(Now);
        Log::FormatFromPeer("ZorvVehicleSystem: {} is put down at {} ({}).", Pawn.Name.ToString(),
                            Spot->Location.ToString(), Spot->Label);
        if (bFalling && bBiplane && Skydive && *Skydive == "ability" && World != nullptr)
            ZorvRiftSystem::StartSkydive(*World, Pawn);
    }
    // A rider that leaves at speed carries the ride on for a moment: its
    // client's moves may follow it.
    if (VectorMath::IsFinite(RideVelocity) && VectorMath::LengthSquared(RideVelocity) > 0.0f)
        Pawn.RaiseMoveBound(RideVelocity, FPawnMoveBound::LaunchSeconds(RideVelocity));
    Pawn.BeginVehicleExitReport();
    Log::FormatFromPeer("ZorvVehicleSystem: {} left {} - {}", Pawn.Name.ToString(), Vehicle.Name.ToString(), Reason);
}

std::optional<ZorvVehicleSystem::FExitSpot> ZorvVehicleSystem::ExitSpotBeside(const AZorvOrvaneVehicle& Vehicle)
{
    UWorld* World = Vehicle.GetWorld();
    if (World == nullptr || !Vehicle.bHasLocation || !VectorMath::IsFinite(Vehicle.Location)) return std::nullopt;
    const float Yaw = Vehicle.Rotation.Yaw * DegreeToRadian;
    const float S = std::sin(Yaw);
    const float C = std::cos(Yaw);
    const FVector Start{Vehicle.Location.X, Vehicle.Location.Y, Vehicle.Location.Z + ExitStartLift};
    struct FCandidate
    {
        const char* Name;
        FVector Offset;
    };
    const FCandidate Candidates[] = {
        {"left", {ExitDistance * S, -ExitDistance * C, 0.0f}},
        {"right", {-ExitDistance * S, ExitDistance * C, 0.0f}},
        {"behind", {-ExitDistance * C, -ExitDistance * S, 0.0f}},
        {"on top", {0.0f, 0.0f, ExitDistance}},
    };
    const std::string VehicleName = Vehicle.Name.ToString();
    for (const FCandidate& Candidate : Candidates)
    {
        const FSweepHit Hit = FPhysicsWorld::SweepSphere(World, nullptr, false, Start.X, Start.Y, Start.Z,
                                                         Candidate.Offset.X, Candidate.Offset.Y, Candidate.Offset.Z,
                                                         ExitSweepRadius);
        if (Hit.Time <= 1.0f || Hit.bStartPenetrating) continue;
        const FVector Point{Start.X + Candidate.Offset.X, Start.Y + Candidate.Offset.Y, Start.Z + Candidate.Offset.Z};
        const std::optional<float> Ground = UActorChannel::GroundUnder(Point, Point.Z + ExitGroundSearch);
        if (Ground && Point.Z - *Ground < ExitWalkableDrop)
            return FExitSpot{FVector{Point.X, Point.Y, *Ground + ExitAboveGround},
                             fmt::format("{} of {}, on the ground at {}", Candidate.Name, VehicleName,
                                         FormatFixed(*Ground, 0)),
                             APawn::MoveWalking};
        return FExitSpot{Point, fmt::format("{} of {}, in the air - falling", Candidate.Name, VehicleName),
                         APawn::MoveFalling};
    }
    return FExitSpot{FVector{Vehicle.Location.X, Vehicle.Location.Y, Vehicle.Location.Z + ExitAboveBlocked},
                     "above " + VehicleName + " - every side was blocked", APawn::MoveFalling};
}

// ---- Driver control and tracking -------------------------------------------------------

void ZorvVehicleSystem::SetDriverControl(AZorvOrvaneVehicle& Vehicle, bool bDriverHasControl)
{
    if (!ClassQualifiesForDriverControl(Vehicle)) return;
    const ENetRole Wanted = bDriverHasControl ? ENetRole::AutonomousProxy : ENetRole::SimulatedProxy;
    if (Vehicle.GetRemoteRole() == Wanted) return;
    if (Vehicle.bReplicates) Vehicle.RemoteRole = Wanted;
    Vehicle.FlushNetDormancy();
    Log::FormatFromPeer("ZorvVehicleSystem: {} RemoteRole -> {} ({})", Vehicle.Name.ToString(),
                        int32_t(Vehicle.RemoteRole), bDriverHasControl ? "a driver took control" : "no driver");
}

void ZorvVehicleSystem::NoteRidden(AZorvOrvaneVehicle& Vehicle)
{
    UWorld* World = Vehicle.GetWorld();
    if (World == nullptr) return;
    auto& Ridden = World->GetSubsystem<FState>().Ridden;
    if (std::find(Ridden.begin(), Ridden.end(), TWeakObjectPtr<AZorvOrvaneVehicle>(&Vehicle)) == Ridden.end())
        Ridden.emplace_back(&Vehicle);
}

void ZorvVehicleSystem::TrackDriver(AZorvOrvaneVehicle& Vehicle, APawn& Driver)
{
    NoteRidden(Vehicle);
    if (!Vehicle.WorldOptions()[ActorChannelSettings::VehicleTrackPosition]) return;
    if (!Driver.bHasLocation || !Vehicle.bHasLocation)
    {
        Log::FormatFromPeer("ZorvVehicleSystem: not following {} - {} has no known position yet",
                            Vehicle.Name.ToString(), !Driver.bHasLocation ? "the driver" : "the vehicle");
        return;
    }
    Vehicle.DriverOffset = VectorMath::Sub(Vehicle.Location, Driver.Location);
    AZorvOrvaneVehicle::ApplyClassMovementQuantization(Vehicle);
    if (!Vehicle.ReplicatesMovement())
    {
        Vehicle.SetReplicateMovement(true);
        Vehicle.MarkReplicatedPropertySetChanged();
    }
    Vehicle.FlushNetDormancy();
    Vehicle.bExternalVelocity = true;
    if (UWorld* World = Vehicle.GetWorld())
    {
        auto& Driven = World->GetSubsystem<FState>().Driven;
        if (std::find(Driven.begin(), Driven.end(), TWeakObjectPtr<AZorvOrvaneVehicle>(&Vehicle)) == Driven.end())
            Driven.emplace_back(&Vehicle);
    }
}

void ZorvVehicleSystem::StopTrackingDriver(AZorvOrvaneVehicle& Vehicle)
{
    if (!Vehicle.DriverOffset && !Vehicle.ReplicatesMovement()) return;
    Vehicle.DriverOffset.reset();
    if (Vehicle.ReplicatesMovement())
    {
        Vehicle.SetReplicateMovement(false);
        Vehicle.MarkReplicatedPropertySetChanged();
    }
    Vehicle.bExternalVelocity = false;
    Vehicle.ReplicatedMovement.LinearVelocity = FVector{};
    if (UWorld* World = Vehicle.GetWorld())
        std::erase(World->GetSubsystem<FState>().Driven, TWeakObjectPtr<AZorvOrvaneVehicle>(&Vehicle));
}

void ZorvVehicleSystem::TrackDriven(UWorld& World)
{
    auto& Driven = World.GetSubsystem<FState>().Driven;
    const float Now = World.TimeSeconds;
    const bool bUseState = World.Options[VehicleSettings::PhysicsState];
    for (size_t Index = Driven.size(); Index-- > 0;)
    {
        AZorvOrvaneVehicle* Vehicle = Driven[Index].Get();
        APawn* Driver = Vehicle != nullptr ? Vehicle->Driver.Get() : nullptr;
        if (Vehicle == nullptr || Vehicle->bActorIsBeingDestroyed || Driver == nullptr || !Vehicle->DriverOffset)
        {
            Driven.erase(Driven.begin() + std::ptrdiff_t(Index));
            continue;
        }
        if (bUseState && Vehicle->StateCount > 0 && Vehicle->ReportedLocation &&
            Now - Vehicle->StateTime < FreshStateSeconds)
        {
            Vehicle->SetActorLocation(*Vehicle->ReportedLocation);
            if (Vehicle->HasReportedRotation)
            {
                const FRotator Rotation = ZorvZiplineSystem::ToRotator(Vehicle->ReportedRotation);
                Vehicle->Rotation = Rotation;
                Vehicle->ReplicatedMovement.Rotation = Rotation;
            }
            Vehicle->ReplicatedMovement.LinearVelocity = Vehicle->ReportedLinearVelocity;
            if (Driver->bHasLocation) Vehicle->DriverOffset = VectorMath::Sub(*Vehicle->ReportedLocation, Driver->Location);
        }
        else if (Driver->bHasLocation)
        {
            Vehicle->SetActorLocation(VectorMath::Add(Driver->Location, *Vehicle->DriverOffset));
            Vehicle->ReplicatedMovement.LinearVelocity = Driver->EstimatedVelocity;
        }
    }
}

// ---- The driver's input and the in-vehicle effect -----------------------------------------

void ZorvVehicleSystem::OnReliableInput(APawn& Pawn, uint8_t Input, int64_t PayloadBits)
{
    UWorld* World = Pawn.GetWorld();
    if (World == nullptr) return;
    auto& Inputs = World->GetSubsystem<FState>().ReliableInputs;
    PruneGone(Inputs);
    uint8_t& Remembered = Inputs[TWeakObjectPtr<UObject>(&Pawn)];
    const uint8_t Before = std::exchange(Remembered, Input);
    if (Before != Input)
        Log::FormatFromPeer("ZorvVehicleSystem: {} reliable vehicle input 0x{:02X} -> 0x{:02X} ({} bits; 0x01 sprint, "
                            "0x02 jump, 0x04 brake, 0x08 honk, 0x40/0x80 grapple)",
                            Pawn.Name.ToString(), Before, Input, PayloadBits);
    auto* Vehicle = dynamic_cast<AZorvOrvaneVehicle*>(Pawn.VehicleStateRep.Vehicle.Get());
    if (Vehicle != nullptr && AZorvOrvaneVehicle::IsOctopus(*Vehicle) && Vehicle->Driver.Get() == &Pawn &&
        Vehicle->ReplicatedAttachState.Component.IsValid() && (Input & (GrappleA | GrappleB)) == 0)
        ZorvVehicleShots::DetachHook(*Vehicle, "the driver let go of the grapple button");
}

uint8_t ZorvVehicleSystem::ReliableInputOf(const APawn& Pawn)
{
    UWorld* World = Pawn.GetWorld();
    if (World == nullptr) return 0;
    const auto& Inputs = World->GetSubsystem<FState>().ReliableInputs;
    const auto Found = Inputs.find(TWeakObjectPtr<UObject>(const_cast<APawn*>(&Pawn)));
    return Found != Inputs.end() ? Found->second : 0;
}

void ZorvVehicleSystem::SetInVehicleEffect(APawn& Pawn, bool bOn)
{
    APlayerState* State = Pawn.PlayerState.Get();
    UWorld* World = Pawn.GetWorld();
    if (State == nullptr || State->AbilitySystemComponent == nullptr || World == nullptr) return;
    auto& Effects = World->GetSubsystem<FState>().InVehicleEffects;
    const TWeakObjectPtr<UObject> Key(&Pawn);
    const auto Found = Effects.find(Key);
    if (bOn)
    {
        if (Found != Effects.end()) return;
        PruneGone(Effects);
        static UObject* const Definition = UAssetRegistry::GetOrCreate(InVehicleEffectPath);
        const FActiveGameplayEffect& Effect = UZorvAbilitySystemComponent::AddDurationEffect(
            *State->AbilitySystemComponent, Definition, -1.0f, World->TimeSeconds);
        Effects.emplace(Key, Effect.ReplicationId);
    }
    else
    {
        if (Found == Effects.end()) return;
        UZorvAbilitySystemComponent::RemoveActiveGameplayEffect(*State->AbilitySystemComponent, Found->second);
        Effects.erase(Found);
    }
    if (World->NetDriver != nullptr) World->NetDriver->FlushAbilitySystemComponent(*State);
}

// ---- The match tick --------------------------------------------------------------------------

void ZorvVehicleSystem::Tick(UWorld& World, float Now)
{
    // Each part below walks only its own lists, and with every one of them
    // empty it does nothing at all: a world where nothing flies, flips, is
    // driven or coasts, the usual one, skips the part without entering it.
    // The states are fetched in the order the parts first ask for them.
    const bool bShots = World.GetSubsystem<ZorvVehicleShots::FState>().HasWork();
    const bool bRockets = World.GetSubsystem<ZorvMechRockets::FState>().HasWork();
    if (bShots || bRockets) ZorvVehicleShots::Tick(World);
    if (!World.GetSubsystem<ZorvVehicleFlip::FState>().Flipped.empty()) ZorvVehicleFlip::Tick(World, Now);
    FState& State = World.GetSubsystem<FState>();
    if (!State.Driven.empty()) TrackDriven(World);
    // Smashing walks Ridden and remembers only vehicles of it; Ridden is
    // pruned only by that walk, right after what it remembers (by a wider
    // test), so with Ridden empty there is nothing remembered either.
    if (!State.Ridden.empty()) ZorvVehicleDestruction::Tick(World);
    if (State.Physics == nullptr) State.Physics = &World.GetSubsystem<ZorvVehiclePhysics::FState>();
    if (!State.Physics->Bodies.empty()) ZorvVehiclePhysics::Tick(World);
    auto& Wrecks = State.Wrecks;
    for (size_t Index = Wrecks.size(); Index-- > 0;)
    {
        if (Wrecks[Index].second > Now) continue;
        AZorvOrvaneVehicle* Wreck = Wrecks[Index].first.Get();
        Wrecks.erase(Wrecks.begin() + std::ptrdiff_t(Index));
        if (Wreck != nullptr && !Wreck->bActorIsBeingDestroyed) Wreck->Destroy();
    }
}

} // namespace vorel
