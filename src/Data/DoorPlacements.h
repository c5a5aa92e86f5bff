#pragma once

#include "Core/Vector.h"

#include <span>
#include <string>
#include <string_view>

namespace vorel
{

// The placements of the map's own walls: for each placed wall actor its name,
// location, yaw and mirroring. A map door finds its placement here to know
// which way it swings. The rows come with the map's wall and door placement
// tables; until those are part of the server the table is empty, and every
// map door swings by the fixed guess of a wall without a placement.
class ZorvDoorPlacements
{
public:
    struct FWallRow
    {
        std::string_view Name;
        float X = 0.0f;
        float Y = 0.0f;
        float Z = 0.0f;
        float Yaw = 0.0f;
        bool bMirrored = false;
    };

    struct FNearest
    {
        bool bFound = false;
        FVector Location;
        float Yaw = 0.0f;
        bool bMirrored = false;

        bool operator==(const FNearest&) const = default;
        std::string ToString() const;
    };

    // Every placement row, in table order.
    static std::span<const FWallRow> Rows();

    // The row of that name (ignoring case) nearest to Point; of equally near
    // rows the first. Not found when no row has the name.
    static FNearest Nearest(std::string_view Name, const FVector& Point);

    // +1 when the player's heading points to the side the wall's door normal
    // (the wall's yaw + DOOR_WALL_NORMAL_OFFSET) faces, else -1; negated for
    // a mirrored wall.
    static float SideOf(bool bMirrored, float WallYaw, float Heading);

    // DOOR_WALL_NORMAL_OFFSET of the process-wide settings, read once:
    // degrees, 90 when unset or not a number (thousands separators allowed).
    static float DoorNormalOffset();
};

} // namespace vorel
