#include "World/World.h"

#include "Core/Class.h"
#include "Core/ExceptionText.h"
#include "Core/GravikNames.h"
#include "Core/Level.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Core/ObjectGlobals.h"
#include "GameModes/GameModeBase.h"
#include "GameModes/GameState.h"
#include "Net/Channels/Channel.h"
#include "Net/IpEndpoint.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Physics/TerrainHeightMap.h"
#include "Physics/TerrainWalls.h"
#include "Physics/WorldCollision.h"
#include "World/Actor.h"
#include "World/GameInstance.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

namespace vorel
{

namespace
{
// The world refreshes the game state's replicated server time this often.
constexpr float WorldServerTimeUpdateInterval = 5.0f;

// Releases a world's arena at the end of a tick, also when a step threw.
struct FWorldTickRelease
{
    UWorld& World;
    ~FWorldTickRelease() { World.ReleaseDestroyedActors(); }
};
} // namespace

UWorld::UWorld(std::optional<uint64_t> RandomSeed)
    : Options(RErederIzuravi::FromEnvironment(std::nullopt)), Random(RandomSeed)
{
    ULevel* Level = UObjectGlobals::NewObject<ULevel>(nullptr, GUClassArray::StaticClass<ULevel>(),
                                                      FName(EName::PersistentLevel), EObjectFlags::NoFlags, Arena.get());
    Level->OwningWorld = this;
    Levels.push_back(Level);
    PersistentLevel = Level;
    CurrentLevel = Level;
}

UWorld::~UWorld()
{
    try
    {
        if (NetDriver) NetDriver->DisposeAsync();
    }
    catch (const std::exception& Error)
    {
        Log::Format("UWorld: disposing the net driver failed - {}", ExceptionFullText(Error));
    }
    ReleaseEverything();
}

// ---- Start-up ------------------------------------------------------------------------------

UGameInstance& UWorld::GetGameInstance() const
{
    if (!GameInstance) throw std::runtime_error("Attempted to retrieve null UGameInstance");
    return *GameInstance;
}

void UWorld::SetGameInstance(std::unique_ptr<UGameInstance> Instance) { GameInstance = std::move(Instance); }

bool UWorld::SetGameMode(const FUrl& Url)
{
    // This server never has a server connection, so it is never a client world.
    if (GameMode != nullptr) return false;
    GameMode = GetGameInstance().CreateGameModeForURL(Url, *this);
    return GameMode != nullptr;
}

void UWorld::PrintCollisionSummary() const
{
    std::string Line = "World collision: hulls ";
    if (WorldCollision::Loaded())
        Line += FormatCount(WorldCollision::ShapeCount()) + " shape(s) x " +
                FormatCount(WorldCollision::InstanceCount()) + " placement(s)";
    else
        Line += "NONE";
    Line += ", voxel walls ";
    TerrainWalls::EnsureLoaded();
    Line += TerrainWalls::IsLoaded() ? FormatCount(TerrainWalls::SpanCount()) + " span(s)" : "NONE";
    Line += ", placed-mesh heights ";
    // Both grids' reload checks, which load them before the first tick asks.
    TerrainHeightMap::Landscape().ReloadIfChanged();
    TerrainHeightMap::PlacedMeshes().ReloadIfChanged();
    Line += TerrainHeightMap::PlacedMeshes().IsLoaded() ? "loaded" : "NONE";
    Line += ".";
    Log::Line(Line);
}

void UWorld::InitializeActorsForPlay(const FUrl& Url, bool bResetTime)
{
    PrintCollisionSummary();
    if (bResetTime)
    {
        TimeSeconds = 0.0f;
        RealTimeSeconds = 0.0f;
        AudioTimeSeconds = 0.0f;
        UnpausedTimeSeconds = 0.0f;
    }
    const std::string OptionsText = Url.OptionsToString();
    const std::optional<std::string> Load = Url.GetOption("load", std::nullopt);
    // A URL that asks to load another map does not become this world's.
    if (!Load || Load->empty()) URL = Url;
    if (AreActorsInitialized()) return;
    bActorsInitialized = true;
    if (GameMode != nullptr)
    {
        std::string Error;
        GameMode->InitGame(Url.Map, OptionsText, Error);
    }
}

bool UWorld::AreActorsInitialized() const
{
    return bActorsInitialized && PersistentLevel != nullptr && !PersistentLevel->Actors.empty();
}

bool UWorld::Listen()
{
    if (NetDriver || bDisposed) return false;
    const std::string HostText = URL.Host.find(':') != std::string::npos ? "[" + URL.Host + "]" : URL.Host;
    const std::optional<FIpEndpoint> Local = FIpEndpoint::Parse(fmt::format("{}:{}", HostText, URL.Port));
    if (!Local) throw std::invalid_argument("UWorld.Listen: '" + URL.Host + "' port " + std::to_string(URL.Port) +
                                            " is not an address to listen on");
    NetDriver = std::make_unique<UIpNetDriver>(*Local);
    NetDriver->World = this;
    if (!NetDriver->Listen(*this))
    {
        NetDriver.reset();
        return false;
    }
    return true;
}

// ---- Per tick ----------------------------------------------------------------------------------

void UWorld::Tick(float InDeltaSeconds)
{
    if (bDisposed) return;
    FWorldTickRelease Release{*this};
    TickWatchdog.Begin();
    DeltaSeconds = InDeltaSeconds;
    TimeSeconds += InDeltaSeconds;
    RealTimeSeconds += InDeltaSeconds;
    AudioTimeSeconds += InDeltaSeconds;
    UnpausedTimeSeconds += InDeltaSeconds;

    if (GameMode != nullptr && GameMode->GameState != nullptr && TimeSeconds >= NextServerTimeUpdate)
    {
        NextServerTimeUpdate = TimeSeconds + WorldServerTimeUpdateInterval;
        GameMode->GameState->UpdateServerTimeSeconds();
    }

    // The gameplay frame: the match's fixed list of feature ticks, each group
    // ending at a watchdog mark so that a slow tick names the group that made
    // it slow. Every feature reads the world time, never a step.
    if (const auto TickFeatures = GameHooks().TickFeatures) TickFeatures(*this);

    if (NetDriver)
    {
        NetDriver->TickDispatch(InDeltaSeconds);
        NetDriver->PostTickDispatch();
        TickWatchdog.Mark("NetDriver.TickDispatch");
        NetDriver->TickFlush(InDeltaSeconds);
        TickWatchdog.Mark("NetDriver.TickFlush");
    }
    TickWatchdog.End();
}

// ---- The game above the world ----------------------------------------------------------------

UWorld::FGameHooks& UWorld::RegisteredGameHooks()
{
    // Set once during static initialisation, read only afterwards.
    static FGameHooks Hooks;
    return Hooks;
}

const UWorld::FGameHooks& UWorld::GameHooks() { return RegisteredGameHooks(); }

UWorld::FGameHooksRegistrar::FGameHooksRegistrar(const FGameHooks& Hooks)
{
    FGameHooks& Registered = RegisteredGameHooks();
    if (Registered.TickFeatures != nullptr || Registered.IslandSetting != nullptr)
        throw std::logic_error("UWorld: the game's hooks are registered once");
    Registered = Hooks;
}

void UWorld::ReleaseDestroyedActors()
{
    if (Arena) Arena->ReleasePending();
}

// ---- Subsystems ------------------------------------------------------------------------------------

size_t UWorld::AssignSubsystemSlot(std::atomic<size_t>& SlotPlusOne)
{
    static std::mutex Lock;
    static size_t Next = 0;
    std::lock_guard Guard(Lock);
    if (const size_t Known = SlotPlusOne.load(std::memory_order_relaxed); Known != 0) return Known - 1;
    const size_t Slot = Next++;
    SlotPlusOne.store(Slot + 1, std::memory_order_release);
    return Slot;
}

void UWorld::StoreSubsystem(size_t Slot, std::unique_ptr<FWorldSubsystem> Instance)
{
    if (Slot >= Subsystems.size()) Subsystems.resize(Slot + 1);
    Subsystems[Slot] = std::move(Instance);
    SubsystemOrder.push_back(Slot);
}

// ---- Spawning ----------------------------------------------------------------------------------------

AActor* UWorld::SpawnActor(UClass* Class, const FActorSpawnParameters& Params)
{
    if (Class == nullptr) return nullptr;

    ULevel* Level = Params.OverrideLevel;
    if (Level == nullptr && Params.Owner != nullptr) Level = Params.Owner->GetLevel();
    if (Level == nullptr) Level = CurrentLevel;

    UObject* TemplateObject = Params.Template != nullptr ? Params.Template : Class->GetDefaultObject();
    const AActor* Template = dynamic_cast<const AActor*>(TemplateObject);
    if (Template == nullptr) throw std::bad_cast();

    if (Params.Name.IsNone() && !Template->HasAnyFlags(EObjectFlags::ClassDefaultObject))
        throw std::logic_error("UWorld.SpawnActor: spawning an unnamed actor from a custom template is not implemented");

    using EMethod = ESpawnActorCollisionHandlingMethod;
    EMethod Method = Params.SpawnCollisionHandlingOverride;
    if (Params.bNoFail)
    {
        if (Method == EMethod::AdjustIfPossibleButDontSpawnIfColliding) Method = EMethod::AdjustIfPossibleButAlwaysSpawn;
        if (Method == EMethod::DontSpawnIfColliding) Method = EMethod::AlwaysSpawn;
    }
    if (Method == EMethod::Undefined) Method = Template->SpawnCollisionHandlingMethod;
    // No collision test is made, so a spawn that must not collide cannot be honoured.
    if (Method == EMethod::DontSpawnIfColliding)
        throw std::logic_error("UWorld.SpawnActor: 'do not spawn if colliding' is not implemented");

    UObject* Made = UObjectGlobals::NewObject(Level, Class, Params.Name, static_cast<EObjectFlags>(Params.ObjectFlags));
    AActor* Actor = dynamic_cast<AActor*>(Made);
    if (Actor == nullptr)
    {
        if (Made != nullptr) Arena->MarkForRelease(Made);
        throw std::runtime_error("Failed to create actor");
    }
    if (Actor->GetLevel() != Level)
    {
        Arena->MarkForRelease(Actor);
        throw std::runtime_error("Actor spawned with the incorrect level");
    }

    // The level lists its actors in spawn order (Destroy takes them out).
    Level->Actors.push_back(Actor);
    Actor->SpawnCollisionHandlingMethod = Method;
    if (Params.Owner != nullptr) Actor->Owner = Params.Owner;
    if (APawn* Instigator = dynamic_cast<APawn*>(Params.Instigator)) Actor->Instigator = Instigator;
    AddNetworkActor(Actor);
    return Actor;
}

AActor* UWorld::TrySpawnActor(UClass* Class, const FActorSpawnParameters& Params, std::string_view Caller)
{
    try
    {
        return SpawnActor(Class, Params);
    }
    catch (const std::exception& Error)
    {
        Log::Format("{}: spawning {} failed - {}", Caller, Class != nullptr ? Class->Name.ToString() : "null",
                    ExceptionFullText(Error));
        return nullptr;
    }
}

void UWorld::AddNetworkActor(AActor* Actor)
{
    if (Actor == nullptr || Actor->bActorIsBeingDestroyed || !NetDriver) return;
    ULevel* Level = Actor->GetLevel();
    if (Level == nullptr || std::find(Levels.begin(), Levels.end(), Level) == Levels.end()) return;
    NetDriver->AddNetworkActor(*Actor);
}

bool UWorld::NotifyAcceptingChannel(UChannel& Channel)
{
    if (Channel.Connection == nullptr) throw std::invalid_argument("UWorld.NotifyAcceptingChannel: the channel has no connection");
    const FConnectionDriver* Driver = Channel.Connection->Driver;
    if (Driver == nullptr) throw std::invalid_argument("UWorld.NotifyAcceptingChannel: the connection has no driver");
    const FChannelDefinition* Definition = Driver->FindChannelDefinition(Channel.ChName);
    if (Definition == nullptr)
        throw std::out_of_range("UWorld.NotifyAcceptingChannel: no channel definition named " + Channel.ChName.ToString());
    return Definition->ClientOpen;
}

void UWorld::Logout(UObject& PlayerController, UNetConnection& Connection)
{
    // The connection goes away with the player: nothing reaches it through
    // the controller from now on.
    if (auto* Controller = dynamic_cast<APlayerController*>(&PlayerController);
        Controller != nullptr && Controller->NetConnection == &Connection)
        Controller->NetConnection = nullptr;
    if (GameMode != nullptr) GameMode->Logout(PlayerController, &Connection);
}

// ---- Disposal --------------------------------------------------------------------------------------------

std::future<void> UWorld::DisposeAsync()
{
    std::promise<void> Done;
    std::exception_ptr Failure;
    try
    {
        if (NetDriver) NetDriver->DisposeAsync();
    }
    catch (...)
    {
        Failure = std::current_exception();
    }
    ReleaseEverything();
    if (Failure)
        Done.set_exception(Failure);
    else
        Done.set_value();
    return Done.get_future();
}

void UWorld::ReleaseEverything()
{
    bDisposed = true;
    {
        // Newest first: a later feature may lean on an earlier one.
        std::lock_guard Guard(SubsystemLock);
        for (std::atomic<FWorldSubsystem*>& Published : PublishedSubsystems)
            Published.store(nullptr, std::memory_order_relaxed);
        for (auto Slot = SubsystemOrder.rbegin(); Slot != SubsystemOrder.rend(); ++Slot) Subsystems[*Slot].reset();
        Subsystems.clear();
        SubsystemOrder.clear();
    }
    // Connections go with the driver; they may still name the player's actors.
    NetDriver.reset();
    GameMode = nullptr;
    GameInstance.reset();
    PersistentLevel = nullptr;
    CurrentLevel = nullptr;
    Levels.clear();
    // The arena frees every actor, level and component in one go; the
    // map-actor registry frees its own with the world.
    Arena.reset();
}

} // namespace vorel
