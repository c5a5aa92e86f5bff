// The mech's drop pods: when they fall (a schedule per safe-zone phase, or a
// fixed interval near a random player), where they land (ground the server
// measured), what every client that holds a pod is told on its way down, and
// the mech a landed pod leaves.

#include "Game/Vehicles/MechDrops.h"

#include "Channels/Actor/ActorChannel.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Data/GameplayTags.h"
#include "Game/Loot/SupplyDrops.h"
#include "Game/Vehicles/BGAOstrichDrop.h"
#include "Game/Vehicles/VehicleRpcs.h"
#include "Game/Vehicles/VehicleSettings.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "GameModes/GameModeBase.h"
#include "GameModes/GameState.h"
#include "GameModes/ZorvSafeZoneIndicator.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Physics/TerrainGroundTruth.h"
#include "Physics/TerrainHeightMap.h"
#include "Physics/TerrainWalls.h"
#include "Physics/WorldCollision.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <numbers>

namespace vorel
{

namespace
{
namespace S = VehicleSettings;

// One row of the phase schedule: how many pods (a negative least count
// gives chances of none), when the first falls, the gaps after each, and
// from how high.
struct FPhaseRow
{
    float LeastPods;
    float MostPods;
    float FirstFrom;
    float FirstTo;
    float GapFrom;
    float GapTo;
    float DropHeight;
};
constexpr std::array<FPhaseRow, 10> PhaseRows = {{
    {0, 6, 5, 5, 2, 2, 45000},
    {0, 5, 10, 20, 1, 3, 50000},
    {0, 2, 10, 20, 1, 3, 50000},
    {0, 1, 10, 20, 1, 3, 50000},
    {-4, 1, 10, 20, 1, 3, 50000},
    {0, 1, 10, 20, 1, 3, 50000},
    {0, 0, 10, 20, 1, 3, 50000},
    {0, 0, 10, 20, 1, 3, 50000},
    {0, 0, 10, 20, 1, 3, 50000},
    {0, 0, 0, 0, 0, 0, 0},
}};
constexpr float IntervalDropHeight = 50000.0f;
// The phase schedule's reference point stands this far above the ground.
constexpr float ReferenceLift = 500.0f;
// The window of heights GroundUnder takes, around the reference point.
constexpr float BelowLandscape = 1500.0f;
constexpr float BelowReferenceWithoutLandscape = 3000.0f;
constexpr float AboveReference = 1500.0f;
constexpr float TraceDepth = 15000.0f;
constexpr float FeetBelowPawn = 96.0f;
// The innermost of PickSpot's five rings, and its eight points a ring.
constexpr float InnerRing = 2000.0f;
constexpr int32_t Rings = 5;
constexpr int32_t PointsPerRing = 8;
constexpr double PodTwoPi = 2.0 * std::numbers::pi;
constexpr uint32_t PodSpawnFlags = 64;

constexpr std::string_view SpawnCue = "GameplayCue.Orvane.Ostrich.Drop.Spawn";
constexpr std::string_view SecondStageCue = "GameplayCue.Orvane.Ostrich.Drop.SecondStart";
constexpr std::string_view DestroyCue = "GameplayCue.Orvane.Ostrich.Drop.Destroy";

std::string PodF0(float Value) { return FormatFixed(Value, 0); }

std::string PodPointText(const FVector& At) { return "(" + PodF0(At.X) + ", " + PodF0(At.Y) + ", " + PodF0(At.Z) + ")"; }

// An integer in [From, To): From plus the draw scaled to the span.
int32_t PodDrawInteger(FSubtractiveRandom& Random, int32_t From, int32_t To)
{
    return From + int32_t(std::floor(Random.NextDouble() * double(To - From)));
}

AGameState* PodGameStateOf(UWorld& World) { return World.GameMode != nullptr ? World.GameMode->GameState : nullptr; }

UZorvAbilitySystemComponent* PodAbilitySystemOf(AActor& Actor)
{
    if (auto* Building = dynamic_cast<ABuildingActor*>(&Actor)) return Building->AbilitySystem;
    if (auto* Mech = dynamic_cast<AZorvMechVehicle*>(&Actor)) return Mech->OverrideAbilitySystemComponent;
    return nullptr;
}
} // namespace

std::string ZorvMechDrops::FGround::ToString() const
{
    return fmt::format("FGround {{ Source = {}, bMeasured = {}, Z = {} }}", Source, bMeasured ? "True" : "False", Z);
}

void ZorvMechDrops::FState::Initialize() { Random.emplace(World->Options[S::MechDropSeed]); }

// ---- The tick and the two schedules ------------------------------------------------------

void ZorvMechDrops::Tick(UWorld& World, float Now)
{
    FState& State = World.GetSubsystem<FState>();
    // Pods, wrecks and icons are walked only when there are some: with none
    // each of those parts has nothing to do.
    if (!State.SpentPods.empty() || !State.FallingPods.empty()) TickFalling(World, State, Now);
    if (!State.Wrecks.empty()) TickWrecks(World, State, Now);
    if (!State.MapIcons.empty()) TickMapIcons(World);
    if (!World.Options[S::MechDrops]) return;
    const std::optional<std::string>& Schedule = World.Options[S::MechDropSchedule];
    if (!Schedule || *Schedule != "interval")
    {
        TickPhaseSchedule(World, State, Now);
        return;
    }
    if (std::isnan(State.NextDropAt))
    {
        State.NextDropAt = Now + World.Options[S::MechDropFirst];
        return;
    }
    if (!(Now >= State.NextDropAt)) return;
    State.NextDropAt = Now + World.Options[S::MechDropInterval];
    Drop(World, State, Now);
}

float ZorvMechDrops::Roll(FState& State, float From, float To)
{
    if (To <= From) return From;
    return float(double(From) + double(To - From) * State.Random->NextDouble());
}

void ZorvMechDrops::TickPhaseSchedule(UWorld& World, FState& State, float Now)
{
    AGameState* GameState = PodGameStateOf(World);
    const bool bDropping = GameState != nullptr && (GameState->GamePhase == uint8_t(EOrvaneGamePhase::SafeZones) ||
                                                    GameState->GamePhase == uint8_t(EOrvaneGamePhase::EndGame));
    if (!bDropping)
    {
        State.SchedulePhase = -1;
        State.PendingDrops.clear();
        return;
    }
    const int32_t Phase = GameState->SafeZonePhase;
    const FPhaseRow& Row = PhaseRows[size_t(std::min(Phase, int32_t(PhaseRows.size()) - 1))];
    if (Phase != State.SchedulePhase)
    {
        State.SchedulePhase = Phase;
        State.PendingDrops.clear();
        const int32_t Least = int32_t(std::floor(Row.LeastPods));
        const int32_t Most = int32_t(std::floor(Row.MostPods));
        const int32_t Count = std::max(0, PodDrawInteger(*State.Random, Least, std::max(Least, Most) + 1));
        float At = Now + Roll(State, Row.FirstFrom, Row.FirstTo);
        for (int32_t Pod = 0; Pod < Count; ++Pod)
        {
            State.PendingDrops.push_back(At);
            At += Roll(State, Row.GapFrom, Row.GapTo);
        }
        Log::Format("ZorvMechDrops: safe-zone phase {} - {} M.A.R.D.O. pod(s) (rolled {}..{}){}.", Phase, Count, Least,
                    Most, Count > 0 ? ", the first in " + PodF0(State.PendingDrops.front() - Now) + "s" : std::string());
    }
    if (State.PendingDrops.empty() || !(State.PendingDrops.front() <= Now)) return;
    State.PendingDrops.erase(State.PendingDrops.begin());

    const size_t About = LiveMechs(World).size() + State.FallingPods.size();
    if (About > size_t(MaxOstrichLimit - 1))
    {
        Log::Format("ZorvMechDrops: {} mechs already - MaxOstrichLimit {}, this pod is skipped.", About,
                    MaxOstrichLimit);
        return;
    }
    std::optional<ZorvSupplyDrops::FDropCentre> Circle;
    if (const AZorvSafeZoneIndicator* Indicator = GameState->SafeZoneIndicator.Get();
        Indicator != nullptr && Indicator->NextRadius > 0.0f)
        Circle = ZorvSupplyDrops::FDropCentre{Indicator->NextCenter, Indicator->NextRadius};
    FVector Spot;
    if (!ZorvSupplyDrops::TryPickLandingSpot(World, Circle, Spot)) return;
    const FVector Reference{Spot.X, Spot.Y, TerrainHeightMap::LandscapeAt(Spot.X, Spot.Y).value_or(Spot.Z) + ReferenceLift};
    const FGround Ground = GroundUnder(Reference, Spot.X, Spot.Y);
    const float Height = World.Options[S::MechDropHeight].value_or(Row.DropHeight);
    DropAt(World, State, Ground.Source, std::nullopt, Now, Spot.X, Spot.Y, Ground.Z, Height);
}

void ZorvMechDrops::Drop(UWorld& World, FState& State, float Now)
{
    std::vector<APawn*> Candidates;
    if (World.NetDriver != nullptr)
        for (UNetConnection* Connection : World.NetDriver->GetClientConnections())
        {
            APlayerController* Controller = Connection != nullptr ? Connection->PlayerController.Get() : nullptr;
            APawn* Pawn = Controller != nullptr ? Controller->Pawn.Get() : nullptr;
            if (Pawn != nullptr && !Pawn->bIsDying && Pawn->bHasLocation) Candidates.push_back(Pawn);
        }
    if (Candidates.empty()) return;
    const APawn& Chosen = *Candidates[size_t(PodDrawInteger(*State.Random, 0, int32_t(Candidates.size())))];
    const FVector Around = Chosen.Location;
    const std::optional<FVector> Spot = PickSpot(State, Around, World.Options[S::MechDropRadius]);
    if (!Spot)
    {
        const float Retry = World.Options[S::MechDropRetry];
        State.NextDropAt = Now + Retry;
        Log::Format("ZorvMechDrops: nothing within the drop radius of {} has a ground this server has measured - no "
                    "pod this time, trying again in {}s. (A player still in the air is the usual reason; so is a "
                    "corner of the map nobody has walked.)",
                    PodPointText(Around), PodF0(Retry));
        return;
    }
    const FGround Ground = GroundUnder(Around, Spot->X, Spot->Y);
    DropAt(World, State, Ground.Source, Around, Now, Spot->X, Spot->Y, Spot->Z,
           World.Options[S::MechDropHeight].value_or(IntervalDropHeight));
}

// ---- Where a pod lands --------------------------------------------------------------------

std::optional<FVector> ZorvMechDrops::PickSpot(FState& State, const FVector& Centre, float Radius)
{
    const double Offset = State.Random->NextDouble();
    for (int32_t Ring = 0; Ring < Rings; ++Ring)
    {
        const float Distance = (Radius - InnerRing) * float(Ring) * 0.25f + InnerRing;
        for (int32_t Point = 0; Point < PointsPerRing; ++Point)
        {
            const double Angle = double(Point) * PodTwoPi / double(PointsPerRing) + Offset * PodTwoPi;
            const float X = Centre.X + float(std::cos(Angle)) * Distance;
            const float Y = Centre.Y + float(std::sin(Angle)) * Distance;
            const FGround Ground = GroundUnder(Centre, X, Y);
            if (Ground.bMeasured) return FVector{X, Y, Ground.Z};
        }
    }
    return std::nullopt;
}

ZorvMechDrops::FGround ZorvMechDrops::GroundUnder(const FVector& Reference, float X, float Y)
{
    const std::optional<float> Landscape = TerrainHeightMap::LandscapeAt(X, Y);
    const float Low = Landscape ? *Landscape - BelowLandscape : Reference.Z - BelowReferenceWithoutLandscape;
    const float High = Reference.Z + AboveReference;
    std::optional<FGround> Best;
    const auto Consider = [&](std::string_view Source, bool bMeasured, float Z) {
        if (Z >= Low && Z <= High && (!Best || Z > Best->Z)) Best = FGround{std::string(Source), bMeasured, Z};
    };
    if (Landscape) Consider("the landscape heightmap", true, *Landscape);
    if (const std::optional<float> Walked = TerrainGroundTruth::GetGroundHeight(X, Y, Reference.Z))
        Consider("a walked surface", true, *Walked);
    const FVector From{X, Y, Reference.Z + AboveReference};
    const FVector To{X, Y, Reference.Z - TraceDepth};
    if (const WorldCollision::FTraceHit Trace = WorldCollision::Sweep(From, To); Trace.bHit)
        Consider("a collision-hull trace", false, Trace.Location.Z);
    if (const TerrainWalls::FSweep Walls = TerrainWalls::Sweep(From, To, 0.0f); Walls.bHit)
        Consider("the terrain voxels", false, Walls.LastFree.Z);
    if (Best) return *Best;
    return FGround{"the player's own feet", false, Reference.Z - FeetBelowPawn};
}

std::string_view ZorvMechDrops::Compass(float Dx, float Dy)
{
    static constexpr std::array<std::string_view, 8> Names = {"north", "north-east", "east", "south-east",
                                                               "south", "south-west", "west", "north-west"};
    double Angle = std::atan2(double(Dy), double(Dx)) * 180.0 / std::numbers::pi;
    if (Angle < 0.0) Angle += 360.0;
    // Halves go to the even neighbour (the default rounding mode).
    const int64_t Index = int64_t(std::nearbyint(Angle / 45.0));
    return Names[size_t(((Index % 8) + 8) % 8)];
}

// ---- A pod's fall -----------------------------------------------------------------------

void ZorvMechDrops::DropAt(UWorld& World, FState& State, std::string_view GroundSource,
                           const std::optional<FVector>& PlayerLocation, float Now, float X, float Y, float GroundZ,
                           float Height)
{
    ABGAOstrichDrop* Pod = nullptr;
    try
    {
        FActorSpawnParameters Params;
        Params.ObjectFlags = PodSpawnFlags;
        Pod = World.SpawnActor<ABGAOstrichDrop>(GUClassArray::StaticClass<ABGAOstrichDrop>(), Params);
    }
    catch (const std::exception& Error)
    {
        Log::Format("ZorvMechDrops: could not spawn the drop pod - {}", Error.what());
        return;
    }
    if (Pod == nullptr) return;
    const float Yaw = float(State.Random->NextDouble() * 360.0 - 180.0);
    const FVector Start{X, Y, GroundZ + Height};
    Pod->SetActorLocation(Start);
    Pod->InitialLoc = Start;
    Pod->Rotation = FRotator{0.0f, Yaw, 0.0f};
    Pod->InitialRot = Pod->Rotation;
    Pod->GroundLocation = FVector{X, Y, GroundZ};
    Pod->bPlayerPlaced = false;
    Pod->Role = ENetRole::Authority;
    Pod->EnsureAbilitySystemComponent(true);
    Pod->SetReplicates(true);
    FFallingPod& Falling = State.FallingPods.emplace_back();
    Falling.Pod = Pod;
    Falling.StartedAt = Now;
    Falling.LandsAt = Now + Height / FallSpeed;

    const std::string Landing = FormatFixed(Height / FallSpeed, 1);
    if (!PlayerLocation)
    {
        Log::Format("ZorvMechDrops: a M.A.R.D.O. pod is falling to {} from {} up - landing in {}s - ground from {}",
                    PodPointText(Pod->GroundLocation), PodF0(Height), Landing, GroundSource);
        return;
    }
    const FVector& Player = *PlayerLocation;
    const FGround UnderPlayer = GroundUnder(Player, Player.X, Player.Y);
    const float Feet = Player.Z - FeetBelowPawn;
    Log::Format("ZorvMechDrops: ground check - {} says {} under the player, whose own feet are about {}: {} out.",
                UnderPlayer.Source, PodF0(UnderPlayer.Z), PodF0(Feet), PodF0(UnderPlayer.Z - Feet));
    const float Dx = X - Player.X;
    const float Dy = Y - Player.Y;
    Log::Format("ZorvMechDrops: a M.A.R.D.O. pod is falling to {} from {} up - landing in {}s, {}m {} of the player "
                "(look up!) - ground from {}",
                PodPointText(Pod->GroundLocation), PodF0(Height), Landing, PodF0(std::sqrt(Dx * Dx + Dy * Dy) / 100.0f),
                Compass(Dx, Dy), GroundSource);
}

FVector ZorvMechDrops::PositionAt(const FFallingPod& Falling, float Now)
{
    const ABGAOstrichDrop* Pod = Falling.Pod.Get();
    if (Pod == nullptr) return FVector{};
    return FVector{Pod->InitialLoc.X, Pod->InitialLoc.Y,
                   std::max(Pod->InitialLoc.Z - (Now - Falling.StartedAt) * FallSpeed, Pod->GroundLocation.Z)};
}

void ZorvMechDrops::TickFalling(UWorld& World, FState& State, float Now)
{
    for (size_t Index = State.SpentPods.size(); Index-- > 0;)
    {
        if (!(State.SpentPods[Index].second <= Now)) continue;
        ABGAOstrichDrop* Pod = State.SpentPods[Index].first.Get();
        State.SpentPods.erase(State.SpentPods.begin() + std::ptrdiff_t(Index));
        if (Pod != nullptr && !Pod->bActorIsBeingDestroyed) Pod->Destroy();
    }
    for (size_t Index = 0; Index < State.FallingPods.size();)
    {
        // A copy: landing spawns a mech, and nothing it runs may leave this
        // entry pointing at a moved element.
        FFallingPod Falling = State.FallingPods[Index];
        ABGAOstrichDrop* Pod = Falling.Pod.Get();
        if (Pod == nullptr || Pod->bActorIsBeingDestroyed)
        {
            State.FallingPods.erase(State.FallingPods.begin() + std::ptrdiff_t(Index));
            continue;
        }
        if (!Falling.SpawnCueSent && Now >= Falling.StartedAt + SpawnCueDelay)
        {
            Falling.SpawnCueSent = true;
            SendToEveryone(World, *Pod, "MoveFromOffsetPosition");
            SendCueToEveryone(World, *Pod, SpawnCue, PositionAt(Falling, Now));
        }
        if (!Falling.SecondStageSent && Now >= Falling.LandsAt - SecondStageLead)
        {
            Falling.SecondStageSent = true;
            SendToEveryone(World, *Pod, "StartSecondStage");
            SendCueToEveryone(World, *Pod, SecondStageCue, PositionAt(Falling, Now));
        }
        if (!Falling.Landed && Now >= Falling.LandsAt)
        {
            Falling.Landed = true;
            SpawnMech(World, *Pod);
            SendToEveryone(World, *Pod, "DestroyOnDrop");
            SendToEveryone(World, *Pod, "HideAndKill");
            SendCueToEveryone(World, *Pod, DestroyCue, Pod->GroundLocation);
            State.FallingPods.erase(State.FallingPods.begin() + std::ptrdiff_t(Index));
            State.SpentPods.emplace_back(Pod, Now + SpentPodSeconds);
            Log::Format("ZorvMechDrops: pod landed at {}", PodPointText(Pod->GroundLocation));
            continue;
        }
        State.FallingPods[Index] = Falling;
        ++Index;
    }
}

// ---- What every client is told ---------------------------------------------------------------

void ZorvMechDrops::SendToEveryone(UWorld& World, AActor& Actor, std::string_view Event)
{
    int32_t Sent = 0;
    if (World.NetDriver != nullptr)
        for (UNetConnection* Connection : World.NetDriver->GetClientConnections())
            if (UActorChannel* Channel = ZorvVehicleRpcs::OpenChannelOf(Connection, Actor))
            {
                Channel->SendActorEvent(Event);
                ++Sent;
            }
    Log::Format("ZorvMechDrops: {} -> {} client(s)", Event, Sent);
}

void ZorvMechDrops::SendCueToEveryone(UWorld& World, AActor& Actor, std::string_view CueTag, const FVector& Location)
{
    if (!World.Options[S::MechDropCues]) return;
    UZorvAbilitySystemComponent* AbilitySystem = PodAbilitySystemOf(Actor);
    if (AbilitySystem == nullptr) return;
    ZorvVehicleRpcs::SendCueToHolders(World, Actor, *AbilitySystem, CueTag, Location);
    Log::Format("ZorvMechDrops: cue {} at {}", CueTag.substr(CueTag.rfind('.') + 1), PodPointText(Location));
}

} // namespace vorel
