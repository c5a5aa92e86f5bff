#include "MapDescription.h"

#include "MapRandom.h"

#include "Data/WarmupStartPoints.h"
#include "Game/Creative/CreativePlotRows.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

namespace vorel::mapgen
{

namespace
{
constexpr uint64_t MapSeed = 0x564F52454C4D4150ull; // "VORELMAP"
constexpr double SeaFloor = MapSeaFloor;
constexpr double TownBlend = 2500.0;
constexpr double LakeBlend = 1500.0;
constexpr double IslandShore = 3000.0;
// The island's ground lies this far under each start point.
constexpr double StartPointClearance = 100.0;
constexpr double StartPointReach = 300.0;

// How much of everything a map holds.
struct FMapCounts
{
    int32_t Towns;
    int32_t BuildingsMin;
    int32_t BuildingsMax;
    int32_t PropsPerTown;
    int32_t ShadowProxyTowns;
    int32_t Trees;
    int32_t Rocks;
    int32_t TreeSizes;
    int32_t RockKinds;
    int32_t PropSizes;
    int32_t Landforms;
    int32_t Lakes;
    int32_t BigLakes;
    int32_t CliffKinds;
    int32_t Cliffs;
    int32_t IslandTrees;
    int32_t IslandRocks;
    int32_t HubPlots;
    // Features are spread this far around the centre (the land's radius).
    double Spread;
};

// About 1,024 shapes placed about 88,000 times over the drop square.
constexpr FMapCounts FullCounts{48, 14, 26, 160, 7, 40947, 24000, 12, 737, 22, 4, 16, 2, 8, 24, 300, 150, 12, 104000.0};
// A few of each near the centre.
constexpr FMapCounts SmallCounts{1, 3, 3, 6, 1, 12, 10, 1, 4, 1, 1, 1, 0, 1, 1, 3, 2, 2, 9000.0};

const char* const TownFirst[] = {"Ash",  "Bram", "Cor",  "Dun", "Eld", "Fen", "Gar",  "Hol",
                                 "Ivel", "Kel",  "Lor",  "Mar", "Nor", "Oak", "Pell", "Quen",
                                 "Rav",  "Sel",  "Tor",  "Ulm", "Vey", "Wick", "Yar",  "Zel"};
const char* const TownLast[] = {"ford", "mere", "ton", "wick", "dale", "holm", "by", "stead"};

const char* const TreeSpecies[] = {"Pine", "Oak", "Birch", "Spruce", "Willow", "Maple", "Shrub", "Bush"};
const char* const RockNames[] = {"Boulder", "Slab", "Spire", "Outcrop"};
const char* const PropNames[] = {"Crate", "Barrel", "Fence", "Car", "Dumpster", "Bench"};
constexpr int32_t PropFence = 2;

double Hash01(int64_t X, int64_t Y, uint64_t Salt)
{
    FMapRandom Random(uint64_t(X) * 0x9E3779B97F4A7C15ull ^ uint64_t(Y) * 0xC2B2AE3D27D4EB4Full ^ Salt);
    return Random.Unit();
}

// Value noise: hashed lattice values, smoothly interpolated, in [0, 1).
double ValueNoise(double X, double Y, double Wavelength, uint64_t Salt)
{
    const double GX = X / Wavelength;
    const double GY = Y / Wavelength;
    const double FX = std::floor(GX);
    const double FY = std::floor(GY);
    const int64_t IX = int64_t(FX);
    const int64_t IY = int64_t(FY);
    const double TX = MapMath::SmoothStep(0.0, 1.0, GX - FX);
    const double TY = MapMath::SmoothStep(0.0, 1.0, GY - FY);
    const double A = MapMath::Lerp(Hash01(IX, IY, Salt), Hash01(IX + 1, IY, Salt), TX);
    const double B = MapMath::Lerp(Hash01(IX, IY + 1, Salt), Hash01(IX + 1, IY + 1, Salt), TX);
    return MapMath::Lerp(A, B, TY);
}

double Distance2D(double AX, double AY, double BX, double BY)
{
    const double DX = AX - BX;
    const double DY = AY - BY;
    return std::sqrt(DX * DX + DY * DY);
}

std::string TwoDigits(int32_t Value) { return (Value < 10 ? "0" : "") + std::to_string(Value); }

// A point of the land uniformly within Radius of the centre.
FMapVec PointWithin(FMapRandom& Random, const FMapVec& Centre, double Radius)
{
    for (;;)
    {
        const double X = Random.Range(-1.0, 1.0);
        const double Y = Random.Range(-1.0, 1.0);
        if (X * X + Y * Y <= 1.0) return {Centre.X + X * Radius, Centre.Y + Y * Radius, 0.0};
    }
}

FMapVec RandomUnit(FMapRandom& Random)
{
    for (;;)
    {
        const FMapVec V{Random.Range(-1.0, 1.0), Random.Range(-1.0, 1.0), Random.Range(-1.0, 1.0)};
        const double L2 = V.Dot(V);
        if (L2 > 0.01 && L2 <= 1.0) return V * (1.0 / std::sqrt(L2));
    }
}

class FMapBuilder
{
public:
    FMapBuilder(EMapSize Size) : Counts(Size == EMapSize::Full ? FullCounts : SmallCounts)
    {
        Map.Size = Size;
        Map.Seed = MapSeed;
    }

    FMapDescription Build()
    {
        DescribeKinds();
        DescribeClearing();
        DescribeIsland();
        DescribeLandforms();
        DescribeLakes();
        DescribeTowns();
        if (!bBalconyPlaced) throw std::logic_error("map bakes: no town has a free cell for the balcony");
        if (Map.Size == EMapSize::Full) NameTownWalls();
        for (FTown& Town : Map.Towns) PutOnPlayerGrid(Town);
        DescribeLevelCopies();
        DescribeContainers();
        DescribeCliffs();
        DescribeLootSpots();
        DescribeForaging();
        DescribeScatter();
        DescribeHub();
        DescribeTerrain();
        // The compiled-in wall set knows the small map's town walls too.
        if (Map.Size == EMapSize::Full) Map.Walls = DescribeMapWalls(Map, DescribeMap(EMapSize::Small).Towns);
        return std::move(Map);
    }

private:
    // A kit floor's pivot is the middle of its south edge, as a player
    // floor's is, and the players' cells are centred on multiples of 512, so
    // their floors' pivots lie half a cell south of those. Each town, laid
    // out on the multiples, moves half a cell south with all it holds, so
    // that every kit piece stands where a player piece of its kind would.
    // After all towns are laid out, so that no town moves another.
    static void PutOnPlayerGrid(FTown& Town)
    {
        const FMapVec South{0.0, -KitCell / 2.0, 0.0};
        Town.Centre = Town.Centre + South;
        for (FBuilding& Building : Town.Buildings)
        {
            Building.Origin = Building.Origin + South;
            for (FKitPiece& Piece : Building.Pieces) Piece.Pivot = Piece.Pivot + South;
        }
        for (std::vector<FProp>* Props : {&Town.Props, &Town.FloorProps})
            for (FProp& Prop : *Props)
                for (FMapVec& Part : Prop.Parts) Part = Part + South;
    }

    // 835 chests and 924 ammo boxes, dealt to the towns in turn, each at a
    // random spot of its town. A few chests look like ammo boxes by name (an
    // old crate model reused), which only the table tells apart.
    void DescribeContainers()
    {
        constexpr int32_t Chests = 835;
        constexpr int32_t AmmoBoxes = 924;
        constexpr int32_t CrateChestEvery = 97;
        if (Map.Towns.empty()) return;
        FMapRandom Random(Map.Seed, "containers");
        for (int32_t Index = 0; Index < Chests + AmmoBoxes; ++Index)
        {
            const bool bChest = Index < Chests;
            const int32_t Number = bChest ? Index + 1 : Index - Chests + 1;
            const FTown& Town = Map.Towns[size_t(Index) % Map.Towns.size()];
            FPlacedContainer Container;
            Container.Level = TownLevelName(Town.Name);
            Container.Kind = bChest ? 'C' : 'A';
            const char* Stem = !bChest ? "Tiered_Ammo_Box_Vorel_C_"
                               : Number % CrateChestEvery == 0 ? "Crate_AmmoBox_Chest_Vorel_C_"
                                                               : "Tiered_Chest_Vorel_C_";
            Container.Actor = Stem + std::to_string(Number);
            const double Angle = Random.Range(0.0, 2.0 * MapMath::Pi);
            const double Distance = Random.Range(0.0, Town.Radius);
            Container.Location = FMapVec{Town.Centre.X + MapMath::Cos(Angle) * Distance, Town.Centre.Y + MapMath::Sin(Angle) * Distance,
                                         Town.BaseZ};
            Map.Containers.push_back(std::move(Container));
        }
    }

