#pragma once

#include "Core/Setting.h"

// The vehicle keys the push cannon reads, at every use from the world's
// resolved settings. Minimal until the vehicle subsystem declares its own.
namespace vorel::VehicleSettings
{

inline const FSwitchSetting CannonLaunch{"VEHICLE_CANNON_LAUNCH", ESettingSwitch::OnUnlessZero,
                                         "whether the push cannon may fire its rider"};
// Any number that parses is used as it stands, zero and negative ones too.
inline const FFloatSetting CannonLaunchSpeed{"VEHICLE_CANNON_LAUNCH_SPEED", 3800.0f,
                                             "launch speed of a rider fired from the push cannon, units per second"};

} // namespace vorel::VehicleSettings
