#pragma once

#include "Core/Setting.h"

namespace vorel::AbilitySettings
{

// Read once, from the process settings.
inline const FIntSetting TagNetIndexBits{"TAG_NET_INDEX_BITS", 14,
                                         "bits of a gameplay tag's net index; outside 1..16: the default"};

} // namespace vorel::AbilitySettings
