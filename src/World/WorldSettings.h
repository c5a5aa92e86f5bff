#pragma once

#include "Core/Setting.h"

namespace vorel::WorldSettings
{

// Actors and pawns.
inline const FSwitchSetting NetCull{"NET_CULL", ESettingSwitch::OnUnlessZero,
                                    "actors with a cull distance are relevant only within it"};
inline const FSwitchSetting SurfaceEffects{"SURFACE_EFFECTS", ESettingSwitch::OnUnlessZero,
                                           "grant the surface-change ability at possession"};
inline const FIntSetting BackpackSize{"BACKPACK_SIZE", 5, FSettingAtLeast{1},
                                      "quick-bar slots of a player's backpack"};
inline const FSwitchSetting MoveFlagTrace{"MOVE_FLAG_TRACE", ESettingSwitch::OnUnlessZero,
                                          "log every change of a client's move flags"};
inline const FFloatSetting FallDamageScale{"FALL_DAMAGE_SCALE", 100.0f, ESettingNumber::GroupedDigits,
                                           "damage of a fall that costs all health"};
inline const FSwitchSetting GliderForceMode{"GLIDER_FORCE_MODE", ESettingSwitch::OnUnlessZero,
                                            "correct the movement mode of a pawn whose glider was forced open"};
// How much faster than its movement state allows a client may move its pawn,
// or the vehicle it drives than its class's top speed: 1.5 leaves room for a
// client whose frame times or clock run uneven; "0" takes every move as it
// comes.
inline const FFloatSetting MoveSpeedSlack{"MOVE_SPEED_SLACK", 1.5f,
                                          "times the movement state's speed a client may move its pawn, or its "
                                          "vehicle's top speed the vehicle it drives (0: any)"};
inline const FSwitchSetting GliderAutoDeploy{"GLIDER_AUTO_DEPLOY", ESettingSwitch::OnOnlyIfOne,
                                             "open the glider of a bus jumper near the ground"};

// The join.
inline const FSwitchSetting ClientSpectatorCamera{"CLIENT_SPECTATOR_CAMERA", ESettingSwitch::OnUnlessZero,
                                                  "send ClientSetSpectatorCamera at the join"};
inline const FSwitchSetting ClientForceInventoryUpdate{"CLIENT_FORCE_INVENTORY_UPDATE", ESettingSwitch::OnUnlessZero,
                                                       "send ClientForceWorldInventoryUpdate at the join"};
inline const FSwitchSetting ClientActivateSlot{"CLIENT_ACTIVATE_SLOT", ESettingSwitch::OnUnlessZero,
                                               "send ClientActivateSlot at the join"};
inline const FTextSetting ClientInitRpcs{"CLIENT_INIT_RPCS", "ClientOnGenericPlayerInitialization",
                                         "parameterless RPCs sent at the join, \",\"-separated"};
inline const FTextSetting HudClass{"HUD_CLASS", "/Script/KelvoranGame.ZorvUIPvP",
                                   "the HUD class of ClientSetHUD, even when empty"};

// The jump diagnostics.
inline const FSwitchSetting JumpDiagnostics{"JUMP_DIAGNOSTICS", ESettingSwitch::OnUnlessZero,
                                            "report until a client's first jump"};
inline const FFloatSetting JumpDiagnosticsInterval{"JUMP_DIAGNOSTICS_INTERVAL", 10.0f, ESettingNumber::GroupedDigits,
                                                   "seconds between the jump reports"};

} // namespace vorel::WorldSettings
