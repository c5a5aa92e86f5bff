#include "Data/DoorPlacements.h"

#include "Core/ErederIzuravi.h"
#include "Core/NumberText.h"
#include "Core/TransparentStringHash.h"
#include "Data/DataSettings.h"

#include <fmt/format.h>

#include <atomic>
#include <cmath>
#include <stdexcept>

namespace vorel
{

namespace
{

// π as a float32, the value the swing rule computes with.
constexpr float DoorSidePi = 3.1415927f;
constexpr float DoorFarthest = 3.4028235e38f;

std::atomic<bool> GDoorPlacementsBuilt{false};

struct FBuiltTable
{
    ZorvDoorPlacements::FTable Table;
    float Offset = 90.0f;
};

const FBuiltTable& BuiltDoorTable()
{
    static const FBuiltTable Made = [] {
        FBuiltTable Out;
        Out.Offset = ZIvorevIzozuzo::Options()[DataSettings::DoorWallNormalOffset];
        Out.Table = {ZorvDoorPlacements::CompiledRows(), ZorvDoorPlacements::CompiledClasses(),
                     ZorvDoorPlacements::CompiledScales()};
        return Out;
    }();
    GDoorPlacementsBuilt.store(true, std::memory_order_release);
    return Made;
}

} // namespace

std::string ZorvDoorPlacements::FWallRow::ToString() const
{
    return fmt::format("FWallRow {{ Name = {}, X = {}, Y = {}, Z = {}, Yaw = {}, bMirrored = {} }}", Name, X, Y, Z, Yaw,
                       bMirrored);
}

std::string ZorvDoorPlacements::FNearest::ToString() const
{
    return fmt::format("FNearest {{ bFound = {}, Location = {}, Yaw = {}, bMirrored = {} }}", bFound,
                       Location ? Location->ToString() : std::string("null"), FormatFixed(Yaw, 2), bMirrored);
}

std::string ZorvDoorPlacements::FWallPlacement::ToString() const
{
    return fmt::format("FWallPlacement {{ Name = {}, Class = {}, X = {}, Y = {}, Z = {}, Yaw = {}, Sx = {}, Sy = {}, "
                       "Sz = {} }}",
                       Name, Class, X, Y, Z, Yaw, Sx, Sy, Sz);
}

bool ZorvDoorPlacements::FWalls::FCursor::Advance()
{
    if (bDone) return false;
    const FTable& Rows = Table != nullptr ? *Table : ZorvDoorPlacements::Table();
    ++Index;
    const size_t I = size_t(Index);
    if (I >= Rows.Rows.size())
    {
        bDone = true;
        return false;
    }
    if (I >= Rows.Classes.size() || 3 * I + 2 >= Rows.Scales.size())
    {
        bDone = true;
        throw std::out_of_range(fmt::format("ZorvDoorPlacements.Walls: row {} has no {} in its column", I,
                                            I >= Rows.Classes.size() ? "class" : "scales"));
    }
    const FWallRow& Row = Rows.Rows[I];
    Element = FWallPlacement{Row.Name,        Rows.Classes[I],       Row.X, Row.Y, Row.Z, Row.Yaw, Rows.Scales[3 * I],
                             Rows.Scales[3 * I + 1], Rows.Scales[3 * I + 2]};
    return true;
}

const ZorvDoorPlacements::FTable& ZorvDoorPlacements::Table() { return BuiltDoorTable().Table; }

bool ZorvDoorPlacements::IsBuilt() { return GDoorPlacementsBuilt.load(std::memory_order_acquire); }

ZorvDoorPlacements::FNearest ZorvDoorPlacements::Nearest(std::string_view Name, const FVector& Point)
{
    return NearestIn(Rows(), Name, Point);
}

ZorvDoorPlacements::FNearest ZorvDoorPlacements::NearestIn(std::span<const FWallRow> Rows, std::string_view Name,
                                                          const FVector& Point)
{
    FNearest Best;
    float BestDistance = DoorFarthest;
    for (const FWallRow& Row : Rows)
    {
        if (!FCaseFoldEqual{}(Row.Name, Name)) continue;
        const float DX = Row.X - Point.X;
        const float DY = Row.Y - Point.Y;
        const float DZ = Row.Z - Point.Z;
        const float Distance = (DX * DX + DY * DY) + DZ * DZ;
        if (!(Distance < BestDistance)) continue;
        BestDistance = Distance;
        Best = FNearest{true, FVector{Row.X, Row.Y, Row.Z}, Row.Yaw, Row.bMirrored};
    }
    return Best;
}

float ZorvDoorPlacements::SideOf(bool bMirrored, float WallYaw, float Heading)
{
    return SideOf(bMirrored, WallYaw, Heading, DoorNormalOffset());
}

float ZorvDoorPlacements::SideOf(bool bMirrored, float WallYaw, float Heading, float Offset)
{
    const float A = (Heading * DoorSidePi) / 180.0f;
    const float B = ((Offset + WallYaw) * DoorSidePi) / 180.0f;
    const float C = std::cos(A - B);
    // A cosine that is not a number counts as negative.
    const float Side = C >= 0.0f ? 1.0f : -1.0f;
    return bMirrored ? -Side : Side;
}

float ZorvDoorPlacements::DoorNormalOffset() { return BuiltDoorTable().Offset; }

} // namespace vorel
