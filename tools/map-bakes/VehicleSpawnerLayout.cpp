#include "VehicleSpawnerLayout.h"

#include "MapRandom.h"
#include "SourceLiterals.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace vorel::mapgen
{

namespace
{
// Spawners per class, in the server's class order: hoverboard, quad,
// shopping cart, golf cart, ball, biplane, push cannon.
constexpr std::array<int32_t, 7> SpawnersPerClass{102, 56, 53, 17, 47, 18, 32};
constexpr int32_t SpawnerRowCount = 325;
// The first spawner, a hoverboard, stands where the server's tests and
// operators know to find one.
constexpr FVehicleSpawnerRow FirstSpawner{0, {-69792.0, -7952.0, 1324.0}, 90.0};
// Spawners stand on dry land, within this share of the drop square.
constexpr double SpawnerReach = 0.92;
constexpr double SpawnerDryLand = 150.0;
// How far beside a dynamic foundation's pivot its spawner stands: well
// inside the place the server counts as the foundation's.
constexpr double BesideFoundation = 1536.0;

FVehicleSpawnerRow PlaceSpawner(const FMapDescription& Map, FMapRandom& Random, int32_t Class)
{
    const double Half = Map.DropHalfExtent * SpawnerReach;
    for (int32_t Try = 0; Try < 100000; ++Try)
    {
        const double X = std::round(Map.Centre.X + Random.Range(-Half, Half));
        const double Y = std::round(Map.Centre.Y + Random.Range(-Half, Half));
        const double Yaw = double(Random.Between(-180, 180));
        const double Ground = Map.GroundHeight(X, Y);
        if (Ground < SpawnerDryLand) continue;
        return {Class, {X, Y, std::round(Ground)}, Yaw};
    }
    throw std::logic_error("map bakes: no dry land left for a vehicle spawner");
}

void CheckSpawners(const std::vector<FVehicleSpawnerRow>& Rows, const FMapDescription& Map)
{
    std::array<int32_t, 7> Counts{};
    for (const FVehicleSpawnerRow& Row : Rows)
    {
        if (Row.Class < 0 || Row.Class >= int32_t(Counts.size()) || Row.Yaw < -180.0 || Row.Yaw > 180.0 ||
            std::fabs(Row.Location.X - Map.Centre.X) > Map.DropHalfExtent ||
            std::fabs(Row.Location.Y - Map.Centre.Y) > Map.DropHalfExtent)
            throw std::logic_error("map bakes: a vehicle spawner lies outside the map");
        ++Counts[size_t(Row.Class)];
    }
    const FVehicleSpawnerRow& Head = Rows.front();
    if (int32_t(Rows.size()) != SpawnerRowCount || Counts != SpawnersPerClass || Head.Class != FirstSpawner.Class ||
        Head.Location.X != FirstSpawner.Location.X || Head.Location.Y != FirstSpawner.Location.Y ||
        Head.Location.Z != FirstSpawner.Location.Z || Head.Yaw != FirstSpawner.Yaw)
        throw std::logic_error("map bakes: the vehicle spawners' table breaks its rules");
}

std::string SpawnerNumber(double Value)
{
    char Text[32];
    std::snprintf(Text, sizeof(Text), "%.1ff", Value);
    return Text;
}
} // namespace

std::vector<FVehicleSpawnerRow> LayOutVehicleSpawners(const FMapDescription& Map, const FFoundationSet& Foundations)
{
    FMapRandom Random(Map.Seed, "vehicle spawners");
    // Which class each row after the first has: the counts left after the
    // first, shuffled, so that the classes mix across the table.
    std::vector<int32_t> Classes;
    for (int32_t Class = 0; Class < int32_t(SpawnersPerClass.size()); ++Class)
        for (int32_t Count = Class == FirstSpawner.Class ? 1 : 0; Count < SpawnersPerClass[size_t(Class)]; ++Count)
            Classes.push_back(Class);
    Shuffle(Random, Classes);
    std::vector<FVehicleSpawnerRow> Rows{FirstSpawner};
    size_t Next = 0;
    std::vector<FMapVec> Beside;
    for (const FFoundationRow& Row : Foundations.Rows)
    {
        bool bSeen = false;
        for (const FMapVec& Place : Beside) bSeen = bSeen || (Place.X == Row.Location.X && Place.Y == Row.Location.Y);
        if (bSeen) continue;
        Beside.push_back(Row.Location);
        const double X = Row.Location.X + BesideFoundation;
        const double Y = Row.Location.Y;
        Rows.push_back({Classes[Next++], {X, Y, std::round(Map.GroundHeight(X, Y))}, double(Random.Between(-180, 180))});
    }
    for (; Next < Classes.size(); ++Next) Rows.push_back(PlaceSpawner(Map, Random, Classes[Next]));
    CheckSpawners(Rows, Map);
    return Rows;
}

std::string VehicleSpawnerRowsSource(const std::vector<FVehicleSpawnerRow>& Rows)
{
    std::string Out = GeneratedSourceOpening("Game/Vehicles/VehicleSpawns.h") +
                      "using FSpawner = ZorvVehicleSpawns::FSpawner;\n"
                      "constexpr FSpawner GSpawners[] = {\n";
    for (const FVehicleSpawnerRow& Row : Rows)
        Out += "    {" + std::to_string(Row.Class) + ", " + SpawnerNumber(Row.Location.X) + ", " + SpawnerNumber(Row.Location.Y) +
               ", " + SpawnerNumber(Row.Location.Z) + ", " + SpawnerNumber(Row.Yaw) + "},\n";
    Out += "};\n"
           "} // namespace\n"
           "\n"
           "std::span<const ZorvVehicleSpawns::FSpawner> ZorvVehicleSpawns::Spawners() { return GSpawners; }\n"
           "\n"
           "} // namespace vorel\n";
    return Out;
}

} // namespace vorel::mapgen
