#include "Physics/TestMap.h"

#include "Core/ProgramFolder.h"

#include <cstdlib>

namespace vorel::test
{

std::string TestMapPath(std::string_view File) { return (ProgramFolder() / "TestMap" / File).string(); }

namespace
{
// Runs before main, so before the process settings are first read; child
// processes the tests start (the benchmark executable) inherit it.
const bool GTestMapSettings = [] {
    setenv("TERRAIN_HEIGHTMAP_HULLS", TestMapPath("TerrainHeightMap.hulls.bin").c_str(), 0);
    setenv("TERRAIN_HEIGHTMAP_TRIS", TestMapPath("TerrainHeightMap.tris.bin").c_str(), 0);
    setenv("TERRAIN_HEIGHTMAP_LANDSCAPE", TestMapPath("TerrainHeightMap.landscape.bin").c_str(), 0);
    setenv("TERRAIN_HEIGHTMAP", TestMapPath("TerrainHeightMap.bin").c_str(), 0);
    setenv("TERRAIN_HEIGHTMAP_MESHES", TestMapPath("TerrainHeightMap.meshes.bin").c_str(), 0);
    setenv("TERRAIN_HEIGHTMAP_WALLS", TestMapPath("TerrainHeightMap.walls.bin").c_str(), 0);
    setenv("TERRAIN_HEIGHTMAP_PROPS", TestMapPath("TerrainHeightMap.props.bin").c_str(), 0);
    setenv("TERRAIN_HEIGHTMAP_TRANSFORMS", TestMapPath("world.transforms.bin").c_str(), 0);
    return true;
}();
} // namespace

} // namespace vorel::test
