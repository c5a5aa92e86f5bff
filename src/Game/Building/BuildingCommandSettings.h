#pragma once

#include "Core/Setting.h"

// The keys of the player's building commands, read through the controller's
// world at each command.
namespace vorel::BuildingCommandSettings
{

inline const FSwitchSetting SkipBuildingSpawn{"SKIP_BUILDING_SPAWN", ESettingSwitch::OnOnlyIfOne,
                                              "placements are accepted and logged but no piece spawns"};
inline const FSwitchSetting EditEnemyBuilds{"EDIT_ENEMY_BUILDS", ESettingSwitch::OnOnlyIfOne,
                                            "players may edit pieces of other teams"};
inline const FSwitchSetting EditMapBuilds{"EDIT_MAP_BUILDS", ESettingSwitch::OnUnlessZero,
                                          "the map's own wall, floor, stair and roof pieces can be edited"};
inline const FSwitchSetting EditKeepHealth{"EDIT_KEEP_HEALTH", ESettingSwitch::OnUnlessZero,
                                           "an edited piece keeps the old piece's health share"};
inline const FSwitchSetting EditKeepTrust{"EDIT_KEEP_TRUST", ESettingSwitch::OnUnlessZero,
                                          "an edited piece takes over the old piece's trust links"};

} // namespace vorel::BuildingCommandSettings