    // The floor-loot points: most on the storey floors of the towns'
    // buildings and on the towns' ground, the rest on open land above the
    // sea, all in whole units, with 26 later points repeating earlier ones.
    // Then the vending machines (in the towns) and the campfires (on open
    // land, two names used twice in different places).
    void DescribeLootSpots()
    {
        constexpr int32_t Points = 2895;
        constexpr int32_t Repeats = 26;
        constexpr int32_t Machines = 59;
        constexpr int32_t Campfires = 52;
        // The ranges the points keep to.
        constexpr double MinX = -143568.0, MaxX = 146716.0;
        constexpr double MinY = -139744.0, MaxY = 93696.0;
        constexpr double MinZ = -3451.0, MaxZ = 13452.0;
        const auto Whole = [&](const FMapVec& P) {
            return FMapVec{std::clamp(std::round(P.X), MinX, MaxX), std::clamp(std::round(P.Y), MinY, MaxY),
                           std::clamp(std::round(P.Z), MinZ, MaxZ)};
        };
        const auto OpenLand = [&](FMapRandom& Random) {
            for (int32_t Try = 0;; ++Try)
            {
                FMapVec P = PointWithin(Random, Map.Centre, Counts.Spread);
                P.Z = Map.GroundHeight(P.X, P.Y);
                if (P.Z > 0.0 || Try > 64) return P;
            }
        };
        FMapRandom Random(Map.Seed, "floor loot");
        std::vector<const FBuilding*> Buildings;
        for (const FTown& Town : Map.Towns)
            for (const FBuilding& Building : Town.Buildings) Buildings.push_back(&Building);
        while (int32_t(Map.FloorLoot.size()) < Points - Repeats)
        {
            const double Roll = Random.Unit();
            FMapVec P;
            if (Roll < 0.55 && !Buildings.empty())
            {
                const FBuilding& Building = *Buildings[size_t(Random.Below(int32_t(Buildings.size())))];
                const int32_t CellX = Random.Below(Building.CellsX);
                const int32_t CellY = Random.Below(Building.CellsY);
                const int32_t Storey = Random.Below(Building.Storeys);
                const double DX = Random.Range(-180.0, 180.0);
                const double DY = Random.Range(76.0, 436.0);
                P = FMapVec{Building.Origin.X + double(CellX) * KitCell + DX,
                            Building.Origin.Y + double(CellY) * KitCell + DY,
                            Building.Origin.Z + double(Storey) * KitStorey};
            }
            else if (Roll < 0.75 && !Map.Towns.empty())
            {
                const FTown& Town = Map.Towns[size_t(Random.Below(int32_t(Map.Towns.size())))];
                P = PointWithin(Random, Town.Centre, Town.Radius);
                P.Z = Map.GroundHeight(P.X, P.Y);
            }
            else
                P = OpenLand(Random);
            Map.FloorLoot.push_back(Whole(P));
        }
        for (int32_t Index = 0; Index < Repeats; ++Index)
        {
            const size_t Original = size_t(Random.Below(int32_t(Map.FloorLoot.size())));
            const size_t At = Original + 1 + size_t(Random.Below(int32_t(Map.FloorLoot.size() - Original)));
            const FMapVec Copy = Map.FloorLoot[Original];
            Map.FloorLoot.insert(Map.FloorLoot.begin() + std::ptrdiff_t(At), Copy);
        }

        FMapRandom Vending(Map.Seed, "vending machines");
        for (int32_t Index = 0; Index < Machines && !Map.Towns.empty(); ++Index)
        {
            const FTown& Town = Map.Towns[size_t(Index) % Map.Towns.size()];
            FMapVec P = PointWithin(Vending, Town.Centre, Town.Radius);
            P.Z = Map.GroundHeight(P.X, P.Y);
            Map.VendingMachines.push_back(
                FPlacedActor{Town.Level, "B_Orvane_VendingMachine_C_" + std::to_string(Index + 1), Whole(P)});
        }

        FMapRandom Fires(Map.Seed, "campfires");
        for (int32_t Index = 0; Index < Campfires && !Map.Towns.empty(); ++Index)
        {
            const FTown& Town = Map.Towns[size_t(Index) % Map.Towns.size()];
            // Two names come back in another level, as the map reuses a camp.
            const int32_t Number = Index >= Campfires - 2 ? Index - (Campfires - 2) + 1 : Index + 1;
            const std::string Actor =
                (Number % 2 == 0 ? "Orvane_Prop_Recreation_CampFire_C_" : "Campsite_Bonfire_Vorel_C_") +
                std::to_string(Number);
            Map.Campfires.push_back(FPlacedActor{Town.Level, Actor, Whole(OpenLand(Fires))});
        }
    }

    // The foraged-item spawners by biome, each group with the ring most of
    // its spawners use (a few use a wider or narrower one), the rows dealt
    // in a shuffled order so that every tick of the placement grows items
    // all over the map; mountain spawners stand on the highest of a few
    // spots. Then the coconut palms by class, each with a whole-degree yaw.
    void DescribeForaging()
    {
        struct FBiome
        {
            const char* Group;
            int32_t Count;
            double Inner, Outer;
            // Every Odd-th spawner takes the second ring instead.
            int32_t OddEvery;
            double OddInner, OddOuter;
        };
        static constexpr FBiome Biomes[] = {
            {"Loot_ForagedItem_Jungle", 63, 150.0, 400.0, 9, 200.0, 700.0},
            {"Loot_ForagedItem_Forest", 62, 500.0, 1500.0, 2, 500.0, 2000.0},
            {"Loot_ForagedItem_Grassland", 42, 300.0, 1200.0, 0, 0.0, 0.0},
            {"Loot_ForagedItem_Mountain", 37, 400.0, 1600.0, 0, 0.0, 0.0},
            {"Loot_ForagedItem_Arid", 14, 250.0, 1000.0, 0, 0.0, 0.0},
            {"Loot_ForagedItem_Farmland", 7, 200.0, 800.0, 0, 0.0, 0.0},
            {"Loot_ForagedItem_OrvaneRift", 3, 768.0, 3072.0, 0, 0.0, 0.0},
        };
        static constexpr const char* Queries[] = {"EQS_Foraged_Ring", "EQS_Foraged_Ring_Slope"};
        const auto Whole = [](const FMapVec& P) { return FMapVec{std::round(P.X), std::round(P.Y), std::round(P.Z)}; };
        const auto Land = [&](FMapRandom& Random) {
            for (int32_t Try = 0;; ++Try)
            {
                FMapVec P = PointWithin(Random, Map.Centre, Counts.Spread);
                P.Z = Map.GroundHeight(P.X, P.Y);
                if (P.Z > 0.0 || Try > 64) return P;
            }
        };
        FMapRandom Random(Map.Seed, "foraged spawners");
        for (const FBiome& Biome : Biomes)
            for (int32_t Index = 0; Index < Biome.Count; ++Index)
            {
                FMapVec P = Land(Random);
                if (std::string_view(Biome.Group) == "Loot_ForagedItem_Mountain")
                    for (int32_t Try = 0; Try < 6; ++Try)
                    {
                        const FMapVec Other = Land(Random);
                        if (Other.Z > P.Z) P = Other;
                    }
                const bool bOdd = Biome.OddEvery > 0 && Index % Biome.OddEvery == Biome.OddEvery - 1;
                const std::string_view Stem = std::string_view(Biome.Group).substr(std::string_view("Loot_ForagedItem_").size());
                Map.ForagedSpawners.push_back(FForagedSpawner{
                    "ForagedItemSpawner_" + std::string(Stem) + "_C_" + std::to_string(Index + 1), Whole(P), Biome.Group,
                    bOdd ? Biome.OddInner : Biome.Inner, bOdd ? Biome.OddOuter : Biome.Outer,
                    Queries[size_t(Random.Below(2))]});
            }
        for (size_t Index = Map.ForagedSpawners.size(); Index > 1; --Index)
            std::swap(Map.ForagedSpawners[Index - 1], Map.ForagedSpawners[size_t(Random.Below(int32_t(Index)))]);

        struct FPalmClass
        {
            const char* Class;
            int32_t Count;
        };
        static constexpr FPalmClass PalmClasses[] = {{"Prop_Coconut_Tree_2_C", 59},
                                                     {"Prop_Coconut_Tree_3_C", 30},
                                                     {"Prop_Coconut_Tree_C", 29},
                                                     {"Prop_Coconut_Tree_4_C", 18}};
        FMapRandom Palms(Map.Seed, "coconut palms");
        for (const FPalmClass& Class : PalmClasses)
            for (int32_t Index = 0; Index < Class.Count; ++Index)
            {
                const FMapVec Base = Whole(Land(Palms));
                const double Yaw = double(Palms.Below(360));
                Map.Palms.push_back(FPalm{Class.Class, Base, Yaw});
            }
    }

