#pragma once

#include "Core/Setting.h"

namespace vorel::RpcSettings
{

inline const FSwitchSetting BusKeepView{"BUS_KEEP_VIEW", ESettingSwitch::OnUnlessZero,
                                        "a player jumping from the bus keeps the view the client sent"};

} // namespace vorel::RpcSettings
