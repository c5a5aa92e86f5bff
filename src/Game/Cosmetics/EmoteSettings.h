#pragma once

#include "Core/Setting.h"

// The keys of the emote command, read through the controller's world at each
// command.
namespace vorel::EmoteSettings
{

inline const FSwitchSetting MechEmote{"MECH_EMOTE", ESettingSwitch::OnUnlessZero,
                                      "an emote asked for in the mech plays on the mech"};

} // namespace vorel::EmoteSettings
