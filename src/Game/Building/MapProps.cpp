// stand-in: subsystem 9 (building, map structures and traps)

#include "Game/Building/MapProps.h"

#include "Core/ErederIzuravi.h"
#include "Game/Building/BuildingSettings.h"

#include <algorithm>

namespace vorel
{

bool ZorvMapProps::FDestroyedShapes::operator()(int32_t Instance) const
{
    return std::binary_search(Instances.begin(), Instances.end(), Instance);
}

std::optional<ZorvMapProps::FDestroyedShapes> ZorvMapProps::DestroyedShapeFilter(UWorld&, const FVector&,
                                                                                  const FVector&, float)
{
    return std::nullopt;
}

float ZorvMapProps::PropMargin()
{
    return ZIvorevIzozuzo::Options()[BuildingSettings::ShockwavePropMargin];
}

} // namespace vorel
