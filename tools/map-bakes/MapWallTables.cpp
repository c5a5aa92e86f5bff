#include "MapWallTables.h"

#include "MapDescription.h"
#include "MapRandom.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

namespace vorel::mapgen
{

// The generator's files share one unity batch, so the helpers here live in
// a namespace of their own rather than an anonymous one. Every random draw
// stands in a statement of its own, so that every compiler draws in one order.
namespace wallgen
{

// ---- The make-up the server's checks hold the tables to ----------------------------------

constexpr int32_t KeyCount = 19536;
constexpr int32_t LevelCount = 368;
constexpr int32_t MostKeysOfALevel = 688;
constexpr int32_t MedianKeysOfALevel = 28;
constexpr int32_t DistinctActors = 12790;
constexpr int32_t SharedActors = 3316;
constexpr int32_t MostLevelsOfAnActor = 20;
// "ZORV_", "Zorv_" and "ZorvNeoNT" in that many keys' actor names.
constexpr int32_t UpperPrefixKeys = 420;
constexpr int32_t MixedPrefixKeys = 110;
constexpr int32_t NeoPrefixKeys = 7;

constexpr int32_t RowCount = 17278;
constexpr int32_t RowNames = 10908;
constexpr int32_t RepeatedRowNames = 2640;
constexpr int32_t RowsOfRepeatedNames = 9010;
constexpr int32_t MostRowsOfAName = 83;
constexpr int32_t EqualRowPairs = 123;
constexpr int32_t OffGridRows = 210;
constexpr int32_t OffGridByOne = 157;
constexpr int32_t NegativeZeros = 20;
constexpr int32_t NegativeXRows = 2393;
constexpr int32_t NegativeYRows = 75;
constexpr int32_t NegativeXYRows = 8;
constexpr int32_t ClassCount = 516;
constexpr int32_t DoorRows = 952;
// Scale values other than 1 and -1 (two of them negative), over all rows.
constexpr int32_t OtherScaleValues = 601;

constexpr float LowestX = -137984.0f, HighestX = 140032.0f;
constexpr float LowestY = -140544.0f, HighestY = 93952.0f;
constexpr float LowestZ = -3072.0f, HighestZ = 13824.0f;

struct FYawCount
{
    float Yaw;
    int32_t Rows;
};
constexpr FYawCount YawCounts[] = {{90.0f, 3418},  {-90.0f, 3234}, {0.0f, 2542},  {-180.0f, 2004}, {180.0f, 1994},
                                   {-0.0f, 1496},  {270.0f, 1026}, {-270.0f, 870}, {360.0f, 410},   {450.0f, 114},
                                   {-360.0f, 84},  {540.0f, 43},   {630.0f, 20},   {720.0f, 12},    {-450.0f, 11}};

// The scale values besides 1 and -1. The Z scale stays within 0.1 to 1.31.
constexpr float NegativeScales[] = {-1.06f, -1.02f};
constexpr float PositiveScales[] = {0.1f,  0.2f,  0.25f, 0.3f,  0.35f, 0.4f,  0.45f, 0.5f,  0.55f, 0.6f, 0.65f,
                                    0.7f,  0.75f, 0.8f,  0.85f, 0.9f,  0.95f, 1.05f, 1.1f,  1.15f, 1.2f, 1.25f,
                                    1.3f,  1.31f, 1.35f, 1.4f,  1.5f,  1.6f,  1.75f, 1.8f,  2.0f,  2.2f, 2.25f,
                                    2.5f,  2.75f, 3.0f,  3.25f, 3.5f,  4.0f,  4.5f,  5.0f};
static_assert(std::size(PositiveScales) == 41);
constexpr float HighestZScale = 1.31f;

// The wall classes with a door, in the leaf table's order, with the planes
// of their leaf (6 for a slab).
struct FDoorClass
{
    const char* Class;
    int32_t Planes;
    bool bTilted = false;
};
constexpr FDoorClass DoorClasses[] = {
    {"ArcticBase_DoorwayCenter_C", 6},
    {"ArcticBase_DoorwayCenter_Thin_C", 6},
    {"ArcticBase_Hangar_Base_Door_B_C", 6},
    {"BP_TRV_HAF_ShackSet_Wall_Door_Frame_C", 8},
    {"BP_WV_Tudor_Door_01_C", 9},
    {"BP_WV_Tudor_Door_02_C", 9},
    {"BP_WV_Tudor_Door_03_C", 9},
    {"BP_WV_Tudor_Door_04_C", 9},
    {"BrickSimple_DoorWayCenter03_C", 6},
    {"BrickSimple_DoorWayCenter_EXT_C", 6},
    {"BrickSimple_DoorWayCenter_INT_C", 6},
    {"BrickSimple_DoorWaySide_EXT_C", 6},
    {"BrickSimple_DoorWaySide_INT_C", 6},
    {"Chinatown_Wall_Doorway_C_C", 6},
    {"Chinatown_Wall_Doorway_R_Side_C", 6},
    {"CryptWalls_08_door_C", 6},
    {"Factory_Wall_17_C", 6},
    {"Factory_Wall_18_C", 6},
    {"Factory_Wall_22_C", 6},
    {"Factory_Wall_2Trim_C", 6},
    {"Factory_Wall_2_C", 6},
    {"FenceA_Desert_Gate_C", 6},
    {"FenceB_Desert_Gate_C", 6},
    {"Fence_Chainlink_A03_C", 8},
    {"Fence_Chainlink_A05_C", 8},
    {"Fence_Chainlink_B03_C", 6},
    {"Fence_Chainlink_B05_C", 6},
    {"Fence_Iron_02_C", 7},
    {"Fence_Iron_Cemetary_02_C", 9},
    {"Fence_Picket01_Doorway1_C", 7},
    {"Fence_Picket01_Doorway2a_C", 7},
    {"Fence_Picket01_Doorway2_C", 7},
    {"gas_station_brick_wall_doorway_01_C", 6},
    {"gas_station_metal_glass_doorway_01_C", 6, true},
    {"IceCastle_Door1_C", 6},
    {"IceCastle_Door2_C", 6},
    {"Lab_Door1_C", 6},
    {"LogCabin_Wall_Door_Center_C", 6},
    {"LogCabin_Wall_Door_Left_C", 6},
    {"LogCabin_wall_Door_Window_C", 6},
    {"Neo_Convenience_DoorSide_C", 6},
    {"Neo_Residential_DoorC_C", 6},
    {"Neo_StoreFront_Doorway_C", 6},
    {"PBWA_M1_DoorSide_C", 6},
    {"PBWA_S1_DoorC_C", 6},
    {"PBWA_W1_DoorC_C", 6},
    {"PBWA_W1_DoorSide_C", 6},
    {"PBWA_W1_DoorS_C", 6},
    {"PirateShip_Door_A_C", 9},
    {"PirateShip_Door_B_C", 9},
    {"Rural_House_Wall_10_C", 6},
    {"Rural_House_Wall_11_C", 6},
    {"Rural_House_Wall_12_C", 6},
    {"Rural_House_Wall_6_C", 6},
    {"Rural_House_Wall_7_C", 6},
    {"Rural_House_Wall_9_C", 6},
    {"ShutterHouse_DoorC_02_C", 18},
    {"ShutterHouse_DoorC_C", 18},
    {"ShutterHouse_DoorC_Des_02_C", 18},
    {"ShutterHouse_DoorC_Des_C", 18},
    {"ShutterHouse_DoorSide_02_C", 18},
    {"ShutterHouse_DoorSide_C", 18},
    {"ShutterHouse_DoorS_C", 18},
    {"SM_Farm_StablesWall01_C", 6},
    {"SM_Zorv_Bunker_Walls_CellDoorWay_C", 6},
    {"SM_Prison_Walls_CellDoorWay2_C", 6},
    {"SM_Prison_Walls_CellDoorWay_Circle22_C", 6},
    {"StoreGeneric_DoorC_C", 6, true},
    {"StoreGeneric_DoorS_C", 6, true},
    {"Taco_Door1_C", 6, true},
    {"Taco_Wall1_C", 6},
    {"WoodHouse_DoorCenter_NoTrim_C", 6},
    {"WoodHouse_DoorCenter_OneSideTrim_C", 6},
    {"WoodHouse_DoorSide_NoTrim_C", 6},
    {"WoodHouse_DoorSide_OneSideTrim_C", 6},
    {"WoodHouse_DoorWindow_NoTrim_C", 6},
    {"WoodHouse_DoorWindow_OneSideTrim_C", 6},
};
static_assert(std::size(DoorClasses) == 77);

// Three leaves as the game's telling rows give them, to the float.
struct FFixedLeaf
{
    const char* Class;
    std::vector<float> Planes;
    float Min[3];
    float Max[3];
};
const FFixedLeaf FixedLeaves[] = {
    {"ArcticBase_DoorwayCenter_C",
     {0, 0, 1, 223.3057f, 0, 1, 0, 24.93163f, -1, 0, 0, 70.09155f, 1, 0, 0, 68.66238f, 0, -1, 0, 0.3336287f, 0, 0, -1,
      0},
     {-70.09155f, -0.3336287f, 0},
     {68.66238f, 24.93163f, 223.3057f}},
    {"SM_Zorv_Bunker_Walls_CellDoorWay_C",
     {0, 0, -1, 0, 0, 1, -2.767358e-08f, 7.999997f, -1, 0, 0, 192, 1, 0, 0, -32.00003f, 0, -1, 1.277242e-08f,
      8.000002f, 0, 0, 1, 224},
     {-192, -8.000002f, 0},
     {-32.00003f, 8.000003f, 224}},
    {"BP_WV_Tudor_Door_01_C",
     {0,          1,         0, 6.413241f, -1,         0,         0,         61.66446f, -0.8552893f,
      0,          0.5181507f, 155.339f, 1,          0,         0,         66,        0.8363446f,  0,
      0.548204f,  163.7476f, 0,          -1,        0,         6.413241f, 0,         0,           -1,
      2.658359e-06f, -0.2814409f, 0, 0.9595786f, 227.4622f, 0.2814409f, 0, 0.9595786f, 228.3263f},
     {-61.66447f, -6.413242f, -2.658359e-06f},
     {66.00002f, 6.413242f, 237.4941f}},
};

// ---- Small helpers ------------------------------------------------------------------------

std::string Folded(std::string_view Text)
{
    std::string Out(Text);
    for (char& C : Out)
        if (C >= 'a' && C <= 'z') C = char(C - 'a' + 'A');
    return Out;
}

std::string Lowered(std::string_view Text)
{
    std::string Out(Text);
    for (char& C : Out)
        if (C >= 'A' && C <= 'Z') C = char(C - 'A' + 'a');
    return Out;
}

std::string Number(int32_t Value, int32_t Digits)
{
    std::string Text = std::to_string(Value);
    while (int32_t(Text.size()) < Digits) Text.insert(Text.begin(), '0');
    return Text;
}


template <typename T, size_t N>
const T& Pick(FMapRandom& Random, const T (&Items)[N])
{
    return Items[size_t(Random.Below(int32_t(N)))];
}

void RequireWalls(bool bHolds, const std::string& What)
{
    if (!bHolds) throw std::logic_error("map bakes: the wall tables break their make-up: " + What);
}

// Splits Total into Count parts of at least Low each, drawn unevenly, summing
// exactly to Total.
std::vector<int32_t> Split(FMapRandom& Random, int32_t Total, int32_t Count, int32_t Low, int32_t High)
{
    RequireWalls(Count > 0 && Total >= Low * Count && Total <= High * Count, "a split that cannot be made");
    std::vector<double> Weights(static_cast<size_t>(Count));
    for (double& W : Weights)
    {
        const double U = Random.Range(0.15, 1.0);
        W = U * U * U;
    }
    const double Sum = std::accumulate(Weights.begin(), Weights.end(), 0.0);
    std::vector<int32_t> Parts(size_t(Count), Low);
    int32_t Left = Total - Low * Count;
    const int32_t Spread = Left;
    for (size_t I = 0; I < Parts.size(); ++I)
    {
        const int32_t Add = std::min<int32_t>({int32_t(std::floor(double(Spread) * Weights[I] / Sum)), Left, High - Parts[I]});
        Parts[I] += Add;
        Left -= Add;
    }
    for (size_t I = 0; Left > 0; I = (I + 1) % Parts.size())
        if (Parts[I] < High)
        {
            ++Parts[I];
            --Left;
        }
    return Parts;
}

// ---- Levels -------------------------------------------------------------------------------

struct FPlannedLevel
{
    std::string ShortName;
    std::string Package;
    // Keys fixed by the content (a town's walls, the telling keys).
    std::vector<std::string> Fixed;
    int32_t Keys = 0;
    bool bTown = false;
    // Its key count is part of the fixed make-up and is not moved to set the median.
    bool bCountFixed = false;
    int32_t Family = 0;
};

const char* const PlaceWords[] = {
    "Harbor",   "Quarry",    "Lighthouse", "Orchard",  "Mill",     "Foundry", "Outpost",  "Ranch",    "Chapel",
    "Cannery",  "Depot",     "Garage",     "Motel",    "Diner",    "Silo",    "Villa",    "Temple",   "Market",
    "Station",  "Crossing",  "Fort",       "Keep",     "Cabin",    "Lodge",   "Dock",     "Pier",     "Hangar",
    "Barracks", "Greenhouse", "Observatory", "Bazaar",  "Vineyard", "Bunker",  "Reservoir", "Mine",    "Sawmill",
    "Terrace",  "Plaza",     "Cloister",   "Tollgate", "Wharf",    "Kiln",    "Tannery",  "Stables",  "Courtyard",
    "Arcade",   "Boathouse", "Icehouse",   "Igloo",    "Glacier",  "Ridge",   "Canyon",   "Oasis",    "Mesa",
    "Summit",   "Grove",     "Marsh",      "Delta",    "Cove",     "Bluff",   "Hollow",   "Basin"};

const char* const FamilyCodes[] = {"SUB", "ICE", "REM", "JUNG", "ARID", "URB", "IND", "CTN", "RUR",
                                   "HYB", "VIK", "VCO", "SS",   "Lake", "RT"};

struct FFreeFamily
{
    const char* Code;
    int32_t Levels;
    int32_t Keys;
    // Levels that are another level's name with a suffix added.
    int32_t Variants;
};

// The families whose levels are laid out freely, with a size token each:
// "Orvane_" + code + "_" + token + "_" + place + "_" + tag. Counts are of
// the whole family, its named levels included.
constexpr FFreeFamily FreeFamilies[] = {
    {"SUB", 46, 1878, 4}, {"ICE", 32, 1743, 4}, {"REM", 32, 849, 3},   {"JUNG", 19, 838, 2}, {"ARID", 18, 546, 2},
    {"URB", 13, 1039, 2}, {"IND", 12, 581, 1},  {"CTN", 9, 458, 0},    {"RUR", 8, 253, 1},   {"HYB", 8, 79, 1},
    {"TheFarmstead", 7, 286, 0}, {"VIK", 7, 198, 1}, {"VCO", 6, 97, 1}, {"SS", 6, 67, 0},    {"Lake", 5, 178, 0},
    {"RT", 4, 165, 0},    {"Roadside", 3, 127, 0}, {"Warehouse", 2, 244, 0}, {"StripMall", 2, 170, 0},
};

struct FLevelPlan
{
    std::vector<FPlannedLevel> Levels;
};

class FLevelPlanner
{
public:
    FLevelPlanner(uint64_t Seed) : Random(Seed, "map walls: levels") {}

