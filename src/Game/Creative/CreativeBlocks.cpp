#include "Game/Creative/CreativeBlocks.h"

#include "Channels/Actor/ActorChannel.h"
#include "Channels/Actor/ActorChannelWriters.h"
#include "Channels/Actor/ComponentBlock.h"
#include "Channels/Actor/PropertyBlockRow.h"
#include "Core/Log.h"
#include "Data/GameplayTags.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/BuildingTrap.h"
#include "Game/Creative/CreativeDevices.h"
#include "Game/Creative/CreativeMessages.h"
#include "Game/Creative/CreativeOptions.h"
#include "Game/Creative/PlaysetLevelStreamComponent.h"
#include "Game/Creative/ZorvActorOptionsComponent.h"
#include "Game/Creative/ZorvGameplayMessageComponent.h"
#include "Game/Creative/ZorvLevelSaveComponent.h"
#include "Game/Creative/ZorvMinigame.h"
#include "Game/Creative/ZorvMinigameComponents.h"
#include "Game/Creative/ZorvVolume.h"
#include "Net/NetConnection.h"
#include "Net/NetDriver.h"
#include "Replication/RepLayout.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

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

void CreativeBlockWriteInt(FBitWriter& Writer, uint32_t Value, uint32_t Max) { Writer.SerializeInt(Value, Max); }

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

const FRepNameSet& CreativeBlockCurrentMinigame()
{
    static const FRepNameSet Names{"CurrentMinigame"};
    return Names;
}

// The devices' block state: few actors are devices, so each row keeps a
// pointer, and what it points to is made the first time a device's
// component is looked at.
template <typename TState>
TState& CreativeBlockStateOf(void* Slot)
{
    std::unique_ptr<TState>& State = *static_cast<std::unique_ptr<TState>*>(Slot);
    if (!State) State = std::make_unique<TState>();
    return *State;
}

template <typename TState>
using TCreativeBlockSlot = TComponentBlockState<std::unique_ptr<TState>>;

bool CreativeBlockIsDevice(const AActor& Actor) { return IsA<ABuildingActor>(Actor); }

// ---- Options -------------------------------------------------------------------------------

// The ids last sent to this client (none until first sent).
using FOptionsState = std::vector<uint64_t>;

bool ReplicateOptionsComponent(UActorChannel& Channel, AActor& Bound, void* Slot)
{
    if (!ZorvCreativeOptions::AnyInProcess()) return false;
    UWorld* World = CreativeBlockWorldOf(Bound, *Channel.Connection);
    if (World == nullptr) return false;
    UZorvActorOptionsComponent* Options = ZorvCreativeOptions::ComponentOf(*World, Bound);
    if (Options == nullptr) return false;
    // The whole list goes out whenever it differs from what this client was
    // last sent; an unchanged list (also one reset to the same ids) is not
    // sent again.
    std::unique_ptr<FOptionsState>& LastSent = *static_cast<std::unique_ptr<FOptionsState>*>(Slot);
    if (LastSent && *LastSent == Options->OptionIds) return false;
    if (World->TimeSeconds < Options->HoldUntil) return false;

    CreativeBlocks::SendOptionIds(Channel, *Options, Bound, Options->OptionIds);
    if (!Log::IsSilenced())
        Log::Format("ReplicateOptionsComponent: ChIndex={} {}.{} {} option id(s) [{:x}]", Channel.ChIndex,
                    Bound.Name.ToString(), Options->Name.ToString(), Options->OptionIds.size(),
                    fmt::join(Options->OptionIds, ", "));
    // Remembered whatever the send said, like a committed shadow.
    if (LastSent)
        *LastSent = Options->OptionIds;
    else
        LastSent = std::make_unique<FOptionsState>(Options->OptionIds);
    return true;
}

constexpr FComponentBlockRow OptionsBlock{
    .Name = "CreativeOptions",
    .Order = 500,
    .Applies = [](const AActor& Actor) {
        return CreativeBlockIsDevice(Actor) || IsExactly<AZorvMinigameSettingsBuilding>(Actor);
    },
    .StateSize = TCreativeBlockSlot<FOptionsState>::Size,
    .StateAlign = TCreativeBlockSlot<FOptionsState>::Align,
    .Construct = &TCreativeBlockSlot<FOptionsState>::Construct,
    .Destroy = &TCreativeBlockSlot<FOptionsState>::Destroy,
    .Replicate = &ReplicateOptionsComponent,
};

// ---- Minigame logic ------------------------------------------------------------------------

