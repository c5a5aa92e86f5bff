#pragma once

#include "Core/Setting.h"

namespace vorel::RpcSettings
{

inline const FSwitchSetting BusKeepView{"BUS_KEEP_VIEW", ESettingSwitch::OnUnlessZero,
                                        "a player jumping from the bus keeps the view the client sent"};
inline const FSwitchSetting MechEmote{"MECH_EMOTE", ESettingSwitch::OnUnlessZero,
                                      "an emote asked for in the mech plays on the mech"};
inline const FSwitchSetting VehiclePassengerOwner{"VEHICLE_PASSENGER_OWNER", ESettingSwitch::OnOnlyIfOne,
                                                  "a seat change leaves the vehicle's owner as it was"};
// Building commands, read through the controller at each command.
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
// Interaction, read through the controller at each interaction.
inline const FSwitchSetting VehicleRide{"VEHICLE_RIDE", ESettingSwitch::OnUnlessZero,
                                        "players may board driveable vehicles"};
inline const FSwitchSetting MechRide{"MECH_RIDE", ESettingSwitch::OnUnlessZero, "players may board the mech"};
// Read from a world's settings when its handler state is first asked for.
inline const FIntSetting LootSeed{"LOOT_SEED", 20191001, "seed of the container loot rolls of a world"};
// Read from the process settings at every event-data parameter.
inline const FSwitchSetting EventDataDebug{"EVENTDATA_DEBUG", ESettingSwitch::OnOnlyIfOne,
                                           "print what the event data of ability activations carried"};

} // namespace vorel::RpcSettings
