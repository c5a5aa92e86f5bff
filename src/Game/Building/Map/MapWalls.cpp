// minimal: subsystem 22 (map wall and door placement tables).

#include "Game/Building/Map/MapWalls.h"

#include "Core/TransparentStringHash.h"
#include "Game/Building/BuildingActor.h"

namespace vorel
{

bool ZorvMapWalls::IsBuildingWall(std::string_view ObjectPath)
{
    const size_t Dot = ObjectPath.find_last_of(".:");
    const std::string_view Name = Dot == std::string_view::npos ? ObjectPath : ObjectPath.substr(Dot + 1);
    if (Name.size() < 3 || !FCaseFoldEqual{}(Name.substr(0, 3), "PBW")) return false;
    return ABuildingActor::BuildingTypeFromClassPath(Name) == EZorvBuildingType::Wall;
}

} // namespace vorel
