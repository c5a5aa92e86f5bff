#include "Physics/WorldCollisionState.h"

#include "Core/ExceptionText.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Physics/BakeFiles.h"
#include "Physics/BakeReader.h"
#include "Physics/CollisionSettings.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <unordered_set>

namespace vorel
{

namespace
{
constexpr std::string_view HullBakeName = "TerrainHeightMap.hulls.bin";
constexpr std::string_view HubHullsName = "CreativeHub.hulls.bin";
constexpr std::string_view BuildingActorsName = "world.buildingactors.txt";
constexpr std::string_view HullsSuffix = ".hulls.bin";
constexpr std::string_view OwnersSuffix = ".hullowners.txt";
constexpr std::string_view ShadowProxyMark = "ShadowProxy";

// The smallest each record of the bake can be, so a count whose records
// cannot fit in the bytes left is refused before anything is allocated.
constexpr size_t HullShapeMinBytes = 28;
constexpr size_t HullShapeMinBytesExact = 36;
constexpr size_t HullRecordMinBytes = 4;
constexpr size_t HullPlaneBytes = 16;
constexpr size_t HullSphereBytes = 16;
constexpr size_t HullCapsuleBytes = 28;
constexpr size_t HullInstanceBytes = 44;

bool HullEndsWithIgnoringCase(std::string_view Text, std::string_view Suffix)
{
    return Text.size() >= Suffix.size() && FCaseFoldEqual{}(Text.substr(Text.size() - Suffix.size()), Suffix);
}

bool HullContainsIgnoringCase(std::string_view Text, std::string_view Part)
{
    if (Part.size() > Text.size()) return false;
    for (size_t Index = 0; Index + Part.size() <= Text.size(); ++Index)
        if (FCaseFoldEqual{}(Text.substr(Index, Part.size()), Part)) return true;
    return false;
}

std::string HullReadFailure(const std::string& Path, const std::exception& Error)
{
    return "WorldCollision: could not read " + Path + " (" + ExceptionTypeName(Error) + ": " + Error.what() + ").";
}

std::string HullJoined(const std::vector<std::string>& Paths)
{
    std::string Text;
    for (const std::string& Path : Paths)
    {
        if (!Text.empty()) Text += ", ";
        Text += Path;
    }
    return Text;
}
} // namespace

FWorldCollisionState::FWorldCollisionState(RErederIzuravi InOptions, std::string InProgramFolder,
                                           FTriangleMeshCollisionState* InTriangles)
    : Options(std::move(InOptions)), ProgramFolder(std::move(InProgramFolder)), Triangles(InTriangles),
      SearchPaths(
          BakeFiles::SearchList(Options[CollisionSettings::HeightMapHulls].value_or(""), ProgramFolder, HullBakeName))
{
}

FWorldCollisionState::~FWorldCollisionState() = default;

bool FWorldCollisionState::Enabled() const { return Options[CollisionSettings::WorldHullCollision]; }

const std::string& FWorldCollisionState::BakePath()
{
    EnsureLoaded();
    return LoadedBakePath;
}

int32_t FWorldCollisionState::BaseInstanceCount()
{
    EnsureLoaded();
    return LoadedBaseInstanceCount;
}

bool FWorldCollisionState::HasBuildingActors()
{
    EnsureLoaded();
    return BuildingActors.has_value();
}

void FWorldCollisionState::EnsureLoaded()
{
    if (LoadDone.load(std::memory_order_acquire)) return;
    std::lock_guard Lock(Gate);
    if (LoadDone.load(std::memory_order_relaxed)) return;
    try
    {
        EnsureLoadedCore();
    }
    catch (...)
    {
        // Never retried: a load that failed stays failed until the process restarts.
        LoadDone.store(true, std::memory_order_release);
        throw;
    }
    LoadDone.store(true, std::memory_order_release);
}

void FWorldCollisionState::EnsureLoadedCore()
{
    if (LoadAttempted) return;
    LoadAttempted = true;
    if (!Enabled())
    {
        Log::Line("WorldCollision: WORLD_HULL_COLLISION=0 - the map's own collision shapes are not loaded.");
        return;
    }
    const std::string Path = BakeFiles::FirstExisting(SearchPaths);
    if (Path.empty())
    {
        Log::Line("WorldCollision: no baked collision hulls found - looked in [" + HullJoined(SearchPaths) +
                  "]. Bake one with TerrainHeightMapBaker --meshes --hulls.");
        return;
    }

    try
    {
        FBuildLists Lists;
        const FReadResult Map = ReadFile(Path, Lists, 0.0f, 0.0f, 0.0f);
        if (!Map.bOk) return;
        const int32_t MapInstances = static_cast<int32_t>(Lists.Instances.size());

        std::string HubPath = Options[CollisionSettings::HubHulls].value_or("");
        if (HubPath.empty()) HubPath = BakeFiles::Join(BakeFiles::AbsoluteDirectory(Path), HubHullsName);
        if (BakeFiles::Exists(HubPath))
        {
            const size_t ShapesBefore = Lists.Shapes.size();
            try
            {
                const FReadResult Hub = ReadFile(HubPath, Lists, 0.0f, 0.0f, 0.0f);
                if (Hub.bOk)
                    Log::Line("WorldCollision: + the Creative hub, " +
                              FormatCount(int64_t(Lists.Instances.size()) - MapInstances) + " placement(s) from " +
                              HubPath + ".");
            }
            catch (const std::exception& Error)
            {
                // A broken hub file disables the hub alone: what it appended
                // goes, and the map's bake is published on its own.
                Lists.TruncateTo(ShapesBefore, size_t(MapInstances));
                Log::Line(HullReadFailure(HubPath, Error));
            }
        }

        Base = Freeze(std::move(Lists));
        Snapshot.Store(Base);
        LoadedBakePath = Path;
        LoadedBaseInstanceCount = MapInstances;

        LoadOwners(Path, MapInstances);

        std::string Summary = "WorldCollision: loaded " + FormatCount(Map.ShapeCount) + " collision shape(s) placed " +
                              FormatCount(MapInstances) + " time(s) from " + Path;
        Summary += Map.bExact ? " (" + std::to_string(Map.ExactElementCount) + " exact sphere/capsule element(s))"
                              : std::string(" (THMH: spheres and capsules as boxes)");
        if (!Base->Unindexed.empty())
            Summary += " (" + std::to_string(Base->Unindexed.size()) + " too large to index, tested every query)";
        Log::Line(Summary + ".");
    }
    catch (const std::exception& Error)
    {
        // What was already published stays published; nothing else is undone.
        Log::Line(HullReadFailure(Path, Error));
    }
}

FWorldCollisionState::FReadResult FWorldCollisionState::ReadFile(const std::string& Path, FBuildLists& Lists,
                                                                 float OffsetX, float OffsetY, float OffsetZ)
{
    const std::vector<unsigned char> Bytes = BakeFiles::ReadAll(Path);
    const std::string_view Magic = FBakeReader::Magic(Bytes);
    if (Magic != "THMH" && Magic != "THMX")
    {
        Log::Line("WorldCollision: " + Path + " does not start with the 'THMH' or 'THMX' magic, ignoring");
        return {};
    }
    FReadResult Result;
    Result.bExact = Magic == "THMX";
    const size_t ShapeBase = Lists.Shapes.size();

    FBakeReader Reader(Bytes);
    Reader.Skip(4);
    Result.ShapeCount =
        Reader.ReadCount(Result.bExact ? HullShapeMinBytesExact : HullShapeMinBytes, "shape record");
    Lists.Shapes.reserve(ShapeBase + size_t(Result.ShapeCount));
    for (int32_t S = 0; S < Result.ShapeCount; ++S)
    {
        Shape Record;
        Record.Min = Reader.ReadVector("a shape's box");
        Record.Max = Reader.ReadVector("a shape's box");
        const int32_t HullCount = Reader.ReadSize(HullRecordMinBytes, "hull record");
        Record.Hulls.reserve(size_t(HullCount));
        for (int32_t H = 0; H < HullCount; ++H)
        {
            const int32_t PlaneCount = Reader.ReadSize(HullPlaneBytes, "plane");
            std::vector<float> Planes(size_t(PlaneCount) * 4);
            Reader.ReadFloats(Planes, "a hull's planes");
            Record.Hulls.emplace_back(std::move(Planes));
        }
        if (Result.bExact)
        {
            const int32_t SphereCount = Reader.ReadSize(HullSphereBytes, "sphere element");
            Record.Spheres.resize(size_t(SphereCount));
            for (std::array<float, 4>& Sphere : Record.Spheres) Reader.ReadFloats(Sphere, "a sphere element");
            const int32_t CapsuleCount = Reader.ReadSize(HullCapsuleBytes, "capsule element");
            Record.Capsules.resize(size_t(CapsuleCount));
            for (std::array<float, 7>& Capsule : Record.Capsules) Reader.ReadFloats(Capsule, "a capsule element");
            Result.ExactElementCount += SphereCount + CapsuleCount;
        }
        Lists.Shapes.push_back(std::move(Record));
    }

    const int32_t InstanceCount = Reader.ReadCount(HullInstanceBytes, "instance record");
    Lists.Instances.reserve(Lists.Instances.size() + size_t(InstanceCount));
    for (int32_t I = 0; I < InstanceCount; ++I)
    {
        Instance Placement;
        const int32_t ShapeIndex = Reader.ReadInt32("an instance record");
        const int64_t Rebased = int64_t(ShapeIndex) + int64_t(ShapeBase);
        if (ShapeIndex < 0 || Rebased >= int64_t(Lists.Shapes.size()))
            throw FBakeReadException(fmt::format("instance {} names shape {}, and the file has {}", I, ShapeIndex,
                                                 Lists.Shapes.size() - ShapeBase));
        Placement.Shape = static_cast<int32_t>(Rebased);
        const FVector T = Reader.ReadVector("an instance record");
        Placement.Translation = FVector{T.X + OffsetX, T.Y + OffsetY, T.Z + OffsetZ};
        Placement.Qx = Reader.ReadFloat("an instance record");
        Placement.Qy = Reader.ReadFloat("an instance record");
        Placement.Qz = Reader.ReadFloat("an instance record");
        Placement.Qw = Reader.ReadFloat("an instance record");
        Placement.Scale = Reader.ReadVector("an instance record");

        const Shape& Local = Lists.Shapes[size_t(Placement.Shape)];
        FVector Lo{3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
        FVector Hi{-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
        for (int Corner = 0; Corner < 8; ++Corner)
        {
            const FVector C{((Corner & 1) ? Local.Max.X : Local.Min.X) * Placement.Scale.X,
                            ((Corner & 2) ? Local.Max.Y : Local.Min.Y) * Placement.Scale.Y,
                            ((Corner & 4) ? Local.Max.Z : Local.Min.Z) * Placement.Scale.Z};
            const FVector R = WorldCollision::RotateBy(C, Placement.Qx, Placement.Qy, Placement.Qz, Placement.Qw);
            const FVector W{R.X + Placement.Translation.X, R.Y + Placement.Translation.Y,
                            R.Z + Placement.Translation.Z};
            Lo = FVector{std::min(Lo.X, W.X), std::min(Lo.Y, W.Y), std::min(Lo.Z, W.Z)};
            Hi = FVector{std::max(Hi.X, W.X), std::max(Hi.Y, W.Y), std::max(Hi.Z, W.Z)};
        }
        Placement.WorldMin = Lo;
        Placement.WorldMax = Hi;

        const int32_t Index = static_cast<int32_t>(Lists.Instances.size());
        Lists.Instances.push_back(Placement);
        const int32_t X0 = FWorldCollisionGrid::CellOf(Lo.X);
        const int32_t Y0 = FWorldCollisionGrid::CellOf(Lo.Y);
        const int32_t X1 = FWorldCollisionGrid::CellOf(Hi.X);
        const int32_t Y1 = FWorldCollisionGrid::CellOf(Hi.Y);
        if (!FCellGrid::CellCountAtMost(X0, Y0, X1, Y1, FWorldCollisionGrid::MaxCellsPerInstance))
        {
            Lists.Unindexed.push_back(Index);
            continue;
        }
        for (int64_t Y = Y0; Y <= Y1; ++Y)
            for (int64_t X = X0; X <= X1; ++X)
                Lists.Grid->Add(int32_t(X), int32_t(Y), Index);
    }
    Result.bOk = true;
    return Result;
}

void FWorldCollisionState::FBuildLists::TruncateTo(size_t ShapeCount, size_t InstanceCount)
{
    Shapes.resize(std::min(Shapes.size(), ShapeCount));
    Instances.resize(std::min(Instances.size(), InstanceCount));
    const auto Newer = [&](int32_t Index) { return size_t(Index) >= InstanceCount; };
    std::erase_if(Unindexed, Newer);
    for (auto Cell = Grid->Cells.begin(); Cell != Grid->Cells.end();)
    {
        std::vector<int32_t>& List = Cell->second;
        while (!List.empty() && Newer(List.back())) List.pop_back();
        // A cell that only the dropped read created goes with it.
        Cell = List.empty() ? Grid->Cells.erase(Cell) : std::next(Cell);
    }
}

std::shared_ptr<const FWorldCollisionState::FSnapshot> FWorldCollisionState::Freeze(FBuildLists&& Lists)
{
    auto Next = std::make_shared<FSnapshot>();
    Next->Shapes = std::move(Lists.Shapes);
    Next->Instances = std::move(Lists.Instances);
    Next->Grid = std::move(Lists.Grid);
    Next->Unindexed = std::move(Lists.Unindexed);
    Next->IslandStart = Lists.IslandStart;
    Next->IslandOwners = std::move(Lists.IslandOwners);
    return Next;
}

// The owner file beside a hull bake: its name with .hullowners.txt in place
// of .hulls.bin (or of its extension).
static std::string HullOwnersPathFor(const std::string& BakePathText)
{
    if (HullEndsWithIgnoringCase(BakePathText, HullsSuffix))
        return BakePathText.substr(0, BakePathText.size() - HullsSuffix.size()) + std::string(OwnersSuffix);
    const size_t Slash = BakePathText.find_last_of('/');
    const size_t Dot = BakePathText.find_last_of('.');
    const bool bHasExtension = Dot != std::string::npos && (Slash == std::string::npos || Dot > Slash);
    return (bHasExtension ? BakePathText.substr(0, Dot) : BakePathText) + std::string(OwnersSuffix);
}

void FWorldCollisionState::LoadOwners(const std::string& BakePathText, int32_t InstanceCountOfBake)
{
    std::string Path = Options[CollisionSettings::HullOwners].value_or("");
    if (Path.empty()) Path = HullOwnersPathFor(BakePathText);
    if (!BakeFiles::Exists(Path))
    {
        Log::Line("WorldCollision: no instance owners (" + Path +
                  ") - map actors' shapes are matched by position (kit pieces sharing a pivot get each other's). "
                  "Re-bake with TerrainHeightMapBaker --hulls.");
        return;
    }
    std::vector<std::string> Lines = BakeFiles::ReadLines(Path);
    if (Lines.size() != size_t(InstanceCountOfBake))
    {
        Log::Line("WorldCollision: " + Path + " has " + FormatCount(int64_t(Lines.size())) + " owner(s) for " +
                  FormatCount(InstanceCountOfBake) + " instance(s) - not from the same bake, ignored.");
        return;
    }

    OwnerLines = std::move(Lines);
    auto Groups = std::make_optional<decltype(Owners)::value_type>();
    std::vector<uint8_t> Shadows(OwnerLines->size());
    int64_t ShadowCount = 0;
    for (size_t Line = 0; Line < OwnerLines->size(); ++Line)
    {
        // The first line of a group gives its key, in its own letter case.
        const std::string& Owner = (*OwnerLines)[Line];
        (*Groups)[Owner].push_back(static_cast<int32_t>(Line));
        Shadows[Line] = HullContainsIgnoringCase(Owner, ShadowProxyMark) ? 1 : 0;
        ShadowCount += Shadows[Line];
    }
    const size_t ActorCount = Groups->size();
    Owners = std::move(Groups);
    ShadowProxies = std::move(Shadows);
    Log::Line("WorldCollision: " + FormatCount(ShadowCount) + " shadow-proxy shape(s) left out of sweeps.");
    LoadBuildingActors(BakePathText);
    Log::Line("WorldCollision: " + FormatCount(int64_t(OwnerLines->size())) + " instance owner(s) from " + Path +
              " (" + FormatCount(int64_t(ActorCount)) + " actor(s)).");
}

void FWorldCollisionState::LoadBuildingActors(const std::string& BakePathText)
{
    std::string Path = Options[CollisionSettings::BuildingActors].value_or("");
    if (Path.empty()) Path = BakeFiles::Join(BakeFiles::DirectoryOf(BakePathText), BuildingActorsName);
    if (!BakeFiles::Exists(Path))
    {
        Log::Line("WorldCollision: no " + Path + " - structural world support cannot tell map buildings from the world.");
        return;
    }
    const std::vector<std::string> Listed = BakeFiles::ReadLines(Path);
    const std::unordered_set<std::string_view, FCaseFoldHash, FCaseFoldEqual> Set(Listed.begin(), Listed.end());
    std::vector<uint8_t> Marks(OwnerLines->size());
    int64_t Marked = 0;
    for (size_t Line = 0; Line < OwnerLines->size(); ++Line)
    {
        const std::string& Owner = (*OwnerLines)[Line];
        // Shadow proxies count as building parts, so they never count as world support.
        Marks[Line] = Set.contains(Owner) || HullContainsIgnoringCase(Owner, ShadowProxyMark) ? 1 : 0;
        Marked += Marks[Line];
    }
    BuildingActors = std::move(Marks);
    Log::Line("WorldCollision: " + FormatCount(Marked) + " of " + FormatCount(int64_t(OwnerLines->size())) +
              " placed shape(s) belong to map building actors (" + Path + ").");
}

void FWorldCollisionState::SetDynamic(std::string_view Key, const std::optional<std::string>& Path, float OffsetX,
                                      float OffsetY, float OffsetZ)
{
    EnsureLoaded();
    std::lock_guard Lock(DynamicLock);
    if (Path && BakeFiles::Exists(*Path))
    {
        const auto Found = DynamicSets.find(Key);
        if (Found != DynamicSets.end() && Found->second.Path == *Path && Found->second.OffsetX == OffsetX &&
            Found->second.OffsetY == OffsetY && Found->second.OffsetZ == OffsetZ)
            return;
        DynamicSets.insert_or_assign(std::string(Key), FDynamicSet{*Path, OffsetX, OffsetY, OffsetZ});
    }
    else
    {
        const auto Found = DynamicSets.find(Key);
        if (Found == DynamicSets.end()) return;
        DynamicSets.erase(Found);
    }

    if (DynamicSets.empty() && Base)
    {
        Snapshot.Store(Base);
        return;
    }
    FBuildLists Rebuild;
    if (Base)
    {
        Rebuild.Shapes = Base->Shapes;
        Rebuild.Instances = Base->Instances;
        Rebuild.Unindexed = Base->Unindexed;
        // The base's grid is never modified: the rebuild gets a copy.
        *Rebuild.Grid = *Base->Grid;
    }
    Rebuild.IslandStart = Rebuild.Instances.size();
    for (const auto& [SetKey, Set] : DynamicSets)
    {
        const size_t Before = Rebuild.Instances.size();
        try
        {
            ReadFile(Set.Path, Rebuild, Set.OffsetX, Set.OffsetY, Set.OffsetZ);
        }
        catch (const std::exception& Error)
        {
            // What the file appended before its error stays; the next set goes on.
            Log::Line(HullReadFailure(Set.Path, Error));
        }
        // The set's owners, one line per instance it added, when its bake
        // has an owner file of that many lines; unknown otherwise.
        const size_t Added = Rebuild.Instances.size() - Before;
        const std::string OwnersPath = HullOwnersPathFor(Set.Path);
        std::vector<std::string> Lines;
        if (Added > 0 && BakeFiles::Exists(OwnersPath)) Lines = BakeFiles::ReadLines(OwnersPath);
        if (Lines.size() == Added)
            std::move(Lines.begin(), Lines.end(), std::back_inserter(Rebuild.IslandOwners));
        else
            Rebuild.IslandOwners.resize(Rebuild.IslandOwners.size() + Added, "?");
    }
    Snapshot.Store(Freeze(std::move(Rebuild)));
}

} // namespace vorel
