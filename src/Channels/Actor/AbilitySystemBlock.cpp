#include "Channels/Actor/ActorChannel.h"

namespace vorel
{

bool UActorChannel::ReplicateAbilitySystemComponent(bool) { return false; }

} // namespace vorel
