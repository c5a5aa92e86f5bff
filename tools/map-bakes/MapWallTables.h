#pragma once

#include "MapMath.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vorel::mapgen
{

struct FMapDescription;
struct FTown;

// The map's wall tables, which the server compiles in: the keys of every map
// actor that is a building wall (level short name "." actor name, one run of
// keys per streamed level), the placement of every placed map wall (name,
// location, yaw, mirroring, class, scale), and the shut door leaf of each
// wall class with a door. Every town wall is a key, and a placement where
// it stands (the map description names them to the list's make-up); the rest of
// the map's walls are laid out here, from a random stream of their own, as
// props of their levels (no hulls: only their leaves, where their class has
// a door, stand in the collision world), named so that the list holds its
// counts of words, endings and first words.

struct FWallLevel
{
    // The level's package path; its last part is the short name.
    std::string Package;
    std::string ShortName;
    // The actor names of its walls, in list order.
    std::vector<std::string> Actors;
};

struct FWallRow
{
    std::string Name;
    // Whole numbers; a few zeros are negative.
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;
    float Yaw = 0.0f;
    bool bMirrored = false;
    std::string Class;
    float Scale[3] = {1.0f, 1.0f, 1.0f};
    // The level whose prop the wall is, and which streamed copy of it.
    int32_t Level = -1;
    bool bInstanced = false;
    uint32_t Instance = 0;
    // A town's kit wall, already a prop of its town.
    bool bTown = false;
};

struct FDoorShape
{
    std::string Class;
    // Each leaf as planes (nx, ny, nz, d), float32 as the server reads them.
    std::vector<std::vector<float>> Leaves;
    float Min[3] = {};
    float Max[3] = {};
};

struct FMapWalls
{
    std::vector<FWallLevel> Levels;
    // In the table's order: ascending by name with letters lowered.
    std::vector<FWallRow> Rows;
    std::vector<FDoorShape> Shapes;
};

// The short name of a town's level: its family prefix, the town's name and
// a number that no other town shares.
std::string TownLevelName(const std::string& TownName);

// The tables of the map, with OtherTowns (the small map's) as keys too, so
// that the one compiled-in set knows the walls of either map. Throws
// std::logic_error when the tables break a count the server's checks hold
// them to.
FMapWalls DescribeMapWalls(const FMapDescription& Map, const std::vector<FTown>& OtherTowns);

// The three tables as the C++ source the server compiles in.
std::string MapWallRowsSource(const FMapWalls& Walls);

} // namespace vorel::mapgen
