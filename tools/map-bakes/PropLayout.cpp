#include "PropLayout.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <stdexcept>
#include <tuple>

namespace vorel::mapgen
{

namespace
{
// The prop kinds' names (MapDescription's order): which flags a town prop gets.
enum EPropName : int32_t
{
    Crate,
    Barrel,
    Fence,
    Car,
    Dumpster,
    Bench,
};

const char* const PropNames[] = {"Crate", "Barrel", "Fence", "Car", "Dumpster", "Bench"};

// The map-only rows of the connectivity table the kit's pieces use.
const char* const PatternNames[] = {"EMP_Map_WallFull", "EMP_Map_WallDoor", "EMP_Map_WallWindow", "EMP_Map_WallHalf",
                                    "EMP_Map_Pillar",   "EMP_Map_FloorFull", "EMP_Map_Ramp",      "EMP_Map_RoofSlope",
                                    "EMP_Map_Balcony"};
constexpr int32_t BalconyPattern = 8;

struct FBox
{
    FMapVec Min{1e300, 1e300, 1e300};
    FMapVec Max{-1e300, -1e300, -1e300};

    bool Empty() const { return Min.X > Max.X; }
    void Add(const FMapVec& P)
    {
        Min = {std::min(Min.X, P.X), std::min(Min.Y, P.Y), std::min(Min.Z, P.Z)};
        Max = {std::max(Max.X, P.X), std::max(Max.Y, P.Y), std::max(Max.Z, P.Z)};
    }
    void Add(const FBox& B)
    {
        if (B.Empty()) return;
        Add(B.Min);
        Add(B.Max);
    }
};

// The world box of one hull placement.
FBox WorldBox(const FHullShape& Shape, const FHullPlacement& Placement)
{
    FBox Box;
    for (int32_t Corner = 0; Corner < 8; ++Corner)
    {
        const FMapVec Local{(Corner & 1) ? Shape.Max.X : Shape.Min.X, (Corner & 2) ? Shape.Max.Y : Shape.Min.Y,
                            (Corner & 4) ? Shape.Max.Z : Shape.Min.Z};
        const FMapVec Scaled{Local.X * Placement.Scale.X, Local.Y * Placement.Scale.Y, Local.Z * Placement.Scale.Z};
        Box.Add(Placement.Rotation.Rotate(Scaled) + Placement.Translation);
    }
    return Box;
}

double NormalizedYaw(double Degrees)
{
    double A = std::fmod(Degrees, 360.0);
    if (A > 180.0) A -= 360.0;
    if (A <= -180.0) A += 360.0;
    return A;
}

class FPropBuilder
{
public:
    FPropBuilder(const FMapDescription& InMap, const FHullLayout& Hulls) : Map(InMap)
    {
        for (const char* Name : PatternNames) Set.Patterns.emplace_back(Name);
        for (const FHullPlacement& Placement : Hulls.Map.Placements)
            if (!Placement.Owner.empty())
                Owned[Placement.Owner].push_back(
                    {Placement.Translation, WorldBox(Hulls.Map.Shapes[size_t(Placement.Shape)], Placement)});
    }

    FPropSet Build()
    {
        for (const FTown& Town : Map.Towns)
        {
            int32_t WallNumber = 0;
            for (const FBuilding& Building : Town.Buildings)
                for (const FKitPiece& Piece : Building.Pieces) AddPiece(Town, Building, Piece, WallNumber);
            for (size_t I = 0; I < Town.Props.size(); ++I) AddTownProp(Town.Level, Town.Props[I], int32_t(I));
            for (const FProp& Prop : Town.FloorProps)
                Add(Town.Level, Prop.Actor, Prop.Parts.front(), Prop.Yaw, EPropKind::Other,
                    PropDestroyOnPlacement | PropUseCentroid, {}, -1, false, 0);
        }
        for (const FLevelCopy& Copy : Map.LevelCopies)
            for (const FProp& Prop : Copy.Props)
                Add(Copy.Level, Prop.Actor, Prop.Parts.front(), Prop.Yaw, EPropKind::Other, PropDestroyOnPlacement, {},
                    -1, true, Copy.InstanceId);
        AddScatter(Map.Trees, true);
        AddScatter(Map.Rocks, false);
        AddScatter(Map.Island.Trees, true);
        AddScatter(Map.Island.Rocks, false);
        // Landforms are map actors but not building actors: the server drops
        // hits on them.
        for (const FLandform& Form : Map.Landforms)
            Add("/Game/Vorel/Maps/Landforms", Form.Actor, Form.Centre, Form.Yaw, EPropKind::Other, PropNotBuildingActor,
                {}, -1, false, 0);
        for (const FWallRow& Wall : Map.Walls.Rows)
            if (!Wall.bTown) AddMapWall(Wall);
        Check();
        return std::move(Set);
    }

private:
    struct FOwned
    {
        FMapVec Translation;
        FBox Box;
    };