    void DescribeKinds()
    {
        FMapRandom Random(Map.Seed, "tree kinds");
        const int32_t Species = Map.Size == EMapSize::Full ? 8 : 4;
        for (int32_t S = 0; S < Species; ++S)
            for (int32_t Size = 0; Size < Counts.TreeSizes; ++Size)
            {
                FTreeKind Kind;
                Kind.Species = TreeSpecies[S];
                const double Grow = 0.6 + 0.9 * (double(Size) + Random.Unit()) / double(Counts.TreeSizes);
                const bool bLow = S >= 6;
                Kind.TrunkRadius = bLow ? 0.0 : Random.Range(22.0, 45.0) * Grow;
                Kind.TrunkHeight = bLow ? 0.0 : Random.Range(380.0, 900.0) * Grow;
                const int32_t Spheres = bLow ? Random.Between(1, 2) : Random.Between(1, 3);
                for (int32_t C = 0; C < Spheres; ++C)
                {
                    const double Radius = (bLow ? Random.Range(90.0, 180.0) : Random.Range(160.0, 360.0)) * Grow;
                    const double Height = bLow ? Radius * 0.8 : Kind.TrunkHeight + Radius * (0.3 + 0.7 * C);
                    Kind.Canopy.emplace_back(Height, Radius);
                }
                Map.TreeKinds.push_back(std::move(Kind));
            }

        FMapRandom Rocks(Map.Seed, "rock kinds");
        for (int32_t K = 0; K < Counts.RockKinds; ++K)
        {
            FRockKind Kind;
            Kind.Name = RockNames[K % 4];
            // Pebbles to boulders a storey high.
            const double Size = 60.0 + 840.0 * Rocks.Unit() * Rocks.Unit();
            const FMapVec Radii{Size, Size * Rocks.Range(0.6, 1.2), Size * Rocks.Range(0.4, 0.9)};
            const int32_t HullCount = Rocks.Chance(0.12) ? 2 : 1;
            for (int32_t H = 0; H < HullCount; ++H)
            {
                const FMapVec Offset = H == 0 ? FMapVec{} : FMapVec{Radii.X * 0.6, 0.0, Radii.Z * 0.2};
                const double Shrink = H == 0 ? 1.0 : 0.6;
                std::vector<FMapPlane> Planes;
                // The ellipsoid's six caps keep the hull closed, then random cuts.
                const FMapVec Axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
                const double Extents[3] = {Radii.X, Radii.Y, Radii.Z};
                for (int32_t A = 0; A < 3; ++A)
                    for (const double Sign : {1.0, -1.0})
                    {
                        const FMapVec N = Axes[A] * Sign;
                        Planes.push_back({N, Extents[A] * Shrink + N.Dot(Offset)});
                    }
                const int32_t Cuts = Rocks.Between(4, 8);
                for (int32_t C = 0; C < Cuts; ++C)
                {
                    const FMapVec N = RandomUnit(Rocks);
                    const FMapVec Scaled{N.X * Radii.X, N.Y * Radii.Y, N.Z * Radii.Z};
                    Planes.push_back({N, Scaled.Length() * Shrink * Rocks.Range(0.7, 0.92) + N.Dot(Offset)});
                }
                Kind.Hulls.push_back(std::move(Planes));
            }
            Map.RockKinds.push_back(std::move(Kind));
        }

        FMapRandom Props(Map.Seed, "prop kinds");
        const int32_t PropTypes = Map.Size == EMapSize::Full ? 6 : 3;
        for (int32_t T = 0; T < PropTypes; ++T)
            for (int32_t V = 0; V < Counts.PropSizes; ++V)
            {
                FPropKind Kind;
                Kind.Name = PropNames[T];
                const double Grow = Props.Range(0.8, 1.25);
                switch (T)
                {
                case 0: Kind.HalfExtents = FMapVec{48, 48, 48} * Grow; break;
                case 1:
                    Kind.HalfExtents = FMapVec{40, 40, 60} * Grow;
                    Kind.bOctagonal = true;
                    break;
                case 2: Kind.HalfExtents = FMapVec{200 * Grow, 8, 70}; break;
                case 3: Kind.HalfExtents = FMapVec{230, 95, 75} * Grow; break;
                case 4: Kind.HalfExtents = FMapVec{110, 70, 80} * Grow; break;
                default: Kind.HalfExtents = FMapVec{100 * Grow, 30, 40}; break;
                }
                Map.PropKinds.push_back(std::move(Kind));
            }
        // The fire hydrant comes after the props the towns draw at random,
        // so that their draws stay what they were.
        RandomPropKinds = int32_t(Map.PropKinds.size());
        FPropKind Hydrant;
        Hydrant.Name = HydrantKindName;
        Hydrant.HalfExtents = FMapVec{22, 22, 45};
        Hydrant.bOctagonal = true;
        Map.PropKinds.push_back(std::move(Hydrant));

        FMapRandom Cliffs(Map.Seed, "cliff kinds");
        for (int32_t K = 0; K < Counts.CliffKinds; ++K)
        {
            FCliffKind Kind;
            Kind.Length = Cliffs.Range(3000.0, 12000.0);
            Kind.Height = Cliffs.Range(1500.0, 4000.0);
            Kind.Segments = Cliffs.Between(6, 14);
            Kind.Jut.resize(size_t(Kind.Segments + 1));
            for (std::vector<double>& Column : Kind.Jut)
                for (int32_t Row = 0; Row <= 3; ++Row) Column.push_back(Cliffs.Range(0.0, 400.0));
            Map.CliffKinds.push_back(std::move(Kind));
        }
    }

    // A tree or a rock of a random kind at P, turned and scaled at random.
    FScatter DrawScatter(FMapRandom& Random, const FMapVec& P, bool bTree) const
    {
        FScatter Item;
        Item.Location = P;
        Item.Yaw = Random.Range(0.0, 360.0);
        if (bTree)
        {
            Item.Kind = Random.Below(int32_t(Map.TreeKinds.size()));
            const double Scale = Random.Range(0.8, 1.3);
            Item.Scale = {Scale, Scale, Scale};
        }
        else
        {
            Item.Kind = Random.Below(int32_t(Map.RockKinds.size()));
            Item.Scale = {Random.Range(0.7, 1.5), Random.Range(0.7, 1.5), Random.Range(0.6, 1.2)};
        }
        return Item;
    }

    // "Tree_<species>" or "Rock_<name>": the start of the actor's name.
    std::string ScatterName(const FScatter& Item, bool bTree) const
    {
        return bTree ? "Tree_" + Map.TreeKinds[size_t(Item.Kind)].Species
                     : "Rock_" + Map.RockKinds[size_t(Item.Kind)].Name;
    }

