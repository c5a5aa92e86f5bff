#include "HarvestTables.h"

#include "MapRandom.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <span>
#include <stdexcept>
#include <string_view>
#include <unordered_set>

namespace vorel::mapgen
{

namespace
{

// The tables' fixed shape.
constexpr int32_t HarvestRowCount = 8621;
constexpr int32_t MaxHealthRowCount = 9473;
constexpr int32_t SharedCount = 8608;
constexpr int32_t HarvestOnlyCount = 13;
constexpr int32_t HealthOnlyCount = 865;
constexpr int32_t HarvestDigitKeys = 6680;
constexpr int32_t HealthDigitKeys = 7353;
// Of the harvest-only stems, this many end in a digit; the health-only
// stems take the rest of the health table's digit keys.
constexpr int32_t HarvestOnlyDigitKeys = 5;
constexpr int32_t CrossMaterialRows = 98;
// Rows whose curve yields nothing (the server lifts them to 1 per hit).
constexpr int32_t NoYieldRows = 9;
constexpr int32_t TopHealthRows = 49;
constexpr int32_t TopHealth = 100000;

struct FCount
{
    const char* Name;
    int32_t Rows;
};
constexpr FCount Resources[] = {{"Wood", 3390}, {"Metal", 2684}, {"Stone", 2547}};
constexpr FCount Tiers[] = {{"Normal", 3935}, {"Medium", 1842}, {"High", 1234},
                            {"Low", 1160},    {"Thick", 363},   {"VeryHigh", 87}};
// The curves no row carries.
constexpr std::string_view UnusedCurves[] = {"ResourceHigh", "ResourceLow", "ResourceMedium", "ResourceSmall",
                                             "ResourceSuper"};
constexpr std::string_view AllCurves[] = {
    "LDBuildingNormal",     "LDBuildingThick",     "PropMetalHigh",       "PropMetalLow",
    "PropMetalMedium",      "PropMetalVeryHigh",   "PropStoneHigh",       "PropStoneLow",
    "PropStoneMedium",      "PropStoneVeryHigh",   "PropWoodHigh",        "PropWoodLow",
    "PropWoodMedium",       "PropWoodVeryHigh",    "ResourceHigh",        "ResourceLow",
    "ResourceMedium",       "ResourceMetalHigh",   "ResourceMetalLow",    "ResourceMetalMedium",
    "ResourceMetalVeryHigh", "ResourceNone",        "ResourceSmall",       "ResourceStoneHigh",
    "ResourceStoneLow",     "ResourceStoneMedium", "ResourceStoneVeryHigh", "ResourceSuper",
    "ResourceWoodHigh",     "ResourceWoodLow",     "ResourceWoodMedium",  "ResourceWoodVeryHigh"};
// 39 values: a single 1, every other a multiple of 5, up to 100,000.
constexpr int32_t HealthValues[] = {1,    5,    10,   15,   20,   25,   30,   40,    50,    60,
                                    75,   80,   100,  120,  125,  150,  175,  200,   225,   250,
                                    300,  350,  400,  450,  500,  600,  700,  750,   800,   900,
                                    1000, 1200, 1500, 2000, 2500, 3000, 5000, 10000, 100000};

// The generated stems' own words. None of them is a word the server tests
// names for (chests, ammo boxes, palms, vending machines), so a generated
// stem never makes another system take a struck actor for one of those.
constexpr std::string_view Families[] = {"Env",    "Urban",  "Farm",    "Dock",   "Mill",   "Mine",
                                         "Snow",   "Swamp",  "Desert",  "Jungle", "Fort",   "Harbor",
                                         "Quarry", "Ranch",  "Depot",   "Resort", "Plaza",  "Canyon",
                                         "Tundra", "Orchard", "Marsh",  "Ridge",  "Hamlet", "Outpost"};
constexpr std::string_view Nouns[] = {
    "Cart",     "Wagon",    "Sign",     "Post",      "Pole",     "Lamp",     "Table",   "Chair",   "Stool",
    "Shelf",    "Cabinet",  "Locker",   "Tank",      "Pipe",     "Vent",     "Drum",    "Pallet",  "Ladder",
    "Scaffold", "Beam",     "Plank",    "Log",       "Stump",    "Hedge",    "Fern",    "Cactus",  "Reed",
    "Pebble",   "Slate",    "Cobble",   "Column",    "Arch",     "Gate",     "Rail",    "Girder",  "Truss",
    "Hatch",    "Generator", "Pump",    "Boiler",    "Furnace",  "Anvil",    "Bucket",  "Trough",  "Barrow",
    "Kiosk",    "Stall",    "Booth",    "Awning",    "Tent",     "Hut",      "Shed",    "Coop",    "Kennel",
    "Windvane", "Bollard",  "Mailbox",  "Phonebooth", "Fridge",  "Stove",    "Sink",    "Bathtub", "Bed",
    "Dresser",  "Wardrobe", "Couch",    "Piano",     "Clock",    "Statue",   "Fountain", "Well",   "Totem",
    "Bridge",   "Pier",     "Buoy",     "Anchor",    "Mast",     "Sail",     "Haybale", "Fencepost", "Trellis"};
constexpr std::string_view Variants[] = {"Small",  "Large", "Tall",   "Wide",   "Broken", "Rusted", "Painted", "Mossy",
                                         "Frozen", "Burnt", "Old",    "New",    "Red",    "Blue",   "Green",   "Yellow",
                                         "Dark",   "Light", "Heavy",  "Thin",   "Round",  "Square", "Double",  "Triple",
                                         "Corner", "End",   "Middle", "Top",    "Base",   "Half"};

template <typename T, size_t N>
std::string_view Pick(FMapRandom& Random, const T (&Words)[N])
{
    return Words[size_t(Random.Below(int32_t(N)))];
}

std::string Lower(std::string_view Text)
{
    std::string Out(Text);
    for (char& C : Out)
        if (C >= 'A' && C <= 'Z') C = char(C + ('a' - 'A'));
    return Out;
}

bool EndsInDigit(std::string_view Text) { return !Text.empty() && Text.back() >= '0' && Text.back() <= '9'; }

struct FRowChoice
{
    std::string Resource;
    std::string Tier;
    std::string Curve;
    int32_t MaxHealth = 0;
};

// What a harvestable actor of the map yields, by what it is.
FRowChoice MapRowFor(const std::string& Stem)
{
    const auto Starts = [&](std::string_view Prefix) { return std::string_view(Stem).starts_with(Prefix); };
    if (Starts("Tree_Shrub") || Starts("Tree_Bush")) return {"Wood", "Low", "PropWoodLow", 100};
    if (Starts("Tree_") || Starts("Prop_Coconut_Tree")) return {"Wood", "High", "PropWoodHigh", 300};
    if (Starts("Rock_")) return {"Stone", "High", "PropStoneHigh", 600};
    if (Starts("PBWA_W")) return {"Wood", "Normal", "LDBuildingNormal", 150};
    if (Starts("PBWA_S")) return {"Stone", "Normal", "LDBuildingNormal", 300};
    if (Starts("PBWA_M")) return {"Metal", "Normal", "LDBuildingNormal", 450};
    // The free-standing balcony is built of the kit's wood.
    if (Starts("Balcony_")) return {"Wood", "Normal", "LDBuildingNormal", 150};
    // A landform is rock, only larger.
    if (Starts("Mesa")) return {"Stone", "High", "PropStoneHigh", 5000};
    // The small map's stone floor of the fiend zone.
    if (Starts("RaruvoZiv_Floor")) return {"Stone", "Low", "PropStoneLow", 10000};
    // Town walls named by their material's first word (the map description's NameTownWalls).
    if (Starts("BP_Wood_Wall_")) return {"Wood", "Normal", "LDBuildingNormal", 150};
    if (Starts("BrickSimple_Wall_")) return {"Stone", "Normal", "LDBuildingNormal", 300};
    if (Starts("Factory_Wall_")) return {"Metal", "Normal", "LDBuildingNormal", 450};
    for (const std::string_view Prefix : {"Prop_", "FloorProp_", "Camp_"})
    {
        if (!Starts(Prefix)) continue;
        const std::string_view Kind = std::string_view(Stem).substr(Prefix.size());
        if (Kind.starts_with("Car") || Kind.starts_with("Dumpster")) return {"Metal", "High", "PropMetalHigh", 800};
        if (Kind.starts_with("Barrel") || Kind.starts_with("FireHydrant"))
            return {"Metal", "Medium", "PropMetalMedium", 200};
        if (Kind.starts_with("Crate") || Kind.starts_with("Fence") || Kind.starts_with("Bench"))
            return {"Wood", "Medium", "PropWoodMedium", 150};
    }
    throw std::logic_error("harvest tables: no rule for the map's harvestable stem '" + Stem + "'");
}

// The rows of stems that their name alone does not decide.
using FChosenRows = std::map<std::string, FRowChoice>;

// The stems of every harvestable actor of one map, in the map's order. The
// vending machine is no harvestable actor: a hit on it cycles its offer and
// never reaches harvesting.
void CollectMapStems(const FMapDescription& Map, std::vector<std::string>& Out, FChosenRows& Chosen)
{
    for (const std::vector<FScatter>* Scatter : {&Map.Trees, &Map.Rocks, &Map.Island.Trees, &Map.Island.Rocks})
        for (const FScatter& Item : *Scatter) Out.push_back(HarvestStem(Item.Actor));
    for (const FTown& Town : Map.Towns)
    {
        int32_t Built[KitMaterialCount] = {};
        for (const FBuilding& Building : Town.Buildings)
        {
            if (!Building.bFreeStanding) ++Built[int(Building.Material)];
            for (const FKitPiece& Piece : Building.Pieces) Out.push_back(HarvestStem(Piece.Actor));
        }
        for (const std::vector<FProp>* Props : {&Town.Props, &Town.FloorProps})
            for (const FProp& Prop : *Props)
                if (std::string_view(Prop.Actor).starts_with("Prop_") ||
                    std::string_view(Prop.Actor).starts_with("FloorProp_"))
                    Out.push_back(HarvestStem(Prop.Actor));
        if (Town.bShadowProxy)
        {
            // The far silhouette of the town's buildings yields as a wall of
            // the material most of them are built of.
            static const char* const Resources[] = {"Wood", "Stone", "Metal"};
            static constexpr int32_t Health[] = {150, 300, 450};
            const int32_t Most = int32_t(std::max_element(std::begin(Built), std::end(Built)) - std::begin(Built));
            const std::string Stem = HarvestStem(Town.Name + "_ShadowProxy");
            Chosen[Stem] = {Resources[Most], "Normal", "LDBuildingNormal", Health[Most]};
            Out.push_back(Stem);
        }
    }
    for (const FLevelCopy& Copy : Map.LevelCopies)
        for (const FProp& Prop : Copy.Props) Out.push_back(HarvestStem(Prop.Actor));
    for (const FLandform& Form : Map.Landforms) Out.push_back(HarvestStem(Form.Actor));
    // The slab the small map lays where its lattice does not reach the fiend zone.
    if (Map.Size == EMapSize::Small && Map.Clearing.Radius > 0.0) Out.push_back("RaruvoZiv_Floor");
    // A palm's actor is named after its class with a number.
    for (const FPalm& Palm : Map.Palms) Out.push_back(HarvestStem(Palm.Class + "_1"));
}

// Draws generated stems: distinct ignoring case from each other and from
// every stem taken so far.
class FStemDrawer
{
public:
    FStemDrawer(uint64_t Seed, std::unordered_set<std::string>& Taken) : Random(Seed, "harvest stems"), Taken(Taken) {}

