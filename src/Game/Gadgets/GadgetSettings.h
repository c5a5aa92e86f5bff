#pragma once

#include "Core/Setting.h"

namespace vorel
{

// The world settings of the special items and powers. Each is a switch read
// from the world's resolved table at every use, so a preset or a per-world
// override takes effect on the next tick.
namespace GadgetSettings
{
inline const FSwitchSetting Gadgets{"GADGETS", ESettingSwitch::OnUnlessZero,
                                    "\"0\": carried gadgets are neither applied nor ticked"};
inline const FSwitchSetting Set{"GADGET_SET", ESettingSwitch::OnUnlessZero,
                                "\"0\": a jetpack is applied without its fuel set (no fuel is kept)"};
inline const FSwitchSetting Ability{"GADGET_ABILITY", ESettingSwitch::OnUnlessZero,
                                    "\"0\": a plain gadget grants no ability"};
inline const FSwitchSetting Effect{"GADGET_EFFECT", ESettingSwitch::OnUnlessZero,
                                   "\"0\": a plain gadget adds no gameplay effect"};
inline const FSwitchSetting Part{"GADGET_PART", ESettingSwitch::OnUnlessZero,
                                 "\"0\": a plain gadget leaves the backpack part as it was"};
inline const FSwitchSetting Flush{"GADGET_FLUSH", ESettingSwitch::OnOnlyIfOne,
                                  "\"1\": a gadget's changes are replicated at once instead of with the next pass"};
inline const FSwitchSetting Chill{"CHILL", ESettingSwitch::OnUnlessZero,
                                  "\"0\": chiller grenades and traps give nobody icy feet"};
inline const FSwitchSetting GauntletOnlookerAnims{"GAUNTLET_ONLOOKER_ANIMS", ESettingSwitch::OnUnlessZero,
                                                  "\"0\": the gauntlet's montages are not played for onlookers"};
inline const FSwitchSetting GauntletPrimeOnlookers{"GAUNTLET_PRIME_ONLOOKERS", ESettingSwitch::OnUnlessZero,
                                                   "\"0\": other clients are not handed the gauntlet's passive"};
inline const FSwitchSetting ShadowBomb{"SHADOW_BOMB", ESettingSwitch::OnUnlessZero,
                                       "\"0\": shadow bomb activations are ignored"};
inline const FSwitchSetting ShadowBombBurst{"SHADOW_BOMB_BURST", ESettingSwitch::OnUnlessZero,
                                            "\"0\": a shadow bomb shrouds without its smoke-burst projectile"};
inline const FSwitchSetting Bush{"BUSH", ESettingSwitch::OnUnlessZero,
                                 "\"0\": the bush disguise is left to the consumables"};
} // namespace GadgetSettings

} // namespace vorel
