#include "Channels/Actor/ActorChannel.h"

#include "Channels/Actor/ActorChannelWriters.h"
#include "Channels/Actor/ComponentNameSets.h"
#include "Core/Log.h"
#include "Data/GameplayTags.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/BuildingTrap.h"
#include "Game/Creative/CreativeDevices.h"
#include "Game/Creative/CreativeMessages.h"
#include "Game/Creative/CreativeOptions.h"
#include "Game/Creative/ZorvActorOptionsComponent.h"
#include "Game/Creative/ZorvGameplayMessageComponent.h"
#include "Game/Creative/ZorvMinigame.h"
#include "Game/Creative/ZorvMinigameComponents.h"
#include "Net/NetConnection.h"
#include "Net/NetDriver.h"
#include "Replication/RepLayout.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>

namespace vorel
{

namespace
{
using namespace ActorChannelWriters;

void CreativeBlockWriteUInt16(FBitWriter& Writer, uint16_t Value)
{
    const uint8_t Bytes[2] = {uint8_t(Value), uint8_t(Value >> 8)};
    Writer.Serialize(static_cast<const void*>(Bytes), 2);
}

void CreativeBlockWriteUInt64(FBitWriter& Writer, uint64_t Value)
{
    uint8_t Bytes[8];
    for (int Index = 0; Index < 8; ++Index) Bytes[Index] = uint8_t(Value >> (8 * Index));
    Writer.Serialize(static_cast<const void*>(Bytes), 8);
}

void CreativeBlockWriteInt(FBitWriter& Writer, uint32_t Value, uint32_t Max)
{
    Writer.SerializeInt(Value, Max);
}

bool CreativeBlockIsBuildingActor(const AActor* Actor) { return dynamic_cast<const ABuildingActor*>(Actor) != nullptr; }

// The actor's world, else the world of the connection's driver.
UWorld* CreativeBlockWorldOf(const AActor& Actor, const UNetConnection& Connection)
{
    if (UWorld* World = Actor.GetWorld()) return World;
    const auto* Driver = dynamic_cast<const UNetDriver*>(Connection.Driver);
    return Driver != nullptr ? Driver->World : nullptr;
}

// Whether the connection has a channel, in any state, for the object.
UChannel* CreativeBlockChannelFor(UNetConnection& Connection, const UObject& Object)
{
    const auto Found = Connection.ActorChannels.find(TWeakObjectPtr<UObject>(&Object));
    return Found != Connection.ActorChannels.end() ? Found->second : nullptr;
}

// The net indices of the channel names that have a gameplay tag, in order.
void CreativeBlockChannelTags(const UZorvGameplayMessageComponent& Component, std::vector<int32_t>& Out)
{
    Out.clear();
    for (const std::string& Name : Component.ChannelNames)
        if (const std::optional<int32_t> Index = ZorvGameplayTags::IndexOf(Name)) Out.push_back(*Index);
}
} // namespace

// ---- Hand-made payloads --------------------------------------------------------------------

void UActorChannel::WriteOptionIdsPayload(FRepWriter& Writer, std::span<const uint64_t> Ids, UObject* Device)
{
    FBitWriter& Bits = Writer.Bits;
    Bits.WriteBit(false);
    // The option id array: its count, then each id after its position from 1.
    Bits.WriteIntPacked(3);
    CreativeBlockWriteUInt16(Bits, uint16_t(Ids.size()));
    for (size_t Index = 0; Index < Ids.size(); ++Index)
    {
        Bits.WriteIntPacked(uint32_t(Index + 1));
        CreativeBlockWriteUInt64(Bits, Ids[Index]);
    }
    Bits.WriteIntPacked(0);
    Bits.WriteIntPacked(4);
    CreativeBlockWriteInt(Bits, 1, 4);
    Bits.WriteIntPacked(5);
    Writer.WriteObject(Device);
    Bits.WriteIntPacked(0);
}

void UActorChannel::WriteMessageChannelsPayload(FBitWriter& Writer, std::span<const int32_t> TagNetIndices)
{
    Writer.WriteBit(false);
    Writer.WriteIntPacked(3);
    Writer.WriteBit(TagNetIndices.empty());
    if (!TagNetIndices.empty())
    {
        const size_t Count = std::min<size_t>(TagNetIndices.size(), 127);
        CreativeBlockWriteInt(Writer, uint32_t(Count), 128);
        for (size_t Index = 0; Index < Count; ++Index)
            CreativeBlockWriteInt(Writer, uint32_t(TagNetIndices[Index]), 16384);
    }
    Writer.WriteIntPacked(0);
}

bool UActorChannel::SendHandMadeComponentBlock(UObject& Component, const FBitWriter& Payload)
{
    if (Connection == nullptr || Closing) return false;
    FOutBunch Bunch(*this, false);
    Bunch.bReliable = true;
    FRepWriter BunchWriter(Bunch, PackageMapOf(Connection));
    WriteContentBlockHeader(&Component, BunchWriter, true);
    Bunch.WriteIntPacked(uint32_t(Payload.GetNumBits()));
    AppendBits(Bunch, Payload);
    if (!CanSendServerBunch(Bunch)) return false;
    return SendBunch(Bunch, false).First != -1;
}

bool UActorChannel::SendOptionIds(UObject& Component, AActor& Device, std::span<const uint64_t> Ids)
{
    if (Connection == nullptr || Closing) return false;
    FPayload Payload(PackageMapOf(Connection), 256);
    WriteOptionIdsPayload(Payload.Writer, Ids, &Device);
    return SendHandMadeComponentBlock(Component, Payload.Bits);
}

// ---- Options -------------------------------------------------------------------------------

bool UActorChannel::ReplicateOptionsComponent()
{
    if (!ZorvCreativeOptions::AnyInProcess()) return false;
    AActor* Bound = Actor.Get();
    if (Connection == nullptr || Bound == nullptr) return false;
    if (!CreativeBlockIsBuildingActor(Bound) && typeid(*Bound) != typeid(AZorvMinigameSettingsBuilding)) return false;
    UWorld* World = CreativeBlockWorldOf(*Bound, *Connection);
    if (World == nullptr) return false;
    UZorvActorOptionsComponent* Options = ZorvCreativeOptions::ComponentOf(*World, *Bound);
    if (Options == nullptr) return false;
    // The whole list goes out whenever it differs from what this client was
    // last sent; an unchanged list (also one reset to the same ids) is not
    // sent again.
    auto& State = Blocks.CreativeState();
    if (State.LastSentOptionIds && *State.LastSentOptionIds == Options->OptionIds) return false;
    if (World->TimeSeconds < Options->EarliestSendTime) return false;

    SendOptionIds(*Options, *Bound, Options->OptionIds);
    if (!Log::IsSilenced())
        Log::Format("ReplicateOptionsComponent: ChIndex={} {}.{} {} option id(s) [{:x}]", ChIndex,
                    Bound->Name.ToString(), Options->Name.ToString(), Options->OptionIds.size(),
                    fmt::join(Options->OptionIds, ", "));
    // Remembered whatever the send said, like a committed shadow.
    if (State.LastSentOptionIds)
        *State.LastSentOptionIds = Options->OptionIds;
    else
        State.LastSentOptionIds.emplace(Options->OptionIds);
    return true;
}

// ---- Minigame logic ------------------------------------------------------------------------

bool UActorChannel::ReplicateMinigameComponent()
{
    if (!ZorvCreativeDevices::AnyInProcess()) return false;
    AActor* Bound = Actor.Get();
    if (Connection == nullptr || !CreativeBlockIsBuildingActor(Bound)) return false;
    // Only the actor's own world: a device outside a world has no minigame.
    UWorld* World = Bound->GetWorld();
    if (World == nullptr) return false;
    UZorvMinigameLogicComponent* Logic = ZorvCreativeDevices::ComponentOf(*World, *Bound);
    const FRepLayout* Layout = ComponentBlockNames::Layouts().MinigameLogicComponent;
    if (Logic == nullptr || Layout == nullptr) return false;
    AZorvMinigame* Minigame = Logic->CurrentMinigame.Get();
    if (Minigame == nullptr) return false;
    FRepShadow& Shadow = Blocks.CreativeState().MinigameLogic;
    // Sent once per channel, here or in the opening bunch.
    if (Shadow.Find("CurrentMinigame") != nullptr) return false;
    // The client resolves the reference only through the minigame's channel.
    if (CreativeBlockChannelFor(*Connection, *Minigame) == nullptr) return false;
    return ReplicateComponentBlock(*Logic, *Layout, ComponentBlockNames::Sets().CurrentMinigame, Shadow);
}

void UActorChannel::WriteMinigameComponentOnOpen(FOutBunch& OpeningBunch)
{
    if (!ZorvCreativeDevices::AnyInProcess()) return;
    AActor* Bound = Actor.Get();
    if (Connection == nullptr || !CreativeBlockIsBuildingActor(Bound)) return;
    UWorld* World = CreativeBlockWorldOf(*Bound, *Connection);
    if (World == nullptr) return;
    UZorvMinigameLogicComponent* Logic = ZorvCreativeDevices::ComponentOf(*World, *Bound);
    const FRepLayout* Layout = ComponentBlockNames::Layouts().MinigameLogicComponent;
    if (Logic == nullptr || Layout == nullptr) return;
    AZorvMinigame* Minigame = Logic->CurrentMinigame.Get();
    if (Minigame == nullptr) return;
    // Until the client has the minigame's channel open, the reference would
    // not resolve; the first due update sends the block instead.
    const UChannel* MinigameChannel = CreativeBlockChannelFor(*Connection, *Minigame);
    if (MinigameChannel == nullptr || !MinigameChannel->OpenAcked) return;
    FRepShadow& Shadow = Blocks.CreativeState().MinigameLogic;
    if (!Layout->CompareProperties(*Logic, ComponentBlockNames::Sets().CurrentMinigame, Shadow, BlockChanges)) return;

    UPackageMapClient* PackageMap = PackageMapOf(Connection);
    FPayload Payload(PackageMap, 64);
    Layout->WriteChangedProperties(Payload.Writer, *Logic, BlockChanges);
    FRepWriter BunchWriter(OpeningBunch, PackageMap);
    WriteContentBlockHeader(Logic, BunchWriter, true);
    OpeningBunch.WriteIntPacked(Payload.NumBits());
    AppendBits(OpeningBunch, Payload.Bits);
    FRepLayout::CommitShadowState(BlockChanges, Shadow);
    if (!Log::IsSilenced())
        Log::Format("WriteMinigameComponentOnOpen: ChIndex={} {}.{} rides the opening bunch.", ChIndex,
                    Bound->Name.ToString(), Logic->Name.ToString());
}

// ---- Item spawner --------------------------------------------------------------------------

bool UActorChannel::ReplicateSpawnerComponent()
{
    if (!ZorvCreativeDevices::AnyInProcess()) return false;
    AActor* Bound = Actor.Get();
    if (Connection == nullptr || Bound == nullptr || typeid(*Bound) != typeid(ABuildingTrap)) return false;
    if (static_cast<const ABuildingTrap*>(Bound)->TrapKind != ETrapKind::ItemSpawner) return false;
    UWorld* World = CreativeBlockWorldOf(*Bound, *Connection);
    if (World == nullptr) return false;
    UZorvMinigameSpawnerComponent* Spawner = ZorvCreativeDevices::SpawnerComponentOf(*World, *Bound);
    const FRepLayout* Layout = ComponentBlockNames::Layouts().MinigameSpawnerComponent;
    if (Spawner == nullptr || Layout == nullptr) return false;

    auto& State = Blocks.CreativeState();
    const ZorvCreativeDevices::FSpawnerPreview& Preview = ZorvCreativeDevices::SpawnerPreview(*World);
    const float Now = Connection->Driver != nullptr ? Connection->Driver->Time : 0.0f;
    // A flag, not a start of 0, marks the first look: a start that works out
    // at exactly 0 (no delay at driver time 0) would otherwise move with every
    // look and hold the preview at its first entry for ever.
    if (!State.bSpawnerPreviewStarted)
    {
        State.SpawnerPreviewStart = Now + Preview.Delay;
        State.bSpawnerPreviewStarted = true;
    }
    if (Now < State.SpawnerPreviewStart) return false;

    // One more entry per step since the preview started, never fewer than
    // already shown, at most one more than shown per block, and none before
    // the step after the last one has passed.
    const int32_t Sent = State.SpawnerSentCount;
    const int32_t Count = int32_t(std::min<size_t>(Spawner->ToSpawnList.size(), std::numeric_limits<int32_t>::max()));
    const float Steps = std::trunc((Now - State.SpawnerPreviewStart) / Preview.Step);
    int32_t Cap = Steps + 1.0f >= float(Count) ? Count : int32_t(Steps) + 1;
    Cap = std::max(Cap, Sent);
    Cap = std::min(Cap, Sent + 1);
    if (Now < State.SpawnerNextStepTime && Cap > Sent) Cap = Sent;

    // The component itself stays uncapped: the cap holds for this thread's
    // comparison and write only, so other connections keep their own.
    bool bSent = false;
    {
        FScopedSpawnerVisibleLength Scope(*Spawner, Cap);
        bSent = ReplicateComponentBlock(*Spawner, *Layout, ComponentBlockNames::Sets().Spawner, State.Spawner);
    }
    if (bSent && Cap != Sent)
    {
        State.SpawnerSentCount = Cap;
        State.SpawnerNextStepTime = Now + Preview.Step;
    }
    return bSent;
}

// ---- Message components --------------------------------------------------------------------

bool UActorChannel::ReplicateMessageComponents()
{
    if (!ZorvCreativeMessages::AnyInProcess()) return false;
    AActor* Bound = Actor.Get();
    if (Connection == nullptr || !CreativeBlockIsBuildingActor(Bound)) return false;
    UWorld* World = CreativeBlockWorldOf(*Bound, *Connection);
    if (World == nullptr) return false;
    const std::span<UZorvGameplayMessageComponent* const> Components =
        ZorvCreativeMessages::ComponentsOf(*World, *Bound);
    if (Components.empty()) return false;

    // The tag lists of this pass; reused so that an unchanged component costs
    // no allocation.
    thread_local std::vector<int32_t> Tags;
    auto& LastSent = Blocks.CreativeState().LastSentMessageChannels;
    bool bSentAny = false;
    for (UZorvGameplayMessageComponent* Component : Components)
    {
        if (Component == nullptr) continue;
        CreativeBlockChannelTags(*Component, Tags);
        const auto Found = LastSent.find(TWeakObjectPtr<UObject>(Component));
        std::vector<int32_t>* Remembered = Found != LastSent.end() ? &Found->second : nullptr;
        // Unchanged since last sent; or never sent and nothing to send (the
        // client's default is the empty list).
        if (Remembered != nullptr ? *Remembered == Tags : Tags.empty()) continue;

        FPayload Payload(PackageMapOf(Connection), 64);
        WriteMessageChannelsPayload(Payload.Bits, Tags);
        SendHandMadeComponentBlock(*Component, Payload.Bits);
        if (Remembered != nullptr)
        {
            *Remembered = Tags;
        }
        else
        {
            LastSent.emplace(TWeakObjectPtr<UObject>(Component), Tags);
        }
        if (!Log::IsSilenced())
            Log::Format("ReplicateMessageComponents: ChIndex={} {}.{} channels [{}]", ChIndex, Bound->Name.ToString(),
                        Component->Name.ToString(), fmt::join(Component->ChannelNames, ", "));
        bSentAny = true;
    }
    return bSentAny;
}

} // namespace vorel
