#pragma once

#include "Core/Object.h"

#include <atomic>

namespace vorel
{

// A package: the outermost object of an asset, a class with a path or a placed
// map actor. Packages are process-wide, one per name (UPackageRegistry).
class UPackage : public UObject
{
    VOREL_CLASS(UPackage)

    // Set once a map-actor path through this package passes a level named
    // "PersistentLevel": objects under such a package are not loadable by the
    // client. Worlds on several threads may set it at once.
    std::atomic<bool> ContainsMap{false};
};

} // namespace vorel