// Sent once per channel, in an update or in the opening bunch.
bool ReplicateMinigameComponent(UActorChannel& Channel, AActor& Bound, void* Slot)
{
    if (!ZorvCreativeDevices::AnyInProcess()) return false;
    // Only the actor's own world: a device outside a world has no minigame.
    UWorld* World = Bound.GetWorld();
    if (World == nullptr) return false;
    UZorvMinigameLogicComponent* Logic = ZorvCreativeDevices::ComponentOf(*World, Bound);
    static const FRepLayout* const Layout = NativeRepLayouts::Find("MinigameLogicComponent");
    if (Logic == nullptr || Layout == nullptr) return false;
    AZorvMinigame* Minigame = Logic->CurrentMinigame.Get();
    if (Minigame == nullptr) return false;
    FRepShadow& Shadow = CreativeBlockStateOf<FRepShadow>(Slot);
    if (Shadow.Find("CurrentMinigame") != nullptr) return false;
    // The client resolves the reference only through the minigame's channel.
    if (CreativeBlockChannelFor(*Channel.Connection, *Minigame) == nullptr) return false;
    return Channel.ReplicateComponentBlock(*Logic, *Layout, CreativeBlockCurrentMinigame(), Shadow);
}

// The minigame logic component's block appended to the opening bunch, once
// the client has acknowledged the minigame's own channel.
void WriteMinigameComponentOnOpen(UActorChannel& Channel, AActor& Bound, void* Slot, FOutBunch& OpeningBunch)
{
    if (!ZorvCreativeDevices::AnyInProcess() || Channel.Connection == nullptr) return;
    UWorld* World = CreativeBlockWorldOf(Bound, *Channel.Connection);
    if (World == nullptr) return;
    UZorvMinigameLogicComponent* Logic = ZorvCreativeDevices::ComponentOf(*World, Bound);
    static const FRepLayout* const Layout = NativeRepLayouts::Find("MinigameLogicComponent");
    if (Logic == nullptr || Layout == nullptr) return;
    AZorvMinigame* Minigame = Logic->CurrentMinigame.Get();
    if (Minigame == nullptr) return;
    // Until the client has the minigame's channel open, the reference would
    // not resolve; the first due update sends the block instead.
    const UChannel* MinigameChannel = CreativeBlockChannelFor(*Channel.Connection, *Minigame);
    if (MinigameChannel == nullptr || !MinigameChannel->OpenAcked) return;
    FRepShadow& Shadow = CreativeBlockStateOf<FRepShadow>(Slot);
    const FChangeListLease Leased;
    FRepChangeList& Changes = *Leased;
    if (!Layout->CompareProperties(*Logic, CreativeBlockCurrentMinigame(), Shadow, Changes)) return;

    UPackageMapClient* PackageMap = PackageMapOf(Channel.Connection);
    FPayload Payload(PackageMap, 64);
    Layout->WriteChangedProperties(Payload.Writer, *Logic, Changes);
    FRepWriter BunchWriter(OpeningBunch, PackageMap);
    Channel.WriteContentBlockHeader(Logic, BunchWriter, true);
    OpeningBunch.WriteIntPacked(Payload.NumBits());
    AppendBits(OpeningBunch, Payload.Bits);
    FRepLayout::CommitShadowState(Changes, Shadow);
    if (!Log::IsSilenced())
        Log::Format("WriteMinigameComponentOnOpen: ChIndex={} {}.{} rides the opening bunch.", Channel.ChIndex,
                    Bound.Name.ToString(), Logic->Name.ToString());
}

constexpr FComponentBlockRow MinigameBlock{
    .Name = "CreativeMinigame",
    .Order = 600,
    .Applies = &CreativeBlockIsDevice,
    .StateSize = TCreativeBlockSlot<FRepShadow>::Size,
    .StateAlign = TCreativeBlockSlot<FRepShadow>::Align,
    .Construct = &TCreativeBlockSlot<FRepShadow>::Construct,
    .Destroy = &TCreativeBlockSlot<FRepShadow>::Destroy,
    .Replicate = &ReplicateMinigameComponent,
    .WriteIntoOpeningBunch = &WriteMinigameComponentOnOpen,
};

// ---- Item spawner --------------------------------------------------------------------------

