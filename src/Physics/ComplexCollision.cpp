#include "Physics/ComplexCollision.h"

#include "Core/ErederIzuravi.h"
#include "Core/ExceptionText.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Core/TransparentStringHash.h"
#include "Physics/BakeFiles.h"
#include "Physics/BakeReader.h"
#include "Physics/CollisionSettings.h"
#include "Physics/ComplexCollisionState.h"
#include "Physics/SphereCast.h"
#include "Physics/VectorMath.h"
#include "Physics/WorldCollision.h"
#include "Physics/WorldCollisionState.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <numeric>

namespace vorel
{

using namespace VectorMath;

namespace
{
constexpr std::string_view ComplexHitName = "complex world collision";
constexpr std::string_view HullsSuffix = ".hulls.bin";
constexpr std::string_view ComplexSuffix = ".complex.bin";
constexpr float ComplexNoBound = 3.4028235e38f;
// A mesh record is at least its two counts; a vertex 12 bytes, an index 4.
constexpr size_t ComplexMeshMinBytes = 8;
constexpr size_t ComplexVertexBytes = 12;
constexpr size_t ComplexIndexBytes = 4;

// Per thread: one stamp per hull instance, so an instance listed in several
// cells under one sweep is cast against once, and the candidate triangles.
struct FComplexScratch
{
    std::vector<int32_t> Stamps;
    int32_t Stamp = 0;
    std::vector<int32_t> Candidates;
};

FComplexScratch& ComplexThreadScratch()
{
    thread_local FComplexScratch Scratch;
    return Scratch;
}

// The usual total order of floats, a NaN below every number.
bool ComplexKeyLess(float A, float B)
{
    if (std::isnan(A)) return !std::isnan(B);
    if (std::isnan(B)) return false;
    return A < B;
}

bool ComplexBoxesOverlap(const FVector& MinA, const FVector& MaxA, const FVector& MinB, const FVector& MaxB)
{
    return !(MaxA.X < MinB.X || MinA.X > MaxB.X || MaxA.Y < MinB.Y || MinA.Y > MaxB.Y || MaxA.Z < MinB.Z ||
             MinA.Z > MaxB.Z);
}

struct FComplexBuilder
{
    FComplexCollision::FMesh& Mesh;
    std::vector<FVector> TriMin;
    std::vector<FVector> TriMax;
    std::vector<FVector> Key;

