#include "Channels/Actor/ActorChannel.h"

#include "Channels/Actor/ActorChannelWriters.h"
#include "Channels/Actor/ComponentBlock.h"
#include "Core/ErederIzuravi.h"
#include "Core/Log.h"
#include "Core/NetDebugLog.h"
#include "Net/ClassNetCache.h"
#include "Net/NetConnection.h"
#include "Net/NetGuidCache.h"
#include "Net/PackageMapClient.h"
#include "Replication/CustomDeltaFields.h"
#include "Replication/NativeClassNetCache.h"
#include "Replication/ReplicatedClass.h"

#include <fmt/format.h>

#include <cstdint>

namespace vorel
{

namespace
{
using namespace ActorChannelWriters;

// What a class's custom-delta writer reaches of the channel: the client's
// bases and the field frames of the actor's class chain.
class FActorChannelDeltaSink final : public FCustomDeltaSink
{
public:
    FActorChannelDeltaSink(UActorChannel& InChannel, const AActor& InActor, FRepWriter& InWriter)
        : Channel(InChannel), Actor(InActor), Writer(InWriter)
    {
    }

    FNetFastTArrayBaseState& BaseStateFor(std::string_view FieldName) override
    {
        return Channel.BaseStateFor(FieldName);
    }
    bool WriteField(std::string_view FieldName, FCustomDeltaFieldWriter FieldWriter) override
    {
        // The chain is looked up per field: most writes find the client up
        // to date before they get here.
        return Channel.WriteCustomDeltaField(Writer, NativeClassNetCache::Get(NetCacheFactsOf(Actor)), FieldName,
                                             FieldWriter);
    }

private:
    UActorChannel& Channel;
    const AActor& Actor;
    FRepWriter& Writer;
};

} // namespace

void UActorChannel::ReceivedNak(int32_t PacketId)
{
    UChannel::ReceivedNak(PacketId);
    const FSentChanges* Entry = FindSentChanges(PacketId);
    if (Entry == nullptr) return;
    // The next comparison finds these changed and sends their current values.
    for (const std::string* Name : Entry->Names) ForgetSent(*Name);
    // A client decides which packets count as lost, so the line is within the
    // peer-line budget.
    if (Log::WantsPeerLine())
    {
        std::string Names;
        for (const std::string* Name : Entry->Names)
        {
            if (!Names.empty()) Names += ", ";
            Names += *Name;
        }
        Log::Line(fmt::format("UActorChannel.ReceivedNak: ChIndex={} packet {} was lost, re-dirtying [{}]", ChIndex,
                              PacketId, Names));
    }
    SentChanges.Remove(PacketId);
}

bool UActorChannel::SendDestructionInfo(AActor& Target)
{
    if (Connection == nullptr || Closing) return false;
    UPackageMapClient* PackageMap = PackageMapOf(Connection);
    FNetGUIDCache* Cache = PackageMap != nullptr ? PackageMap->GetGuidCache() : nullptr;
    const FNetworkGUID Guid = Cache != nullptr ? Cache->GetOrAssignNetGUID(&Target) : FNetworkGUID();
    const std::string_view ClassName = ServerClassName(&Target);
    if (Guid.Value == 0 || Guid.Value == 1)
    {
        Log::Format("UActorChannel.SendDestructionInfo: {} '{}' has no usable NetGUID - the client was never told "
                    "about it, so there is nothing to destroy.",
                    ClassName, Target.Name.ToString());
        return false;
    }
    FOutBunch Bunch(*this, true);
    Bunch.bReliable = true;
    Bunch.CloseReason = EChannelCloseReason::Destroyed;
    if (Bunch.IsError) return false;
    PackageMap->SerializeObject(Bunch, &Target);
    Log::Format("UActorChannel.SendDestructionInfo: ChIndex={} destroys {} '{}' by guid {} ({} bits, no channel was "
                "open for it)",
                ChIndex, ClassName, Target.Name.ToString(), Guid.Value, Bunch.GetNumBits());
    if (!CanSendServerBunch(Bunch)) return false;
    return SendBunch(Bunch, false).First != -1;
}

FNetFastTArrayBaseState& UActorChannel::BaseStateFor(std::string_view FieldName)
{
    if (!FastArrayBaseStates) FastArrayBaseStates = std::make_unique<FFastArrayBaseStates>();
    auto It = FastArrayBaseStates->find(FieldName);
    if (It == FastArrayBaseStates->end())
        It = FastArrayBaseStates->emplace(std::string(FieldName), FNetFastTArrayBaseState{}).first;
    return It->second;
}

void UActorChannel::CommitFastArrayBaseStates(int32_t PacketId)
{
    // The committed bases may change now: rows that remember what they read
    // of them read them again at their next look.
    if (BoundBlocks != nullptr && BoundBlocks->bWatchesBaseStates)
        for (const FComponentBlockSet::FSlot& Slot : BoundBlocks->Slots)
            if (Slot.Row->BaseStatesCommitted != nullptr) Slot.Row->BaseStatesCommitted(BlockState + Slot.Offset);
    if (FastArrayBaseStates)
    {
        for (auto& Entry : *FastArrayBaseStates)
        {
            if (PacketId == -1)
                Entry.second.DropPending();
            else
                Entry.second.Commit();
        }
    }
    if (const FCustomDeltaFields* Fields = BoundClass != nullptr ? BoundClass->CustomDelta : nullptr;
        Fields != nullptr && Fields->Committed != nullptr)
        Fields->Committed(BlockState + BoundBlocks->CustomDeltaOffset, PacketId != -1);
    if (PacketId == -1)
    {
        const AActor* Bound = Actor.Get();
        Log::Format("\aUActorChannel: a custom-delta bunch for {} on ChIndex={} was NOT sent - the fast-array base "
                    "states were rolled back so the next pass resends them.",
                    Bound != nullptr ? Bound->Name.ToString() : std::string(), ChIndex);
    }
}

bool UActorChannel::WriteCustomDeltaProperties(FRepWriter& Writer)
{
    if (Connection == nullptr) return false;
    AActor* Bound = Actor.Get();
    const FCustomDeltaFields* Fields = BoundClass != nullptr ? BoundClass->CustomDelta : nullptr;
    if (Bound == nullptr || Fields == nullptr) return false;
    FActorChannelDeltaSink Sink(*this, *Bound, Writer);
    return Fields->Write(Sink, *Bound, BlockState + BoundBlocks->CustomDeltaOffset);
}

bool UActorChannel::ReplicateCustomDeltaUpdate()
{
    AActor* Bound = Actor.Get();
    // Only a few classes carry custom-delta fields; the rest pay one load.
    if (Bound == nullptr || BoundClass == nullptr || BoundClass->CustomDelta == nullptr) return false;
    UPackageMapClient* PackageMap = PackageMapOf(Connection);
    FPayload Payload(PackageMap, 256);
    if (!WriteCustomDeltaProperties(Payload.Writer)) return false;
    FOutBunch Bunch(*this, false);
    Bunch.bReliable = true;
    Bunch.WriteBit(false);
    Bunch.WriteBit(true);
    Bunch.WriteIntPacked(Payload.NumBits());
    AppendBits(Bunch, Payload.Bits);
    if (RepLogOn())
        Log::Format("ReplicateCustomDeltaUpdate: {} ChIndex={} numPayloadBits={} payloadHex={}", ServerClassName(Bound),
                    ChIndex, Payload.NumBits(), Payload.Hex());
    FPacketIdRange PacketIds;
    if (CanSendServerBunch(Bunch)) PacketIds = SendBunch(Bunch, false);
    CommitFastArrayBaseStates(PacketIds.First);
    return true;
}

} // namespace vorel