    std::string Draw(bool bDigit)
    {
        for (;;)
        {
            std::string Stem = std::string(Pick(Random, Families)) + "_" + std::string(Pick(Random, Nouns));
            if (Random.Chance(0.6))
            {
                // A few stems join their words with '-', as some map props do.
                Stem += Random.Chance(0.06) ? "-" : "_";
                Stem += Pick(Random, Variants);
            }
            if (bDigit)
            {
                const int32_t Form = Random.Below(4);
                const int32_t Number = Random.Between(1, 40);
                if (Form == 0) Stem += "_" + std::string(Number < 10 ? "0" : "") + std::to_string(Number);
                else if (Form == 1) Stem += std::to_string(Number);
                else if (Form == 2) Stem += "_" + std::to_string(Number);
                else Stem += "_V" + std::to_string(Number);
            }
            if (Take(Stem)) return Stem;
        }
    }

    // A stem of exactly Length characters: words while they fit, then the
    // last word padded with letters (or digits).
    std::string DrawLong(size_t Length, bool bDigit)
    {
        for (;;)
        {
            std::string Stem = std::string(Pick(Random, Families));
            for (;;)
            {
                const std::string_view Word = Random.Chance(0.5) ? Pick(Random, Nouns) : Pick(Random, Variants);
                if (Stem.size() + 1 + Word.size() > Length) break;
                Stem += "_";
                Stem += Word;
            }
            while (Stem.size() < Length) Stem += bDigit ? char('0' + Random.Below(10)) : char('a' + Random.Below(26));
            if (Take(Stem)) return Stem;
        }
    }

