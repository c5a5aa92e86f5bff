#include "Replication/WeaponNetCaches.h"

#include "Core/Class.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Data/NativeWeaponLevels.h"
#include "Net/ClassNetCache.h"
#include "Replication/NativeClassNetCache.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <thread>
#include <unistd.h>

namespace vorel
{
namespace
{

const FClassNetCache& WeaponChainOf(std::string_view ClassName)
{
    return ZorvWeaponNetCaches::ForClassName(ClassName, NativeClassNetCache::ActorLevel());
}

bool IsBlueprintLevel(std::string_view Level) { return Level.ends_with("_C"); }

// The native chains print their start-up check when first used; build them
// before a test captures the log.
class WeaponNetCachesTest : public ::testing::Test
{
protected:
    void SetUp() override { NativeClassNetCache::ActorLevel(); }
};

TEST_F(WeaponNetCachesTest, NativeRowsAloneWithoutTheDataFile)
{
    const FWeaponNetFieldTables Tables = ZorvWeaponNetCaches::ReadTables("/nonexistent/WeaponNetFields.json");
    EXPECT_EQ(Tables.ClassLevels.size(), 21u);
    EXPECT_EQ(Tables.LevelFields.size(), 21u);
    EXPECT_TRUE(Tables.ExtraClassLevels.empty());
    EXPECT_TRUE(Tables.ExtraLevelFields.empty());
    EXPECT_EQ(Tables.ClassLevels.at("ZorvWeapon"), std::vector<std::string>{"ZorvWeapon"});
    EXPECT_EQ(Tables.ClassLevels.at("ZorvWeaponRanged_Ostrich"),
              (std::vector<std::string>{"ZorvWeapon", "ZorvWeaponRanged", "ZorvWeaponRangedForVehicle",
                                        "ZorvWeaponRanged_Ostrich"}));
    EXPECT_EQ(Tables.ClassLevels.at("ZorvWeaponRangedDualFerret").size(), 5u);
    size_t Fields = 0;
    for (const FNativeWeaponLevelRow& Row : NativeWeaponLevels::Rows())
    {
        const std::vector<std::string> Declared(Row.Fields.begin(), Row.Fields.end());
        EXPECT_EQ(NativeClassNetCache::OwnFieldsSorted(Declared), Declared) << Row.Name;
        Fields += Declared.size();
    }
    EXPECT_EQ(Fields, 82u);
}

TEST_F(WeaponNetCachesTest, NativeWeaponChainsStartAfterTheActorFields)
{
    struct FNativeCase
    {
        const char* Class;
        const char* Name;
        int32_t Index;
        int32_t Count;
    };
    const FNativeCase Cases[] = {
        {"ZorvWeapon", "ActiveAbility", 10, 32},
        {"ZorvWeapon", "WeaponLevel", 31, 32},
        {"ZorvWeaponRanged", "bIsMuzzleTraceNearWall", 32, 36},
        {"ZorvWeaponRanged", "TimeOverheatedBegan", 35, 36},
        {"ZorvWeaponRangedDualFerret", "MountedWeaponInfoRepped", 36, 37},
        {"ZorvWeaponRanged_Ostrich", "ServerSetFiringRockets", 39, 40},
        {"ZorvCreativeMoveTool", "bAllowGravityOnPlace", 32, 70},
        {"ZorvCreativeMoveTool", "ServerUpdateTractorBeam", 69, 70},
        {"ZorvDecoTool_ContextTrap", "ContextTrapItemDefinition", 37, 38},
        {"ZorvWeap_EditingTool", "EditActor", 32, 33},
    };
    for (const FNativeCase& Case : Cases)
    {
        const FClassNetCache& Chain = WeaponChainOf(Case.Class);
        EXPECT_EQ(Chain.GetMaxIndex(), Case.Count) << Case.Class;
        ASSERT_NE(Chain.GetFromName(Case.Name), nullptr) << Case.Name;
        EXPECT_EQ(Chain.GetFromName(Case.Name)->FieldNetIndex, Case.Index) << Case.Name;
        EXPECT_EQ(Chain.GetFromName("Role")->FieldNetIndex, 9);
    }
}

// The shipped rows keep the shape the server relies on.
TEST_F(WeaponNetCachesTest, ShippedRowsHaveTheirShape)
{
    const FWeaponNetFieldTables& Tables = ZorvWeaponNetCaches::Tables();
    EXPECT_EQ(Tables.ClassLevels.size(), 108u);
    EXPECT_EQ(Tables.ExtraClassLevels.size(), 29u);
    EXPECT_EQ(Tables.LevelFields.size(), 108u);
    EXPECT_EQ(Tables.ExtraLevelFields.size(), 33u);

    std::set<std::string> Named;
    std::map<std::string, int> ByNativeParent;
    int32_t Fewest = 1000, Most = 0;
    for (const auto* Classes : {&Tables.ClassLevels, &Tables.ExtraClassLevels})
    {
        for (const auto& [Class, Levels] : *Classes)
        {
            EXPECT_FALSE(Classes == &Tables.ExtraClassLevels && Tables.ClassLevels.contains(Class)) << Class;
            EXPECT_EQ(Levels.back(), Class);
            EXPECT_LE(Levels.size(), 7u);
            Named.insert(Levels.begin(), Levels.end());
            const auto FirstBlueprint = std::find_if(Levels.begin(), Levels.end(), IsBlueprintLevel);
            if (FirstBlueprint != Levels.end())
            {
                EXPECT_LE(Levels.end() - FirstBlueprint, 6) << Class;
                EXPECT_TRUE(std::all_of(FirstBlueprint, Levels.end(), IsBlueprintLevel)) << Class;
                ++ByNativeParent[*(FirstBlueprint - 1)];
            }
            const int32_t Count = WeaponChainOf(Class).GetMaxIndex();
            Fewest = std::min(Fewest, Count);
            Most = std::max(Most, Count);
        }
    }
    const std::map<std::string, int> ExpectedParents = {
        {"ZorvWeaponRanged", 63}, {"ZorvWeapon", 28}, {"ZorvCustomizableAbilityDecoTool", 7},
        {"ZorvWeaponRangedMountedCannon", 3}, {"ZorvWeaponRangedDualFerret", 2},
        {"ZorvWeaponRangedDualMountedTurret", 2}, {"ZorvWeaponRangedOctopusTowhook", 2},
        {"ZorvWeaponPickaxeOrvane", 1}, {"ZorvWeaponRanged_Ostrich", 1}, {"ZorvDecoTool", 1},
        {"ZorvWeap_BuildingTool", 1}, {"ZorvWeap_EditingTool", 1}, {"ZorvTrapTool", 1},
        {"ZorvDecoTool_ContextTrap", 1}, {"ZorvCreativeMoveTool", 1}, {"ZorvWeaponRangedDual", 1},
    };
    EXPECT_EQ(ByNativeParent, ExpectedParents);
    EXPECT_EQ(Fewest, 32);
    EXPECT_EQ(Most, 83);

    size_t BlueprintLevels = 0, EmptyBlueprintLevels = 0;
    for (const auto* Levels : {&Tables.LevelFields, &Tables.ExtraLevelFields})
    {
        for (const auto& [Level, Fields] : *Levels)
        {
            EXPECT_TRUE(Named.contains(Level)) << Level << " is named by no class row";
            if (IsBlueprintLevel(Level))
            {
                ++BlueprintLevels;
                EmptyBlueprintLevels += Fields.empty();
            }
        }
    }
    for (const std::string& Level : Named)
        EXPECT_TRUE(Tables.LevelFields.contains(Level) || Tables.ExtraLevelFields.contains(Level)) << Level;
    EXPECT_EQ(BlueprintLevels, 120u);
    EXPECT_EQ(EmptyBlueprintLevels, 105u);
}

TEST_F(WeaponNetCachesTest, CreativeMoveToolChainHasEightyThreeFields)
{
    const FClassNetCache& Chain = WeaponChainOf("B_CreativeMoveTool_Orvane_C");
    EXPECT_EQ(Chain.GetMaxIndex(), 83);
    EXPECT_EQ(Chain.GetFromName("ActiveBlueprintPreviewers")->FieldNetIndex, 70);
    EXPECT_EQ(Chain.GetFromName("UpdatePhoneMaterialState")->FieldNetIndex, 81);
    EXPECT_EQ(Chain.GetFromName("ServerPlayGameplayAbility")->FieldNetIndex, 82);
    EXPECT_EQ(Chain.GetFromIndex(82)->Name, "ServerPlayGameplayAbility");
}

TEST_F(WeaponNetCachesTest, UnlistedClassesWarnOnceAndShareTheBareChain)
{
    FLogCapture Capture;
    const FClassNetCache& Bare = WeaponChainOf("ZorvWeapon");
    const FClassNetCache& Unlisted = WeaponChainOf("BP_WeaponNetCachesTest_Unlisted_C");
    EXPECT_EQ(&Unlisted, &Bare);
    EXPECT_EQ(&WeaponChainOf("BP_WeaponNetCachesTest_Unlisted_C"), &Bare);
    EXPECT_EQ(&ZorvWeaponNetCaches::ForClassName(std::nullopt, NativeClassNetCache::ActorLevel()), &Bare);
    EXPECT_EQ(Bare.GetMaxIndex(), 32);
    EXPECT_EQ(Capture.CountOf("ZorvWeaponNetCaches: no chain known for 'BP_WeaponNetCachesTest_Unlisted_C' - "
                              "falling back to the bare AZorvWeapon chain. Any client RPC addressed to this weapon "
                              "may decode with the wrong field width. Re-run Tools/NetFieldVerify/"
                              "gen_weapon_net_fields against a Dumper-7 dump taken while holding this weapon."),
              1u);
    EXPECT_EQ(Capture.CountOf("ZorvWeaponNetCaches:"), 1u) << "no line for the native class or a missing name";
    // Case counts: a name differing only in case is another, unlisted class.
    EXPECT_EQ(&WeaponChainOf("zorvweaponranged"), &Bare);
    EXPECT_EQ(Capture.CountOf("'zorvweaponranged'"), 1u);

    // Equal level lists give one chain; a level no table lists is empty.
    const std::vector<std::string> Levels = {"ZorvWeapon", "ZorvWeaponRanged", "BP_Orv_RangedBase_C"};
    EXPECT_EQ(&ZorvWeaponNetCaches::For(Levels, NativeClassNetCache::ActorLevel()),
              &ZorvWeaponNetCaches::For(std::vector<std::string>(Levels), NativeClassNetCache::ActorLevel()));
    const std::vector<std::string> Unknown = {"ZorvWeapon", "BP_WeaponNetCachesTest_NoSuchLevel_C"};
    EXPECT_EQ(ZorvWeaponNetCaches::For(Unknown, NativeClassNetCache::ActorLevel()).GetMaxIndex(), 32);
}

TEST_F(WeaponNetCachesTest, ClassNamesComeFromTheClassPath)
{
    EXPECT_EQ(ZorvWeaponNetCaches::ClassNameOfPath("/Game/Weapons/BP_Orv_Rifle_Burst.BP_Orv_Rifle_Burst_C"),
              "BP_Orv_Rifle_Burst_C");
    EXPECT_EQ(ZorvWeaponNetCaches::ClassNameOfPath("ZorvWeapon"), "ZorvWeapon");
    EXPECT_EQ(ZorvWeaponNetCaches::ClassNameOfPath("/Script/Game."), "");
    EXPECT_EQ(ZorvWeaponNetCaches::ClassNameOfPath(std::nullopt), std::nullopt);
    EXPECT_EQ(ZorvWeaponNetCaches::ClassNameOf(nullptr), std::nullopt);

    UClass* Rifle = GUClassArray::StaticClassForPath<UObject>("/Game/Weapons/BP_Orv_Rifle_Burst.BP_Orv_Rifle_Burst_C");
    const FClassNetCache& Chain = ZorvWeaponNetCaches::For(Rifle, NativeClassNetCache::ActorLevel());
    EXPECT_EQ(&Chain, &WeaponChainOf("BP_Orv_Rifle_Burst_C"));
    // Actor 10, ZorvWeapon 22, ranged 4, the ranged base Blueprint 2, the rifle 2.
    EXPECT_EQ(Chain.GetMaxIndex(), 40);
    EXPECT_EQ(Chain.GetFromName("SetWeaponPierceThrough")->FieldNetIndex, 36);
    EXPECT_EQ(Chain.GetFromName("ResetClipEject")->FieldNetIndex, 39);
    EXPECT_TRUE(ZorvWeaponNetCaches::IsRanged(Rifle));
}

TEST_F(WeaponNetCachesTest, RangedByTheLevelsOfEitherTable)
{
    const std::pair<std::optional<std::string_view>, bool> Cases[] = {
        {"BP_Orv_Rifle_Burst_C", true},
        {"BP_Orv_Pistol_Dual_Extra_C", true}, // only in the extra table
        {"BP_Orv_DualFerretGun_Snow_C", true},
        {"ZorvWeaponRanged", true},
        {"BP_Orv_Melee_Basic_C", false},
        {"B_CreativeMoveTool_Orvane_C", false},
        {"ZorvWeapon", false},
        {"BP_WeaponNetCachesTest_Unlisted_C", false},
        {std::nullopt, false},
    };
    for (const auto& [Name, bRanged] : Cases)
        EXPECT_EQ(ZorvWeaponNetCaches::IsRangedClassName(Name), bRanged) << Name.value_or("(none)");

    const FWeaponNetFieldTables& Tables = ZorvWeaponNetCaches::Tables();
    ASSERT_TRUE(Tables.ExtraClassLevels.contains("BP_Orv_Pistol_Dual_Extra_C"));
    const FClassNetCache& Dual = WeaponChainOf("BP_Orv_Pistol_Dual_Extra_C");
    EXPECT_EQ(Dual.GetMaxIndex(), 38); // actor 10 + 22 + ranged 4 + dual 0 + pierce 2 + the class 0
    EXPECT_EQ(Dual.GetFromName("SetWeaponPierceThrough_ClientRep")->FieldNetIndex, 37);
}

// Concurrent first requests get one chain per level list and one warning per class.
TEST_F(WeaponNetCachesTest, ConcurrentRequestsShareChainsAndWarnOnce)
{
    FLogCapture Capture;
    constexpr int Threads = 4;
    std::vector<const FClassNetCache*> Chains(Threads * 2);
    {
        std::vector<std::jthread> Workers;
        for (int Thread = 0; Thread < Threads; ++Thread)
            Workers.emplace_back([&, Thread] {
                Chains[Thread * 2] = &WeaponChainOf("BP_Orv_Towhook_Grapple_C");
                Chains[Thread * 2 + 1] = &WeaponChainOf("BP_WeaponNetCachesTest_Concurrent_C");
            });
    }
    for (int Thread = 1; Thread < Threads; ++Thread)
    {
        EXPECT_EQ(Chains[Thread * 2], Chains[0]);
        EXPECT_EQ(Chains[Thread * 2 + 1], Chains[1]);
    }
    EXPECT_EQ(Capture.CountOf("'BP_WeaponNetCachesTest_Concurrent_C'"), 1u);
}

class WeaponNetCachesFileTest : public ::testing::Test
{
protected:
    std::filesystem::path Path = std::filesystem::temp_directory_path() /
                                 ("WeaponNetCachesFileTest-" + std::to_string(::getpid()) + ".json");
    void TearDown() override { std::filesystem::remove(Path); }
    void Write(std::string_view Text)
    {
        std::ofstream(Path, std::ios::binary) << Text;
    }
};

TEST_F(WeaponNetCachesFileTest, ABrokenFileGivesOneLineAndOnlyTheNativeRows)
{
    const FWeaponNetFieldTables Native = ZorvWeaponNetCaches::ReadTables("/nonexistent/WeaponNetFields.json");
    const std::pair<const char*, const char*> Cases[] = {
        {"{", "Missing a name for object member"},
        {"", "The document is empty"},
        {"[]", "not a JSON object"},
        {R"({"Levels": {}})", "unknown table Levels"},
        {R"({"ClassLevels": []})", "ClassLevels is not an object"},
        {R"({"ClassLevels": {"A_C": "ZorvWeapon"}})", "ClassLevels.A_C is not a list of names"},
        {R"({"LevelFields": {"A_C": [1]}})", "LevelFields.A_C is not a list of names"},
        {R"({"ClassLevels": {"A_C": ["ZorvWeapon", "A_C"], "A_C": ["ZorvWeapon"]}})", "ClassLevels lists A_C twice"},
        {R"({"ClassLevels": {"A_C": ["ZorvWeapon"]}, "ExtraClassLevels": {"A_C": ["ZorvWeapon"]}})",
         "ClassLevels repeats the row A_C"},
        {R"({"ExtraClassLevels": {"ZorvWeaponRanged": ["ZorvWeapon"]}})", "ExtraClassLevels repeats the row"},
        {R"({"LevelFields": {"ZorvWeapon": []}})", "LevelFields repeats the row ZorvWeapon"},
        {R"({"ClassLevels": {"A_C": ["A_C"]}})", "the levels of A_C do not start at ZorvWeapon"},
        {R"({"ClassLevels": {"A_C": []}})", "the levels of A_C do not start at ZorvWeapon"},
        {R"({"ExtraLevelFields": {"A_C": ["b", "A"]}})", "the fields of level A_C are not in chain order"},
        {R"({"ExtraLevelFields": {"A_C": ["a", "A"]}})", "the fields of level A_C are not in chain order"},
    };
    for (const auto& [Text, Reason] : Cases)
    {
        Write(Text);
        FLogCapture Capture;
        EXPECT_EQ(ZorvWeaponNetCaches::ReadTables(Path), Native) << Text;
        EXPECT_EQ(Capture.CountOf("ZorvWeaponNetCaches: " + Path.string() + " is not usable ("), 1u) << Text;
        EXPECT_TRUE(Capture.Contains(Reason)) << Text << "\n" << Capture.Text();
        EXPECT_TRUE(Capture.Contains(") - only the native weapon levels are known.")) << Text;
    }
}

TEST_F(WeaponNetCachesFileTest, AGoodFileAddsItsRows)
{
    Write("// rows\n{\"ClassLevels\": {\"A_C\": [\"ZorvWeapon\", \"A_C\"],},\n"
          " \"ExtraLevelFields\": {\"A_C\": [\"Alpha\", \"beta\"]}}");
    FLogCapture Capture;
    const FWeaponNetFieldTables Tables = ZorvWeaponNetCaches::ReadTables(Path);
    EXPECT_EQ(Capture.Text(), "");
    EXPECT_EQ(Tables.ClassLevels.size(), 22u);
    EXPECT_EQ(Tables.ClassLevels.at("A_C"), (std::vector<std::string>{"ZorvWeapon", "A_C"}));
    EXPECT_EQ(Tables.ExtraLevelFields.at("A_C"), (std::vector<std::string>{"Alpha", "beta"}));
    EXPECT_EQ(Tables.ToString(),
              "FWeaponNetFieldTables { ClassLevels = 22, ExtraClassLevels = 0, LevelFields = 21, "
              "ExtraLevelFields = 1 }");
}

} // namespace
} // namespace vorel
