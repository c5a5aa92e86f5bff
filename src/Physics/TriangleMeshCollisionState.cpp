#include "Physics/TriangleMeshCollisionState.h"

#include "Core/ExceptionText.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Physics/BakeFiles.h"
#include "Physics/BakeReader.h"
#include "Physics/BodyTransform.h"
#include "Physics/CollisionSettings.h"
#include "Physics/SphereCast.h"
#include "Physics/VectorMath.h"

#include <fmt/format.h>

#include <algorithm>

namespace vorel
{

namespace
{
constexpr std::string_view TrisBakeName = "TerrainHeightMap.tris.bin";
constexpr std::string_view HubTrisName = "CreativeHub.tris.bin";
constexpr std::string_view TrisHitName = "complex collision";
constexpr size_t TrisVertexBytes = 12;
constexpr size_t TrisIndexBytes = 4;
constexpr size_t TrisMeshMinBytes = 8;
constexpr size_t TrisInstanceBytes = 44;

// Per thread: one stamp per static triangle, so a triangle listed in several
// cells under one sweep is cast against once.
struct FTrisStamps
{
    std::vector<int32_t> Stamps;
    int32_t Stamp = 0;
};

FTrisStamps& TrisThreadStamps()
{
    thread_local FTrisStamps Stamps;
    return Stamps;
}

struct FTrisBox
{
    FVector Min;
    FVector Max;
};

FTrisBox TrisSweepBox(const FVector& Start, const FVector& Delta, float Radius)
{
    using namespace VectorMath;
    const FVector End = Add(Start, Delta);
    const FVector Grow{Radius, Radius, Radius};
    return {Sub(VectorMath::Min(Start, End), Grow), Add(VectorMath::Max(Start, End), Grow)};
}

// Touching counts as overlap.
bool TrisExtentMisses(float Lo, float Hi, float BoxLo, float BoxHi) { return Hi < BoxLo || Lo > BoxHi; }

bool TrisCast(FSweepHit& Hit, const float* T, const FVector& Start, const FVector& Delta, float Radius)
{
    return FSphereCast::CastTriangle(Hit, FVector{T[0], T[1], T[2]}, FVector{T[3], T[4], T[5]},
                                     FVector{T[6], T[7], T[8]}, Start, Delta, Radius);
}
} // namespace

std::string FTriangleMeshCollisionState::FDynamicSet::ToString() const
{
    return fmt::format("FDynamicSet {{ Tris = {}, Min = {}, Max = {} }}", Tris ? Tris->size() / 9 : 0,
                       Min.ToString(), Max.ToString());
}

FTriangleMeshCollisionState::FTriangleMeshCollisionState(RErederIzuravi InOptions, std::string InProgramFolder)
    : Options(std::move(InOptions)), ProgramFolder(std::move(InProgramFolder))
{
}

FTriangleMeshCollisionState::FReadCounts FTriangleMeshCollisionState::ReadTriangles(std::span<const unsigned char> Bytes,
                                                                                   std::vector<float>& Out)
{
    FBakeReader Reader(Bytes);
    Reader.Skip(4);
    FReadCounts Counts;
    Counts.Meshes = Reader.ReadSize(TrisMeshMinBytes, "mesh");
    struct FMesh
    {
        std::vector<FVector> Vertices;
        std::vector<int32_t> Indices;
    };
    std::vector<FMesh> Meshes(size_t(Counts.Meshes));
    for (FMesh& Mesh : Meshes)
    {
        const int32_t VertexCount = Reader.ReadSize(TrisVertexBytes, "vertex");
        Mesh.Vertices.resize(size_t(VertexCount));
        for (FVector& Vertex : Mesh.Vertices) Vertex = Reader.ReadVector("a mesh's vertices");
        const int32_t IndexCount = Reader.ReadSize(TrisIndexBytes, "vertex index");
        Mesh.Indices.resize(size_t(IndexCount));
        for (int32_t& Index : Mesh.Indices)
        {
            Index = Reader.ReadInt32("a mesh's indices");
            if (Index < 0 || size_t(Index) >= Mesh.Vertices.size())
                throw FBakeReadException(fmt::format("vertex index {} of a mesh with {} vertices", Index,
                                                     Mesh.Vertices.size()));
        }
    }
    Counts.Instances = Reader.ReadSize(TrisInstanceBytes, "instance");
    for (int32_t I = 0; I < Counts.Instances; ++I)
    {
        const int32_t MeshIndex = Reader.ReadInt32("an instance record");
        if (MeshIndex < 0 || MeshIndex >= Counts.Meshes)
            throw FBakeReadException(fmt::format("instance {} names mesh {} of {}", I, MeshIndex, Counts.Meshes));
        FBodyTransform Transform;
        Transform.Translation = Reader.ReadVector("an instance record");
        Transform.Rotation.X = Reader.ReadFloat("an instance record");
        Transform.Rotation.Y = Reader.ReadFloat("an instance record");
        Transform.Rotation.Z = Reader.ReadFloat("an instance record");
        Transform.Rotation.W = Reader.ReadFloat("an instance record");
        Transform.Scale = Reader.ReadVector("an instance record");
        const FMesh& Mesh = Meshes[size_t(MeshIndex)];
        // Whole triples only: a trailing one or two indices are ignored.
        for (size_t Corner = 0; Corner + 2 < Mesh.Indices.size(); Corner += 3)
            for (size_t K = 0; K < 3; ++K)
            {
                const FVector World = Transform.Point(Mesh.Vertices[size_t(Mesh.Indices[Corner + K])]);
                Out.push_back(World.X);
                Out.push_back(World.Y);
                Out.push_back(World.Z);
            }
    }
    return Counts;
}

void FTriangleMeshCollisionState::EnsureLoaded()
{
    if (LoadedFlag.load(std::memory_order_acquire)) return;
    std::lock_guard Lock(LoadLock);
    if (LoadedFlag.load(std::memory_order_relaxed)) return;
    try
    {
        LoadCore();
    }
    catch (...)
    {
        // Never retried.
        LoadedFlag.store(true, std::memory_order_release);
        throw;
    }
    LoadedFlag.store(true, std::memory_order_release);
}

void FTriangleMeshCollisionState::LoadCore()
{
    const std::vector<std::string> Paths =
        BakeFiles::SearchList(Options[CollisionSettings::HeightMapTris].value_or(""), ProgramFolder, TrisBakeName);
    const std::string Path = BakeFiles::FirstExisting(Paths);
    if (Path.empty())
    {
        std::string Joined;
        for (const std::string& Entry : Paths) Joined += (Joined.empty() ? "" : ", ") + Entry;
        Log::Line("FTriangleMeshCollision: no complex-as-simple bake found in [" + Joined +
                  "] - lakes, ice cliffs and the other triangle-collision meshes will not block anything.");
        return;
    }
    try
    {
        const std::vector<unsigned char> Bytes = BakeFiles::ReadAll(Path);
        if (FBakeReader::Magic(Bytes) != "THMT")
        {
            Log::Line("FTriangleMeshCollision: " + Path + " is not a THMT file, ignoring");
            return;
        }
        std::vector<float> Loaded;
        const FReadCounts Main = ReadTriangles(Bytes, Loaded);

        std::string HubPath = Options[CollisionSettings::HubTris].value_or("");
        if (HubPath.empty())
        {
            std::string Directory = BakeFiles::AbsoluteDirectory(Path);
            HubPath = BakeFiles::Join(Directory.empty() ? "." : Directory, HubTrisName);
        }
        if (BakeFiles::Exists(HubPath))
        {
            const std::vector<unsigned char> HubBytes = BakeFiles::ReadAll(HubPath);
            // A missing or non-THMT hub bake is passed over silently.
            if (FBakeReader::Magic(HubBytes) == "THMT")
            {
                const size_t Before = Loaded.size();
                ReadTriangles(HubBytes, Loaded);
                Log::Line("FTriangleMeshCollision: + the Creative hub, " +
                          FormatCount(int64_t((Loaded.size() - Before) / 9)) + " triangle(s) from " + HubPath + ".");
            }
        }

        const size_t Count = Loaded.size() / 9;
        std::vector<float> Ranges(Count * 2);
        FCellGrid Cells;
        std::vector<int32_t> TooLarge;
        for (size_t I = 0; I < Count; ++I)
        {
            const float* T = &Loaded[I * 9];
            const float MinX = std::min({T[0], T[3], T[6]});
            const float MaxX = std::max({T[0], T[3], T[6]});
            const float MinY = std::min({T[1], T[4], T[7]});
            const float MaxY = std::max({T[1], T[4], T[7]});
            Ranges[I * 2] = std::min({T[2], T[5], T[8]});
            Ranges[I * 2 + 1] = std::max({T[2], T[5], T[8]});
            const int32_t X0 = FCellGrid::CellOf(MinX, CellScale);
            const int32_t X1 = FCellGrid::CellOf(MaxX, CellScale);
            const int32_t Y0 = FCellGrid::CellOf(MinY, CellScale);
            const int32_t Y1 = FCellGrid::CellOf(MaxY, CellScale);
            if (!FCellGrid::CellCountAtMost(X0, Y0, X1, Y1, MaxCellsPerTriangle))
            {
                TooLarge.push_back(int32_t(I));
                continue;
            }
            for (int64_t Y = Y0; Y <= Y1; ++Y)
                for (int64_t X = X0; X <= X1; ++X) Cells.Add(int32_t(X), int32_t(Y), int32_t(I));
        }
        Tris = std::move(Loaded);
        ZRange = std::move(Ranges);
        Grid = std::move(Cells);
        Unindexed = std::move(TooLarge);
        bHasStatic = true;

        std::string Line = "FTriangleMeshCollision: " + std::to_string(Main.Meshes) +
                           " complex-as-simple mesh(es) placed " + FormatCount(Main.Instances) + " time(s) - " +
                           FormatCount(int64_t(Count)) + " world triangle(s) from " + Path;
        if (!Unindexed.empty()) Line += " (" + std::to_string(Unindexed.size()) + " too large to index)";
        Log::Line(Line + ".");
    }
    catch (const std::exception& Error)
    {
        // Nothing is published: the static triangles stay absent.
        Log::Line("FTriangleMeshCollision: could not read " + Path + " (" + ExceptionTypeName(Error) + ": " +
                  Error.what() + ").");
    }
}

void FTriangleMeshCollisionState::SweepDynamic(FSweepHit& Hit, float StartX, float StartY, float StartZ,
                                               float DeltaX, float DeltaY, float DeltaZ, float Radius) const
{
    if (!DynamicSetList.IsSet()) return;
    const std::shared_ptr<const std::vector<FDynamicSet>> Sets = DynamicSetList.Load();
    if (!Sets) return;
    const FVector Start{StartX, StartY, StartZ};
    const FVector Delta{DeltaX, DeltaY, DeltaZ};
    const FTrisBox Box = TrisSweepBox(Start, Delta, Radius);
    bool bImproved = false;
    for (const FDynamicSet& Set : *Sets)
    {
        if (TrisExtentMisses(Set.Min.X, Set.Max.X, Box.Min.X, Box.Max.X) ||
            TrisExtentMisses(Set.Min.Y, Set.Max.Y, Box.Min.Y, Box.Max.Y) ||
            TrisExtentMisses(Set.Min.Z, Set.Max.Z, Box.Min.Z, Box.Max.Z))
            continue;
        const std::vector<float>& T = *Set.Tris;
        for (size_t I = 0; I + 9 <= T.size(); I += 9)
        {
            const float* V = &T[I];
            if (TrisExtentMisses(std::min({V[0], V[3], V[6]}), std::max({V[0], V[3], V[6]}), Box.Min.X, Box.Max.X) ||
                TrisExtentMisses(std::min({V[1], V[4], V[7]}), std::max({V[1], V[4], V[7]}), Box.Min.Y, Box.Max.Y) ||
                TrisExtentMisses(std::min({V[2], V[5], V[8]}), std::max({V[2], V[5], V[8]}), Box.Min.Z, Box.Max.Z))
                continue;
            bImproved |= TrisCast(Hit, V, Start, Delta, Radius);
        }
    }
    if (bImproved)
    {
        Hit.Name = TrisHitName;
        Hit.Actor = nullptr;
    }
}

void FTriangleMeshCollisionState::SweepSphere(FSweepHit& Hit, float StartX, float StartY, float StartZ, float DeltaX,
                                              float DeltaY, float DeltaZ, float Radius)
{
    EnsureLoaded();
    SweepDynamic(Hit, StartX, StartY, StartZ, DeltaX, DeltaY, DeltaZ, Radius);
    if (!bHasStatic) return;

    const size_t Count = Tris.size() / 9;
    FTrisStamps& Thread = TrisThreadStamps();
    if (Thread.Stamps.size() < Count) Thread.Stamps.assign(Count, 0);
    if (++Thread.Stamp == 2147483647)
    {
        std::fill(Thread.Stamps.begin(), Thread.Stamps.end(), 0);
        Thread.Stamp = 1;
    }
    const int32_t Stamp = Thread.Stamp;

    const FVector Start{StartX, StartY, StartZ};
    const FVector Delta{DeltaX, DeltaY, DeltaZ};
    const FTrisBox Box = TrisSweepBox(Start, Delta, Radius);
    bool bImproved = false;
    const auto Test = [&](int32_t Index) {
        int32_t& Mark = Thread.Stamps[size_t(Index)];
        if (Mark == Stamp) return;
        Mark = Stamp;
        // The z range first: it rejects most triangles before their corners are read.
        if (ZRange[size_t(Index) * 2 + 1] < Box.Min.Z || ZRange[size_t(Index) * 2] > Box.Max.Z) return;
        const float* V = &Tris[size_t(Index) * 9];
        if (TrisExtentMisses(std::min({V[0], V[3], V[6]}), std::max({V[0], V[3], V[6]}), Box.Min.X, Box.Max.X) ||
            TrisExtentMisses(std::min({V[1], V[4], V[7]}), std::max({V[1], V[4], V[7]}), Box.Min.Y, Box.Max.Y))
            return;
        bImproved |= TrisCast(Hit, V, Start, Delta, Radius);
    };
    for (const int32_t Index : Unindexed) Test(Index);

    const int32_t X0 = FCellGrid::CellOf(Box.Min.X, CellScale);
    const int32_t X1 = FCellGrid::CellOf(Box.Max.X, CellScale);
    const int32_t Y0 = FCellGrid::CellOf(Box.Min.Y, CellScale);
    const int32_t Y1 = FCellGrid::CellOf(Box.Max.Y, CellScale);
    if (FCellGrid::CellCountAtMost(X0, Y0, X1, Y1, MaxCellsPerSweep))
        for (int64_t Y = Y0; Y <= Y1; ++Y)
            for (int64_t X = X0; X <= X1; ++X)
                if (const std::vector<int32_t>* List = Grid.Find(int32_t(X), int32_t(Y)))
                    for (const int32_t Index : *List) Test(Index);
    if (bImproved)
    {
        Hit.Name = TrisHitName;
        Hit.Actor = nullptr;
    }
}

void FTriangleMeshCollisionState::SetDynamic(std::string_view Key, const std::optional<std::string>& Path,
                                             float OffsetX, float OffsetY, float OffsetZ)
{
    std::lock_guard Lock(DynamicLock);
    std::optional<FDynamicSet> Loaded;
    if (Path && BakeFiles::Exists(*Path))
    {
        try
        {
            const std::vector<unsigned char> Bytes = BakeFiles::ReadAll(*Path);
            if (FBakeReader::Magic(Bytes) == "THMT")
            {
                auto World = std::make_shared<std::vector<float>>();
                ReadTriangles(Bytes, *World);
                if (World->size() >= 9)
                {
                    FDynamicSet Set;
                    Set.Min = FVector{3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
                    Set.Max = FVector{-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
                    for (size_t I = 0; I + 2 < World->size(); I += 3)
                    {
                        float* V = &(*World)[I];
                        V[0] += OffsetX;
                        V[1] += OffsetY;
                        V[2] += OffsetZ;
                        Set.Min = VectorMath::Min(Set.Min, FVector{V[0], V[1], V[2]});
                        Set.Max = VectorMath::Max(Set.Max, FVector{V[0], V[1], V[2]});
                    }
                    Set.Tris = std::move(World);
                    Loaded = std::move(Set);
                }
            }
        }
        catch (const std::exception&)
        {
            // A broken island bake counts as no set: the key is removed.
        }
    }
    if (Loaded)
        DynamicSets.insert_or_assign(std::string(Key), std::move(*Loaded));
    else
    {
        const auto Found = DynamicSets.find(Key);
        if (Found == DynamicSets.end()) return;
        DynamicSets.erase(Found);
    }
    if (DynamicSets.empty())
    {
        DynamicSetList.Store(nullptr);
        return;
    }
    auto List = std::make_shared<std::vector<FDynamicSet>>();
    for (const auto& [SetKey, Set] : DynamicSets) List->push_back(Set);
    DynamicSetList.Store(std::move(List));
}

} // namespace vorel
