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

} // namespace vorel::CreativeSettings