    int32_t PackageOf(const std::string& Package)
    {
        const auto [Found, bAdded] = PackageIndex.try_emplace(Package, int32_t(Set.Packages.size()));
        if (bAdded) Set.Packages.push_back(Package);
        return Found->second;
    }

    void AddPiece(const FTown& Town, const FBuilding& Building, const FKitPiece& Piece, int32_t& WallNumber)
    {
        EPropKind Kind = EPropKind::Wall;
        int32_t Pattern = int32_t(Piece.Shape);
        switch (Piece.Shape)
        {
        case EKitShape::Solid:
        case EKitShape::DoorC:
        case EKitShape::WindowC:
        case EKitShape::Half: Kind = EPropKind::Wall; break;
        case EKitShape::Pillar: Kind = EPropKind::Pillar; break;
        case EKitShape::Floor:
            Kind = EPropKind::Floor;
            if (Building.bFreeStanding) Pattern = BalconyPattern;
            break;
        case EKitShape::StairW: Kind = EPropKind::Stairs; break;
        case EKitShape::RoofC: Kind = EPropKind::Roof; break;
        }
        uint8_t Flags = 0;
        if (Kind == EPropKind::Wall && !Building.bFreeStanding)
        {
            // A few walls let player builds through; some of those block anyway.
            ++WallNumber;
            if (WallNumber % 23 == 0) Flags = PropDoNotBlock;
            if (WallNumber % 46 == 0) Flags = PropDoNotBlock | PropForceBlock;
        }
        const FHullShape Shape = KitPieceShape(Piece.Material, Piece.Level, Piece.Shape);
        const FMapVec Centroid = (Shape.Min + Shape.Max) * 0.5;
        Add(Town.Level, Piece.Actor, Piece.Pivot, double(Piece.Quarters) * 90.0, Kind, Flags, Centroid, Pattern, false,
            0);
    }

    void AddTownProp(const std::string& Level, const FProp& Prop, int32_t Number)
    {
        const std::string& KindName = Map.PropKinds[size_t(Prop.Kind)].Name;
        int32_t Name = -1;
        for (int32_t N = 0; N < 6; ++N)
            if (KindName == PropNames[N]) Name = N;
        EPropKind Kind = EPropKind::Other;
        uint8_t Flags = 0;
        FMapVec Centroid;
        switch (Name)
        {
        case Crate:
        case Barrel:
        case Bench: Flags = PropDestroyOnPlacement; break;
        case Fence:
            Kind = EPropKind::PropWall;
            Flags = PropDoNotBlock;
            break;
        case Car: Flags = PropDoNotBlock | PropForceBlock; break;
        case Dumpster:
            Flags = PropUseCentroid;
            Centroid = {0.0, 0.0, 20.0};
            break;
        default: break;
        }
        if (Number % 9 == 4 && KindName != HydrantKindName) Flags |= PropNoHarvest;
        Add(Level, Prop.Actor, Prop.Parts.front(), Prop.Yaw, Kind, Flags, Centroid, -1, false, 0);
    }

