// Pawns caught in new pieces: a piece placed over players lifts each of them
// onto its top when that is a short step, and turns see-through for pawns
// while any of them is still inside it. Also the start-up check of the
// coarse wall box.

#include "Game/Building/Support/BuildingStructuralSupportSystem.h"

#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/BuildingSettings.h"
#include "Game/Building/BuildingWall.h"
#include "Game/Building/Shapes/ZorvBuildingHulls.h"
#include "Net/NetConnection.h"
#include "Net/IpNetDriver.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace vorel
{

namespace
{

// A pawn's capsule: its location is the centre, 90 above its feet; the
// overlap test probes 54 below and above it.
constexpr float PawnHalfHeight = 90.0f;
constexpr float PawnProbeOffset = 54.0f;
// The highest step a lift takes, and the clearance it leaves above the top.
constexpr float MaxLift = 200.0f;
constexpr float LiftClearance = 4.0f;
// A rise up to this is a step the pawn walks up by itself.
constexpr float WalkableRise = 45.0f;
constexpr float LaunchGravity = 980.0f;
constexpr float LaunchExtraHeight = 25.0f;

} // namespace

bool BuildingStructuralSupportSystem::Overlaps(const ABuildingActor& Piece, const FVector& Location)
{
    const FBuildingHullSet& Set = Piece.HullSet();
    const FBuildingBox Box = BoxOf(Piece, Piece.Location, Piece.Rotation.Yaw);
    const bool bLeaves = Set.LeafHulls.empty() || DoorLeavesBlock(Piece);
    for (const float Offset : {-PawnProbeOffset, 0.0f, PawnProbeOffset})
    {
        const FVector Point{Location.X, Location.Y, Location.Z + Offset};
        if (!Box.Contains(Point)) continue;
        if (!Set.Found || ZorvBuildingHulls::Sweep(Set, Piece, Point, Point, bLeaves).Hit) return true;
    }
    return false;
}

void BuildingStructuralSupportSystem::FOverlappingPawns::FIterator::Settle()
{
    Current = nullptr;
    if (Owner->Connections == nullptr) return;
    const std::vector<UNetConnection*>& Connections = *Owner->Connections;
    for (; At < Connections.size(); ++At)
    {
        const APlayerController* Controller = Connections[At]->PlayerController.Get();
        if (Controller == nullptr) continue;
        APawn* Pawn = Controller->Pawn.Get();
        if (Pawn == nullptr || Pawn->bActorIsBeingDestroyed) continue;
        if (!Overlaps(*Owner->Piece, Pawn->Location)) continue;
        Current = Pawn;
        return;
    }
}

BuildingStructuralSupportSystem::FOverlappingPawns
BuildingStructuralSupportSystem::OverlappingPawns(const ABuildingActor& Piece) const
{
    const UNetDriver* Driver = World != nullptr ? World->NetDriver.get() : nullptr;
    return FOverlappingPawns(Piece, Driver != nullptr ? &Driver->GetClientConnections() : nullptr);
}

void BuildingStructuralSupportSystem::CheckPlacedOverPawns(ABuildingActor& Piece)
{
    if (!FBuildingSettings::Of(World).bPawnOverlap) return;
    // Collected first: a lift moves pawns, which the walk reads.
    std::vector<APawn*> Caught;
    for (APawn* Pawn : OverlappingPawns(Piece)) Caught.push_back(Pawn);
    int32_t Stuck = 0;
    for (APawn* Pawn : Caught)
        if (!TryLiftOnto(Piece, *Pawn)) ++Stuck;
    if (Stuck == 0) return;
    Piece.bCollisionBlockedByPawns = true;
    SeeThroughPieces.emplace_back(&Piece);
    Log::Format("BuildingStructuralSupportSystem: {} was built into {} player(s) - see-through until they leave it",
                Piece.Name.ToString(), Stuck);
}

bool BuildingStructuralSupportSystem::TryLiftOnto(ABuildingActor& Piece, APawn& Pawn)
{
    const FBuildingSettings& Settings = FBuildingSettings::Of(World);
    if (!Settings.bPawnLift) return false;
    // A wall never carries a lifted pawn.
    if (Cast<ABuildingWall>(&Piece) != nullptr) return false;
    const FBuildingHullSet& Set = Piece.HullSet();
    if (!Set.Found) return false;

    const FVector Feet = Pawn.Location;
    const FVector Top{Feet.X, Feet.Y, Feet.Z + MaxLift + PawnHalfHeight};
    const FVector Bottom{Feet.X, Feet.Y, Feet.Z - PawnHalfHeight};
    const FHullHit Hit = ZorvBuildingHulls::Sweep(Set, Piece, Top, Bottom, false);
    if (!Hit.Hit) return false;
    const float Surface = Top.Z + (Bottom.Z - Top.Z) * Hit.Fraction;
    const FVector Lifted{Feet.X, Feet.Y, Surface + PawnHalfHeight + LiftClearance};
    if (!(Lifted.Z > Feet.Z) || Lifted.Z - Feet.Z > MaxLift || Overlaps(Piece, Lifted)) return false;
    const float Rise = Lifted.Z - Feet.Z;
    if (Rise <= WalkableRise) return true;

    if (Settings.bPawnLiftTeleports || !Pawn.HasFreshUnbasedLocation())
    {
        Pawn.SetActorLocation(Lifted);
        Pawn.RequestMovementModeCorrection(APawn::MoveWalking, Lifted);
        Pawn.CorrectionVelocity.reset();
    }
    else
    {
        // A negative gravity scale would ask for the root of a negative
        // number: it launches with no upward speed instead.
        const float Gravity = std::max(Settings.PawnLiftGravity, 0.0f);
        Pawn.RequestMovementModeCorrection(APawn::MoveFalling, std::nullopt);
        Pawn.CorrectionVelocity = FVector{Pawn.EstimatedVelocity.X, Pawn.EstimatedVelocity.Y,
                                          std::sqrt(2.0f * LaunchGravity * Gravity * (Rise + LaunchExtraHeight))};
    }
    Log::Format("BuildingStructuralSupportSystem: {} lifted {} {} onto it", Piece.Name.ToString(), Pawn.Name.ToString(),
                FormatFixed(Rise, 0));
    return true;
}

void BuildingStructuralSupportSystem::TickPawnOverlaps()
{
    for (size_t Index = SeeThroughPieces.size(); Index-- > 0;)
    {
        ABuildingActor* Piece = SeeThroughPieces[Index].Get();
        if (Piece == nullptr || Piece->bDestroyed || Piece->bActorIsBeingDestroyed)
        {
            SeeThroughPieces.erase(SeeThroughPieces.begin() + std::ptrdiff_t(Index));
            continue;
        }
        const FOverlappingPawns Inside = OverlappingPawns(*Piece);
        if (Inside.begin() != Inside.end()) continue;
        Piece->bCollisionBlockedByPawns = false;
        SeeThroughPieces.erase(SeeThroughPieces.begin() + std::ptrdiff_t(Index));
    }
}

// ---- Start-up check ---------------------------------------------------------------------------

std::vector<std::string_view> BuildingStructuralSupportSystem::CollisionGeometryProblems(const FBuildingBox& WallBox)
{
    std::vector<std::string_view> Problems;
    if (!WallBox.Contains(FVector{0.0f, 256.0f, 192.0f}))
        Problems.push_back("a wall does not contain the cell edge it stands on");
    if (!WallBox.Contains(FVector{240.0f, 256.0f, 192.0f}) || !WallBox.Contains(FVector{-240.0f, 256.0f, 192.0f}))
        Problems.push_back("a wall does not span the full width of the edge it stands on - it is turned 90 degrees, "
                           "across the doorway instead of along it");
    if (WallBox.Contains(FVector{0.0f, 512.0f, 192.0f}))
        Problems.push_back("a wall reaches the middle of the cell in front of it");
    if (WallBox.Contains(FVector{0.0f, 0.0f, 192.0f})) Problems.push_back("a wall reaches the middle of the cell behind it");
    if (!WallBox.Contains(FVector{0.0f, 256.0f, 20.0f}) || !WallBox.Contains(FVector{0.0f, 256.0f, 360.0f}))
        Problems.push_back("a wall is not solid over the full height of its storey");
    return Problems;
}

void BuildingStructuralSupportSystem::ReportCollisionGeometry(const FBuildingBox& WallBox)
{
    const std::vector<std::string_view> Problems = CollisionGeometryProblems(WallBox);
    if (!Problems.empty())
    {
        Log::Line("BuildingStructuralSupportSystem: COLLISION IS IN THE WRONG PLACE - projectiles will pass through "
                  "player builds and blasts will not be blocked by them:");
        for (const std::string_view Problem : Problems) Log::Format("    - {}", Problem);
        return;
    }
    const auto N = [](float Value) { return FormatFixed(Value, 0); };
    Log::Format("BuildingStructuralSupportSystem: player-build collision sits on the piece it belongs to (wall box X "
                "{}..{}, Y {}..{}, Z {}..{}).",
                N(WallBox.Min.X), N(WallBox.Max.X), N(WallBox.Min.Y), N(WallBox.Max.Y), N(WallBox.Min.Z),
                N(WallBox.Max.Z));
}

void BuildingStructuralSupportSystem::VerifyCollisionGeometry()
{
    ReportCollisionGeometry(BoxOf(FVector{0.0f, 256.0f, 0.0f}, 0, 0.0f));
}

} // namespace vorel
