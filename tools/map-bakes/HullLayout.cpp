#include "HullLayout.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace vorel::mapgen
{

namespace
{
// Fills Min and Max from the hulls' corners and the exact elements.
void FitBounds(FHullShape& Shape)
{
    FMapVec Lo{1e300, 1e300, 1e300};
    FMapVec Hi{-1e300, -1e300, -1e300};
    const auto Grow = [&](const FMapVec& P, double R) {
        Lo = {std::min(Lo.X, P.X - R), std::min(Lo.Y, P.Y - R), std::min(Lo.Z, P.Z - R)};
        Hi = {std::max(Hi.X, P.X + R), std::max(Hi.Y, P.Y + R), std::max(Hi.Z, P.Z + R)};
    };
    for (const FMapHull& Hull : Shape.Hulls)
    {
        const std::vector<FMapVec> Corners = Hull.Corners();
        // Every hull a bake carries is a real body.
        if (Corners.size() < 4 || Hull.Planes.size() < 4)
            throw std::logic_error("map bakes: shape '" + Shape.Key + "' has a hull that encloses nothing");
        for (const FMapVec& Corner : Corners) Grow(Corner, 0.0);
    }
    for (const auto& S : Shape.Spheres) Grow({S[0], S[1], S[2]}, S[3]);
    for (const auto& C : Shape.Capsules)
    {
        Grow({C[0], C[1], C[2]}, C[6]);
        Grow({C[3], C[4], C[5]}, C[6]);
    }
    Shape.Min = Lo;
    Shape.Max = Hi;
}

// A plane through three points, its normal pointing away from Inside.
FMapPlane PlaneThrough(const FMapVec& A, const FMapVec& B, const FMapVec& C, const FMapVec& Inside)
{
    FMapVec N = (B - A).Cross(C - A).Normalized();
    if (N.Dot(Inside - A) > 0.0) N = N * -1.0;
    return {N, N.Dot(A)};
}

// An upright prism of eight sides around Z (barrels).
FMapHull Octagon(const FMapVec& Half)
{
    FMapHull Hull;
    for (int32_t Side = 0; Side < 8; ++Side)
    {
        const double Angle = double(Side) * MapMath::Pi / 4.0;
        const FMapVec N{MapMath::Cos(Angle), MapMath::Sin(Angle), 0.0};
        const FMapVec Scaled{N.X * Half.X, N.Y * Half.Y, 0.0};
        Hull.Planes.push_back({N, Scaled.Length()});
    }
    Hull.Planes.push_back({{0, 0, 1}, Half.Z});
    Hull.Planes.push_back({{0, 0, -1}, Half.Z});
    return Hull;
}

class FHullCatalogue
{
public:
    explicit FHullCatalogue(FHullSet& InSet) : Set(InSet) {}

    int32_t Add(FHullShape Shape)
    {
        FitBounds(Shape);
        const auto [Found, bAdded] = Index.try_emplace(Shape.Key, int32_t(Set.Shapes.size()));
        if (!bAdded) throw std::logic_error("map bakes: shape '" + Shape.Key + "' added twice");
        Set.Shapes.push_back(std::move(Shape));
        return Found->second;
    }
    int32_t Of(const std::string& Key) const { return Index.at(Key); }

    void Place(int32_t Shape, const FMapVec& Translation, const FMapQuat& Rotation, const FMapVec& Scale,
               std::string Owner, bool bBuildingActor)
    {
        Set.Placements.push_back({Shape, Translation, Rotation, Scale, std::move(Owner), bBuildingActor});
    }

private:
    FHullSet& Set;
    std::map<std::string, int32_t> Index;
};

std::string TreeKey(int32_t Kind) { return "tree " + std::to_string(Kind); }
std::string RockKey(int32_t Kind) { return "rock " + std::to_string(Kind); }
std::string PropKey(int32_t Kind) { return "prop " + std::to_string(Kind); }

FHullShape TreeShape(const FTreeKind& Kind, int32_t Index)
{
    FHullShape Shape;
    Shape.Key = TreeKey(Index);
    if (Kind.TrunkHeight > 0.0)
        Shape.Capsules.push_back({0.0, 0.0, Kind.TrunkRadius, 0.0, 0.0, Kind.TrunkHeight, Kind.TrunkRadius});
    for (const auto& [Height, Radius] : Kind.Canopy) Shape.Spheres.push_back({0.0, 0.0, Height, Radius});
    return Shape;
}

FHullShape RockShape(const FRockKind& Kind, int32_t Index)
{
    FHullShape Shape;
    Shape.Key = RockKey(Index);
    for (const std::vector<FMapPlane>& Planes : Kind.Hulls)
    {
        FMapHull Hull;
        Hull.Planes = Planes;
        Shape.Hulls.push_back(std::move(Hull));
    }
    return Shape;
}

FHullShape PropShape(const FPropKind& Kind, int32_t Index)
{
    FHullShape Shape;
    Shape.Key = PropKey(Index);
    const FMapVec& H = Kind.HalfExtents;
    if (Kind.bOctagonal)
        Shape.Hulls.push_back(Octagon(H));
    else if (Kind.Name == "Car")
    {
        // A body and a cabin.
        Shape.Hulls.push_back(FMapHull::Box({-H.X, -H.Y, -H.Z}, {H.X, H.Y, H.Z * 0.2}));
        Shape.Hulls.push_back(FMapHull::Box({-H.X * 0.5, -H.Y * 0.9, H.Z * 0.2}, {H.X * 0.4, H.Y * 0.9, H.Z}));
    }
    else
        Shape.Hulls.push_back(FMapHull::Box({-H.X, -H.Y, -H.Z}, {H.X, H.Y, H.Z}));
    return Shape;
}

// A flat box over a town: a shadow proxy.
FHullShape ShadowProxyShape(const FTown& Town)
{
    FHullShape Shape;
    Shape.Key = "shadow proxy " + Town.Name;
    Shape.Hulls.push_back(FMapHull::Box({-Town.Radius, -Town.Radius, -20.0}, {Town.Radius, Town.Radius, 20.0}));
    return Shape;
}

FHullShape LandformShape(const FLandform& Form, int32_t Index)
{
    FHullShape Shape;
    Shape.Key = "landform " + std::to_string(Index);
    const FMapVec& H = Form.HalfExtents;
    Shape.Hulls.push_back(FMapHull::Box({-H.X, -H.Y, -H.Z}, {H.X, H.Y, H.Z}));
    return Shape;
}

void LayOutHub(const FMapDescription& Map, FHullSet& Set)
{
    FHullCatalogue Hub(Set);
    const FHubArea& Area = Map.Hub;
    FHullShape Plaza;
    Plaza.Key = "hub plaza";
    Plaza.Hulls.push_back(FMapHull::Box({-Area.HalfSize, -Area.HalfSize, -200.0}, {Area.HalfSize, Area.HalfSize, 0.0}));
    const int32_t PlazaShape = Hub.Add(std::move(Plaza));
    FHullShape Plot;
    Plot.Key = "hub plot";
    // Down to the plaza from the highest portal's pad.
    Plot.Hulls.push_back(FMapHull::Box({-700.0, -700.0, -600.0}, {700.0, 700.0, 0.0}));
    const int32_t PlotShape = Hub.Add(std::move(Plot));
    FHullShape Arch;
    Arch.Key = "hub arch";
    Arch.Hulls.push_back(FMapHull::Box({-300.0, -60.0, 0.0}, {-180.0, 60.0, 700.0}));
    Arch.Hulls.push_back(FMapHull::Box({180.0, -60.0, 0.0}, {300.0, 60.0, 700.0}));
    Arch.Hulls.push_back(FMapHull::Box({-300.0, -60.0, 700.0}, {300.0, 60.0, 820.0}));
    const int32_t ArchShape = Hub.Add(std::move(Arch));

    Hub.Place(PlazaShape, Area.Origin, {}, {1, 1, 1}, "", false);
    for (const FMapVec& P : Area.Plots) Hub.Place(PlotShape, P, {}, {1, 1, 1}, "", false);
    for (size_t A = 0; A < Area.Arches.size(); ++A)
        Hub.Place(ArchShape, Area.Arches[A], FMapQuat::Yaw(double(A) * 45.0), {1, 1, 1}, "", false);
}
} // namespace

std::vector<FMapHull> KitPieceParts(EKitMaterial, int32_t Level, EKitShape Kind)
{
    std::vector<FMapHull> Parts;
    const double T = Level == 1 ? 12.0 : 18.0;
    const double W = KitCell / 2.0;
    const double H = KitStorey;
    const auto Box = [&](double X0, double Y0, double Z0, double X1, double Y1, double Z1) {
        Parts.push_back(FMapHull::Box({X0, Y0, Z0}, {X1, Y1, Z1}));
    };
    switch (Kind)
    {
    case EKitShape::Solid: Box(-W, -T, 0, W, T, H); break;
    case EKitShape::Half: Box(-W, -T, 0, W, T, H / 2.0); break;
    case EKitShape::DoorC:
        Box(-W, -T, 0, -64, T, H);
        Box(64, -T, 0, W, T, H);
        Box(-64, -T, 256, 64, T, H);
        break;
    case EKitShape::WindowC:
        Box(-W, -T, 0, -96, T, H);
        Box(96, -T, 0, W, T, H);
        Box(-96, -T, 0, 96, T, 160);
        Box(-96, -T, 288, 96, T, H);
        break;
    case EKitShape::Pillar: Box(-24, -24, 0, 24, 24, H); break;
    case EKitShape::Floor: Box(-W, 0, -2.0 * T, W, KitCell, 0); break;
    case EKitShape::StairW:
    {
        // A ramp rising along +Y from the floor to the next storey.
        FMapHull Ramp;
        const FMapVec Inside{0.0, KitCell * 0.75, H * 0.25};
        Ramp.Planes.push_back({{0, 0, -1}, 0.0});
        Ramp.Planes.push_back({{0, 1, 0}, KitCell});
        Ramp.Planes.push_back({{1, 0, 0}, W});
        Ramp.Planes.push_back({{-1, 0, 0}, W});
        Ramp.Planes.push_back(PlaneThrough({-W, 0, 0}, {W, 0, 0}, {W, KitCell, H}, Inside));
        Parts.push_back(std::move(Ramp));
        break;
    }
    case EKitShape::RoofC:
    {
        // A sloped slab from the eave at Y = 0 up to the ridge at Y = 512.
        FMapHull Slab;
        const FMapVec Slope = FMapVec{0.0, -H, KitCell}.Normalized();
        Slab.Planes.push_back({Slope, T});
        Slab.Planes.push_back({Slope * -1.0, T});
        Slab.Planes.push_back({{0, 1, 0}, KitCell});
        Slab.Planes.push_back({{0, -1, 0}, 0.0});
        Slab.Planes.push_back({{1, 0, 0}, W});
        Slab.Planes.push_back({{-1, 0, 0}, W});
        Parts.push_back(std::move(Slab));
        break;
    }
    }
    return Parts;
}

FHullShape KitPieceShape(EKitMaterial Material, int32_t Level, EKitShape Kind)
{
    FHullShape Shape;
    Shape.Key = "kit " + KitClassName(Material, Level, Kind);
    if (Kind == EKitShape::WindowC)
    {
        // A convex hull closes an opening: the window wall's hull is the
        // whole wall, and only its render triangles leave the window open.
        const double T = Level == 1 ? 12.0 : 18.0;
        Shape.Hulls.push_back(FMapHull::Box({-KitCell / 2.0, -T, 0.0}, {KitCell / 2.0, T, KitStorey}));
    }
    else
        Shape.Hulls = KitPieceParts(Material, Level, Kind);
    return Shape;
}

FHullLayout LayOutHulls(const FMapDescription& Map)
{
    FHullLayout Layout;
    FHullCatalogue Catalogue(Layout.Map);

    // The catalogue first, in a fixed order: the kit, then each kind.
    for (int32_t M = 0; M < KitMaterialCount; ++M)
        for (int32_t L = 1; L <= KitLevels; ++L)
            for (int32_t S = 0; S < KitShapeCount; ++S)
                Catalogue.Add(KitPieceShape(EKitMaterial(M), L, EKitShape(S)));
    for (size_t K = 0; K < Map.TreeKinds.size(); ++K) Catalogue.Add(TreeShape(Map.TreeKinds[K], int32_t(K)));
    for (size_t K = 0; K < Map.RockKinds.size(); ++K) Catalogue.Add(RockShape(Map.RockKinds[K], int32_t(K)));
    for (size_t K = 0; K < Map.PropKinds.size(); ++K) Catalogue.Add(PropShape(Map.PropKinds[K], int32_t(K)));
    for (const FTown& Town : Map.Towns)
        if (Town.bShadowProxy) Catalogue.Add(ShadowProxyShape(Town));
    for (size_t L = 0; L < Map.Landforms.size(); ++L) Catalogue.Add(LandformShape(Map.Landforms[L], int32_t(L)));
    // The small map's floor of the fiend zone, which its lattice does not reach.
    const bool bClearingSlab = Map.Size == EMapSize::Small && Map.Clearing.Radius > 0.0;
    if (bClearingSlab)
    {
        FHullShape Slab;
        Slab.Key = "clearing slab";
        const FMapVec& H = Map.Clearing.SlabHalfExtents;
        Slab.Hulls.push_back(FMapHull::Box({-H.X, -H.Y, -2.0 * H.Z}, {H.X, H.Y, 0.0}));
        Catalogue.Add(std::move(Slab));
    }

    const FMapVec One{1.0, 1.0, 1.0};
    for (const FTown& Town : Map.Towns)
    {
        for (const FBuilding& Building : Town.Buildings)
            for (const FKitPiece& Piece : Building.Pieces)
                Catalogue.Place(Catalogue.Of("kit " + KitClassName(Piece.Material, Piece.Level, Piece.Shape)), Piece.Pivot,
                                FMapQuat::Quarter(Piece.Quarters), One, Town.Level + "\t" + Piece.Actor, true);
        for (const std::vector<FProp>* Props : {&Town.Props, &Town.FloorProps})
            for (const FProp& Prop : *Props)
                for (const FMapVec& Part : Prop.Parts)
                    Catalogue.Place(Catalogue.Of(PropKey(Prop.Kind)), Part, FMapQuat::Yaw(Prop.Yaw), One,
                                    Town.Level + "\t" + Prop.Actor, false);
        if (Town.bShadowProxy)
            Catalogue.Place(Catalogue.Of("shadow proxy " + Town.Name), {Town.Centre.X, Town.Centre.Y, Town.BaseZ + 1400.0},
                            {}, One, Town.Level + "\t" + Town.Name + "_ShadowProxy", true);
    }
    for (const FLevelCopy& Copy : Map.LevelCopies)
        for (const FProp& Prop : Copy.Props)
            for (const FMapVec& Part : Prop.Parts)
                Catalogue.Place(Catalogue.Of(PropKey(Prop.Kind)), Part, FMapQuat::Yaw(Prop.Yaw), One,
                                Copy.Level + "\t" + Prop.Actor, false);
    const auto PlaceScatter = [&](const std::vector<FScatter>& Items, bool bTrees) {
        for (const FScatter& Item : Items)
            Catalogue.Place(Catalogue.Of(bTrees ? TreeKey(Item.Kind) : RockKey(Item.Kind)), Item.Location,
                            FMapQuat::Yaw(Item.Yaw), Item.Scale, Item.Level + "\t" + Item.Actor, false);
    };
    PlaceScatter(Map.Trees, true);
    PlaceScatter(Map.Rocks, false);
    PlaceScatter(Map.Island.Trees, true);
    PlaceScatter(Map.Island.Rocks, false);
    for (size_t L = 0; L < Map.Landforms.size(); ++L)
    {
        const FLandform& Form = Map.Landforms[L];
        Catalogue.Place(Catalogue.Of("landform " + std::to_string(L)), Form.Centre, FMapQuat::Yaw(Form.Yaw), One,
                        "/Game/Vorel/Maps/Landforms\t" + Form.Actor, false);
    }
    if (bClearingSlab)
        Catalogue.Place(Catalogue.Of("clearing slab"), Map.Clearing.SlabCentre, {}, One,
                        "/Game/Vorel/Maps/Clearings\tRaruvoZiv_Floor", false);

    LayOutHub(Map, Layout.Hub);
    return Layout;
}

} // namespace vorel::mapgen
