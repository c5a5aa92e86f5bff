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
