#pragma once

#include "Core/Name.h"
#include "Core/WeakObjectPtr.h"
#include "GameModes/AircraftFlightInfo.h"
#include "Net/UniqueNetIdRepl.h"
#include "Replication/FastArraySerializer.h"
#include "Replication/GameMemberInfo.h"
#include "World/Info.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vorel
{

class AZorvClientAnnouncementManager;
class AZorvOrvaneAircraft;
class AZorvPoiManager;
class AZorvPropertyOverrideReplShared;
class AZorvSafeZoneIndicator;
class AZorvSpecialActorReplicationInfo;
class AZorvTimeOfDayManager;
class AZorvVolumeManager;
class APlayerState;
class UClass;

// The match phase as the game state replicates it.
enum class EOrvaneGamePhase : uint8_t
{
    None = 0,
    Setup = 1,
    Warmup = 2,
    Aircraft = 3,
    SafeZones = 4,
    EndGame = 5,
    EOrvaneGamePhase_MAX = 6,
};

// A phase by its member name ("SafeZones"); a value past the last member as
// its number.
std::string GamePhaseName(uint8_t Phase);

// The match roster: one fast-array item per player, which the game state
// replicates by deltas.
using FGameMemberInfoArray = FFastArraySerializer<FGameMemberInfo>;

// What every client knows of the match. Always relevant.
class AGameState : public AInfo
{
    VOREL_CLASS(AGameState)

    AGameState();

    // The world's time into ReplicatedWorldTimeSeconds (nothing without a
    // world). The world's tick calls it every 5 s.
    void UpdateServerTimeSeconds();

    float ReplicatedWorldTimeSeconds = 0.0f;
    TWeakObjectPtr<AZorvTimeOfDayManager> ZorvTimeOfDayManager;
    TWeakObjectPtr<APlayerState> WinningPlayerState;
    std::vector<TWeakObjectPtr<AZorvOrvaneAircraft>> Aircrafts;
    // Registry objects (map actors and assets) live longer than the world's
    // actors, so plain pointers.
    UObject* MapInfo = nullptr;
    FAircraftFlightInfo FlightPathMidLine;
    std::vector<FAircraftFlightInfo> TeamFlightPaths;
    std::vector<FName> AdditionalPlaylistLevelsStreamed;
    TWeakObjectPtr<AZorvSafeZoneIndicator> SafeZoneIndicator;
    UObject* WorldManager = nullptr;
    struct FPlaylistInfo
    {
        UObject* BasePlaylist = nullptr;
    } CurrentPlaylistInfo;
    UObject* GameModeClass = nullptr;
    FGameMemberInfoArray GameMemberInfoArray;
    TWeakObjectPtr<AZorvPoiManager> PoiManager;
    TWeakObjectPtr<AZorvClientAnnouncementManager> AnnouncementManager;
    TWeakObjectPtr<AZorvSpecialActorReplicationInfo> SpecialActorData;
    TWeakObjectPtr<AZorvPropertyOverrideReplShared> ReplOverrideData;
    TWeakObjectPtr<AZorvVolumeManager> VolumeManager;
    float WarmupCountdownStartTime = 0.0f;
    float WarmupCountdownEndTime = 99999.9f;
    float AircraftStartTime = 9999.9f;
    int32_t TotalPlayers = 1;
    int32_t PlayersLeft = 1;
    int32_t WinningTeam = 0;
    int32_t WinningScore = 0;
    int32_t TeamCount = 1;
    // How far above the ground a pawn that jumped from the bus gets its
    // glider forced open (GLIDER_DEPLOY_DISTANCE).
    float DefaultParachuteDeployTraceForGroundDistance = 10000.0f;
    float DefaultGliderRedeployCanRedeploy = 0.0f;
    float DefaultRedeployGliderLateralVelocityMult = 1.0f;
    float DefaultRedeployGliderHeightLimit = 576.0f;
    float SafeZonesStartTime = 0.0f;
    int32_t CurrentPlaylistId = 2;
    bool bReplicatedHasBegunPlay = false;
    bool bAircraftIsLocked = false;
    uint8_t SafeZonePhase = 0;
    uint8_t GamePhase = static_cast<uint8_t>(EOrvaneGamePhase::Warmup);
    bool bGameModeWillSkipAircraft = true;
    FName MatchState{"EnteringMap"};
};

} // namespace vorel
