// stand-in: subsystem 9 (building, map structures and traps)

#include "Game/Building/MapProps.h"

#include "Core/ErederIzuravi.h"
#include "Game/Building/BuildingSettings.h"
#include "Net/NetConnection.h"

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

std::string ZorvMapProps::FMapProp::Build(std::string_view Level) const
{
    const size_t Slash = Package.rfind('/');
    const std::string_view ShortName =
        Slash == std::string::npos ? std::string_view(Package) : std::string_view(Package).substr(Slash + 1);
    std::string Path;
    Path.reserve(Level.size() + ShortName.size() + Name.size() + 18);
    Path.append(Level).append(".").append(ShortName).append(":PersistentLevel.").append(Name);
    return Path;
}

std::optional<std::string> ZorvMapProps::FMapProp::PathFor(const UNetConnection& Connection) const
{
    if (const auto Instance = Connection.LatestLevelInstanceByFile.find(Package);
        Instance != Connection.LatestLevelInstanceByFile.end())
        return Build(Instance->second);
    if (Connection.VisibleLevelNames.contains(Package)) return Build(Package);
    return std::nullopt;
}

} // namespace vorel
