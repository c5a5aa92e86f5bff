#pragma once

#include "Core/Name.h"
#include "Core/WeakObjectPtr.h"
#include "GameModes/AircraftFlightInfo.h"
#include "World/Info.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vorel
{

class AZorvTimeOfDayManager;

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
    // How far above the ground a pawn that jumped from the bus gets its
    // glider forced open (GLIDER_DEPLOY_DISTANCE).
    float DefaultParachuteDeployTraceForGroundDistance = 10000.0f;

    // Replicated state the game state's declarations read. Managers and
    // assets are actors of the world or process-wide objects.
    UObject* GameModeClass = nullptr;
    UObject* MapInfo = nullptr;
    UObject* BasePlaylist = nullptr;
    TWeakObjectPtr<AActor> PoiManager;
    TWeakObjectPtr<AActor> AnnouncementManager;
    TWeakObjectPtr<AActor> WorldManager;
    TWeakObjectPtr<AActor> SpecialActorData;
    TWeakObjectPtr<AActor> ReplOverrideData;
    TWeakObjectPtr<AActor> WinningPlayerState;
    TWeakObjectPtr<AActor> SafeZoneIndicator;
    TWeakObjectPtr<AActor> VolumeManager;
    FName MatchState;
    std::vector<FName> AdditionalPlaylistLevelsStreamed;
    std::vector<FAircraftFlightInfo> TeamFlightPaths;
    // Made with the game state and always present.
    std::unique_ptr<FAircraftFlightInfo> FlightPathMidLine = std::make_unique<FAircraftFlightInfo>();
    // The aircraft actors (objects of the world).
    std::vector<UObject*> Aircrafts;
    float WarmupCountdownStartTime = 0.0f;
    float WarmupCountdownEndTime = 0.0f;
    float AircraftStartTime = 0.0f;
    float SafeZonesStartTime = 0.0f;
    float DefaultGliderRedeployCanRedeploy = 0.0f;
    float DefaultRedeployGliderLateralVelocityMult = 0.0f;
    float DefaultRedeployGliderHeightLimit = 0.0f;
    int32_t TeamCount = 0;
    int32_t TotalPlayers = 0;
    int32_t PlayersLeft = 0;
    int32_t WinningTeam = 0;
    int32_t WinningScore = 0;
    int32_t CurrentPlaylistId = 0;
    uint8_t GamePhase = 0;
    uint8_t SafeZonePhase = 0;
    bool bReplicatedHasBegunPlay = false;
    bool bGameModeWillSkipAircraft = false;
    bool bAircraftIsLocked = false;
};

} // namespace vorel
