#pragma once

#include "Core/Setting.h"

namespace vorel::ForagedItemsSettings
{

inline const FSwitchSetting ForagedItems{"FORAGED_ITEMS", ESettingSwitch::OnUnlessZero,
                                         "grow foraged items and rifts from the map's spawners and the warmup patch"};
inline const FSwitchSetting ForagedAtWarmup{"FORAGED_AT_WARMUP", ESettingSwitch::OnUnlessZero,
                                            "place the warmup test patch of every food and a rift"};
inline const FFloatSetting ForagedWarmupRadius{"FORAGED_WARMUP_RADIUS", 500.0f,
                                               "added to the warmup throwable ring's radius for the foods' ring, in units"};
inline const FFloatSetting ForagedWarmupSpacing{"FORAGED_WARMUP_SPACING", 200.0f,
                                                "arc length between two neighbours of the warmup foods' ring, in units"};
inline const FOptionalIntSetting ForagedSeed{"FORAGED_SEED", "the clock", "seed of the foraged items' draws"};

inline const FSwitchSetting Coconuts{"COCONUTS", ESettingSwitch::OnUnlessZero,
                                     "palms drop coconuts when hits pass their health thresholds"};
inline const FFloatSetting CoconutDropChance{"COCONUT_DROP_CHANCE", 0.25f,
                                             "chance of a coconut per palm threshold passed; not clamped"};

} // namespace vorel::ForagedItemsSettings
