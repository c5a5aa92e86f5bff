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
// Read from a world's settings when its handler state is first asked for.
inline const FIntSetting LootSeed{"LOOT_SEED", 20191001, "seed of the container loot rolls of a world"};
// Read from the process settings at every event-data parameter.
inline const FSwitchSetting EventDataDebug{"EVENTDATA_DEBUG", ESettingSwitch::OnOnlyIfOne,
                                           "print what the event data of ability activations carried"};

} // namespace vorel::RpcSettings
