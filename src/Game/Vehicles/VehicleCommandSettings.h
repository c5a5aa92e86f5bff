#pragma once

#include "Core/Setting.h"

// The keys of the players' vehicle and mech commands and of boarding by the
// interact key, read through the controller's world at each command.
namespace vorel::VehicleCommandSettings
{

inline const FSwitchSetting VehiclePassengerOwner{"VEHICLE_PASSENGER_OWNER", ESettingSwitch::OnOnlyIfOne,
                                                  "a seat change leaves the vehicle's owner as it was"};
inline const FSwitchSetting VehicleRide{"VEHICLE_RIDE", ESettingSwitch::OnUnlessZero,
                                        "players may board driveable vehicles"};
inline const FSwitchSetting MechRide{"MECH_RIDE", ESettingSwitch::OnUnlessZero, "players may board the mech"};

} // namespace vorel::VehicleCommandSettings
