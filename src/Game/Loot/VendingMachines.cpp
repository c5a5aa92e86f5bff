#include "Game/Loot/VendingMachines.h"

#include "Channels/Actor/ActorChannel.h"
#include "Core/AssetRegistry.h"
#include "Core/Log.h"
#include "Core/ObjectPathName.h"
#include "Core/TransparentStringHash.h"
#include "Game/Loot/LootDrops.h"
#include "Game/Loot/LootSettings.h"
#include "Game/Loot/ZorvVendingMachine.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Rpc/RpcGates.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <map>
#include <typeinfo>

namespace vorel
{

namespace
{

constexpr std::string_view VendingMachineMarker = "B_Orvane_VendingMachine";
constexpr std::array<std::string_view, 3> VendingSlotCosts{
    "/Game/Items/ResourcePickups/WoodItemData.WoodItemData",
    "/Game/Items/ResourcePickups/StoneItemData.StoneItemData",
    "/Game/Items/ResourcePickups/MetalItemData.MetalItemData",
};
constexpr int32_t VendingStockAttempts = 10;
constexpr float VendingHitSeconds = 0.5f;

// The path with every ":" as ".", for comparisons that treat them alike.
std::string VendingDotted(std::string_view Path)
{
    std::string Out(Path);
    std::replace(Out.begin(), Out.end(), ':', '.');
    return Out;
}

bool VendingEndsWithName(std::string_view Path, std::string_view Name)
{
    return Path.size() > Name.size() && Path[Path.size() - Name.size() - 1] == '.' &&
           FCaseFoldEqual{}(Path.substr(Path.size() - Name.size()), Name);
}

std::string VendingObjectName(const UObject* Object) { return Object != nullptr ? Object->Name.ToString() : std::string(); }

UActorChannel* VendingOpenChannel(UNetConnection& Connection, AActor& Actor)
{
    const auto Found = Connection.ActorChannels.find(TWeakObjectPtr<UObject>(&Actor));
    if (Found == Connection.ActorChannels.end() || Found->second == nullptr) return nullptr;
    return Found->second->ChName == FName(EName::Actor) ? static_cast<UActorChannel*>(Found->second) : nullptr;
}

template <typename TFunction>
void ForEachVendingStandIn(ZorvVendingMachines::FMachine& Machine, TFunction Function)
{
    for (const TWeakObjectPtr<AZorvVendingMachine>& Weak : Machine.StandIns)
        if (AZorvVendingMachine* StandIn = Weak.Get()) Function(*StandIn);
}

} // namespace

// ---- The actor ----------------------------------------------------------------------------

AZorvVendingMachine::AZorvVendingMachine()
{
    ItemCollections.resize(VendingSlotCosts.size());
    for (size_t Slot = 0; Slot < VendingSlotCosts.size(); ++Slot) ItemCollections[Slot].InputItem = VendingSlotCosts[Slot];
}

bool AZorvVendingMachine::IsNetRelevantFor(const AActor* Viewer, const std::optional<FVector>&) const
{
    if (Machine == nullptr || Viewer == nullptr || typeid(*Viewer) != typeid(APlayerController)) return false;
    if (MachineWorld == nullptr || !MachineWorld->NetDriver) return false;
    // The viewer's own connection, when it is one of this world's clients:
    // the one whose controller the viewer is.
    const UNetConnection* Connection = static_cast<const APlayerController*>(Viewer)->NetConnection;
    if (Connection == nullptr || Connection->PlayerController.Get() != Viewer ||
        Connection->Driver != MachineWorld->NetDriver.get())
        return false;
    std::lock_guard Guard(RelevancyLock);
    // Connections come and go over a long match; a memo of more entries than
    // the driver has connections holds gone ones, and starting it afresh
    // costs one answer per live connection.
    if (Relevancy.size() > 2 * MachineWorld->NetDriver->GetClientConnections().size() + 8 &&
        !Relevancy.contains(Connection))
        Relevancy.clear();
    FRelevancyMemo& Memo = Relevancy[Connection];
    if (Memo.LevelVisibilityVersion != Connection->LevelVisibilityVersion)
    {
        const std::optional<std::string> Path = Machine->Prop.PathFor(Connection);
        Memo.bRelevant = Path && FCaseFoldEqual{}(*Path, MachinePath);
        Memo.LevelVisibilityVersion = Connection->LevelVisibilityVersion;
    }
    return Memo.bRelevant;
}

// ---- Tables and state ------------------------------------------------------------------------

std::span<const FMapPlacement> ZorvVendingMachines::BakedMachines()
{
    static const std::vector<FMapPlacement> Rows =
        MapPlacements::Load(PlacementsFile, MachineCount, "ZorvVendingMachines");
    return Rows;
}

std::string_view ZorvVendingMachines::RarityName(int32_t Rarity)
{
    switch (Rarity)
    {
    case 0: return "common";
    case 1: return "uncommon";
    case 2: return "rare";
    case 3: return "vireal";
    case 4: return "legendary";
    default: return "none";
    }
}

void ZorvVendingMachines::FVendingState::Initialize()
{
    const std::optional<int32_t> Seed = World->Options[LootSettings::VendingSeed];
    if (Seed)
        Random = FSubtractiveRandom(*Seed);
    else
    {
        const auto Millis = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
        Random = FSubtractiveRandom(int32_t(uint32_t(Millis.count()) & 0x7FFFFFFFu));
    }
    Reset(BakedMachines());
}

void ZorvVendingMachines::FVendingState::Reset(std::span<const FMapPlacement> Rows)
{
    Machines.clear();
    Stocked = false;
    NextScanTime = 0.0f;
    NextMachineTimer = std::numeric_limits<float>::lowest();
    QuietConnections.clear();
    for (const FMapPlacement& Row : Rows)
    {
        auto Machine = std::make_unique<FMachine>();
        Machine->Prop.Package = Row.Level;
        Machine->Prop.Name = Row.Actor;
        Machine->Prop.Location = Row.Location;
        Machine->Prop.RadiusXY = 60.0f;
        Machine->Prop.CenterZ = 120.0f;
        Machine->Prop.HalfZ = 120.0f;
        Machines.push_back(std::move(Machine));
    }
}

// ---- The tick ---------------------------------------------------------------------------------

void ZorvVendingMachines::Tick(UWorld& World, float Now)
{
    if (!World.Options[LootSettings::VendingMachines] || !World.NetDriver) return;
    FVendingState& State = World.GetSubsystem<FVendingState>();
    if (!State.Stocked)
    {
        State.Stocked = true;
        for (const std::unique_ptr<FMachine>& Machine : State.Machines) Roll(World, State, *Machine);
        std::map<int32_t, size_t> Groups;
        size_t Stocked = 0;
        for (const std::unique_ptr<FMachine>& Machine : State.Machines)
            if (!Machine->Gone)
            {
                ++Stocked;
                ++Groups[Machine->Rarity];
            }
        std::string GroupText;
        for (const auto& [Rarity, Count] : Groups)
            GroupText += fmt::format("{}{}x {}", GroupText.empty() ? "" : ", ", Count, RarityName(Rarity));
        Log::Format("ZorvVendingMachines: {} map vending machines rolled - {} stocked ({}), {} removed by "
                    "RarityWeights key 0 (VENDING_KEEP_ALL=1 keeps them all).",
                    State.Machines.size(), Stocked, GroupText, State.Machines.size() - Stocked);
    }
    // Most ticks nothing is due on any machine; the walks below would only
    // read each machine's times to find that out.
    if (Now >= State.NextMachineTimer)
    {
        TickClaims(World, State, Now);
        TickCycle(State, Now);
    }
    if (Now < State.NextScanTime) return;
    State.NextScanTime = Now + 1.0f;
    UNetDriver& Driver = *World.NetDriver;
    // A copy: a destroyed stand-in changes nothing here, but the list is the driver's.
    const std::vector<UNetConnection*> Connections = Driver.GetClientConnections();
    std::vector<FVendingState::FQuietConnection> Quiet;
    for (UNetConnection* Connection : Connections)
    {
        // A null connection has no path for any machine.
        if (Connection == nullptr) continue;
        const FVendingState::FQuietConnection Seen{Connection, Connection->LevelVisibilityVersion};
        if (std::find(State.QuietConnections.begin(), State.QuietConnections.end(), Seen) !=
            State.QuietConnections.end())
        {
            Quiet.push_back(Seen);
            continue;
        }
        bool bAnyPath = false;
        for (const std::unique_ptr<FMachine>& Machine : State.Machines)
        {
            const std::optional<std::string> Path = Machine->Prop.PathFor(Connection);
            if (!Path) continue;
            bAnyPath = true;
            if (Machine->Gone)
                SendGone(World, *Machine, *Connection, *Path);
            else
                EnsureStandIn(World, Driver, *Machine, *Path, Now);
        }
        if (!bAnyPath) Quiet.push_back(Seen);
    }
    State.QuietConnections = std::move(Quiet);
}

void ZorvVendingMachines::Roll(UWorld& World, FVendingState& State, FMachine& Machine)
{
    if (Machine.Rolled) return;
    Machine.Rolled = true;
    const bool bKeepAll = World.Options[LootSettings::VendingKeepAll];
    const bool bDirect = World.Options[LootSettings::VendingRarityKeys] == "direct";
    std::array<float, RarityWeights.size()> Weights{};
    float Total = 0.0f;
    for (size_t Key = 0; Key < Weights.size(); ++Key)
    {
        Weights[Key] = (bKeepAll && Key == 0) || (bDirect && Key > 4) ? 0.0f : RarityWeights[Key];
        Total += Weights[Key];
    }
    float R = float(State.Random.NextDouble()) * Total;
    // A walk that ends without a choice keeps the last positive key; with
    // none positive, key 0.
    int32_t Chosen = 0;
    for (size_t Key = 0; Key < Weights.size(); ++Key)
    {
        if (!(Weights[Key] > 0.0f)) continue;
        Chosen = int32_t(Key);
        if (R < Weights[Key]) break;
        R -= Weights[Key];
    }
    if (Chosen == 0)
    {
        Machine.Gone = true;
        return;
    }
    Machine.Rarity = std::clamp(bDirect ? Chosen : Chosen - 1, 0, 4);
    const std::string Group = "Loot_OrvaneVending.T" + std::to_string(Machine.Rarity);
    for (size_t Slot = 0; Slot < Machine.SlotItems.size(); ++Slot)
        for (int32_t Attempt = 0; Attempt < VendingStockAttempts && Machine.SlotItems[Slot] == nullptr; ++Attempt)
        {
            std::vector<ZorvLootTables::FLootDrop> Drops = ZorvLootTables::Roll(Group, State.Random);
            const auto Shown = std::find_if(Drops.begin(), Drops.end(), [](const ZorvLootTables::FLootDrop& Drop) {
                return !ContainsCaseFold(Drop.ItemPath, "/Ammo/");
            });
            if (Shown == Drops.end()) continue;
            Machine.SlotItems[Slot] = UAssetRegistry::GetOrCreate(Shown->ItemPath);
            Machine.SlotDrops[Slot] = std::move(Drops);
        }
    if (std::find(Machine.SlotItems.begin(), Machine.SlotItems.end(), nullptr) != Machine.SlotItems.end())
    {
        Log::Format("ZorvVendingMachines: {} could not be stocked at {} - removed.", Machine.Name(),
                    RarityName(Machine.Rarity));
        Machine.Gone = true;
    }
}

void ZorvVendingMachines::EnsureStandIn(UWorld& World, UNetDriver& Driver, FMachine& Machine, const std::string& Path,
                                        float Now)
{
    for (const TWeakObjectPtr<AZorvVendingMachine>& Weak : Machine.StandIns)
        if (const AZorvVendingMachine* StandIn = Weak.Get(); StandIn != nullptr && FCaseFoldEqual{}(StandIn->MachinePath, Path))
            return;
    try
    {
        AZorvVendingMachine* StandIn = World.MapActorRegistry.GetOrCreate<AZorvVendingMachine>(Path);
        if (StandIn == nullptr) throw std::runtime_error("the path is registered with another class");
        StandIn->Machine = &Machine;
        StandIn->MachineWorld = &World;
        StandIn->MachinePath = Path;
        StandIn->ForgetRelevancy();
        StandIn->bPlayerPlaced = false;
        StandIn->bUseInstanceLootValueOverrides = true;
        StandIn->OverrideVendingMachineRarity = uint8_t(Machine.Rarity);
        for (size_t Slot = 0; Slot < Machine.SlotItems.size(); ++Slot)
            StandIn->ItemCollections[Slot].OutputItem = Machine.SlotItems[Slot];
        if (Machine.StandIns.empty()) Machine.NextAdvanceTime = Now;
        StandIn->ActiveInputItem =
            UAssetRegistry::GetOrCreate(StandIn->ItemCollections[size_t(Machine.ShownSlot)].InputItem);
        Machine.StandIns.emplace_back(StandIn);
        WakeFor(World.GetSubsystem<FVendingState>(), Machine);
        if (!Driver.GetNetworkObjects().Contains(StandIn))
        {
            StandIn->SetReplicates(true);
            Driver.AddNetworkActor(*StandIn);
        }
        Log::Format("ZorvVendingMachines: {} ({}) is live at '{}' - {} / {} / {}", Machine.Name(),
                    RarityName(Machine.Rarity), Path,
                    Machine.SlotItems[0] ? VendingObjectName(Machine.SlotItems[0]) : "-",
                    Machine.SlotItems[1] ? VendingObjectName(Machine.SlotItems[1]) : "-",
                    Machine.SlotItems[2] ? VendingObjectName(Machine.SlotItems[2]) : "-");
    }
    catch (const std::exception& Error)
    {
        Log::Format("ZorvVendingMachines: could not make a stand-in for '{}' - {}", Path, Error.what());
    }
}

void ZorvVendingMachines::SendGone(UWorld& World, FMachine& Machine, UNetConnection& Connection, std::string_view Path)
{
    if (Machine.GoneSentTo.contains(&Connection)) return;
    AZorvVendingMachine* StandIn = nullptr;
    for (const TWeakObjectPtr<AZorvVendingMachine>& Weak : Machine.StandIns)
        if (AZorvVendingMachine* Candidate = Weak.Get(); Candidate != nullptr && FCaseFoldEqual{}(Candidate->MachinePath, Path))
        {
            StandIn = Candidate;
            break;
        }
    // The stand-in's own channel still closes with its destruction; a later scan tries again.
    if (StandIn != nullptr && VendingOpenChannel(Connection, *StandIn) != nullptr) return;
    Machine.GoneSentTo.insert(&Connection);
    try
    {
        AZorvVendingMachine* Target =
            StandIn != nullptr ? StandIn : World.MapActorRegistry.GetOrCreate<AZorvVendingMachine>(Path);
        if (Target == nullptr) return;
        UChannel* Channel = Connection.CreateChannelByName(FName(EName::Actor), EChannelCreateFlags::OpenedLocally, -1);
        if (Channel == nullptr || Channel->ChName != FName(EName::Actor)) return;
        static_cast<UActorChannel*>(Channel)->SendDestructionInfo(*Target);
    }
    catch (const std::exception&)
    {
        // The client keeps its copy of the machine; nothing else depends on it.
    }
}

void ZorvVendingMachines::TickClaims(UWorld& World, FVendingState& State, float Now)
{
    for (const std::unique_ptr<FMachine>& Owned : State.Machines)
    {
        FMachine& Machine = *Owned;
        if (Machine.DispenseTime >= 0.0f && Now >= Machine.DispenseTime)
        {
            Machine.DispenseTime = -1.0f;
            if (APlayerController* Claimer = Machine.Claimer.Get())
                ZorvLootDrops::DropLoot(*Claimer, Machine.SlotDrops[size_t(Machine.ClaimedSlot)], Machine.Name());
            Multicast(World, Machine, "DoVendDeath");
            Machine.DestroyTime = Now + 1.0f;
            WakeFor(State, Machine);
        }
        if (Machine.DestroyTime >= 0.0f && Now >= Machine.DestroyTime)
        {
            Machine.DestroyTime = -1.0f;
            Machine.Gone = true;
            ForEachVendingStandIn(Machine, [](AZorvVendingMachine& StandIn) {
                if (!StandIn.bActorIsBeingDestroyed) StandIn.Destroy();
            });
        }
    }
}

void ZorvVendingMachines::TickCycle(FVendingState& State, float Now)
{
    // The bound is gathered on the way: nothing later in this walk touches
    // a machine already passed, and the claims' walk ran before it.
    float Next = std::numeric_limits<float>::infinity();
    for (const std::unique_ptr<FMachine>& Owned : State.Machines)
    {
        FMachine& Machine = *Owned;
        if (Machine.HitUntil >= 0.0f && Now >= Machine.HitUntil)
        {
            Machine.HitUntil = -1.0f;
            ForEachVendingStandIn(Machine, [](AZorvVendingMachine& StandIn) { StandIn.WasHit = false; });
        }
        if (!Machine.Gone && !Machine.Claimed && !Machine.StandIns.empty() && Now >= Machine.NextAdvanceTime)
            Advance(State, Machine, Now);
        Next = std::min(Next, NextTimerOf(Machine));
    }
    State.NextMachineTimer = Next;
}

float ZorvVendingMachines::NextTimerOf(const FMachine& Machine)
{
    // The same tests as the walks': a time counts only while its walk would
    // look at it.
    float Next = std::numeric_limits<float>::infinity();
    if (Machine.DispenseTime >= 0.0f) Next = std::min(Next, Machine.DispenseTime);
    if (Machine.DestroyTime >= 0.0f) Next = std::min(Next, Machine.DestroyTime);
    if (Machine.HitUntil >= 0.0f) Next = std::min(Next, Machine.HitUntil);
    if (!Machine.Gone && !Machine.Claimed && !Machine.StandIns.empty()) Next = std::min(Next, Machine.NextAdvanceTime);
    return Next;
}

void ZorvVendingMachines::WakeFor(FVendingState& State, const FMachine& Machine)
{
    State.NextMachineTimer = std::min(State.NextMachineTimer, NextTimerOf(Machine));
}

void ZorvVendingMachines::Advance(FVendingState& State, FMachine& Machine, float Now)
{
    Machine.ShownSlot = (Machine.ShownSlot + 1) % 3;
    const float U = float(State.Random.NextDouble());
    Machine.NextAdvanceTime = Now + 4.0f + (2.0f * U - 1.0f) * 0.5f;
    UObject* Input = UAssetRegistry::GetOrCreate(VendingSlotCosts[size_t(Machine.ShownSlot)]);
    ForEachVendingStandIn(Machine, [&](AZorvVendingMachine& StandIn) { StandIn.ActiveInputItem = Input; });
}

void ZorvVendingMachines::ForceCycle(UWorld* World, std::string_view Path)
{
    if (World == nullptr) return;
    FVendingState& State = World->GetSubsystem<FVendingState>();
    FMachine* Machine = Find(State, Path);
    if (Machine == nullptr || Machine->Gone || Machine->Claimed || Machine->StandIns.empty()) return;
    const float Now = World->TimeSeconds;
    Advance(State, *Machine, Now);
    Machine->HitUntil = Now + VendingHitSeconds;
    WakeFor(State, *Machine);
    ForEachVendingStandIn(*Machine, [](AZorvVendingMachine& StandIn) { StandIn.WasHit = true; });
    Log::FormatFromPeer("ZorvVendingMachines: {} hit with a pickaxe - now showing slot {} ({})", Machine->Name(),
                        Machine->ShownSlot, VendingObjectName(Machine->SlotItems[size_t(Machine->ShownSlot)]));
}

ZorvVendingMachines::FMachine* ZorvVendingMachines::Find(FVendingState& State, std::string_view Path)
{
    const std::string Wanted = VendingDotted(Path);
    for (const std::unique_ptr<FMachine>& Machine : State.Machines)
        for (const TWeakObjectPtr<AZorvVendingMachine>& Weak : Machine->StandIns)
            if (const AZorvVendingMachine* StandIn = Weak.Get();
                StandIn != nullptr && FCaseFoldEqual{}(VendingDotted(StandIn->MachinePath), Wanted))
                return Machine.get();
    for (const std::unique_ptr<FMachine>& Machine : State.Machines)
        if (VendingEndsWithName(Path, Machine->Name())) return Machine.get();
    return nullptr;
}

bool ZorvVendingMachines::TryClaim(APlayerController& Claimer, std::string_view Path)
{
    if (!ContainsCaseFold(Path, VendingMachineMarker)) return false;
    UWorld* World = Claimer.GetWorld();
    if (World == nullptr) return true;
    FVendingState& State = World->GetSubsystem<FVendingState>();
    FMachine* Machine = Find(State, Path);
    std::string_view Reason;
    if (Machine == nullptr)
        Reason = "not a known machine";
    else if (Machine->Gone)
        Reason = "it is gone";
    else if (Machine->Claimed)
        Reason = "already claimed";
    else if (!RpcGates::IsWithinInteractReach(Claimer, Machine->Prop.Location))
        Reason = "out of reach";
    if (!Reason.empty())
    {
        Log::FormatFromPeer("ZorvVendingMachines: claim on '{}' ignored - {}", Path, Reason);
        return true;
    }
    Machine->Claimed = true;
    Machine->Claimer = &Claimer;
    Machine->ClaimedSlot = Machine->ShownSlot;
    Machine->DispenseTime = World->TimeSeconds + World->Options[LootSettings::VendingDispenseDelay];
    WakeFor(State, *Machine);
    Multicast(*World, *Machine, "PlayVendFX");
    if (Log::WantsPeerLine())
    {
        std::string Drops;
        for (const ZorvLootTables::FLootDrop& Drop : Machine->SlotDrops[size_t(Machine->ClaimedSlot)])
            Drops += fmt::format("{}{}x{}", Drops.empty() ? "" : ", ", Drop.Count, ObjectNameOfPath(Drop.ItemPath));
        Log::Line(fmt::format("ZorvVendingMachines: {} claimed {} ({}) slot {}: {}", Claimer.Name.ToString(),
                              Machine->Name(), RarityName(Machine->Rarity), Machine->ClaimedSlot, Drops));
    }
    return true;
}

void ZorvVendingMachines::Multicast(UWorld& World, FMachine& Machine, std::string_view RpcName)
{
    if (!World.NetDriver) return;
    for (UNetConnection* Connection : World.NetDriver->GetClientConnections())
        ForEachVendingStandIn(Machine, [&](AZorvVendingMachine& StandIn) {
            if (UActorChannel* Channel = VendingOpenChannel(*Connection, StandIn)) Channel->SendActorEvent(RpcName);
        });
}

} // namespace vorel