    void DescribeIsland()
    {
        FWarmupIsland& Island = Map.Island;
        for (const FVector& Start : WarmupStartPoints) Island.StartPoints.push_back({Start.X, Start.Y, Start.Z});
        Island.Anchor = Island.StartPoints.front();
        // Every start point lies within 9000 units of the anchor.
        Island.Radius = 9500.0;
        FMapRandom Random(Map.Seed, "warmup island");
        const auto Clear = [&](const FMapVec& P) {
            for (const FMapVec& Start : Island.StartPoints)
                if (Distance2D(P.X, P.Y, Start.X, Start.Y) < 400.0) return false;
            return true;
        };
        const auto Scatter = [&](bool bTrees, int32_t Count, std::vector<FScatter>& Out) {
            int32_t Number = 0;
            while (int32_t(Out.size()) < Count)
            {
                FMapVec P = PointWithin(Random, Island.Anchor, Island.Radius - 500.0);
                if (!Clear(P)) continue;
                P.Z = GroundOfIsland(P.X, P.Y);
                FScatter Item = DrawScatter(Random, P, bTrees);
                Item.Level = "/Game/Vorel/Maps/WarmupIsland";
                Item.Actor = ScatterName(Item, bTrees) + "_" + std::to_string(++Number);
                Out.push_back(std::move(Item));
            }
        };
        Scatter(true, Counts.IslandTrees, Island.Trees);
        Scatter(false, Counts.IslandRocks, Island.Rocks);
    }

    double GroundOfIsland(double X, double Y) const { return Map.GroundHeight(X, Y); }

    // Far from the centre and from each other: mesa tops covering hundreds of cells.
    void DescribeLandforms()
    {
        FMapRandom Random(Map.Seed, "landforms");
        for (int32_t L = 0; L < Counts.Landforms; ++L)
        {
            FLandform Form;
            const double Angle = (double(L) + Random.Range(0.2, 0.8)) * 2.0 * MapMath::Pi / double(Counts.Landforms);
            const double Distance = Map.Size == EMapSize::Full ? Counts.Spread * 0.66 : 30000.0;
            Form.Centre = {Map.Centre.X + MapMath::Cos(Angle) * Distance, Map.Centre.Y + MapMath::Sin(Angle) * Distance,
                           0.0};
            Form.HalfExtents = {Random.Range(10000.0, 13000.0), Random.Range(9000.0, 11000.0), 600.0};
            Form.Centre.Z = Map.NaturalHeight(Form.Centre.X, Form.Centre.Y);
            Form.Yaw = Random.Range(0.0, 90.0);
            Form.Actor = "Mesa_" + std::to_string(L + 1);
            if (Map.InClearing(Form.Centre.X, Form.Centre.Y,
                               std::sqrt(Form.HalfExtents.X * Form.HalfExtents.X + Form.HalfExtents.Y * Form.HalfExtents.Y)))
                throw std::logic_error("map bakes: a landform reaches the fiend zone's clearing");
            Map.Landforms.push_back(Form);
        }
    }

    bool NearLandform(double X, double Y, double Margin) const
    {
        for (const FLandform& Form : Map.Landforms)
            if (Distance2D(X, Y, Form.Centre.X, Form.Centre.Y) <
                std::sqrt(Form.HalfExtents.X * Form.HalfExtents.X + Form.HalfExtents.Y * Form.HalfExtents.Y) + Margin)
                return true;
        return false;
    }

    void DescribeLakes()
    {
        FMapRandom Random(Map.Seed, "lakes");
        int32_t Tries = 0;
        while (int32_t(Map.Lakes.size()) < Counts.Lakes && ++Tries < 10000)
        {
            const bool bBig = int32_t(Map.Lakes.size()) < Counts.BigLakes;
            FLake Lake;
            Lake.Radius = bBig ? Random.Range(22000.0, 25000.0)
                               : (Map.Size == EMapSize::Full ? Random.Range(2500.0, 9000.0) : 2000.0);
            Lake.Centre = PointWithin(Random, Map.Centre, Counts.Spread * (bBig ? 0.6 : 0.8));
            if (Map.Size == EMapSize::Small) Lake.Centre = {Map.Centre.X - 6500.0, Map.Centre.Y + 5500.0, 0.0};
            if (NearLandform(Lake.Centre.X, Lake.Centre.Y, Lake.Radius + 1000.0)) continue;
            if (Map.InClearing(Lake.Centre.X, Lake.Centre.Y, Lake.Radius + LakeBlend)) continue;
            bool bApart = true;
            for (const FLake& Other : Map.Lakes)
                if (Distance2D(Lake.Centre.X, Lake.Centre.Y, Other.Centre.X, Other.Centre.Y) <
                    Lake.Radius + Other.Radius + 4000.0)
                    bApart = false;
            if (!bApart) continue;
            Lake.Centre.Z = Map.NaturalHeight(Lake.Centre.X, Lake.Centre.Y);
            if (Lake.Centre.Z < 200.0) continue;
            Lake.Depth = bBig ? Random.Range(600.0, 900.0) : Random.Range(250.0, 600.0);
            // A coarse bowl for the big lakes: some of its triangles span more
            // than 1,024 of the 512-unit cells.
            Lake.Rings = bBig ? 2 : Random.Between(4, 7);
            Lake.Segments = bBig ? 5 : Random.Between(16, 28);
            Map.Lakes.push_back(Lake);
        }
    }

    bool InLake(double X, double Y, double Margin) const
    {
        for (const FLake& Lake : Map.Lakes)
            if (Distance2D(X, Y, Lake.Centre.X, Lake.Centre.Y) < Lake.Radius + Margin) return true;
        return false;
    }

    void DescribeTowns()
    {
        FMapRandom Random(Map.Seed, "towns");
        std::set<std::string> Names;
        int32_t Tries = 0;
        while (int32_t(Map.Towns.size()) < Counts.Towns && ++Tries < 100000)
        {
            FTown Town;
            Town.Radius = Map.Size == EMapSize::Full ? Random.Range(2200.0, 4200.0) : 2400.0;
            Town.Centre = Map.Size == EMapSize::Full ? PointWithin(Random, Map.Centre, Counts.Spread * 0.78)
                                                     : FMapVec{Map.Centre.X + 3072.0, Map.Centre.Y + 2048.0, 0.0};
            // Pivots lie on the building grid (see PutOnPlayerGrid).
            Town.Centre.X = std::floor(Town.Centre.X / KitCell) * KitCell;
            Town.Centre.Y = std::floor(Town.Centre.Y / KitCell) * KitCell;
            if (InLake(Town.Centre.X, Town.Centre.Y, Town.Radius + 2500.0)) continue;
            if (NearLandform(Town.Centre.X, Town.Centre.Y, Town.Radius + 2500.0)) continue;
            if (Map.InClearing(Town.Centre.X, Town.Centre.Y, Town.Radius + 500.0)) continue;
            bool bApart = true;
            for (const FTown& Other : Map.Towns)
                if (Distance2D(Town.Centre.X, Town.Centre.Y, Other.Centre.X, Other.Centre.Y) <
                    Town.Radius + Other.Radius + 5000.0)
                    bApart = false;
            if (!bApart) continue;
            const double Natural = Map.NaturalHeight(Town.Centre.X, Town.Centre.Y);
            if (Natural < 300.0) continue;
            Town.BaseZ = std::max(KitStorey, std::floor(Natural / KitStorey) * KitStorey);
            Town.Centre.Z = Town.BaseZ;
            do
            {
                // Two statements: the operands of + are drawn in no fixed order.
                const int32_t First = Random.Below(24);
                const int32_t Last = Random.Below(8);
                Town.Name = std::string(TownFirst[First]) + TownLast[Last];
            } while (!Names.insert(Town.Name).second);
            Town.Level = "/Game/Vorel/Maps/Towns/" + TownLevelName(Town.Name);
            Town.bShadowProxy = int32_t(Map.Towns.size()) < Counts.ShadowProxyTowns;
            DescribeBuildings(Random, Town);
            DescribeProps(Random, Town);
            DescribeFloorProps(Town, Map.Towns.empty());
            if (!bBalconyPlaced) bBalconyPlaced = DescribeBalcony(Town);
            DescribeHydrants(Town);
            Map.Towns.push_back(std::move(Town));
        }
    }

