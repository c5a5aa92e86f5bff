#include "Game/Building/MapDoors.h"

#include "Physics/CollisionSettings.h"
#include "World/MatchPhysics.h"
#include "World/World.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

namespace vorel
{

namespace
{

// Rounded to the nearest integer, ties to even (the default rounding mode),
// saturated at the int32 range.
int32_t MapDoorCoordinate(float Value)
{
    const float Rounded = std::nearbyint(Value);
    if (!(Rounded > -2147483648.0f)) return std::isnan(Rounded) ? 0 : std::numeric_limits<int32_t>::min();
    if (!(Rounded < 2147483648.0f)) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(Rounded);
}

} // namespace

ZorvMapDoors::FDoorKey ZorvMapDoors::FDoorKey::Of(const FVector& Location)
{
    return {MapDoorCoordinate(Location.X), MapDoorCoordinate(Location.Y), MapDoorCoordinate(Location.Z)};
}

std::string ZorvMapDoors::FDoorKey::ToString() const
{
    return fmt::format("FDoorKey {{ X = {}, Y = {}, Z = {} }}", X, Y, Z);
}

size_t ZorvMapDoors::FOpenDoors::FKeyHash::operator()(const FDoorKey& Key) const noexcept
{
    size_t Hash = static_cast<uint32_t>(Key.X);
    Hash = Hash * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(Key.Y);
    Hash = Hash * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(Key.Z);
    return Hash;
}

void ZorvMapDoors::FOpenDoors::Add(const FDoorKey& Key)
{
    std::lock_guard Guard(Lock);
    Open.insert(Key);
}

void ZorvMapDoors::FOpenDoors::Remove(const FDoorKey& Key)
{
    std::lock_guard Guard(Lock);
    Open.erase(Key);
}

bool ZorvMapDoors::FOpenDoors::Contains(const FDoorKey& Key) const
{
    std::lock_guard Guard(Lock);
    return Open.contains(Key);
}

size_t ZorvMapDoors::FOpenDoors::Num() const
{
    std::lock_guard Guard(Lock);
    return Open.size();
}

bool ZorvMapDoors::SweepSphere(UWorld&, const FOpenDoors&, FSweepHit&, float, float, float, float, float, float, float)
{
    return false;
}

namespace
{
// The map's shut doors, after the builds, where the match's settings want
// door leaves.
const FMatchPhysicsRow MapDoorsPhysics{
    .Name = "map doors",
    .Order = 200,
    .Sweep =
        [](UWorld& World, const AActor*, FSweepHit& Hit, const FVector& Start, const FVector& Delta, float Radius) {
            if (World.Options[CollisionSettings::MapDoorLeaves])
                ZorvMapDoors::SweepSphere(World, World.GetSubsystem<ZorvMapDoors::FOpenDoors>(), Hit, Start.X, Start.Y,
                                          Start.Z, Delta.X, Delta.Y, Delta.Z, Radius);
        },
};
const FMatchPhysicsRegistrar MapDoorsPhysicsRow(MapDoorsPhysics);
} // namespace

} // namespace vorel
