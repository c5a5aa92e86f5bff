#pragma once

#include "Core/Setting.h"

// The keys of the shot reports. Each is read from the world of the actor
// concerned at the moment of use (the process settings without a world).
namespace vorel::ShotSettings
{

inline const FSwitchSetting ShotBatch{"SHOT_BATCH", ESettingSwitch::OnUnlessZero,
                                      "sum the hits of one report per player and per build into one damage event"};
inline const FSwitchSetting WeaponActivateCue{"WEAPON_ACTIVATE_CUE", ESettingSwitch::OnUnlessZero,
                                              "send the muzzle and impact cue of a shot to the other players"};
inline const FSwitchSetting MeleePlayerSweep{"MELEE_PLAYER_SWEEP", ESettingSwitch::OnUnlessZero,
                                             "search for a player in front of a pickaxe swing that reported none"};
inline const FFloatSetting MeleeRange{"MELEE_RANGE", 250.0f, "horizontal reach of the pickaxe's player search"};
inline const FSwitchSetting DestructibleScenery{"DESTRUCTIBLE_SCENERY", ESettingSwitch::OnOnlyIfOne,
                                                "struck map props become replicated actors that take damage"};
inline const FSwitchSetting HarvestAnyWeapon{"HARVEST_ANY_WEAPON", ESettingSwitch::OnOnlyIfOne,
                                             "every weapon harvests, not only melee ones"};

} // namespace vorel::ShotSettings
