#pragma once

#include "Core/ErederIzuravi.h"
#include "Core/MapActorRegistry.h"
#include "Core/ObjectArena.h"
#include "Core/TickWatchdog.h"
#include "Core/Url.h"
#include "Net/NetworkNotify.h"
#include "Physics/PhysicsScene.h"
#include "World/ActorSpawnParameters.h"
#include "World/WorldRandom.h"
#include "World/WorldSubsystem.h"

#include <array>
#include <atomic>
#include <concepts>
#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace vorel
{

class AActor;
class AGameModeBase;
class APlayerController;
class FUniqueNetIdRepl;
class FInBunch;
class UActorChannel;
class UChannel;
class UNetConnection;
class UObject;
class UClass;
class UGameInstance;
class UIpNetDriver;
class ULevel;
struct FLockerSelection;
struct FVector;

// One running match: its levels and the actors spawned into them, its game
// instance and game mode, its own copy of the server settings, the per-world
// state of every game feature, its tick watchdog, its travel URL and, once it
// listens, its UDP net driver. A host builds it in a fixed order (construct,
// game instance, SetGameMode, InitializeActorsForPlay, Listen), ticks it on
// one thread and ends it with DisposeAsync. There is no per-actor tick and no
// actor list walked by the world: the driver's network-actor set is what
// replicates.
//
// The world owns every object made in it (through its object arena): an
// actor that is destroyed leaves every list at once and its memory goes at
// the end of the tick, so a pointer taken during a tick stays good for the
// rest of it; anything kept across ticks holds a TWeakObjectPtr.
class UWorld final : public INetworkNotify, public IPhysicsScene
{
public:
    // Answers the locker selection of an account (Game/Cosmetics/
    // LockerSelection.h); set by the host.
    using FLockerProvider = std::function<std::optional<FLockerSelection>(std::string_view AccountId)>;

    // In this order: the map-actor registry, the settings from the
    // environment, the subsystem table, the tick watchdog, the empty level
    // list, a default URL, then the persistent level, which is also the
    // current level. Its random draws follow from RandomSeed when one is
    // given (a replayable match), else from the system's entropy.
    explicit UWorld(std::optional<uint64_t> RandomSeed = std::nullopt);
    ~UWorld();
    UWorld(const UWorld&) = delete;
    UWorld& operator=(const UWorld&) = delete;

    // ---- Start-up ------------------------------------------------------------------

    // The game instance; throws "Attempted to retrieve null UGameInstance"
    // when the host has set none.
    UGameInstance& GetGameInstance() const;
    void SetGameInstance(std::unique_ptr<UGameInstance> Instance);

    // False, doing nothing, when the world is a client world or already has a
    // game mode; otherwise the game instance makes one, and the answer is
    // whether it did.
    bool SetGameMode(const FUrl& Url);

    // Prints what collision data is loaded, resets the clocks when asked,
    // takes the URL (unless it asks to load another map), then, the first
    // time, initialises the game mode.
    void InitializeActorsForPlay(const FUrl& Url, bool bResetTime);
    bool AreActorsInitialized() const;

    // Creates the UDP net driver on the URL's host and port and starts it:
    // Init with this world as notify target, the connectionless handler, the
    // receive loop. False when the world already listens or Init failed (the
    // world then has no driver). A bind failure throws.
    bool Listen();

    // ---- Per tick ------------------------------------------------------------------

    // The frame: the watchdog begins, the clocks advance, the game state's
    // server time is refreshed every 5 s, the game features tick, then the
    // network work (dispatch, then replication and sending), and the watchdog
    // ends. Actors destroyed during the tick are freed at its very end, even
    // when a step throws.
    void Tick(float DeltaSeconds);

    // ---- The game above the world ---------------------------------------------------

    // What the world asks of the game features, which live above it: their
    // part of every frame (the match's tick list, GameModes/MatchTick.cpp,
    // which ticks them and closes each group with its watchdog mark) and the
    // setting of the creative island under a location, which a pawn's fall
    // damage honours. Registered once for the process, from a static object
    // (GameModes/WorldGameHooks.cpp); a second registration throws. Without
    // one, a world ticks no feature and finds no island setting.
    struct FGameHooks
    {
        void (*TickFeatures)(UWorld& World) = nullptr;
        std::optional<std::string> (*IslandSetting)(UWorld& World, const FVector& Location,
                                                    std::string_view Key) = nullptr;
    };
    class FGameHooksRegistrar
    {
    public:
        explicit FGameHooksRegistrar(const FGameHooks& Hooks);
    };
    static const FGameHooks& GameHooks();

    // ---- Subsystems ------------------------------------------------------------------

    // The one state object of feature type T in this world, created on the
    // first request (under the world's lock, which the same thread may take
    // again), its World set and then Initialize run. An instance whose
    // Initialize threw stays and is returned from then on.
    //
    // Every feature asks for its state at least once a tick, so a state that
    // exists is read without the lock: it is published there only once its
    // Initialize has returned or thrown, so another thread never sees it half
    // made (until then, that thread waits on the lock as before).
    template <std::derived_from<FWorldSubsystem> T>
    T& GetSubsystem()
    {
        // Inline, so that a lookup of a state that exists is a few loads at
        // its call site rather than a call into the type's own copy of the
        // slow path below.
        const size_t Slot = SubsystemSlotOf<T>();
        if (Slot < PublishedSubsystems.size()) [[likely]]
            if (FWorldSubsystem* Published = PublishedSubsystems[Slot].load(std::memory_order_acquire)) [[likely]]
                return static_cast<T&>(*Published);
        return FindOrCreateSubsystem<T>(Slot);
    }

    // ---- Spawning --------------------------------------------------------------------

    // A new actor of Class in OverrideLevel, else the owner's level, else the
    // current level, with the owner, the instigator (when it is a pawn), the
    // name and the flags of Params, added to the driver's network-actor set.
    // Null for a null class. Throws for what is not supported (an unnamed
    // spawn from a custom template, "do not spawn if colliding") and for
    // "Failed to create actor" / "Actor spawned with the incorrect level";
    // callers catch and log, or use TrySpawnActor.
    AActor* SpawnActor(UClass* Class, const FActorSpawnParameters& Params = {});

    // The same, as T; an actor of another type is a std::bad_cast.
    template <typename T>
    T* SpawnActor(UClass* Class, const FActorSpawnParameters& Params = {})
    {
        AActor* Actor = SpawnActor(Class, Params);
        if (Actor == nullptr) return nullptr;
        T* Typed = dynamic_cast<T*>(Actor);
        if (Typed == nullptr) throw std::bad_cast();
        return Typed;
    }

    // SpawnActor that catches: a failure prints one line that names Caller,
    // the class and the error, and gives null; the world goes on.
    AActor* TrySpawnActor(UClass* Class, const FActorSpawnParameters& Params, std::string_view Caller);
    template <typename T>
    T* TrySpawnActor(UClass* Class, const FActorSpawnParameters& Params, std::string_view Caller)
    {
        return dynamic_cast<T*>(TrySpawnActor(Class, Params, Caller));
    }

    // Adds the actor to the driver's network-actor set, unless it is null or
    // being destroyed, has no level or one that is not this world's, or the
    // world does not listen.
    void AddNetworkActor(AActor* Actor);

    // What the driver reads: this world's settings and URL.
    const RErederIzuravi& NetworkSettings() const override { return Options; }
    // What the sweeps read (World/WorldPhysicsScene.cpp): this world's
    // settings, the bodies of its network actors as their gameplay records
    // give them, and what the gameplay areas' rows (World/MatchPhysics.h)
    // add to the map.
    const RErederIzuravi& PhysicsSettings() const override { return Options; }
    void GatherBodies(const FBodyQuery& Query, std::vector<FBodyCapsule>& Out) override;
    std::optional<FSkippedShapes> SkippedShapesNear(const FVector& Start, const FVector& End, float Radius) override;
    void SweepMatchGeometry(const AActor* Ignore, FSweepHit& Hit, const FVector& Start, const FVector& Delta,
                            float Radius) override;
    bool IsMatchGeometrySolid(const FVector& Point) override;
    const FUrl& NetworkURL() const override { return URL; }
    // Whether a client may open a channel of this channel's name: the
    // ClientOpen flag of the driver's definition (control and voice only).
    bool NotifyAcceptingChannel(UChannel& Channel) override;
    // The world's side of the join: Hello is answered with the challenge,
    // Netspeed sets the connection's rate, Login is welcomed, Join makes the
    // player. A type the connection's login state does not allow marks the
    // bunch in error.
    void NotifyControlMessage(UNetConnection& Connection, uint8_t MessageType, FInBunch& Bunch) override;

    // NMT_Welcome with the map and the game mode's class path, flushed; the
    // connection is then welcomed.
    void WelcomePlayer(UNetConnection& Connection);
    // The game mode's login and post-login for a connection; the controller
    // (or null, with Error set by the login) is the connection's.
    APlayerController* SpawnPlayActor(UNetConnection& Connection, int32_t RemoteRole, const FUrl& Url,
                                      const FUniqueNetIdRepl& PlayerId, std::string& Error, uint8_t NetPlayerIndex);
    // The benchmark's player without a handshake: the same welcome and
    // SpawnPlayActor, with the options given.
    APlayerController* LoginSyntheticPlayer(UNetConnection& Connection, const FUniqueNetIdRepl& PlayerId,
                                            std::string_view Options);
    // A new actor channel on the connection (first free index), bound to the
    // actor and replicated at once: its opening bunch goes out in this tick.
    UActorChannel* OpenActorChannelFor(UNetConnection& Connection, AActor& Actor);
    // The joining player's channels in their fixed order, then the RPCs that
    // start the client's match.
    void OpenJoiningPlayerChannels(UNetConnection& Connection, APlayerController& Controller);
    // CLIENT_INIT_RPCS: trimmed, empty entries dropped; parsed once.
    const std::vector<std::string>& GetClientInitRpcs();
    // HUD_CLASS, even when empty; the built-in HUD class when unset.
    std::string HudClassPath() const;
    void Logout(UObject& PlayerController, UNetConnection& Connection) override;

    // ---- Disposal --------------------------------------------------------------------

    // Disposes the driver (workers, socket, receive loop: every thread joined)
    // and then releases everything the world owns: the subsystems, the
    // driver, every actor and level. Completes when that is done; an error of
    // the driver's disposal is handed to the waiter (the rest is released all
    // the same). Afterwards the world has no levels and ticks nothing.
    std::future<void> DisposeAsync();
    bool IsDisposed() const { return bDisposed; }

    // Frees the actors destroyed since the last call (the tick does this at
    // its end).
    void ReleaseDestroyedActors();

    // The objects this world owns (actors, levels, components).
    // Null once the world is disposed.
    FObjectArena* ObjectArena() { return Arena.get(); }
    size_t NumLiveObjects() const { return Arena ? Arena->Num() : 0; }

    // ---- Fields ----------------------------------------------------------------------

private:
    // First, so that it goes last: everything below may point into it.
    std::unique_ptr<FObjectArena> Arena = std::make_unique<FObjectArena>();

public:
    UMapActorRegistry MapActorRegistry;
    // The world's settings, read through declared keys (Options[Key]) from
    // the table the instance resolves once. Settings assigned later (a test,
    // a tool) are a new instance: every read after the assignment sees them,
    // at the price of one more resolution; only what an owner caches on first
    // read by its own rule (the driver's REP_TICK, ...) keeps the old value.
    RErederIzuravi Options;
    // Every random draw of the match's features (tick thread only).
    FWorldRandom Random;

private:
    std::recursive_mutex SubsystemLock;
    std::vector<std::unique_ptr<FWorldSubsystem>> Subsystems;
    // The states whose Initialize has ended, by slot, for the lock-free read.
    // Slots past the end (more state types than this holds) take the lock.
    std::array<std::atomic<FWorldSubsystem*>, 256> PublishedSubsystems{};
    // Publishes a state once its Initialize has ended, however it ended; not
    // while the world lets its states go (one made then goes with them).
    struct FPublishOnExit
    {
        UWorld& World;
        size_t Slot;
        FWorldSubsystem& State;
        ~FPublishOnExit()
        {
            if (!World.bDisposed && Slot < World.PublishedSubsystems.size())
                World.PublishedSubsystems[Slot].store(&State, std::memory_order_release);
        }
    };
    // Slots in creation order, so that disposal frees the newest first.
    std::vector<size_t> SubsystemOrder;
    std::unique_ptr<UGameInstance> GameInstance;

public:
    FTickWatchdog TickWatchdog;
    AGameModeBase* GameMode = nullptr;
    std::vector<ULevel*> Levels;
    FUrl URL;
    ULevel* PersistentLevel = nullptr;
    ULevel* CurrentLevel = nullptr;
    std::unique_ptr<UIpNetDriver> NetDriver;
    FLockerProvider LockerProvider;
    // CLIENT_INIT_RPCS parsed on first use by the join.
    std::optional<std::vector<std::string>> ClientInitRpcs;

    // World time and its three companions, which advance and reset with it.
    float TimeSeconds = 0.0f;
    float RealTimeSeconds = 0.0f;
    float AudioTimeSeconds = 0.0f;
    float UnpausedTimeSeconds = 0.0f;
    float DeltaSeconds = 0.0f;
    float NextServerTimeUpdate = 0.0f;
    bool bActorsInitialized = false;

private:
    // One slot per subsystem type for the life of the process, so that a
    // lookup is an index rather than a hash of the type.
    //
    // The slot is kept plus one in a constant-initialised word per type, so
    // that reading it needs no guard (a function's static would first test
    // its guard, a second miss on every lookup); 0 until the type's first
    // lookup gives it one.
    template <typename T>
    struct TSubsystemSlot
    {
        static inline std::atomic<size_t> SlotPlusOne{0};
    };
    template <typename T>
    static size_t SubsystemSlotOf()
    {
        const size_t Known = TSubsystemSlot<T>::SlotPlusOne.load(std::memory_order_acquire);
        if (Known != 0) [[likely]] return Known - 1;
        return AssignSubsystemSlot(TSubsystemSlot<T>::SlotPlusOne);
    }
    // Gives the type behind SlotPlusOne its slot, once, however many threads
    // ask at the same time.
    static size_t AssignSubsystemSlot(std::atomic<size_t>& SlotPlusOne);
    // The state of a type not published yet (or past the published slots):
    // under the world's lock, made and initialised if it does not exist.
    template <std::derived_from<FWorldSubsystem> T>
    [[gnu::noinline]] T& FindOrCreateSubsystem(size_t Slot)
    {
        std::lock_guard Guard(SubsystemLock);
        if (Slot < Subsystems.size() && Subsystems[Slot]) return static_cast<T&>(*Subsystems[Slot]);
        auto Instance = std::make_unique<T>();
        T& Created = *Instance;
        Created.World = this;
        StoreSubsystem(Slot, std::move(Instance));
        const FPublishOnExit Publish{*this, Slot, Created};
        Created.Initialize();
        return Created;
    }
    void StoreSubsystem(size_t Slot, std::unique_ptr<FWorldSubsystem> Instance);
    void ReleaseEverything();
    static FGameHooks& RegisteredGameHooks();
    void PrintCollisionSummary() const;

    bool bDisposed = false;
};

} // namespace vorel
