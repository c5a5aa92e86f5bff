// stand-in: subsystem 13 (loot and world loot sources)

#include "Game/Building/BuildingActor.h"
#include "Game/Loot/LootTicks.h"
#include "World/World.h"

#include <stdexcept>
#include <string>

namespace vorel
{

AActor* ZorvHydrants::StandInFor(UWorld& World, std::string_view Path)
{
    ABuildingActor* Proxy = World.MapActorRegistry.GetOrCreate<ABuildingActor>(Path);
    if (Proxy == nullptr)
        throw std::runtime_error("UMapActorRegistry: '" + std::string(Path) + "' is registered with another class");
    return Proxy;
}

} // namespace vorel
