#pragma once

#include "Core/WeakObjectPtr.h"
#include "GameModes/AircraftFlightInfo.h"
#include "World/Info.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorel
{

class AGameSession;
class AGameState;
class APawn;
class APlayerController;
class AZorvOrvaneAircraft;
class APlayerState;
class AZorvTeamPrivateInfo;
class FFloatSetting;
class FUniqueNetIdRepl;
class UNetConnection;
class UWorld;

// The rules of a match. The world makes it through its game instance and
// initialises it once the actors are in play; the set-up, the login and the
// phase tick are the game mode's own.
class AGameModeBase : public AInfo
{
    VOREL_CLASS(AGameModeBase)

    // Called once by UWorld::InitializeActorsForPlay with the URL's map and
    // its options text; Error receives what went wrong (nobody reads it).
    // Spawns the session, then builds the game state.
    virtual void InitGame(const std::string& MapName, const std::string& OptionsText, std::string& Error);
    // A cleaned-up connection's player leaves: its pawn, inventory,
    // broadcast info, player state and controller go; the roster and the
    // counters follow. Anything but a player controller is ignored.
    virtual void Logout(UObject& PlayerController, const UNetConnection* Connection);

    // The game state from the settings, the time-of-day manager and the five
    // management actors; InitGame only.
    void InitGameState();
    // The gameplay mutators of the match's playlist (the game state's base
    // playlist, the default solo one when PLAYLIST_ASSET is unset) and the
    // fiend encounter's, when it is on, each spawned, replicated and sent to
    // every joining client.
    void SpawnMutators(UWorld& World, std::string_view PlaylistPath);
    // MANAGEMENT_ACTORS is not exactly "0".
    bool ManagementActorsEnabled() const;
    // One management actor of class T (null when they are switched off or it
    // failed to spawn, which is logged).
    template <typename T>
    T* SpawnManagementActor(UWorld& World);

    // ---- Login ----------------------------------------------------------------------

    // Turns an accepted connection into a player: controller, inventory,
    // broadcast info, player state with name, team and squad, team record,
    // ability component and sets; starts the warmup clock on the first
    // login. Null with Error set when there is no session or world or the
    // controller does not spawn.
    APlayerController* Login(std::string_view Options, const FUniqueNetIdRepl& UniqueId, std::string& Error);
    // Puts the new player's first pawn on the warmup island (or at
    // SPAWN_LOCATION).
    void PostLogin(APlayerController& Controller);
    // A new pawn for the controller at Location, possessed; with SPAWN_EQUIP
    // "1" it holds the first inventory row. Null when it does not spawn.
    static APawn* SpawnAndPossessPawn(UWorld& World, APlayerController& Controller, const FVector& Location);
    // Three numbers "X,Y,Z"; none for unset or blank text, and none with a
    // line for anything else.
    static std::optional<FVector> ParseSpawnLocation(std::optional<std::string_view> Text);
    // SPAWN_LOCATION, parsed each time it is asked.
    std::optional<FVector> SpawnLocationOverride() const;
    // The first login begins the countdown (a creative world gets none);
    // acts once per world with a game state.
    void StartWarmupClock(float Now);

    // ---- Phases, bus and boarding -------------------------------------------------

    // The game mode's part of the world tick: boarding, late spectators, the
    // second list of feature ticks, then the end of the warmup.
    void TickPhases(UWorld& World, float Now);
    void TickLateSpectators(UWorld& World, float Now);
    // The bus heading in degrees: AIRCRAFT_YAW, else drawn once per match.
    float GetAircraftYaw();
    FAircraftFlightInfo PlanBus(UWorld& World);
    void PublishBusRoute();
    void SpawnAircraft(UWorld& World);
    void LaunchAircraft(UWorld& World);
    void ClearInventoryForBus(UWorld& World, APlayerController& Controller);
    void ResetVitalsForBus(UWorld& World, APlayerState& PlayerState);
    void TickDropDeadline(UWorld& World, AZorvOrvaneAircraft& Bus);
    void TickBoarding(UWorld& World);
    void TickBusPawnDestroy(UWorld& World);
    void TickBusGotoState(UWorld& World);
    void TickBusViewTargetProbe(UWorld& World, AZorvOrvaneAircraft& Bus);
    void DestroyWarmupPawnForBus(APlayerController& Controller);
    // A diagnostic of where the client's camera is after boarding, at most
    // five lines per boarded connection.
    void ProbeBusCamera(const UNetConnection* Connection, const FVector& CameraLocation);
    // The team-change request of a client: teams below 3 and the current one
    // are ignored.
    void SetTeam(UWorld& World, APlayerState& PlayerState, uint8_t Team);
    AZorvTeamPrivateInfo* GetOrCreateTeamPrivateInfo(UWorld& World, uint8_t Team);

    // The value of option Key ("?Key=value", key case ignored), else empty.
    static std::string ParseOption(std::string_view Options, std::string_view Key);
    // White space and control characters collapse, the ends are trimmed and
    // the name is cut to PLAYER_NAME_MAX_LENGTH UTF-16 units.
    std::string SanitizePlayerName(std::string_view Name) const;
    // With NAME_PRECOMPENSATE an integer K, each UTF-16 unit is shifted down
    // by ((index + pad) x 3 + K) mod 8, for clients that shift the names of
    // their squad list up again; unchanged otherwise.
    std::string PreCompensateName(std::string_view Name) const;
    // A float world setting, as its declaration reads it.
    float EnvFloat(const FFloatSetting& Setting) const;

    static constexpr std::array<std::string_view, 10> AttributeSetNames{
        "HealthSet",       "ControlResistanceSet", "DamageSet",     "MovementSet",    "AdvancedMovementSet",
        "ConstructionSet", "PlayerAttrSet",        "CharacterAttrSet", "WeaponAttrSet", "HomebaseSet"};

    // Every player of the match draws the next id; the first gets 256. One
    // counter per match: a process shared by several matches must not make
    // one match's ids depend on how many players joined the others.
    int32_t NextPlayerId = 255;
    // When the bus camera is probed after boarding, in seconds.
    static constexpr std::array<float, 5> BusCameraProbeTimes{0.5f, 1.5f, 3.0f, 6.0f, 12.0f};

    float WarmupEndTime = 0.0f;
    std::string OptionsString;
    AGameSession* GameSession = nullptr;
    AGameState* GameState = nullptr;
    std::map<uint8_t, TWeakObjectPtr<AZorvTeamPrivateInfo>> TeamPrivateInfos;
    std::vector<TWeakObjectPtr<AActor>> AlwaysOpenActors;
    TWeakObjectPtr<AZorvOrvaneAircraft> LaunchedAircraft;
    // Kept across ticks, so keyed by weak pointers: an actor destroyed and
    // freed is never taken for a new one in its memory, and the walk order
    // is the slot order, the same from run to run. A player's entries are
    // keyed by their controller (one per connection) and go when they log
    // out; a handed pawn's entry goes stale with the pawn.
    std::set<TWeakObjectPtr<APlayerController>> BusBoarded;
    std::map<TWeakObjectPtr<APlayerController>, std::pair<float, int32_t>> BusBoardedAt;
    std::map<TWeakObjectPtr<APlayerController>, float> BusBoardingHoldUntil;
    std::set<TWeakObjectPtr<APawn>> BusHandedPawns;
    std::map<TWeakObjectPtr<APlayerController>, float> LateSpectateAt;
    std::set<TWeakObjectPtr<APlayerController>> LateJoiners;
    std::map<TWeakObjectPtr<APlayerController>, float> BusPawnDestroyAt;
    std::map<TWeakObjectPtr<APlayerController>, float> BusGotoStateAt;
    std::map<TWeakObjectPtr<APlayerController>, float> BusViewTargetProbeAt;
    TWeakObjectPtr<AZorvOrvaneAircraft> Aircraft;
    int32_t NumJoined = 0;
    bool bWarmupClockStarted = false;
    bool bWarmupEnded = false;
    bool bDropWindowClosed = false;
    bool bAircraftYawChosen = false;
    float AircraftYaw = 0.0f;
};

} // namespace vorel
