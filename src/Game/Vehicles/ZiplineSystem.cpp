// The map's ziplines: their registration for replication, the riders'
// reported states, the harness with its motor, the smashing along a ride and
// what leaving a line gives.

#include "Game/Vehicles/ZiplineSystem.h"

#include "Abilities/AbilityRpcs.h"
#include "Channels/Actor/ActorChannel.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Core/ObjectGlobals.h"
#include "Data/GameplayTags.h"
#include "Data/ZiplineRows.h"
#include "Game/Building/BuildingContainer.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Game/Loot/SupplyDrops.h"
#include "Game/Loot/SupplyLlamas.h"
#include "Game/Loot/ZorvOrvaneSupplyDrop.h"
#include "Game/Loot/ZorvOrvaneSupplyDropLlama.h"
#include "Game/Vehicles/VehicleSettings.h"
#include "Game/Vehicles/ZiplineHarness.h"
#include "Game/Vehicles/ZiplineMotorComponent.h"
#include "Game/Vehicles/ZorvOrvaneZipline.h"
#include "GameModes/ClientCalls.h"
#include "GameModes/GameModeSettings.h"
#include "Net/NetConnection.h"
#include "Net/IpNetDriver.h"
#include "Physics/VectorMath.h"
#include "Rpc/RpcGates.h"
#include "Rpc/RpcParamRecords.h"
#include "Core/ExactClass.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vorel
{

namespace
{
constexpr auto MotorFlags = static_cast<EObjectFlags>(0x40040);
constexpr float DefaultHarnessHeight = 145.0f;
constexpr float SmashCentreLift = 75.0f;
constexpr float ZiplineRadiansToDegrees = 57.295776f;
constexpr float ZiplineDegreesToRadians = 0.017453292f;

// A path as the map-actor registry compares it: every ":" read as ".".
std::string RegistryForm(std::string_view Path)
{
    std::string Text(Path);
    std::replace(Text.begin(), Text.end(), ':', '.');
    return Text;
}

// The 68 ziplines' full paths in the registry's form, by row.
const std::unordered_map<std::string, size_t, FTransparentStringHash, std::equal_to<>>& RowsByPath()
{
    static const auto Table = [] {
        std::unordered_map<std::string, size_t, FTransparentStringHash, std::equal_to<>> Rows;
        const std::span<const FZiplineRow> All = ZiplineRows();
        for (size_t Index = 0; Index < All.size(); ++Index)
            Rows.emplace(RegistryForm(std::string(ZorvZiplineSystem::LevelPrefix) + std::string(All[Index].Name)), Index);
        return Rows;
    }();
    return Table;
}

std::string FullPathOf(const FZiplineRow& Row)
{
    return std::string(ZorvZiplineSystem::LevelPrefix) + std::string(Row.Name);
}

std::string PawnName(const APawn& Pawn) { return Pawn.Name.ToString(); }

// The nearest point of the segment to Point.
FVector NearestOnLine(const FVector& Start, const FVector& End, const FVector& Point)
{
    const FVector Line = VectorMath::Sub(End, Start);
    const float LengthSquared = VectorMath::LengthSquared(Line);
    if (!(LengthSquared > 0.0f)) return Start;
    const float T = std::clamp(VectorMath::Dot(VectorMath::Sub(Point, Start), Line) / LengthSquared, 0.0f, 1.0f);
    return VectorMath::AddScaled(Start, Line, T);
}

// The classes a ride never smashes: what they are is not a build to break
// through (a container to search, the loot that falls from the sky, the
// lines themselves).
bool NeverSmashed(const AActor& Actor)
{
    return ExactClass::IsExactly<ABuildingContainer>(&Actor) ||
           ExactClass::IsExactly<AZorvOrvaneSupplyDropLlama>(&Actor) ||
           ExactClass::IsExactly<AZorvOrvaneZipline>(&Actor) || ExactClass::IsExactly<AZorvOrvaneSupplyDrop>(&Actor);
}
} // namespace

// ---- Registration --------------------------------------------------------------------------

void ZorvZiplineSystem::Tick(UWorld& World)
{
    FState& State = World.GetSubsystem<FState>();
    // Nobody on a line: no harness to move.
    if (!State.Harnesses.empty()) TickHarnesses(World);
    UNetDriver* Driver = World.NetDriver.get();
    if (Driver == nullptr) return;
    // Registered already, the usual case: the setting need not be read (both
    // checks only return, so their order changes nothing).
    if (const AZorvOrvaneZipline* First = State.FirstRegistered.Get();
        First != nullptr && Driver->GetNetworkObjects().Contains(First))
        return;
    if (!World.Options[VehicleSettings::ZiplineReplicateActors]) return;
    int32_t Count = 0;
    for (const FZiplineRow& Row : ZiplineRows())
    {
        auto* Zipline = World.MapActorRegistry.GetOrCreate<AZorvOrvaneZipline>(FullPathOf(Row));
        if (Zipline == nullptr) continue;
        if (Driver->GetNetworkObjects().Contains(Zipline))
        {
            if (!State.FirstRegistered.IsValid()) State.FirstRegistered = Zipline;
            return;
        }
        if (!State.FirstRegistered.IsValid()) State.FirstRegistered = Zipline;
        Zipline->bPlayerPlaced = false;
        Zipline->StartPosition = Row.Start;
        Zipline->EndPosition = Row.End;
        Zipline->bInitialized = true;
        // A line never changes once registered: each client is sent it once,
        // then its channel goes dormant and the client keeps it, so the 68
        // lines cost a steady match tick nothing per player.
        Zipline->NetDormancy = 1;
        Zipline->SetReplicates(true);
        Driver->AddNetworkActor(*Zipline);
        ++Count;
    }
    Log::Format("ZorvZiplineSystem: registered {} map ziplines for replication (StartPosition/EndPosition/bInitialized)",
                Count);
}

UObject* ZorvZiplineSystem::ResolveZipline(UWorld& World, std::string_view Path)
{
    const auto& Rows = RowsByPath();
    const std::string Form = RegistryForm(Path);
    if (const auto Found = Rows.find(Form); Found != Rows.end())
        return World.MapActorRegistry.GetOrCreate<AZorvOrvaneZipline>(FullPathOf(ZiplineRows()[Found->second]));
    return World.MapActorRegistry.Find(Form);
}

bool ZorvZiplineSystem::RidesWithinReach(const APawn& Pawn, const UObject* Zipline)
{
    const auto* Line = ExactClass::IsExactly<AZorvOrvaneZipline>(Zipline) ? static_cast<const AZorvOrvaneZipline*>(Zipline)
                                                                          : nullptr;
    if (Line == nullptr || !Line->bInitialized || !Pawn.bHasLocation) return false;
    // One of the map's own: a registered zipline of the table's paths.
    UWorld* World = Pawn.GetWorld();
    if (World == nullptr) return false;
    bool bOfTheMap = false;
    for (const FZiplineRow& Row : ZiplineRows())
        if (Row.Start == Line->StartPosition && Row.End == Line->EndPosition &&
            World->MapActorRegistry.Find(RegistryForm(FullPathOf(Row))) == Line)
        {
            bOfTheMap = true;
            break;
        }
    return bOfTheMap &&
           RpcGates::IsWithinInteractReach(Pawn, NearestOnLine(Line->StartPosition, Line->EndPosition,
                                                                       Pawn.Location));
}

// ---- Reports ---------------------------------------------------------------------------------

std::string ZorvZiplineSystem::DescribeZipline(const FZiplinePawnStateParam* State)
{
    if (State == nullptr) return "null";
    if (const auto* Object = std::get_if<UObject*>(&State->Zipline))
        return *Object != nullptr ? (*Object)->Name.ToString() : "null";
    if (const auto* Path = std::get_if<std::string>(&State->Zipline))
    {
        const size_t Cut = Path->find_last_of(".:");
        return Cut == std::string::npos ? *Path : Path->substr(Cut + 1);
    }
    return "null";
}

void ZorvZiplineSystem::OnStateReported(APawn& Pawn, const FZiplinePawnStateParam* State)
{
    static const FZiplinePawnStateParam Empty;
    const FZiplinePawnStateParam& Reported = State != nullptr ? *State : Empty;
    UWorld* World = Pawn.GetWorld();

    UObject* Zipline = nullptr;
    if (const auto* Object = std::get_if<UObject*>(&Reported.Zipline))
        Zipline = *Object;
    else if (const auto* Path = std::get_if<std::string>(&Reported.Zipline); Path != nullptr && World != nullptr)
        Zipline = ResolveZipline(*World, *Path);
    const bool bWas = Pawn.ZiplineState.bIsZiplining;
    // The line the pawn was on before this report, for what leaving it gives.
    const AActor* Left = Pawn.ZiplineState.Zipline.Get();

    Log::FormatFromPeer("ZorvZiplineSystem: {} reports ZiplineState Zipline={} bIsZiplining={} bJumped={} "
                        "AuthoritativeValue={} SocketOffset={}",
                        PawnName(Pawn), DescribeZipline(State), Reported.bIsZiplining ? "True" : "False",
                        Reported.bJumped ? "True" : "False", Reported.AuthoritativeValue,
                        Reported.SocketOffset.ToString());
    Pawn.SetZiplineState(dynamic_cast<AActor*>(Zipline), Reported.bIsZiplining, Reported.bJumped,
                         Reported.AuthoritativeValue, Reported.SocketOffset);
    if (World == nullptr) return;

    // What the server gives a ride (a harness that smashes, immunity, a
    // launch) it gives only on one of the map's lines within reach of the
    // pawn; the state itself stays as the client sent it.
    if (Reported.bIsZiplining)
    {
        if (RidesWithinReach(Pawn, Zipline)) AttachHarness(*World, Pawn, Reported.SocketOffset);
    }
    else
        DetachHarness(*World, Pawn, "left the zipline");

    if (!bWas || Reported.bIsZiplining || !RidesWithinReach(Pawn, Left)) return;
    if (World->Options[VehicleSettings::ZiplineFallImmunity])
    {
        Pawn.FallDamageImmuneUntil = World->TimeSeconds + World->Options[GameModeSettings::ShockwaveImmunitySeconds];
        Log::FormatFromPeer("ZorvZiplineSystem: {} left the zipline - fall damage immunity until landing",
                            PawnName(Pawn));
    }
    if (Reported.bJumped && World->Options[VehicleSettings::ZiplineJumpLaunch])
    {
        const float Z = World->Options[VehicleSettings::ZiplineJumpZ];
        Pawn.RequestMovementModeCorrection(APawn::MoveFalling, std::nullopt);
        Pawn.CorrectionVelocity = FVector{Pawn.EstimatedVelocity.X, Pawn.EstimatedVelocity.Y, Z};
        Log::FormatFromPeer("ZorvZiplineSystem: {} jumped off - server launch Z={}", PawnName(Pawn), FormatFixed(Z, 0));
    }
}

// ---- The harness -----------------------------------------------------------------------------

void ZorvZiplineSystem::AttachHarness(UWorld& World, APawn& Pawn, const FVector& SocketOffset)
{
    if (!World.Options[VehicleSettings::ZiplineHarness]) return;
    FState& State = World.GetSubsystem<FState>();
    if (const auto Found = State.Harnesses.find(&Pawn);
        Found != State.Harnesses.end() && Found->second.IsValid() && !Found->second.Get()->bActorIsBeingDestroyed)
        return;
    AZiplineHarness* Harness = nullptr;
    try
    {
        FActorSpawnParameters Params;
        Params.Owner = &Pawn;
        Params.ObjectFlags = 64;
        Harness = World.SpawnActor<AZiplineHarness>(GUClassArray::StaticClassForPath<AZiplineHarness>(HarnessClassPath),
                                                    Params);
    }
    catch (const std::exception& Error)
    {
        Log::Format("ZorvZiplineSystem: could not spawn the harness - {}", Error.what());
        return;
    }
    if (Harness == nullptr) return;

    const std::optional<float> Configured = World.Options[VehicleSettings::ZiplineHarnessZ];
    const float Height = Configured ? *Configured : (SocketOffset.Z > 0.0f ? SocketOffset.Z : DefaultHarnessHeight);
    Harness->SetActorLocation(Pawn.Location);
    Harness->Owner = &Pawn;
    Harness->AttachedPlayer = &Pawn;
    Harness->AttachmentReplication.LocationOffset = FVector{0.0f, 0.0f, Height};
    const AActor* Line = Pawn.ZiplineState.Zipline.Get();
    if (ExactClass::IsExactly<AZorvOrvaneZipline>(Line) && World.Options[VehicleSettings::ZiplineHarnessRotate])
    {
        Harness->Motor = UObjectGlobals::NewObject<UZiplineMotorComponent>(
            Harness, GUClassArray::StaticClass<UZiplineMotorComponent>(), FName("SM_Zipline_Motor"), MotorFlags);
        Harness->Motor->RelativeRotation = MotorWorldRotation(Pawn, *static_cast<const AZorvOrvaneZipline*>(Line));
    }
    Harness->AttachmentReplication.RelativeScale3D = FVector{1.0f, 1.0f, 1.0f};
    Harness->AttachmentReplication.AttachSocket = FName("root");
    Harness->SetAttachParent(&Pawn);
    Harness->Role = ENetRole::Authority;
    Harness->SetReplicates(true);
    State.Harnesses[&Pawn] = Harness;
    State.Rides[&Pawn] = FRide{SmashCentre(Pawn), {}};
    Log::FormatFromPeer("ZorvZiplineSystem: {} got a harness ({}, Z+{})", PawnName(Pawn), Harness->Name.ToString(),
                        FormatFixed(Height, 0));
}

void ZorvZiplineSystem::DetachHarness(UWorld& World, APawn& Pawn, std::string_view Reason)
{
    FState& State = World.GetSubsystem<FState>();
    State.Rides.erase(&Pawn);
    const auto Found = State.Harnesses.find(&Pawn);
    if (Found == State.Harnesses.end()) return;
    AZiplineHarness* Harness = Found->second.Get();
    State.Harnesses.erase(Found);
    if (Harness == nullptr) return;
    if (!Harness->bActorIsBeingDestroyed) Harness->Destroy();
    Log::FormatFromPeer("ZorvZiplineSystem: {}'s harness removed - {}", PawnName(Pawn), Reason);
}

void ZorvZiplineSystem::TickHarnesses(UWorld& World)
{
    FState& State = World.GetSubsystem<FState>();
    if (State.Harnesses.empty()) return;
    thread_local std::vector<std::pair<TWeakObjectPtr<APawn>, TWeakObjectPtr<AZiplineHarness>>> Snapshot;
    Snapshot.assign(State.Harnesses.begin(), State.Harnesses.end());
    for (const auto& [PawnRef, HarnessRef] : Snapshot)
    {
        APawn* Pawn = PawnRef.Get();
        AZiplineHarness* Harness = HarnessRef.Get();
        if (Pawn == nullptr || Harness == nullptr || Pawn->bActorIsBeingDestroyed || Harness->bActorIsBeingDestroyed)
        {
            if (Pawn != nullptr)
                DetachHarness(World, *Pawn, "rider gone");
            else
            {
                // The rider's memory is gone with it: only its entries remain.
                if (Harness != nullptr && !Harness->bActorIsBeingDestroyed) Harness->Destroy();
                State.Harnesses.erase(PawnRef);
                State.Rides.erase(PawnRef);
            }
            continue;
        }
        Harness->SetActorLocation(Pawn->Location);
        SmashAlongRide(World, *Pawn, *Harness);
    }
    Snapshot.clear();
}

FVector ZorvZiplineSystem::SmashCentre(const APawn& Pawn)
{
    return FVector{Pawn.Location.X, Pawn.Location.Y, Pawn.Location.Z + SmashCentreLift};
}

void ZorvZiplineSystem::SmashAlongRide(UWorld& World, APawn& Pawn, AZiplineHarness& Harness)
{
    if (!World.Options[VehicleSettings::ZiplineSmash]) return;
    FState& State = World.GetSubsystem<FState>();
    const auto Found = State.Rides.find(&Pawn);
    if (Found == State.Rides.end()) return;
    FRide& Ride = Found->second;
    const FVector From = Ride.LastCentre;
    const FVector To = SmashCentre(Pawn);
    Ride.LastCentre = To;
    const float Damage = World.Options[VehicleSettings::ZiplineSmashDamage];
    UNetDriver* Driver = World.NetDriver.get();
    if (Driver == nullptr) return;

    // The walk keeps the network set's order; one box of every pivot that
    // could touch the capsule passes over the far pieces before anything
    // else is asked of them (their pivots asked for a few ahead, each being
    // a line of its own), and a NaN pivot goes on to the exact test.
    const FBuildingBox Box = BuildingStructuralSupportSystem::SweptCapsulePivotBox(From, To, SmashRadius, SmashHalfHeight);
    thread_local std::vector<AActor*> Actors;
    Driver->GetNetworkObjects().Snapshot(Actors);
    std::vector<ABuildingActor*> Touched;
    constexpr size_t Ahead = 8;
    for (size_t Index = 0; Index < Actors.size(); ++Index)
    {
        if (Index + Ahead < Actors.size()) __builtin_prefetch(&Actors[Index + Ahead]->Location);
        AActor* Actor = Actors[Index];
        const FVector& Pivot = Actor->Location;
        if (Pivot.X < Box.Min.X || Pivot.X > Box.Max.X || Pivot.Y < Box.Min.Y || Pivot.Y > Box.Max.Y ||
            Pivot.Z < Box.Min.Z || Pivot.Z > Box.Max.Z || !Actor->bHasLocation)
            continue;
        auto* Piece = dynamic_cast<ABuildingActor*>(Actor);
        if (Piece == nullptr || Piece->bDestroyed || NeverSmashed(*Piece) || Ride.Smashed.contains(Piece)) continue;
        if (BuildingStructuralSupportSystem::SweptCapsuleTouches(*Piece, From, To, SmashRadius, SmashHalfHeight))
            Touched.push_back(Piece);
    }
    Actors.clear();
    if (Touched.empty()) return;
    BuildingStructuralSupportSystem& Support = World.GetSubsystem<BuildingStructuralSupportSystem>();
    for (ABuildingActor* Piece : Touched)
    {
        Ride.Smashed.insert(Piece);
        Support.ApplyDamage(*Piece, int32_t(Damage));
        Log::FormatFromPeer("ZorvZiplineSystem: {} smashed {} ({}) on the zipline for {}", PawnName(Pawn),
                            Piece->Name.ToString(), Piece->ClassShortName, FormatFixed(Damage, 0));
    }
    if (!Harness.HasHitAnotherPlayer)
    {
        Harness.HasHitAnotherPlayer = true;
        Harness.FlushNetDormancy();
    }
    const bool bCueRider = World.Options[VehicleSettings::ZiplineSmashCueRider];
    const int32_t Tag = ZorvGameplayTags::IndexOrWarn(SmashCueTag);
    for (UNetConnection* Connection : Driver->GetClientConnections())
    {
        if (Connection == nullptr) continue;
        const APlayerController* Controller = Connection->PlayerController.Get();
        if (!bCueRider && Controller != nullptr && Controller->Pawn.Get() == &Pawn) continue;
        UChannel* Channel = ZorvClientCalls::ChannelFor(*Connection, &Pawn);
        if (Channel == nullptr) continue;
        ZorvClientCalls::Record(*Channel, "NetMulticast_InvokeGameplayCueExecuted_WithParams", &Pawn, Tag);
        if (auto* ActorChannel = dynamic_cast<UActorChannel*>(Channel))
            SendGameplayCueExecutedWithParams(*ActorChannel, Tag, nullptr, FVector{});
    }
}

// ---- The motor -------------------------------------------------------------------------------

FRotator ZorvZiplineSystem::MotorWorldRotation(const APawn& Pawn, const AZorvOrvaneZipline& Zipline)
{
    const FVector D = VectorMath::Sub(Zipline.EndPosition, Zipline.StartPosition);
    const float Yaw = std::atan2(D.Y, D.X) * ZiplineRadiansToDegrees;
    const float Pitch = std::atan2(D.Z, std::sqrt(D.X * D.X + D.Y * D.Y)) * ZiplineRadiansToDegrees;
    const FQuat Q = ToQuat(FRotator{0.0f, Yaw + 90.0f, Pitch + 90.0f});
    const FRotator R = ToRotator(Q);
    const FQuat Q2 = ToQuat(FRotator{R.Pitch, R.Yaw, R.Roll - 90.0f});
    const float Facing = Pawn.Rotation.Yaw * ZiplineDegreesToRadians;
    if (std::cos(Facing) * D.X + std::sin(Facing) * D.Y > 0.0f)
        return ToRotator(Multiply(Q2, ToQuat(FRotator{0.0f, 180.0f, 0.0f})));
    return ToRotator(Q2);
}

} // namespace vorel
