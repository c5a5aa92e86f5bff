// The map's building walls: which object paths name one (the level short
// name before ".PersistentLevel." and the actor name after it, ignoring
// case), and the key list the set is filled from, checked against every
// count and domain of its make-up.

#include "Data/DoorPlacements.h"
#include "Data/MapWalls.h"
#include "Game/Building/MapDoors.h"
#include "Game/Building/MapProps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace vorel::MapWallsTests
{
namespace
{

std::string Upper(std::string_view Text)
{
    std::string Out(Text);
    for (char& C : Out) C = char(std::toupper(static_cast<unsigned char>(C)));
    return Out;
}

// ---- Paths ----------------------------------------------------------------------------------

TEST(MapWalls, PathsNameAWallByTheirLevelShortNameAndActorName)
{
    // L and A make a listed key.
    const std::string L = "Orvane_Crucible";
    const std::string A = "Fence_Chainlink_C14";
    const std::string Level = "/Game/Maps/Crucible/" + L;
    const struct
    {
        std::string Path;
        bool bWall;
        const char* Why;
    } Cases[] = {
        {Level + "." + L + ":PersistentLevel." + A, true, "a baked prop's path"},
        {Level + "." + L + ".PersistentLevel." + A, true, "a client's path, \".\" for \":\""},
        {"/Game/Maps/Crucible/Orvane_Crucible_Instance_2." + L + ":PersistentLevel." + A, true, "a streamed copy"},
        {L + ":PersistentLevel." + A, true, "no \".\" before the separator: the whole prefix is the level"},
        {"/Game/Maps/Crucible/" + L + ":PersistentLevel." + A, false, "a package path ending in L is no short name"},
        {":PersistentLevel." + A, false, "the separator at the start"},
        {".PersistentLevel." + A, false, "the separator at the start"},
        {Level + "." + L + ":persistentlevel." + A, true, "the separator in lower case"},
        {Level + "." + L + ":PERSISTENTLEVEL." + A, true, "the separator in upper case"},
        {Level + ".orvane_CRUCIBLE:PersistentLevel.fence_chainLINK_c14", true, "L and A in other case"},
        {Level + "." + L + ":PersistentLevel." + A + ".StaticMeshComponent0", false, "a sub-object after \".\""},
        {Level + "." + L + ":PersistentLevel." + A + ":Component", false, "a sub-object after \":\""},
        {Level + "." + L + ":PersistentLevel.", false, "an empty actor name"},
        {Level + ".:PersistentLevel." + A, false, "an empty level short name"},
        {Level + "." + L + ":PersistentLevel." + L + ":PersistentLevel." + A, false, "two separators: the first counts"},
        {L + "." + A, false, "the bare key has no separator"},
        {Level + "." + L + ":PersistentLevel.Fence_Chainlink_C15", false, "another instance number"},
        {Level + "." + L + ":PersistentLevel." + A + "x", false, "an added character"},
        {Level + ".Orvane_Tutorial_Map_ContentBR:PersistentLevel." + A, false, "A under a level that does not list it"},
        {Level + "." + L + ":PersistentLevel.Girder9", true, "the shortest key"},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(ZorvMapWalls::IsBuildingWall(Case.Path), Case.bWall) << Case.Why << ": " << Case.Path;
}

// A fresh process: only a path with the separator (not at its start) gets as
// far as the set, and builds it.
TEST(MapWallsFreshProcess, OnlyAPathThatReachesTheLookupBuildsTheSet)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bool bOk = !ZorvMapWalls::IsBuilt();
            for (const char* Path : {"", "Orvane_Crucible.Fence_Chainlink_C14", ":PersistentLevel.Fence_Chainlink_C14",
                                     "/Game/Maps/A.B.C", ".PersistentLevel.X"})
                bOk = bOk && !ZorvMapWalls::IsBuildingWall(Path) && !ZorvMapWalls::IsBuilt();
            bOk = bOk && !ZorvMapWalls::IsBuildingWall("X.Y:PersistentLevel.Z.W") && ZorvMapWalls::IsBuilt();
            std::_Exit(bOk ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(MapWalls, AKeySetHoldsEachKeyOnceIgnoringCase)
{
    const std::vector<std::string_view> Keys = {"Lvl_One.Wall_1", "Lvl_One.Wall_2", "LVL_ONE.WALL_1", "Lvl_Two.Wall_1"};
    const FMapWallKeys Set(Keys);
    EXPECT_EQ(Set.Num(), 3u);
    EXPECT_TRUE(Set.Contains("lvl_one", "wall_2"));
    EXPECT_FALSE(Set.Contains("Lvl_One", "Wall_3"));
    EXPECT_FALSE(Set.Contains("Lvl_On", "e.Wall_1")) << "the halves meet at the \".\"";
    EXPECT_FALSE(Set.Contains("Lvl_One.Wall_1", "")) << "an empty actor name";
}

// ---- The key list ---------------------------------------------------------------------------

struct FLevelRun
{
    std::string Name;
    std::vector<std::string> Actors;
};

std::vector<FLevelRun> Runs()
{
    std::vector<FLevelRun> Out;
    for (const std::string_view Key : ZorvMapWalls::KeyList())
    {
        const size_t Dot = Key.find('.');
        const std::string Level(Key.substr(0, Dot));
        if (Out.empty() || Out.back().Name != Level) Out.push_back({Level, {}});
        Out.back().Actors.emplace_back(Key.substr(Dot + 1));
    }
    return Out;
}

TEST(MapWallKeyList, HoldsItsKeysInTheirGrammarOneRunPerLevel)
{
    const std::span<const std::string_view> Keys = ZorvMapWalls::KeyList();
    ASSERT_EQ(Keys.size(), 19536u);
    std::set<std::string> Folded;
    size_t Dashed = 0, Shortest = 1000, Longest = 0;
    static const std::regex Part("[A-Za-z0-9_]+");
    static const std::regex ActorPart("[A-Za-z0-9_-]+");
    for (const std::string_view Key : Keys)
    {
        EXPECT_TRUE(Folded.insert(Upper(Key)).second) << Key;
        ASSERT_EQ(std::count(Key.begin(), Key.end(), '.'), 1) << Key;
        const size_t Dot = Key.find('.');
        const std::string Level(Key.substr(0, Dot)), Actor(Key.substr(Dot + 1));
        EXPECT_TRUE(std::regex_match(Level, Part)) << Key;
        EXPECT_TRUE(std::regex_match(Actor, ActorPart)) << Key;
        EXPECT_TRUE(Level.size() >= 13 && Level.size() <= 37) << Key;
        EXPECT_TRUE(Actor.size() >= 7 && Actor.size() <= 46) << Key;
        Dashed += Actor.find('-') != std::string::npos;
        Shortest = std::min(Shortest, Key.size());
        Longest = std::max(Longest, Key.size());
    }
    EXPECT_EQ(Dashed, 3u);
    EXPECT_EQ(Shortest, 23u);
    EXPECT_EQ(Longest, 77u);

    // One run per level; a level has 2 to 688 keys, 28 at the median.
    const std::vector<FLevelRun> Levels = Runs();
    ASSERT_EQ(Levels.size(), 368u);
    std::set<std::string> Names;
    std::vector<size_t> Sizes;
    for (const FLevelRun& Level : Levels)
    {
        EXPECT_TRUE(Names.insert(Level.Name).second) << Level.Name << " has two runs";
        Sizes.push_back(Level.Actors.size());
    }
    std::sort(Sizes.begin(), Sizes.end());
    EXPECT_EQ(Sizes.front(), 2u);
    EXPECT_EQ(Sizes.back(), 688u);
    EXPECT_EQ(Sizes[183] + Sizes[184], 56u);

    // 12,790 actor names; 3,316 in more than one level, one in 20.
    std::map<std::string, size_t> LevelsOf;
    for (const FLevelRun& Level : Levels)
        for (const std::string& Actor : std::set<std::string>(Level.Actors.begin(), Level.Actors.end()))
            ++LevelsOf[Actor];
    size_t Shared = 0, Most = 0;
    for (const auto& [Actor, Count] : LevelsOf)
    {
        Shared += Count > 1;
        Most = std::max(Most, Count);
    }
    EXPECT_EQ(LevelsOf.size(), 12790u);
    EXPECT_EQ(Shared, 3316u);
    EXPECT_EQ(Most, 20u);

    // The game's prefix word, in three spellings.
    size_t Upper_ = 0, Mixed = 0, Neo = 0, Any = 0;
    for (const std::string_view Key : Keys)
    {
        const std::string_view Actor = Key.substr(Key.find('.') + 1);
        Upper_ += Actor.find("ZORV_") != std::string_view::npos;
        Mixed += Actor.find("Zorv_") != std::string_view::npos;
        Neo += Actor.find("ZorvNeoNT") != std::string_view::npos;
        Any += Upper(Actor).find("ZORV") != std::string::npos;
    }
    EXPECT_EQ(Upper_, 420u);
    EXPECT_EQ(Mixed, 110u);
    EXPECT_EQ(Neo, 7u);
    EXPECT_EQ(Any, 537u);
}

// How an actor name ends, in the classes the list is counted by.
std::string EndingOf(const std::string& Actor)
{
    static const std::regex ClassNumber(".*_C_[0-9]+");
    static const std::regex Number(".*_[0-9]+");
    static const std::regex LetterNumber(".*[A-Za-z][0-9]+");
    static const std::regex Letter(".*[A-Za-z]");
    if (Actor.ends_with("_C-1")) return "_C-1";
    if (Actor.ends_with("_C")) return "_C";
    if (std::regex_match(Actor, ClassNumber)) return "_C_ and a number";
    if (std::regex_match(Actor, Number)) return "_ and a number";
    if (std::regex_match(Actor, LetterNumber)) return "a number after a letter";
    if (std::regex_match(Actor, Letter)) return "a letter, no number";
    return "other: " + Actor;
}

TEST(MapWallKeyList, ItsActorNamesHoldTheirWordsEndingsAndFirstWords)
{
    std::map<std::string, size_t> Words, Endings, FirstWords;
    size_t NoWord = 0;
    const char* const Counted[] = {"Wall", "Solid", "Arch", "Archway", "Fence", "Girder", "Roof", "Window", "Door", "Glass", "Frame"};
    const char* const Uncounted[] = {"Pillar", "Beam", "Gate", "Brace", "Support", "Shutter", "Railing"};
    for (const std::string_view Key : ZorvMapWalls::KeyList())
    {
        const std::string Actor(Key.substr(Key.find('.') + 1));
        const std::string Folded = Upper(Actor);
        bool bAny = false;
        for (const char* Word : Counted)
            if (Folded.find(Upper(Word)) != std::string::npos)
            {
                ++Words[Word];
                bAny = true;
            }
        for (const char* Word : Uncounted) bAny = bAny || Folded.find(Upper(Word)) != std::string::npos;
        NoWord += !bAny;
        ++Endings[EndingOf(Actor)];
        ++FirstWords[Actor.substr(0, Actor.find('_'))];
    }
    // Counted over the keys, ignoring case; a key may hold several.
    const std::map<std::string, size_t> WantedWords{
        {"Wall", 10608}, {"Solid", 4741}, {"Arch", 2826}, {"Archway", 1954}, {"Fence", 1491}, {"Girder", 1372},
        {"Roof", 974},   {"Window", 787}, {"Door", 686},  {"Glass", 550},    {"Frame", 444}};
    EXPECT_EQ(Words, WantedWords);
    EXPECT_EQ(NoWord, 267u) << "keys holding none of the piece words";

    const std::map<std::string, size_t> WantedEndings{{"_ and a number", 9867},  {"a number after a letter", 9305},
                                                      {"_C_ and a number", 253}, {"a letter, no number", 105},
                                                      {"_C", 3},                 {"_C-1", 3}};
    EXPECT_EQ(Endings, WantedEndings);
    EXPECT_EQ(EndingOf("BP_TRV_GothicRuins_Solid_176"), "_ and a number");
    EXPECT_EQ(EndingOf("BrickSimple_Archway27"), "a number after a letter");
    EXPECT_EQ(EndingOf("Chinatown_Wall_Doorway_C_10"), "_C_ and a number");
    EXPECT_EQ(EndingOf("StoreGeneric_WindowWide"), "a letter, no number");
    EXPECT_EQ(EndingOf("SM_Bridge_Base_C"), "_C");
    EXPECT_EQ(EndingOf("SM_Wood01_WindowWall01_C-1"), "_C-1");

    // 175 first words; the ten most frequent, each in more keys than any other.
    EXPECT_EQ(FirstWords.size(), 175u);
    const std::pair<const char*, size_t> Top[] = {{"BrickSimple", 4021}, {"BP", 1980}, {"Factory", 1862}, {"SM", 1582},
                                                  {"PBWA", 1129},        {"Fence", 1045}, {"S", 941},     {"Rural", 840},
                                                  {"WoodMines", 764},    {"Chinatown", 492}};
    for (const auto& [Word, Keys] : Top)
    {
        EXPECT_EQ(FirstWords[Word], Keys) << Word;
        FirstWords.erase(Word);
    }
    for (const auto& [Word, Keys] : FirstWords) EXPECT_LT(Keys, 492u) << Word << " is more frequent than Chinatown";
}

TEST(MapWallKeyList, ItsLevelsFallIntoTheirFamilies)
{
    const std::vector<FLevelRun> Levels = Runs();
    // Family by prefix; the size-first family by its shape.
    const std::pair<const char*, std::pair<size_t, size_t>> Families[] = {
        {"Orvane_POI_", {61, 5400}},       {"Orvane_SUB_", {46, 1878}},     {"Orvane_ICE_", {32, 1743}},
        {"Orvane_REM_", {32, 849}},        {"size", {25, 1128}},            {"Sublevel_X", {25, 414}},
        {"Orvane_JUNG_", {19, 838}},       {"Orvane_ARID_", {18, 546}},     {"Orvane_URB_", {13, 1039}},
        {"Orvane_IND_", {12, 581}},        {"Orvane_CTN_", {9, 458}},       {"Orvane_RUR_", {8, 253}},
        {"Orvane_HYB_", {8, 79}},          {"Orvane_TheFarmstead_", {7, 286}}, {"Orvane_VIK_", {7, 198}},
        {"Orvane_VCO_", {6, 97}},          {"Orvane_SS_", {6, 67}},         {"Orvane_Lake_", {5, 178}},
        {"Orvane_RT_", {4, 165}},          {"DefenseObstacleCourse_SK8_5x5_", {4, 198}},
        {"Range_SK8_3x7_", {4, 85}},       {"Orvane_Roadside_", {3, 127}},  {"Orvane_Warehouse_", {2, 244}},
        {"Orvane_StripMall_", {2, 170}},   {"Orvane_DB_|Orvane_NP_", {2, 99}},
        {"Orvane_Crucible|Orvane_Tutorial_Map_ContentBR", {2, 1004}},
        {"IronClad_Playset|PirateShip_Playset", {2, 528}}, {"Deathmatch_24x24a", {1, 669}},
        {"BuildingLevel_SpikeArena", {1, 200}}, {"Block_25x25_Orvane_DeadlyArena", {1, 11}},
        {"Build_SK8_3x3_1", {1, 4}},
    };
    static const std::regex SizeFirst("Orvane_[0-9]+x[0-9]+_.*");
    static const std::regex Grid("Sublevel_X[0-5]Y[0-5]");
    std::map<std::string, std::pair<size_t, size_t>> Seen;
    for (const FLevelRun& Level : Levels)
    {
        std::string Family;
        for (const auto& [Prefix, Counts] : Families)
        {
            const std::string Text = Prefix;
            bool bIn = false;
            if (Text == "size")
                bIn = std::regex_match(Level.Name, SizeFirst);
            else if (Text.find('|') != std::string::npos)
            {
                const std::string A = Text.substr(0, Text.find('|')), B = Text.substr(Text.find('|') + 1);
                bIn = A.back() == '_' ? Level.Name.starts_with(A) || Level.Name.starts_with(B)
                                      : Level.Name == A || Level.Name == B;
            }
            else
                bIn = Text.back() == '_' || Text == "Sublevel_X" ? Level.Name.starts_with(Text) : Level.Name == Text;
            if (bIn)
            {
                Family = Text;
                break;
            }
        }
        ASSERT_FALSE(Family.empty()) << Level.Name << " is of no family";
        if (Family == "Sublevel_X")
        {
            EXPECT_TRUE(std::regex_match(Level.Name, Grid)) << Level.Name;
        }
        ++Seen[Family].first;
        Seen[Family].second += Level.Actors.size();
    }
    for (const auto& [Prefix, Counts] : Families) EXPECT_EQ(Seen[Prefix], Counts) << Prefix;

    // The mode word, the size tokens and the names that are another plus a suffix.
    size_t Mode = 0, ModeFirst = 0;
    std::map<std::string, size_t> Tokens;
    static const std::regex Token("(^|[^0-9])([0-9]+x[0-9]+)($|[^0-9])");
    std::map<std::string, size_t> Suffixes;
    for (const FLevelRun& Level : Levels)
    {
        Mode += Level.Name.find("Orvane") != std::string::npos;
        ModeFirst += Level.Name.starts_with("Orvane_");
        std::smatch Match;
        if (std::regex_search(Level.Name, Match, Token)) ++Tokens[Match[2].str()];
        std::string Base;
        for (const FLevelRun& Other : Levels)
            if (Other.Name != Level.Name && Level.Name.starts_with(Other.Name) && Other.Name.size() > Base.size())
                Base = Other.Name;
        if (Base.empty()) continue;
        const std::string Suffix = Level.Name.substr(Base.size());
        ++Suffixes[Suffix.size() == 1 && std::isdigit(static_cast<unsigned char>(Suffix[0])) ? "digit" : Suffix];
    }
    EXPECT_EQ(Mode, 330u);
    EXPECT_EQ(ModeFirst, 329u);
    const std::map<std::string, size_t> WantedTokens{{"3x3", 91}, {"5x5", 90},  {"1x1", 51},   {"5x9", 18},
                                                     {"7x12", 16}, {"3x7", 4},  {"16x16", 2},  {"9x12", 1},
                                                     {"13x13", 1}, {"8x8", 1},  {"25x25", 1},  {"24x24", 1}};
    EXPECT_EQ(Tokens, WantedTokens);
    size_t Variants = 0;
    for (const auto& [Suffix, Count] : Suffixes) Variants += Count;
    EXPECT_EQ(Variants, 26u);
    EXPECT_EQ(Suffixes["digit"], 12u);
    EXPECT_EQ(Suffixes["_SNW"], 4u);
    EXPECT_EQ(Suffixes["_old"], 2u);
    EXPECT_EQ(Suffixes["_Prep"], 1u);
}

TEST(MapWallKeyList, TheTellingKeysAreMembers)
{
    const auto Path = [](std::string_view Key) {
        const std::string Level(Key.substr(0, Key.find('.')));
        return "/Game/Maps/" + Level + "." + Level + ":PersistentLevel." + std::string(Key.substr(Key.find('.') + 1));
    };
    for (const char* Key : {"Orvane_1x1_TempleRuin_001.BP_TRV_CAS_Dungeon_Solid_64",
                            "Orvane_3x3_JUNG_Cove_D.BrickSimple_Archway27",
                            "Orvane_CTN_3x3_Commercial_c.Chinatown_Wall_Doorway_C_10", "Orvane_Crucible.Girder9",
                            "Orvane_POI_GenericPlot_MCM_003_b.BP_TRV_HAF_ShackSet_Wall_Window_no_Shutter_2",
                            "Sublevel_X5Y2.Fence_Rural_1missing152_1",
                            "Orvane_SUB_3x3_GasStation_a.ZORV_Food_Wall_D_C",
                            "Orvane_SUB_3x3_GasStation_a2.ZORV_Food_Wall_D_C"})
        EXPECT_TRUE(ZorvMapWalls::IsBuildingWall(Path(Key))) << Key;
    // Either half alone is no member; an actor is one only in a level that lists it.
    EXPECT_FALSE(ZorvMapWalls::IsBuildingWall(Path("Orvane_Crucible.Orvane_Crucible")));
    EXPECT_FALSE(ZorvMapWalls::IsBuildingWall(Path("Orvane_SUB_3x3_GasStation_b.ZORV_Food_Wall_D_C")));
    // The three "_C-1" names, "-" and all.
    size_t Dashed = 0;
    for (const std::string_view Key : ZorvMapWalls::KeyList())
        if (Key.ends_with("_C-1"))
        {
            ++Dashed;
            EXPECT_TRUE(ZorvMapWalls::IsBuildingWall(Path(Key))) << Key;
        }
    EXPECT_EQ(Dashed, 3u);
    // Filling a set twice from the list adds nothing the second time.
    std::vector<std::string_view> Twice(ZorvMapWalls::KeyList().begin(), ZorvMapWalls::KeyList().end());
    Twice.insert(Twice.end(), ZorvMapWalls::KeyList().begin(), ZorvMapWalls::KeyList().end());
    EXPECT_EQ(FMapWallKeys(Twice).Num(), 19536u);
}

// The list has room for only a few hundred of the towns' kit walls (their
// names begin "PBWA" and end "_C_" and a number); those of the small map, the
// one the tests play on, are all of them building walls, its door wall too.
TEST(MapWallKeyList, EveryKitWallOfTheTestMapIsABuildingWall)
{
    size_t KitWalls = 0, DoorWalls = 0;
    for (const ZorvMapProps::FMapProp& Prop : ZorvMapProps::All())
    {
        if (Prop.Kind != EMapPieceKind::Wall || Prop.Package.find("/Towns/") == std::string::npos) continue;
        ++KitWalls;
        DoorWalls += Prop.Name.find("_DoorC_C_") != std::string::npos;
        EXPECT_TRUE(ZorvMapWalls::IsBuildingWall(Prop.CookedPath())) << Prop.CookedPath();
    }
    EXPECT_GT(KitWalls, 10u);
    EXPECT_GT(DoorWalls, 0u);
}

// Every wall the full map places is one of its building walls: a door wall
// opens and a broken wall stays a wall. A placement names its wall by actor
// name only, so each must be the actor name of a listed key; the towns' kit
// walls (classes of the kit) and the door walls (classes with a leaf, and
// the kit's own door walls) above all.
TEST(MapWallKeyList, EveryWallTheFullMapPlacesIsAKey)
{
    std::set<std::string> Actors;
    for (const std::string_view Key : ZorvMapWalls::KeyList()) Actors.insert(Upper(Key.substr(Key.find('.') + 1)));
    std::set<std::string_view> DoorClasses;
    for (const ZorvMapDoors::FDoorShape& Shape : ZorvMapDoors::Shapes()) DoorClasses.insert(Shape.Class);

    const ZorvDoorPlacements::FTable& Table = ZorvDoorPlacements::Table();
    ASSERT_EQ(Table.Rows.size(), 17278u);
    static const std::regex KitClass("PBWA_[WSM][12]_(Solid|DoorC|WindowC|Half)_C");
    size_t Unlisted = 0, DoorRows = 0, KitRows = 0, KitDoorRows = 0, KitDoorsWithoutLeaf = 0;
    std::set<std::string_view> Classes;
    for (size_t I = 0; I < Table.Rows.size(); ++I)
    {
        const std::string_view Class = Table.Classes[I];
        Classes.insert(Class);
        const bool bKit = std::regex_match(std::string(Class), KitClass);
        const bool bKitDoor = bKit && Class.find("_DoorC_") != std::string_view::npos;
        DoorRows += DoorClasses.contains(Class);
        KitRows += bKit;
        KitDoorRows += bKitDoor;
        KitDoorsWithoutLeaf += bKitDoor && !DoorClasses.contains(Class);
        if (!Actors.contains(Upper(Table.Rows[I].Name)))
        {
            ++Unlisted;
            ADD_FAILURE() << "row " << I << " " << Table.Rows[I].Name << " (" << Class << ") is no key";
            if (Unlisted > 10) break;
        }
    }
    EXPECT_EQ(Unlisted, 0u);
    // The table keeps its make-up: 952 rows of the 77 classes with a leaf.
    EXPECT_EQ(DoorRows, 952u);
    EXPECT_EQ(Classes.size(), 516u);
    // The towns stand there with their thousands of kit walls, hundreds of
    // them door walls, each of a kit class with a leaf.
    EXPECT_GT(KitRows, 4000u);
    EXPECT_GT(KitDoorRows, 400u);
    EXPECT_EQ(KitDoorsWithoutLeaf, 0u) << "a shut door without a leaf lets every sweep through";
}

} // namespace
} // namespace vorel::MapWallsTests
