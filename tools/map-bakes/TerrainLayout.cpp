#include "TerrainLayout.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <stdexcept>

namespace vorel::mapgen
{

namespace
{
// The nearest whole number (halves up): floor is exact, so every machine agrees.
double RoundWhole(double V) { return std::floor(V + 0.5); }

int16_t GridHeight(double V) { return int16_t(MapMath::Clamp(RoundWhole(V), -32767.0, 32767.0)); }

uint16_t RawHeight(double V)
{
    return uint16_t(MapMath::Clamp(RoundWhole(V / LandscapeHeightScale * 128.0) + 32768.0, 0.0, 65535.0));
}

// The heights of a whole lattice, row by row.
std::vector<double> SampleLattice(const FTerrainLattice& Lattice, const std::function<double(double, double)>& Height)
{
    const int32_t Width = Lattice.VerticesX();
    const int32_t Rows = Lattice.VerticesY();
    std::vector<double> Samples(size_t(Width) * size_t(Rows));
    for (int32_t Row = 0; Row < Rows; ++Row)
    {
        const double Y = Lattice.OriginY + double(Row) * Lattice.QuadSize;
        for (int32_t Column = 0; Column < Width; ++Column)
            Samples[size_t(Row) * size_t(Width) + size_t(Column)] =
                Height(Lattice.OriginX + double(Column) * Lattice.QuadSize, Y);
    }
    return Samples;
}

// One component per lattice block, except those wholly on the open sea floor.
std::vector<FLandscapeComponent> Components(const FTerrainLattice& Lattice, const std::vector<double>& Samples)
{
    std::vector<FLandscapeComponent> Out;
    const int32_t Width = Lattice.VerticesX();
    const int32_t Quads = Lattice.ComponentSize - 1;
    for (int32_t CY = 0; CY < Lattice.ComponentsY; ++CY)
        for (int32_t CX = 0; CX < Lattice.ComponentsX; ++CX)
        {
            FLandscapeComponent Component;
            Component.Size = Lattice.ComponentSize;
            Component.Location = {Lattice.OriginX + double(CX * Quads) * Lattice.QuadSize,
                                  Lattice.OriginY + double(CY * Quads) * Lattice.QuadSize, 0.0};
            Component.Scale = {Lattice.QuadSize, Lattice.QuadSize, LandscapeHeightScale};
            bool bLand = false;
            for (int32_t Row = 0; Row < Component.Size; ++Row)
                for (int32_t Column = 0; Column < Component.Size; ++Column)
                {
                    const double H = Samples[size_t(CY * Quads + Row) * size_t(Width) + size_t(CX * Quads + Column)];
                    bLand |= H > MapSeaFloor;
                    Component.Heights.push_back(RawHeight(H));
                }
            if (bLand) Out.push_back(std::move(Component));
        }
    return Out;
}

FHeightGrid EmptyGrid(const FTerrainLattice& Lattice)
{
    FHeightGrid Grid;
    Grid.OriginX = Lattice.OriginX;
    Grid.OriginY = Lattice.OriginY;
    Grid.CellSize = Lattice.QuadSize;
    Grid.Width = Lattice.VerticesX();
    Grid.Height = Lattice.VerticesY();
    Grid.Cells.assign(size_t(Grid.Width) * size_t(Grid.Height), FHeightGrid::NoData);
    return Grid;
}

// The world box of a placement: its shape's box corners, turned, scaled and moved.
void PlacementBox(const FHullShape& Shape, const FHullPlacement& Placement, FMapVec& Lo, FMapVec& Hi)
{
    Lo = {1e300, 1e300, 1e300};
    Hi = {-1e300, -1e300, -1e300};
    for (int32_t Corner = 0; Corner < 8; ++Corner)
    {
        const FMapVec Local{(Corner & 1) ? Shape.Max.X : Shape.Min.X, (Corner & 2) ? Shape.Max.Y : Shape.Min.Y,
                            (Corner & 4) ? Shape.Max.Z : Shape.Min.Z};
        const FMapVec Scaled{Local.X * Placement.Scale.X, Local.Y * Placement.Scale.Y, Local.Z * Placement.Scale.Z};
        const FMapVec P = Placement.Rotation.Rotate(Scaled) + Placement.Translation;
        Lo = {std::min(Lo.X, P.X), std::min(Lo.Y, P.Y), std::min(Lo.Z, P.Z)};
        Hi = {std::max(Hi.X, P.X), std::max(Hi.Y, P.Y), std::max(Hi.Z, P.Z)};
    }
}

// The top of a placement's hulls over the world point (X, Y), if any hull
// lies over it. The kit and the rocks turn about Z only and scale along the
// axes, so a vertical line stays vertical in the shape's own frame.
std::optional<double> HullTopAt(const FHullShape& Shape, const FHullPlacement& Placement, double X, double Y)
{
    const FMapQuat Back{-Placement.Rotation.X, -Placement.Rotation.Y, -Placement.Rotation.Z, Placement.Rotation.W};
    const FMapVec Turned = Back.Rotate(FMapVec{X - Placement.Translation.X, Y - Placement.Translation.Y, 0.0});
    const double LX = Turned.X / Placement.Scale.X;
    const double LY = Turned.Y / Placement.Scale.Y;
    std::optional<double> Best;
    for (const FMapHull& Hull : Shape.Hulls)
    {
        double Top = 1e300;
        double Bottom = -1e300;
        bool bOutside = false;
        for (const FMapPlane& Plane : Hull.Planes)
        {
            const double Rest = Plane.D - Plane.N.X * LX - Plane.N.Y * LY;
            if (Plane.N.Z > 1e-9)
                Top = std::min(Top, Rest / Plane.N.Z);
            else if (Plane.N.Z < -1e-9)
                Bottom = std::max(Bottom, Rest / Plane.N.Z);
            else if (Rest < 0.0)
                bOutside = true;
        }
        if (bOutside || Top < Bottom || Top >= 1e300) continue;
        const double World = Top * Placement.Scale.Z + Placement.Translation.Z;
        if (!Best || World > *Best) Best = World;
    }
    return Best;
}

// The tops of the map's buildings (every kit piece) and rocks: each cell whose
// centre lies under a placement's hulls holds the highest top over that centre.
FHeightGrid PlacedMeshTops(const FTerrainLattice& Lattice, const FHullSet& Set)
{
    FHeightGrid Grid = EmptyGrid(Lattice);
    for (const FHullPlacement& Placement : Set.Placements)
    {
        const FHullShape& Shape = Set.Shapes[size_t(Placement.Shape)];
        if (Placement.Shape >= KitCatalogueSize && !Shape.Key.starts_with("rock ")) continue;
        FMapVec Lo;
        FMapVec Hi;
        PlacementBox(Shape, Placement, Lo, Hi);
        const int32_t X0 = std::max(0, int32_t(std::ceil((Lo.X - Grid.OriginX) / Grid.CellSize)));
        const int32_t X1 = std::min(Grid.Width - 1, int32_t(std::floor((Hi.X - Grid.OriginX) / Grid.CellSize)));
        const int32_t Y0 = std::max(0, int32_t(std::ceil((Lo.Y - Grid.OriginY) / Grid.CellSize)));
        const int32_t Y1 = std::min(Grid.Height - 1, int32_t(std::floor((Hi.Y - Grid.OriginY) / Grid.CellSize)));
        for (int32_t Y = Y0; Y <= Y1; ++Y)
            for (int32_t X = X0; X <= X1; ++X)
            {
                const std::optional<double> Top = HullTopAt(Shape, Placement, Grid.OriginX + double(X) * Grid.CellSize,
                                                            Grid.OriginY + double(Y) * Grid.CellSize);
                if (!Top) continue;
                int16_t& Cell = Grid.Cells[size_t(Y) * size_t(Grid.Width) + size_t(X)];
                Cell = std::max(Cell, GridHeight(*Top));
            }
    }
    return Grid;
}
} // namespace

FTerrainLayout LayOutTerrain(const FMapDescription& Map, const FHullLayout& Hulls)
{
    if (Map.Terrain.ComponentsX <= 0 || Map.Terrain.ComponentsY <= 0)
        throw std::logic_error("map bakes: the terrain lattice is empty");
    FTerrainLayout Layout;
    const std::vector<double> Ground =
        SampleLattice(Map.Terrain, [&](double X, double Y) { return Map.GroundHeight(X, Y); });
    Layout.Landscape = Components(Map.Terrain, Ground);
    Layout.Ground = EmptyGrid(Map.Terrain);
    for (size_t Index = 0; Index < Ground.size(); ++Index) Layout.Ground.Cells[Index] = GridHeight(Ground[Index]);

    const std::vector<double> Hub =
        SampleLattice(Map.HubTerrain, [&](double X, double Y) { return Map.HubGroundHeight(X, Y); });
    Layout.HubLandscape = Components(Map.HubTerrain, Hub);

    Layout.PlacedMeshes = PlacedMeshTops(Map.Terrain, Hulls.Map);
    return Layout;
}

std::vector<FLandscapeComponent> LandscapeComponents(const FTerrainLattice& Lattice,
                                                     const std::function<double(double, double)>& Height)
{
    return Components(Lattice, SampleLattice(Lattice, Height));
}

} // namespace vorel::mapgen