    // Towns first: their walls are the keys of their levels.
    void AddTown(const std::string& TownName, const std::vector<std::string>& Walls)
    {
        const std::string Short = TownLevelName(TownName);
        auto [Found, bAdded] = TownLevels.try_emplace(Short, Towns.size());
        if (bAdded)
        {
            FPlannedLevel Level;
            Level.ShortName = Short;
            Level.Package = "/Game/Vorel/Maps/Towns/" + Short;
            Level.bTown = true;
            Level.bCountFixed = true;
            Towns.push_back(std::move(Level));
            TownWallSets.emplace_back();
        }
        FPlannedLevel& Level = Towns[Found->second];
        std::set<std::string>& Seen = TownWallSets[Found->second];
        for (const std::string& Wall : Walls)
            if (Seen.insert(Folded(Wall)).second) Level.Fixed.push_back(Wall);
    }

    std::vector<FPlannedLevel> Plan()
    {
        // 48 towns leave exactly 12 levels of the place family without a size
        // token, which is what the token counts need.
        RequireWalls(Towns.size() == 48, "the towns make " + std::to_string(Towns.size()) + " levels, not 48");
        std::vector<FPlannedLevel> Out;
        PlanPlaces(Out);
        PlanFree(Out);
        PlanSizeFirst(Out);
        PlanGrid(Out);
        PlanFixed(Out);
        RequireWalls(int32_t(Out.size()) == LevelCount, "levels");
        RequireWalls(TokenPool.empty(), "size tokens left over");
        RequireWalls(VariantSuffixes.empty(), "level suffixes left over");
        SetMedian(Out);
        return Out;
    }

private:
    std::string Draw(std::vector<std::string>& Pool)
    {
        const size_t At = size_t(Random.Below(int32_t(Pool.size())));
        std::string Token = Pool[At];
        Pool.erase(Pool.begin() + std::ptrdiff_t(At));
        return Token;
    }
    void Take(std::vector<std::string>& Pool, const std::string& Token)
    {
        const auto At = std::find(Pool.begin(), Pool.end(), Token);
        RequireWalls(At != Pool.end(), "size token " + Token);
        Pool.erase(At);
    }

    // A level short name no other one equals or begins (and none begins it).
    bool Fresh(const std::string& Name) const
    {
        if (Name.size() < 13 || Name.size() > 37) return false;
        for (const std::string& Other : Names)
            if (Other.starts_with(Name) || Name.starts_with(Other)) return false;
        return true;
    }
    void Claim(const std::string& Name) { Names.push_back(Name); }

    FPlannedLevel Named(const std::string& Short, const std::string& Folder, int32_t Family)
    {
        FPlannedLevel Level;
        Level.ShortName = Short;
        Level.Package = "/Game/Vorel/Maps/" + Folder + "/" + Short;
        Level.Family = Family;
        Claim(Short);
        return Level;
    }

    // "Orvane_POI_": the towns, the generic plot and places without a token.
    void PlanPlaces(std::vector<FPlannedLevel>& Out)
    {
        size_t First = Out.size();
        for (FPlannedLevel& Town : Towns)
        {
            Claim(Town.ShortName);
            Out.push_back(std::move(Town));
        }
        FPlannedLevel Plot = Named("Orvane_POI_GenericPlot_MCM_003_b", "Places", 0);
        Plot.Fixed = {"BP_TRV_HAF_ShackSet_Wall_Window_no_Shutter_2"};
        Out.push_back(std::move(Plot));
        // The longest level short name, 37 characters.
        Out.push_back(Named("Orvane_POI_ObservatoryHilltopRuins_07", "Places", 0));
        while (Out.size() - First < 61)
        {
            const std::string Place = Pick(Random, PlaceWords);
            const int32_t Tag = Random.Between(1, 40);
            const std::string Name = "Orvane_POI_" + Place + "_" + Number(Tag, 2);
            if (Fresh(Name)) Out.push_back(Named(Name, "Places", 0));
        }
        // A town's level lists its walls and nothing else; the other levels
        // of the family share what is left.
        int32_t TownKeys = 0;
        for (size_t I = First; I < Out.size(); ++I)
            if (Out[I].bTown)
            {
                Out[I].Keys = int32_t(Out[I].Fixed.size());
                TownKeys += Out[I].Keys;
            }
        const int32_t Others = int32_t(Out.size() - First) - 48;
        const std::vector<int32_t> Counts = Split(Random, 5400 - TownKeys, Others, 2, 60);
        for (size_t I = First + 48, C = 0; I < Out.size(); ++I, ++C) Out[I].Keys = Counts[C];
    }

    void PlanFree(std::vector<FPlannedLevel>& Out)
    {
        int32_t Family = 1;
        for (const FFreeFamily& Spec : FreeFamilies)
        {
            const size_t First = Out.size();
            if (std::string(Spec.Code) == "SUB")
            {
                FPlannedLevel A = Named("Orvane_SUB_3x3_GasStation_a", "Sublevels", Family);
                A.Fixed = {"ZORV_Food_Wall_D_C"};
                FPlannedLevel A2 = Named("Orvane_SUB_3x3_GasStation_a2", "Sublevels", Family);
                A2.Fixed = {"ZORV_Food_Wall_D_C"};
                Out.push_back(std::move(A));
                Out.push_back(std::move(A2));
            }
            if (std::string(Spec.Code) == "CTN")
            {
                FPlannedLevel C = Named("Orvane_CTN_3x3_Commercial_c", "Sublevels", Family);
                C.Fixed = {"Chinatown_Wall_Doorway_C_10"};
                Out.push_back(std::move(C));
            }
            const int32_t Bases = Spec.Levels - int32_t(Out.size() - First) - Spec.Variants;
            std::vector<size_t> BaseAt;
            for (int32_t B = 0; B < Bases;)
            {
                const bool bVariantBase = B < Spec.Variants;
                // A variant's base lends its token to the variant too.
                const std::string Token = bVariantBase ? std::string(B % 2 == 0 ? "3x3" : "5x5") : Draw(TokenPool);
                const std::string Place = Pick(Random, PlaceWords);
                const bool bLetter = Random.Chance(0.5);
                const std::string Tag =
                    bLetter ? std::string(1, char('a' + Random.Below(8))) : Number(Random.Between(1, 30), 2);
                const std::string Name = "Orvane_" + std::string(Spec.Code) + "_" + Token + "_" + Place + "_" + Tag;
                if (!Fresh(Name) || Name.size() > 32)
                {
                    if (!bVariantBase) TokenPool.push_back(Token);
                    continue;
                }
                if (bVariantBase)
                {
                    TakeBaseToken(Token);
                    BaseAt.push_back(Out.size());
                }
                Out.push_back(Named(Name, "Sublevels", Family));
                ++B;
            }
            AddVariants(Out, BaseAt, Family);
            SpreadKeys(Out, First, Spec.Keys, 400);
            RequireWalls(int32_t(Out.size() - First) == Spec.Levels, std::string("levels of ") + Spec.Code);
            ++Family;
        }
    }

    // Total keys over the levels from First on: at least 2 and at most High
    // besides their fixed keys each.
    void SpreadKeys(std::vector<FPlannedLevel>& Out, size_t First, int32_t Total, int32_t High)
    {
        int32_t Fixed = 0;
        for (size_t I = First; I < Out.size(); ++I) Fixed += int32_t(Out[I].Fixed.size());
        const std::vector<int32_t> Counts = Split(Random, Total - Fixed, int32_t(Out.size() - First), 2, High);
        for (size_t I = First; I < Out.size(); ++I) Out[I].Keys = Counts[I - First] + int32_t(Out[I].Fixed.size());
    }

    // A variant's base lends its token to the variant: both leave the pool.
    void TakeBaseToken(const std::string& Token)
    {
        Take(TokenPool, Token);
        Take(TokenPool, Token);
    }

    // One variant per base: its name with the next suffix.
    void AddVariants(std::vector<FPlannedLevel>& Out, const std::vector<size_t>& Bases, int32_t Family)
    {
        for (const size_t Base : Bases)
        {
            const std::string Name = Out[Base].ShortName + VariantSuffixes.back();
            VariantSuffixes.pop_back();
            Out.push_back(Named(Name, "Sublevels", Family));
        }
    }

