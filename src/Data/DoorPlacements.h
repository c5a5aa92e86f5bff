#pragma once

#include "Core/Vector.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vorel
{

// The placements of the map's own walls: for each placed wall actor its name,
// location, yaw and mirroring, in one table, with its wall class and its
// scale along each axis in two columns beside it. A map door finds its
// placement here (by name, nearest the player) to know which way it swings,
// and the map's door leaves are placed from the walk over all three.
//
// The table is compiled in (written by the map generator) and built once per
// process on its first use, together with the door normal offset; callers
// that arrive meanwhile wait. Afterwards it is only read, from any thread.
class ZorvDoorPlacements
{
public:
    struct FWallRow
    {
        // The actor's name without its level or path.
        std::string_view Name;
        float X = 0.0f;
        float Y = 0.0f;
        float Z = 0.0f;
        // Degrees, as placed (not normalised).
        float Yaw = 0.0f;
        bool bMirrored = false;

        bool operator==(const FWallRow&) const = default;
        std::string ToString() const;
    };

    struct FNearest
    {
        bool bFound = false;
        // A new vector with the row's coordinates; none when nothing was found.
        std::optional<FVector> Location;
        float Yaw = 0.0f;
        bool bMirrored = false;

        bool operator==(const FNearest&) const = default;
        std::string ToString() const;
    };

    // One step of the walk: a row with its class and scale; not whether it
    // is mirrored.
    struct FWallPlacement
    {
        std::string_view Name;
        std::string_view Class;
        float X = 0.0f;
        float Y = 0.0f;
        float Z = 0.0f;
        float Yaw = 0.0f;
        float Sx = 1.0f;
        float Sy = 1.0f;
        float Sz = 1.0f;

        bool operator==(const FWallPlacement&) const = default;
        std::string ToString() const;
    };

    // The three columns: row i's class is Classes[i], its scales Scales[3i]
    // to Scales[3i + 2]. Every operation takes its row count from Rows.
    struct FTable
    {
        std::span<const FWallRow> Rows;
        std::span<const std::string_view> Classes;
        std::span<const float> Scales;
    };

    // The lazy walk over a table, row by row from row 0, copying nothing.
    // Making it touches nothing; each cursor walks on its own, and the walk
    // over the compiled table builds it on its first advance.
    class FWalls
    {
    public:
        class FCursor
        {
        public:
            // True when the cursor now holds the next row's element; false
            // once past the last row or closed (and from then on). A row
            // whose class or scales lie past the end of their column throws
            // std::out_of_range and finishes the cursor.
            bool Advance();
            // The element the last successful Advance stored.
            const FWallPlacement& Current() const { return Element; }
            void Close() { bDone = true; }

        private:
            friend class FWalls;
            explicit FCursor(const FTable* InTable) : Table(InTable) {}
            // Null: the compiled table, built on the first advance.
            const FTable* Table;
            int32_t Index = -1;
            bool bDone = false;
            FWallPlacement Element;
        };

        // A walk over Table, which must outlive it; the compiled table's by default.
        FWalls() = default;
        explicit FWalls(const FTable& InTable) : Table(&InTable) {}
        FCursor Cursor() const { return FCursor(Table); }

    private:
        const FTable* Table = nullptr;
    };

    // The compiled table, built on first use.
    static const FTable& Table();
    static std::span<const FWallRow> Rows() { return Table().Rows; }
    // Whether the compiled table has been built yet.
    static bool IsBuilt();

    static FWalls Walls() { return FWalls(); }

    // The row of that name (ignoring the case of letters) nearest to Point in
    // three dimensions, squared distances in float32; of equally near rows the
    // first. Not found when no row has the name, or when every distance
    // reaches the largest float.
    static FNearest Nearest(std::string_view Name, const FVector& Point);
    // The same over the given rows.
    static FNearest NearestIn(std::span<const FWallRow> Rows, std::string_view Name, const FVector& Point);

    // +1 when the player's heading lies on the side the wall's door normal
    // (its yaw + the door normal offset) points to, else -1 (a heading along
    // the wall counts as behind it); negated for a mirrored wall. Float32
    // throughout, in this order: a = heading × π / 180, b = (offset + yaw) ×
    // π / 180, the sign of cos(a - b).
    static float SideOf(bool bMirrored, float WallYaw, float Heading);
    // The same with the offset given.
    static float SideOf(bool bMirrored, float WallYaw, float Heading, float Offset);

    // DOOR_WALL_NORMAL_OFFSET of the process-wide settings, read once:
    // degrees, 90 when unset or not a number (thousands separators allowed).
    static float DoorNormalOffset();

    // The compiled-in columns (written by the map generator).
    static std::span<const FWallRow> CompiledRows();
    static std::span<const std::string_view> CompiledClasses();
    static std::span<const float> CompiledScales();
};

} // namespace vorel
