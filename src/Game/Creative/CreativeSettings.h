#pragma once

#include "Core/Setting.h"

namespace vorel::CreativeSettings
{

inline const FSwitchSetting CreativePlots{"CREATIVE_PLOTS", ESettingSwitch::OnUnlessZero,
                                          "creative plots, where the additional levels stream the island group"};
inline const FOptionalTextSetting AdditionalLevels{"ADDITIONAL_LEVELS",
                                                   "levels streamed beside the map, \",\"-separated; the creative "
                                                   "island group among them makes a creative world"};
inline const FFloatSetting SpawnerPreviewDelay{"CREATIVE_SPAWNER_PREVIEW_DELAY", 10.0f,
                                               "seconds before a spawner's preview first changes; NaN: the default"};
inline const FFloatSetting SpawnerPreviewStep{"CREATIVE_SPAWNER_PREVIEW_STEP", 4.0f,
                                              "seconds between a spawner's previews, at least 0.5; NaN: the default"};

inline const FSwitchSetting AssumeLevel{"CREATIVE_ASSUME_LEVEL", ESettingSwitch::OnOnlyIfOne,
                                       "every client counts as having the hub's group-master level loaded"};
inline const FSwitchSetting Collapse{"CREATIVE_COLLAPSE", ESettingSwitch::OnUnlessZero,
                                    "\"0\": building pieces of a creative world never collapse"};
inline const FSwitchSetting IslandClearInventory{
    "CREATIVE_ISLAND_CLEAR_INVENTORY", ESettingSwitch::OnUnlessZero,
    "a player arriving through a plot portal has their carried items taken and kept"};
inline const FOptionalTextSetting TestIslandSetting{
    "CREATIVE_TEST_ISLAND_SETTING", "key=value added to every island's settings when they are loaded"};
inline const FSwitchSetting Minigame{"CREATIVE_MINIGAME", ESettingSwitch::OnUnlessZero,
                                    "each claimed plot gets its minigame (the game actor and its settings machine)"};
inline const FSwitchSetting TestMinigame{"CREATIVE_TEST_MINIGAME", ESettingSwitch::OnOnlyIfOne,
                                        "self-test: every player linked to a plot plays one short game"};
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
