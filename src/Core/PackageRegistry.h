#pragma once

#include <cstddef>
#include <string_view>

namespace vorel
{

class UPackage;

// One package per exact name (case-sensitive), process-wide, with its own
// lock. A new package has no outer, the class UPackage and the name made from
// the text with its number suffix split off ("/Game/Maps/Arena_2" is
// "/Game/Maps/Arena" with Number 3; the empty name is "None"). Packages live
// until the process ends.
class UPackageRegistry
{
public:
    static UPackage* GetOrCreate(std::string_view Name);
    static size_t Num();
};

} // namespace vorel
