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

std::string ZorvMapProps::FMapProp::Build(std::string_view Level) const
{
    const size_t Slash = Package.rfind('/');
    const std::string_view Short = Slash == std::string::npos ? std::string_view(Package)
                                                             : std::string_view(Package).substr(Slash + 1);
    std::string Path(Level);
    Path += '.';
    Path += Short;
    Path += ":PersistentLevel.";
    Path += Name;
    return Path;
}

std::optional<std::string> ZorvMapProps::FMapProp::PathFor(const UNetConnection*) const
{
    return std::nullopt;
}

std::vector<ZorvMapProps::FMapProp> ZorvMapProps::Along(const FVector&, const FVector&,
                                                         std::vector<std::pair<FMapProp, float>>& Near, float)
{
    Near.clear();
    return {};
}

float ZorvMapProps::PropMargin()
{
    return ZIvorevIzozuzo::Options()[BuildingSettings::ShockwavePropMargin];
}

} // namespace vorel