    int32_t Node(int32_t Start, int32_t Count, int32_t Depth)
    {
        const int32_t Index = int32_t(Mesh.NodeMin.size());
        FVector Lo{ComplexNoBound, ComplexNoBound, ComplexNoBound};
        FVector Hi{-ComplexNoBound, -ComplexNoBound, -ComplexNoBound};
        for (int32_t K = Start; K < Start + Count; ++K)
        {
            const int32_t Triangle = Mesh.Order[size_t(K)];
            Lo = Min(Lo, TriMin[size_t(Triangle)]);
            Hi = Max(Hi, TriMax[size_t(Triangle)]);
        }
        Mesh.NodeMin.push_back(Lo);
        Mesh.NodeMax.push_back(Hi);
        Mesh.NodeLeft.push_back(-1);
        Mesh.NodeRight.push_back(-1);
        Mesh.NodeFirst.push_back(Start);
        Mesh.NodeCount.push_back(Count);
        if (Count <= FComplexCollision::LeafTriangles || Depth >= FComplexCollision::MaxDepth) return Index;

        const FVector Extent = Sub(Hi, Lo);
        const int32_t Axis = Extent.X >= Extent.Y && Extent.X >= Extent.Z ? 0 : (Extent.Y >= Extent.Z ? 1 : 2);
        std::sort(Mesh.Order.begin() + Start, Mesh.Order.begin() + Start + Count, [&](int32_t A, int32_t B) {
            return ComplexKeyLess(VectorMath::Component(Key[size_t(A)], Axis), VectorMath::Component(Key[size_t(B)], Axis));
        });
        const int32_t Half = Count / 2;
        const int32_t Left = Node(Start, Half, Depth + 1);
        const int32_t Right = Node(Start + Half, Count - Half, Depth + 1);
        Mesh.NodeLeft[size_t(Index)] = Left;
        Mesh.NodeRight[size_t(Index)] = Right;
        return Index;
    }
};
} // namespace

// ---- Meshes and their trees --------------------------------------------------------------------

FComplexCollision::FMesh FComplexCollision::Build(std::vector<FVector> Vertices, std::vector<int32_t> Indices)
{
    FMesh Mesh;
    Mesh.Vertices = std::move(Vertices);
    Mesh.Indices = std::move(Indices);
    for (const int32_t Index : Mesh.Indices)
        if (Index < 0 || size_t(Index) >= Mesh.Vertices.size())
            throw FBakeReadException(
                fmt::format("vertex index {} of a mesh with {} vertices", Index, Mesh.Vertices.size()));
    const int32_t Triangles = Mesh.TriangleCount();
    FComplexBuilder Builder{Mesh, {}, {}, {}};
    Builder.TriMin.resize(size_t(Triangles));
    Builder.TriMax.resize(size_t(Triangles));
    Builder.Key.resize(size_t(Triangles));
    Mesh.Min = {ComplexNoBound, ComplexNoBound, ComplexNoBound};
    Mesh.Max = {-ComplexNoBound, -ComplexNoBound, -ComplexNoBound};
    for (int32_t T = 0; T < Triangles; ++T)
    {
        const FVector& A = Mesh.Vertices[size_t(Mesh.Indices[size_t(T) * 3])];
        const FVector& B = Mesh.Vertices[size_t(Mesh.Indices[size_t(T) * 3 + 1])];
        const FVector& C = Mesh.Vertices[size_t(Mesh.Indices[size_t(T) * 3 + 2])];
        const FVector Lo = Min(Min(A, B), C);
        const FVector Hi = Max(Max(A, B), C);
        Builder.TriMin[size_t(T)] = Lo;
        Builder.TriMax[size_t(T)] = Hi;
        Builder.Key[size_t(T)] = Mul(Add(Lo, Hi), 0.5f);
        Mesh.Min = Min(Mesh.Min, Lo);
        Mesh.Max = Max(Mesh.Max, Hi);
    }
    Mesh.Order.resize(size_t(Triangles));
    std::iota(Mesh.Order.begin(), Mesh.Order.end(), 0);
    if (Triangles > 0) Builder.Node(0, Triangles, 0);
    return Mesh;
}

void FComplexCollision::CollectAll(const FMesh& Mesh, int32_t Node, std::vector<int32_t>& Candidates)
{
    while (Mesh.NodeLeft[size_t(Node)] >= 0)
    {
        CollectAll(Mesh, Mesh.NodeLeft[size_t(Node)], Candidates);
        Node = Mesh.NodeRight[size_t(Node)];
    }
    const auto First = Mesh.Order.begin() + Mesh.NodeFirst[size_t(Node)];
    Candidates.insert(Candidates.end(), First, First + Mesh.NodeCount[size_t(Node)]);
}

void FComplexCollision::Query(const FMesh& Mesh, std::vector<int32_t>& Candidates, float MinX, float MinY, float MinZ,
                              float MaxX, float MaxY, float MaxZ)
{
    if (Mesh.NodeMin.empty()) return;
    const FVector BoxMin{MinX, MinY, MinZ};
    const FVector BoxMax{MaxX, MaxY, MaxZ};
    std::array<int32_t, QueryStack> Stack;
    int32_t Depth = 0;
    Stack[size_t(Depth++)] = 0;
    while (Depth > 0)
    {
        const int32_t Node = Stack[size_t(--Depth)];
        if (!ComplexBoxesOverlap(Mesh.NodeMin[size_t(Node)], Mesh.NodeMax[size_t(Node)], BoxMin, BoxMax)) continue;
        if (Mesh.NodeLeft[size_t(Node)] < 0)
        {
            const auto First = Mesh.Order.begin() + Mesh.NodeFirst[size_t(Node)];
            Candidates.insert(Candidates.end(), First, First + Mesh.NodeCount[size_t(Node)]);
            continue;
        }
        if (Depth + 2 > QueryStack)
        {
            CollectAll(Mesh, Node, Candidates);
            continue;
        }
        // The right child is popped first.
        Stack[size_t(Depth++)] = Mesh.NodeLeft[size_t(Node)];
        Stack[size_t(Depth++)] = Mesh.NodeRight[size_t(Node)];
    }
}

FVector FComplexCollision::SafeScale(const FVector& Scale)
{
    const auto Safe = [](float V) { return std::fabs(V) < 1e-6f ? 1e-6f : V; };
    return {Safe(Scale.X), Safe(Scale.Y), Safe(Scale.Z)};
}

// ---- Loading -----------------------------------------------------------------------------------

FComplexCollisionState::FComplexCollisionState(RErederIzuravi InOptions, FWorldCollisionState& InWorld)
    : Options(std::move(InOptions)), World(InWorld)
{
}

std::string FComplexCollisionState::DerivedPath(const std::string& HullBakePath)
{
    const std::string_view Path = HullBakePath;
    if (Path.size() >= HullsSuffix.size() && FCaseFoldEqual{}(Path.substr(Path.size() - HullsSuffix.size()), HullsSuffix))
        return std::string(Path.substr(0, Path.size() - HullsSuffix.size())) + std::string(ComplexSuffix);
    return std::filesystem::path(HullBakePath).replace_extension().string() + std::string(ComplexSuffix);
}

std::vector<std::string> FComplexCollisionState::Candidates()
{
    std::vector<std::string> List;
    const std::string Configured = Options[CollisionSettings::HeightMapComplex].value_or("");
    if (!Configured.empty()) List.push_back(Configured);
    World.EnsureLoaded();
    if (!World.BakePath().empty()) List.push_back(DerivedPath(World.BakePath()));
    return List;
}

void FComplexCollisionState::EnsureLoaded()
{
    Load.Run([this] { LoadCore(); });
}

void FComplexCollisionState::LoadCore()
{
    if (!Options[CollisionSettings::ProjectileComplex])
    {
        Log::Line("FComplexCollision: PROJECTILE_COMPLEX=0 - projectiles use the convex hulls.");
        return;
    }
    const std::vector<std::string> Paths = Candidates();
    const std::string Path = BakeFiles::FirstExisting(Paths);
    if (Path.empty())
    {
        std::string Joined;
        for (const std::string& Entry : Paths) Joined += (Joined.empty() ? "" : ", ") + Entry;
        Log::Line("FComplexCollision: no complex bake in [" + Joined +
                  "] - projectiles use the convex hulls (windows stay shut). Re-bake with TerrainHeightMapBaker "
                  "--meshes --hulls.");
        return;
    }
    try
    {
        const std::vector<unsigned char> Bytes = BakeFiles::ReadAll(Path);
        if (FBakeReader::Magic(Bytes) != "THMC")
        {
            Log::Line("FComplexCollision: " + Path + " is not a THMC file, ignoring");
            return;
        }
        FBakeReader Reader(Bytes);
        Reader.Skip(4);
        const int32_t MeshCount = Reader.ReadSize(ComplexMeshMinBytes, "mesh");
        std::vector<FComplexCollision::FMesh> Built;
        Built.reserve(size_t(MeshCount));
        int64_t Triangles = 0;
        for (int32_t M = 0; M < MeshCount; ++M)
        {
            std::vector<FVector> Vertices(size_t(Reader.ReadSize(ComplexVertexBytes, "vertex")));
            for (FVector& Vertex : Vertices) Vertex = Reader.ReadVector("a mesh's vertices");
            std::vector<int32_t> Indices(size_t(Reader.ReadSize(ComplexIndexBytes, "vertex index")));
            for (int32_t& Index : Indices) Index = Reader.ReadInt32("a mesh's indices");
            Built.push_back(FComplexCollision::Build(std::move(Vertices), std::move(Indices)));
            Triangles += Built.back().TriangleCount();
        }
        const int32_t Count = Reader.ReadSize(4, "hull instance");
        std::vector<int32_t> Map(static_cast<size_t>(Count));
        for (int32_t& Mesh : Map) Mesh = Reader.ReadInt32("the instance map");

        World.EnsureLoaded();
        if (Count != World.BaseInstanceCount())
        {
            Log::Line("FComplexCollision: " + Path + " names " + FormatCount(Count) + " hull instance(s), the hulls have " +
                      FormatCount(World.BaseInstanceCount()) + " - not from the same bake, ignored.");
            return;
        }

        std::vector<FBodyTransform> Placed(static_cast<size_t>(Count));
        std::vector<FVector> BoxMin(static_cast<size_t>(Count));
        std::vector<FVector> BoxMax(static_cast<size_t>(Count));
        FCellGrid Cells;
        std::vector<int32_t> TooLarge;
        int64_t Covered = 0;
        for (int32_t I = 0; I < Count; ++I)
        {
            const int32_t M = Map[size_t(I)];
            const std::optional<FBodyTransform> Transform =
                M >= 0 && M < MeshCount && Built[size_t(M)].Indices.size() >= 3 ? World.InstanceTransform(I)
                                                                                 : std::nullopt;
            if (!Transform)
            {
                Map[size_t(I)] = -1;
                continue;
            }
            ++Covered;
            Placed[size_t(I)] = *Transform;
            const FComplexCollision::FMesh& Mesh = Built[size_t(M)];
            FVector Lo{ComplexNoBound, ComplexNoBound, ComplexNoBound};
            FVector Hi{-ComplexNoBound, -ComplexNoBound, -ComplexNoBound};
            for (int32_t Corner = 0; Corner < 8; ++Corner)
            {
                const FVector P = Transform->Point(FVector{(Corner & 1) ? Mesh.Max.X : Mesh.Min.X,
                                                           (Corner & 2) ? Mesh.Max.Y : Mesh.Min.Y,
                                                           (Corner & 4) ? Mesh.Max.Z : Mesh.Min.Z});
                Lo = Min(Lo, P);
                Hi = Max(Hi, P);
            }
            BoxMin[size_t(I)] = Lo;
            BoxMax[size_t(I)] = Hi;
            const int32_t X0 = FCellGrid::CellOf(Lo.X, CellScale);
            const int32_t X1 = FCellGrid::CellOf(Hi.X, CellScale);
            const int32_t Y0 = FCellGrid::CellOf(Lo.Y, CellScale);
            const int32_t Y1 = FCellGrid::CellOf(Hi.Y, CellScale);
            if (!FCellGrid::CellCountAtMost(X0, Y0, X1, Y1, MaxCellsPerInstance))
            {
                TooLarge.push_back(I);
                continue;
            }
            for (int64_t Y = Y0; Y <= Y1; ++Y)
                for (int64_t X = X0; X <= X1; ++X) Cells.Add(int32_t(X), int32_t(Y), I);
        }

        Meshes = std::move(Built);
        Transforms = std::move(Placed);
        InstanceMin = std::move(BoxMin);
        InstanceMax = std::move(BoxMax);
        Grid = std::move(Cells);
        Unindexed = std::move(TooLarge);
        InstanceMesh = std::move(Map);
        bInEffect = true;
        Log::Line("FComplexCollision: " + FormatCount(MeshCount) + " complex mesh(es), " + FormatCount(Triangles) +
                  " triangle(s), answering for " + FormatCount(Covered) + " of " + FormatCount(Count) +
                  " hull instance(s) from " + Path + " - projectiles hit render triangles.");
    }
    catch (const std::exception& Error)
    {
        // Nothing was published.
        Log::Line("FComplexCollision: could not read " + Path + " (" + ExceptionTypeName(Error) + ": " +
                  Error.what() + ").");
    }
}

// ---- Queries ------------------------------------------------------------------------------------

bool FComplexCollisionState::InEffect()
{
    EnsureLoaded();
    return bInEffect;
}

bool FComplexCollisionState::Covers(int32_t InstanceIndex)
{
    EnsureLoaded();
    return bInEffect && InstanceIndex >= 0 && size_t(InstanceIndex) < InstanceMesh.size() &&
           InstanceMesh[size_t(InstanceIndex)] >= 0;
}

void FComplexCollisionState::TestInstance(int32_t Index, FComplexCollision::FIndexFilter SkipFilter, FSweepHit& Hit,
                                          const FVector& Start, const FVector& Delta, float Radius,
                                          const FVector& BoxMin, const FVector& BoxMax, bool& bFound) const
{
    FComplexScratch& Scratch = ComplexThreadScratch();
    int32_t& Mark = Scratch.Stamps[size_t(Index)];
    if (Mark == Scratch.Stamp) return;
    Mark = Scratch.Stamp;
    if (!ComplexBoxesOverlap(InstanceMin[size_t(Index)], InstanceMax[size_t(Index)], BoxMin, BoxMax)) return;
    if (SkipFilter && SkipFilter(Index)) return;

    const FBodyTransform& Transform = Transforms[size_t(Index)];
    const FComplexCollision::FMesh& Mesh = Meshes[size_t(InstanceMesh[size_t(Index)])];
    const FBodyRotation Conjugate{-Transform.Rotation.X, -Transform.Rotation.Y, -Transform.Rotation.Z,
                                  Transform.Rotation.W};
    const FVector Scale = FComplexCollision::SafeScale(Transform.Scale);
    FVector Lo{ComplexNoBound, ComplexNoBound, ComplexNoBound};
    FVector Hi{-ComplexNoBound, -ComplexNoBound, -ComplexNoBound};
    for (int32_t Corner = 0; Corner < 8; ++Corner)
    {
        const FVector P{(Corner & 1) ? BoxMax.X : BoxMin.X, (Corner & 2) ? BoxMax.Y : BoxMin.Y,
                        (Corner & 4) ? BoxMax.Z : BoxMin.Z};
        const FVector R = Conjugate.Rotate(Sub(P, Transform.Translation));
        const FVector Local{R.X / Scale.X, R.Y / Scale.Y, R.Z / Scale.Z};
        Lo = Min(Lo, Local);
        Hi = Max(Hi, Local);
    }
    std::vector<int32_t>& Candidates = Scratch.Candidates;
    Candidates.clear();
    FComplexCollision::Query(Mesh, Candidates, Lo.X, Lo.Y, Lo.Z, Hi.X, Hi.Y, Hi.Z);
    for (const int32_t Triangle : Candidates)
    {
        const size_t First = size_t(Triangle) * 3;
        const FVector A = Transform.Point(Mesh.Vertices[size_t(Mesh.Indices[First])]);
        const FVector B = Transform.Point(Mesh.Vertices[size_t(Mesh.Indices[First + 1])]);
        const FVector C = Transform.Point(Mesh.Vertices[size_t(Mesh.Indices[First + 2])]);
        bFound |= FSphereCast::CastTriangle(Hit, A, B, C, Start, Delta, Radius);
    }
}

void FComplexCollisionState::SweepSphere(FComplexCollision::FIndexFilter SkipFilter, FSweepHit& Hit, float StartX,
                                         float StartY, float StartZ, float DeltaX, float DeltaY, float DeltaZ,
                                         float Radius)
{
    EnsureLoaded();
    if (!bInEffect) return;
    FComplexScratch& Scratch = ComplexThreadScratch();
    if (Scratch.Stamps.size() < InstanceMesh.size()) Scratch.Stamps.assign(InstanceMesh.size(), 0);
    if (++Scratch.Stamp == 2147483647)
    {
        std::fill(Scratch.Stamps.begin(), Scratch.Stamps.end(), 0);
        Scratch.Stamp = 1;
    }
    const FVector Start{StartX, StartY, StartZ};
    const FVector Delta{DeltaX, DeltaY, DeltaZ};
    const FVector End = Add(Start, Delta);
    const FVector Grow{Radius, Radius, Radius};
    const FVector BoxMin = Sub(Min(Start, End), Grow);
    const FVector BoxMax = Add(Max(Start, End), Grow);
    bool bFound = false;
    for (const int32_t Index : Unindexed) TestInstance(Index, SkipFilter, Hit, Start, Delta, Radius, BoxMin, BoxMax, bFound);
    const int32_t X0 = FCellGrid::CellOf(BoxMin.X, CellScale);
    const int32_t X1 = FCellGrid::CellOf(BoxMax.X, CellScale);
    const int32_t Y0 = FCellGrid::CellOf(BoxMin.Y, CellScale);
    const int32_t Y1 = FCellGrid::CellOf(BoxMax.Y, CellScale);
    if (FCellGrid::CellCountAtMost(X0, Y0, X1, Y1, MaxCellsPerSweep))
        for (int64_t Y = Y0; Y <= Y1; ++Y)
            for (int64_t X = X0; X <= X1; ++X)
                if (const std::vector<int32_t>* List = Grid.Find(int32_t(X), int32_t(Y)))
                    for (const int32_t Index : *List)
                        TestInstance(Index, SkipFilter, Hit, Start, Delta, Radius, BoxMin, BoxMax, bFound);
    if (bFound)
    {
        Hit.Name = ComplexHitName;
        Hit.Actor = nullptr;
    }
}

// ---- The process's meshes ------------------------------------------------------------------------

FComplexCollisionState& FComplexCollision::Process()
{
    static FComplexCollisionState State(ZIvorevIzozuzo::Options(), WorldCollision::Process());
    return State;
}

void FComplexCollision::EnsureLoaded() { Process().EnsureLoaded(); }
bool FComplexCollision::Covers(int32_t InstanceIndex) { return Process().Covers(InstanceIndex); }
void FComplexCollision::SweepSphere(FIndexFilter SkipFilter, FSweepHit& Hit, float StartX, float StartY, float StartZ,
                                    float DeltaX, float DeltaY, float DeltaZ, float Radius)
{
    Process().SweepSphere(SkipFilter, Hit, StartX, StartY, StartZ, DeltaX, DeltaY, DeltaZ, Radius);
}

} // namespace vorel
