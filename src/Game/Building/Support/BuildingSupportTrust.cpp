// Placement trust (the client's word for ground or links the server cannot
// see) and the support diagnostics: the slow-tick report and the dump.

#include "Game/Building/Support/BuildingStructuralSupportSystem.h"

#include "Core/ErederIzuravi.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/Shapes/ZorvBuildingConnectivity.h"
#include "Game/Building/Support/BuildingSupportSettings.h"
#include "Physics/TerrainHeightMap.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorel
{

namespace
{

std::string TrustWhole(double Value) { return FormatFixed(Value, 0); }

} // namespace

// ---- Placement trust ----------------------------------------------------------------------------

void BuildingStructuralSupportSystem::TrustPlacement(ABuildingActor& Piece)
{
    namespace K = BuildingSupportSettings;
    const RErederIzuravi& Options = World->Options;
    if (!ConnectivityEnabled() || !Options[K::TrustPlacement] || Piece.bDestroyed) return;
    if (WorldSupportOf(Piece)) return;
    {
        std::vector<ABuildingActor*>& Touching = RecheckTouching;
        Touching.clear();
        NeighborsOf(Piece, Touching, 1);
        if (!Touching.empty()) return;
    }

    if (Options[K::AttestGround])
    {
        bool bAlone = true;
        for (const ABuildingActor* Other : Registered)
            if (Other != &Piece && !Other->bDestroyed && PivotsClose(Other->Location, Piece.Location))
            {
                bAlone = false;
                break;
            }
        if (bAlone)
        {
            const FBuildingSupportCellIndex Cell = StructuralCellOf(Piece);
            const size_t Cap = size_t(Options[K::AttestedCellsMax]);
            if (AttestedCells.size() < Cap || AttestedCells.contains(Cell))
            {
                AttestedCells.insert(Cell);
                Log::Format("BuildingStructuralSupportSystem: {} at {} has no ground in our bakes and nothing of ours "
                            "near - the client placed it on the world: cell {} attested",
                            Piece.ClassShortName, Piece.Location.ToString(), Cell.ToString());
                return;
            }
            // Full: this lone piece is handled as if attesting were off.
            if (!bAttestedCellsFullReported)
            {
                bAttestedCellsFullReported = true;
                Log::Format("BuildingStructuralSupportSystem: {} cells are attested already ({}) - no more lone "
                            "pieces are taken as ground in this match",
                            AttestedCells.size(), K::AttestedCellsMax.Key());
            }
        }
    }

    std::vector<ABuildingActor*> Linked;
    for (const FBuildingSupportCellIndex& Cell : FBuildingSupportCellIndex::WithNeighbors(Piece.SupportCell))
    {
        const auto Bucket = Cells.find(Cell);
        if (Bucket == Cells.end()) continue;
        for (ABuildingActor* Other : Bucket->second)
            if (Other != &Piece && !Other->bDestroyed && PivotsClose(Other->Location, Piece.Location) &&
                std::find(Linked.begin(), Linked.end(), Other) == Linked.end())
                Linked.push_back(Other);
    }
    if (Linked.empty()) return;
    auto& Links = TrustLinks[&Piece];
    Links.clear();
    std::string Names;
    for (ABuildingActor* Other : Linked)
    {
        Links.emplace(Other);
        if (!Names.empty()) Names += ", ";
        Names += Other->ClassShortName + "@" + TrustWhole(Other->Rotation.Yaw);
    }
    Log::Format("BuildingStructuralSupportSystem: {} at {} yaw {} joins NOTHING by the connectivity patterns - trusting "
                "the client's placement: linked to {}",
                Piece.ClassShortName, Piece.Location.ToString(), TrustWhole(Piece.Rotation.Yaw), Names);
}

FBuildingTrust BuildingStructuralSupportSystem::TakeTrust(const ABuildingActor& Piece) const
{
    FBuildingTrust Trust;
    if (const auto Own = TrustLinks.find(&Piece); Own != TrustLinks.end())
        Trust.Links.emplace(Own->second.begin(), Own->second.end());
    const TWeakObjectPtr<ABuildingActor> Self(&Piece);
    for (const auto& [Truster, Links] : TrustLinks)
        if (Truster != &Piece && Links.contains(Self)) Trust.Trusters.emplace_back(Truster);
    return Trust;
}

void BuildingStructuralSupportSystem::GrantTrust(ABuildingActor& NewPiece,
                                                 const std::optional<std::vector<TWeakObjectPtr<ABuildingActor>>>& Links,
                                                 const std::vector<TWeakObjectPtr<ABuildingActor>>& Trusters)
{
    if (Links)
    {
        std::unordered_set<TWeakObjectPtr<ABuildingActor>> Kept;
        for (const TWeakObjectPtr<ABuildingActor>& Link : *Links)
        {
            // A piece already freed counts as destroyed.
            const ABuildingActor* Linked = Link.Get();
            if (Linked != nullptr && Linked != &NewPiece && !Linked->bDestroyed) Kept.insert(Link);
        }
        if (!Kept.empty()) TrustLinks.insert_or_assign(&NewPiece, std::move(Kept));
    }
    for (const TWeakObjectPtr<ABuildingActor>& Truster : Trusters)
        if (const ABuildingActor* Piece = Truster.Get())
            if (const auto Found = TrustLinks.find(Piece); Found != TrustLinks.end()) Found->second.emplace(&NewPiece);
}

// ---- Diagnostics ----------------------------------------------------------------------------------

bool BuildingStructuralSupportSystem::DebugEnabled() const { return World->Options[BuildingSupportSettings::Debug]; }

bool BuildingStructuralSupportSystem::ConnectivityEnabled() const
{
    return World->Options[BuildingSupportSettings::Connectivity];
}

float BuildingStructuralSupportSystem::SlowTickMs() const
{
    const std::optional<float> Value = World->Options[BuildingSupportSettings::SlowMs];
    return Value && *Value > 0.0f ? *Value : 250.0f;
}

void BuildingStructuralSupportSystem::ReportIfSlow(double TotalMs, int32_t ConstructingCount, int32_t DamagedCount,
                                                   int32_t Removed, bool bRecheckRan, double T1, double T2,
                                                   double T3) const
{
    if (TotalMs < double(SlowTickMs())) return;
    size_t Sum = 0;
    size_t Biggest = 0;
    for (const auto& [Cell, Bucket] : Cells)
    {
        Sum += Bucket.size();
        Biggest = std::max(Biggest, Bucket.size());
    }
    const std::string Recheck = bRecheckRan ? TrustWhole(TotalMs - T3) + "ms" : "did not run";
    Log::Format("BuildingStructuralSupportSystem: SLOW TICK {}ms - construction {}ms over {}, damage {}ms over {}, "
                "destroy {}ms over {}, recheck {}. Registry: {} piece(s) in {} cell(s) ({} bucket entries, biggest cell "
                "{}). Flood: {} seed(s), {} visited, {} neighbour test(s).",
                TrustWhole(TotalMs), TrustWhole(T1), ConstructingCount, TrustWhole(T2 - T1), DamagedCount, TrustWhole(T3 - T2), Removed,
                Recheck, Registered.Num(), Cells.size(), Sum, Biggest, LastSeeds, LastVisited, NeighbourTests);
}

void BuildingStructuralSupportSystem::DumpSupport(const FPieceSet& Supported, const FPieceSet& Seeds)
{
    Log::Format("BuildingStructuralSupportSystem: flood over {} piece(s) using {} - {} ground-seeded, {} supported",
                Registered.Num(), ConnectivityEnabled() ? "REAL CONNECTIVITY" : "the distance test", Seeds.size(),
                Supported.size());
    std::vector<ABuildingActor*> Touching;
    for (ABuildingActor* Piece : Registered)
    {
        const FVector& P = Piece->Location;
        const FBuildingSupportCellIndex Cell = StructuralCellOf(*Piece);
        const std::optional<float> Land = TerrainHeightMap::Highest(TerrainHeightMap::Landscape(), P.X, P.Y, 256.0f,
                                                                    std::numeric_limits<float>::max());
        const char* Status = Seeds.contains(Piece) ? "GROUND" : (Supported.contains(Piece) ? "linked"
                                                                                            : "UNSUPPORTED -> falls");
        Touching.clear();
        NeighborsOf(*Piece, Touching);
        std::string Via;
        for (const ABuildingActor* Neighbour : Touching)
        {
            if (!Via.empty()) Via += ' ';
            Via += Neighbour->ClassShortName + ":" + SharedWith(*Piece, *Neighbour);
        }
        Log::Line(fmt::format("    {:<24} ({:>7},{:>8},{:>6}) yaw {:>4} cell {},{},{} ground {} occupies {:<6} {} via [{}]",
                              Piece->ClassShortName, TrustWhole(P.X), TrustWhole(P.Y), TrustWhole(P.Z), TrustWhole(Piece->Rotation.Yaw),
                              Cell.X, Cell.Y, Cell.Z, Land ? TrustWhole(P.Z - *Land) + "up" : std::string("none"),
                              OccupancyOf(*Piece), Status, Via));
    }
}

namespace
{

FConnectivityVoxels OwnVoxelsOf(const BuildingStructuralSupportSystem& Support, const ABuildingActor& Piece, bool bFlip)
{
    if (Piece.ClassShortName.empty()) return {};
    return ZorvBuildingConnectivity::VoxelsFor(Piece.ClassShortName, Piece.bMirrored != bFlip,
                                               Piece.Rotation.Yaw + Support.PatternYawOffsetFor(Piece));
}

} // namespace

std::string BuildingStructuralSupportSystem::OccupancyOf(const ABuildingActor& Piece) const
{
    const FConnectivityVoxels Voxels = OwnVoxelsOf(*this, Piece, World->Options[BuildingSupportSettings::MirrorFlip]);
    if (!Voxels.Found) return "?";
    return std::string(ZorvBuildingConnectivity::Occupancy(Voxels.Voxels));
}

std::string BuildingStructuralSupportSystem::SharedWith(const ABuildingActor& A, const ABuildingActor& B) const
{
    const bool bFlip = World->Options[BuildingSupportSettings::MirrorFlip];
    const FConnectivityVoxels VA = OwnVoxelsOf(*this, A, bFlip);
    const FConnectivityVoxels VB = OwnVoxelsOf(*this, B, bFlip);
    if (!VA.Found || !VB.Found) return "dist";
    const FBuildingSupportCellIndex CA = StructuralCellOf(A);
    const FBuildingSupportCellIndex CB = StructuralCellOf(B);
    return std::to_string(
        ZorvBuildingConnectivity::SharedVoxels(VA.Voxels, VB.Voxels, CB.X - CA.X, CB.Y - CA.Y, CB.Z - CA.Z));
}

} // namespace vorel
