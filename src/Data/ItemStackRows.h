#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vorel
{

// One row of the item stack table: an item definition's object path and its
// rule (MaxStack 0 stands for the trap stack size).
struct FItemStackRow
{
    std::string_view Path;
    int32_t MaxStack = 1;
    bool SingleStack = false;
    bool QuickbarSlot = false;
};

// Compiled in from the generated ItemStackRows.cpp; only ZorvItemStacks reads them.
extern const FItemStackRow GItemStackRows[];
extern const size_t GItemStackRowCount;

} // namespace vorel
