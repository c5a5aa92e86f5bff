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

// Farther apart than this on any axis, two pieces touch only by a trust
// link: the distance test stops at 512, and pattern cells more than one cell
// apart share no point (1,024 across and 768 up, plus each piece's pivot
// offset from its cell).
bool MayTouch(const FVector& A, const FVector& B)
{
    return std::fabs(A.X - B.X) <= 2048.0f && std::fabs(A.Y - B.Y) <= 2048.0f && std::fabs(A.Z - B.Z) <= 1536.0f;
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
    FBuildingSupportNode* Node = Piece.SupportNode;
    if (Node == nullptr || Limit == 0) return;
    RefreshTouchSettings();
    if (Node->bStale) RefreshCandidates(*Node);
    NeighbourTests += Node->Tests;
    const FObjectHandle Self = Piece.ObjectHandle();
    size_t Found = 0;
    for (const FBuildingSupportNode::FCandidate& Candidate : Node->Candidates)
    {
        ABuildingActor* Other = Candidate.Node->Piece;
        if (Candidate.bKnownApart && !TrustLinked(&Piece, Other->ObjectHandle()) && !TrustLinked(Other, Self)) continue;
        Out.push_back(Other);
        if (++Found >= Limit) return;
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
            return Answer.Connected || TrustLinked(A.Piece, B.Identity) || TrustLinked(B.Piece, A.Identity);
    return PivotsClose(A.Pivot, B.Pivot);
}

bool BuildingStructuralSupportSystem::TrustLinked(const ABuildingActor* From, FObjectHandle To) const
{
    // A break (null) has no links of its own any more: Unregister dropped them.
    if (From == nullptr || TrustLinks.empty()) return false;
    const auto Links = TrustLinks.find(From);
    if (Links == TrustLinks.end()) return false;
    // By identity, so that a link to a piece already freed still names it.
    for (const TWeakObjectPtr<ABuildingActor>& Link : Links->second)
        if (Link.ObjectHandle() == To) return true;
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

const BuildingStructuralSupportSystem::FTouchSettings& BuildingStructuralSupportSystem::RefreshTouchSettings()
{
    namespace K = BuildingSupportSettings;
    const RErederIzuravi& Options = World->Options;
    const FTouchSettings Touch{Options[K::Connectivity],    Options[K::ConnectivityNative], Options[K::MirrorFlip],
                               Options[K::YawOffset],       Options[K::FloorYawOffset],     Options[K::StairYawOffset]};
    if (TouchSettings != Touch)
    {
        TouchSettings = Touch;
        for (auto& [Piece, Node] : Nodes) Node->bStale = true;
    }
    return *TouchSettings;
}

void BuildingStructuralSupportSystem::RefreshCandidates(FBuildingSupportNode& Node)
{
    Node.Candidates.clear();
    Node.Tests = 0;
    const ABuildingActor& Piece = *Node.Piece;
    const FTouchShape Self = FTouchShape::Of(Piece);
    const bool bConnectivity = ConnectivityEnabled();
    for (const FBuildingSupportCellIndex& Cell : FBuildingSupportCellIndex::WithNeighbors(Piece.SupportCell,
                                                                                          NeighbourRadius()))
    {
        const auto Bucket = Cells.find(Cell);
        if (Bucket == Cells.end()) continue;
        for (ABuildingActor* Other : Bucket->second)
        {
            if (Other == &Piece) continue;
            ++Node.Tests;
            const FTouchShape Shape = FTouchShape::Of(*Other);
            if (bConnectivity)
                if (const FConnectivityAnswer Answer = ConnectivitySays(Self, Shape); Answer.Known)
                {
                    // Trust links are looked at when the list is read, so that their changes count at once.
                    Node.Candidates.push_back({Other->SupportNode, !Answer.Connected});
                    continue;
                }
            if (PivotsClose(Self.Pivot, Shape.Pivot)) Node.Candidates.push_back({Other->SupportNode, false});
        }
    }
    Node.bStale = false;
}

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
    const FTouchSettings& Touch = RefreshTouchSettings();
    RefreshNativeAnswers();
    const bool bNativeGround = NativeGroundEnabled();
    const uint64_t Reach = ++RecheckCount;

    std::vector<FBuildingSupportNode*>& Queue = RecheckQueue;
    Queue.clear();
    for (ABuildingActor* Piece : Registered)
        if (HeldByWorld(*Piece, bNativeGround, nullptr))
        {
            Piece->SupportNode->Reached = Reach;
            Queue.push_back(Piece->SupportNode);
        }
    LastSeeds = int32_t(Queue.size());

    if (!Log::IsSilenced())
    {
        // The seeds that stand on no landscape: worth a look when a build stays up unexpectedly.
        int32_t Printed = 0;
        for (const FBuildingSupportNode* Seed : Queue)
        {
            const ABuildingActor& Piece = *Seed->Piece;
            if (const std::optional<float> Land = LandscapeUnder(Piece.Location);
                Land && Piece.Location.Z - *Land < FBuildingSupportCellIndex::StoreyHeight)
                continue;
            if (Printed++ == SeedLogLines) break;
            std::string Reason;
            HeldByWorld(Piece, bNativeGround, &Reason);
            Log::Line("BuildingStructuralSupportSystem:   " + Piece.Name.ToString() + " at " + Piece.Location.ToString() +
                      " is held by the world: " + Reason);
        }
    }

    const bool bDebug = DebugEnabled();
    FPieceSet Seeds;
    if (bDebug)
        for (const FBuildingSupportNode* Seed : Queue) Seeds.insert(Seed->Piece);

    // Trust links both ways, for the pairs the patterns keep apart.
    std::unordered_map<const FBuildingSupportNode*, std::vector<FBuildingSupportNode*>>& Linked = RecheckLinked;
    Linked.clear();
    if (Touch.bConnectivity)
        for (const auto& [From, Links] : TrustLinks)
            if (From->SupportNode != nullptr)
                for (const TWeakObjectPtr<ABuildingActor>& Link : Links)
                    if (const ABuildingActor* To = Link.Get(); To != nullptr && To->SupportNode != nullptr)
                    {
                        Linked[From->SupportNode].push_back(To->SupportNode);
                        Linked[To->SupportNode].push_back(From->SupportNode);
                    }

    // The flood over the touch relation (NeighborsOf), from the lists kept
    // between rechecks.
    for (size_t Next = 0; Next < Queue.size(); ++Next)
    {
        ++LastVisited;
        FBuildingSupportNode& Node = *Queue[Next];
        if (Node.bStale) RefreshCandidates(Node);
        NeighbourTests += Node.Tests;
        for (const FBuildingSupportNode::FCandidate& Candidate : Node.Candidates)
            if (!Candidate.bKnownApart && Candidate.Node->Reached != Reach)
            {
                Candidate.Node->Reached = Reach;
                Queue.push_back(Candidate.Node);
            }
        if (Linked.empty()) continue;
        // The links of this piece, either way, that join a pair the patterns keep apart.
        if (const auto Links = Linked.find(&Node); Links != Linked.end())
            for (FBuildingSupportNode* Neighbour : Links->second)
                if (Neighbour->Reached != Reach &&
                    std::any_of(Node.Candidates.begin(), Node.Candidates.end(),
                                [Neighbour](const FBuildingSupportNode::FCandidate& Candidate) {
                                    return Candidate.bKnownApart && Candidate.Node == Neighbour;
                                }))
                {
                    Neighbour->Reached = Reach;
                    Queue.push_back(Neighbour);
                }
    }
    CheckRegistryVersion(Version);

    FPieceSet Supported;
    if (bDebug)
        for (const FBuildingSupportNode* Node : Queue) Supported.insert(Node->Piece);
    if (bDebug) DumpSupport(Supported, Seeds);

    std::vector<ABuildingActor*>& Unsupported = RecheckUnsupported;
    Unsupported.clear();
    for (ABuildingActor* Piece : Registered)
        if (Piece->SupportNode->Reached != Reach) Unsupported.push_back(Piece);
    if (Unsupported.empty()) return;

    if (!Log::IsSilenced())
    {
        Log::Format("BuildingStructuralSupportSystem: cascade - {} piece(s) lost support", Unsupported.size());
        for (size_t I = 0; I < Unsupported.size() && I < size_t(DetailLogLines); ++I)
        {
            ABuildingActor& Piece = *Unsupported[I];
            const FVector& P = Piece.Location;
            std::vector<ABuildingActor*>& Touching = RecheckTouching;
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
        const bool bLinks = TrustLinks.contains(Piece);
        std::optional<int32_t> Nearest;
        for (const FBuildingBreak& Break : Breaks)
            if ((bLinks || MayTouch(Break.Pivot, Shape.Pivot)) && Touches(FTouchShape::Of(Break), Shape))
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
