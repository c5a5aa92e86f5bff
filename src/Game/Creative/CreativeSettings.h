#pragma once

#include "Core/Setting.h"
#include "Core/TransparentStringHash.h"

#include <optional>
#include <string>
#include <string_view>

namespace vorel::CreativeSettings
{

inline const FSwitchSetting CreativePlots{"CREATIVE_PLOTS", ESettingSwitch::OnUnlessZero,
                                          "creative plots, where the additional levels stream the island group"};
// The level whose presence among the additional levels makes a creative world.
inline constexpr std::string_view IslandGroupMasterPath = "/Game/Playgrounds/Maps/Test/Islands/PG_Island_GroupMaster";

// ADDITIONAL_LEVELS as read once per set of settings: its text, and whether
// that text names the island group master (ASCII case aside). Every tick asks
// whether the world is a creative one, so the search through the text is made
// when the settings are resolved, and a world given new settings resolves again.
struct FAdditionalLevels
{
    // Null when the key is absent.
    std::optional<std::string> Text;
    bool bNamesIslandGroup = false;

    bool operator==(const FAdditionalLevels&) const = default;
};

inline const TSetting<FAdditionalLevels> AdditionalLevels{
    "ADDITIONAL_LEVELS",
    "text",
    FAdditionalLevels{},
    "unset",
    [](const TSetting<FAdditionalLevels>&, const std::string* Text) {
        if (Text == nullptr) return FAdditionalLevels{};
        return FAdditionalLevels{*Text, ContainsCaseFold(*Text, IslandGroupMasterPath)};
    },
    "levels streamed beside the map, \",\"-separated; the creative island group among them makes a creative world"};
inline const FFloatSetting SpawnerPreviewDelay{"CREATIVE_SPAWNER_PREVIEW_DELAY", 10.0f,
                                               "seconds before a spawner's preview first changes; NaN: the default"};
inline const FFloatSetting SpawnerPreviewStep{"CREATIVE_SPAWNER_PREVIEW_STEP", 4.0f,
                                              "seconds between a spawner's previews, at least 0.5; NaN: the default"};

inline const FSwitchSetting AssumeLevel{"CREATIVE_ASSUME_LEVEL", ESettingSwitch::OnOnlyIfOne,
                                       "every client counts as having the hub's group-master level loaded"};
inline const FSwitchSetting Collapse{"CREATIVE_COLLAPSE", ESettingSwitch::OnUnlessZero,
                                    "\"0\": building pieces of a creative world never collapse"};
inline const FSwitchSetting GameClearInventory{
    "CREATIVE_GAME_CLEAR_INVENTORY", ESettingSwitch::OnUnlessZero,
    "a starting game takes its players' carried items and gives them back when it is over"};
inline const FSwitchSetting IslandClearInventory{
    "CREATIVE_ISLAND_CLEAR_INVENTORY", ESettingSwitch::OnUnlessZero,
    "a player arriving through a plot portal has their carried items taken and kept"};
inline const FOptionalTextSetting TestIslandSetting{
    "CREATIVE_TEST_ISLAND_SETTING", "key=value added to every island's settings when they are loaded"};
inline const FSwitchSetting Minigame{"CREATIVE_MINIGAME", ESettingSwitch::OnUnlessZero,
                                    "each claimed plot gets its minigame (the game actor and its settings machine)"};
inline const FSwitchSetting TestMinigame{"CREATIVE_TEST_MINIGAME", ESettingSwitch::OnOnlyIfOne,
                                        "self-test: every player linked to a plot plays one short game"};
inline const FSwitchSetting TestSignals{"CREATIVE_TEST_SIGNALS", ESettingSwitch::OnOnlyIfOne,
                                       "self-test: a trigger and a button under the first player in a game in progress"};
inline const FSwitchSetting OptionDefaults{"CREATIVE_OPTION_DEFAULTS", ESettingSwitch::OnUnlessZero,
                                          "devices publish their class's option defaults beside what was stored"};
// What a client's device options may make the server keep: a device's option
// texts stay for the device's life and every new pair joins its plot's pool
// for the world's life. A real client's device panel sends a few dozen
// options of short labels; the defaults leave room many times over.
inline const FIntSetting OptionMaxKeys{"CREATIVE_OPTION_MAX_KEYS", 256, FSettingAtLeast{1},
                                       "options a device keeps (and one request sets); more are refused"};
inline const FIntSetting OptionMaxKeyLength{"CREATIVE_OPTION_MAX_KEY", 256, FSettingAtLeast{1},
                                            "characters of a device option's key; a longer one is refused"};
inline const FIntSetting OptionMaxValueLength{"CREATIVE_OPTION_MAX_VALUE", 1024, FSettingAtLeast{0},
                                              "characters of a device option's value; a longer one is refused"};
// An item device takes in every pickup dropped on it, and its whole list
// replicates to every client and goes into the island's save. A creator's
// spawner holds a handful of items; 256 leaves room many times over.
inline const FIntSetting DeviceMaxItems{"CREATIVE_DEVICE_MAX_ITEMS", 256, FSettingAtLeast{1},
                                        "items an item device's list holds; a pickup beyond it stays where it lies"};
inline const FIntSetting OptionMaxPoolItems{"CREATIVE_OPTION_MAX_POOL_ITEMS", 16384, FSettingAtLeast{1},
                                            "distinct option pairs a plot's override pool holds; more are refused"};
// Island lists and saves.
inline const FSwitchSetting Saves{"CREATIVE_SAVES", ESettingSwitch::OnUnlessZero,
                                  "island saves and island lists are written; \"0\": never written"};
inline const FOptionalTextSetting SaveDir{
    "CREATIVE_SAVE_DIR", "the island saves and lists; unset or empty: Vorel.Server/CreativeIslands in the user's "
                         "local application data"};
inline const FOptionalTextSetting TestSwitch{
    "CREATIVE_TEST_SWITCH", "the island self-test: the template its islands are made from; unset or empty: off"};
// Deleted islands are kept to be restored, but a client could delete and
// make islands without end: past this many the oldest goes, with its save.
inline const FIntSetting MaxDeletedIslands{"CREATIVE_MAX_DELETED_ISLANDS", 50, FSettingAtLeast{0},
                                           "deleted islands kept per account; the oldest beyond it is purged"};
inline const FOptionalTextSetting Prefabs{
    "CREATIVE_PREFABS", "the prefab part lists; unset: CreativePrefabs.tsv beside the map data or the program"};
inline const FSwitchSetting PhoneDebug{"CREATIVE_PHONE_DEBUG", ESettingSwitch::OnOnlyIfOne,
                                       "every accepted phone move is logged"};
// Process settings.
inline const FOptionalTextSetting IslandsDir{
    "CREATIVE_ISLANDS_DIR", "the island collision bakes; unset or empty: CreativeIslands beside the landscape bake"};

// What an owner's client may make the server keep for an island (its
// settings and its editors go into the island's save): bounded so that no
// client grows a plot, a save or the log without limit. The defaults hold
// every island setting and editor list a real client sends with room to
// spare.
inline const FIntSetting IslandMaxSettings{"CREATIVE_ISLAND_MAX_SETTINGS", 256, FSettingAtLeast{0},
                                           "island settings kept per plot; more are dropped"};
inline const FIntSetting IslandMaxSettingKey{"CREATIVE_ISLAND_MAX_SETTING_KEY", 128, FSettingAtLeast{1},
                                             "characters of an island setting's key; a longer one is dropped"};
inline const FIntSetting IslandMaxSettingValue{"CREATIVE_ISLAND_MAX_SETTING_VALUE", 2048, FSettingAtLeast{0},
                                               "characters of an island setting's value; a longer one is dropped"};
inline const FIntSetting IslandMaxEditors{"CREATIVE_ISLAND_MAX_EDITORS", 100, FSettingAtLeast{0},
                                          "entries of an island's editor white list; more are dropped"};
inline const FIntSetting IslandMaxEditorLength{"CREATIVE_ISLAND_MAX_EDITOR_LENGTH", 128, FSettingAtLeast{1},
                                               "characters of a white-list entry; a longer one is dropped"};

} // namespace vorel::CreativeSettings
