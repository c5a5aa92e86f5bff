#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorel::test
{

// The small generated map (TestMap/ beside the test binary), which the test
// binaries load instead of the full map: before any test runs, the process's
// bake settings are pointed at it (unless the environment already names
// other bakes).
std::string TestMapPath(std::string_view File);

// What the small map holds (the generator prints the same counts): its own
// shapes and placements (the last the fiend zone's floor slab), then the
// creative hub's.
inline constexpr int32_t TestMapShapes = 63;
inline constexpr int32_t TestMapPlacements = 102;
inline constexpr int32_t TestMapHubShapes = 3;
inline constexpr int32_t TestMapHubPlacements = 4;
inline constexpr int32_t TestMapTriangles = 396;
// Its landscape components (the hub's one apart), baked wall spans and complex
// meshes (one per kit piece).
inline constexpr int32_t TestMapLandscapeComponents = 110;
inline constexpr int32_t TestMapHubLandscapeComponents = 1;
inline constexpr int32_t TestMapWallSpans = 318;
inline constexpr int32_t TestMapComplexMeshes = 48;
// Its prop bake: the records, the props among them (the landform's row is
// no prop) and their packages; the transform bake's component placements.
inline constexpr int32_t TestMapPropRecords = 98;
inline constexpr int32_t TestMapProps = 97;
inline constexpr int32_t TestMapPropPackages = 11;
inline constexpr int32_t TestMapComponentPlacements = 207;

} // namespace vorel::test
