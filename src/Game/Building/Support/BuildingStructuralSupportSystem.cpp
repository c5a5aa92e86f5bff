#include "Game/Building/Support/BuildingStructuralSupportSystem.h"

#include "Game/Building/BuildingActor.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace vorel
{

// ---- Registered pieces -----------------------------------------------------------------

bool FRegisteredPieces::Add(ABuildingActor* Piece)
{
    if (!Index.try_emplace(Piece, Slots.size()).second) return false;
    Slots.push_back(Piece);
    return true;
}

bool FRegisteredPieces::Remove(ABuildingActor* Piece)
{
    const auto Found = Index.find(Piece);
    if (Found == Index.end()) return false;
    Slots[Found->second] = nullptr;
    Index.erase(Found);
    // Holes cost the walks; once they are the majority, close them.
    if (Slots.size() > 32 && Index.size() * 2 < Slots.size()) Compact();
    return true;
}

void FRegisteredPieces::Compact()
{
    size_t Kept = 0;
    for (ABuildingActor* Piece : Slots)
        if (Piece != nullptr)
        {
            Index[Piece] = Kept;
            Slots[Kept++] = Piece;
        }
    Slots.resize(Kept);
}

// ---- Registry ------------------------------------------------------------------------------

namespace
{

// Whether a piece's box leaves its registry cell's neighbourhood, which only
// a piece turned off the quarter turns can (a box that is not finite counts
// as leaving it).
bool LeavesNeighbourhood(const ABuildingActor& Piece)
{
    const FBuildingBox Box = BuildingStructuralSupportSystem::BoxOf(Piece, Piece.Location, Piece.Rotation.Yaw);
    const auto Within = [](float Low, float High, int32_t Cell, float Size) {
        return Low >= float((double(Cell) - 1.0) * Size) && High <= float((double(Cell) + 2.0) * Size);
    };
    const FBuildingSupportCellIndex& Cell = Piece.SupportCell;
    return !(Within(Box.Min.X, Box.Max.X, Cell.X, FBuildingSupportCellIndex::CellSize) &&
             Within(Box.Min.Y, Box.Max.Y, Cell.Y, FBuildingSupportCellIndex::CellSize) &&
             Within(Box.Min.Z, Box.Max.Z, Cell.Z, FBuildingSupportCellIndex::StoreyHeight));
}

// Takes a piece out of a bucket of the map, and the bucket with its last piece.
template <typename FMap>
void RemoveFromBucket(FMap& Map, const FBuildingSupportCellIndex& Cell, const ABuildingActor& Piece)
{
    const auto Bucket = Map.find(Cell);
    if (Bucket == Map.end()) return;
    std::vector<ABuildingActor*>& Pieces = Bucket->second;
    if (const auto Found = std::find(Pieces.begin(), Pieces.end(), &Piece); Found != Pieces.end()) Pieces.erase(Found);
    if (Pieces.empty()) Map.erase(Bucket);
}

} // namespace

void BuildingStructuralSupportSystem::Register(ABuildingActor& Piece, bool bStartConstruction, bool bSkipTrust)
{
    if (!Registered.Add(&Piece)) return;
    ++RegistryVersion;
    Piece.SupportCell = FBuildingSupportCellIndex::RegistryCellOf(Piece.Location);
    Cells[Piece.SupportCell].push_back(&Piece);
    if (LeavesNeighbourhood(Piece)) FarReaching[Piece.SupportCell].push_back(&Piece);
    auto Node = std::make_unique<FBuildingSupportNode>();
    Node->Piece = &Piece;
    Node->StructuralCell = StructuralCellOf(Piece);
    Piece.SupportNode = Node.get();
    Nodes.insert_or_assign(&Piece, std::move(Node));
    // The pieces around it may touch it now (the new record is stale already).
    StaleAround(Piece.SupportCell);
    const auto [Floor, bNew] =
        ColumnFloors.try_emplace(std::pair{Piece.SupportCell.X, Piece.SupportCell.Y}, Piece.Location.Z);
    if (!bNew && Floor->second > Piece.Location.Z) Floor->second = Piece.Location.Z;
    if (!bSkipTrust) TrustPlacement(Piece);
    if (bStartConstruction)
    {
        Piece.BeginConstruction(Now);
        Constructing.emplace_back(&Piece);
    }
}

bool BuildingStructuralSupportSystem::Unregister(ABuildingActor& Piece)
{
    if (!Registered.Remove(&Piece)) return false;
    ++RegistryVersion;
    RemoveFromBucket(Cells, Piece.SupportCell, Piece);
    RemoveFromBucket(FarReaching, Piece.SupportCell, Piece);
    // Its neighbours' touch lists may name it.
    StaleAround(Piece.SupportCell);
    Piece.SupportNode = nullptr;
    Nodes.erase(&Piece);
    TrustLinks.erase(&Piece);
    SupportDirty = true;
    // As it stood: its actor may be freed before the recheck reads it.
    RemovedSinceRecheck.push_back(FBuildingBreak::Of(Piece));
    return true;
}

void BuildingStructuralSupportSystem::StaleAround(const FBuildingSupportCellIndex& Cell)
{
    // The widest touch radius, whichever the settings choose.
    for (const FBuildingSupportCellIndex& Around : FBuildingSupportCellIndex::WithNeighbors(Cell, 2))
        if (const auto Bucket = Cells.find(Around); Bucket != Cells.end())
            for (ABuildingActor* Piece : Bucket->second) Piece->SupportNode->bStale = true;
}

ABuildingActor* BuildingStructuralSupportSystem::FindAt(const FVector& Location, uint8_t BuildingType, float Yaw) const
{
    const FVector Target = FBuildingSupportCellIndex::CentroidOf(Location, BuildingType, Yaw);
    for (const FBuildingSupportCellIndex& Cell :
         FBuildingSupportCellIndex::WithNeighbors(FBuildingSupportCellIndex::RegistryCellOf(Location)))
    {
        const auto Bucket = Cells.find(Cell);
        if (Bucket == Cells.end()) continue;
        for (ABuildingActor* Piece : Bucket->second)
        {
            if (Piece->bDestroyed || uint8_t(Piece->BuildingType) != BuildingType) continue;
            const FVector Centroid = FBuildingSupportCellIndex::CentroidOf(Piece->Location, BuildingType,
                                                                           Piece->Rotation.Yaw);
            if (std::fabs(Centroid.X - Target.X) <= 2.0f && std::fabs(Centroid.Y - Target.Y) <= 2.0f &&
                std::fabs(Centroid.Z - Target.Z) <= 2.0f)
                return Piece;
        }
    }
    return nullptr;
}

FBuildingSupportCellIndex BuildingStructuralSupportSystem::StructuralCellOf(const ABuildingActor& Piece)
{
    return FBuildingSupportCellIndex::StructuralCellAt(
        FBuildingSupportCellIndex::BaseLocationOf(Piece.Location, Piece.Rotation.Yaw));
}

BuildingStructuralSupportSystem::FNearby BuildingStructuralSupportSystem::Nearby(const FVector& Point,
                                                                                 const ABuildingActor* Except) const
{
    return FNearby(*this, FBuildingSupportCellIndex::RegistryCellOf(Point), Except);
}

void BuildingStructuralSupportSystem::CheckRegistryVersion(uint64_t Version) const
{
    if (Version != RegistryVersion)
        throw std::logic_error("BuildingStructuralSupportSystem: the piece registry changed while it was being walked "
                               "- collect the pieces first, then change the registry");
}

// ---- Nearby -----------------------------------------------------------------------------------

BuildingStructuralSupportSystem::FNearby::FIterator::FIterator(const FNearby* InOwner, bool bAtEnd)
    : Owner(InOwner)
{
    if (bAtEnd) return;
    CellIndex = -1;
    At = 0;
    Bucket = nullptr;
    Settle();
}

void BuildingStructuralSupportSystem::FNearby::FIterator::CheckVersion() const
{
    Owner->System->CheckRegistryVersion(Owner->Version);
}

ABuildingActor* BuildingStructuralSupportSystem::FNearby::FIterator::operator*() const
{
    CheckVersion();
    return (*Bucket)[At];
}

BuildingStructuralSupportSystem::FNearby::FIterator& BuildingStructuralSupportSystem::FNearby::FIterator::operator++()
{
    CheckVersion();
    ++At;
    Settle();
    return *this;
}

void BuildingStructuralSupportSystem::FNearby::FIterator::Settle()
{
    const FBuildingSupportCellIndex::FNeighbors Around = FBuildingSupportCellIndex::WithNeighbors(Owner->Centre);
    for (;;)
    {
        if (Bucket != nullptr)
            for (; At < Bucket->size(); ++At)
            {
                const ABuildingActor* Piece = (*Bucket)[At];
                if (Piece != Owner->Except && !Piece->bDestroyed) return;
            }
        // The next cell that has a bucket.
        Bucket = nullptr;
        At = 0;
        while (Bucket == nullptr && ++CellIndex < 27)
            if (const auto Found = Owner->System->Cells.find(Around.At(CellIndex)); Found != Owner->System->Cells.end())
                Bucket = &Found->second;
        if (Bucket == nullptr)
        {
            CellIndex = 27;
            return;
        }
    }
}

} // namespace vorel
