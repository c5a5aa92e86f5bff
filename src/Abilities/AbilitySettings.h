#pragma once

#include "Core/Setting.h"

namespace vorel::AbilitySettings
{

// Read once per process, from the process settings. 32 or more names no
// usable maximum and gives the default too, with one line naming the key.
inline const FIntSetting TagNetIndexBits{"TAG_NET_INDEX_BITS", 14, FSettingAtLeast{1},
                                         "bits of a gameplay tag's net index on the wire; 1 to 31"};

// Read from the world of the receiving actor at each activation.
inline const FSwitchSetting AbilityEventConfirm{"ABILITY_EVENT_CONFIRM", ESettingSwitch::OnUnlessZero,
                                                "confirm activations that carry event data to the client"};

} // namespace vorel::AbilitySettings
