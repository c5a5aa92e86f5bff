#include "Channels/Actor/ActorChannel.h"

#include "Core/ErederIzuravi.h"
#include "World/Actor.h"

namespace vorel
{

FReplicatedPropertySet UActorChannel::GetInitialReplicatedPropertiesCore(const AActor&)
{
    return {"RemoteRole", "Role"};
}

FReplicatedPropertySet UActorChannel::GetInitialReplicatedProperties(const AActor& InActor)
{
    return GetInitialReplicatedPropertiesCore(InActor);
}

FReplicatedPropertySet UActorChannel::DisabledPropertiesFor(const RErederIzuravi&) { return {}; }

bool UActorChannel::EnvAttachPawn(const AActor& InActor) { return InActor.WorldOptions().IsOnOnlyIfOne("BUS_ATTACH_PAWN"); }

} // namespace vorel
