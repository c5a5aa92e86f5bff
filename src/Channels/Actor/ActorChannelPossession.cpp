#include "Channels/Actor/ActorChannel.h"

namespace vorel
{

bool UActorChannel::ReplicateEquippedWeapon() { return false; }

void UActorChannel::HandlePossessionRpc(std::string_view) {}

void UActorChannel::SafeRetryClientRestart() {}

} // namespace vorel