    void DescribeBuildings(FMapRandom& Random, FTown& Town)
    {
        // Cells taken, with a free cell kept around every building.
        std::set<std::pair<int32_t, int32_t>> Taken;
        const int32_t Span = int32_t(Town.Radius / KitCell);
        const int32_t Wanted = Random.Between(Counts.BuildingsMin, Counts.BuildingsMax);
        int32_t PieceNumber = 0;
        for (int32_t Attempt = 0; Attempt < 1500 && int32_t(Town.Buildings.size()) < Wanted; ++Attempt)
        {
            FBuilding Building;
            Building.CellsX = Random.Between(1, 3);
            Building.CellsY = Random.Between(1, 3);
            Building.Storeys = Building.CellsX * Building.CellsY >= 6 ? 1 : Random.Between(1, 3);
            if (Map.Size == EMapSize::Small)
            {
                // One of each: a hut, a two-storey house with stairs, a long barn.
                const int32_t Which = int32_t(Town.Buildings.size());
                Building.CellsX = Which == 1 ? 2 : 1;
                Building.CellsY = Which == 2 ? 2 : 1;
                Building.Storeys = Which == 1 ? 2 : 1;
            }
            const int32_t CellX = Random.Between(-Span, Span - Building.CellsX + 1);
            const int32_t CellY = Random.Between(-Span, Span - Building.CellsY + 1);
            bool bFree = true;
            for (int32_t X = CellX - 1; X <= CellX + Building.CellsX && bFree; ++X)
                for (int32_t Y = CellY - 1; Y <= CellY + Building.CellsY; ++Y)
                    if (Taken.contains({X, Y}) ||
                        Distance2D(double(X) * KitCell, double(Y) * KitCell, 0.0, 0.0) > Town.Radius)
                    {
                        bFree = false;
                        break;
                    }
            if (!bFree) continue;
            for (int32_t X = CellX; X < CellX + Building.CellsX; ++X)
                for (int32_t Y = CellY; Y < CellY + Building.CellsY; ++Y) Taken.insert({X, Y});
            Building.Material = EKitMaterial(Random.Below(KitMaterialCount));
            Building.Level = Random.Chance(0.3) ? 2 : 1;
            Building.Origin = {Town.Centre.X + double(CellX) * KitCell, Town.Centre.Y + double(CellY) * KitCell,
                               Town.BaseZ};
            LayOutPieces(Random, Building, PieceNumber);
            Town.Buildings.push_back(std::move(Building));
        }
        TownCells = std::move(Taken);
    }

    // Every town wall is a building wall, so a key of the map's wall list,
    // and that list has room for few kit names: 1,129 keys begin "PBWA" and
    // only 253 end "_C_" and a number. The small map keeps its kit names
    // (the tests edit its walls); of the full map's buildings, the first whole
    // ones up to KitNamedWalls walls keep the kit's name with a plain number
    // (editable like any kit piece), and the walls of the others are named
    // like the rest of the map's building walls, by the material's own first
    // word, so that their stems still tell what they yield. Floors, stairs and
    // roofs are no walls and keep their kit names.
    void NameTownWalls()
    {
        static const char* const Firsts[] = {"BP_Wood", "BrickSimple", "Factory"};
        static const char* const Shapes[] = {"Solid", "Door", "Opening", "Half"};
        int32_t KitNamed = 0;
        for (FTown& Town : Map.Towns)
            for (FBuilding& Building : Town.Buildings)
            {
                if (Building.bFreeStanding) continue;
                int32_t Walls = 0;
                for (const FKitPiece& Piece : Building.Pieces) Walls += IsKitWallShape(Piece.Shape);
                const bool bKit = KitNamed + Walls <= KitNamedWalls;
                KitNamed += bKit ? Walls : 0;
                for (FKitPiece& Piece : Building.Pieces)
                {
                    if (!IsKitWallShape(Piece.Shape)) continue;
                    const std::string Number = Piece.Actor.substr(Piece.Actor.rfind('_') + 1);
                    // A metal building's stone front door is told from a stone
                    // building's by its name, so that no one name stands in
                    // every town whose first building has its door there.
                    const bool bBorrowedDoor = Piece.Material != Building.Material;
                    Piece.Actor = bKit ? KitClassName(Piece.Material, Piece.Level, Piece.Shape) + "_" + Number
                                       : std::string(Firsts[int(Piece.Material)]) + "_Wall_" +
                                             (bBorrowedDoor ? "Doorway" : Shapes[int(Piece.Shape)]) + "_" + Number;
                }
            }
    }

    void LayOutPieces(FMapRandom& Random, FBuilding& Building, int32_t& PieceNumber)
    {
        const auto Add = [&](EKitShape Shape, const FMapVec& Pivot, int32_t Quarters) {
            FKitPiece Piece;
            Piece.Material = Building.Material;
            Piece.Level = Building.Level;
            // Only the kit's first-level wood and stone door walls have a
            // leaf that the server stands in their doorway (a door wall of a
            // class without one would let every sweep through its shut
            // door), so every building's front door is one of those: its own
            // material's where the kit has it, stone in a metal building.
            if (Shape == EKitShape::DoorC)
            {
                Piece.Material = Building.Material == EKitMaterial::Metal ? EKitMaterial::Stone : Building.Material;
                Piece.Level = 1;
            }
            Piece.Shape = Shape;
            Piece.Pivot = Pivot;
            Piece.Quarters = Quarters;
            Piece.Actor = KitClassName(Piece.Material, Piece.Level, Shape) + "_C_" + std::to_string(++PieceNumber);
            Building.Pieces.push_back(std::move(Piece));
        };
        const auto WallShape = [&](int32_t Storey, bool bDoor) {
            if (bDoor) return EKitShape::DoorC;
            const double Roll = Random.Unit();
            if (Roll < 0.3) return EKitShape::WindowC;
            if (Roll < 0.38 && Storey > 0) return EKitShape::Half;
            return EKitShape::Solid;
        };
        for (int32_t Storey = 0; Storey < Building.Storeys; ++Storey)
        {
            const double Z = Building.Origin.Z + double(Storey) * KitStorey;
            for (int32_t X = 0; X < Building.CellsX; ++X)
                for (int32_t Y = 0; Y < Building.CellsY; ++Y)
                {
                    const double PX = Building.Origin.X + double(X) * KitCell;
                    const double PY = Building.Origin.Y + double(Y) * KitCell;
                    Add(EKitShape::Floor, {PX, PY, Z}, 0);
                    if (Y == 0) Add(WallShape(Storey, Storey == 0 && X == 0), {PX, PY, Z}, 0);
                    if (Y == Building.CellsY - 1) Add(WallShape(Storey, false), {PX, PY + KitCell, Z}, 0);
                    if (X == 0) Add(WallShape(Storey, false), {PX - KitCell / 2, PY + KitCell / 2, Z}, 1);
                    if (X == Building.CellsX - 1) Add(WallShape(Storey, false), {PX + KitCell / 2, PY + KitCell / 2, Z}, 1);
                }
            // Pillars at the outer corners.
            const double X0 = Building.Origin.X - KitCell / 2;
            const double X1 = Building.Origin.X + (double(Building.CellsX) - 0.5) * KitCell;
            const double Y0 = Building.Origin.Y;
            const double Y1 = Building.Origin.Y + double(Building.CellsY) * KitCell;
            for (const auto& [CX, CY] : {std::pair{X0, Y0}, std::pair{X1, Y0}, std::pair{X0, Y1}, std::pair{X1, Y1}})
                Add(EKitShape::Pillar, {CX, CY, Z}, 0);
            if (Storey + 1 < Building.Storeys) Add(EKitShape::StairW, {Building.Origin.X, Building.Origin.Y, Z}, 0);
        }
        const double Top = Building.Origin.Z + double(Building.Storeys) * KitStorey;
        for (int32_t X = 0; X < Building.CellsX; ++X)
            for (int32_t Y = 0; Y < Building.CellsY; ++Y)
                Add(EKitShape::RoofC, {Building.Origin.X + double(X) * KitCell, Building.Origin.Y + double(Y) * KitCell, Top},
                    0);
    }

