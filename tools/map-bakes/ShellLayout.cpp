#include "ShellLayout.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace vorel::mapgen
{

namespace
{
bool IsWall(EKitShape Shape)
{
    return Shape == EKitShape::Solid || Shape == EKitShape::DoorC || Shape == EKitShape::WindowC ||
           Shape == EKitShape::Half;
}

int16_t WallHeight(double V) { return int16_t(MapMath::Clamp(V, -32768.0, 32767.0)); }

struct FWallBox
{
    FMapVec Lo;
    FMapVec Hi;
};

// The world boxes of every render part of every wall of the map's towns.
std::vector<FWallBox> WallBoxes(const FMapDescription& Map)
{
    std::vector<FWallBox> Boxes;
    for (const FTown& Town : Map.Towns)
        for (const FBuilding& Building : Town.Buildings)
            for (const FKitPiece& Piece : Building.Pieces)
            {
                if (!IsWall(Piece.Shape)) continue;
                const FMapQuat Turn = FMapQuat::Quarter(Piece.Quarters);
                for (const FMapHull& Part : KitPieceParts(Piece.Material, Piece.Level, Piece.Shape))
                {
                    FWallBox Box{{1e300, 1e300, 1e300}, {-1e300, -1e300, -1e300}};
                    for (const FMapVec& Corner : Part.Corners())
                    {
                        const FMapVec P = Turn.Rotate(Corner) + Piece.Pivot;
                        Box.Lo = {std::min(Box.Lo.X, P.X), std::min(Box.Lo.Y, P.Y), std::min(Box.Lo.Z, P.Z)};
                        Box.Hi = {std::max(Box.Hi.X, P.X), std::max(Box.Hi.Y, P.Y), std::max(Box.Hi.Z, P.Z)};
                    }
                    Boxes.push_back(Box);
                }
            }
    return Boxes;
}

// Orders the points of one face counter-clockwise around its normal, exactly:
// by half plane first, then by the sign of the cross product.
void SortAround(std::vector<FMapVec>& Points, const FMapVec& Normal)
{
    FMapVec Centre;
    for (const FMapVec& P : Points) Centre = Centre + P;
    Centre = Centre * (1.0 / double(Points.size()));
    const FMapVec Axis = std::fabs(Normal.X) > 0.9 ? FMapVec{0.0, 1.0, 0.0} : FMapVec{1.0, 0.0, 0.0};
    const FMapVec U = Normal.Cross(Axis).Normalized();
    const FMapVec V = Normal.Cross(U);
    const auto Half = [&](double A, double B) { return B < 0.0 || (B == 0.0 && A < 0.0) ? 1 : 0; };
    std::sort(Points.begin(), Points.end(), [&](const FMapVec& P, const FMapVec& Q) {
        const double PA = (P - Centre).Dot(U);
        const double PB = (P - Centre).Dot(V);
        const double QA = (Q - Centre).Dot(U);
        const double QB = (Q - Centre).Dot(V);
        const int32_t HP = Half(PA, PB);
        const int32_t HQ = Half(QA, QB);
        if (HP != HQ) return HP < HQ;
        return PA * QB - PB * QA > 0.0;
    });
}
} // namespace

void AppendFaces(const FMapHull& Part, FTriangleMesh& Mesh)
{
    const std::vector<FMapVec> Corners = Part.Corners();
    for (const FMapPlane& Plane : Part.Planes)
    {
        std::vector<FMapVec> Face;
        for (const FMapVec& Corner : Corners)
            if (std::fabs(Plane.N.Dot(Corner) - Plane.D) < 1e-6) Face.push_back(Corner);
        if (Face.size() < 3) continue;
        SortAround(Face, Plane.N);
        const int32_t First = int32_t(Mesh.Vertices.size());
        Mesh.Vertices.insert(Mesh.Vertices.end(), Face.begin(), Face.end());
        for (int32_t K = 1; K + 1 < int32_t(Face.size()); ++K)
            Mesh.Indices.insert(Mesh.Indices.end(), {First, First + K, First + K + 1});
    }
}

FWallMap LayOutWalls(const FMapDescription& Map)
{
    FWallMap Walls;
    const std::vector<FWallBox> Boxes = WallBoxes(Map);
    if (Boxes.empty()) return Walls;
    FMapVec Lo{1e300, 1e300, 0.0};
    FMapVec Hi{-1e300, -1e300, 0.0};
    for (const FWallBox& Box : Boxes)
    {
        Lo = {std::min(Lo.X, Box.Lo.X), std::min(Lo.Y, Box.Lo.Y), 0.0};
        Hi = {std::max(Hi.X, Box.Hi.X), std::max(Hi.Y, Box.Hi.Y), 0.0};
    }
    // On the building grid, one cell of margin around every wall.
    Walls.OriginX = std::floor((Lo.X - FWallMap::Cell) / KitCell) * KitCell;
    Walls.OriginY = std::floor((Lo.Y - FWallMap::Cell) / KitCell) * KitCell;
    Walls.Width = int32_t(std::ceil((Hi.X + FWallMap::Cell - Walls.OriginX) / FWallMap::Cell)) + 1;
    Walls.Height = int32_t(std::ceil((Hi.Y + FWallMap::Cell - Walls.OriginY) / FWallMap::Cell)) + 1;
    if (int64_t(Walls.Width) * int64_t(Walls.Height) > 2147483647)
        throw std::logic_error("map bakes: the wall map has more cells than a cell index can name");

    // A cell is solid where its centre lies within half a cell of a wall's box,
    // so that every point inside a wall finds its nearest cell solid.
    const double Half = FWallMap::Cell / 2.0;
    for (const FWallBox& Box : Boxes)
    {
        const int32_t X0 = int32_t(std::floor((Box.Lo.X - Half - Walls.OriginX) / FWallMap::Cell)) + 1;
        const int32_t X1 = int32_t(std::ceil((Box.Hi.X + Half - Walls.OriginX) / FWallMap::Cell)) - 1;
        const int32_t Y0 = int32_t(std::floor((Box.Lo.Y - Half - Walls.OriginY) / FWallMap::Cell)) + 1;
        const int32_t Y1 = int32_t(std::ceil((Box.Hi.Y + Half - Walls.OriginY) / FWallMap::Cell)) - 1;
        const int16_t Bottom = WallHeight(std::floor(Box.Lo.Z));
        const int16_t Top = WallHeight(std::ceil(Box.Hi.Z));
        for (int32_t Y = Y0; Y <= Y1; ++Y)
            for (int32_t X = X0; X <= X1; ++X) Walls.Spans.push_back({X + Y * Walls.Width, Bottom, Top});
    }
    std::sort(Walls.Spans.begin(), Walls.Spans.end(), [](const FWallSpan& A, const FWallSpan& B) {
        return A.Cell != B.Cell ? A.Cell < B.Cell : (A.Bottom != B.Bottom ? A.Bottom < B.Bottom : A.Top < B.Top);
    });
    // Storeys stacked in one column, or walls meeting in a corner cell, make one span.
    std::vector<FWallSpan> Merged;
    for (const FWallSpan& Span : Walls.Spans)
    {
        if (!Merged.empty() && Merged.back().Cell == Span.Cell && Span.Bottom <= Merged.back().Top)
            Merged.back().Top = std::max(Merged.back().Top, Span.Top);
        else
            Merged.push_back(Span);
    }
    Walls.Spans = std::move(Merged);
    return Walls;
}

FComplexSet LayOutComplex(const FHullLayout& Hulls)
{
    FComplexSet Set;
    for (int32_t M = 0; M < KitMaterialCount; ++M)
        for (int32_t L = 1; L <= KitLevels; ++L)
            for (int32_t S = 0; S < KitShapeCount; ++S)
            {
                const int32_t Index = int32_t(Set.Meshes.size());
                if (Hulls.Map.Shapes.at(size_t(Index)).Key != "kit " + KitClassName(EKitMaterial(M), L, EKitShape(S)))
                    throw std::logic_error("map bakes: the kit is not first in the hull catalogue");
                FTriangleMesh Mesh;
                for (const FMapHull& Part : KitPieceParts(EKitMaterial(M), L, EKitShape(S))) AppendFaces(Part, Mesh);
                Set.Meshes.push_back(std::move(Mesh));
            }
    for (const FHullPlacement& Placement : Hulls.Map.Placements)
        Set.InstanceMesh.push_back(Placement.Shape < KitCatalogueSize ? Placement.Shape : -1);
    return Set;
}

} // namespace vorel::mapgen
