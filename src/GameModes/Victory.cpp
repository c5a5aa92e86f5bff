#include "GameModes/Victory.h"

#include "Core/Log.h"
#include "Game/Items/ZorvWeapon.h"
#include "GameModes/ClientCalls.h"
#include "GameModes/GameModeBase.h"
#include "GameModes/GameModeSettings.h"
#include "GameModes/GameState.h"
#include "GameModes/Respawn.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <fmt/format.h>

#include <cmath>

namespace vorel
{

namespace
{
constexpr uint8_t VictoryUnspecifiedCause = 48;

AGameState* VictoryGameState(UWorld& World)
{
    return World.GameMode != nullptr ? World.GameMode->GameState : nullptr;
}
} // namespace

std::vector<APlayerController*> ZorvVictory::Alive(UWorld& World)
{
    std::vector<APlayerController*> Result;
    if (!World.NetDriver) return Result;
    for (UNetConnection* Connection : World.NetDriver->GetClientConnections())
    {
        APlayerController* Controller = Connection != nullptr ? Connection->PlayerController.Get() : nullptr;
        if (Controller == nullptr || !Controller->bMarkedAlive || Controller->bActorIsBeingDestroyed) continue;
        const APlayerState* PlayerState = Controller->PlayerState.Get();
        if (PlayerState == nullptr || PlayerState->bEliminated) continue;
        Result.push_back(Controller);
    }
    return Result;
}

void ZorvVictory::OnPlayerOut(UWorld& World, APlayerState* Eliminator, uint8_t Cause)
{
    if (!World.Options[GameModeSettings::Victory]) return;
    AGameState* GameState = VictoryGameState(World);
    if (GameState == nullptr) return;
    FVictoryState& State = World.GetSubsystem<FVictoryState>();
    if (State.bDecided || GameState->GamePhase < static_cast<uint8_t>(EOrvaneGamePhase::Aircraft)) return;
    if (ZorvRespawn::Allowed(World)) return;
    const std::vector<APlayerController*> Left = Alive(World);
    if (Left.size() != 1 || GameState->TotalPlayers < 2) return;
    Decide(World, State, *Left.front(), Eliminator, Cause);
}

void ZorvVictory::Decide(UWorld& World, FVictoryState& State, APlayerController& Winner, APlayerState* Eliminator,
                         uint8_t Cause)
{
    State.bDecided = true;
    State.WinnerController = &Winner;
    APlayerState* WinnerState = Winner.PlayerState.Get();
    APawn* WinnerPawn = Winner.Pawn.Get();
    State.WinnerPawn = WinnerPawn;
    const bool bMadeLastKill = Eliminator != nullptr && Eliminator == WinnerState;
    State.FinishingWeapon = nullptr;
    if (bMadeLastKill && WinnerPawn != nullptr)
        if (const AZorvWeapon* Weapon = WinnerPawn->CurrentWeapon.Get()) State.FinishingWeapon = Weapon->WeaponData;
    State.LastCause = bMadeLastKill ? Cause : 0;

    if (WinnerState != nullptr)
    {
        WinnerState->Place = 1;
        WinnerState->FlushNetDormancy();
    }
    if (AGameState* GameState = VictoryGameState(World))
    {
        GameState->WinningPlayerState = WinnerState;
        GameState->WinningTeam = WinnerState != nullptr ? WinnerState->TeamIndex : 0;
        GameState->WinningScore = WinnerState != nullptr ? WinnerState->KillScore : 0;
        GameState->GamePhase = static_cast<uint8_t>(EOrvaneGamePhase::EndGame);
        GameState->FlushNetDormancy();
    }

    std::string Line = "ZorvVictory: VICTORY ROYALE - ";
    if (WinnerState != nullptr)
        Line += fmt::format("{} (team {}, {} elimination(s))", WinnerState->PlayerNamePrivate, WinnerState->TeamIndex,
                            WinnerState->KillScore);
    else
        Line += fmt::format("{} (team 0, 0 elimination(s))", Winner.Name.ToString());
    if (bMadeLastKill)
        Line += ", last elimination with " +
                (State.FinishingWeapon != nullptr ? State.FinishingWeapon->Name.ToString() : std::string("no weapon"));
    Log::Line(Line);
}

void ZorvVictory::Tick(UWorld& World)
{
    if (!World.Options[GameModeSettings::Victory]) return;
    AGameState* GameState = VictoryGameState(World);
    if (GameState == nullptr) return;
    FVictoryState& State = World.GetSubsystem<FVictoryState>();

    if (!State.bDecided && World.Options[GameModeSettings::VictorySolo] &&
        GameState->GamePhase == static_cast<uint8_t>(EOrvaneGamePhase::SafeZones))
    {
        if (std::isnan(State.SoloTimerStart)) State.SoloTimerStart = World.TimeSeconds;
        if (World.TimeSeconds - State.SoloTimerStart >= World.Options[GameModeSettings::VictorySoloSeconds])
        {
            const std::vector<APlayerController*> Left = Alive(World);
            if (Left.size() == 1) Decide(World, State, *Left.front(), nullptr, VictoryUnspecifiedCause);
        }
    }

    if (!State.bDecided || State.bNotified) return;
    APlayerController* Winner = State.WinnerController.Get();
    if (Winner == nullptr) return;
    UNetConnection* Connection = ZorvClientCalls::ConnectionOf(World, Winner);
    if (Connection == nullptr)
    {
        State.bNotified = true;
        return;
    }
    UChannel* Channel = ZorvClientCalls::ChannelFor(*Connection, Winner);
    if (Channel == nullptr) return;
    APawn* Pawn = State.WinnerPawn.Get();
    if (Pawn != nullptr && Pawn->bActorIsBeingDestroyed) Pawn = nullptr;
    if (Pawn != nullptr && ZorvClientCalls::ChannelFor(*Connection, Pawn) == nullptr) return;
    ZorvClientCalls::NotifyWon(*Channel, "ClientNotifyWon", Pawn, State.FinishingWeapon, State.LastCause);
    ZorvClientCalls::NotifyWon(*Channel, "ClientNotifyTeamWon", Pawn, State.FinishingWeapon, State.LastCause);
    State.bNotified = true;
    Log::Line(fmt::format("ZorvVictory: sent ClientNotifyWon + ClientNotifyTeamWon to {}.", Winner->Name.ToString()));
}

} // namespace vorel