bool ReplicateSpawnerComponent(UActorChannel& Channel, AActor& Bound, void* Slot)
{
    if (!ZorvCreativeDevices::AnyInProcess()) return false;
    if (static_cast<const ABuildingTrap&>(Bound).TrapKind != ETrapKind::ItemSpawner) return false;
    UWorld* World = CreativeBlockWorldOf(Bound, *Channel.Connection);
    if (World == nullptr) return false;
    UZorvMinigameSpawnerComponent* Spawner = ZorvCreativeDevices::SpawnerComponentOf(*World, Bound);
    static const FRepLayout* const Layout = NativeRepLayouts::Find("MinigameSpawnerComponent");
    if (Spawner == nullptr || Layout == nullptr) return false;

    CreativeBlocks::FSpawnerState& State = CreativeBlockStateOf<CreativeBlocks::FSpawnerState>(Slot);
    const ZorvCreativeDevices::FSpawnerPreview& Preview = ZorvCreativeDevices::SpawnerPreview(*World);
    const float Now = Channel.Connection->Driver != nullptr ? Channel.Connection->Driver->Time : 0.0f;
    // A flag, not a start of 0, marks the first look: a start that works out
    // at exactly 0 (no delay at driver time 0) would otherwise move with every
    // look and hold the preview at its first entry for ever.
    if (!State.bPreviewStarted)
    {
        State.PreviewStart = Now + Preview.Delay;
        State.bPreviewStarted = true;
    }
    if (Now < State.PreviewStart) return false;

    // One more entry per step since the preview started, never fewer than
    // already shown, at most one more than shown per block, and none before
    // the step after the last one has passed.
    const int32_t Sent = State.SentCount;
    const int32_t Count = int32_t(std::min<size_t>(Spawner->ToSpawnList.size(), std::numeric_limits<int32_t>::max()));
    const float Steps = std::trunc((Now - State.PreviewStart) / Preview.Step);
    int32_t Cap = Steps + 1.0f >= float(Count) ? Count : int32_t(Steps) + 1;
    Cap = std::max(Cap, Sent);
    Cap = std::min(Cap, Sent + 1);
    if (Now < State.NextStepTime && Cap > Sent) Cap = Sent;

    // The component itself stays uncapped: the cap holds for this thread's
    // comparison and write only, so other connections keep their own.
    static const FRepNameSet Names{"ToSpawnList"};
    bool bSent = false;
    {
        FScopedSpawnerVisibleLength Scope(*Spawner, Cap);
        bSent = Channel.ReplicateComponentBlock(*Spawner, *Layout, Names, State.Shadow);
    }
    if (bSent && Cap != Sent)
    {
        State.SentCount = Cap;
        State.NextStepTime = Now + Preview.Step;
    }
    return bSent;
}

constexpr FComponentBlockRow SpawnerBlock{
    .Name = "CreativeSpawner",
    .Order = 700,
    .Applies = &IsExactly<ABuildingTrap>,
    .StateSize = TCreativeBlockSlot<CreativeBlocks::FSpawnerState>::Size,
    .StateAlign = TCreativeBlockSlot<CreativeBlocks::FSpawnerState>::Align,
    .Construct = &TCreativeBlockSlot<CreativeBlocks::FSpawnerState>::Construct,
    .Destroy = &TCreativeBlockSlot<CreativeBlocks::FSpawnerState>::Destroy,
    .Replicate = &ReplicateSpawnerComponent,
};

// ---- Message components --------------------------------------------------------------------

// Per message component, the net indices of its channel tags last sent.
using FMessagesState = std::unordered_map<TWeakObjectPtr<UObject>, std::vector<int32_t>>;

bool ReplicateMessageComponents(UActorChannel& Channel, AActor& Bound, void* Slot)
{
    if (!ZorvCreativeMessages::AnyInProcess()) return false;
    UWorld* World = CreativeBlockWorldOf(Bound, *Channel.Connection);
    if (World == nullptr) return false;
    const std::span<UZorvGameplayMessageComponent* const> Components = ZorvCreativeMessages::ComponentsOf(*World, Bound);
    if (Components.empty()) return false;

    // The tag lists of this pass; reused so that an unchanged component costs
    // no allocation.
    thread_local std::vector<int32_t> Tags;
    FMessagesState& LastSent = CreativeBlockStateOf<FMessagesState>(Slot);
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

        FPayload Payload(PackageMapOf(Channel.Connection), 64);
        CreativeBlocks::WriteMessageChannelsPayload(Payload.Bits, Tags);
        Channel.SendHandMadeComponentBlock(*Component, Payload.Bits);
        if (Remembered != nullptr)
            *Remembered = Tags;
        else
            LastSent.emplace(TWeakObjectPtr<UObject>(Component), Tags);
        if (!Log::IsSilenced())
            Log::Format("ReplicateMessageComponents: ChIndex={} {}.{} channels [{}]", Channel.ChIndex,
                        Bound.Name.ToString(), Component->Name.ToString(), fmt::join(Component->ChannelNames, ", "));
        bSentAny = true;
    }
    return bSentAny;
}

constexpr FComponentBlockRow MessagesBlock{
    .Name = "CreativeMessages",
    .Order = 800,
    .Applies = &CreativeBlockIsDevice,
    .StateSize = TCreativeBlockSlot<FMessagesState>::Size,
    .StateAlign = TCreativeBlockSlot<FMessagesState>::Align,
    .Construct = &TCreativeBlockSlot<FMessagesState>::Construct,
    .Destroy = &TCreativeBlockSlot<FMessagesState>::Destroy,
    .Replicate = &ReplicateMessageComponents,
};

