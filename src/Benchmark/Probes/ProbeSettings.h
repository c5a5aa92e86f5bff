#pragma once

#include "Core/Setting.h"

namespace vorel::ProbeSettings
{

// Process-wide, read once.
inline const FIntSetting XmppMaxMessageBytes{"XMPP_MAX_MESSAGE_BYTES", 1 << 20, FSettingAtLeast{1},
                                             "longest message an XMPP server may send one load-test connection, "
                                             "in bytes; below 1: the default"};

} // namespace vorel::ProbeSettings
