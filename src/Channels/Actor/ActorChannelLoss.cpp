#include "Channels/Actor/ActorChannel.h"

#include "Channels/Actor/ActorChannelWriters.h"
#include "Core/ErederIzuravi.h"
#include "Core/Log.h"
#include "Core/NetDebugLog.h"
#include "Game/Creative/ZorvMinigame.h"
#include "GameModes/GameState.h"
#include "Net/ClassNetCache.h"
#include "Net/NetConnection.h"
#include "Net/NetGuidCache.h"
#include "Net/PackageMapClient.h"
#include "Replication/FastArrayItemWriters.h"
#include "Replication/FastArraySerializerWriter.h"
#include "Replication/NativeClassNetCache.h"
#include "World/Controller.h"
#include "World/Pawn.h"

#include <fmt/format.h>

#include <typeinfo>

namespace vorel
{

namespace
{
using namespace ActorChannelWriters;

} // namespace

void UActorChannel::ReceivedNak(int32_t PacketId)
{
    UChannel::ReceivedNak(PacketId);
    FSentChanges* Entry = const_cast<FSentChanges*>(FindSentChanges(PacketId));
    if (Entry == nullptr) return;
    Entry->PacketId = -1;
    // The next comparison finds these changed and sends their current values.
    for (const std::string* Name : Entry->Names) ActorShadow.Remove(*Name);
    // A client decides which packets count as lost, so the line is within the
    // peer-line budget.
    if (!Log::WantsPeerLine()) return;
    std::string Names;
    for (const std::string* Name : Entry->Names)
    {
        if (!Names.empty()) Names += ", ";
        Names += *Name;
    }
    Log::Line(fmt::format("UActorChannel.ReceivedNak: ChIndex={} packet {} was lost, re-dirtying [{}]", ChIndex,
                          PacketId, Names));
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
    if (Bunch.IsError) return false;
    return SendBunch(Bunch, false).First != -1;
}

FNetFastTArrayBaseState& UActorChannel::BaseStateFor(std::string_view FieldName)
{
    auto It = FastArrayBaseStates.find(FieldName);
    if (It == FastArrayBaseStates.end())
        It = FastArrayBaseStates.emplace(std::string(FieldName), FNetFastTArrayBaseState{}).first;
    return It->second;
}

void UActorChannel::CommitFastArrayBaseStates(int32_t PacketId)
{
    for (auto& Entry : FastArrayBaseStates)
    {
        if (PacketId == -1)
            Entry.second.DropPending();
        else
            Entry.second.Commit();
    }
    if (PacketId != -1 && PendingPlaylist != nullptr) SentPlaylist = PendingPlaylist;
    PendingPlaylist = nullptr;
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
    if (Bound == nullptr) return false;
    if (typeid(*Bound) == typeid(AZorvMinigame))
    {
        // A minigame that never changed its players has nothing to send.
        auto& Minigame = static_cast<AZorvMinigame&>(*Bound);
        if (Minigame.PlayerArray.ArrayReplicationKey == 0) return false;
        FNetFastTArrayBaseState& Base = BaseStateFor("PlayerArray");
        return WriteCustomDeltaField(Writer, NativeClassNetCache::Get(NetCacheFactsOf(*Bound)), "PlayerArray",
                                     [&](FRepWriter& Field) {
                                         return FFastArraySerializerWriter::WriteDelta(
                                             Field, Minigame.PlayerArray, Base,
                                             &FFastArrayItemWriters::WriteMinigamePlayerPlain);
                                     });
    }
    if (typeid(*Bound) != typeid(AGameState)) return false;

    auto& GameState = static_cast<AGameState&>(*Bound);
    const FClassNetCache& Cache = NativeClassNetCache::Get(NetCacheFactsOf(*Bound));
    bool bWritten = false;
    if (!GameState.GameMemberInfoArray.Items.empty())
    {
        FNetFastTArrayBaseState& Base = BaseStateFor("GameMemberInfoArray");
        bWritten = WriteCustomDeltaField(Writer, Cache, "GameMemberInfoArray", [&](FRepWriter& Field) {
            return FFastArraySerializerWriter::WriteDelta(Field, GameState.GameMemberInfoArray, Base,
                                                          &FFastArrayItemWriters::WriteGameMemberInfo);
        });
    }
    UObject* Playlist = GameState.CurrentPlaylistInfo.BasePlaylist;
    if (Playlist != nullptr && Playlist != SentPlaylist &&
        Bound->WorldOptions().Get("PLAYLIST_CUSTOM_DELTA") != std::optional<std::string>("0"))
    {
        const bool bPlaylist = WriteCustomDeltaField(Writer, Cache, "CurrentPlaylistInfo", [&](FRepWriter& Field) {
            FFastArraySerializerWriter::WritePlaylistPropertyArrayDelta(Field, Playlist);
            return true;
        });
        if (bPlaylist)
        {
            PendingPlaylist = Playlist;
            return true;
        }
    }
    return bWritten;
}

bool UActorChannel::ReplicateCustomDeltaUpdate()
{
    AActor* Bound = Actor.Get();
    // Only these classes carry custom-delta fields; the rest pay one type test.
    if (Bound == nullptr || (typeid(*Bound) != typeid(AGameState) && typeid(*Bound) != typeid(AZorvMinigame)))
        return false;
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
    if (!Bunch.IsError) PacketIds = SendBunch(Bunch, false);
    CommitFastArrayBaseStates(PacketIds.First);
    return true;
}

} // namespace vorel
