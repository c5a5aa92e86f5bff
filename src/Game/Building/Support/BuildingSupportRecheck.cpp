// The touch relation between pieces, the support recheck and the collapse
// waves that spread from each recheck's breaks.

#include "Game/Building/Support/BuildingStructuralSupportSystem.h"

#include "Core/ErederIzuravi.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/Shapes/ZorvBuildingConnectivity.h"
#include "Game/Building/Support/BuildingSupportSettings.h"
#include "Physics/TerrainGroundTruth.h"
#include "Physics/TerrainHeightMap.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace vorel
{

namespace
{

// Pieces whose pivots are this close on every axis touch when no pattern decides.
constexpr float TouchDistance = 512.0f;
// The seed and detail logs of one recheck stop after these many lines.
constexpr int32_t SeedLogLines = 8;
constexpr int32_t DetailLogLines = 4;

std::optional<float> LandscapeUnder(const FVector& P)
{
    return TerrainHeightMap::Highest(TerrainHeightMap::Landscape(), P.X, P.Y,
                                     BuildingStructuralSupportSystem::GroundHalfSize,
                                     std::numeric_limits<float>::max());
}

// "h (gap Z - h)", or "none".
std::string HeightAndGap(const std::optional<float>& Height, float Z)
{
    if (!Height) return "none";
    return FormatFixed(*Height, 0) + " (gap " + FormatFixed(Z - *Height, 0) + ")";
}

int32_t CellDistance(const FBuildingSupportCellIndex& A, const FBuildingSupportCellIndex& B)
{
    return std::abs(A.X - B.X) + std::abs(A.Y - B.Y) + std::abs(A.Z - B.Z);
}

} // namespace

// A piece as the touch test reads it, standing or broken.
struct BuildingStructuralSupportSystem::FTouchShape
{
    std::string_view ClassShortName;
    uint8_t BuildingType = 12;
    FVector Pivot;
    float Yaw = 0.0f;
    bool bMirrored = false;
    FBuildingSupportCellIndex StructuralCell;
    FObjectHandle Identity;
    // Null for a break.
    const ABuildingActor* Piece = nullptr;

    static FTouchShape Of(const ABuildingActor& Piece)
    {
        return {Piece.ClassShortName, uint8_t(Piece.BuildingType), Piece.Location, Piece.Rotation.Yaw,
                Piece.bMirrored,      StructuralCellOf(Piece),     Piece.ObjectHandle(), &Piece};
    }
    static FTouchShape Of(const FBuildingBreak& Break)
    {
        return {Break.ClassShortName, Break.BuildingType, Break.Pivot,    Break.Yaw,
                Break.bMirrored,      Break.StructuralCell, Break.Identity, nullptr};
    }
};

FBuildingBreak FBuildingBreak::Of(const ABuildingActor& Piece)
{
    return {Piece.ObjectHandle(),
            Piece.ClassShortName,
            uint8_t(Piece.BuildingType),
            Piece.Location,
            Piece.Rotation.Yaw,
            Piece.bMirrored,
            BuildingStructuralSupportSystem::StructuralCellOf(Piece)};
}

std::string FBuildingBreak::ToString() const
{
    return fmt::format("FBuildingBreak {{ Identity = {}, ClassShortName = {}, BuildingType = {}, Pivot = {}, Yaw = {}, "
                       "bMirrored = {}, StructuralCell = {} }}",
                       Identity.ToString(), ClassShortName, BuildingType, Pivot.ToString(), FormatFixed(Yaw, 2),
                       bMirrored ? "true" : "false", StructuralCell.ToString());
}

// ---- Touch relation --------------------------------------------------------------------------

int32_t BuildingStructuralSupportSystem::NeighbourRadius() const
{
    return World->Options[BuildingSupportSettings::ConnectivityNative] ? 2 : 1;
}

void BuildingStructuralSupportSystem::NeighborsOf(const ABuildingActor& Piece, std::vector<ABuildingActor*>& Out,
                                                  size_t Limit)
{
    const FTouchShape Self = FTouchShape::Of(Piece);
    const uint64_t Version = RegistryVersion;
    size_t Found = 0;
    for (const FBuildingSupportCellIndex& Cell : FBuildingSupportCellIndex::WithNeighbors(Piece.SupportCell,
                                                                                          NeighbourRadius()))
    {
        const auto Bucket = Cells.find(Cell);
        if (Bucket == Cells.end()) continue;
        for (ABuildingActor* Other : Bucket->second)
        {
            if (Other == &Piece) continue;
            ++NeighbourTests;
            if (!Touches(Self, FTouchShape::Of(*Other))) continue;
            Out.push_back(Other);
            if (++Found >= Limit) return;
        }
        CheckRegistryVersion(Version);
    }
}

bool BuildingStructuralSupportSystem::AreTouching(const ABuildingActor& A, const ABuildingActor& B) const
{
    return Touches(FTouchShape::Of(A), FTouchShape::Of(B));
}

bool BuildingStructuralSupportSystem::AreTouching(const FBuildingBreak& Break, const ABuildingActor& Piece) const
{
    return Touches(FTouchShape::Of(Break), FTouchShape::Of(Piece));
}

bool BuildingStructuralSupportSystem::Touches(const FTouchShape& A, const FTouchShape& B) const
{
    if (ConnectivityEnabled())
        if (const FConnectivityAnswer Answer = ConnectivitySays(A, B); Answer.Known)
            return Answer.Connected || TrustLinked(A, B) || TrustLinked(B, A);
    return std::fabs(A.Pivot.X - B.Pivot.X) <= TouchDistance && std::fabs(A.Pivot.Y - B.Pivot.Y) <= TouchDistance &&
           std::fabs(A.Pivot.Z - B.Pivot.Z) <= TouchDistance;
}

bool BuildingStructuralSupportSystem::TrustLinked(const FTouchShape& From, const FTouchShape& To) const
{
    // A break has no links of its own any more: Unregister dropped them.
    if (From.Piece == nullptr || TrustLinks.empty()) return false;
    const auto Links = TrustLinks.find(From.Piece);
    if (Links == TrustLinks.end()) return false;
    // By identity, so that a link to a piece already freed still names it.
    for (const TWeakObjectPtr<ABuildingActor>& Link : Links->second)
        if (Link.ObjectHandle() == To.Identity) return true;
    return false;
}

FConnectivityAnswer BuildingStructuralSupportSystem::ConnectivitySays(const ABuildingActor& A,
                                                                      const ABuildingActor& B) const
{
    return ConnectivitySays(FTouchShape::Of(A), FTouchShape::Of(B));
}

FConnectivityAnswer BuildingStructuralSupportSystem::ConnectivitySays(const FTouchShape& A, const FTouchShape& B) const
{
    namespace K = BuildingSupportSettings;
    if (A.ClassShortName.empty() || B.ClassShortName.empty()) return {};
    const RErederIzuravi& Options = World->Options;
    if (!Options[K::ConnectivityNative])
    {
        const bool bFlip = Options[K::MirrorFlip];
        const float YawA = A.Yaw + PatternYawOffsetFor(A.BuildingType);
        const float YawB = B.Yaw + PatternYawOffsetFor(B.BuildingType);
        return ZorvBuildingConnectivity::AreConnected(
            A.ClassShortName, A.bMirrored != bFlip, B.ClassShortName, B.bMirrored != bFlip,
            B.StructuralCell.X - A.StructuralCell.X, B.StructuralCell.Y - A.StructuralCell.Y,
            B.StructuralCell.Z - A.StructuralCell.Z, YawA, YawB);
    }
    return ZorvBuildingConnectivity::AreConnectedNative(A.ClassShortName, A.BuildingType, A.Pivot, A.bMirrored,
                                                        B.ClassShortName, B.BuildingType, B.Pivot, B.bMirrored, A.Yaw,
                                                        B.Yaw);
}

float BuildingStructuralSupportSystem::PatternYawOffsetFor(const ABuildingActor& Piece) const
{
    return PatternYawOffsetFor(uint8_t(Piece.BuildingType));
}

float BuildingStructuralSupportSystem::PatternYawOffsetFor(uint8_t BuildingType) const
{
    namespace K = BuildingSupportSettings;
    const RErederIzuravi& Options = World->Options;
    if (BuildingType == 1 || BuildingType == 6) return Options[K::FloorYawOffset];
    if (BuildingType == 5) return Options[K::StairYawOffset];
    return Options[K::YawOffset];
}

// ---- Recheck ------------------------------------------------------------------------------------

void BuildingStructuralSupportSystem::RecheckSupport()
{
    namespace K = BuildingSupportSettings;
    NeighbourTests = 0;
    LastSeeds = 0;
    LastVisited = 0;
    const std::vector<FBuildingBreak> Breaks = std::exchange(RemovedSinceRecheck, {});
    if (Registered.IsEmpty()) return;

    // The walks below read the registry; nothing here changes it.
    const uint64_t Version = RegistryVersion;
    FPieceSet& Supported = RecheckSupported;
    std::vector<ABuildingActor*>& Queue = RecheckQueue;
    Supported.clear();
    Queue.clear();
    Supported.reserve(Registered.Num());
    for (ABuildingActor* Piece : Registered)
        if (WorldSupportOf(*Piece))
        {
            Supported.insert(Piece);
            Queue.push_back(Piece);
        }
    LastSeeds = int32_t(Queue.size());

    if (!Log::IsSilenced())
    {
        // The seeds that stand on no landscape: worth a look when a build stays up unexpectedly.
        int32_t Printed = 0;
        for (ABuildingActor* Seed : Queue)
        {
            if (const std::optional<float> Land = LandscapeUnder(Seed->Location);
                Land && Seed->Location.Z - *Land < FBuildingSupportCellIndex::StoreyHeight)
                continue;
            if (Printed++ == SeedLogLines) break;
            Log::Line("BuildingStructuralSupportSystem:   " + Seed->Name.ToString() + " at " + Seed->Location.ToString() +
                      " is held by the world: " + WorldSupportOf(*Seed).value_or(std::string()));
        }
    }

    const bool bDebug = DebugEnabled();
    FPieceSet Seeds;
    if (bDebug) Seeds = Supported;

    std::vector<ABuildingActor*>& Touching = RecheckTouching;
    for (size_t Next = 0; Next < Queue.size(); ++Next)
    {
        ++LastVisited;
        Touching.clear();
        NeighborsOf(*Queue[Next], Touching);
        for (ABuildingActor* Neighbour : Touching)
            if (Supported.insert(Neighbour).second) Queue.push_back(Neighbour);
    }
    CheckRegistryVersion(Version);

    if (bDebug) DumpSupport(Supported, Seeds);

    std::vector<ABuildingActor*>& Unsupported = RecheckUnsupported;
    Unsupported.clear();
    for (ABuildingActor* Piece : Registered)
        if (!Supported.contains(Piece)) Unsupported.push_back(Piece);
    if (Unsupported.empty()) return;

    if (!Log::IsSilenced())
    {
        Log::Format("BuildingStructuralSupportSystem: cascade - {} piece(s) lost support", Unsupported.size());
        for (size_t I = 0; I < Unsupported.size() && I < size_t(DetailLogLines); ++I)
        {
            ABuildingActor& Piece = *Unsupported[I];
            const FVector& P = Piece.Location;
            Touching.clear();
            NeighborsOf(Piece, Touching);
            Log::Line("BuildingStructuralSupportSystem:   " + Piece.Name.ToString() + " at " + P.ToString() + " - " +
                      "landscape " + HeightAndGap(LandscapeUnder(P), P.Z) + ", " + "surface " +
                      HeightAndGap(TerrainHeightMap::GetSurfaceUnder(P.X, P.Y, GroundHalfSize, P.Z, 128.0f), P.Z) +
                      ", " + "walked " +
                      HeightAndGap(TerrainGroundTruth::GetGroundHeightUnder(P.X, P.Y, GroundHalfSize, P.Z), P.Z) +
                      ", " + "neighbours " + std::to_string(Touching.size()) + ", storey " +
                      FormatFixed(FBuildingSupportCellIndex::StoreyHeight, 0));
        }
    }

    const float Delay = World->Options[K::CollapseDelay];
    const std::optional<float> StepSetting = World->Options[K::CascadeStep];
    const float Step = StepSetting && *StepSetting >= 0.0f ? *StepSetting : 0.1f;
    std::vector<std::pair<ABuildingActor*, float>> Wave;
    for (ABuildingActor* Piece : Unsupported)
    {
        if (Piece->bDestroyed || Collapsing.contains(TWeakObjectPtr<ABuildingActor>(Piece))) continue;
        const FTouchShape Shape = FTouchShape::Of(*Piece);
        std::optional<int32_t> Nearest;
        for (const FBuildingBreak& Break : Breaks)
            if (Touches(FTouchShape::Of(Break), Shape))
            {
                const int32_t D = CellDistance(Shape.StructuralCell, Break.StructuralCell);
                if (!Nearest || D < *Nearest) Nearest = D;
            }
        if (Nearest) Wave.emplace_back(Piece, Step * float(*Nearest) + Delay);
    }
    if (Wave.empty() && Collapsing.empty())
    {
        // Nothing touched a break and nothing is pending: the lowest storey goes first.
        std::optional<int32_t> Lowest;
        for (ABuildingActor* Piece : Unsupported)
            if (!Piece->bDestroyed)
            {
                const int32_t Z = StructuralCellOf(*Piece).Z;
                if (!Lowest || Z < *Lowest) Lowest = Z;
            }
        for (ABuildingActor* Piece : Unsupported)
            if (!Piece->bDestroyed && StructuralCellOf(*Piece).Z == *Lowest) Wave.emplace_back(Piece, Delay);
    }

    if (!Log::IsSilenced())
    {
        std::string Entries;
        for (const auto& [Piece, PieceDelay] : Wave)
        {
            if (!Entries.empty()) Entries += ' ';
            Entries += FormatFixed(PieceDelay, 2) + "s@" + FormatFixed(Piece->Location.Z, 0);
        }
        Log::Format("BuildingStructuralSupportSystem:   wave - {} break(s), {} piece(s) go next ({}), {} wait their "
                    "turn",
                    Breaks.size(), Wave.size(), Entries, Unsupported.size() - Wave.size());
    }
    for (const auto& [Piece, PieceDelay] : Wave) BeginCollapse(*Piece, PieceDelay);
}

void BuildingStructuralSupportSystem::BeginCollapse(ABuildingActor& Piece, float Delay)
{
    if (Piece.bDestroyed || !Collapsing.emplace(&Piece).second) return;
    PendingCollapses.push_back({&Piece, Now + Delay});
}

} // namespace vorel
