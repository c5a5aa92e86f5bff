#pragma once

#include <string_view>

namespace vorel
{

// The map's own building walls, by object path. The compiled-in set comes
// with the map wall and door placement tables; until they are part of the
// server (minimal until then) no path names a map building wall.
struct ZorvMapWalls
{
    static bool IsBuildingWall(std::string_view) { return false; }
};

} // namespace vorel
