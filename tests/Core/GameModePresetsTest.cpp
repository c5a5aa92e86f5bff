#include "Core/GameModePresets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace vorel
{
namespace
{

TEST(FGameModePresets, ForMatchesTrimmedNameIgnoringCase)
{
    struct FCase
    {
        std::optional<std::string_view> Mode;
        const char* Expected; // preset name, or nullptr
    };
    const FCase Cases[] = {
        {" LateGame ", "lategame"}, {"lategame", "lategame"}, {"\tCREATIVE\n", "creative"}, {"solo", nullptr},
        {"", nullptr},              {std::nullopt, nullptr},  {"late game", nullptr},       {"creative2", nullptr},
    };
    for (const FCase& Case : Cases)
    {
        const FGameModePreset* Preset = FGameModePresets::For(Case.Mode);
        const std::string Label(Case.Mode.value_or("(null)"));
        EXPECT_EQ(Preset ? std::string(Preset->Name) : "(none)", Case.Expected ? Case.Expected : "(none)") << Label;
    }
}

TEST(FGameModePresets, PresetsHoldTheirKeysInOrder)
{
    const std::vector<std::string_view> LateGameKeys = {
        "AIRCRAFT_ENABLED", "SAFEZONE_ENABLED",       "WARMUP_SECONDS",       "BUS_CLEAR_INVENTORY",
        "BUS_RESET_VITALS", "MECH_DROPS",             "SUPPLY_DROPS_ENABLED", "GLIDER_DEPLOY_DISTANCE",
        "SAFEZONE_START_DELAY", "PLAYLIST_ASSET",     "PLAYLIST_ID",          "PLAYLIST_MUTATORS"};
    const std::vector<std::string_view> CreativeKeys = {
        "AIRCRAFT_ENABLED", "SAFEZONE_ENABLED", "WARMUP_SECONDS",    "MECH_DROPS",     "SUPPLY_DROPS_ENABLED",
        "LLAMAS_ENABLED",   "VEHICLES_ENABLED", "RADURI",            "PLAYLIST_MUTATORS", "PLAYLIST_ASSET",
        "PLAYLIST_ID",      "ADDITIONAL_LEVELS", "SPAWN_LOCATION"};
    auto KeysOf = [](const FGameModePreset* Preset) {
        std::vector<std::string_view> Keys;
        for (const FSettingView& Setting : Preset->Values) Keys.push_back(Setting.Key);
        return Keys;
    };
    EXPECT_EQ(KeysOf(FGameModePresets::For("lategame")), LateGameKeys);
    EXPECT_EQ(KeysOf(FGameModePresets::For("creative")), CreativeKeys);

    auto ValueOf = [](std::string_view Mode, std::string_view Key) {
        for (const FSettingView& Setting : FGameModePresets::For(Mode)->Values)
            if (Setting.Key == Key) return std::string(Setting.Value);
        return std::string("(absent)");
    };
    EXPECT_EQ(ValueOf("lategame", "WARMUP_SECONDS"), "30");
    EXPECT_EQ(ValueOf("lategame", "PLAYLIST_ID"), "290");
    EXPECT_EQ(ValueOf("lategame", "GLIDER_DEPLOY_DISTANCE"), "2500");
    EXPECT_EQ(ValueOf("creative", "PLAYLIST_ID"), "35");
    EXPECT_EQ(ValueOf("creative", "PLAYLIST_MUTATORS"), "");
    EXPECT_EQ(ValueOf("creative", "SPAWN_LOCATION"), "286719.5,-99713.6,4180");

    // Shapes the readers of these values rely on.
    const std::string Mutators = ValueOf("lategame", "PLAYLIST_MUTATORS");
    EXPECT_EQ(std::count(Mutators.begin(), Mutators.end(), ','), 1) << Mutators;
    const std::string Levels = ValueOf("creative", "ADDITIONAL_LEVELS");
    EXPECT_EQ(std::count(Levels.begin(), Levels.end(), ','), 3) << Levels;
    EXPECT_NE(Levels.find("/Game/Playgrounds/Maps/Test/Islands/PG_Island_GroupMaster"), std::string::npos);
    std::string Solo = ValueOf("lategame", "PLAYLIST_ASSET");
    for (char& C : Solo) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    EXPECT_EQ(Solo.find("squad"), std::string::npos);
    EXPECT_EQ(Solo.find("duo"), std::string::npos);
}

TEST(FGameModePresets, OnlyCreativeForcesKeys)
{
    EXPECT_TRUE(FGameModePresets::Forced("lategame").empty());
    EXPECT_TRUE(FGameModePresets::Forced(std::nullopt).empty());
    EXPECT_TRUE(FGameModePresets::Forced("solo").empty());
    const std::vector<FSettingView> Expected = {{"AIRCRAFT_ENABLED", "0"}, {"SAFEZONE_ENABLED", "0"},
                                                {"WARMUP_SECONDS", "86400"}, {"MECH_DROPS", "0"},
                                                {"SUPPLY_DROPS_ENABLED", "0"}, {"RADURI", "0"}};
    const auto Forced = FGameModePresets::Forced(" CREATIVE ");
    EXPECT_EQ(std::vector<FSettingView>(Forced.begin(), Forced.end()), Expected);
}

} // namespace
} // namespace vorel
