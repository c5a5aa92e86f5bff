#pragma once

#include "Core/Setting.h"

namespace vorel::RpcSettings
{

// Read from a world's settings when its handler state is first asked for,
// and by the floor loot of the world, which rolls from the same seed.
inline const FIntSetting LootSeed{"LOOT_SEED", 20191001, "seed of the container loot rolls of a world"};
// Read from the process settings at every event-data parameter.
inline const FSwitchSetting EventDataDebug{"EVENTDATA_DEBUG", ESettingSwitch::OnOnlyIfOne,
                                           "print what the event data of ability activations carried"};

} // namespace vorel::RpcSettings
