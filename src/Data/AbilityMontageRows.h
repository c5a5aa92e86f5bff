#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vorel
{

// One row of the ability montage table: an ability class name (without
// "Default__" and "_C") and its montage paths, Count of them from
// GAbilityMontagePaths[First].
struct FAbilityMontageRow
{
    std::string_view Ability;
    uint16_t First = 0;
    uint16_t Count = 0;
};

// The rows and their paths, compiled in from the generated
// AbilityMontageRows.cpp; only ZorvAbilityMontages reads them.
extern const std::string_view GAbilityMontagePaths[];
extern const size_t GAbilityMontagePathCount;
extern const FAbilityMontageRow GAbilityMontageRows[];
extern const size_t GAbilityMontageRowCount;

} // namespace vorel
