#include "Game/Zones/LevelBoundActor.h"
#include "Game/Zones/LevelBoundDoubles.h"

#include "Net/IpNetDriver.h"
#include "World/Actor.h"
#include "World/LevelStandIns.h"
#include "World/World.h"

namespace vorel
{

bool IsLevelBoundRelevant(const AActor& Self, const UWorld* World, const std::optional<std::string>& LevelPath,
                          const AActor* Viewer)
{
    const UWorld* Owner = World != nullptr ? World : Self.GetWorld();
    if (Owner == nullptr) return false;
    return LevelStandIns::ClientHasLevel(*Owner, Viewer,
                                         LevelPath ? std::optional<std::string_view>(*LevelPath) : std::nullopt);
}

void ReplicateLevelBound(UWorld& World, AActor& Actor)
{
    if (!World.NetDriver || World.NetDriver->GetNetworkObjects().Contains(&Actor)) return;
    if (!Actor.bReplicates) Actor.SetReplicates(true);
    World.NetDriver->AddNetworkActor(Actor);
}

} // namespace vorel
