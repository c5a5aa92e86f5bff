// The hub's plots: the plot table and box, claiming a plot, portal travel,
// who stands on which plot, the ghost flag and the creative tick.

#include "Game/Creative/Creative.h"

#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Core/ObjectGlobals.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Game/Creative/CreativeDevices.h"
#include "Game/Creative/CreativeIslands.h"
#include "Game/Creative/CreativeMinigame.h"
#include "Game/Creative/CreativeOptions.h"
#include "Game/Creative/CreativePhone.h"
#include "Game/Creative/CreativePlotRows.h"
#include "Game/Creative/CreativePrefabs.h"
#include "Game/Creative/CreativeSaves.h"
#include "Game/Creative/CreativeSettings.h"
#include "Game/Creative/PlaysetLevelStreamComponent.h"
#include "Game/Creative/ZorvCreativePortal.h"
#include "Game/Creative/ZorvLevelSaveComponent.h"
#include "Game/Creative/ZorvVolume.h"
#include "Game/Items/ZorvInventory.h"
#include "GameModes/GameModeBase.h"
#include "GameModes/GameState.h"
#include "GameModes/ZorvVolumeManager.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "World/LevelStandIns.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <typeinfo>

namespace vorel
{

namespace
{
// The plot box around VolumeAt.
constexpr float PlotHalfExtent = 28160.0f;
constexpr float PlotBelow = 2000.0f;
constexpr float PlotAbove = 40000.0f;
// A portal takes a pawn within 95 units of it horizontally whose height
// lies within 210 of 104 above it.
constexpr float PortalReachSquared = 9025.0f;
constexpr float PortalLift = 104.0f;
constexpr float PortalReachZ = 210.0f;
constexpr float PortalCooldown = 3.0f;
// A player stays listed on a plot this long after they were last seen on it.
constexpr float MembershipLinger = 2.0f;
// The object flags of the plot volume's components.
constexpr EObjectFlags ComponentFlags = static_cast<EObjectFlags>(0x40040);

std::array<ZorvCreative::FPlot, ZorvCreative::PlotCount> BuildPlots()
{
    std::array<ZorvCreative::FPlot, ZorvCreative::PlotCount> Plots;
    for (size_t Index = 0; Index < Plots.size(); ++Index)
    {
        const FCreativePlotRow& Row = CreativePlotRows[Index];
        Plots[Index] = {std::string(Row.Portal),
                        {Row.PortalAt[0], Row.PortalAt[1], Row.PortalAt[2]},
                        std::string(Row.Volume),
                        {Row.VolumeAt[0], Row.VolumeAt[1], Row.VolumeAt[2]}};
    }
    return Plots;
}

bool Near(const FVector& Pawn, const FVector& Point)
{
    const float X = Pawn.X - Point.X;
    const float Y = Pawn.Y - Point.Y;
    return X * X + Y * Y <= PortalReachSquared && std::fabs(Pawn.Z - (Point.Z + PortalLift)) <= PortalReachZ;
}

// A pawn that stands somewhere: alive in the world and placed.
bool Placed(const APawn* Pawn) { return Pawn != nullptr && !Pawn->bActorIsBeingDestroyed && Pawn->bHasLocation; }

// FNV-1a of the object's name: the same for one object as long as it lives
// (and for the same run of a seeded match).
uint32_t StableHash(std::string_view Name)
{
    uint32_t Hash = 2166136261u;
    for (const char C : Name)
    {
        Hash ^= static_cast<unsigned char>(C);
        Hash *= 16777619u;
    }
    return Hash;
}

// The plots, in index order, whose owner no client connection now plays.
std::vector<int32_t> GonePlotsOf(const UNetDriver& Driver, const ZorvCreative::FState& State)
{
    std::vector<const FUniqueNetIdRepl*> Connected;
    for (const UNetConnection* Connection : Driver.GetClientConnections())
    {
        const APlayerController* Controller = Connection->PlayerController.Get();
        const APlayerState* PlayerState = Controller != nullptr ? Controller->PlayerState.Get() : nullptr;
        if (PlayerState != nullptr && PlayerState->UniqueId.IsValid()) Connected.push_back(&PlayerState->UniqueId);
    }
    std::vector<int32_t> Gone;
    for (int32_t Plot = 0; Plot < ZorvCreative::PlotCount; ++Plot)
    {
        const FUniqueNetIdRepl& Owner = State.Plots[size_t(Plot)].OwnerId;
        if (std::none_of(Connected.begin(), Connected.end(), [&](const FUniqueNetIdRepl* Id) { return *Id == Owner; }))
            Gone.push_back(Plot);
    }
    return Gone;
}

template <typename TComponent>
TComponent* MakeComponent(AZorvVolume& Volume, const char* Name)
{
    return UObjectGlobals::NewObject<TComponent>(&Volume, GUClassArray::StaticClass<TComponent>(), FName(Name),
                                                 ComponentFlags);
}
} // namespace

std::string ZorvCreative::FPlot::ToString() const
{
    return fmt::format("FPlot {{ Portal = {}, PortalAt = {}, Volume = {}, VolumeAt = {} }}", Portal,
                       PortalAt.ToString(), Volume, VolumeAt.ToString());
}

const std::array<ZorvCreative::FPlot, ZorvCreative::PlotCount>& ZorvCreative::Plots()
{
    static const std::array<FPlot, PlotCount> Table = BuildPlots();
    return Table;
}

void ZorvCreative::Publish(UNetDriver& Driver, AActor& Actor)
{
    if (!Driver.GetNetworkObjects().Contains(&Actor))
    {
        Actor.SetReplicates(true);
        Driver.AddNetworkActor(Actor);
    }
    Actor.FlushNetDormancy();
}

bool ZorvCreative::Enabled(const UWorld& World)
{
    // Both are plain reads; the levels, off unless a playlist names the
    // island group, are the one that usually answers.
    if (!World.Options[CreativeSettings::AdditionalLevels].bNamesIslandGroup) return false;
    return World.Options[CreativeSettings::CreativePlots];
}

bool ZorvCreative::PlotContains(int32_t Plot, const FVector& Location)
{
    const FVector& Centre = Plots().at(size_t(Plot)).VolumeAt;
    // Written so that a coordinate that is not a number fails.
    return std::fabs(Location.X - Centre.X) <= PlotHalfExtent && std::fabs(Location.Y - Centre.Y) <= PlotHalfExtent &&
           Location.Z >= Centre.Z - PlotBelow && Location.Z <= Centre.Z + PlotAbove;
}

int32_t ZorvCreative::PlotAt(const FVector& Location)
{
    for (int32_t Plot = 0; Plot < PlotCount; ++Plot)
        if (PlotContains(Plot, Location)) return Plot;
    return -1;
}

AZorvVolume* ZorvCreative::VolumeAt(UWorld& World, const std::optional<FVector>& Location)
{
    if (!Location) return nullptr;
    FState& State = World.GetSubsystem<FState>();
    for (int32_t Plot = 0; Plot < PlotCount; ++Plot)
    {
        AZorvVolume* Volume = State.Plots[size_t(Plot)].Volume.Get();
        if (Volume != nullptr && PlotContains(Plot, *Location)) return Volume;
    }
    return nullptr;
}

int32_t ZorvCreative::IndexOf(const FState& State, const FPlotState& Plot)
{
    if (&Plot < State.Plots.data() || &Plot >= State.Plots.data() + State.Plots.size()) return -1;
    return int32_t(&Plot - State.Plots.data());
}

std::optional<std::string> ZorvCreative::IdTextOf(const APlayerState* PlayerState)
{
    if (PlayerState == nullptr || !PlayerState->UniqueId.IsValid()) return std::nullopt;
    return PlayerState->UniqueId.ToDebugString();
}

FVector ZorvCreative::SkyStartFor(int32_t Plot, const FPlotState& PlotState, std::string_view ObjectName)
{
    const std::vector<FVector>* Starts = &PlotState.Template->SkyStarts;
    if (Starts->empty()) Starts = &ZorvCreativeIslandTemplates::Default().SkyStarts;
    const FVector& Centre = Plots()[size_t(Plot)].VolumeAt;
    const FVector& Start = (*Starts)[StableHash(ObjectName) % Starts->size()];
    return {Centre.X + Start.X, Centre.Y + Start.Y, Centre.Z + Start.Z + PlotState.Template->OffsetZ};
}

bool ZorvCreative::HasGroupMaster(const UNetConnection& Connection)
{
    static const std::string Path(GroupMasterPath);
    return Connection.VisibleLevelNames.contains(Path) || Connection.LatestLevelInstanceByFile.contains(Path);
}

void ZorvCreative::Tick(UWorld& World)
{
    if (!Enabled(World) || !World.NetDriver) return;
    UNetDriver& Driver = *World.NetDriver;
    FState& State = World.GetSubsystem<FState>();
    if (!State.Announced)
    {
        State.Announced = true;
        World.GetSubsystem<BuildingStructuralSupportSystem>().CollapseSuppressed =
            !World.Options[CreativeSettings::Collapse];
        Log::Format("ZorvCreative: {} island plots - each player is given one when their client has "
                    "PG_Island_GroupMaster loaded (CREATIVE_PLOTS=0 turns it off).",
                    PlotCount);
    }

    const bool bAssumeLevel = World.Options[CreativeSettings::AssumeLevel];
    static const std::string GroupMaster(GroupMasterPath);
    State.GonePlots.reset();
    State.bClaiming = true;
    for (UNetConnection* Connection : Driver.GetClientConnections())
    {
        APlayerController* Controller = Connection->PlayerController.Get();
        APlayerState* PlayerState = Controller != nullptr ? Controller->PlayerState.Get() : nullptr;
        if (PlayerState == nullptr || !PlayerState->UniqueId.IsValid() || Controller->OwnedPortal.IsValid()) continue;
        // With the level assumed, the set holds it once it was added, so the
        // test of HasGroupMaster is known; a long path hashes three times otherwise.
        if (bAssumeLevel && !Connection->VisibleLevelNames.contains(GroupMaster))
            Connection->VisibleLevelNames.insert(GroupMaster);
        if (bAssumeLevel || HasGroupMaster(*Connection))
            Claim(World, Driver, State, *Controller, PlayerState->UniqueId);
    }
    State.bClaiming = false;
    State.GonePlots.reset();

    TickPortals(World, Driver, State);

    // Inventory re-sends that are due, from a snapshot: the walk changes the map.
    const float Now = World.TimeSeconds;
    std::vector<TWeakObjectPtr<APlayerController>> Due;
    for (const auto& [Controller, At] : State.InventoryResendAt)
        if (At <= Now) Due.push_back(Controller);
    for (const TWeakObjectPtr<APlayerController>& Weak : Due)
    {
        State.InventoryResendAt.erase(Weak);
        APlayerController* Controller = Weak.Get();
        if (Controller == nullptr || Controller->bActorIsBeingDestroyed) continue;
        if (AZorvInventory* Inventory = Controller->WorldInventory.Get()) ResendInventory(*Inventory);
    }

    ZorvCreativePhone::Tick(World);
    ZorvCreativePrefabs::Tick(World);
    ZorvCreativeSaves::Tick(World);
    ZorvCreativeOptions::Tick(World);
    ZorvCreativeIslands::TickTest(World);
    ZorvCreativeMinigame::Tick(World);
    TickPhase(World, Driver);
    TickVolumeMembership(World, Driver, State);
}

void ZorvCreative::Claim(UWorld& World, UNetDriver& Driver, FState& State, APlayerController& Controller,
                         const FUniqueNetIdRepl& UniqueId)
{
    int32_t Chosen = -1;
    bool bTakenOver = false;
    for (int32_t Plot = 0; Plot < PlotCount && Chosen < 0; ++Plot)
        if (State.Plots[size_t(Plot)].Owner && State.Plots[size_t(Plot)].OwnerId == UniqueId) Chosen = Plot;
    for (int32_t Plot = 0; Plot < PlotCount && Chosen < 0; ++Plot)
        if (!State.Plots[size_t(Plot)].Owner) Chosen = Plot;
    if (Chosen < 0)
    {
        // Every plot is owned: the first whose owner is not connected. The
        // tick works this out once for all its claims; a claim made on its
        // own works it out afresh.
        std::vector<int32_t> Fresh;
        std::vector<int32_t>* Gone = &Fresh;
        if (State.bClaiming)
        {
            if (!State.GonePlots) State.GonePlots = GonePlotsOf(Driver, State);
            Gone = &*State.GonePlots;
        }
        else
            Fresh = GonePlotsOf(Driver, State);
        if (!Gone->empty())
        {
            Chosen = Gone->front();
            bTakenOver = true;
        }
    }
    if (Chosen < 0) return;
    const std::string IdText = UniqueId.ToDebugString();
    const FPlot& Row = Plots()[size_t(Chosen)];
    FPlotState& Plot = State.Plots[size_t(Chosen)];

    const std::optional<std::string> PortalPath = LevelStandIns::LoadedPath(Driver, GroupMasterPath, Row.Portal);
    const std::optional<std::string> VolumePath = LevelStandIns::LoadedPath(Driver, GroupMasterPath, Row.Volume);
    if (!PortalPath || !VolumePath) return;
    if (bTakenOver)
    {
        Log::Format("ZorvCreative: plot {} of {} (gone) goes to {}.", Chosen + 1, *Plot.Owner, IdText);
        // Its new owner is connected: the next claim of the tick looks further.
        if (State.GonePlots) std::erase(*State.GonePlots, Chosen);
    }

    try
    {
        if (!Plot.Portal.IsValid()) Plot.Portal = World.MapActorRegistry.GetOrCreate<AZorvCreativePortal>(*PortalPath);
        if (!Plot.Volume.IsValid()) Plot.Volume = World.MapActorRegistry.GetOrCreate<AZorvVolume>(*VolumePath);
    }
    catch (const std::exception& Error)
    {
        Log::Format("ZorvCreative: no stand-in for plot {} - {}", Chosen + 1, Error.what());
        return;
    }
    AZorvCreativePortal* Portal = Plot.Portal.Get();
    AZorvVolume* Volume = Plot.Volume.Get();
    if (Portal == nullptr || Volume == nullptr)
    {
        Log::Format("ZorvCreative: no stand-in for plot {} - the map-actor registry made no actor", Chosen + 1);
        return;
    }

    Portal->bPlayerPlaced = false;
    Portal->MadeForWorld = &World;
    Portal->MapActorPath = *PortalPath;
    Volume->bPlayerPlaced = false;
    Volume->MadeForWorld = &World;
    Volume->MapActorPath = *VolumePath;

    Portal->OwningPlayer = UniqueId;
    Portal->PlayersReady.clear();
    Portal->PlayersReady.push_back(UniqueId);
    Portal->bUserInitiatedLoad = true;
    Portal->bPortalOpen = true;

    ZorvCreativeIslands::FAccount& Account = ZorvCreativeIslands::Of(World, IdText);
    ZorvCreativeIslands::FIsland& Island = ZorvCreativeIslands::Current(Account);

    Volume->VolumeState = 3;
    if (Volume->LevelSaveComponent == nullptr)
        Volume->LevelSaveComponent = MakeComponent<UZorvLevelSaveComponent>(*Volume, "LevelSave");
    if (Volume->PlaysetLevelStreamComponent == nullptr)
        Volume->PlaysetLevelStreamComponent = MakeComponent<UPlaysetLevelStreamComponent>(*Volume, "PlaysetLevelStream");
    Volume->LevelSaveComponent->AccountIdOfOwner = UniqueId;
    Volume->LevelSaveComponent->bIsLoaded = true;

    ZorvCreative::Publish(Driver, *Portal);
    ZorvCreative::Publish(Driver, *Volume);

    Plot.Owner = IdText;
    Plot.OwnerId = UniqueId;
    ZorvCreativeMinigame::EnsurePlot(World, Chosen, *Volume);
    ApplyIsland(World, Driver, Chosen, Island);
    ZorvCreativeSaves::OnClaimed(World, Chosen, IdText, Island.Id, Row.VolumeAt, Controller.PlayerState.Get());

    Account.CurrentId = Island.Id;
    Island.LastLoaded = ZorvCreativeIslands::NowTicks();
    if (Account.Persisted) ZorvCreativeIslands::Write(World, Account);

    Controller.OwnedPortal = Portal;
    Controller.CreativePlotLinkedVolume = Volume;
    ZorvCreativeIslands::Sync(World, Controller);
    Log::Format("ZorvCreative: {} owns plot {} - portal {}, island {} at {}, holding '{}' ({}).", IdText, Chosen + 1,
                Row.Portal, Row.Volume, Row.VolumeAt.ToString(), Island.Title, Island.Template);
}

void ZorvCreative::TickPortals(UWorld& World, UNetDriver& Driver, FState& State)
{
    const float Now = World.TimeSeconds;
    const bool bClearInventory = World.Options[CreativeSettings::IslandClearInventory];
    // The open portals, looked up once for every pawn of the tick.
    std::array<bool, PlotCount> Open{};
    bool bAnyOpen = false;
    for (int32_t Index = 0; Index < PlotCount; ++Index)
    {
        const AZorvCreativePortal* Portal = State.Plots[size_t(Index)].Portal.Get();
        Open[size_t(Index)] = Portal != nullptr && Portal->bPortalOpen;
        bAnyOpen |= Open[size_t(Index)];
    }
    static const std::vector<UNetConnection*> NoConnections;
    for (UNetConnection* Connection : bAnyOpen ? Driver.GetClientConnections() : NoConnections)
    {
        APlayerController* Controller = Connection->PlayerController.Get();
        APawn* Pawn = Controller != nullptr ? Controller->Pawn.Get() : nullptr;
        if (!Placed(Pawn) || !Pawn->PlayerState.IsValid()) continue;
        if (const auto Last = State.TeleportedAt.find(TWeakObjectPtr<APawn>(Pawn));
            Last != State.TeleportedAt.end() && Now - Last->second < PortalCooldown)
            continue;
        const FVector Where = Pawn->Location;
        for (int32_t Index = 0; Index < PlotCount; ++Index)
        {
            if (!Open[size_t(Index)]) continue;
            FPlotState& Plot = State.Plots[size_t(Index)];
            const FPlot& Row = Plots()[size_t(Index)];
            if (Near(Where, Row.PortalAt))
            {
                const FVector Destination = SkyStartFor(Index, Plot, Pawn->Name.ToString());
                State.TeleportedAt[TWeakObjectPtr<APawn>(Pawn)] = Now;
                Teleport(World, *Pawn, Destination, true);
                AController* Owner = Pawn->Controller.Get();
                if (bClearInventory && Owner != nullptr && typeid(*Owner) == typeid(APlayerController))
                    ZorvCreativeDevices::ClearOnArrival(static_cast<APlayerController&>(*Owner));
                EnterIsland(World, *Pawn, Plot);
                Log::Format("ZorvCreative: {} took portal {} to plot {} ({}'s) - {}.", Pawn->Name.ToString(),
                            Row.Portal, Index + 1, Plot.Owner.value_or("nobody"), Destination.ToString());
                break;
            }
            if (!Plot.Template->ReturnPortalAt) continue;
            const FVector& At = *Plot.Template->ReturnPortalAt;
            const FVector Back{Row.VolumeAt.X + At.X, Row.VolumeAt.Y + At.Y,
                               Row.VolumeAt.Z + At.Z + Plot.Template->OffsetZ};
            if (Near(Where, Back))
            {
                State.TeleportedAt[TWeakObjectPtr<APawn>(Pawn)] = Now;
                Teleport(World, *Pawn, HubSpawn(World), false);
                LeaveIsland(*Pawn);
                Log::Format("ZorvCreative: {} took plot {}'s portal back to the hub.", Pawn->Name.ToString(), Index + 1);
                break;
            }
        }
    }
    std::erase_if(State.TeleportedAt, [](const auto& Entry) {
        const APawn* Pawn = Entry.first.Get();
        return Pawn == nullptr || Pawn->bActorIsBeingDestroyed;
    });
}

void ZorvCreative::TickVolumeMembership(UWorld& World, UNetDriver& Driver, FState& State)
{
    AGameState* GameState = World.GameMode != nullptr ? World.GameMode->GameState : nullptr;
    AZorvVolumeManager* Manager = GameState != nullptr ? GameState->VolumeManager.Get() : nullptr;
    if (Manager == nullptr) return;
    auto& Members = Manager->VolumeActivePlayers;
    const float Now = World.TimeSeconds;
    // The plots' volumes, looked up once for every pawn of the tick.
    std::array<AZorvVolume*, PlotCount> Volumes{};
    for (int32_t Index = 0; Index < PlotCount; ++Index) Volumes[size_t(Index)] = State.Plots[size_t(Index)].Volume.Get();

    for (UNetConnection* Connection : Driver.GetClientConnections())
    {
        APlayerController* Controller = Connection->PlayerController.Get();
        APlayerState* PlayerState = Controller != nullptr ? Controller->PlayerState.Get() : nullptr;
        APawn* Pawn = Controller != nullptr ? Controller->Pawn.Get() : nullptr;
        if (PlayerState == nullptr || !PlayerState->UniqueId.IsValid() || !Placed(Pawn)) continue;
        for (int32_t Index = 0; Index < PlotCount; ++Index)
        {
            AZorvVolume* Volume = Volumes[size_t(Index)];
            if (Volume == nullptr || !PlotContains(Index, Pawn->Location)) continue;
            FPlotState& Plot = State.Plots[size_t(Index)];
            // Equal ids have equal id texts, and only they do.
            const auto Found = std::find_if(Members.Items.begin(), Members.Items.end(), [&](const auto& Item) {
                return Item.Volume.Get() == Volume && Item.PlayerId == PlayerState->UniqueId;
            });
            int32_t Id = 0;
            if (Found != Members.Items.end())
                Id = Found->ReplicationId;
            else
            {
                FVolumePlayerStateInfo Item;
                Item.PlayerId = PlayerState->UniqueId;
                Item.PlayerState = PlayerState;
                Item.Volume = Volume;
                Id = Members.Add(std::move(Item)).ReplicationId;
                const std::string IdText = PlayerState->UniqueId.ToDebugString();
                const bool bOwn = Plot.Owner == IdText;
                Log::Format("ZorvCreative: {} is on plot {} ({}'s) - {}", IdText, Index + 1,
                            Plot.Owner.value_or("nobody"), bOwn ? "their own, so they may fly and edit." : "a visitor.");
            }
            State.MemberSeenAt[Id] = Now;
            break;
        }
    }

    bool bRemoved = false;
    for (auto Item = Members.Items.begin(); Item != Members.Items.end();)
    {
        const auto Seen = State.MemberSeenAt.find(Item->ReplicationId);
        if (Seen == State.MemberSeenAt.end() || Now - Seen->second <= MembershipLinger)
        {
            ++Item;
            continue;
        }
        State.MemberSeenAt.erase(Seen);
        const UObject* Volume = Item->Volume.Get();
        Log::Format("ZorvCreative: {} left {}.", Item->PlayerId.ToDebugString(),
                    Volume != nullptr ? Volume->Name.ToString() : std::string("None"));
        Item = Members.Items.erase(Item);
        bRemoved = true;
    }
    if (bRemoved) Members.MarkArrayDirty();
}

void ZorvCreative::TickPhase(UWorld& World)
{
    if (World.NetDriver) TickPhase(World, *World.NetDriver);
}

void ZorvCreative::TickPhase(UWorld& World, UNetDriver& Driver)
{
    TickSkydives(World);
    const float Now = World.TimeSeconds;
    for (UNetConnection* Connection : Driver.GetClientConnections())
    {
        APlayerController* Controller = Connection->PlayerController.Get();
        APawn* Pawn = Controller != nullptr ? Controller->Pawn.Get() : nullptr;
        if (Pawn == nullptr) continue;
        const bool bFlying = Pawn->LastClientMovementMode == std::optional<uint8_t>(APawn::MoveFlying);
        if (bFlying) Controller->CreativePhaseGraceEnd = 0.0f;
        const bool bPhase = Controller->bIsCreativeModeEnabled && Controller->bWantsCreativePhase &&
                            (bFlying || Now < Controller->CreativePhaseGraceEnd);
        if (bPhase == Pawn->bIsCreativeGhostModeActivated) continue;
        Pawn->bIsCreativeGhostModeActivated = bPhase;
        Log::Format("ZorvCreative: {} phase {} (wants {}, flying {}).", Pawn->Name.ToString(), bPhase ? "on" : "off",
                    Controller->bWantsCreativePhase ? "True" : "False", bFlying ? "True" : "False");
    }
}

bool AZorvCreativePortal::IsNetRelevantFor(const AActor* Viewer, const std::optional<FVector>&) const
{
    const UWorld* World = MadeForWorld != nullptr ? MadeForWorld : GetWorld();
    return World != nullptr && MapActorPath && LevelStandIns::ClientHasLevel(*World, Viewer, *MapActorPath);
}

bool AZorvVolume::IsNetRelevantFor(const AActor* Viewer, const std::optional<FVector>&) const
{
    if (!MapActorPath) return true;
    const UWorld* World = MadeForWorld != nullptr ? MadeForWorld : GetWorld();
    return World != nullptr && MapActorPath && LevelStandIns::ClientHasLevel(*World, Viewer, *MapActorPath);
}

} // namespace vorel