    // "Orvane_" and a size token first.
    void PlanSizeFirst(std::vector<FPlannedLevel>& Out)
    {
        const int32_t Family = 100;
        const size_t First = Out.size();
        FPlannedLevel Ruin = Named("Orvane_1x1_TempleRuin_001", "Sublevels", Family);
        Ruin.Fixed = {"BP_TRV_CAS_Dungeon_Solid_64"};
        FPlannedLevel Cove = Named("Orvane_3x3_JUNG_Cove_D", "Sublevels", Family);
        Cove.Fixed = {"BrickSimple_Archway27"};
        Out.push_back(std::move(Ruin));
        Out.push_back(std::move(Cove));
        constexpr int32_t Variants = 3;
        std::vector<size_t> BaseAt;
        while (int32_t(Out.size() - First) < 25 - Variants)
        {
            const bool bVariantBase = int32_t(BaseAt.size()) < Variants;
            const std::string Token = bVariantBase ? std::string("1x1") : Draw(TokenPool);
            const std::string Place = Pick(Random, PlaceWords);
            const int32_t Tag = Random.Between(1, 30);
            const std::string Name = "Orvane_" + Token + "_" + Place + "_" + Number(Tag, 3);
            if (!Fresh(Name))
            {
                if (!bVariantBase) TokenPool.push_back(Token);
                continue;
            }
            if (bVariantBase)
            {
                TakeBaseToken(Token);
                BaseAt.push_back(Out.size());
            }
            Out.push_back(Named(Name, "Sublevels", Family));
        }
        AddVariants(Out, BaseAt, Family);
        SpreadKeys(Out, First, 1128, 400);
    }

    // "Sublevel_X" a digit "Y" a digit: 25 of the 36 cells.
    void PlanGrid(std::vector<FPlannedLevel>& Out)
    {
        const int32_t Family = 101;
        std::vector<int32_t> Cells(36);
        std::iota(Cells.begin(), Cells.end(), 0);
        Cells.erase(Cells.begin() + 5 * 6 + 2);
        Shuffle(Random, Cells);
        Cells.resize(24);
        Cells.push_back(5 * 6 + 2);
        std::sort(Cells.begin(), Cells.end());
        const size_t First = Out.size();
        for (const int32_t Cell : Cells)
        {
            FPlannedLevel Level = Named("Sublevel_X" + std::to_string(Cell / 6) + "Y" + std::to_string(Cell % 6), "Grid", Family);
            if (Cell == 5 * 6 + 2) Level.Fixed = {"Fence_Rural_1missing152_1"};
            Out.push_back(std::move(Level));
        }
        SpreadKeys(Out, First, 414, 60);
    }

    void PlanFixed(std::vector<FPlannedLevel>& Out)
    {
        int32_t Family = 200;
        const auto Add = [&](const std::string& Name, int32_t Keys, std::vector<std::string> Fixed = {}) {
            FPlannedLevel Level = Named(Name, "Arenas", Family);
            Level.Keys = Keys;
            Level.Fixed = std::move(Fixed);
            Level.bCountFixed = true;
            Out.push_back(std::move(Level));
        };
        const auto Family_ = [&](const std::string& Stem, int32_t Levels, int32_t Keys) {
            const std::vector<int32_t> Counts = Split(Random, Keys, Levels, 2, 400);
            for (int32_t I = 0; I < Levels; ++I) Add(Stem + std::to_string(I + 1), Counts[size_t(I)]);
            ++Family;
        };
        Family_("DefenseObstacleCourse_SK8_5x5_", 4, 198);
        Family_("Range_SK8_3x7_", 4, 85);
        {
            const std::string DB = "Orvane_DB_" + Draw(TokenPool) + "_Docks_a";
            const std::string NP = "Orvane_NP_" + Draw(TokenPool) + "_Pines_b";
            Add(DB, 54);
            Add(NP, 45);
            ++Family;
        }
        // The largest level of the list, and the shortest key.
        Add("Orvane_Crucible", MostKeysOfALevel,
            {"Fence_Chainlink_C14", "Girder9", "SM_Bridge_Base_C", "BP_TRV_CAS_Dungeon_Archway_Solid_Corner_Top_12",
             "LODActor_0"});
        Add("Orvane_Tutorial_Map_ContentBR", 1004 - MostKeysOfALevel,
            {"SM_Wood01_WindowWall01_C-1", "SM_Wood01_WindowWall02_C-1", "SM_Metal01_DoorWall01_C-1",
             "BP_TRV_GothicRuins_Solid_176", "StoreGeneric_WindowWide"});
        ++Family;
        Add("IronClad_Playset", 301);
        Add("PirateShip_Playset", 227);
        ++Family;
        Add("Deathmatch_24x24a", 669);
        ++Family;
        Add("BuildingLevel_SpikeArena", 200);
        ++Family;
        Add("Block_25x25_Orvane_DeadlyArena", 11);
        ++Family;
        Add("Build_SK8_3x3_1", 4);
    }

    // Moves keys between levels of one family until the middle of the sorted
    // level sizes is 28 (the 184th and 185th of 368), each family keeping its
    // total.
    void SetMedian(std::vector<FPlannedLevel>& Levels) const
    {
        const auto Counts = [&] {
            int32_t Below = 0, Above = 0;
            for (const FPlannedLevel& Level : Levels)
            {
                Below += Level.Keys < MedianKeysOfALevel;
                Above += Level.Keys > MedianKeysOfALevel;
            }
            return std::pair{Below, Above};
        };
        const auto Movable = [&](const FPlannedLevel& Level) { return !Level.bCountFixed; };
        const auto Largest = [&](int32_t Family, size_t Except) {
            size_t Best = Levels.size();
            for (size_t I = 0; I < Levels.size(); ++I)
                if (I != Except && Levels[I].Family == Family && Movable(Levels[I]) &&
                    (Best == Levels.size() || Levels[I].Keys > Levels[Best].Keys))
                    Best = I;
            return Best;
        };
        for (int32_t Round = 0; Round < 1000; ++Round)
        {
            const auto [Below, Above] = Counts();
            const int32_t Half = LevelCount / 2;
            if (Below <= Half - 1 && Above <= Half - 1) return;
            const bool bRaise = Below > Half - 1;
            // The movable level nearest 28 on the side that has too many.
            size_t Pick_ = Levels.size();
            for (size_t I = 0; I < Levels.size(); ++I)
            {
                const FPlannedLevel& Level = Levels[I];
                if (!Movable(Level) || (bRaise ? Level.Keys >= MedianKeysOfALevel : Level.Keys <= MedianKeysOfALevel))
                    continue;
                // A level keeps room for its fixed keys.
                if (!bRaise && int32_t(Level.Fixed.size()) > MedianKeysOfALevel) continue;
                const size_t Giver = Largest(Level.Family, I);
                if (Giver == Levels.size()) continue;
                const int32_t Delta = std::abs(MedianKeysOfALevel - Level.Keys);
                // The other level stays on its side of 28: above it.
                if (bRaise && Levels[Giver].Keys - Delta <= MedianKeysOfALevel) continue;
                if (!bRaise && (Levels[Giver].Keys <= MedianKeysOfALevel || Levels[Giver].Keys + Delta > MostKeysOfALevel))
                    continue;
                if (Pick_ == Levels.size() || std::abs(Level.Keys - MedianKeysOfALevel) <
                                                  std::abs(Levels[Pick_].Keys - MedianKeysOfALevel))
                    Pick_ = I;
            }
            RequireWalls(Pick_ != Levels.size(), "no level moves the median");
            const size_t Giver = Largest(Levels[Pick_].Family, Pick_);
            const int32_t Delta = MedianKeysOfALevel - Levels[Pick_].Keys;
            Levels[Pick_].Keys += Delta;
            Levels[Giver].Keys -= Delta;
            RequireWalls(Levels[Giver].Keys <= MostKeysOfALevel && Levels[Giver].Keys >= 2 &&
                             Levels[Giver].Keys >= int32_t(Levels[Giver].Fixed.size()),
                         "a level size");
        }
        RequireWalls(false, "the median of the level sizes");
    }

