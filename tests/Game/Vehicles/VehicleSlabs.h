#pragma once

// Fixture ground for the vehicle bodies, added to the process's collision
// world far from the map (nothing else is near, and no landscape lies under
// it): a flat slab, a slope, a steep face and a wall. Each user adds them
// under a key of its own for its scope.

#include "Physics/CollisionTestKit.h"
#include "Physics/WorldCollision.h"

#include <array>
#include <cmath>
#include <string>

namespace vorel::test
{

struct FVehicleSlabs
{
    static constexpr float FlatX = 700000.0f, FlatY = -700000.0f, Ground = 5000.0f;
    static constexpr float SlopeX = 704000.0f;
    static constexpr float SteepX = 708000.0f;
    // The wall's face looks along -X, at WallX.
    static constexpr float WallX = 712000.0f;
    static constexpr float SlopeDegrees = 20.0f;
    static constexpr float SteepDegrees = 70.0f;

    // A rotation of Degrees about the world's Y axis: a vehicle facing +X
    // turned so stands on a slab tilted the same way, up the slope towards -X.
    static std::array<float, 4> AboutY(float Degrees)
    {
        const float Half = Degrees * 3.1415927f / 360.0f;
        return {0.0f, std::sin(Half), 0.0f, std::cos(Half)};
    }

    explicit FVehicleSlabs(std::string InKey) : Key(std::move(InKey))
    {
        FHullBakeBuilder Bake;
        const int32_t Slab = Bake.Box({-1500, -1500, -200}, {1500, 1500, 0});
        Bake.Place(Slab, {FlatX, FlatY, Ground});
        Bake.Place(Slab, {SlopeX, FlatY, Ground}, AboutY(SlopeDegrees));
        Bake.Place(Slab, {SteepX, FlatY, Ground}, AboutY(SteepDegrees));
        const int32_t Wall = Bake.Box({0, -1500, -1500}, {300, 1500, 1500});
        Bake.Place(Wall, {WallX, FlatY, Ground});
        WorldCollision::SetDynamic(Key, Folder.Write("vehicle.hulls.bin", Bake.Bytes()), 0.0f, 0.0f, 0.0f);
    }
    ~FVehicleSlabs() { WorldCollision::SetDynamic(Key, std::nullopt, 0.0f, 0.0f, 0.0f); }
    FVehicleSlabs(const FVehicleSlabs&) = delete;
    FVehicleSlabs& operator=(const FVehicleSlabs&) = delete;

    std::string Key;
    FCollisionTempFolder Folder;
};

} // namespace vorel::test
