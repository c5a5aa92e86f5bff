#pragma once

#include "Core/Setting.h"

namespace vorel::DataSettings
{

// Process-wide, read once.
inline const FFloatSetting DoorWallNormalOffset{"DOOR_WALL_NORMAL_OFFSET", 90.0f, ESettingNumber::GroupedDigits,
                                                "degrees added to a map wall's yaw to point its door's normal, "
                                                "which decides the side a map door swings to"};

} // namespace vorel::DataSettings