    void DescribeProps(FMapRandom& Random, FTown& Town)
    {
        int32_t Number = 0;
        for (int32_t Attempt = 0; Attempt < Counts.PropsPerTown * 4 && int32_t(Town.Props.size()) < Counts.PropsPerTown;
             ++Attempt)
        {
            const FMapVec P = PointWithin(Random, FMapVec{Town.Centre.X, Town.Centre.Y, 0.0}, Town.Radius);
            const int32_t CellX = int32_t(std::floor((P.X - Town.Centre.X + KitCell / 2) / KitCell));
            const int32_t CellY = int32_t(std::floor((P.Y - Town.Centre.Y) / KitCell));
            if (TownCells.contains({CellX, CellY})) continue;
            FProp Prop;
            Prop.Kind = Random.Below(RandomPropKinds);
            Prop.Yaw = double(Random.Below(8)) * 45.0;
            const FPropKind& Kind = Map.PropKinds[size_t(Prop.Kind)];
            // A fence is one actor of three parts in a row.
            const int32_t Parts = Prop.Kind / Counts.PropSizes == PropFence ? 3 : 1;
            const FMapQuat Turn = FMapQuat::Yaw(Prop.Yaw);
            for (int32_t Part = 0; Part < Parts; ++Part)
            {
                const FMapVec Along = Turn.Rotate(FMapVec{2.0 * Kind.HalfExtents.X * double(Part), 0.0, 0.0});
                Prop.Parts.push_back({P.X + Along.X, P.Y + Along.Y, Town.BaseZ + Kind.HalfExtents.Z});
            }
            Prop.Actor = "Prop_" + Kind.Name + "_" + std::to_string(++Number);
            Town.Props.push_back(std::move(Prop));
        }
    }

    // Crates, barrels and benches on some of a town's floors; in the first
    // town a vending machine upstairs. From a stream of their own, so that
    // nothing else of the map moves.
    void DescribeFloorProps(FTown& Town, bool bFirstTown)
    {
        FMapRandom Random(Map.Seed, "floor props " + Town.Name);
        int32_t Number = 0;
        bool bVendingPlaced = !bFirstTown;
        for (const FBuilding& Building : Town.Buildings)
            for (const FKitPiece& Piece : Building.Pieces)
            {
                if (Piece.Shape != EKitShape::Floor) continue;
                const bool bUpstairs = Piece.Pivot.Z > Town.BaseZ + 1.0;
                const bool bVending = !bVendingPlaced && bUpstairs;
                const double Roll = Random.Range(0.0, 1.0);
                if (!bVending && Roll >= 0.35) continue;
                const int32_t Name = bVending || Roll < 0.2 ? 0 : 1;
                const int32_t Size = Random.Below(Counts.PropSizes);
                FProp Prop;
                Prop.Kind = Name * Counts.PropSizes + Size;
                const FPropKind& Kind = Map.PropKinds[size_t(Prop.Kind)];
                Prop.Yaw = double(Random.Below(4)) * 90.0;
                const double OX = Random.Range(-120.0, 120.0);
                const double OY = Random.Range(136.0, 376.0);
                Prop.Parts.push_back({Piece.Pivot.X + OX, Piece.Pivot.Y + OY, Piece.Pivot.Z + Kind.HalfExtents.Z});
                if (bVending)
                {
                    Prop.Actor = "B_Orvane_VendingMachine_C_1";
                    bVendingPlaced = true;
                }
                else
                    Prop.Actor = "FloorProp_" + Kind.Name + "_" + std::to_string(++Number);
                Town.FloorProps.push_back(std::move(Prop));
            }
    }

    // A balcony floor on one pillar with a wall on its far edge, in a free
    // cell of the town with no prop near it.
    bool DescribeBalcony(FTown& Town)
    {
        const int32_t Span = int32_t(Town.Radius / KitCell) - 1;
        for (int32_t Ring = 0; Ring <= Span; ++Ring)
            for (int32_t CX = -Ring; CX <= Ring; ++CX)
                for (int32_t CY = -Ring; CY <= Ring; ++CY)
                {
                    if (std::max(std::abs(CX), std::abs(CY)) != Ring) continue;
                    bool bFree = true;
                    for (int32_t X = CX - 1; X <= CX + 1 && bFree; ++X)
                        for (int32_t Y = CY - 1; Y <= CY + 1; ++Y)
                            if (TownCells.contains({X, Y})) bFree = false;
                    const double PX = Town.Centre.X + double(CX) * KitCell;
                    const double PY = Town.Centre.Y + double(CY) * KitCell;
                    if (Distance2D(PX, PY + KitCell / 2, Town.Centre.X, Town.Centre.Y) > Town.Radius - KitCell) bFree = false;
                    for (const FProp& Prop : Town.Props)
                        for (const FMapVec& Part : Prop.Parts)
                            if (Distance2D(Part.X, Part.Y, PX, PY + KitCell / 2) < 600.0) bFree = false;
                    if (!bFree) continue;
                    FBuilding Balcony;
                    Balcony.Origin = {PX, PY, Town.BaseZ};
                    Balcony.bFreeStanding = true;
                    const auto Add = [&](EKitShape Shape, const FMapVec& Pivot, const char* Actor) {
                        FKitPiece Piece;
                        Piece.Material = EKitMaterial::Wood;
                        Piece.Level = 1;
                        Piece.Shape = Shape;
                        Piece.Pivot = Pivot;
                        Piece.Actor = Actor;
                        Balcony.Pieces.push_back(std::move(Piece));
                    };
                    Add(EKitShape::Pillar, {PX, PY + KitCell / 2, Town.BaseZ}, "Balcony_Pillar_C_1");
                    Add(EKitShape::Floor, {PX, PY, Town.BaseZ + KitStorey}, "Balcony_Floor_C_1");
                    Add(EKitShape::Solid, {PX, PY + KitCell, Town.BaseZ + KitStorey}, "Balcony_Wall_C_1");
                    Town.Buildings.push_back(std::move(Balcony));
                    return true;
                }
        return false;
    }

    // Fire hydrants on a town's open ground, clear of its buildings, its
    // other props and the balcony. They are props of the town's level, so
    // every bake that holds the town's props holds them, under names that
    // say what they are (the server tells a hydrant by its name). From a
    // stream of their own, so that nothing else of the map moves.
    void DescribeHydrants(FTown& Town)
    {
        FMapRandom Random(Map.Seed, "hydrants " + Town.Name);
        const FPropKind& Kind = Map.PropKinds[size_t(RandomPropKinds)];
        const int32_t Wanted = Map.Size == EMapSize::Full ? 3 : 2;
        int32_t Number = 0;
        for (int32_t Attempt = 0; Attempt < 2000 && Number < Wanted; ++Attempt)
        {
            const FMapVec P = PointWithin(Random, FMapVec{Town.Centre.X, Town.Centre.Y, 0.0}, Town.Radius * 0.9);
            bool bFree = true;
            // In a cell no building takes, away from its edges, where the
            // walls of a neighbouring building stand.
            const double InX = P.X - Town.Centre.X + KitCell / 2;
            const double InY = P.Y - Town.Centre.Y;
            const int32_t CellX = int32_t(std::floor(InX / KitCell));
            const int32_t CellY = int32_t(std::floor(InY / KitCell));
            const double EdgeX = InX - double(CellX) * KitCell;
            const double EdgeY = InY - double(CellY) * KitCell;
            if (TownCells.contains({CellX, CellY}) || std::min(EdgeX, KitCell - EdgeX) < 100.0 ||
                std::min(EdgeY, KitCell - EdgeY) < 100.0)
                bFree = false;
            for (const FProp& Prop : Town.Props)
                for (const FMapVec& Part : Prop.Parts)
                    if (Distance2D(Part.X, Part.Y, P.X, P.Y) < 150.0) bFree = false;
            // The balcony's cell is no building's.
            for (const FBuilding& Building : Town.Buildings)
                if (Building.bFreeStanding)
                    for (const FKitPiece& Piece : Building.Pieces)
                        if (Distance2D(Piece.Pivot.X, Piece.Pivot.Y, P.X, P.Y) < 800.0) bFree = false;
            if (!bFree) continue;
            FProp Prop;
            Prop.Kind = RandomPropKinds;
            Prop.Parts.push_back({P.X, P.Y, Town.BaseZ + Kind.HalfExtents.Z});
            Prop.Actor = "Prop_" + Kind.Name + "_" + std::to_string(++Number);
            Town.Props.push_back(std::move(Prop));
        }
        if (Number < Wanted) throw std::logic_error("map bakes: no room for the hydrants of " + Town.Name);
    }

