#include "Channels/Actor/ActorChannel.h"

#include "Channels/Actor/ActorChannelSettings.h"
#include "Channels/Actor/ActorChannelWriters.h"
#include "Core/ErederIzuravi.h"
#include "Core/Log.h"
#include "Core/NetDebugLog.h"
#include "Game/Creative/MinigamePlayer.h"
#include "Game/Creative/ZorvMinigame.h"
#include "Game/Items/ZorvInventory.h"
#include "GameModes/GameState.h"
#include "GameModes/ZorvPropertyOverrideReplShared.h"
#include "GameModes/ZorvSpecialActorReplicationInfo.h"
#include "GameModes/ZorvVolumeManager.h"
#include "Net/ClassNetCache.h"
#include "Net/NetConnection.h"
#include "Net/NetGuidCache.h"
#include "Net/PackageMapClient.h"
#include "Replication/FastArrayItemWriters.h"
#include "Replication/FastArraySerializerWriter.h"
#include "Replication/GameMemberInfo.h"
#include "Replication/NativeClassNetCache.h"
#include "World/Controller.h"
#include "World/Pawn.h"

#include <fmt/format.h>

#include <cstdint>
#include <typeinfo>

namespace vorel
{

// The classes that carry custom-delta fields, by exact class: a subclass
// carries none of its parent's.
enum class ECustomDeltaOwner : uint8_t
{
    None,
    Inventory,
    SpecialActors,
    PropertyOverrides,
    Minigame,
    VolumeManager,
    GameState,
    // Not asked yet (the channel's remembered answer only).
    Unknown = 0xFF,
};

namespace
{
using namespace ActorChannelWriters;

ECustomDeltaOwner CustomDeltaOwnerOf(const AActor& Actor)
{
    const std::type_info& Type = typeid(Actor);
    if (Type == typeid(AZorvInventory)) return ECustomDeltaOwner::Inventory;
    if (Type == typeid(AGameState)) return ECustomDeltaOwner::GameState;
    if (Type == typeid(AZorvSpecialActorReplicationInfo)) return ECustomDeltaOwner::SpecialActors;
    if (Type == typeid(AZorvPropertyOverrideReplShared)) return ECustomDeltaOwner::PropertyOverrides;
    if (Type == typeid(AZorvVolumeManager)) return ECustomDeltaOwner::VolumeManager;
    if (Type == typeid(AZorvMinigame)) return ECustomDeltaOwner::Minigame;
    return ECustomDeltaOwner::None;
}

} // namespace

// The bound actor's class never changes, and a failed exact-type test
// compares type names: asked once per channel.
ECustomDeltaOwner UActorChannel::BoundCustomDeltaOwnerOf(const AActor& Bound)
{
    if (BoundCustomDeltaOwner == ECustomDeltaOwner::Unknown) BoundCustomDeltaOwner = CustomDeltaOwnerOf(Bound);
    return BoundCustomDeltaOwner;
}

void UActorChannel::ReceivedNak(int32_t PacketId)
{
    UChannel::ReceivedNak(PacketId);
    const FSentChanges* Entry = FindSentChanges(PacketId);
    if (Entry == nullptr) return;
    // The next comparison finds these changed and sends their current values.
    for (const std::string* Name : Entry->Names) ActorShadow.Remove(*Name);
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
    auto It = FastArrayBaseStates.find(FieldName);
    if (It == FastArrayBaseStates.end())
        It = FastArrayBaseStates.emplace(std::string(FieldName), FNetFastTArrayBaseState{}).first;
    return It->second;
}

void UActorChannel::CommitFastArrayBaseStates(int32_t PacketId)
{
    // The committed bases may change now: what the ability-system block
    // remembers of them is read again at its next look.
    if (AbilityLook)
        for (FAbilityLook::FBase& Look : AbilityLook->Bases) Look.bFresh = false;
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
    const ECustomDeltaOwner Owner = BoundCustomDeltaOwnerOf(*Bound);
    if (Owner == ECustomDeltaOwner::None) return false;

    // One fast array as one field, against what this client holds of it.
    const auto WriteArray = [&](std::string_view FieldName, const auto& Array, auto Plain, auto Delta) {
        FNetFastTArrayBaseState& Base = BaseStateFor(FieldName);
        // The client holds the array's key, so the delta would be empty: the
        // usual case of an always-tried field, decided before the class's
        // chain is looked up and a field writer is taken.
        if (Base.WasSent() && Base.ArrayReplicationKey == Array.ArrayReplicationKey) return false;
        return WriteCustomDeltaField(Writer, NativeClassNetCache::Get(NetCacheFactsOf(*Bound)), FieldName,
                                     [&](FRepWriter& Field) {
                                         return FFastArraySerializerWriter::WriteDelta(Field, Array, Base, Plain,
                                                                                       Delta);
                                     });
    };

    switch (Owner)
    {
    case ECustomDeltaOwner::Inventory:
        return WriteArray("Inventory", static_cast<AZorvInventory&>(*Bound).Inventory,
                          &FFastArrayItemWriters::WriteItemEntry, &FFastArrayItemWriters::WriteItemEntryDeltaStruct);
    case ECustomDeltaOwner::SpecialActors:
    {
        const auto& List = static_cast<AZorvSpecialActorReplicationInfo&>(*Bound).SpecialActorRepList;
        if (List.Items.empty()) return false;
        // The items have no plain form. The world's setting decides; the
        // process setting is what the delta writer reads, so either one at
        // "0" keeps the list from being written in a form it cannot take.
        if (!FFastArraySerializerWriter::UseDeltaStruct(Bound->WorldOptions()) ||
            !FFastArraySerializerWriter::UseDeltaStruct())
        {
            if (!bDeltaStructWarningLogged)
            {
                bDeltaStructWarningLogged = true;
                Log::Line("WriteCustomDeltaProperties: FASTARRAY_DELTA_STRUCT=0, so the special-actor map icons cannot "
                          "be sent (no plain-format writer). No icons this session.");
            }
            return false;
        }
        return WriteArray("SpecialActorRepList", List, &FFastArrayItemWriters::WriteSpecialActorPlain,
                          &FFastArrayItemWriters::WriteSpecialActorDeltaStruct);
    }
    case ECustomDeltaOwner::PropertyOverrides:
    {
        // An array that never changed has nothing any client needs.
        const auto& Overrides = static_cast<AZorvPropertyOverrideReplShared&>(*Bound).ReplOverrides;
        if (Overrides.ArrayReplicationKey == 0) return false;
        return WriteArray("ReplOverrides", Overrides, &FFastArrayItemWriters::WritePropertyOverridePlain,
                          &FFastArrayItemWriters::WritePropertyOverrideDeltaStruct);
    }
    case ECustomDeltaOwner::Minigame:
    {
        const auto& Players = static_cast<AZorvMinigame&>(*Bound).PlayerArray;
        if (Players.ArrayReplicationKey == 0) return false;
        return WriteArray("PlayerArray", Players, &FFastArrayItemWriters::WriteMinigamePlayerPlain, nullptr);
    }
    case ECustomDeltaOwner::VolumeManager:
    {
        const auto& Players = static_cast<AZorvVolumeManager&>(*Bound).VolumeActivePlayers;
        if (Players.ArrayReplicationKey == 0) return false;
        return WriteArray("VolumeActivePlayers", Players, &FFastArrayItemWriters::WriteVolumePlayerPlain,
                          &FFastArrayItemWriters::WriteVolumePlayerDeltaStruct);
    }
    case ECustomDeltaOwner::GameState:
        break;
    case ECustomDeltaOwner::None:
    case ECustomDeltaOwner::Unknown:
        return false;
    }

    auto& GameState = static_cast<AGameState&>(*Bound);
    bool bWritten = false;
    if (!GameState.GameMemberInfoArray.Items.empty())
        bWritten = WriteArray("GameMemberInfoArray", GameState.GameMemberInfoArray,
                              &FFastArrayItemWriters::WriteGameMemberInfo, nullptr);
    UObject* Playlist = GameState.CurrentPlaylistInfo.BasePlaylist;
    if (Playlist != nullptr && Playlist != SentPlaylist &&
        Bound->WorldOptions()[ActorChannelSettings::PlaylistCustomDelta])
    {
        const FClassNetCache& Cache = NativeClassNetCache::Get(NetCacheFactsOf(*Bound));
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
    // Only a few classes carry custom-delta fields; the rest pay one load.
    if (Bound == nullptr || BoundCustomDeltaOwnerOf(*Bound) == ECustomDeltaOwner::None) return false;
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
