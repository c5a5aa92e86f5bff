// Whether the wall of a map door leaf still stands, as the door sweeps ask
// it: a baked prop of the wall's name with its pivot within 32 units of the
// leaf's wall (in X and Y, and in height), destroyed or falling in the
// world's map structures, or made live as a building actor and destroyed.

#include "Core/MapActorRegistry.h"
#include "Core/TransparentStringHash.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/Map/MapStructures.h"
#include "Game/Building/MapProps.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Game/Building/MapDoors.h"
#include "World/World.h"

#include <cmath>
#include <string>

namespace vorel
{

namespace
{

constexpr float MapDoorWallReach = 32.0f;

bool MapDoorWallGone(UWorld& World, std::string_view Name, const FVector& Location)
{
    const ZorvMapStructures& Structures = World.GetSubsystem<ZorvMapStructures>();
    const UNetDriver* Driver = World.NetDriver.get();
    std::string Path;
    for (const ZorvMapProps::FMapProp& Prop : ZorvMapProps::PivotsNear(Location, MapDoorWallReach))
    {
        if (!FCaseFoldEqual{}(Prop.Name, Name) || std::fabs(Prop.Location.Z - Location.Z) > MapDoorWallReach) continue;
        if (Structures.IsGone(Prop.Index)) return true;
        if (Driver == nullptr) continue;
        for (const UNetConnection* Connection : Driver->GetClientConnections())
        {
            if (!Prop.PathFor(Connection, Path)) continue;
            const auto* Actor = dynamic_cast<const ABuildingActor*>(World.MapActorRegistry.Find(Path));
            if (Actor != nullptr && Actor->bDestroyed) return true;
        }
    }
    return false;
}

const ZorvMapDoors::FWallGoneRegistrar MapDoorWallsRegistrar(&MapDoorWallGone);

} // namespace

} // namespace vorel
