#include "Channels/Actor/ActorChannel.h"

namespace vorel
{

void UActorChannel::ReceivedNak(int32_t PacketId) { UChannel::ReceivedNak(PacketId); }

bool UActorChannel::SendDestructionInfo(AActor&) { return false; }

FNetFastTArrayBaseState& UActorChannel::BaseStateFor(std::string_view FieldName)
{
    auto It = FastArrayBaseStates.find(std::string(FieldName));
    if (It == FastArrayBaseStates.end()) It = FastArrayBaseStates.emplace(std::string(FieldName), FNetFastTArrayBaseState{}).first;
    return It->second;
}

void UActorChannel::CommitFastArrayBaseStates(int32_t PacketId)
{
    for (auto& [Name, State] : FastArrayBaseStates)
    {
        if (PacketId == -1)
            State.DropPending();
        else
            State.Commit();
    }
    if (PacketId != -1 && PendingPlaylist != nullptr) SentPlaylist = PendingPlaylist;
    PendingPlaylist = nullptr;
}

bool UActorChannel::WriteCustomDeltaProperties(FRepWriter&) { return false; }

bool UActorChannel::ReplicateCustomDeltaUpdate() { return false; }

} // namespace vorel
