// The device option table: the generated rows' shape and the lookups.

#include "Core/ClassArray.h"
#include "Data/CreativeKnobRows.h"
#include "Data/CreativeKnobs.h"
#include "Game/Building/BuildingActor.h"
#include "Net/AllocationCounter.h"
#include "TestKit/WorldTestKit.h"
#include "World/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>

namespace vorel
{
namespace
{

std::string KnobsLower(std::string_view Text)
{
    std::string Out(Text);
    for (char& C : Out) C = char(std::tolower(static_cast<unsigned char>(C)));
    return Out;
}

TEST(CreativeKnobs, TheTablesHaveTheirCounts)
{
    const auto& Tables = ZorvCreativeKnobs::Tables();
    EXPECT_EQ(CreativeKnobRows::ClassLists().size(), 160u);
    EXPECT_EQ(Tables.ClassLists.size(), 160u);
    EXPECT_EQ(Tables.ListChoices.size(), 58u);
    EXPECT_EQ(CreativeKnobRows::ListChoices().size(), 4572u);
    EXPECT_EQ(CreativeKnobRows::FallbackChoices().size(), 3246u);
    EXPECT_EQ(Tables.FallbackChoices.size(), 307u);
    EXPECT_EQ(CreativeKnobRows::ListDefaults().size(), 188u);
    EXPECT_EQ(CreativeKnobRows::ScopedChoices().size(), 683u);
    EXPECT_EQ(Tables.ScopedChoices.size(), 79u);

    size_t Options = 0, Same = 0, Extra = 0, Empty = 0;
    std::set<std::string> Names;
    for (const auto& [Name, List] : Tables.ListChoices)
    {
        Options += List.Options.size();
        Empty += List.Options.empty();
        for (const auto& [Option, Choices] : List.Options)
        {
            Names.insert(KnobsLower(Option));
            const auto Fallback = Tables.FallbackChoices.find(Option);
            ASSERT_NE(Fallback, Tables.FallbackChoices.end()) << Option << " has no fallback";
            if (Fallback->second == Choices)
                ++Same;
            else if (Fallback->second.size() > Choices.size() &&
                     std::all_of(Choices.begin(), Choices.end(), [&](const auto& Row) {
                         const auto Label = Fallback->second.find(Row.first);
                         return Label != Fallback->second.end() && Label->second == Row.second;
                     }))
                ++Extra;
        }
    }
    EXPECT_EQ(Options, 396u);
    EXPECT_EQ(Empty, 2u);
    EXPECT_EQ(Same, 325u);
    EXPECT_EQ(Extra, 46u);
    for (const auto& [Option, Choices] : Tables.FallbackChoices) Names.insert(KnobsLower(Option));
    size_t Defaults = 0;
    for (const auto& [List, Map] : Tables.ListDefaults)
    {
        Defaults += Map.size();
        for (const auto& [Option, Value] : Map) Names.insert(KnobsLower(Option));
    }
    EXPECT_EQ(Tables.ListDefaults.size(), 10u);
    EXPECT_EQ(Defaults, 187u);
    EXPECT_EQ(Names.size(), 350u);

    std::map<std::string, size_t> ClassesPerList;
    for (const auto& Row : CreativeKnobRows::ClassLists()) ++ClassesPerList[std::string(Row.List)];
    EXPECT_EQ(ClassesPerList["Device_Particles_UserKnobsList"], 43u);
    EXPECT_EQ(ClassesPerList["Device_Beacon_UserKnobs"], 27u);
    EXPECT_EQ(ClassesPerList["Device_LavaTiles_UserKnobsList"], 13u);
    EXPECT_TRUE(Tables.ListChoices.at("Device_LavaTiles_UserKnobsList").Options.empty());
    EXPECT_TRUE(Tables.ListChoices.at("Device_StormController_UserKnobsList").Options.empty());
}

TEST(CreativeKnobs, TellingRowsAndTheRepeatedDefault)
{
    const auto& Tables = ZorvCreativeKnobs::Tables();
    EXPECT_EQ(Tables.ClassLists.at("BP_Creative_Trigger_C")->Name, "Device_Trigger_UserKnobsList");
    EXPECT_EQ(Tables.ClassLists.at("BP_Creative_Button_C")->Name, "Device_Button_UserKnobsList");
    const auto& TeamDefaults = Tables.ListDefaults.at("Device_TeamSettings_UserKnobsList");
    EXPECT_EQ(TeamDefaults.size(), 54u);
    EXPECT_EQ(TeamDefaults.at("bRunOutTimeToWin"), "True");
    const auto& Button = Tables.ListDefaults.at("Device_Button_UserKnobsList");
    const std::vector<std::pair<std::string_view, std::string_view>> Want = {
        {"TeamSetting", "-1"},        {"TimesCanTrigger", "-1"},  {"TriggerDelay", "0.0"},
        {"TriggerResetDelay", "0.0"}, {"TriggerSoundIndex", "0"}, {"EnabledOnMinigameStart", "True"},
        {"InteractionString", "Interact"}};
    EXPECT_EQ(Button.size(), Want.size());
    for (const auto& [Option, Value] : Want) EXPECT_EQ(Button.at(Option), Value) << Option;
    const std::vector<std::pair<std::string_view, size_t>> Sizes = {
        {"Creative_Billboard_UserOptions", 7}, {"Device_Beacon_UserKnobs", 11}, {"Device_Button_UserKnobsList", 7},
        {"Device_ClassSettings_UserKnobsList", 34}, {"Device_CreativeBallSpawner_UserOptions", 19},
        {"Device_ExplosiveBarrel_UserKnobsList", 25}, {"Device_HUDMessage_UserKnobsList", 9},
        {"Device_ScoreManager_UserOptions", 10}, {"Device_TeamSettings_UserKnobsList", 54},
        {"Device_Trigger_UserKnobsList", 11}};
    for (const auto& [List, Size] : Sizes) EXPECT_EQ(Tables.ListDefaults.at(List).size(), Size) << List;
}

TEST(CreativeKnobs, StoredLooksUpTheClassListThenTheFallback)
{
    // A class of the lava tiles' list, which has no options.
    std::string_view LavaTile;
    for (const auto& Row : CreativeKnobRows::ClassLists())
        if (Row.List == "Device_LavaTiles_UserKnobsList" && LavaTile.empty()) LavaTile = Row.Class;
    ASSERT_FALSE(LavaTile.empty());
    struct FCase
    {
        const char* Name;
        std::string_view Class;
        std::string_view Option;
        std::string_view Stored;
        std::string_view Want;
    };
    const FCase Cases[] = {
        {"a trigger's label in another case", "BP_Creative_Trigger_C", "triggerdelay", "1SECOND", "1.0"},
        {"the trigger's twenty minutes", "BP_Creative_Trigger_C", "TriggerDelay", "20minutes", "1200.0"},
        {"infinite", "BP_Creative_Trigger_C", "TimesCanTrigger", "Infinite", "-1"},
        {"a label the list lacks hides the fallback", "Device_Floor_Barrier_C", "ZoneXScale", "Normal", "Normal"},
        {"the list's own label", "Device_Floor_Barrier_C", "ZoneXScale", "Large", "2.0"},
        {"a class outside the table: the fallback", "BP_NotADevice_C", "AIDamagePresetValue", "Default", "-1.0"},
        {"the fallback's 500", "BP_NotADevice_C", "AIDamagePresetValue", "500", "500.0"},
        {"the fallback knows no such label", "BP_NotADevice_C", "AIDamagePresetValue", "lots", "lots"},
        {"no table knows the option", "BP_NotADevice_C", "NoSuchOption", "x", "x"},
        {"an empty class name", "", "AIDamagePresetValue", "0", "0.0"},
        {"a list without options: the fallback", LavaTile, "AIDamagePresetValue", "0", "0.0"},
        {"a list lacking the option: the fallback", "BP_Creative_Trigger_C", "AIDamagePresetValue", "500", "500.0"},
        // One option name, two team maps: the score manager's (and the
        // fallback's) "1" is team 0, the game-starting inventory's "1" is 1.
        {"a score manager's 2 is team 1", "BP_Creative_ScoreManager_C", "TeamSetting", "2", "1"},
        {"a score manager's Any", "BP_Creative_ScoreManager_C", "TeamSetting", "Any", "-1"},
        {"the fallback's teams", "BP_NotADevice_C", "TeamSetting", "1", "0"},
        {"a starting inventory's 1 is 1", "Trap_Floor_GameStartingInventory_C", "TeamSetting", "1", "1"},
        {"a starting inventory's 16", "Trap_Floor_GameStartingInventory_C", "TeamSetting", "16", "16"},
        {"a starting inventory's All", "Trap_Floor_GameStartingInventory_C", "TeamSetting", "All", "0"},
        {"its list lacks Any", "Trap_Floor_GameStartingInventory_C", "TeamSetting", "Any", "Any"},
        {"the class in any letter case", "trap_floor_gamestartinginventory_c", "TeamSetting", "All", "0"},
        // The item spawner's order: in turn, at random, from a shuffled bag.
        {"a spawner's Off", "Trap_Floor_Minigame_Spawner_C", "RandomOption", "Off", "0"},
        {"a spawner's Random", "Trap_Floor_Minigame_Spawner_C", "RandomOption", "random", "1"},
        {"a spawner's NoRepeats", "Trap_Floor_Minigame_Spawner_C", "RandomOption", "NoRepeats", "2"},
        {"a spawner's number stays", "Trap_Floor_Minigame_Spawner_C", "RandomOption", "2", "2"},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(ZorvCreativeKnobs::Stored(Case.Class, Case.Option, Case.Stored), Case.Want);
    }
    // The lava list's classes are in the table.
    ASSERT_TRUE(ZorvCreativeKnobs::Tables().ClassLists.contains(LavaTile));
}

TEST(CreativeKnobs, ScopedSettingsAndClassDefaults)
{
    EXPECT_EQ(ZorvCreativeKnobs::StoredScoped("CreativeMutator_DBNOSetting:DBNOSetting", "off"), "2");
    EXPECT_EQ(ZorvCreativeKnobs::StoredScoped("CreativeMutator_AllowAimAssist:bAimAssistAllowed", "Yes"), "1");
    EXPECT_EQ(ZorvCreativeKnobs::StoredScoped("Elsewhere:Key", "off"), "off");

    auto World = test::MakeWorldForTest();
    const auto Spawn = [&](std::string_view Path) {
        return World->SpawnActor(GUClassArray::StaticClassForPath<ABuildingActor>(Path));
    };
    AActor* Trigger = Spawn("/Game/Creative/Devices/BP_Creative_Trigger.BP_Creative_Trigger_C");
    ASSERT_NE(ZorvCreativeKnobs::DefaultsFor(*Trigger), nullptr);
    EXPECT_EQ(ZorvCreativeKnobs::DefaultsFor(*Trigger)->size(), 11u);
    EXPECT_EQ(ZorvCreativeKnobs::Stored(*Trigger, "TriggerDelay", "1second"), "1.0");
    EXPECT_EQ(ZorvCreativeKnobs::DefaultsFor(*Spawn("/Game/Creative/Devices/Barrier.Device_Floor_Barrier_C")), nullptr)
        << "a list without defaults";
    EXPECT_EQ(ZorvCreativeKnobs::DefaultsFor(*Spawn("/Game/Elsewhere/Thing.Thing_C")), nullptr) << "outside the table";
}

TEST(CreativeKnobs, LookupsAllocateNothing)
{
    ZorvCreativeKnobs::Tables();
    const std::string Class = "BP_Creative_Trigger_C", Option = "TriggerDelay", Stored = "1second";
    const test::FAllocationScope Scope;
    size_t Length = 0;
    for (int Round = 0; Round < 100; ++Round)
    {
        Length += ZorvCreativeKnobs::Stored(Class, Option, Stored).size();
        Length += ZorvCreativeKnobs::Stored("BP_NotADevice_C", "AIDamagePresetValue", "500").size();
        Length += ZorvCreativeKnobs::StoredScoped("CreativeMutator_DBNOSetting:DBNOSetting", "Off").size();
    }
    EXPECT_EQ(Scope.Allocations(), 0);
    EXPECT_EQ(Length, 100u * (3 + 5 + 1));
}

} // namespace
} // namespace vorel