    void AddScatter(const std::vector<FScatter>& Items, bool bTrees)
    {
        for (size_t I = 0; I < Items.size(); ++I)
        {
            uint8_t Flags = 0;
            if (bTrees && I % 5 == 2) Flags = PropDoNotBlock;
            if (bTrees && I % 10 == 7) Flags = PropDoNotBlock | PropForceBlock;
            if (!bTrees && I % 4 == 1) Flags = PropNoHarvest;
            Add(Items[I].Level, Items[I].Actor, Items[I].Location, Items[I].Yaw, EPropKind::Other, Flags, {}, -1, false, 0);
        }
    }

    void Add(const std::string& Level, const std::string& Actor, const FMapVec& Pivot, double Yaw, EPropKind Kind,
             uint8_t Flags, const FMapVec& Centroid, int32_t Pattern, bool bInstance, uint32_t InstanceId)
    {
        FPropRecord Record;
        Record.Package = PackageOf(Level);
        Record.Location = Pivot;
        Record.Yaw = NormalizedYaw(Yaw);
        Record.Kind = Kind;
        Record.Flags = Flags;
        Record.CentroidOffset = Centroid;
        Record.Pattern = Pattern;
        Record.Name = Actor;
        Record.bHasInstance = bInstance;
        Record.InstanceId = InstanceId;
        FBox Box;
        if (const auto Found = Owned.find(Level + "\t" + Actor); Found != Owned.end())
            for (const FOwned& Part : Found->second)
            {
                const FMapVec D = Part.Translation - Pivot;
                if (D.Dot(D) < 1500.0 * 1500.0) Box.Add(Part.Box);
            }
        if (Box.Empty())
        {
            if ((Flags & PropNotBuildingActor) == 0)
                throw std::logic_error("map bakes: prop '" + Level + "." + Actor + "' has no hull instance near it");
            Box.Add(Pivot);
        }
        Record.RadiusXY = std::max({Pivot.X - Box.Min.X, Box.Max.X - Pivot.X, Pivot.Y - Box.Min.Y, Box.Max.Y - Pivot.Y});
        Record.CenterZ = (Box.Min.Z + Box.Max.Z) * 0.5 - Pivot.Z;
        Record.HalfZ = (Box.Max.Z - Box.Min.Z) * 0.5;
        Set.Records.push_back(std::move(Record));
    }

    // A placed map wall outside the towns: a prop of its level (of one
    // streamed copy of it when the level holds the name more than once), as
    // long and high as a kit wall times its scale. It has no hull: only its
    // door leaf, where its class has one, stands in the collision world.
    void AddMapWall(const FWallRow& Wall)
    {
        FPropRecord Record;
        Record.Package = PackageOf(Map.Walls.Levels[size_t(Wall.Level)].Package);
        Record.Location = {Wall.X, Wall.Y, Wall.Z};
        Record.Yaw = NormalizedYaw(Wall.Yaw);
        Record.Kind = EPropKind::Wall;
        Record.Name = Wall.Name;
        Record.bHasInstance = Wall.bInstanced;
        Record.InstanceId = Wall.Instance;
        Record.RadiusXY = std::max(KitCell / 2.0 * std::fabs(Wall.Scale[0]), 12.0 * std::fabs(Wall.Scale[1]));
        Record.CenterZ = KitStorey / 2.0 * Wall.Scale[2];
        Record.HalfZ = KitStorey / 2.0 * Wall.Scale[2];
        Set.Records.push_back(std::move(Record));
    }

    // The rules the server's map structures rely on.
    void Check() const
    {
        std::set<std::tuple<int32_t, uint32_t, std::string>> Seen;
        for (const FPropRecord& Record : Set.Records)
        {
            if (!Seen.insert({Record.Package, Record.InstanceId, Record.Name}).second)
                throw std::logic_error("map bakes: prop '" + Record.Name + "' twice in " +
                                       Set.Packages[size_t(Record.Package)]);
            if (Record.Pattern >= int32_t(Set.Patterns.size()))
                throw std::logic_error("map bakes: prop '" + Record.Name + "' names no pattern");
        }
    }