    bool Take(const std::string& Stem) { return Taken.insert(Lower(Stem)).second; }

    FMapRandom& Stream() { return Random; }

private:
    FMapRandom Random;
    std::unordered_set<std::string>& Taken;
};


// The labels of Counts less those the map's rows use, in shuffled order.
std::vector<std::string> Deal(FMapRandom& Random, std::span<const FCount> Counts,
                              const std::map<std::string, int32_t>& Used, size_t Expected)
{
    std::vector<std::string> Labels;
    for (const FCount& Count : Counts)
    {
        const auto Found = Used.find(Count.Name);
        const int32_t Left = Count.Rows - (Found != Used.end() ? Found->second : 0);
        if (Left < 0) throw std::logic_error(std::string("harvest tables: the map alone has too many ") + Count.Name);
        Labels.insert(Labels.end(), size_t(Left), Count.Name);
    }
    if (Labels.size() != Expected) throw std::logic_error("harvest tables: the counts do not add up");
    Shuffle(Random, Labels);
    return Labels;
}

const char* MaterialOf(std::string_view Curve)
{
    for (const char* Material : {"Wood", "Stone", "Metal"})
        if (Curve.find(Material) != std::string_view::npos) return Material;
    return nullptr;
}

bool KeyCharactersValid(std::string_view Key)
{
    for (const char C : Key)
        if (!((C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '_' || C == '-'))
            return false;
    return !Key.empty() && Key.back() != '_';
}

void RequireHarvest(bool bHolds, const std::string& What)
{
    if (!bHolds) throw std::logic_error("harvest tables: " + What);
}

// Every rule of the tables' shape, on the finished tables.
void Check(const FHarvestTables& Tables)
{
    RequireHarvest(Tables.Rows.size() == size_t(HarvestRowCount), "row count");
    RequireHarvest(Tables.MaxHealth.size() == size_t(MaxHealthRowCount), "max health row count");
    std::set<std::string> RowKeys;
    std::map<std::string, int32_t> ResourceRows;
    std::map<std::string, int32_t> TierRows;
    std::set<std::string> Curves;
    int32_t Cross = 0;
    int32_t Digits = 0;
    size_t Shortest = 1000;
    size_t Longest = 0;
    for (const auto& [Key, Row] : Tables.Rows)
    {
        RequireHarvest(KeyCharactersValid(Key) && Key.size() >= 4 && Key.size() <= 48, "row key '" + Key + "'");
        RequireHarvest(RowKeys.insert(Lower(Key)).second, "repeated row key '" + Key + "'");
        Shortest = std::min(Shortest, Key.size());
        Longest = std::max(Longest, Key.size());
        Digits += EndsInDigit(Key);
        const size_t First = Row.find('|');
        const size_t Second = Row.find('|', First + 1);
        RequireHarvest(First != std::string::npos && Second != std::string::npos && Row.find('|', Second + 1) == std::string::npos,
                "row '" + Row + "'");
        const std::string Resource = Row.substr(0, First);
        const std::string Curve = Row.substr(Second + 1);
        ++ResourceRows[Resource];
        ++TierRows[Row.substr(First + 1, Second - First - 1)];
        Curves.insert(Curve);
        const char* Material = MaterialOf(Curve);
        Cross += Material != nullptr && Resource != Material;
    }
    for (const FCount& Count : Resources) RequireHarvest(ResourceRows[Count.Name] == Count.Rows, Count.Name);
    for (const FCount& Count : Tiers) RequireHarvest(TierRows[Count.Name] == Count.Rows, Count.Name);
    RequireHarvest(ResourceRows.size() == std::size(Resources) && TierRows.size() == std::size(Tiers), "labels");
    RequireHarvest(Curves.size() == std::size(AllCurves) - std::size(UnusedCurves), "curves in use");
    for (const std::string& Curve : Curves)
        RequireHarvest(std::find(std::begin(AllCurves), std::end(AllCurves), Curve) != std::end(AllCurves) &&
                    std::find(std::begin(UnusedCurves), std::end(UnusedCurves), Curve) == std::end(UnusedCurves),
                "curve " + Curve);
    RequireHarvest(Cross == CrossMaterialRows, "cross-material rows");
    RequireHarvest(Digits == HarvestDigitKeys, "row keys ending in a digit");
    RequireHarvest(Shortest == 4 && Longest == 48, "row key lengths");

    std::set<std::string> HealthKeys;
    std::map<int32_t, int32_t> Values;
    int32_t HealthDigits = 0;
    int32_t Shared = 0;
    Shortest = 1000;
    Longest = 0;
    for (const auto& [Key, Health] : Tables.MaxHealth)
    {
        RequireHarvest(KeyCharactersValid(Key) && Key.size() >= 4 && Key.size() <= 56, "max health key '" + Key + "'");
        RequireHarvest(HealthKeys.insert(Lower(Key)).second, "repeated max health key '" + Key + "'");
        Shortest = std::min(Shortest, Key.size());
        Longest = std::max(Longest, Key.size());
        HealthDigits += EndsInDigit(Key);
        Shared += RowKeys.contains(Lower(Key));
        ++Values[Health];
    }
    RequireHarvest(HealthDigits == HealthDigitKeys, "max health keys ending in a digit");
    RequireHarvest(Shared == SharedCount, "stems in both tables");
    RequireHarvest(Shortest == 4 && Longest == 56, "max health key lengths");
    RequireHarvest(Values.size() == std::size(HealthValues), "distinct max health values");
    RequireHarvest(Values[1] == 1 && Values[TopHealth] == TopHealthRows, "the lowest and highest max health");
    for (const auto& [Value, Rows] : Values)
        RequireHarvest(std::find(std::begin(HealthValues), std::end(HealthValues), Value) != std::end(HealthValues),
                "max health " + std::to_string(Value));
}

} // namespace

std::string HarvestStem(const std::string& ActorName)
{
    const size_t Dot = ActorName.rfind('.');
    std::string Stem = Dot == std::string::npos ? ActorName : ActorName.substr(Dot + 1);
    size_t End = Stem.size();
    while (End > 0 && Stem[End - 1] >= '0' && Stem[End - 1] <= '9') --End;
    if (End != Stem.size() && End > 0 && Stem[End - 1] == '_') --End;
    Stem.resize(End);
    while (!Stem.empty() && Stem.back() == '_') Stem.pop_back();
    return Stem;
}

FHarvestTables LayOutHarvestTables(const FMapDescription& Full, const FMapDescription& Small)
{
    std::vector<std::string> Found;
    FChosenRows Chosen;
    CollectMapStems(Full, Found, Chosen);
    CollectMapStems(Small, Found, Chosen);
    // Every wall of the kit yields by its class's stem, whether or not a town
    // wall is still named after it.
    for (int32_t M = 0; M < KitMaterialCount; ++M)
        for (int32_t L = 1; L <= KitLevels; ++L)
            for (int32_t S = 0; S < KitShapeCount; ++S)
                if (IsKitWallShape(EKitShape(S))) Found.push_back(KitClassName(EKitMaterial(M), L, EKitShape(S)) + "_C");
    std::unordered_set<std::string> Taken;
    std::vector<std::string> MapStems;
    for (const std::string& Stem : Found)
        if (Taken.insert(Lower(Stem)).second) MapStems.push_back(Stem);

    struct FStemRow
    {
        std::string Stem;
        FRowChoice Choice;
    };
    std::vector<FStemRow> Shared;
    int32_t MapDigits = 0;
    std::map<std::string, int32_t> UsedResources;
    std::map<std::string, int32_t> UsedTiers;
    for (const std::string& Stem : MapStems)
    {
        const auto Picked = Chosen.find(Stem);
        FStemRow Row{Stem, Picked != Chosen.end() ? Picked->second : MapRowFor(Stem)};
        ++UsedResources[Row.Choice.Resource];
        ++UsedTiers[Row.Choice.Tier];
        MapDigits += EndsInDigit(Stem);
        Shared.push_back(std::move(Row));
    }
    const size_t MapRows = Shared.size();

    const uint64_t Seed = Full.Seed;
    FStemDrawer Stems(Seed, Taken);
    // The shortest and the longest stems of each table's range.
    RequireHarvest(Stems.Take("Silo"), "the four-letter stem is taken");
    Shared.push_back({"Silo", {}});
    Shared.push_back({Stems.DrawLong(48, false), {}});
    const int32_t SharedDigits = HarvestDigitKeys - HarvestOnlyDigitKeys - MapDigits;
    const int32_t SharedPlain = SharedCount - int32_t(MapRows) - SharedDigits - 2;
    RequireHarvest(SharedDigits >= 0 && SharedPlain >= 0, "the map's stems outnumber the shared rows");
    for (int32_t Index = 0; Index < SharedDigits; ++Index) Shared.push_back({Stems.Draw(true), {}});
    for (int32_t Index = 0; Index < SharedPlain; ++Index) Shared.push_back({Stems.Draw(false), {}});
    std::vector<FStemRow> HarvestOnly;
    for (int32_t Index = 0; Index < HarvestOnlyCount; ++Index)
        HarvestOnly.push_back({Stems.Draw(Index < HarvestOnlyDigitKeys), {}});
    const int32_t HealthOnlyDigits = HealthDigitKeys - (HarvestDigitKeys - HarvestOnlyDigitKeys);
    std::vector<std::string> HealthOnly;
    HealthOnly.push_back(Stems.DrawLong(56, false));
    for (int32_t Index = 0; Index < HealthOnlyDigits; ++Index) HealthOnly.push_back(Stems.Draw(true));
    while (HealthOnly.size() < size_t(HealthOnlyCount)) HealthOnly.push_back(Stems.Draw(false));

    // Resource and tier of every generated row, dealt from what the map's
    // rows leave of each count; the curve follows from both.
    FMapRandom Random(Seed, "harvest rows");
    std::vector<FStemRow*> Generated;
    for (size_t Index = MapRows; Index < Shared.size(); ++Index) Generated.push_back(&Shared[Index]);
    for (FStemRow& Row : HarvestOnly) Generated.push_back(&Row);
    const std::vector<std::string> DealtResources = Deal(Random, Resources, UsedResources, Generated.size());
    const std::vector<std::string> DealtTiers = Deal(Random, Tiers, UsedTiers, Generated.size());
    for (size_t Index = 0; Index < Generated.size(); ++Index)
    {
        FRowChoice& Choice = Generated[Index]->Choice;
        Choice.Resource = DealtResources[Index];
        Choice.Tier = DealtTiers[Index];
        const double Roll = Random.Unit();
        if (Choice.Tier == "Thick") Choice.Curve = "LDBuildingThick";
        else if (Choice.Tier == "Normal")
            Choice.Curve = Roll < 0.5    ? "LDBuildingNormal"
                           : Roll < 0.75 ? "Prop" + Choice.Resource + "Medium"
                                         : "Resource" + Choice.Resource + "Medium";
        else Choice.Curve = (Roll < 0.55 ? "Prop" : "Resource") + Choice.Resource + Choice.Tier;
    }
    // A few low rows yield nothing per hit, and a few carry another
    // material's curve.
    std::vector<size_t> Order(Generated.size());
    for (size_t Index = 0; Index < Order.size(); ++Index) Order[Index] = Index;
    Shuffle(Random, Order);
    int32_t NoYield = 0;
    int32_t Cross = 0;
    for (const size_t Index : Order)
    {
        FRowChoice& Choice = Generated[Index]->Choice;
        if (NoYield < NoYieldRows && Choice.Tier == "Low")
        {
            Choice.Curve = "ResourceNone";
            ++NoYield;
            continue;
        }
        if (Cross < CrossMaterialRows && MaterialOf(Choice.Curve) != nullptr)
        {
            static constexpr std::array<std::string_view, 3> Materials = {"Wood", "Stone", "Metal"};
            std::string_view Other = Materials[size_t(Random.Below(3))];
            while (Other == Choice.Resource) Other = Materials[size_t(Random.Below(3))];
            const size_t At = Choice.Curve.find(Choice.Resource);
            Choice.Curve.replace(At, Choice.Resource.size(), Other);
            ++Cross;
        }
    }

    // Max health of the generated stems: every value once, the highest 49
    // times, the lowest once, the rest mostly of everyday props.
    std::vector<int32_t> Healths;
    const size_t HealthRows = (Shared.size() - MapRows) + HealthOnly.size();
    Healths.push_back(1);
    Healths.insert(Healths.end(), size_t(TopHealthRows), TopHealth);
    for (const int32_t Value : HealthValues)
        if (Value != 1 && Value != TopHealth) Healths.push_back(Value);
    FMapRandom HealthRandom(Seed, "harvest max health");
    while (Healths.size() < HealthRows)
    {
        // Index 1 .. 37, weighted towards the middle of the list.
        const int32_t A = HealthRandom.Between(1, 37);
        const int32_t B = HealthRandom.Between(1, 37);
        Healths.push_back(HealthValues[size_t((A + B) / 2)]);
    }
    Shuffle(HealthRandom, Healths);

    FHarvestTables Tables;
    size_t NextHealth = 0;
    for (size_t Index = 0; Index < Shared.size(); ++Index)
    {
        const FStemRow& Row = Shared[Index];
        Tables.Rows.emplace_back(Row.Stem, Row.Choice.Resource + "|" + Row.Choice.Tier + "|" + Row.Choice.Curve);
        Tables.MaxHealth.emplace_back(Row.Stem, Index < MapRows ? Row.Choice.MaxHealth : Healths[NextHealth++]);
    }
    for (const FStemRow& Row : HarvestOnly)
        Tables.Rows.emplace_back(Row.Stem, Row.Choice.Resource + "|" + Row.Choice.Tier + "|" + Row.Choice.Curve);
    for (const std::string& Stem : HealthOnly) Tables.MaxHealth.emplace_back(Stem, Healths[NextHealth++]);
    const auto ByLowerKey = [](const auto& A, const auto& B) { return Lower(A.first) < Lower(B.first); };
    std::sort(Tables.Rows.begin(), Tables.Rows.end(), ByLowerKey);
    std::sort(Tables.MaxHealth.begin(), Tables.MaxHealth.end(), ByLowerKey);
    Check(Tables);
    return Tables;
}

std::string HarvestRowsSource(const FHarvestTables& Tables)
{
    std::string Out = "// Written by the map generator (tools/map-bakes) from the map's description;\n"
                      "// not edited by hand.\n"
                      "\n"
                      "#include \"Data/HarvestRows.h\"\n"
                      "\n"
                      "namespace vorel\n"
                      "{\n"
                      "\n"
                      "namespace\n"
                      "{\n"
                      "// Literals with their lengths, so that no compiler counts 18,000\n"
                      "// texts' characters while it evaluates the tables.\n"
                      "using namespace std::string_view_literals;\n"
                      "\n"
                      "constexpr FHarvestRowText GRows[] = {\n";
    for (const auto& [Stem, Row] : Tables.Rows) Out += "    {\"" + Stem + "\"sv, \"" + Row + "\"sv},\n";
    Out += "};\n"
           "constexpr FMaxHealthRow GMaxHealth[] = {\n";
    for (const auto& [Stem, Health] : Tables.MaxHealth)
        Out += "    {\"" + Stem + "\"sv, " + std::to_string(Health) + "},\n";
    Out += "};\n"
           "} // namespace\n"
           "\n"
           "std::span<const FHarvestRowText> HarvestRowData::Rows() { return GRows; }\n"
           "std::span<const FMaxHealthRow> HarvestRowData::MaxHealth() { return GMaxHealth; }\n"
           "\n"
           "} // namespace vorel\n";
    return Out;
}

} // namespace vorel::mapgen
