#pragma once

// minimal: subsystem 22 (map wall and door placement tables), until its
// tables land.

#include <string_view>

namespace vorel
{

struct ZorvMapWalls
{
    // Whether the path names a map actor that is a building wall: here, a
    // building-kit piece ("PBW" names) whose class words make it a wall.
    static bool IsBuildingWall(std::string_view ObjectPath);
};

} // namespace vorel