    FMapRandom Random;
    std::vector<FPlannedLevel> Towns;
    std::vector<std::set<std::string>> TownWallSets;
    std::map<std::string, size_t> TownLevels;
    std::vector<std::string> Names;
    std::vector<std::string> TokenPool = [] {
        std::vector<std::string> Pool;
        const std::pair<const char*, int32_t> Tokens[] = {{"3x3", 86}, {"5x5", 86}, {"1x1", 50}, {"5x9", 18},
                                                          {"7x12", 16}, {"16x16", 2}, {"9x12", 1},  {"13x13", 1},
                                                          {"8x8", 1}};
        for (const auto& [Token, Count] : Tokens)
            for (int32_t I = 0; I < Count; ++I) Pool.emplace_back(Token);
        return Pool;
    }();
    // One "2" suffix (the gas station's) is a named level already.
    std::vector<std::string> VariantSuffixes = {"2",    "3",    "4",    "2",    "5",    "2",    "3",    "6",    "2",
                                                "3",    "7",    "_SNW", "_SNW", "_SNW", "_SNW", "_old", "_old", "_Prep",
                                                "_B",   "_B",   "_B",   "_Alt", "_Alt", "_Day", "_Day"};
};

// ---- Actor names --------------------------------------------------------------------------

const char* const FirstWords[] = {
    "BrickSimple", "BrickSimple", "BrickSimple", "BP",        "BP",       "Factory",   "Factory",    "SM",
    "SM",          "Fence",       "S",           "Rural",     "WoodMines", "Chinatown", "ArcticBase", "StoreGeneric",
    "LogCabin",    "WoodHouse",   "ShutterHouse", "IceCastle", "CryptWalls", "Taco",     "Lab",        "Neo",
    "Farm",        "Barn",        "Castle",      "Dock",      "Hangar",   "Tower",     "Bridge",     "Ship",
    "Mill",        "Church",      "Garage",      "Motel",     "Diner",    "Depot",     "Silo",       "Villa",
    "Tudor",       "Viking",      "Temple",      "Concrete",  "Steel",    "Timber",    "Adobe",      "Desert",
    "Jungle",      "Swamp",       "Harbor",      "Station",   "Market",   "Office",    "School",     "Museum",
    "Theater",     "Stadium",     "Bunker",      "Fort",      "Outpost",  "Cottage",   "Shack",      "Lodge"};
const char* const MiddleWords[] = {"TRV",   "HAF",   "CAS",   "Gothic", "Set",   "Ext",  "Int",    "Low",  "High",
                                   "Wide",  "Thin",  "Left",  "Right",  "Upper", "Lower", "Inner", "Outer", "Old",
                                   "New",   "Plain", "Trim",  "Metal",  "Wood",  "Brick", "Stone", "Tall",  "Short"};
const char* const PieceWords[] = {"Wall",   "Wall",    "Wall",    "Solid",   "Solid",   "Arch",     "Archway",
                                  "Fence",  "Girder",  "Roof",    "Window",  "Door",    "Doorway",  "Glass",
                                  "Frame",  "Pillar",  "Beam",    "Gate",    "Brace",   "Support",  "Shutter",
                                  "Railing", "Corner", "HangarBase", "Hull", "Stern",   "Battlement", "Post",
                                  "Entrance", "Balcony"};
// ---- The make-up of the actor names -------------------------------------------------------

// The words the actor names are counted by, ignoring case: the ten piece
// words with their key counts ("Archway" also counts as "Arch"), then the
// seven that only keep a key out of the count of keys holding none.
constexpr const char* ListedWords[] = {"Wall",  "Solid",  "Arch",  "Archway", "Fence",   "Girder",
                                       "Roof",  "Window", "Door",  "Glass",   "Frame",   "Pillar",
                                       "Beam",  "Gate",   "Brace", "Support", "Shutter", "Railing"};
constexpr int32_t CountedWords = 11;
constexpr int32_t WordKeys[CountedWords] = {10608, 4741, 2826, 1954, 1491, 1372, 974, 787, 686, 550, 444};
constexpr int32_t NoWordKeys = 267;

// How an actor name ends.
enum class EEnding : int32_t
{
    Number,      // "_" and a decimal number
    LetterNumber, // a number written straight after a letter
    ClassNumber, // "_C_" and a number
    Letter,      // a letter, no number
    Class,       // "_C"
    ClassDash,   // "_C-1"
    Count,
};
constexpr int32_t EndingKeys[int32_t(EEnding::Count)] = {9867, 9305, 253, 105, 3, 3};

constexpr int32_t FirstWordCount = 175;
struct FFirstWordKeys
{
    const char* Word;
    int32_t Keys;
};
// The most frequent first words; every other one stands in fewer keys.
constexpr FFirstWordKeys TopFirstWords[] = {{"BrickSimple", 4021}, {"BP", 1980},       {"Factory", 1862}, {"SM", 1582},
                                            {"PBWA", 1129},        {"Fence", 1045},    {"S", 941},        {"Rural", 840},
                                            {"WoodMines", 764},    {"Chinatown", 492}};
constexpr const char* UpperPrefix = "ZORV";
constexpr const char* MixedPrefix = "Zorv";

bool IsDigit(char C) { return C >= '0' && C <= '9'; }
bool IsLetter(char C) { return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z'); }

// Bit W set when the name holds ListedWords[W], ignoring case.
uint32_t WordsOf(std::string_view Actor)
{
    const std::string Name = Folded(Actor);
    uint32_t Words = 0;
    for (size_t W = 0; W < std::size(ListedWords); ++W)
        if (Name.find(Folded(ListedWords[W])) != std::string::npos) Words |= 1u << W;
    return Words;
}

EEnding EndingOf(std::string_view Actor)
{
    if (Actor.ends_with("_C-1")) return EEnding::ClassDash;
    if (Actor.ends_with("_C")) return EEnding::Class;
    size_t Digits = 0;
    while (Digits < Actor.size() && IsDigit(Actor[Actor.size() - 1 - Digits])) ++Digits;
    if (Digits == 0) return IsLetter(Actor.back()) ? EEnding::Letter : EEnding::Count;
    const std::string_view Head = Actor.substr(0, Actor.size() - Digits);
    if (Head.ends_with("_C_")) return EEnding::ClassNumber;
    if (Head.ends_with("_")) return EEnding::Number;
    return !Head.empty() && IsLetter(Head.back()) ? EEnding::LetterNumber : EEnding::Count;
}

std::string FirstWordOf(std::string_view Actor) { return std::string(Actor.substr(0, Actor.find('_'))); }

// The counts the keys are held to, gathered over keys (a name listed by two
// levels counts twice).
struct FMakeUp
{
    int32_t Words[CountedWords] = {};
    int32_t NoWord = 0;
    int32_t Endings[int32_t(EEnding::Count)] = {};
    std::map<std::string, int32_t> FirstWords;

    void Add(std::string_view Actor, int32_t Keys)
    {
        const uint32_t Words_ = WordsOf(Actor);
        for (int32_t W = 0; W < CountedWords; ++W)
            if (Words_ & (1u << W)) Words[W] += Keys;
        NoWord += Words_ == 0 ? Keys : 0;
        const EEnding Ending = EndingOf(Actor);
        RequireWalls(Ending != EEnding::Count, "the actor name " + std::string(Actor) + " has no ending of the list's");
        Endings[int32_t(Ending)] += Keys;
        FirstWords[FirstWordOf(Actor)] += Keys;
    }
};

// Piece words a generated name is made of: the counted ones, the seven that
// count for nothing but a key holding a word, and words that hold none.
struct FPieceToken
{
    const char* Text;
    // Indices into ListedWords of the counted words it holds.
    std::vector<int32_t> Words;
};
const FPieceToken CountedTokens[] = {{"Wall", {0}},   {"Solid", {1}},  {"Arch", {2}},  {"Archway", {2, 3}},
                                     {"Fence", {4}},  {"Girder", {5}}, {"Roof", {6}},  {"Window", {7}},
                                     {"Door", {8}},   {"Glass", {9}},  {"Frame", {10}}};
constexpr int32_t TokenArch = 2, TokenArchway = 3, TokenFence = 4;
const char* const PlainListedTokens[] = {"Pillar", "Beam", "Gate", "Brace", "Support", "Shutter", "Railing"};
const char* const UnlistedTokens[] = {"Corner", "HangarBase", "Hull",  "Stern", "Battlement", "Post",
                                      "Entrance", "Balcony",  "Tower", "Base",  "Ledge",      "Bulwark"};
// A final word for the names that end in a letter; never "C".
const char* const EndWords[] = {"Wide", "Tall", "Short", "Broken", "Half", "Top", "End", "Cap", "Inner", "Outer"};
const char* const KitCodes[] = {"W1", "W2", "S1", "S2", "M1", "M2"};
// Syllables of the first words made up to reach the list's count of them.
const char* const FirstSyllables[] = {"Ka", "Vel", "Mor", "Tes", "Lun", "Bri", "Quo", "Nar", "Pel", "Sku",
                                      "Tam", "Vix", "Hol", "Jen", "Rud", "Cyn", "Oda", "Fir", "Gum", "Wex"};

// One generated name: listed by Keys levels (a shared name by several).
struct FFiller
{
    int32_t Keys = 1;
    // The game's prefix word: 0 none, 1 "ZORV_", 2 "Zorv_", 3 "ZorvNeoNT".
    int32_t Style = 0;
    // The shortest and longest level short name that lists it.
    size_t ShortestLevel = 0;
    size_t LongestLevel = 0;
    bool bNoWord = false;
    std::vector<int32_t> Tokens;
    std::string First;
    EEnding Ending = EEnding::Number;
    std::string Name;
};

class FFillerNamer
{
public:
    explicit FFillerNamer(uint64_t Seed) : Random(Seed, "map walls: names") {}

    void Reserve(std::string_view Name) { Taken.insert(Folded(Name)); }

    // Names every filler so that the fixed keys (Fixed) and the fillers
    // together hold every count of the list's make-up exactly.
    void Name(std::vector<FFiller>& Fillers, const FMakeUp& Fixed)
    {
        // The larger fillers first, so that the names of one key, last, can
        // take up every remainder exactly.
        std::vector<size_t> Order(Fillers.size());
        std::iota(Order.begin(), Order.end(), 0);
        std::stable_sort(Order.begin(), Order.end(),
                         [&](size_t A, size_t B) { return Fillers[A].Keys > Fillers[B].Keys; });
        PlanWords(Fillers, Order, Fixed);
        PlanFirstWords(Fillers, Order, Fixed);
        PlanEndings(Fillers, Order, Fixed);
        for (FFiller& Filler : Fillers) Filler.Name = Compose(Filler);
    }

private:
    void PlanWords(std::vector<FFiller>& Fillers, const std::vector<size_t>& Order, const FMakeUp& Fixed)
    {
        std::vector<int32_t> Demand(std::size(CountedTokens));
        for (size_t T = 0; T < Demand.size(); ++T)
        {
            const int32_t W = CountedTokens[T].Words.back();
            Demand[T] = WordKeys[W] - Fixed.Words[W];
        }
        // "Arch" alone: the keys holding "Arch" but not "Archway".
        Demand[TokenArch] -= Demand[TokenArchway];
        int32_t NoWord = NoWordKeys - Fixed.NoWord;
        for (const int32_t D : Demand) RequireWalls(D >= 0, "the fixed keys hold a word too often");
        RequireWalls(NoWord >= 0, "the fixed keys hold no word too often");
        // The keys that hold no word: plain names of one key.
        for (auto It = Order.rbegin(); It != Order.rend() && NoWord > 0; ++It)
            if (Fillers[*It].Keys == 1 && Fillers[*It].Style == 0)
            {
                Fillers[*It].bNoWord = true;
                --NoWord;
            }
        RequireWalls(NoWord == 0, "names for the keys that hold no word");
        int32_t Left = 0;
        for (const size_t I : Order) Left += Fillers[I].bNoWord ? 0 : Fillers[I].Keys;
        for (const size_t I : Order)
        {
            FFiller& Filler = Fillers[I];
            if (Filler.bNoWord) continue;
            const int32_t Keys = Filler.Keys;
            const int32_t Total = std::accumulate(Demand.begin(), Demand.end(), 0);
            std::vector<bool> bTaken(Demand.size(), false);
            const auto Fits = [&](size_t T) {
                if (bTaken[T] || Demand[T] < Keys) return false;
                if (T == size_t(TokenArch) && bTaken[size_t(TokenArchway)]) return false;
                if (T == size_t(TokenArchway) && bTaken[size_t(TokenArch)]) return false;
                return true;
            };
            const auto Takes = [&](size_t T) {
                bTaken[T] = true;
                Demand[T] -= Keys;
                Filler.Tokens.push_back(int32_t(T));
            };
            // A word the names after this one cannot all hold any more.
            for (size_t T = 0; T < Demand.size(); ++T)
                if (Demand[T] > Left - Keys && Fits(T)) Takes(T);
            const double PerKey = double(Total) / double(Left);
            int32_t Wanted = int32_t(std::floor(PerKey));
            if (Random.Chance(PerKey - std::floor(PerKey))) ++Wanted;
            Wanted = std::min(Wanted, 3);
            while (int32_t(Filler.Tokens.size()) < Wanted)
            {
                int64_t Sum = 0;
                for (size_t T = 0; T < Demand.size(); ++T) Sum += Fits(T) ? Demand[T] : 0;
                if (Sum == 0) break;
                int64_t Pick_ = int64_t(Random.Next() % uint64_t(Sum));
                for (size_t T = 0; T < Demand.size(); ++T)
                {
                    if (!Fits(T)) continue;
                    if (Pick_ < Demand[T])
                    {
                        Takes(T);
                        break;
                    }
                    Pick_ -= Demand[T];
                }
            }
            Left -= Keys;
        }
        for (size_t T = 0; T < Demand.size(); ++T)
            RequireWalls(Demand[T] == 0, std::string("keys holding ") + CountedTokens[T].Text + " left over: " +
                                             std::to_string(Demand[T]));
    }

    static bool HasToken(const FFiller& Filler, int32_t Token)
    {
        return std::find(Filler.Tokens.begin(), Filler.Tokens.end(), Token) != Filler.Tokens.end();
    }

    void PlanFirstWords(std::vector<FFiller>& Fillers, const std::vector<size_t>& Order, const FMakeUp& Fixed)
    {
        const auto FixedKeys = [&](const std::string& Word) {
            const auto Found = Fixed.FirstWords.find(Word);
            return Found == Fixed.FirstWords.end() ? 0 : Found->second;
        };
        std::map<std::string, int32_t> Quota;
        for (const FFirstWordKeys& Top : TopFirstWords) Quota[Top.Word] = Top.Keys - FixedKeys(Top.Word);
        // The prefix word's names take theirs by their style.
        for (FFiller& Filler : Fillers)
            if (Filler.Style == 1)
                Filler.First = UpperPrefix;
            else if (Filler.Style == 2)
                Filler.First = MixedPrefix;
            else if (Filler.Style == 3)
            {
                Filler.First = Quota["SM"] >= Quota["BP"] ? "SM" : "BP";
                Quota[Filler.First] -= Filler.Keys;
            }
        // "Fence" first: only a name holding the word.
        int32_t& Fence = Quota["Fence"];
        for (const size_t I : Order)
        {
            FFiller& Filler = Fillers[I];
            if (Filler.First.empty() && HasToken(Filler, TokenFence) && Filler.Keys <= Fence)
            {
                Filler.First = "Fence";
                Fence -= Filler.Keys;
                // The first word holds it.
                Filler.Tokens.erase(std::find(Filler.Tokens.begin(), Filler.Tokens.end(), TokenFence));
            }
        }
        RequireWalls(Fence == 0, "names for the first word Fence");
        Quota.erase("Fence");

        // Every other first word: the fixed keys' ones, and made-up ones to
        // reach the count, each in fewer keys than the tenth most frequent.
        std::set<std::string> Known;
        for (const auto& [Word, Keys] : Fixed.FirstWords) Known.insert(Word);
        for (const FFirstWordKeys& Top : TopFirstWords) Known.insert(Top.Word);
        Known.insert(UpperPrefix);
        Known.insert(MixedPrefix);
        std::set<std::string> KnownFolded;
        for (const std::string& Word : Known) KnownFolded.insert(Folded(Word));
        const int32_t Made = FirstWordCount - int32_t(Known.size());
        int32_t Rest = 0;
        for (const FFiller& Filler : Fillers) Rest += Filler.First.empty() ? Filler.Keys : 0;
        for (const auto& [Word, Keys] : Quota)
        {
            RequireWalls(Keys >= 0, "the fixed keys hold the first word " + Word + " too often");
            Rest -= Keys;
        }
        RequireWalls(Made > 0 && Rest >= Made, "keys for the other first words");
        std::vector<std::string> Words;
        for (const char* Word : FirstWords)
            if (Words.size() < size_t(Made) && WordsOf(Word) == 0 && Folded(Word).find("ZORV") == std::string::npos &&
                KnownFolded.insert(Folded(Word)).second)
                Words.push_back(Word);
        while (Words.size() < size_t(Made))
        {
            const int32_t Syllables = Random.Between(2, 3);
            std::string Word;
            for (int32_t S = 0; S < Syllables; ++S)
            {
                std::string Syllable = Pick(Random, FirstSyllables);
                if (S > 0) Syllable[0] = char(Syllable[0] - 'A' + 'a');
                Word += Syllable;
            }
            if (WordsOf(Word) == 0 && Folded(Word).find("ZORV") == std::string::npos &&
                KnownFolded.insert(Folded(Word)).second)
                Words.push_back(Word);
        }
        const int32_t Tenth = std::end(TopFirstWords)[-1].Keys;
        const std::vector<int32_t> Counts = Split(Random, Rest, Made, 1, Tenth - 1);
        for (size_t W = 0; W < Words.size(); ++W) Quota[Words[W]] = Counts[W];

        std::vector<std::pair<std::string, int32_t>> Pools(Quota.begin(), Quota.end());
        for (const size_t I : Order)
        {
            FFiller& Filler = Fillers[I];
            if (!Filler.First.empty()) continue;
            Filler.First = Draw(Pools, Filler.Keys, "a first word");
        }
        for (const auto& [Word, Keys] : Pools) RequireWalls(Keys == 0, "keys of the first word " + Word + " left over");
    }

    // A quota of at least Keys, drawn by what is left of each.
    std::string Draw(std::vector<std::pair<std::string, int32_t>>& Pools, int32_t Keys, const char* What)
    {
        int64_t Sum = 0;
        for (const auto& [Word, Left] : Pools) Sum += Left >= Keys ? Left : 0;
        RequireWalls(Sum > 0, std::string("no quota left for ") + What);
        int64_t At = int64_t(Random.Next() % uint64_t(Sum));
        for (auto& [Word, Left] : Pools)
        {
            if (Left < Keys) continue;
            if (At < Left)
            {
                Left -= Keys;
                return Word;
            }
            At -= Left;
        }
        RequireWalls(false, What);
        return {};
    }

    void PlanEndings(std::vector<FFiller>& Fillers, const std::vector<size_t>& Order, const FMakeUp& Fixed)
    {
        std::vector<std::pair<std::string, int32_t>> Pools;
        for (int32_t E = 0; E < int32_t(EEnding::Count); ++E)
        {
            const int32_t Left = EndingKeys[E] - Fixed.Endings[E];
            RequireWalls(Left >= 0, "the fixed keys end alike too often");
            // The names ending in "_C" and "_C-1" are the fixed ones alone.
            RequireWalls(Left == 0 || (EEnding(E) != EEnding::Class && EEnding(E) != EEnding::ClassDash),
                         "fixed keys ending in _C or _C-1");
            Pools.emplace_back(std::to_string(E), Left);
        }
        for (const size_t I : Order) Fillers[I].Ending = EEnding(std::stoi(Draw(Pools, Fillers[I].Keys, "an ending")));
        for (const auto& [Ending, Keys] : Pools) RequireWalls(Keys == 0, "keys of an ending left over");
    }

    std::string Compose(const FFiller& Filler)
    {
        for (int32_t Attempt = 0;; ++Attempt)
        {
            RequireWalls(Attempt < 1000, "no name fits " + Filler.First);
            std::string Name = Filler.First;
            if (Filler.Style == 3) Name += "_ZorvNeoNT";
            if (Filler.First == "PBWA") Name += std::string("_") + Pick(Random, KitCodes);
            // Fewer extra words the longer the level.
            const int32_t Middles = Attempt < 500 ? Random.Below(3) : 0;
            for (int32_t M = 0; M < Middles; ++M) Name += std::string("_") + Pick(Random, MiddleWords);
            std::vector<std::string> Pieces;
            for (const int32_t T : Filler.Tokens) Pieces.emplace_back(CountedTokens[T].Text);
            if (Filler.bNoWord)
                Pieces.emplace_back(Pick(Random, UnlistedTokens));
            else if (Filler.Tokens.empty() && Filler.First != "Fence")
                Pieces.emplace_back(Pick(Random, PlainListedTokens));
            else if (Attempt < 500 && Random.Chance(0.15))
                Pieces.emplace_back(Random.Chance(0.5) ? Pick(Random, PlainListedTokens) : Pick(Random, UnlistedTokens));
            Shuffle(Random, Pieces);
            for (const std::string& Piece : Pieces) Name += "_" + Piece;
            switch (Filler.Ending)
            {
            case EEnding::Number: Name += "_" + std::to_string(Random.Between(1, 420)); break;
            case EEnding::LetterNumber: Name += std::to_string(Random.Between(1, 260)); break;
            case EEnding::ClassNumber: Name += "_C_" + std::to_string(Random.Between(1, 60)); break;
            default: Name += std::string("_") + Pick(Random, EndWords); break;
            }
            if (Name.size() < 9 || Name.size() > 44) continue;
            if (Filler.ShortestLevel + 1 + Name.size() < 24 || Filler.LongestLevel + 1 + Name.size() > 76) continue;
            RequireWalls(WordsOf(Name) == 0 ? Filler.bNoWord : !Filler.bNoWord, "the words of " + Name);
            if (Taken.insert(Folded(Name)).second) return Name;
        }
    }

    FMapRandom Random;
    std::set<std::string> Taken;
};

// ---- Door leaves ------------------------------------------------------------------------------

struct FLeafBuild
{
    std::vector<FMapPlane> Planes;
};

void AddBox(FLeafBuild& Leaf, double X0, double X1, double Y0, double Y1, double Z0, double Z1)
{
    Leaf.Planes.push_back({{0, 0, 1}, Z1});
    Leaf.Planes.push_back({{0, 1, 0}, Y1});
    Leaf.Planes.push_back({{-1, 0, 0}, -X0});
    Leaf.Planes.push_back({{1, 0, 0}, X1});
    Leaf.Planes.push_back({{0, -1, 0}, -Y0});
    Leaf.Planes.push_back({{0, 0, -1}, -Z0});
}

// Cuts the edge where the faces with outward normals A and B (axis unit
// vectors, planes at distances DA and DB) meet, Cut units into each face.
void AddChamfer(FLeafBuild& Leaf, const FMapVec& A, double DA, const FMapVec& B, double DB, double Cut)
{
    const double Root = std::sqrt(2.0);
    Leaf.Planes.push_back({(A + B) * (1.0 / Root), (DA + DB - Cut) / Root});
}

// The corners of planes given as float32, found as the server's convex body
// finds them: three planes whose normals are not parallel, meeting in a point
// no more than 0.05 outside any plane, corners closer than 0.05 merged.
std::vector<FMapVec> CornersOf(const std::vector<float>& Values)
{
    std::vector<FMapPlane> Planes;
    for (size_t I = 0; I + 3 < Values.size(); I += 4)
        Planes.push_back({{Values[I], Values[I + 1], Values[I + 2]}, Values[I + 3]});
    std::vector<FMapVec> Found;
    for (size_t I = 0; I < Planes.size(); ++I)
        for (size_t J = I + 1; J < Planes.size(); ++J)
            for (size_t K = J + 1; K < Planes.size(); ++K)
            {
                const FMapVec& A = Planes[I].N;
                const FMapVec& B = Planes[J].N;
                const FMapVec& C = Planes[K].N;
                const double Det = A.Dot(B.Cross(C));
                if (std::fabs(Det) < 1e-6) continue;
                const FMapVec P =
                    (B.Cross(C) * Planes[I].D + C.Cross(A) * Planes[J].D + A.Cross(B) * Planes[K].D) * (1.0 / Det);
                bool bInside = true;
                for (const FMapPlane& Plane : Planes)
                    if (Plane.N.Dot(P) - Plane.D > 0.05) bInside = false;
                if (!bInside) continue;
                bool bKnown = false;
                for (const FMapVec& Q : Found)
                    if ((Q - P).Length() < 0.05) bKnown = true;
                if (!bKnown) Found.push_back(P);
            }
    return Found;
}

FDoorShape ShapeOf(const std::string& Class, std::vector<float> Values)
{
    FDoorShape Shape;
    Shape.Class = Class;
    const std::vector<FMapVec> Corners = CornersOf(Values);
    RequireWalls(Corners.size() >= 8 && Corners.size() <= 32, Class + " has " + std::to_string(Corners.size()) + " corners");
    double Min[3] = {1e30, 1e30, 1e30}, Max[3] = {-1e30, -1e30, -1e30};
    for (const FMapVec& P : Corners)
    {
        const double V[3] = {P.X, P.Y, P.Z};
        for (int32_t A = 0; A < 3; ++A)
        {
            Min[A] = std::min(Min[A], V[A]);
            Max[A] = std::max(Max[A], V[A]);
        }
    }
    for (int32_t A = 0; A < 3; ++A)
    {
        Shape.Min[A] = float(Min[A]);
        Shape.Max[A] = float(Max[A]);
    }
    Shape.Leaves.push_back(std::move(Values));
    return Shape;
}

std::vector<float> Narrowed(const FLeafBuild& Leaf)
{
    std::vector<float> Values;
    for (const FMapPlane& Plane : Leaf.Planes)
        for (const double V : {Plane.N.X, Plane.N.Y, Plane.N.Z, Plane.D}) Values.push_back(float(V));
    return Values;
}

bool IsSideDoorway(const std::string& Class)
{
    return Class.find("Side") != std::string::npos || Class.find("DoorS_") != std::string::npos ||
           Class.find("Left") != std::string::npos;
}

std::vector<FDoorShape> DescribeDoorShapes(uint64_t Seed)
{
    FMapRandom Random(Seed, "map walls: door leaves");
    std::vector<FDoorShape> Shapes;
    for (const FDoorClass& Door : DoorClasses)
    {
        const std::string Class = Door.Class;
        bool bFixed = false;
        for (const FFixedLeaf& Fixed : FixedLeaves)
            if (Class == Fixed.Class)
            {
                FDoorShape Shape;
                Shape.Class = Class;
                Shape.Leaves.push_back(Fixed.Planes);
                std::copy(std::begin(Fixed.Min), std::end(Fixed.Min), Shape.Min);
                std::copy(std::begin(Fixed.Max), std::end(Fixed.Max), Shape.Max);
                Shapes.push_back(std::move(Shape));
                bFixed = true;
            }
        if (bFixed) continue;

        // The kit's own doorways: the leaf fills the opening of the kit's
        // door wall (128 wide, 256 high, in a wall 24 thick).
        if (Class == "PBWA_S1_DoorC_C" || Class == "PBWA_W1_DoorC_C")
        {
            FLeafBuild Leaf;
            AddBox(Leaf, -64.0, 64.0, -6.0, 6.0, 0.0, 256.0);
            Shapes.push_back(ShapeOf(Class, Narrowed(Leaf)));
            continue;
        }
        const double Width = std::round(Random.Range(128.0, 192.0) * 100.0) / 100.0;
        double Thick = std::round(Random.Range(12.0, 42.0) * 100.0) / 100.0;
        const double Bottom = Random.Chance(0.8) ? 0.0 : std::round(Random.Range(-2.5, 25.0) * 100.0) / 100.0;
        const double Top = std::round(Random.Range(std::max(120.0, Bottom + 100.0), 345.0) * 100.0) / 100.0;
        const double X0 = IsSideDoorway(Class) ? -32.0 - Width : -Width / 2.0 + std::round(Random.Range(-3.0, 3.0));
        const double X1 = X0 + Width;
        const double Y0 = -Thick / 2.0;
        const double Y1 = Thick / 2.0;

        FLeafBuild Leaf;
        if (Door.Planes == 9)
        {
            // The pointed top of the first Tudor leaf, stretched to this size.
            const FFixedLeaf& Tudor = FixedLeaves[2];
            const double SX = Width / 127.66449;
            const double SY = Thick / 12.826484;
            const double SZ = (Top - Bottom) / 237.4941;
            for (size_t I = 0; I < Tudor.Planes.size(); I += 4)
            {
                const FMapVec N{Tudor.Planes[I] / SX, Tudor.Planes[I + 1] / SY, Tudor.Planes[I + 2] / SZ};
                const double Length = N.Length();
                const FMapVec Unit = N * (1.0 / Length);
                // Moved up by Bottom: d grows by n·(0, 0, Bottom).
                Leaf.Planes.push_back({Unit, double(Tudor.Planes[I + 3]) / Length + Unit.Z * Bottom});
            }
        }
        else if (Door.bTilted)
        {
            // A slab leaning a few degrees about the wall's long axis.
            // Thin and barely leaning, so that its box stays within the leaves' thickness.
            const double Angle = Random.Range(0.5, 2.0) * MapMath::Pi / 180.0;
            Thick = std::round(Random.Range(12.0, 20.0) * 100.0) / 100.0;
            const double C = MapMath::Cos(Angle);
            const double S = MapMath::Sin(Angle);
            const FMapVec Up{0.0, -S, C};
            const FMapVec Through{0.0, C, S};
            const double MidZ = (Bottom + Top) / 2.0;
            const double HalfZ = (Top - Bottom) / 2.0;
            const FMapVec Centre{0.0, 0.0, MidZ};
            Leaf.Planes.push_back({Up, Up.Dot(Centre) + HalfZ});
            Leaf.Planes.push_back({Through, Through.Dot(Centre) + Thick / 2.0});
            Leaf.Planes.push_back({{-1, 0, 0}, -X0});
            Leaf.Planes.push_back({{1, 0, 0}, X1});
            Leaf.Planes.push_back({Through * -1.0, -Through.Dot(Centre) + Thick / 2.0});
            Leaf.Planes.push_back({Up * -1.0, -Up.Dot(Centre) + HalfZ});
        }
        else
        {
            AddBox(Leaf, X0, X1, Y0, Y1, Bottom, Top);
            const double Cut = std::round(std::min(Thick / 3.0, 4.0) * 100.0) / 100.0;
            const FMapVec PX{1, 0, 0}, NX{-1, 0, 0}, PY{0, 1, 0}, NY{0, -1, 0}, PZ{0, 0, 1}, NZ{0, 0, -1};
            if (Door.Planes >= 7) AddChamfer(Leaf, PZ, Top, PY, Y1, Cut);
            if (Door.Planes >= 8) AddChamfer(Leaf, PZ, Top, NY, -Y0, Cut);
            if (Door.Planes == 18)
            {
                AddChamfer(Leaf, NZ, -Bottom, PY, Y1, Cut);
                AddChamfer(Leaf, NZ, -Bottom, NY, -Y0, Cut);
                AddChamfer(Leaf, PX, X1, PY, Y1, Cut);
                AddChamfer(Leaf, PX, X1, NY, -Y0, Cut);
                AddChamfer(Leaf, NX, -X0, PY, Y1, Cut);
                AddChamfer(Leaf, NX, -X0, NY, -Y0, Cut);
                AddChamfer(Leaf, PX, X1, PZ, Top, Cut);
                AddChamfer(Leaf, PX, X1, NZ, -Bottom, Cut);
                AddChamfer(Leaf, NX, -X0, PZ, Top, Cut);
                AddChamfer(Leaf, NX, -X0, NZ, -Bottom, Cut);
            }
        }
        RequireWalls(int32_t(Leaf.Planes.size()) == Door.Planes, Class + " plane count");
        Shapes.push_back(ShapeOf(Class, Narrowed(Leaf)));
    }
    return Shapes;
}

// ---- Placements -----------------------------------------------------------------------------

struct FNameRows
{
    std::string Name;
    // The levels that list the name as a key.
    std::vector<int32_t> Levels;
    int32_t Rows = 0;
};

// A place on a horizontal cell edge middle of the building grid for a wall
// of that yaw parity, on the ground.
struct FPlacer
{
    const FMapDescription& Map;
    FMapRandom Random;

    bool Clear(double X, double Y) const
    {
        for (const FTown& Town : Map.Towns)
        {
            const double DX = X - Town.Centre.X, DY = Y - Town.Centre.Y;
            if (DX * DX + DY * DY < (Town.Radius + 1500.0) * (Town.Radius + 1500.0)) return false;
        }
        const double DX = X - Map.Island.Anchor.X, DY = Y - Map.Island.Anchor.Y;
        return DX * DX + DY * DY >= (Map.Island.Radius + 3000.0) * (Map.Island.Radius + 3000.0);
    }

    void Place(FWallRow& Row, bool bOdd)
    {
        for (;;)
        {
            const double X = std::floor(Random.Range(-150.0, 272.0)) * 512.0 + (bOdd ? 256.0 : 0.0);
            const double Y = std::floor(Random.Range(-263.0, 163.0)) * 512.0 + (bOdd ? 0.0 : 256.0);
            if (!Clear(X, Y)) continue;
            const double Ground = std::max(Map.GroundHeight(X, Y), 0.0);
            const double Z = std::min(std::floor(Ground / KitStorey), 30.0) * KitStorey;
            Row.X = float(X);
            Row.Y = float(Y);
            Row.Z = float(Z);
            return;
        }
    }
};

bool IsOdd(float Yaw) { return int32_t(std::fabs(Yaw) / 90.0f) % 2 == 1; }

class FRowPlanner
{
public:
    FRowPlanner(const FMapDescription& InMap) : Map(InMap), Random(InMap.Seed, "map walls: rows") {}

    std::vector<FWallRow> Plan(std::vector<FWallRow> TownRows, const std::vector<FNameRows>& Candidates)
    {
        // The towns' rows by name.
        std::map<std::string, int32_t> TownNames;
        for (const FWallRow& Row : TownRows) ++TownNames[Row.Name];
        int32_t TownRepeated = 0, TownRepeatedRows = 0, TownMost = 0;
        for (const auto& [Name, Count] : TownNames)
        {
            if (Count > 1)
            {
                ++TownRepeated;
                TownRepeatedRows += Count;
            }
            TownMost = std::max(TownMost, Count);
        }
        RequireWalls(TownMost < MostRowsOfAName, "a town wall name in too many rows");
        const int32_t Distinct = RowNames - int32_t(TownNames.size());
        const int32_t Repeated = RepeatedRowNames - TownRepeated;
        const int32_t RepeatedRows = RowsOfRepeatedNames - TownRepeatedRows;
        RequireWalls(Distinct > Repeated && Repeated > 0 && RepeatedRows >= 2 * Repeated + MostRowsOfAName,
                "the town rows leave no room");
        RequireWalls(int32_t(Candidates.size()) >= Distinct, "too few names for the rows");

        // Row counts: the repeated names first (the most listed names take
        // the most rows), the rest once.
        std::vector<FNameRows> Names(Candidates.begin(), Candidates.begin() + Distinct);
        std::stable_sort(Names.begin(), Names.end(),
                         [](const FNameRows& A, const FNameRows& B) { return A.Levels.size() > B.Levels.size(); });
        for (int32_t I = 0; I < Distinct; ++I) Names[size_t(I)].Rows = I < Repeated ? 2 : 1;
        Names[0].Rows = MostRowsOfAName;
        int32_t Left = RepeatedRows - 2 * Repeated - (MostRowsOfAName - 2);
        while (Left > 0)
        {
            FNameRows& Name = Names[size_t(1 + Random.Below(Repeated - 1))];
            const int32_t Add = std::min({Left, 1 + Random.Below(6), MostRowsOfAName - 1 - Name.Rows});
            if (Add <= 0) continue;
            Name.Rows += Add;
            Left -= Add;
        }

        // Which names are walls with a door: exactly enough rows.
        std::set<std::string> TownClasses;
        for (const FWallRow& Row : TownRows) TownClasses.insert(Row.Class);
        const std::vector<std::string> Classes = WallClasses(TownClasses);
        int32_t TownDoorRows = 0;
        for (const FWallRow& Row : TownRows) TownDoorRows += IsDoorClass(Row.Class);
        std::vector<size_t> Order(Names.size());
        std::iota(Order.begin(), Order.end(), 0);
        Shuffle(Random, Order);
        std::vector<bool> bDoor(Names.size(), false);
        int32_t DoorLeft = DoorRows - TownDoorRows;
        for (const size_t I : Order)
            if (Names[I].Rows <= DoorLeft && Names[I].Rows <= 4)
            {
                bDoor[I] = true;
                DoorLeft -= Names[I].Rows;
            }
        RequireWalls(DoorLeft == 0, "door rows");
        std::vector<std::string> NameClass(Names.size());
        size_t NextDoor = 0, NextWall = 0;
        for (const size_t I : Order)
        {
            if (bDoor[I])
                NameClass[I] = DoorClasses[NextDoor++ % std::size(DoorClasses)].Class;
            else
                NameClass[I] = Classes[NextWall++ % Classes.size()];
        }
        RequireWalls(NextDoor >= std::size(DoorClasses) && NextWall >= Classes.size(), "every class used");

        // The rows, in name order for now.
        std::vector<FWallRow> Rows = std::move(TownRows);
        const size_t FirstFiller = Rows.size();
        std::vector<std::pair<size_t, size_t>> Pairs;
        for (size_t I = 0; I < Names.size(); ++I)
        {
            std::map<int32_t, uint32_t> Copies;
            for (int32_t R = 0; R < Names[I].Rows; ++R)
            {
                FWallRow Row;
                Row.Name = Names[I].Name;
                Row.Class = NameClass[I];
                Row.Level = Names[I].Levels[size_t(R) % Names[I].Levels.size()];
                Row.Instance = Copies[Row.Level]++;
                Rows.push_back(std::move(Row));
            }
        }
        // Instanced whenever a level holds the name more than once.
        std::map<std::pair<int32_t, std::string>, int32_t> PerLevel;
        for (size_t I = FirstFiller; I < Rows.size(); ++I) ++PerLevel[{Rows[I].Level, Rows[I].Name}];
        for (size_t I = FirstFiller; I < Rows.size(); ++I) Rows[I].bInstanced = PerLevel[{Rows[I].Level, Rows[I].Name}] > 1;
        RequireWalls(int32_t(Rows.size()) == RowCount, "rows: " + std::to_string(Rows.size()));

        // Equal pairs: the second row of a repeated name copies its first.
        std::vector<size_t> Twins;
        for (size_t I = FirstFiller + 1; I < Rows.size() && int32_t(Twins.size()) < EqualRowPairs; ++I)
            if (Rows[I].Name == Rows[I - 1].Name && (I < FirstFiller + 2 || Rows[I - 2].Name != Rows[I].Name) &&
                Rows[I].Name != Names[0].Name)
                Twins.push_back(I);
        RequireWalls(int32_t(Twins.size()) == EqualRowPairs, "equal pairs");
        std::set<size_t> TwinSet(Twins.begin(), Twins.end());
        std::set<size_t> Special(Twins.begin(), Twins.end());
        for (const size_t I : Twins) Special.insert(I - 1);

        AssignYaws(Rows, Twins);
        FPlacer Placer{Map, FMapRandom(Map.Seed, "map walls: places")};
        for (size_t I = FirstFiller; I < Rows.size(); ++I)
            if (!TwinSet.contains(I)) Placer.Place(Rows[I], IsOdd(Rows[I].Yaw));
        // The far walls, on the grid, and the ones off it.
        std::vector<size_t> Free;
        for (size_t I = FirstFiller; I < Rows.size(); ++I)
            if (!Special.contains(I)) Free.push_back(I);
        Shuffle(Random, Free);
        size_t Next = 0;
        const auto Take = [&](bool bOdd) {
            for (size_t Look = Next; Look < Free.size(); ++Look)
                if (IsOdd(Rows[Free[Look]].Yaw) == bOdd)
                {
                    std::swap(Free[Look], Free[Next]);
                    return Free[Next++];
                }
            RequireWalls(false, "a row of that yaw");
            return size_t(0);
        };
        Rows[Take(true)].X = LowestX;
        Rows[Take(true)].X = HighestX;
        Rows[Take(false)].Y = LowestY;
        Rows[Take(false)].Y = HighestY;
        Rows[Take(true)].Z = LowestZ;
        Rows[Take(false)].Z = HighestZ;
        for (int32_t I = 0; I < NegativeZeros; ++I) Rows[Free[Next++]].Z = -0.0f;
        for (int32_t I = 0; I < OffGridRows; ++I)
        {
            FWallRow& Row = Rows[Free[Next++]];
            const float By = I < OffGridByOne ? 1.0f : I == OffGridByOne ? 256.0f : float(Random.Between(2, 255));
            Row.X += Row.X < 0.0f ? By : -By;
        }
        AssignScales(Rows, FirstFiller, Special, Free, Next);
        // A twin stands where its first stands, in a second copy of its level.
        for (const size_t I : Twins) Rows[I] = Rows[I - 1];
        FixInstances(Rows, FirstFiller);
        RequireWalls(CountEqualPairs(Rows) == EqualRowPairs, "rows equal in every field");

        std::stable_sort(Rows.begin(), Rows.end(),
                         [](const FWallRow& A, const FWallRow& B) { return Lowered(A.Name) < Lowered(B.Name); });
        return Rows;
    }

    // The wall classes of the map: the towns' kit, the classes with a door and
    // the rest of the map's, 516 in all, each ending "_C".
    std::vector<std::string> WallClasses(const std::set<std::string>& TownClasses)
    {
        std::set<std::string> Known;
        for (const FDoorClass& Door : DoorClasses) Known.insert(Folded(Door.Class));
        for (const std::string& Kit : TownClasses) Known.insert(Folded(Kit));
        // Every kit class, used or not, is no class of the rest of the map's.
        std::set<std::string> Kit;
        for (const char* Code : {"W1", "W2", "S1", "S2", "M1", "M2"})
            for (const char* Shape : {"Solid", "DoorC", "WindowC", "Half"})
                Kit.insert(Folded(std::string("PBWA_") + Code + "_" + Shape + "_C"));
        FMapRandom Names(Map.Seed, "map walls: classes");
        std::vector<std::string> Classes;
        while (int32_t(Known.size()) < ClassCount)
        {
            const std::string First = Pick(Names, FirstWords);
            const std::string Piece = Pick(Names, PieceWords);
            // A class named as a door or a gate is one whose door shuts: only
            // the classes with a leaf are.
            if (Piece == "Door" || Piece == "Doorway" || Piece == "Gate") continue;
            const int32_t Tag = Names.Between(1, 40);
            std::string Class = First + "_" + Piece + "_" + Number(Tag, 2) + "_C";
            if (!Kit.contains(Folded(Class)) && Known.insert(Folded(Class)).second) Classes.push_back(std::move(Class));
        }
        return Classes;
    }

    static bool IsDoorClass(const std::string& Class)
    {
        for (const FDoorClass& Door : DoorClasses)
            if (Class == Door.Class) return true;
        return false;
    }

private:
    void AssignYaws(std::vector<FWallRow>& Rows, const std::vector<size_t>& Twins)
    {
        std::vector<float> Even, Odd;
        for (const FYawCount& Count : YawCounts)
            for (int32_t I = 0; I < Count.Rows; ++I) (IsOdd(Count.Yaw) ? Odd : Even).push_back(Count.Yaw);
        Shuffle(Random, Even);
        Shuffle(Random, Odd);
        std::set<size_t> TwinSet(Twins.begin(), Twins.end());
        // Town rows keep the parity of their quarter turns.
        for (FWallRow& Row : Rows)
            if (Row.bTown)
            {
                std::vector<float>& Pool = Row.Yaw != 0.0f ? Odd : Even;
                RequireWalls(!Pool.empty(), "yaws of the town rows");
                Row.Yaw = Pool.back();
                Pool.pop_back();
            }
        // A twin takes its first's yaw: a pair of one value.
        for (const size_t I : Twins)
        {
            std::vector<float>& Pool = Random.Chance(0.5) ? Even : Odd;
            for (size_t A = 0; A + 1 < Pool.size(); ++A)
            {
                const auto B = std::find_if(Pool.begin() + std::ptrdiff_t(A + 1), Pool.end(), [&](float Yaw) {
                    return std::signbit(Yaw) == std::signbit(Pool[A]) && Yaw == Pool[A];
                });
                if (B == Pool.end()) continue;
                Rows[I - 1].Yaw = Pool[A];
                Rows[I].Yaw = Pool[A];
                Pool.erase(B);
                Pool.erase(Pool.begin() + std::ptrdiff_t(A));
                break;
            }
        }
        std::vector<float> All = Even;
        All.insert(All.end(), Odd.begin(), Odd.end());
        Shuffle(Random, All);
        size_t Next = 0;
        for (size_t I = 0; I < Rows.size(); ++I)
        {
            if (Rows[I].bTown || TwinSet.contains(I) || TwinSet.contains(I + 1)) continue;
            Rows[I].Yaw = All[Next++];
        }
        RequireWalls(Next == All.size(), "yaws");
    }

    void AssignScales(std::vector<FWallRow>& Rows, size_t FirstFiller, const std::set<size_t>& Special,
                      std::vector<size_t>& Free, size_t& Next)
    {
        // Mirrored walls: the X scale -1 (or a little more), the Y scale -1, or both.
        std::vector<size_t> All;
        for (size_t I = 0; I < Rows.size(); ++I)
            if (!Special.contains(I)) All.push_back(I);
        Shuffle(Random, All);
        size_t At = 0;
        for (int32_t I = 0; I < NegativeXRows - NegativeXYRows; ++I) Rows[All[At++]].Scale[0] = -1.0f;
        for (int32_t I = 0; I < NegativeYRows - NegativeXYRows; ++I) Rows[All[At++]].Scale[1] = -1.0f;
        for (int32_t I = 0; I < NegativeXYRows; ++I)
        {
            FWallRow& Row = Rows[All[At++]];
            Row.Scale[0] = -1.0f;
            Row.Scale[1] = -1.0f;
        }
        // Two mirrored map walls stretched a little; town walls keep the kit's size.
        int32_t Stretched = 0;
        for (size_t I = 0; I < All.size() && Stretched < 2; ++I)
            if (All[I] >= FirstFiller && Rows[All[I]].Scale[0] == -1.0f && Rows[All[I]].Scale[1] == 1.0f)
                Rows[All[I]].Scale[0] = NegativeScales[Stretched++];
        // The other values on map walls not mirrored: every value at least
        // once, the Z scale's two ends on a Z axis, a Z scale never above 1.31.
        int32_t Values = OtherScaleValues - 2;
        size_t Value = 0;
        bool bZEnds = false;
        while (Values > 0)
        {
            RequireWalls(Next < Free.size(), "rows for the scales");
            FWallRow& Row = Rows[Free[Next++]];
            if (Row.Scale[0] != 1.0f || Row.Scale[1] != 1.0f) continue;
            if (!bZEnds)
            {
                Row.Scale[2] = PositiveScales[0];
                FWallRow& Other = Rows[Free[Next++]];
                RequireWalls(Other.Scale[0] == 1.0f && Other.Scale[1] == 1.0f, "a row for the Z scale's end");
                Other.Scale[2] = HighestZScale;
                Values -= 2;
                bZEnds = true;
                continue;
            }
            const int32_t Axes = std::min(Values, 1 + Random.Below(3));
            for (int32_t A = 0; A < Axes; ++A)
            {
                const float Scale = Value < std::size(PositiveScales) ? PositiveScales[Value] : Pick(Random, PositiveScales);
                const int32_t Last = Scale > HighestZScale ? 1 : 2;
                int32_t Axis = 0;
                while (Axis <= Last && Row.Scale[Axis] != 1.0f) ++Axis;
                if (Axis > Last) break;
                Row.Scale[Axis] = Scale;
                ++Value;
                --Values;
            }
        }
        for (FWallRow& Row : Rows) Row.bMirrored = Row.Scale[0] * Row.Scale[1] * Row.Scale[2] < 0.0f;
    }

    static int32_t CountEqualPairs(const std::vector<FWallRow>& Rows)
    {
        std::map<std::string, std::vector<const FWallRow*>> ByName;
        for (const FWallRow& Row : Rows) ByName[Row.Name].push_back(&Row);
        const auto Same = [](const FWallRow& A, const FWallRow& B) {
            return std::signbit(A.X) == std::signbit(B.X) && A.X == B.X && std::signbit(A.Y) == std::signbit(B.Y) &&
                   A.Y == B.Y && std::signbit(A.Z) == std::signbit(B.Z) && A.Z == B.Z &&
                   std::signbit(A.Yaw) == std::signbit(B.Yaw) && A.Yaw == B.Yaw && A.bMirrored == B.bMirrored;
        };
        int32_t Pairs = 0;
        for (const auto& [Name, Group] : ByName)
            for (size_t I = 0; I < Group.size(); ++I)
                for (size_t J = I + 1; J < Group.size(); ++J) Pairs += Same(*Group[I], *Group[J]);
        return Pairs;
    }

    // Two rows of a name in one level are two streamed copies of it.
    static void FixInstances(std::vector<FWallRow>& Rows, size_t FirstFiller)
    {
        std::map<std::pair<int32_t, std::string>, uint32_t> Copies;
        for (size_t I = FirstFiller; I < Rows.size(); ++I) Rows[I].Instance = Copies[{Rows[I].Level, Rows[I].Name}]++;
        for (size_t I = FirstFiller; I < Rows.size(); ++I)
            if (Copies[{Rows[I].Level, Rows[I].Name}] > 1) Rows[I].bInstanced = true;
    }

    const FMapDescription& Map;
    FMapRandom Random;
};

// ---- Source text ------------------------------------------------------------------------------

std::string FloatLiteral(float Value)
{
    char Text[48];
    if (std::nearbyint(Value) == Value && std::fabs(Value) < 1e7f)
        std::snprintf(Text, sizeof(Text), "%.1ff", double(Value));
    else
        std::snprintf(Text, sizeof(Text), "%.9gf", double(Value));
    return Text;
}

} // namespace wallgen

std::string TownLevelName(const std::string& TownName)
{
    const uint64_t Hash = FMapRandom::LabelHash(TownName);
    return "Orvane_POI_" + TownName + "_" + wallgen::Number(int32_t(100 + Hash % 900), 3);
}

FMapWalls DescribeMapWalls(const FMapDescription& Map, const std::vector<FTown>& OtherTowns)
{
    using namespace wallgen;
    FMapWalls Walls;
    const auto IsWall = [](const FKitPiece& Piece) {
        return Piece.Shape == EKitShape::Solid || Piece.Shape == EKitShape::DoorC || Piece.Shape == EKitShape::WindowC ||
               Piece.Shape == EKitShape::Half;
    };

    // Every town wall is a key of its town's level, of both maps, and a
    // placement row of this one. The map description names them so that the
    // list's counts of kit names ("PBWA" first, "_C_" and a number last) hold.
    FLevelPlanner Planner(Map.Seed);
    FFillerNamer Namer(Map.Seed);
    std::vector<FWallRow> TownRows;
    for (const std::vector<FTown>* Towns : {&Map.Towns, &OtherTowns})
        for (const FTown& Town : *Towns)
        {
            std::vector<std::string> Actors;
            for (const FBuilding& Building : Town.Buildings)
                for (const FKitPiece& Piece : Building.Pieces)
                {
                    if (!IsWall(Piece)) continue;
                    Namer.Reserve(Piece.Actor);
                    Actors.push_back(Piece.Actor);
                    if (Towns != &Map.Towns) continue;
                    FWallRow Row;
                    Row.Name = Piece.Actor;
                    Row.X = float(Piece.Pivot.X);
                    Row.Y = float(Piece.Pivot.Y);
                    Row.Z = float(Piece.Pivot.Z);
                    // The parity for now; the yaw itself is drawn with the others.
                    Row.Yaw = Piece.Quarters % 2 == 1 ? 90.0f : 0.0f;
                    Row.Class = KitClassName(Piece.Material, Piece.Level, Piece.Shape) + "_C";
                    Row.bTown = true;
                    TownRows.push_back(std::move(Row));
                }
            Planner.AddTown(Town.Name, Actors);
        }
    std::vector<FPlannedLevel> Levels = Planner.Plan();
    for (const FPlannedLevel& Level : Levels)
        for (const std::string& Fixed : Level.Fixed) Namer.Reserve(Fixed);

    // The fixed names: how often each is listed, and in how many levels.
    std::map<std::string, int32_t> LevelsOf;
    FMakeUp FixedMakeUp;
    int32_t FixedKeys = 0;
    for (const FPlannedLevel& Level : Levels)
    {
        FixedKeys += int32_t(Level.Fixed.size());
        for (const std::string& Actor : Level.Fixed)
        {
            ++LevelsOf[Actor];
            FixedMakeUp.Add(Actor, 1);
        }
    }
    int32_t KnownShared = 0, KnownMost = 0;
    for (const auto& [Name, Count] : LevelsOf)
    {
        KnownShared += Count > 1;
        KnownMost = std::max(KnownMost, Count);
    }
    for (const auto& [Name, Count] : LevelsOf)
        RequireWalls(Count < MostLevelsOfAnActor,
                     "a town wall in too many levels: " + Name + " in " + std::to_string(Count));
    int32_t Total = 0;
    for (const FPlannedLevel& Level : Levels) Total += Level.Keys;
    RequireWalls(Total == KeyCount, "keys: " + std::to_string(Total));

    // The rest of the keys: names shared by several levels, then names of one
    // level; the prefix word's names are among the latter.
    const int32_t Filler = KeyCount - FixedKeys;
    // Names no fixed key has: the shared ones and the ones of one level.
    const int32_t Singles = DistinctActors - int32_t(LevelsOf.size());
    const int32_t Shared = SharedActors - KnownShared;
    const int32_t Extra = Filler - Singles;
    FMapRandom Random(Map.Seed, "map walls: keys");
    std::vector<int32_t> Occurs(size_t(Shared), 2);
    Occurs[0] = MostLevelsOfAnActor;
    int32_t Left = Extra - Shared - (MostLevelsOfAnActor - 2);
    RequireWalls(Shared > 1 && Left >= 0, "shared names");
    while (Left > 0)
    {
        int32_t& Count = Occurs[size_t(1 + Random.Below(Shared - 1))];
        if (Count >= MostLevelsOfAnActor - 1) continue;
        ++Count;
        --Left;
    }
    std::vector<int32_t> Free(Levels.size());
    for (size_t I = 0; I < Levels.size(); ++I) Free[I] = Levels[I].Keys - int32_t(Levels[I].Fixed.size());
    // Each filler name with the levels that list it.
    std::vector<FFiller> Fillers;
    std::vector<std::vector<int32_t>> FillerLevels;
    const auto AddFiller = [&](std::vector<int32_t> In, int32_t Style) {
        FFiller Name;
        Name.Keys = int32_t(In.size());
        Name.Style = Style;
        Name.ShortestLevel = 1000;
        for (const int32_t L : In)
        {
            Name.ShortestLevel = std::min(Name.ShortestLevel, Levels[size_t(L)].ShortName.size());
            Name.LongestLevel = std::max(Name.LongestLevel, Levels[size_t(L)].ShortName.size());
        }
        Fillers.push_back(std::move(Name));
        FillerLevels.push_back(std::move(In));
    };
    for (const int32_t Count : Occurs)
    {
        std::vector<size_t> Order(Levels.size());
        std::iota(Order.begin(), Order.end(), 0);
        std::stable_sort(Order.begin(), Order.end(), [&](size_t A, size_t B) { return Free[A] > Free[B]; });
        std::vector<int32_t> In;
        for (int32_t I = 0; I < Count; ++I)
        {
            RequireWalls(Free[Order[size_t(I)]] > 0, "room for a shared name");
            --Free[Order[size_t(I)]];
            In.push_back(int32_t(Order[size_t(I)]));
        }
        AddFiller(std::move(In), 0);
    }
    std::vector<size_t> Slots;
    for (size_t I = 0; I < Levels.size(); ++I)
        for (int32_t S = 0; S < Free[I]; ++S) Slots.push_back(I);
    RequireWalls(int32_t(Slots.size()) == Singles - Shared, "single slots");
    Shuffle(Random, Slots);
    // The prefix word's spellings: the fixed keys' and the singles' together.
    const auto Spelled = [&](const char* Spelling) {
        int32_t Keys = 0;
        for (const FPlannedLevel& Level : Levels)
            for (const std::string& Actor : Level.Fixed) Keys += Actor.find(Spelling) != std::string::npos;
        return Keys;
    };
    const int32_t Upper = UpperPrefixKeys - Spelled("ZORV_");
    const int32_t Mixed = MixedPrefixKeys - Spelled("Zorv_");
    const int32_t Neo = NeoPrefixKeys - Spelled("ZorvNeoNT");
    for (size_t S = 0; S < Slots.size(); ++S)
    {
        const int32_t At = int32_t(S);
        const int32_t Style = At < Upper ? 1 : At < Upper + Mixed ? 2 : At < Upper + Mixed + Neo ? 3 : 0;
        AddFiller({int32_t(Slots[S])}, Style);
    }
    Namer.Name(Fillers, FixedMakeUp);

    std::vector<std::vector<std::string>> Actors(Levels.size());
    for (size_t I = 0; I < Levels.size(); ++I) Actors[I] = Levels[I].Fixed;
    std::vector<FNameRows> Candidates;
    for (size_t F = 0; F < Fillers.size(); ++F)
    {
        for (const int32_t L : FillerLevels[F]) Actors[size_t(L)].push_back(Fillers[F].Name);
        Candidates.push_back({Fillers[F].Name, FillerLevels[F], 0});
    }
    FMakeUp Made;
    for (size_t I = 0; I < Levels.size(); ++I)
    {
        RequireWalls(int32_t(Actors[I].size()) == Levels[I].Keys, "keys of " + Levels[I].ShortName);
        for (const std::string& Actor : Actors[I]) Made.Add(Actor, 1);
        Walls.Levels.push_back({Levels[I].Package, Levels[I].ShortName, std::move(Actors[I])});
    }
    // The list's make-up, word by word, ending by ending, first word by first word.
    for (int32_t W = 0; W < CountedWords; ++W)
        RequireWalls(Made.Words[W] == WordKeys[W], std::string("keys holding ") + ListedWords[W]);
    RequireWalls(Made.NoWord == NoWordKeys, "keys holding no word");
    for (int32_t E = 0; E < int32_t(EEnding::Count); ++E) RequireWalls(Made.Endings[E] == EndingKeys[E], "endings");
    RequireWalls(int32_t(Made.FirstWords.size()) == FirstWordCount,
                 "first words: " + std::to_string(Made.FirstWords.size()));
    for (const FFirstWordKeys& Top : TopFirstWords)
        RequireWalls(Made.FirstWords[Top.Word] == Top.Keys, std::string("keys of the first word ") + Top.Word);
    // The ten are the most frequent: every other first word stands in fewer keys.
    for (const auto& [Word, Keys] : Made.FirstWords)
        RequireWalls(std::any_of(std::begin(TopFirstWords), std::end(TopFirstWords),
                                 [&](const FFirstWordKeys& Top) { return Word == Top.Word; }) ||
                         Keys < std::end(TopFirstWords)[-1].Keys,
                     "the first word " + Word + " in " + std::to_string(Keys) + " keys");

    // Rows take their names from the keys that no town lists, shared names first.
    FRowPlanner Rows(Map);
    Walls.Rows = Rows.Plan(std::move(TownRows), Candidates);
    Walls.Shapes = DescribeDoorShapes(Map.Seed);
    return Walls;
}

std::string MapWallRowsSource(const FMapWalls& Walls)
{
    using wallgen::FloatLiteral;
    std::string Out = "// Written by the map generator (tools/map-bakes) from the map's description;\n"
                      "// not edited by hand.\n"
                      "\n"
                      "#include \"Data/DoorPlacements.h\"\n"
                      "#include \"Data/MapWalls.h\"\n"
                      "#include \"Game/Building/MapDoors.h\"\n"
                      "\n"
                      "namespace vorel\n"
                      "{\n"
                      "\n"
                      "namespace\n"
                      "{\n"
                      "// Views of a known length, so that no compiler counts the characters of\n"
                      "// 50,000 texts while it evaluates the tables.\n"
                      "using namespace std::string_view_literals;\n"
                      "\n"
                      "constexpr std::string_view GWallKeys[] = {\n";
    for (const FWallLevel& Level : Walls.Levels)
        for (const std::string& Actor : Level.Actors) Out += "    \"" + Level.ShortName + "." + Actor + "\"sv,\n";
    Out += "};\n\nconstexpr ZorvDoorPlacements::FWallRow GRows[] = {\n";
    for (const FWallRow& Row : Walls.Rows)
        Out += "    {\"" + Row.Name + "\"sv, " + FloatLiteral(Row.X) + ", " + FloatLiteral(Row.Y) + ", " +
               FloatLiteral(Row.Z) + ", " + FloatLiteral(Row.Yaw) + ", " + (Row.bMirrored ? "true" : "false") + "},\n";
    Out += "};\n\nconstexpr std::string_view GClasses[] = {\n";
    for (const FWallRow& Row : Walls.Rows) Out += "    \"" + Row.Class + "\"sv,\n";
    Out += "};\n\nconstexpr float GScales[] = {\n";
    for (const FWallRow& Row : Walls.Rows)
        Out += "    " + FloatLiteral(Row.Scale[0]) + ", " + FloatLiteral(Row.Scale[1]) + ", " +
               FloatLiteral(Row.Scale[2]) + ",\n";
    Out += "};\n\n";
    for (size_t S = 0; S < Walls.Shapes.size(); ++S)
    {
        const FDoorShape& Shape = Walls.Shapes[S];
        for (size_t L = 0; L < Shape.Leaves.size(); ++L)
        {
            Out += "constexpr float GLeaf" + std::to_string(S) + "_" + std::to_string(L) + "[] = {";
            for (size_t V = 0; V < Shape.Leaves[L].size(); ++V)
                Out += (V == 0 ? "" : ", ") + FloatLiteral(Shape.Leaves[L][V]);
            Out += "};\n";
        }
        Out += "constexpr std::span<const float> GLeaves" + std::to_string(S) + "[] = {";
        for (size_t L = 0; L < Shape.Leaves.size(); ++L)
            Out += (L == 0 ? "GLeaf" : ", GLeaf") + std::to_string(S) + "_" + std::to_string(L);
        Out += "};\n";
    }
    Out += "\nconst ZorvMapDoors::FDoorShape GShapes[] = {\n";
    for (size_t S = 0; S < Walls.Shapes.size(); ++S)
    {
        const FDoorShape& Shape = Walls.Shapes[S];
        Out += "    {\"" + Shape.Class + "\"sv, GLeaves" + std::to_string(S) + ", {" + FloatLiteral(Shape.Min[0]) + ", " +
               FloatLiteral(Shape.Min[1]) + ", " + FloatLiteral(Shape.Min[2]) + "}, {" + FloatLiteral(Shape.Max[0]) +
               ", " + FloatLiteral(Shape.Max[1]) + ", " + FloatLiteral(Shape.Max[2]) + "}},\n";
    }
    Out += "};\n"
           "} // namespace\n"
           "\n"
           "std::span<const std::string_view> ZorvMapWalls::KeyList() { return GWallKeys; }\n"
           "std::span<const ZorvDoorPlacements::FWallRow> ZorvDoorPlacements::CompiledRows() { return GRows; }\n"
           "std::span<const std::string_view> ZorvDoorPlacements::CompiledClasses() { return GClasses; }\n"
           "std::span<const float> ZorvDoorPlacements::CompiledScales() { return GScales; }\n"
           "std::span<const ZorvMapDoors::FDoorShape> ZorvMapDoors::Shapes() { return GShapes; }\n"
           "\n"
           "} // namespace vorel\n";
    return Out;
}

} // namespace vorel::mapgen
