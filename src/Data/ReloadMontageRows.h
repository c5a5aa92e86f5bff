#pragma once

#include <cstddef>

namespace vorel
{

// One reload montage row as generated: a weapon actor class path and the
// montage asset path its reload plays. Only ZorvWeaponReloadMontages reads
// them.
struct FReloadMontageRow
{
    const char* ClassPath;
    const char* MontagePath;
};

extern const FReloadMontageRow GReloadMontageRows[];
extern const size_t GReloadMontageRowsCount;

} // namespace vorel
