#include "Data/DoorPlacements.h"

#include "Core/ErederIzuravi.h"
#include "Data/DataSettings.h"
#include "Core/NumberText.h"
#include "Core/TransparentStringHash.h"

#include <fmt/format.h>

#include <cmath>
#include <numbers>

namespace vorel
{

std::string ZorvDoorPlacements::FNearest::ToString() const
{
    return fmt::format("FNearest {{ bFound = {}, Location = {}, Yaw = {}, bMirrored = {} }}", bFound,
                       Location.ToString(), FormatFixed(Yaw, 2), bMirrored);
}

std::span<const ZorvDoorPlacements::FWallRow> ZorvDoorPlacements::Rows()
{
    return {};
}

ZorvDoorPlacements::FNearest ZorvDoorPlacements::Nearest(std::string_view Name, const FVector& Point)
{
    FNearest Best;
    float BestDistance = 0.0f;
    for (const FWallRow& Row : Rows())
    {
        if (!FCaseFoldEqual{}(Row.Name, Name)) continue;
        const FVector Location{Row.X, Row.Y, Row.Z};
        const float Distance = FVector::DistSquared(Location, Point);
        if (Best.bFound && !(Distance < BestDistance)) continue;
        Best = FNearest{true, Location, Row.Yaw, Row.bMirrored};
        BestDistance = Distance;
    }
    return Best;
}

float ZorvDoorPlacements::SideOf(bool bMirrored, float WallYaw, float Heading)
{
    const float Degrees = Heading - (WallYaw + DoorNormalOffset());
    const float Side = std::cos(Degrees * (std::numbers::pi_v<float> / 180.0f)) >= 0.0f ? 1.0f : -1.0f;
    return bMirrored ? -Side : Side;
}

float ZorvDoorPlacements::DoorNormalOffset()
{
    static const float Offset = ZIvorevIzozuzo::Options()[DataSettings::DoorWallNormalOffset];
    return Offset;
}

} // namespace vorel
