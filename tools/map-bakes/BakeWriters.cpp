#include "BakeWriters.h"

#include <set>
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

FBakeBytes TriangleBake(const FTriangleSet& Set)
{
    FBakeBytes Out;
    Out.Magic("THMT");
    Out.Int32(int32_t(Set.Meshes.size()));
    for (const FTriangleMesh& Mesh : Set.Meshes)
    {
        Out.Int32(int32_t(Mesh.Vertices.size()));
        for (const FMapVec& Vertex : Mesh.Vertices) PutVector(Out, Vertex);
        Out.Int32(int32_t(Mesh.Indices.size()));
        for (const int32_t Index : Mesh.Indices) Out.Int32(Index);
    }
    Out.Int32(int32_t(Set.Placements.size()));
    for (const FTrianglePlacement& Placement : Set.Placements)
    {
        Out.Int32(Placement.Mesh);
        PutTransform(Out, Placement.Translation, Placement.Rotation, Placement.Scale);
    }
    return Out;
}

} // namespace vorel::mapgen
