#pragma once

#include "FoundationLayout.h"
#include "MapDescription.h"

#include <string>
#include <vector>

namespace vorel::mapgen
{

// The map's vehicle spawners: 325 places, each with a vehicle class (an
// index into the server's seven classes), a location on the ground and a
// yaw. The server compiles their table in, so the generator writes it as C++
// source, from the same description as every bake.

struct FVehicleSpawnerRow
{
    int32_t Class = 0;
    FMapVec Location;
    double Yaw = 0.0;
};

// Throws std::logic_error when the rows break a rule the server relies on
// (325 rows, 102/56/53/17/47/18/32 by class, the first a hoverboard at
// (-69792, -7952, 1324) with yaw 90, every place on land inside the map).
// One spawner stands beside each dynamic foundation's place, so that a
// match whose foundation is switched off has a spawner it must skip.
std::vector<FVehicleSpawnerRow> LayOutVehicleSpawners(const FMapDescription& Map, const FFoundationSet& Foundations);
// The server's source file of the table.
std::string VehicleSpawnerRowsSource(const std::vector<FVehicleSpawnerRow>& Rows);

} // namespace vorel::mapgen