// ---- Plot volume ---------------------------------------------------------------------------

AZorvVolume& CreativeBlockVolumeOf(AActor& Actor) { return static_cast<AZorvVolume&>(Actor); }

constexpr FPropertyBlockDecl VolumeLevelSave{
    .Name = "VolumeLevelSave",
    .Order = 400,
    .Applies = &IsExactly<AZorvVolume>,
    .Component = [](AActor& Actor) -> UObject* { return CreativeBlockVolumeOf(Actor).LevelSaveComponent; },
    .Layout = "LevelSaveComponent",
    .Names =
        [](const UObject&) -> const FRepNameSet& {
            static const FRepNameSet Names{"AccountIdOfOwner", "bIsLoaded"};
            return Names;
        },
    .Wanted =
        [](const AActor&, const UObject& Component, const FRepShadow*) {
            return static_cast<const UZorvLevelSaveComponent&>(Component).AccountIdOfOwner.IsValid();
        },
};

// A stream that was never valid is not sent; once sent, its becoming invalid is.
constexpr FPropertyBlockDecl VolumePlaysetStream{
    .Name = "VolumePlaysetStream",
    .Order = 410,
    .Applies = &IsExactly<AZorvVolume>,
    .Component = [](AActor& Actor) -> UObject* { return CreativeBlockVolumeOf(Actor).PlaysetLevelStreamComponent; },
    .Layout = "PlaysetLevelStreamComponent",
    .Names =
        [](const UObject&) -> const FRepNameSet& {
            static const FRepNameSet Names{"ClientPlaysetData.PackageName", "ClientPlaysetData.UniquePackageName",
                                           "ClientPlaysetData.Location", "ClientPlaysetData.Rotation",
                                           "ClientPlaysetData.bValid"};
            return Names;
        },
    .Wanted =
        [](const AActor&, const UObject& Component, const FRepShadow* Shadow) {
            return static_cast<const UPlaysetLevelStreamComponent&>(Component).bValid ||
                   Shadow->Find("ClientPlaysetData.bValid") != nullptr;
        },
};

constexpr FPropertyBlockDecl VolumeMinigame{
    .Name = "VolumeMinigame",
    .Order = 420,
    .Applies = &IsExactly<AZorvVolume>,
    .Component = [](AActor& Actor) -> UObject* { return CreativeBlockVolumeOf(Actor).MinigameVolumeComponent; },
    .Layout = "MinigameVolumeComponent",
    .Names = [](const UObject&) -> const FRepNameSet& { return CreativeBlockCurrentMinigame(); },
    .Wanted =
        [](const AActor&, const UObject& Component, const FRepShadow*) {
            return static_cast<const UZorvMinigameVolumeComponent&>(Component).CurrentMinigame.Get() != nullptr;
        },
};

const FComponentBlockRegistrar VolumeLevelSaveRow(PropertyBlockRow<VolumeLevelSave>);
const FComponentBlockRegistrar VolumePlaysetStreamRow(PropertyBlockRow<VolumePlaysetStream>);
const FComponentBlockRegistrar VolumeMinigameRow(PropertyBlockRow<VolumeMinigame>);
const FComponentBlockRegistrar OptionsRowRegistered(OptionsBlock);
const FComponentBlockRegistrar MinigameRowRegistered(MinigameBlock);
const FComponentBlockRegistrar SpawnerRowRegistered(SpawnerBlock);
const FComponentBlockRegistrar MessagesRowRegistered(MessagesBlock);
} // namespace

const FComponentBlockRow& CreativeBlocks::OptionsRow() { return OptionsBlock; }
const FComponentBlockRow& CreativeBlocks::MinigameRow() { return MinigameBlock; }
const FComponentBlockRow& CreativeBlocks::SpawnerRow() { return SpawnerBlock; }
const FComponentBlockRow& CreativeBlocks::MessagesRow() { return MessagesBlock; }

// ---- Hand-made payloads --------------------------------------------------------------------

void CreativeBlocks::WriteOptionIdsPayload(FRepWriter& Writer, std::span<const uint64_t> Ids, UObject* Device)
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

void CreativeBlocks::WriteMessageChannelsPayload(FBitWriter& Writer, std::span<const int32_t> TagNetIndices)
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

bool CreativeBlocks::SendOptionIds(UActorChannel& Channel, UObject& Component, AActor& Device,
                                   std::span<const uint64_t> Ids)
{
    if (Channel.Connection == nullptr || Channel.Closing) return false;
    FPayload Payload(PackageMapOf(Channel.Connection), 256);
    WriteOptionIdsPayload(Payload.Writer, Ids, &Device);
    return Channel.SendHandMadeComponentBlock(Component, Payload.Bits);
}

} // namespace vorel
