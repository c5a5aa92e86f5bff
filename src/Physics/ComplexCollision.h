#pragma once

#include <cstdint>

namespace vorel
{

// The map's complex meshes (render triangles standing in for the hulls they
// cover). Not part of the server yet: no complex bake is loaded, so no hull
// instance is covered by one.
class FComplexCollision
{
public:
    static bool Covers(int32_t InstanceIndex);
};

} // namespace vorel