    const FMapDescription& Map;
    FPropSet Set;
    std::map<std::string, int32_t> PackageIndex;
    std::map<std::string, std::vector<FOwned>> Owned;
};
} // namespace

FPropSet LayOutProps(const FMapDescription& Map, const FHullLayout& Hulls) { return FPropBuilder(Map, Hulls).Build(); }

FTransformSet LayOutTransforms(const FPropSet& Props, const FTerrainLayout& Terrain)
{
    FTransformSet Set;
    Set.Packages = Props.Packages;
    for (const FPropRecord& Record : Props.Records)
    {
        if ((Record.Flags & PropNotBuildingActor) != 0) continue;
        FComponentPlacement Placement;
        Placement.Package = Record.Package;
        Placement.Translation = Record.Location;
        Placement.Rotation = FMapQuat::Yaw(Record.Yaw);
        Placement.Name = Record.Name + ".StaticMeshComponent0";
        Set.Placements.push_back(std::move(Placement));
    }
    const int32_t Landscape = int32_t(Set.Packages.size());
    Set.Packages.emplace_back("/Game/Vorel/Maps/Landscape");
    for (size_t I = 0; I < Terrain.Landscape.size(); ++I)
    {
        const FLandscapeComponent& Component = Terrain.Landscape[I];
        FComponentPlacement Placement;
        Placement.Package = Landscape;
        Placement.Translation = Component.Location;
        Placement.Rotation = Component.Rotation;
        Placement.Scale = Component.Scale;
        Placement.Name = "LandscapeStreamingProxy_" + std::to_string(I) + ".CollisionComponent";
        Set.Placements.push_back(std::move(Placement));
    }
    return Set;
}

namespace
{
void PutString(FBakeBytes& Out, const std::string& Text)
{
    Out.Int32(int32_t(Text.size()));
    for (const char C : Text) Out.Raw8(uint8_t(C));
}
} // namespace

FBakeBytes PropBake(const FPropSet& Set)
{
    FBakeBytes Out;
    Out.Magic("THMP");
    Out.Int32(7);
    Out.Int32(int32_t(Set.Packages.size()));
    for (const std::string& Package : Set.Packages) PutString(Out, Package);
    Out.Int32(int32_t(Set.Patterns.size()));
    for (const std::string& Pattern : Set.Patterns) PutString(Out, Pattern);
    Out.Int32(int32_t(Set.Records.size()));
    for (const FPropRecord& R : Set.Records)
    {
        Out.Int32(R.Package);
        Out.Float(R.Location.X);
        Out.Float(R.Location.Y);
        Out.Float(R.Location.Z);
        Out.Float(R.RadiusXY);
        Out.Float(R.CenterZ);
        Out.Float(R.HalfZ);
        Out.Float(R.Yaw);
        Out.Raw8(uint8_t(R.Kind));
        Out.Raw8(R.Flags);
        Out.Float(R.CentroidOffset.X);
        Out.Float(R.CentroidOffset.Y);
        Out.Float(R.CentroidOffset.Z);
        Out.Int32(R.Pattern);
        PutString(Out, R.Name);
        Out.Raw8(R.bHasInstance ? 1 : 0);
        Out.Int32(int32_t(R.InstanceId));
    }
    return Out;
}

FBakeBytes TransformBake(const FTransformSet& Set)
{
    FBakeBytes Out;
    Out.Magic("THMT");
    Out.Int32(1);
    Out.Int32(int32_t(Set.Packages.size()));
    for (const std::string& Package : Set.Packages) PutString(Out, Package);
    Out.Int32(int32_t(Set.Placements.size()));
    for (const FComponentPlacement& P : Set.Placements)
    {
        Out.Int32(P.Package);
        for (const double V : {P.Translation.X, P.Translation.Y, P.Translation.Z, P.Rotation.X, P.Rotation.Y,
                               P.Rotation.Z, P.Rotation.W, P.Scale.X, P.Scale.Y, P.Scale.Z})
            Out.Float(V);
        PutString(Out, P.Name);
    }
    return Out;
}

} // namespace vorel::mapgen
