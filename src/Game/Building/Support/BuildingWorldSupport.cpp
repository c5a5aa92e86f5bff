// Whether the world itself holds a piece, and why.

#include "Game/Building/Support/BuildingStructuralSupportSystem.h"

#include "Core/ErederIzuravi.h"
#include "Core/NumberText.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/Map/MapStructures.h"
#include "Game/Building/Shapes/ZorvBuildingConnectivity.h"
#include "Game/Building/Support/BuildingSupportSettings.h"
#include "Physics/LandscapeCollision.h"
#include "Physics/SweepHit.h"
#include "Physics/TerrainGroundTruth.h"
#include "Physics/TerrainHeightMap.h"
#include "Physics/WorldCollision.h"
#include "Physics/WorldCollisionState.h"
#include "World/World.h"

#include <algorithm>
#include <array>
#include <limits>

namespace vorel
{

namespace
{

std::string SupportWhole(float Value) { return FormatFixed(Value, 0); }

} // namespace

std::optional<std::string> BuildingStructuralSupportSystem::WorldSupportOf(const ABuildingActor& Piece)
{
    RefreshNativeAnswers();
    std::string Reason;
    if (!HeldByWorld(Piece, NativeGroundEnabled(), &Reason)) return std::nullopt;
    return Reason;
}

bool BuildingStructuralSupportSystem::HeldByWorld(const ABuildingActor& Piece, bool bNativeGround, std::string* Reason)
{
    namespace K = BuildingSupportSettings;
    const auto Held = [Reason](auto&& Text) {
        if (Reason != nullptr) *Reason = Text();
        return true;
    };
    FBuildingSupportNode* Node = Piece.SupportNode;
    if (Piece.bPlacedByTool) return Held([] { return "placed by the phone or a prefab"; });
    if (!AttestedCells.empty() &&
        AttestedCells.contains(Node != nullptr ? Node->StructuralCell : StructuralCellOf(Piece)))
        return Held([] { return "client-attested ground"; });
    if (bNativeGround)
    {
        // A registered piece keeps its answer; another one is asked afresh.
        std::optional<FBuildingSupportNode> Fresh;
        FBuildingSupportNode& Native = Node != nullptr ? *Node : Fresh.emplace();
        if (!Native.bNativeKnown)
        {
            Native.NativeReason = NativeWorldSupportOf(Piece);
            Native.bNativeDecides = Native.NativeReason.has_value();
            // An empty slot leaves it to the map structures, and to no later rule.
            if (Native.NativeReason && Native.NativeReason->empty()) Native.NativeReason = MapStructureAnchorOf(Piece);
            Native.bNativeKnown = true;
        }
        if (Native.bNativeDecides)
        {
            if (!Native.NativeReason) return false;
            return Held([&Native] { return *Native.NativeReason; });
        }
    }

    const FVector& P = Piece.Location;
    const RErederIzuravi& Options = World->Options;
    if (Options[K::WalkedGround])
        if (const std::optional<float> Walked = TerrainGroundTruth::GetGroundHeightUnder(P.X, P.Y, GroundHalfSize, P.Z);
            Walked && P.Z - *Walked < FBuildingSupportCellIndex::StoreyHeight)
            return Held([&] { return "walked ground " + SupportWhole(*Walked); });
    if (const std::optional<float> Land = TerrainHeightMap::Highest(TerrainHeightMap::Landscape(), P.X, P.Y,
                                                                    GroundHalfSize, std::numeric_limits<float>::max());
        Land && P.Z - *Land < FBuildingSupportCellIndex::StoreyHeight)
        return Held([&] { return "landscape " + SupportWhole(*Land); });
    if (std::optional<std::string> Anchor = MapStructureAnchorOf(Piece))
        return Held([&] { return std::move(*Anchor); });

    const std::optional<float> Surface = TerrainHeightMap::GetSurfaceUnder(P.X, P.Y, GroundHalfSize, P.Z, 128.0f);
    if (!Surface)
    {
        // No terrain data here: the lowest piece of its columns stands.
        float Lowest = std::numeric_limits<float>::max();
        for (int32_t DX = -1; DX <= 1; ++DX)
            for (int32_t DY = -1; DY <= 1; ++DY)
                if (const auto Floor = ColumnFloors.find({Piece.SupportCell.X + DX, Piece.SupportCell.Y + DY});
                    Floor != ColumnFloors.end())
                    Lowest = std::min(Lowest, Floor->second);
        if (P.Z <= Lowest + 1.0f) return Held([] { return "lowest piece in its column (no terrain data)"; });
        return false;
    }
    const float H = *Surface;
    if (P.Z - H >= FBuildingSupportCellIndex::StoreyHeight) return false;
    const ZorvMapStructures& Structures = World->GetSubsystem<ZorvMapStructures>();
    if (Structures.DestroyedSurfaceUnder(P.X, P.Y, H))
    {
        // The grid still remembers a broken map piece; a short trace says
        // whether anything really is under the piece.
        const std::optional<ZorvMapProps::FDestroyedShapes> Destroyed = Structures.DestroyedShapesNear(P);
        const auto Skip = [&Destroyed](int32_t Instance) { return Destroyed && (*Destroyed)(Instance); };
        constexpr std::array<std::pair<float, float>, 5> Probes{
            {{0.0f, 0.0f}, {-200.0f, -200.0f}, {200.0f, -200.0f}, {-200.0f, 200.0f}, {200.0f, 200.0f}}};
        for (const auto& [OX, OY] : Probes)
        {
            FSweepHit Hit;
            WorldCollision::SweepSphere(nullptr, Skip, Hit, P.X + OX, P.Y + OY, P.Z + 20.0f, 0.0f, 0.0f, -80.0f, 0.0f);
            if (Hit.Time <= 1.0f || Hit.bStartPenetrating)
                return Held([&] { return "exact trace under a destroyed surface (" + std::string(Hit.Name.View()) + ")"; });
        }
        return false;
    }
    return Held([&] { return "placed-mesh surface " + SupportWhole(H); });
}

bool BuildingStructuralSupportSystem::NativeGroundEnabled() const
{
    return World->Options[BuildingSupportSettings::NativeGround] && WorldCollision::Process().HasBuildingActors();
}

void BuildingStructuralSupportSystem::RefreshNativeAnswers()
{
    const uint64_t WorldGeneration = WorldCollision::DynamicGeneration();
    const uint64_t LandscapeGeneration = FLandscapeCollision::DynamicGeneration();
    const uint64_t MapVersion = World->GetSubsystem<ZorvMapStructures>().Version();
    if (WorldGeneration == NativeAnswersWorldGeneration && LandscapeGeneration == NativeAnswersLandscapeGeneration &&
        MapVersion == NativeAnswersMapVersion)
        return;
    for (auto& [Piece, Node] : Nodes) Node->bNativeKnown = false;
    NativeAnswersWorldGeneration = WorldGeneration;
    NativeAnswersLandscapeGeneration = LandscapeGeneration;
    NativeAnswersMapVersion = MapVersion;
}

std::optional<std::string> BuildingStructuralSupportSystem::NativeWorldSupportOf(const ABuildingActor& Piece)
{
    bool bWallAlongY = false;
    if (Piece.BuildingType == EZorvBuildingType::Wall)
    {
        const FBuildingBox Box = BoxOf(Piece, Piece.Location, Piece.Rotation.Yaw);
        bWallAlongY = Box.Max.X - Box.Min.X < Box.Max.Y - Box.Min.Y;
    }
    return NativeWorldSupportAt(uint8_t(Piece.BuildingType), Piece.Location, bWallAlongY, Piece.Rotation.Yaw);
}

std::optional<std::string> BuildingStructuralSupportSystem::NativeWorldSupportAt(uint8_t BuildingType,
                                                                                 const FVector& Pivot,
                                                                                 bool bWallAlongY, float Yaw)
{
    const FVector C = FBuildingSupportCellIndex::CentroidOf(Pivot, BuildingType, Yaw);
    float HX = 248.0f;
    float HY = 248.0f;
    float Top = 375.0f;
    switch (BuildingType)
    {
    case 0: (bWallAlongY ? HX : HY) = 6.0f; break;
    case 1: Top = 15.0f; break;
    case 5:
    case 6:
    case 7: break;
    default: return std::nullopt;
    }
    // The slot reaches 18 below the pivot, so a piece set into the ground a little still finds it.
    const FVector Lo{C.X - HX, C.Y - HY, Pivot.Z - 18.0f};
    const FVector Hi{C.X + HX, C.Y + HY, Pivot.Z + Top};
    const std::string Slot = SupportWhole(Lo.Z) + ".." + SupportWhole(Hi.Z);
    const float StepX = std::min(std::max(Hi.X - Lo.X, 1.0f), 64.0f);
    const float StepY = std::min(std::max(Hi.Y - Lo.Y, 1.0f), 64.0f);
    for (float X = Lo.X; X <= Hi.X + 0.5f; X += StepX)
        for (float Y = Lo.Y; Y <= Hi.Y + 0.5f; Y += StepY)
            if (const std::optional<float> H = FLandscapeCollision::HeightAt(X, Y, Hi.Z + 100000.0f); H && *H >= Lo.Z)
                return "landscape " + SupportWhole(*H) + " (slot " + Slot + ")";
    if (WorldCollision::WorldOverlapsBox(Lo, Hi)) return "world geometry in its slot (" + Slot + ")";
    return std::string();
}

std::optional<std::string> BuildingStructuralSupportSystem::MapStructureAnchorOf(const ABuildingActor& Piece) const
{
    const FBuildingBox Box = BoxOf(Piece, Piece.Location, Piece.Rotation.Yaw);
    std::optional<std::vector<FVector>> Points;
    if (World->Options[BuildingSupportSettings::ConnectivityNative])
        Points = ZorvBuildingConnectivity::NativeVoxelPoints(Piece.ClassShortName, uint8_t(Piece.BuildingType),
                                                             Piece.Location, Piece.bMirrored, Piece.Rotation.Yaw);
    const std::optional<std::string> Name =
        World->GetSubsystem<ZorvMapStructures>().AnchoringStructure(&Piece, Points ? &*Points : nullptr, Box.Min,
                                                                    Box.Max);
    if (!Name) return std::nullopt;
    return "map structure " + *Name;
}

} // namespace vorel
