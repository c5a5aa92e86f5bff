#pragma once

#include "Core/Setting.h"

namespace vorel::AiSettings
{

inline const FSwitchSetting Raduri{"RADURI", ESettingSwitch::OnUnlessZero, "the fiend encounters and their mutator"};
inline const FOptionalTextSetting PlaylistMutators{"PLAYLIST_MUTATORS",
                                                   "gameplay-mutator class paths, \",\"-separated, in place of the "
                                                   "playlist's built-in ones"};

} // namespace vorel::AiSettings
