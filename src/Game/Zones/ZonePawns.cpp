#include "Game/Zones/ZonePawns.h"

#include "GameModes/ClientCalls.h"
#include "Net/NetConnection.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"

namespace vorel::ZonePawns
{

void Collect(UWorld& World, std::vector<APawn*>& Out)
{
    Out.clear();
    if (!World.NetDriver) return;
    for (const UNetConnection* Connection : World.NetDriver->GetClientConnections())
    {
        const APlayerController* Controller = Connection != nullptr ? Connection->PlayerController.Get() : nullptr;
        if (APawn* Pawn = Controller != nullptr ? Controller->Pawn.Get() : nullptr) Out.push_back(Pawn);
    }
}

bool IsPlaced(const APawn& Pawn) { return !Pawn.bActorIsBeingDestroyed && Pawn.bHasLocation; }

UZorvAbilitySystemComponent* AbilitiesOf(const APawn& Pawn)
{
    const APlayerState* PlayerState = Pawn.PlayerState.Get();
    return PlayerState != nullptr ? PlayerState->AbilitySystemComponent : nullptr;
}

std::string NameOf(const UObject& Object) { return Object.Name.ToString(); }

UChannel* ChannelOf(const UNetConnection& Connection, const AActor& Actor)
{
    return ZorvClientCalls::ChannelFor(Connection, &Actor);
}

} // namespace vorel::ZonePawns