    // The camp level, loaded as two instances in the open land.
    void DescribeLevelCopies()
    {
        FMapRandom Random(Map.Seed, "level copies");
        const double Reach = Map.Size == EMapSize::Full ? Counts.Spread * 0.6 : 6000.0;
        for (uint32_t Copy = 1; Copy <= 2; ++Copy)
        {
            FLevelCopy Level;
            Level.Level = "/Game/Vorel/Maps/Camps/Camp";
            Level.InstanceId = Copy;
            for (int32_t Tries = 0; Tries < 10000; ++Tries)
            {
                const FMapVec P = PointWithin(Random, Map.Centre, Reach);
                if (Map.NaturalHeight(P.X, P.Y) < 300.0 || InLake(P.X, P.Y, 1500.0) || NearLandform(P.X, P.Y, 1500.0))
                    continue;
                bool bClear = true;
                for (const FTown& Town : Map.Towns)
                    if (Distance2D(P.X, P.Y, Town.Centre.X, Town.Centre.Y) < Town.Radius + TownBlend + 1500.0) bClear = false;
                for (const FLevelCopy& Other : Map.LevelCopies)
                    if (Distance2D(P.X, P.Y, Other.Centre.X, Other.Centre.Y) < 8000.0) bClear = false;
                if (Map.InClearing(P.X, P.Y, 1500.0)) bClear = false;
                if (!bClear) continue;
                Level.Centre = P;
                break;
            }
            // The same actors at the same offsets in every copy.
            const int32_t Names[] = {0, 1, 0};
            const double Offsets[][2] = {{-200.0, 0.0}, {150.0, 120.0}, {0.0, -260.0}};
            for (int32_t I = 0; I < 3; ++I)
            {
                FProp Prop;
                Prop.Kind = Names[I] * Counts.PropSizes;
                const FPropKind& Kind = Map.PropKinds[size_t(Prop.Kind)];
                const double X = Level.Centre.X + Offsets[I][0];
                const double Y = Level.Centre.Y + Offsets[I][1];
                Prop.Parts.push_back({X, Y, Map.NaturalHeight(X, Y) + Kind.HalfExtents.Z});
                Prop.Actor = "Camp_" + Kind.Name + "_" + std::to_string(I + 1);
                Level.Props.push_back(std::move(Prop));
            }
            Map.LevelCopies.push_back(std::move(Level));
        }
    }

    void DescribeCliffs()
    {
        FMapRandom Random(Map.Seed, "cliffs");
        int32_t Tries = 0;
        while (int32_t(Map.Cliffs.size()) < Counts.Cliffs && ++Tries < 20000)
        {
            FCliff Cliff;
            Cliff.Kind = int32_t(Map.Cliffs.size()) % Counts.CliffKinds;
            Cliff.Start = Map.Size == EMapSize::Full ? PointWithin(Random, Map.Centre, Counts.Spread * 0.8)
                                                     : FMapVec{Map.Centre.X - 6000.0, Map.Centre.Y - 5000.0, 0.0};
            Cliff.Yaw = Map.Size == EMapSize::Full ? Random.Range(0.0, 360.0) : 200.0;
            // The wall runs along its yaw from its start: its middle must be clear.
            const double Half = Map.CliffKinds[size_t(Cliff.Kind)].Length / 2.0;
            const FMapVec Middle = Cliff.Start + FMapQuat::Yaw(Cliff.Yaw).Rotate(FMapVec{Half, 0.0, 0.0});
            if (Map.Size == EMapSize::Full && !ClearOfTownsAndLakes(Middle.X, Middle.Y, Half + 1000.0)) continue;
            Cliff.Start.Z = Map.NaturalHeight(Cliff.Start.X, Cliff.Start.Y) - 200.0;
            Map.Cliffs.push_back(Cliff);
        }
    }

    // Clear of the towns, the lakes, the landforms and the clearing's flat
    // ground (its blend may carry trees and rocks).
    bool ClearOfTownsAndLakes(double X, double Y, double Margin) const
    {
        for (const FTown& Town : Map.Towns)
            if (Distance2D(X, Y, Town.Centre.X, Town.Centre.Y) < Town.Radius + Margin) return false;
        return !InLake(X, Y, Margin) && !NearLandform(X, Y, Margin * 0.5) &&
               !Map.InClearing(X, Y, Margin - Map.Clearing.Blend);
    }

    // The fiend zone's open ground, on both map sizes. The landforms are
    // placed before anything looks at the clearing; none may reach it.
    void DescribeClearing()
    {
        FClearing& Clearing = Map.Clearing;
        Clearing.Centre = {23552.0, 36352.0, 0.0};
        Clearing.Radius = 9000.0;
        Clearing.Blend = 2000.0;
        Clearing.BaseZ = 1060.0;
        Clearing.Centre.Z = Clearing.BaseZ;
        // The box the fiends may walk (x 9491..38941, y 23212..49612) and 500 around it.
        Clearing.SlabCentre = {24216.0, 36412.0, Clearing.BaseZ};
        Clearing.SlabHalfExtents = {15225.0, 13700.0, 100.0};
    }

    void DescribeScatter()
    {
        const auto Scatter = [&](std::string_view Label, int32_t Count, bool bTrees, std::vector<FScatter>& Out) {
            FMapRandom Random(Map.Seed, Label);
            std::vector<int32_t> Numbers(64, 0);
            int32_t Tries = 0;
            while (int32_t(Out.size()) < Count && ++Tries < Count * 20)
            {
                FMapVec P = PointWithin(Random, Map.Centre, Counts.Spread);
                if (!ClearOfTownsAndLakes(P.X, P.Y, 300.0)) continue;
                P.Z = Map.GroundHeight(P.X, P.Y);
                if (P.Z < 60.0) continue;
                FScatter Item = DrawScatter(Random, P, bTrees);
                // Foliage and rocks live in levels per region of the map.
                const int32_t RX = int32_t(MapMath::Clamp(std::floor((P.X - Map.Centre.X) / 27500.0) + 4.0, 0.0, 7.0));
                const int32_t RY = int32_t(MapMath::Clamp(std::floor((P.Y - Map.Centre.Y) / 27500.0) + 4.0, 0.0, 7.0));
                const std::string Region = "Region_" + std::to_string(RX) + "_" + std::to_string(RY);
                const int32_t Number = ++Numbers[size_t(RX * 8 + RY)];
                Item.Level = (bTrees ? "/Game/Vorel/Maps/Foliage/" : "/Game/Vorel/Maps/Rocks/") + Region;
                // Trees are named with their size as well.
                Item.Actor = ScatterName(Item, bTrees) + (bTrees ? "_" + TwoDigits(Item.Kind % Counts.TreeSizes) : "") +
                             "_" + std::to_string(Number);
                Out.push_back(std::move(Item));
            }
        };
        Scatter("trees", Counts.Trees, true, Map.Trees);
        Scatter("rocks", Counts.Rocks, false, Map.Rocks);
    }

    // The creative hub, in an area of its own far off the map, under the
    // server's plot portals and hub spawn: the plaza's top is the ground of
    // the low portals, and a pad under each of the first portals lifts a
    // pawn standing on it to that portal's height.
    void DescribeHub()
    {
        FMapRandom Random(Map.Seed, "hub");
        Map.Hub.Origin = {286720.0, -99200.0, 3800.0};
        Map.Hub.HalfSize = 6000.0;
        if (Counts.HubPlots > int32_t(CreativePlotRows.size()))
            throw std::logic_error("map bakes: more hub pads than the server has plot portals");
        for (int32_t P = 0; P < Counts.HubPlots; ++P)
        {
            const auto& At = CreativePlotRows[size_t(P)].PortalAt;
            Map.Hub.Plots.push_back({At[0], At[1], At[2] - HubPadBelowPortal});
        }
        const int32_t Arches = Map.Size == EMapSize::Full ? 8 : 1;
        for (int32_t A = 0; A < Arches; ++A)
        {
            const double Angle = 2.0 * MapMath::Pi * (double(A) + Random.Range(0.3, 0.7)) / double(Arches);
            Map.Hub.Arches.push_back({Map.Hub.Origin.X + MapMath::Cos(Angle) * 2200.0,
                                      Map.Hub.Origin.Y + MapMath::Sin(Angle) * 2200.0, Map.Hub.Origin.Z});
        }
    }

