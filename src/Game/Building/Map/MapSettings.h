#pragma once

#include "Core/Setting.h"

namespace vorel
{

// The settings of the map's props, structures, foundations and transform
// bake. The two bake paths are process settings read once; the others are
// world settings.
namespace MapSettings
{
inline const FOptionalTextSetting PropsBake{"TERRAIN_HEIGHTMAP_PROPS",
                                            "the one prop bake to read; empty: beside the program, then the current "
                                            "folder"};
inline const FOptionalTextSetting TransformsBake{"TERRAIN_HEIGHTMAP_TRANSFORMS",
                                                 "the one transform bake to read; empty: beside the program, then "
                                                 "the current folder"};
inline const FSwitchSetting Anchors{"MAP_STRUCTURE_ANCHORS", ESettingSwitch::OnUnlessZero,
                                    "\"0\": no standing map structure holds a player piece"};
inline const FSwitchSetting Collapse{"MAP_STRUCTURE_COLLAPSE", ESettingSwitch::OnUnlessZero,
                                     "\"0\": a destroyed map actor brings nothing down with it"};
inline const FSwitchSetting Debug{"MAP_STRUCTURE_DEBUG", ESettingSwitch::OnOnlyIfOne,
                                  "\"1\": a collapse that moves nothing logs a line"};
inline const FSwitchSetting BreakCue{"BREAK_CUE", ESettingSwitch::OnUnlessZero,
                                     "\"0\": map structure breaks show no damage number"};
inline const FSwitchSetting BuildClearsProps{"BUILD_CLEARS_PROPS", ESettingSwitch::OnUnlessZero,
                                             "\"0\": placing a piece clears no map props in its slot"};
inline const FSwitchSetting DynamicFoundations{"DYNAMIC_FOUNDATIONS", ESettingSwitch::OnUnlessZero,
                                               "\"0\": no dynamic foundation actor is made or replicated"};
inline const FOptionalTextSetting TheBlock{"THE_BLOCK",
                                           "\"0\": both slab foundations left out; \"blank\": SLAB_4 on and SLAB_1 "
                                           "off; else SLAB_1 on"};
inline const FSwitchSetting StreamDisabledFoundations{"STREAM_DISABLED_FOUNDATIONS", ESettingSwitch::OnOnlyIfOne,
                                                      "\"1\": disabled foundations stream their level too, and no "
                                                      "spawn point is inside one"};
} // namespace MapSettings

} // namespace vorel
