#include "TriangleLayout.h"

namespace vorel::mapgen
{

namespace
{
// A bowl: its lowest point at the centre, rings rising to the rim at 0.
FTriangleMesh LakeBowl(double Radius, double Depth, int32_t Rings, int32_t Segments)
{
    FTriangleMesh Mesh;
    Mesh.Vertices.push_back({0.0, 0.0, -Depth});
    for (int32_t Ring = 1; Ring <= Rings; ++Ring)
    {
        const double T = double(Ring) / double(Rings);
        for (int32_t Segment = 0; Segment < Segments; ++Segment)
        {
            const double Angle = 2.0 * MapMath::Pi * double(Segment) / double(Segments);
            Mesh.Vertices.push_back(
                {MapMath::Cos(Angle) * Radius * T, MapMath::Sin(Angle) * Radius * T, -Depth * (1.0 - T * T)});
        }
    }
    const auto At = [&](int32_t Ring, int32_t Segment) { return 1 + (Ring - 1) * Segments + (Segment % Segments); };
    for (int32_t Segment = 0; Segment < Segments; ++Segment)
        Mesh.Indices.insert(Mesh.Indices.end(), {0, At(1, Segment), At(1, Segment + 1)});
    for (int32_t Ring = 1; Ring < Rings; ++Ring)
        for (int32_t Segment = 0; Segment < Segments; ++Segment)
        {
            const int32_t A = At(Ring, Segment);
            const int32_t B = At(Ring, Segment + 1);
            const int32_t C = At(Ring + 1, Segment);
            const int32_t D = At(Ring + 1, Segment + 1);
            Mesh.Indices.insert(Mesh.Indices.end(), {A, C, D, A, D, B});
        }
    return Mesh;
}

// A jagged wall along +X from the origin, jutting out along +Y.
FTriangleMesh CliffWall(const FCliffKind& Kind)
{
    FTriangleMesh Mesh;
    const int32_t Rows = int32_t(Kind.Jut.front().size()) - 1;
    for (int32_t Column = 0; Column <= Kind.Segments; ++Column)
        for (int32_t Row = 0; Row <= Rows; ++Row)
            Mesh.Vertices.push_back({Kind.Length * double(Column) / double(Kind.Segments), Kind.Jut[size_t(Column)][size_t(Row)],
                                     Kind.Height * double(Row) / double(Rows)});
    const auto At = [&](int32_t Column, int32_t Row) { return Column * (Rows + 1) + Row; };
    for (int32_t Column = 0; Column < Kind.Segments; ++Column)
        for (int32_t Row = 0; Row < Rows; ++Row)
        {
            const int32_t A = At(Column, Row);
            const int32_t B = At(Column + 1, Row);
            const int32_t C = At(Column, Row + 1);
            const int32_t D = At(Column + 1, Row + 1);
            Mesh.Indices.insert(Mesh.Indices.end(), {A, B, D, A, D, C});
        }
    return Mesh;
}
} // namespace

FTriangleLayout LayOutTriangles(const FMapDescription& Map)
{
    FTriangleLayout Layout;
    for (const FLake& Lake : Map.Lakes)
    {
        Layout.Map.Placements.push_back({int32_t(Layout.Map.Meshes.size()), Lake.Centre, {}, {1.0, 1.0, 1.0}});
        Layout.Map.Meshes.push_back(LakeBowl(Lake.Radius, Lake.Depth, Lake.Rings, Lake.Segments));
    }
    // One mesh per cliff kind, placed by every cliff of that kind.
    const int32_t FirstCliff = int32_t(Layout.Map.Meshes.size());
    for (const FCliffKind& Kind : Map.CliffKinds) Layout.Map.Meshes.push_back(CliffWall(Kind));
    for (const FCliff& Cliff : Map.Cliffs)
        Layout.Map.Placements.push_back({FirstCliff + Cliff.Kind, Cliff.Start, FMapQuat::Yaw(Cliff.Yaw), {1.0, 1.0, 1.0}});

    // The hub: a pond in the plaza and a ramp up to it.
    Layout.Hub.Meshes.push_back(LakeBowl(900.0, 150.0, 2, 12));
    Layout.Hub.Placements.push_back({0, Map.Hub.Origin, {}, {1.0, 1.0, 1.0}});
    FTriangleMesh Ramp;
    Ramp.Vertices = {{0, -300, 0}, {1500, -300, 400}, {1500, 300, 400}, {0, 300, 0}};
    Ramp.Indices = {0, 1, 2, 0, 2, 3};
    Layout.Hub.Meshes.push_back(std::move(Ramp));
    Layout.Hub.Placements.push_back(
        {1, {Map.Hub.Origin.X + Map.Hub.HalfSize - 1600.0, Map.Hub.Origin.Y, Map.Hub.Origin.Z}, {}, {1.0, 1.0, 1.0}});
    return Layout;
}

} // namespace vorel::mapgen
