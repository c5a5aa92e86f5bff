#pragma once

#include <cstdint>

namespace vorel
{

class FRepPropertyDef;

// One leaf property of a layout: its definition and its 1-based handle,
// which is its command index plus one.
struct FRepLayoutCmd
{
    const FRepPropertyDef* Def = nullptr;
    int32_t Handle = 0;
};

} // namespace vorel
