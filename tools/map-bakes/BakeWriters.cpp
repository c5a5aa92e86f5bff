#include "BakeWriters.h"

#include <set>
#include <string>
#include <stdexcept>

namespace vorel::mapgen
{

namespace
{
void PutVector(FBakeBytes& Out, const FMapVec& V)
{
    Out.Float(V.X);
    Out.Float(V.Y);
    Out.Float(V.Z);
}

void PutTransform(FBakeBytes& Out, const FMapVec& Translation, const FMapQuat& Rotation, const FMapVec& Scale)
{
    PutVector(Out, Translation);
    Out.Float(Rotation.X);
    Out.Float(Rotation.Y);
    Out.Float(Rotation.Z);
    Out.Float(Rotation.W);
    PutVector(Out, Scale);
}

// The mesh list the triangle and complex bakes share: a count, then each
// mesh's vertices and its triangles' vertex indices.
void PutMeshes(FBakeBytes& Out, std::span<const FTriangleMesh> Meshes)
{
    Out.Int32(int32_t(Meshes.size()));
    for (const FTriangleMesh& Mesh : Meshes)
    {
        Out.Int32(int32_t(Mesh.Vertices.size()));
        for (const FMapVec& Vertex : Mesh.Vertices) PutVector(Out, Vertex);
        Out.Int32(int32_t(Mesh.Indices.size()));
        for (const int32_t Index : Mesh.Indices) Out.Int32(Index);
    }
}
} // namespace

FBakeBytes HullBake(const FHullSet& Set)
{
    FBakeBytes Out;
    Out.Magic("THMX");
    Out.Int32(int32_t(Set.Shapes.size()));
    for (const FHullShape& Shape : Set.Shapes)
    {
        PutVector(Out, Shape.Min);
        PutVector(Out, Shape.Max);
        Out.Int32(int32_t(Shape.Hulls.size()));
        for (const FMapHull& Hull : Shape.Hulls)
        {
            Out.Int32(int32_t(Hull.Planes.size()));
            for (const FMapPlane& Plane : Hull.Planes)
            {
                PutVector(Out, Plane.N);
                Out.Float(Plane.D);
            }
        }
        Out.Int32(int32_t(Shape.Spheres.size()));
        for (const auto& Sphere : Shape.Spheres)
            for (const double Value : Sphere) Out.Float(Value);
        Out.Int32(int32_t(Shape.Capsules.size()));
        for (const auto& Capsule : Shape.Capsules)
            for (const double Value : Capsule) Out.Float(Value);
    }
    Out.Int32(int32_t(Set.Placements.size()));
    for (const FHullPlacement& Placement : Set.Placements)
    {
        Out.Int32(Placement.Shape);
        PutTransform(Out, Placement.Translation, Placement.Rotation, Placement.Scale);
    }
    return Out;
}

FBakeBytes HullOwners(const FHullSet& Set)
{
    FBakeBytes Out;
    for (const FHullPlacement& Placement : Set.Placements)
    {
        if (Placement.Owner.find_first_of("\r\n") != std::string::npos)
            throw std::logic_error("map bakes: an owner line holds a line break");
        Out.Text(Placement.Owner);
    }
    return Out;
}

FBakeBytes BuildingActors(const FHullSet& Set)
{
    FBakeBytes Out;
    std::set<std::string> Listed;
    for (const FHullPlacement& Placement : Set.Placements)
        if (Placement.bBuildingActor && Listed.insert(Placement.Owner).second) Out.Text(Placement.Owner);
    return Out;
}

FBakeBytes PlacedContainers(std::span<const FPlacedContainer> Containers)
{
    FBakeBytes Out;
    for (const FPlacedContainer& Container : Containers)
        Out.Text(Container.Level + "." + Container.Actor + "\t" + Container.Kind);
    return Out;
}

FBakeBytes FloorLootPoints(std::span<const FMapVec> Points)
{
    FBakeBytes Out;
    for (const FMapVec& Point : Points)
    {
        Out.Float(Point.X);
        Out.Float(Point.Y);
        Out.Float(Point.Z);
    }
    return Out;
}

FBakeBytes PlacedActors(std::span<const FPlacedActor> Actors)
{
    FBakeBytes Out;
    // The locations are whole units.
    const auto Int = [](double Value) { return std::to_string(int64_t(Value)); };
    for (const FPlacedActor& Actor : Actors)
        Out.Text(Actor.Level + "\t" + Actor.Actor + "\t" + Int(Actor.Location.X) + "\t" + Int(Actor.Location.Y) + "\t" +
                 Int(Actor.Location.Z));
    return Out;
}

FBakeBytes ForagedSpawners(std::span<const FForagedSpawner> Spawners)
{
    FBakeBytes Out;
    const auto Int = [](double Value) { return std::to_string(int64_t(Value)); };
    for (const FForagedSpawner& Spawner : Spawners)
        Out.Text(Spawner.Name + "\t" + Int(Spawner.Location.X) + "\t" + Int(Spawner.Location.Y) + "\t" +
                 Int(Spawner.Location.Z) + "\t" + Spawner.Group + "\t" + Int(Spawner.InnerRadius) + "\t" +
                 Int(Spawner.OuterRadius) + "\t" + Spawner.Query);
    return Out;
}

FBakeBytes CoconutPalms(std::span<const FPalm> Palms)
{
    FBakeBytes Out;
    const auto Int = [](double Value) { return std::to_string(int64_t(Value)); };
    for (const FPalm& Palm : Palms)
        Out.Text(Palm.Class + "\t" + Int(Palm.Base.X) + "\t" + Int(Palm.Base.Y) + "\t" + Int(Palm.Base.Z) + "\t" +
                 Int(Palm.Yaw));
    return Out;
}

FBakeBytes TriangleBake(const FTriangleSet& Set)
{
    FBakeBytes Out;
    Out.Magic("THMT");
    PutMeshes(Out, Set.Meshes);
    Out.Int32(int32_t(Set.Placements.size()));
    for (const FTrianglePlacement& Placement : Set.Placements)
    {
        Out.Int32(Placement.Mesh);
        PutTransform(Out, Placement.Translation, Placement.Rotation, Placement.Scale);
    }
    return Out;
}

FBakeBytes LandscapeBake(std::span<const FLandscapeComponent> Components)
{
    FBakeBytes Out;
    Out.Magic("THLC");
    Out.Int32(int32_t(Components.size()));
    for (const FLandscapeComponent& Component : Components)
    {
        PutTransform(Out, Component.Location, Component.Rotation, Component.Scale);
        Out.Int32(Component.Size);
        if (Component.Heights.size() != size_t(Component.Size) * size_t(Component.Size))
            throw std::logic_error("map bakes: a landscape component's heights do not fill it");
        for (const uint16_t Height : Component.Heights) Out.UInt16(Height);
    }
    return Out;
}

FBakeBytes HeightGridBake(const FHeightGrid& Grid)
{
    FBakeBytes Out;
    Out.Magic("THM1");
    Out.Float(Grid.OriginX);
    Out.Float(Grid.OriginY);
    Out.Float(Grid.CellSize);
    Out.Int32(Grid.Width);
    Out.Int32(Grid.Height);
    if (Grid.Cells.size() != size_t(Grid.Width) * size_t(Grid.Height))
        throw std::logic_error("map bakes: a height grid's cells do not fill it");
    for (const int16_t Cell : Grid.Cells) Out.Int16(Cell);
    return Out;
}

FBakeBytes WallBake(const FWallMap& Walls)
{
    FBakeBytes Out;
    Out.Magic("THMW");
    Out.Float(Walls.OriginX);
    Out.Float(Walls.OriginY);
    Out.Float(FWallMap::Cell);
    Out.Int32(Walls.Width);
    Out.Int32(Walls.Height);
    Out.Int32(int32_t(Walls.Spans.size()));
    for (const FWallSpan& Span : Walls.Spans)
    {
        Out.Int32(Span.Cell);
        Out.Int16(Span.Bottom);
        Out.Int16(Span.Top);
    }
    return Out;
}

FBakeBytes ComplexBake(const FComplexSet& Set)
{
    FBakeBytes Out;
    Out.Magic("THMC");
    PutMeshes(Out, Set.Meshes);
    Out.Int32(int32_t(Set.InstanceMesh.size()));
    for (const int32_t Mesh : Set.InstanceMesh) Out.Int32(Mesh);
    return Out;
}

} // namespace vorel::mapgen
