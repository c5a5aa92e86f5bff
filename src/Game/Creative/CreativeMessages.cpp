#include "Game/Creative/CreativeMessages.h"

#include "Core/ClassArray.h"
#include "Core/ExactClass.h"
#include "Core/ExceptionText.h"
#include "Core/Log.h"
#include "Core/Name.h"
#include "Core/ObjectGlobals.h"
#include "Core/PeerText.h"
#include "Core/TransparentStringHash.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/BuildingTrap.h"
#include "Game/Creative/Creative.h"
#include "Game/Creative/CreativeBarrels.h"
#include "Game/Creative/CreativeDevices.h"
#include "Game/Creative/CreativeSignals.h"
#include "Game/Creative/ZorvGameplayMessageComponent.h"
#include "Net/IpNetDriver.h"
#include "World/Actor.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <exception>

namespace vorel
{

std::atomic<int64_t> ZorvCreativeMessages::ComponentsInProcess{0};
std::atomic<int32_t> ZorvCreativeMessages::NewComponentNames{0};

namespace
{

std::optional<FVector> CreativeMessageLocationOf(const AActor& Actor)
{
    return Actor.bHasLocation ? std::optional<FVector>(Actor.Location) : std::nullopt;
}

bool CreativeMessageGone(const TWeakObjectPtr<AActor>& Device)
{
    const AActor* Actor = Device.Get();
    return Actor == nullptr || Actor->bActorIsBeingDestroyed;
}

// Restores the nesting depth however a transmission ends.
struct FCreativeMessageDepth
{
    int32_t& Depth;
    explicit FCreativeMessageDepth(int32_t& InDepth) : Depth(InDepth) { ++Depth; }
    ~FCreativeMessageDepth() { --Depth; }
    FCreativeMessageDepth(const FCreativeMessageDepth&) = delete;
    FCreativeMessageDepth& operator=(const FCreativeMessageDepth&) = delete;
};

} // namespace

ZorvCreativeMessages::FState::~FState() { ComponentsInProcess.fetch_sub(Count, std::memory_order_relaxed); }

int32_t ZorvCreativeMessages::FComponentTable::IndexOf(std::string_view Name) const
{
    for (size_t Index = 0; Index < Names.size(); ++Index)
        if (FCaseFoldEqual{}(Names[Index], Name)) return int32_t(Index);
    return -1;
}

const ZorvCreativeMessages::FComponentTable* ZorvCreativeMessages::FState::TableOf(const AActor& Device) const
{
    const auto Found = SlotOf.find(TWeakObjectPtr<AActor>(&Device));
    return Found != SlotOf.end() ? &Slots[size_t(Found->second)].Table : nullptr;
}

std::span<UZorvGameplayMessageComponent* const> ZorvCreativeMessages::ComponentsOf(UWorld& World, const AActor& Device)
{
    if (ComponentsInProcess.load(std::memory_order_relaxed) == 0) return {};
    const FComponentTable* Table = World.GetSubsystem<FState>().TableOf(Device);
    if (Table == nullptr) return {};
    return Table->Components;
}

UZorvGameplayMessageComponent* ZorvCreativeMessages::Find(UWorld& World, const AActor& Device, std::string_view Name)
{
    if (ComponentsInProcess.load(std::memory_order_relaxed) == 0) return nullptr;
    const FComponentTable* Table = World.GetSubsystem<FState>().TableOf(Device);
    if (Table == nullptr) return nullptr;
    const int32_t Index = Table->IndexOf(Name);
    return Index >= 0 ? Table->Components[size_t(Index)] : nullptr;
}

bool ZorvCreativeMessages::ChannelsMatch(std::span<const std::string> A, std::span<const std::string> B)
{
    for (const std::string& Left : A)
        for (const std::string& Right : B)
            if (FCaseFoldEqual{}(Left, Right)) return true;
    return false;
}

// ---- The editor's RPC -----------------------------------------------------------------------

std::string ZorvCreativeMessages::Describe(const FRpcObjectOrPath& Reference)
{
    if (const auto* Object = std::get_if<UObject*>(&Reference); Object != nullptr && *Object != nullptr)
        return (*Object)->Name.ToString();
    if (const auto* Path = std::get_if<std::string>(&Reference)) return PeerText(*Path);
    return "nothing";
}

std::optional<ZorvCreativeMessages::FResolved> ZorvCreativeMessages::Resolve(UWorld& World,
                                                                              const FRpcObjectOrPath& Reference)
{
    if (const auto* Object = std::get_if<UObject*>(&Reference))
    {
        if (!ExactClass::IsExactly<UZorvGameplayMessageComponent>(*Object)) return std::nullopt;
        auto* Device = dynamic_cast<AActor*>((*Object)->Outer);
        if (Device == nullptr) return std::nullopt;
        return FResolved{Device, (*Object)->Name.ToString()};
    }
    const auto* Path = std::get_if<std::string>(&Reference);
    if (Path == nullptr) return std::nullopt;
    const size_t Dot = Path->rfind('.');
    if (Dot == std::string::npos || Dot == 0 || Dot + 1 == Path->size()) return std::nullopt;
    std::string_view ActorName = std::string_view(*Path).substr(0, Dot);
    if (const size_t Cut = ActorName.find_last_of(".:/"); Cut != std::string_view::npos)
        ActorName = ActorName.substr(Cut + 1);
    if (!World.NetDriver) return std::nullopt;
    AActor* Device = nullptr;
    World.NetDriver->GetNetworkObjects().ForEach([&](AActor& Actor) {
        if (Device != nullptr || Actor.bActorIsBeingDestroyed) return;
        if (dynamic_cast<ABuildingActor*>(&Actor) == nullptr) return;
        if (FCaseFoldEqual{}(Actor.Name.ToString(), ActorName)) Device = &Actor;
    });
    if (Device == nullptr) return std::nullopt;
    return FResolved{Device, Path->substr(Dot + 1)};
}

void ZorvCreativeMessages::Update(APlayerController& Controller, const std::vector<FRpcObjectOrPath>* Components,
                                  const std::vector<std::vector<FRpcTagName>>* ChannelIds)
{
    UWorld* World = Controller.GetWorld();
    if (World == nullptr) return;
    if (Log::WantsPeerLine())
    {
        std::vector<std::string> References;
        if (Components != nullptr)
            for (const FRpcObjectOrPath& Reference : *Components) References.push_back(Describe(Reference));
        std::vector<std::string> Lists;
        if (ChannelIds != nullptr)
            for (const std::vector<FRpcTagName>& List : *ChannelIds)
            {
                std::vector<std::string> Names;
                for (const FRpcTagName& Name : List) Names.push_back(Name ? PeerText(*Name) : std::string());
                Lists.push_back(fmt::format("{}", fmt::join(Names, ",")));
            }
        Log::Line(fmt::format("ZorvCreativeMessages: ServerUpdateMessageComponents from {} - {} component(s) [{}], "
                              "channels [{}].",
                              Controller.Name.ToString(), References.size(), fmt::join(References, ", "),
                              fmt::join(Lists, " | ")));
    }
    if (Components == nullptr || ChannelIds == nullptr || Components->empty() ||
        Components->size() != ChannelIds->size())
        return;

    for (size_t Index = 0; Index < Components->size(); ++Index)
    {
        const FRpcObjectOrPath& Reference = (*Components)[Index];
        const std::optional<FResolved> Resolved = Resolve(*World, Reference);
        if (!Resolved)
        {
            Log::FormatFromPeer("ZorvCreativeMessages: {} names no component of a device this server has.",
                                Describe(Reference));
            continue;
        }
        if (!Controller.bIsCreativeModeEnabled ||
            !ZorvCreative::OwnIslandContains(*World, Controller, CreativeMessageLocationOf(*Resolved->Device)))
        {
            Log::FormatFromPeer("ZorvCreativeMessages: {} may not change {}'s channels (not on their own island) - "
                                "refused.",
                                Controller.Name.ToString(), Resolved->Device->Name.ToString());
            continue;
        }
        std::vector<std::string> Channels;
        for (const FRpcTagName& Name : (*ChannelIds)[Index])
            if (Name && !Name->empty()) Channels.emplace_back(*Name);
        Set(*World, *Resolved->Device, Resolved->Name, std::move(Channels));
    }
}

// ---- The tables -----------------------------------------------------------------------------

UZorvGameplayMessageComponent* ZorvCreativeMessages::Set(UWorld& World, AActor& Device, std::string_view Name,
                                                         std::vector<std::string> Channels)
{
    FState& State = World.GetSubsystem<FState>();
    auto [Found, bNew] = State.SlotOf.try_emplace(TWeakObjectPtr<AActor>(&Device), 0);
    if (bNew)
    {
        if (!State.FreeSlots.empty())
        {
            Found->second = State.FreeSlots.back();
            State.FreeSlots.pop_back();
        }
        else
        {
            Found->second = int32_t(State.Slots.size());
            State.Slots.emplace_back();
        }
        FDeviceSlot& Slot = State.Slots[size_t(Found->second)];
        Slot.Device = TWeakObjectPtr<AActor>(&Device);
        Slot.Table = {};
        Slot.bUsed = true;
    }
    FComponentTable& Table = State.Slots[size_t(Found->second)].Table;

    int32_t Index = Table.IndexOf(Name);
    if (Index < 0)
    {
        if (Table.Components.size() >= MaxComponentsPerDevice)
        {
            Log::FormatFromPeer("ZorvCreativeMessages: {} has {} message components already - {} refused.",
                                Device.Name.ToString(), MaxComponentsPerDevice, PeerText(Name));
            return nullptr;
        }
        // Component names come from the editor: known names are used as they
        // are, and only a bounded number of new ones may join the name pool.
        std::optional<FName> ObjectName = FNameHelper::FindExistingDetectNumber(Name);
        if (!ObjectName)
        {
            if (NewComponentNames.fetch_add(1, std::memory_order_relaxed) >= MaxNewComponentNames)
            {
                NewComponentNames.fetch_sub(1, std::memory_order_relaxed);
                Log::FormatFromPeer("ZorvCreativeMessages: too many new component names - {}.{} refused.",
                                    Device.Name.ToString(), PeerText(Name));
                return nullptr;
            }
            ObjectName = FNameHelper::MakeDetectNumber(Name, EFindName::Add);
        }
        UZorvGameplayMessageComponent* Component = nullptr;
        try
        {
            Component = UObjectGlobals::NewObject<UZorvGameplayMessageComponent>(
                &Device, GUClassArray::StaticClass<UZorvGameplayMessageComponent>(), *ObjectName,
                EObjectFlags::Transient | EObjectFlags::DefaultSubObject);
        }
        catch (const std::exception&)
        {
            Component = nullptr;
        }
        if (Component == nullptr) return nullptr;
        Table.Names.emplace_back(Name);
        Table.Components.push_back(Component);
        ++State.Count;
        ComponentsInProcess.fetch_add(1, std::memory_order_relaxed);
        Index = int32_t(Table.Components.size() - 1);
    }
    UZorvGameplayMessageComponent& Component = *Table.Components[size_t(Index)];

    if (Channels.size() > MaxChannelsPerComponent)
    {
        Log::FormatFromPeer("ZorvCreativeMessages: {}.{} keeps its first {} of {} channels - the rest refused.",
                            Device.Name.ToString(), PeerText(Name), MaxChannelsPerComponent, Channels.size());
        Channels.resize(MaxChannelsPerComponent);
    }
    Component.Channels = std::move(Channels);
    Device.FlushNetDormancy();
    if (Log::WantsAnswerLine())
    {
        std::vector<std::string> Shown;
        Shown.reserve(Component.Channels.size());
        for (const std::string& Channel : Component.Channels) Shown.push_back(PeerText(Channel));
        Log::Line(fmt::format("ZorvCreativeMessages: {}.{} is on [{}].", Device.Name.ToString(), PeerText(Name),
                              fmt::join(Shown, ", ")));
    }
    return &Component;
}

std::optional<std::string> ZorvCreativeMessages::Encode(UWorld& World, const AActor& Device)
{
    const FComponentTable* Table = World.GetSubsystem<FState>().TableOf(Device);
    if (Table == nullptr) return std::nullopt;
    std::string Text;
    bool bAny = false;
    for (size_t Index = 0; Index < Table->Components.size(); ++Index)
    {
        const std::vector<std::string>& Channels = Table->Components[Index]->Channels;
        if (Channels.empty()) continue;
        if (bAny) Text += ';';
        bAny = true;
        Text += Table->Names[Index];
        Text += '=';
        for (size_t Channel = 0; Channel < Channels.size(); ++Channel)
        {
            if (Channel != 0) Text += ',';
            Text += Channels[Channel];
        }
    }
    if (!bAny) return std::nullopt;
    return Text;
}

void ZorvCreativeMessages::Restore(UWorld& World, AActor& Device, const std::optional<std::string_view>& Text)
{
    if (!Text) return;
    std::string_view Rest = *Text;
    while (!Rest.empty())
    {
        const size_t End = Rest.find(';');
        const std::string_view Piece = Rest.substr(0, End);
        Rest = End == std::string_view::npos ? std::string_view() : Rest.substr(End + 1);
        const size_t Equals = Piece.find('=');
        if (Piece.empty() || Equals == std::string_view::npos || Equals == 0) continue;
        std::vector<std::string> Channels;
        std::string_view List = Piece.substr(Equals + 1);
        while (!List.empty())
        {
            const size_t Comma = List.find(',');
            if (const std::string_view Channel = List.substr(0, Comma); !Channel.empty()) Channels.emplace_back(Channel);
            List = Comma == std::string_view::npos ? std::string_view() : List.substr(Comma + 1);
        }
        Set(World, Device, Piece.substr(0, Equals), std::move(Channels));
    }
}

void ZorvCreativeMessages::Prune(UWorld& World)
{
    FState& State = World.GetSubsystem<FState>();
    std::vector<int32_t> Gone;
    for (size_t Index = 0; Index < State.Slots.size(); ++Index)
        if (State.Slots[Index].bUsed && CreativeMessageGone(State.Slots[Index].Device)) Gone.push_back(int32_t(Index));
    for (const int32_t Index : Gone)
    {
        FDeviceSlot& Slot = State.Slots[size_t(Index)];
        State.SlotOf.erase(Slot.Device);
        const int64_t Components = int64_t(Slot.Table.Components.size());
        State.Count -= Components;
        ComponentsInProcess.fetch_sub(Components, std::memory_order_relaxed);
        Slot = {};
        State.FreeSlots.push_back(Index);
    }
}

// ---- Transmissions --------------------------------------------------------------------------

void ZorvCreativeMessages::Send(UWorld& World, AActor& Sender, std::string_view Name, APlayerController* Instigator)
{
    if (ComponentsInProcess.load(std::memory_order_relaxed) == 0) return;
    FState& State = World.GetSubsystem<FState>();
    const FComponentTable* SenderTable = State.TableOf(Sender);
    if (SenderTable == nullptr) return;
    const int32_t SenderIndex = SenderTable->IndexOf(Name);
    if (SenderIndex < 0) return;
    UZorvGameplayMessageComponent* SendingComponent = SenderTable->Components[size_t(SenderIndex)];
    if (SendingComponent->Channels.empty()) return;
    AZorvVolume* Plot = ZorvCreative::VolumeAt(World, CreativeMessageLocationOf(Sender));
    if (Plot == nullptr) return;
    if (State.Depth >= MaxDepth) return;
    const bool bOutermost = State.Depth == 0;
    if (bOutermost)
    {
        State.BudgetLeft = ReceiveBudget;
        State.Dropped = 0;
    }
    if (Log::WantsAnswerLine())
        Log::Line(fmt::format("ZorvCreativeMessages: {}.{} transmits on [{}].", Sender.Name.ToString(), PeerText(Name),
                              fmt::join(SendingComponent->Channels, ", ")));

    // The receivers are found before any is told, so that what a receiver
    // does cannot change who hears this transmission. Each nesting level
    // keeps its list and a name for reuse: a steady chain allocates nothing.
    // Sized once, before any level holds on to its own.
    if (bOutermost && State.Receivers.size() < size_t(MaxDepth))
    {
        State.Receivers.resize(size_t(MaxDepth));
        State.HeardNames.resize(size_t(MaxDepth));
    }
    const size_t Level = size_t(State.Depth);
    const auto Transmit = [&] {
        auto& Receivers = State.Receivers[Level];
        Receivers.clear();
        for (const FDeviceSlot& Slot : State.Slots)
        {
            if (!Slot.bUsed || CreativeMessageGone(Slot.Device)) continue;
            if (ZorvCreative::VolumeAt(World, CreativeMessageLocationOf(*Slot.Device.Get())) != Plot) continue;
            for (UZorvGameplayMessageComponent* Component : Slot.Table.Components)
                if (Component != SendingComponent && ChannelsMatch(Component->Channels, SendingComponent->Channels))
                    Receivers.emplace_back(Slot.Device, Component);
        }
        FCreativeMessageDepth Depth(State.Depth);
        for (const auto& [Weak, Component] : Receivers)
        {
            if (CreativeMessageGone(Weak)) continue;
            AActor& Device = *Weak.Get();
            // The component's name as its table has it now.
            const FComponentTable* Table = State.TableOf(Device);
            if (Table == nullptr) continue;
            const auto Found = std::find(Table->Components.begin(), Table->Components.end(), Component);
            if (Found == Table->Components.end()) continue;
            if (State.BudgetLeft <= 0)
            {
                ++State.Dropped;
                continue;
            }
            --State.BudgetLeft;
            // A copy: the receiver may make tables, which moves the names.
            std::string& Heard = State.HeardNames[Level];
            Heard = Table->Names[size_t(Found - Table->Components.begin())];
            Receive(World, Device, Heard, Instigator);
        }
    };
    if (!bOutermost)
    {
        Transmit();
        return;
    }
    try
    {
        Transmit();
    }
    catch (const std::exception& Error)
    {
        Log::Format("ZorvCreativeMessages: {}.{} stopped transmitting - a receiver failed: {}", Sender.Name.ToString(),
                    PeerText(Name), ExceptionFullText(Error));
    }
    if (State.Dropped > 0 && Log::WantsAnswerLine())
        Log::Line(fmt::format("ZorvCreativeMessages: {}.{} reached its budget of {} receptions - {} dropped.",
                              Sender.Name.ToString(), PeerText(Name), ReceiveBudget, State.Dropped));
    State.BudgetLeft = 0;
    State.Dropped = 0;
}

void ZorvCreativeMessages::Receive(UWorld& World, AActor& Device, std::string_view Name, APlayerController* Instigator)
{
    auto* Building = dynamic_cast<ABuildingActor*>(&Device);
    if (Building != nullptr && ZorvCreativeBarrels::IsBarrel(*Building))
    {
        if (FCaseFoldEqual{}(Name, "ExplodeWhenReceivedOn"))
        {
            Log::Format("ZorvCreativeMessages: {} is told to explode.", Device.Name.ToString());
            Building->MarkDestroyed();
        }
        return;
    }
    if (auto* Spawner = ExactClass::AsExactly<ABuildingTrap>(&Device);
        Spawner != nullptr && Spawner->TrapKind == ETrapKind::ItemSpawner &&
        ZorvCreativeDevices::OnSpawnerMessage(World, *Spawner, Name))
        return;
    if (Building != nullptr && Building->SignalKind() != 0 &&
        ZorvCreativeSignals::OnMessage(World, *Building, Name, Instigator))
        return;
    // A player's press can reach thousands of receivers: within that peer's budget.
    if ((ContainsCaseFold(Name, "Receiv") || ContainsCaseFold(Name, "Recieve")) && Log::WantsAnswerLine())
        Log::Line(fmt::format("ZorvCreativeMessages: {}.{} heard the message - not modelled, nothing done.",
                              Device.Name.ToString(), PeerText(Name)));
}

} // namespace vorel
