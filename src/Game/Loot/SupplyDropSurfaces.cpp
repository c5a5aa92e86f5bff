// What a falling or resting supply crate stands on: the first of the static
// world (baked hulls and terrain walls, seen through the shapes of map props
// players have felled), the tops of player-built pieces and the landscape.

#include "Game/Loot/SupplyDrops.h"

#include "Core/Log.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Game/Loot/SupplyDropSettings.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Physics/TerrainHeightMap.h"
#include "Physics/TerrainWalls.h"
#include "Physics/WorldCollision.h"
#include "World/World.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <string>
#include <unordered_set>

namespace vorel
{

namespace
{
// The crate's footprint on player-built pieces and on the landscape: a fixed
// half size, whatever the ground offset says.
constexpr float Footprint = 56.0f;
// A crate resting exactly on a surface keeps finding it.
constexpr float RestTolerance = 1.0f;
// Hull surfaces this far above the landscape (something flying) are passed through.
constexpr float PassThroughAbove = 5000.0f;
constexpr int32_t StaticTries = 8;
// Props within this much of the segment may be felled.
constexpr float FelledMargin = 56.0f;
// How close a hull instance's placement must be to a felled prop's origin to be its shape.
constexpr float ShapeNearXY = 16.0f;
constexpr float ShapeNearZ = 64.0f;

bool InBounds(const ZorvSupplyDrops::FMapProp& Prop, float X, float Y, float Z)
{
    return std::fabs(X - Prop.Location.X) <= Prop.RadiusXY && std::fabs(Y - Prop.Location.Y) <= Prop.RadiusXY &&
           std::fabs(Z - (Prop.Location.Z + Prop.CenterZ)) <= Prop.HalfZ;
}

// A piece's top counts when the crate's footprint touches its box and the
// top lies between the crate's bottom and a little over its top.
void ConsiderPiece(const ABuildingActor& Piece, float X, float Y, float Top, float Bottom, std::optional<float>& Best)
{
    if (Piece.bDestroyed || Piece.bActorIsBeingDestroyed) return;
    const FBuildingBox Box = BuildingStructuralSupportSystem::BoxOf(Piece, Piece.Location, Piece.Rotation.Yaw);
    if (X + Footprint < Box.Min.X || X - Footprint > Box.Max.X || Y + Footprint < Box.Min.Y ||
        Y - Footprint > Box.Max.Y)
        return;
    const float Up = Box.Max.Z;
    if (Up >= Bottom && Up <= Top + RestTolerance && (!Best || Up > *Best)) Best = Up;
}

// The registry cells whose pieces can reach the crate: those of every pivot
// that a piece's box, reaching at most the pieces' reach from it, can hold
// the footprint and a top between the heights from. A piece turned off the
// quarter turns reaches past the cells next to its own. The count, to
// compare with a walk over every piece.
struct FCellRange
{
    FBuildingSupportCellIndex Min;
    FBuildingSupportCellIndex Max;