    // The lattice of the landscape and the ground grid: the whole drop square
    // and the warmup island (about 440 components of 200-unit quads), or the
    // middle of the small map (100 components of 100-unit quads); the hub's
    // area on its own.
    void DescribeTerrain()
    {
        FTerrainLattice& Land = Map.Terrain;
        double MinX;
        double MinY;
        double MaxX;
        double MaxY;
        if (Map.Size == EMapSize::Full)
        {
            Land.QuadSize = 200.0;
            Land.ComponentSize = 64;
            const double Island = Map.Island.Radius + IslandShore;
            MinX = std::min(Map.Centre.X - Map.DropHalfExtent, Map.Island.Anchor.X - Island);
            MinY = std::min(Map.Centre.Y - Map.DropHalfExtent, Map.Island.Anchor.Y - Island);
            MaxX = std::max(Map.Centre.X + Map.DropHalfExtent, Map.Island.Anchor.X + Island);
            MaxY = std::max(Map.Centre.Y + Map.DropHalfExtent, Map.Island.Anchor.Y + Island);
        }
        else
        {
            Land.QuadSize = 100.0;
            Land.ComponentSize = 33;
            MinX = Map.Centre.X - 16000.0;
            MinY = Map.Centre.Y - 16000.0;
            MaxX = Map.Centre.X + 16000.0;
            MaxY = Map.Centre.Y + 16000.0;
        }
        const double Span = Land.QuadSize * double(Land.ComponentSize - 1);
        Land.OriginX = std::floor(MinX / Land.QuadSize) * Land.QuadSize;
        Land.OriginY = std::floor(MinY / Land.QuadSize) * Land.QuadSize;
        Land.ComponentsX = int32_t(std::ceil((MaxX - Land.OriginX) / Span));
        Land.ComponentsY = int32_t(std::ceil((MaxY - Land.OriginY) / Span));

        FTerrainLattice& Hub = Map.HubTerrain;
        Hub.QuadSize = 200.0;
        Hub.ComponentSize = Map.Size == EMapSize::Full ? 41 : 81;
        Hub.ComponentsX = Hub.ComponentsY = Map.Size == EMapSize::Full ? 2 : 1;
        Hub.OriginX = Map.Hub.Origin.X - 8000.0;
        Hub.OriginY = Map.Hub.Origin.Y - 8000.0;
    }

    FMapCounts Counts;
    FMapDescription Map;
    std::set<std::pair<int32_t, int32_t>> TownCells;
    bool bBalconyPlaced = false;
    // The prop kinds the towns' props are drawn from; the hydrant follows them.
    int32_t RandomPropKinds = 0;
};
} // namespace

double FMapDescription::NaturalHeight(double X, double Y) const
{
    // The land: a disc over the drop square whose coast falls into the sea,
    // rolling hills inland.
    const double R = Distance2D(X, Y, Centre.X, Centre.Y) / (DropHalfExtent * (Size == EMapSize::Full ? 1.0 : 0.45));
    const double Coast = 1.0 - MapMath::SmoothStep(0.82, 1.02, R);
    const double Hills = 1500.0 * ValueNoise(X, Y, 24000.0, Seed) + 600.0 * ValueNoise(X, Y, 9000.0, Seed + 1) +
                         150.0 * ValueNoise(X, Y, 3000.0, Seed + 2);
    const double Land = SeaFloor + Coast * (-SeaFloor + 700.0 + Hills);

    // The warmup island: a plateau under its start points, its shore falling
    // into the sea.
    const double D = Distance2D(X, Y, Island.Anchor.X, Island.Anchor.Y);
    if (Island.StartPoints.empty() || D > Island.Radius + IslandShore) return Land;
    double WeightSum = 0.0;
    double HeightSum = 0.0;
    for (const FMapVec& Start : Island.StartPoints)
    {
        const double DX = X - Start.X;
        const double DY = Y - Start.Y;
        const double Weight = 1.0 / (DX * DX + DY * DY + 250000.0);
        WeightSum += Weight;
        HeightSum += Weight * (Start.Z - StartPointClearance);
    }
    // A weighted mean of the ground under the start points, and near a start
    // point never above that point's own ground: every lattice vertex of the
    // quad a start point stands in is that near (the quads are at most 200
    // on a side), so the landscape under it is not above its ground either.
    double Plateau = HeightSum / WeightSum;
    for (const FMapVec& Start : Island.StartPoints)
        if (Distance2D(X, Y, Start.X, Start.Y) < StartPointReach)
            Plateau = std::min(Plateau, Start.Z - StartPointClearance);
    const double Shore = MapMath::SmoothStep(Island.Radius, Island.Radius + IslandShore, D);
    return std::max(Land, MapMath::Lerp(Plateau, SeaFloor, Shore));
}

double FMapDescription::GroundHeight(double X, double Y) const
{
    double H = NaturalHeight(X, Y);
    for (const FTown& Town : Towns)
    {
        const double D = Distance2D(X, Y, Town.Centre.X, Town.Centre.Y);
        if (D < Town.Radius + TownBlend)
            H = MapMath::Lerp(Town.BaseZ, H, MapMath::SmoothStep(Town.Radius, Town.Radius + TownBlend, D));
    }
    for (const FLake& Lake : Lakes)
    {
        const double D = Distance2D(X, Y, Lake.Centre.X, Lake.Centre.Y);
        // The ground lies just under the lake's bowl, rising to the land around it.
        if (D < Lake.Radius)
        {
            const double T = D / Lake.Radius;
            H = std::min(H, Lake.Centre.Z - 30.0 - Lake.Depth * (1.0 - T * T));
        }
        else if (D < Lake.Radius + LakeBlend)
            H = std::min(H, MapMath::Lerp(Lake.Centre.Z - 30.0, H, MapMath::SmoothStep(Lake.Radius, Lake.Radius + LakeBlend, D)));
    }
    if (Clearing.Radius > 0.0)
    {
        const double D = Distance2D(X, Y, Clearing.Centre.X, Clearing.Centre.Y);
        if (D < Clearing.Radius + Clearing.Blend)
            H = MapMath::Lerp(Clearing.BaseZ, H, MapMath::SmoothStep(Clearing.Radius, Clearing.Radius + Clearing.Blend, D));
    }
    return H;
}

bool FMapDescription::InClearing(double X, double Y, double Margin) const
{
    return Clearing.Radius > 0.0 &&
           Distance2D(X, Y, Clearing.Centre.X, Clearing.Centre.Y) < Clearing.Radius + Clearing.Blend + Margin;
}

double FMapDescription::HubGroundHeight(double X, double Y) const
{
    const double D = std::max(std::fabs(X - Hub.Origin.X), std::fabs(Y - Hub.Origin.Y));
    return Hub.Origin.Z - 10.0 + 400.0 * MapMath::SmoothStep(Hub.HalfSize, Hub.HalfSize + 1500.0, D);
}

bool IsKitWallShape(EKitShape Shape)
{
    return Shape == EKitShape::Solid || Shape == EKitShape::DoorC || Shape == EKitShape::WindowC ||
           Shape == EKitShape::Half;
}

std::string KitClassName(EKitMaterial Material, int32_t Level, EKitShape Shape)
{
    static const char* const Codes[] = {"W", "S", "M"};
    static const char* const Shapes[] = {"Solid", "DoorC", "WindowC", "Half", "Pillar", "Floor", "StairW", "RoofC"};
    return std::string("PBWA_") + Codes[int(Material)] + std::to_string(Level) + "_" + Shapes[int(Shape)];
}

FMapDescription DescribeMap(EMapSize Size) { return FMapBuilder(Size).Build(); }

} // namespace vorel::mapgen
