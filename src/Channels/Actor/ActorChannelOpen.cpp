#include "Channels/Actor/ActorChannel.h"

namespace vorel
{

bool UActorChannel::ReplicateActor() { return ReplicateActorCore(); }

bool UActorChannel::ReplicateActorCore()
{
    if (GetActor() == nullptr || Connection == nullptr) return false;
    return false;
}

} // namespace vorel