    static FCellRange Of(float X, float Y, float Top, float Bottom)
    {
        const BuildingStructuralSupportSystem::FPieceReach& Reach = BuildingStructuralSupportSystem::PieceReach();
        // Rounding in the turned boxes.
        const float Slack = 1.0f + 1e-4f * (std::fabs(X) + std::fabs(Y) + std::fabs(Top) + std::fabs(Bottom));
        const float Across = Footprint + Reach.Across + Slack;
        return FCellRange{
            FBuildingSupportCellIndex::RegistryCellOf(FVector{X - Across, Y - Across, Bottom - Reach.Above - Slack}),
            FBuildingSupportCellIndex::RegistryCellOf(
                FVector{X + Across, Y + Across, Top + RestTolerance + Reach.Below + Slack})};
    }
    double Count() const
    {
        return (double(Max.X) - Min.X + 1) * (double(Max.Y) - Min.Y + 1) * (double(Max.Z) - Min.Z + 1);
    }
};

void PlayerPieces(UWorld& World, float X, float Y, float Top, float Bottom, bool bWalkAll, std::optional<float>& Best)
{
    const BuildingStructuralSupportSystem& Support = World.GetSubsystem<BuildingStructuralSupportSystem>();
    if (Support.Registered.IsEmpty()) return;
    const FCellRange Range = FCellRange::Of(X, Y, Top, Bottom);
    // A long height range (or a sparse registry) is cheaper walked.
    if (bWalkAll || !std::isfinite(Top) || !std::isfinite(Bottom) ||
        Range.Count() >= double(Support.Registered.Num()) || Range.Count() >= double(Support.Cells.size()))
    {
        for (const ABuildingActor* Piece : Support.Registered) ConsiderPiece(*Piece, X, Y, Top, Bottom, Best);
        return;
    }
    for (int32_t CX = Range.Min.X; CX <= Range.Max.X; ++CX)
        for (int32_t CY = Range.Min.Y; CY <= Range.Max.Y; ++CY)
            for (int32_t CZ = Range.Min.Z; CZ <= Range.Max.Z; ++CZ)
                if (const auto Found = Support.Cells.find(FBuildingSupportCellIndex{CX, CY, CZ});
                    Found != Support.Cells.end())
                    for (const ABuildingActor* Piece : Found->second) ConsiderPiece(*Piece, X, Y, Top, Bottom, Best);
}

ZorvSupplyDrops::FStop FirstStopWith(UWorld& World, const FVector& Location, float ZFrom, float ZTo, bool bWalkAll)
{
    const float Offset = World.Options[SupplyDropSettings::GroundOffset];
    const float Top = ZFrom - Offset;
    const float Bottom = ZTo - Offset;
    const float X = Location.X;
    const float Y = Location.Y;
    std::optional<float> Best;
    if (const ZorvSupplyDrops::FStop Static = ZorvSupplyDrops::StaticSurface(World, X, Y, Top, Bottom);
        Static.bHit && Static.Z >= Bottom && Static.Z <= Top + RestTolerance)
        Best = Static.Z;
    PlayerPieces(World, X, Y, Top, Bottom, bWalkAll, Best);
    // No upper limit: a crate found below the ground is put back on top of it.
    std::optional<float> Land =
        TerrainHeightMap::Highest(TerrainHeightMap::Landscape(), X, Y, Footprint, std::numeric_limits<float>::max());
    if (!Land) Land = TerrainHeightMap::LandscapeAt(X, Y);
    if (Land && *Land >= Bottom && (!Best || *Land > *Best)) Best = *Land;
    if (!Best) return {};
    return ZorvSupplyDrops::FStop{true, *Best + Offset};
}
} // namespace

ZorvSupplyDrops::FStop ZorvSupplyDrops::FirstStop(UWorld& World, const FVector& Location, float ZFrom, float ZTo)
{
    return FirstStopWith(World, Location, ZFrom, ZTo, false);
}

ZorvSupplyDrops::FStop ZorvSupplyDrops::FirstStopWalkingEveryPiece(UWorld& World, const FVector& Location, float ZFrom,
                                                                   float ZTo)
{
    return FirstStopWith(World, Location, ZFrom, ZTo, true);
}

ZorvSupplyDrops::FStop ZorvSupplyDrops::StaticSurface(UWorld& World, float X, float Y, float Top, float Bottom)
{
    const std::vector<const FMapProp*> Felled = FelledAlong(World, FVector{X, Y, Top}, FVector{X, Y, Bottom});
    std::unordered_set<const FMapProp*> Matched;
    std::unordered_set<const FMapProp*> Passed;
    const std::optional<float> Land = TerrainHeightMap::LandscapeAt(X, Y);
    const auto Filter = [&](const FVector& Translation) { return IsFelledShape(Felled, Matched, Translation); };
    const FVector To{X, Y, Bottom};
    FVector From{X, Y, Top};
    for (int32_t Try = 0; Try < StaticTries; ++Try)
    {
        if (From.Z <= Bottom) return {};
        const WorldCollision::FTraceHit Hull =
            Felled.empty() ? WorldCollision::Sweep(From, To) : WorldCollision::Sweep(From, To, Filter);
        const TerrainWalls::FSweep Wall = TerrainWalls::Sweep(From, To, 0.0f);
        const float H = Hull.Location.Z;
        const float W = Wall.LastFree.Z;
        float Surface = 0.0f;
        bool bFromHull = false;
        if (Wall.bHit && FelledAt(Felled, X, Y, W) == nullptr && (!Hull.bHit || W > H))
            Surface = W;
        else if (Hull.bHit)
        {
            Surface = H;
            bFromHull = true;
        }
        else
            return {};
        if (Land && Surface > *Land + PassThroughAbove)
        {
            From = FVector{X, Y, Surface - 1.0f};
            continue;
        }
        const FMapProp* Prop = FelledAt(Felled, X, Y, Surface);
        if (Prop == nullptr) return FStop{true, Surface};
        // The filter already took the prop's own shape out: this is other
        // ground inside its bounds.
        if (bFromHull && Matched.contains(Prop)) return FStop{true, Surface};
        // The surface is taken for the felled prop's own shape, placed away
        // from its origin where the filter cannot find it.
        if (FelledMissLogged(Prop->Name))
            Log::Format("ZorvSupplyDrops: the felled-shape filter missed {} at ({:.0f}, {:.0f}, {:.0f}) - its hull is "
                        "not placed at the actor's origin; skipping its bounds instead, which can skip real ground "
                        "too.",
                        Prop->Name, Prop->Location.X, Prop->Location.Y, Prop->Location.Z);
        const float UnderOrigin = Prop->Location.Z - 1.0f;
        const bool bFirstPass = Passed.insert(Prop).second;
        const float Next = bFirstPass && UnderOrigin < Surface ? UnderOrigin
                                                               : Prop->Location.Z + Prop->CenterZ - Prop->HalfZ - 1.0f;
        From = FVector{X, Y, Next};
    }
    return {};
}

std::vector<const ZorvSupplyDrops::FMapProp*> ZorvSupplyDrops::FelledAlong(UWorld& World, const FVector& From,
                                                                           const FVector& To)
{
    std::vector<const FMapProp*> Felled;
    // With nobody connected no client knows a prop, so none counts as felled.
    if (World.NetDriver == nullptr || World.NetDriver->GetClientConnections().empty()) return Felled;
    // The props the prop bake's own search finds along the segment, in its
    // cell and file order; only the felled ones are then put nearest first,
    // stably, which is their order in the bake's sorted answer. The answer
    // with its near misses would sort every prop of the cells on each call.
    thread_local std::string Path;
    const auto& Connections = World.NetDriver->GetClientConnections();
    ZorvMapProps::Process().ForEachTouching(From, To, FelledMargin, [&](const FMapProp& Prop) {
        for (const UNetConnection* Connection : Connections)
        {
            if (!Prop.PathFor(Connection, Path)) continue;
            const auto* Actor = dynamic_cast<const ABuildingActor*>(World.MapActorRegistry.Find(Path));
            if (Actor == nullptr || !Actor->bDestroyed) continue;
            Felled.push_back(&Prop);
            return;
        }
    });
    if (Felled.size() > 1)
        std::stable_sort(Felled.begin(), Felled.end(), [&](const FMapProp* A, const FMapProp* B) {
            return ZorvMapProps::DistanceToSegment(A->Location, From, To) <
                   ZorvMapProps::DistanceToSegment(B->Location, From, To);
        });
    return Felled;
}

const ZorvSupplyDrops::FMapProp* ZorvSupplyDrops::FelledAt(const std::vector<const FMapProp*>& Props, float X, float Y,
                                                           float Z)
{
    for (const FMapProp* Prop : Props)
        if (InBounds(*Prop, X, Y, Z)) return Prop;
    return nullptr;
}

bool ZorvSupplyDrops::IsFelledShape(const std::vector<const FMapProp*>& Felled,
                                    std::unordered_set<const FMapProp*>& Matched, const FVector& Translation)
{
    for (const FMapProp* Prop : Felled)
        if (std::fabs(Translation.X - Prop->Location.X) < ShapeNearXY &&
            std::fabs(Translation.Y - Prop->Location.Y) < ShapeNearXY &&
            std::fabs(Translation.Z - Prop->Location.Z) < ShapeNearZ)
        {
            Matched.insert(Prop);
            return true;
        }
    return false;
}

bool ZorvSupplyDrops::FelledMissLogged(std::string_view Name)
{
    // Shared by every world of the process; the test and the add are one step.
    static std::mutex Lock;
    static std::unordered_set<std::string> Names;
    std::lock_guard Guard(Lock);
    return Names.emplace(Name).second;
}

} // namespace vorel
