#pragma once

// The world options the traps read. Each is read through the world's table
// (an offset, no parsing per read), so the trap tick may read them per tick.

#include "Core/Setting.h"

namespace vorel::TrapSettings
{
inline const FSwitchSetting Abilities{"TRAP_ABILITIES", ESettingSwitch::OnUnlessZero,
                                      "\"0\": placed traps are granted no abilities"};
inline const FOptionalTextSetting ArmMode{"TRAP_ARM_MODE",
                                          "exactly \"tags\": cooldowns show as the tag Abilities.Traps.Cooldown "
                                          "instead of a duration effect"};
inline const FSwitchSetting ZapperMapCheck{"ZAPPER_MAP_CHECK", ESettingSwitch::OnUnlessZero,
                                           "\"0\": a thrown trap does not ask whether the map fills its slot"};
inline const FSwitchSetting Zapper{"ZAPPER", ESettingSwitch::OnUnlessZero, "\"0\": landed zappers place no trap"};
inline const FSwitchSetting FriendlyFire{"TRAP_FRIENDLY_FIRE", ESettingSwitch::OnOnlyIfOne,
                                         "\"1\": enemies-only traps also take the placer's team"};
inline const FSwitchSetting Cues{"TRAP_CUES", ESettingSwitch::OnUnlessZero, "\"0\": traps send no gameplay cues"};
inline const FOptionalTextSetting ServerLaunch{"TRAP_SERVER_LAUNCH",
                                               "\"server\": pads launch from the server at once; \"0\": never; "
                                               "else after the client's grace"};
inline const FSwitchSetting LaunchPadSkydive{"LAUNCHPAD_SKYDIVE", ESettingSwitch::OnOnlyIfOne,
                                             "\"1\": launch pads send the pawn skydiving instead of falling"};
inline const FSwitchSetting LaunchPadBusFlag{"LAUNCHPAD_BUS_FLAG", ESettingSwitch::OnOnlyIfOne,
                                             "\"1\": server launches of launch pads also set the bus skydive flag"};
inline const FSwitchSetting BouncerLowGravity{"BOUNCER_LOW_GRAVITY", ESettingSwitch::OnUnlessZero,
                                              "\"0\": bouncers do not lower gravity for 2 s"};
inline const FSwitchSetting DartProjectiles{"TRAP_DART_PROJECTILES", ESettingSwitch::OnUnlessZero,
                                            "\"0\": dart traps spawn no visual darts"};
inline const FOptionalTextSetting ReloadCue{"TRAP_RELOAD_CUE",
                                            "exactly \"added\": reload cues in the added form; else executed"};
inline const FSwitchSetting ReloadEndCue{"TRAP_RELOAD_END_CUE", ESettingSwitch::OnOnlyIfOne,
                                         "\"1\": send the reload-end cue when a reload ends"};
} // namespace vorel::TrapSettings
