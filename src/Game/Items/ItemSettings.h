#pragma once

#include "Core/Setting.h"

namespace vorel::ItemSettings
{

inline const FFloatSetting PickupGravity{"PICKUP_GRAVITY", 2800.0f, "gravity of a tossed pickup's arc"};
inline const FFloatSetting PickupMaxSpeed{"PICKUP_MAX_SPEED", 500.0f, "fastest launch speed of a tossed pickup"};
inline const FFloatSetting PickupRestClearance{"PICKUP_REST_CLEARANCE", 10.0f,
                                               "height above the ground at which a tossed pickup rests"};

} // namespace vorel::ItemSettings
