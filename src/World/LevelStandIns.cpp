#include "World/LevelStandIns.h"

#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <typeinfo>

namespace vorel
{

bool LevelStandIns::ClientHasLevel(const UWorld& World, const AActor* Viewer, std::optional<std::string_view> LevelPath)
{
    if (Viewer == nullptr || typeid(*Viewer) != typeid(APlayerController) || !LevelPath) return false;
    const size_t Dot = LevelPath->find('.');
    if (Dot == std::string_view::npos || Dot == 0) return false;
    const std::string_view Package = LevelPath->substr(0, Dot);
    if (!World.NetDriver) return false;
    for (const UNetConnection* Connection : World.NetDriver->GetClientConnections())
        if (Connection->PlayerController.Get() == Viewer) return Connection->VisibleLevelNames.contains(Package);
    return false;
}

std::optional<std::string> LevelStandIns::LoadedPath(const UNetDriver& Driver, std::string_view LevelPath,
                                                     std::string_view ObjectName)
{
    const size_t Slash = LevelPath.rfind('/');
    const std::string_view ShortName = Slash == std::string_view::npos ? LevelPath : LevelPath.substr(Slash + 1);
    const std::string Level(LevelPath);
    for (const UNetConnection* Connection : Driver.GetClientConnections())
    {
        if (const auto Instance = Connection->LatestLevelInstanceByFile.find(Level);
            Instance != Connection->LatestLevelInstanceByFile.end())
            return Instance->second + "." + std::string(ShortName) + ":PersistentLevel." + std::string(ObjectName);
        if (Connection->VisibleLevelNames.contains(Level))
            return Level + "." + std::string(ShortName) + ":PersistentLevel." + std::string(ObjectName);
    }
    return std::nullopt;
}

} // namespace vorel
