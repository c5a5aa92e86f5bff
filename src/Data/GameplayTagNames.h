#pragma once

#include <cstddef>

namespace vorel
{

// The gameplay tag names in net-index order (the name at position k travels
// as net index k), compiled in from the generated GameplayTagNames.cpp. Only
// ZorvGameplayTags reads them; everything else asks it.
extern const char* const GGameplayTagNames[];
extern const size_t GGameplayTagNameCount;

} // namespace vorel
