#include "GameModes/MatchCommands.h"

#include "Abilities/DamageSystem.h"
#include "Channels/Actor/ActorChannel.h"
#include "Core/ExactClass.h"
#include "Core/Log.h"
#include "GameModes/ClientCalls.h"
#include "GameModes/GameModeBase.h"
#include "GameModes/GameModeSettings.h"
#include "GameModes/GameState.h"
#include "GameModes/TeamChanges.h"
#include "GameModes/WelcomeMessage.h"
#include "GameModes/ZorvOrvaneAircraft.h"
#include "Net/NetConnection.h"
#include "Rpc/ServerRpcRow.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"
#include "World/WorldRpcTables.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <utility>

namespace vorel
{

namespace
{

// Teams of players start here; below are the game's own.
constexpr int32_t FirstPlayerTeam = 3;

AGameState* MatchGameStateOf(const UWorld* World)
{
    return World != nullptr && World->GameMode != nullptr ? World->GameMode->GameState : nullptr;
}

// The controller's own open actor channel on its connection, or null.
UActorChannel* MatchControllerChannelOf(APlayerController& Controller)
{
    UWorld* World = Controller.GetWorld();
    UNetConnection* Connection = World != nullptr ? ZorvClientCalls::ConnectionOf(*World, &Controller) : nullptr;
    return Connection != nullptr ? dynamic_cast<UActorChannel*>(ZorvClientCalls::ChannelFor(*Connection, &Controller))
                                 : nullptr;
}

void ServerAttemptAircraftJump(APlayerController& Controller, std::optional<FRotator> ClientRotation)
{
    APlayerState* PlayerState = Controller.PlayerState.Get();
    if (PlayerState == nullptr || !PlayerState->bInAircraft) return;
    if (const AGameState* GameState = MatchGameStateOf(Controller.GetWorld());
        GameState != nullptr && GameState->bAircraftIsLocked)
    {
        Log::FormatFromPeer("NativeRpcHandlers: ServerAttemptAircraftJump from {} REFUSED - the bus doors are still "
                            "shut",
                            PlayerState->Name.ToString());
        return;
    }
    ZorvMatchCommands::LeaveAircraft(Controller, *PlayerState,
                                     fmt::format("jumped (ClientRotation={})", RpcArgText(ClientRotation)),
                                     ClientRotation);
}

void ServerThankBusDriver(APlayerController& Controller)
{
    APlayerState* PlayerState = Controller.PlayerState.Get();
    if (PlayerState == nullptr || !PlayerState->bInAircraft || PlayerState->bThankedBusDriver) return;
    PlayerState->bThankedBusDriver = true;
    PlayerState->FlushNetDormancy();
    Log::Format("NativeRpcHandlers: {} thanked the bus driver", PlayerState->Name.ToString());
}

void ServerSetTeam(APlayerController& Controller, std::optional<uint8_t> InTeam)
{
    APlayerState* PlayerState = Controller.PlayerState.Get();
    UWorld* World = Controller.GetWorld();
    if (PlayerState == nullptr || World == nullptr) return;
    const uint8_t Team = InTeam.value_or(0);
    Log::FormatFromPeer("NativeRpcHandlers: ServerSetTeam({}) from {}", Team, Controller.Name.ToString());
    if (World->GameMode == nullptr) return;
    // The client names any byte: only the match's own player teams are taken.
    const AGameState* GameState = World->GameMode->GameState;
    const int32_t Teams = GameState != nullptr ? std::max(GameState->TeamCount, 1) : 1;
    if (Team < FirstPlayerTeam || Team >= FirstPlayerTeam + Teams)
    {
        if (!Controller.bTeamRefusalLogged)
        {
            Controller.bTeamRefusalLogged = true;
            Log::Format("NativeRpcHandlers: ServerSetTeam({}) from {} refused - the match's teams are {} to {}", Team,
                        Controller.Name.ToString(), FirstPlayerTeam, FirstPlayerTeam + Teams - 1);
        }
        return;
    }
    if (Team != PlayerState->TeamIndex)
        if (const std::optional<std::string_view> Refusal = ZorvTeamChanges::Refusal(*World, *PlayerState, Team))
        {
            if (Controller.NetConnection != nullptr) ++Controller.NetConnection->RpcStats.TeamChangesRefused;
            if (!std::exchange(Controller.bTeamRefusalLogged, true))
                Log::FormatFromPeer("NativeRpcHandlers: ServerSetTeam({}) from {} refused - {}", Team,
                                    Controller.Name.ToString(), *Refusal);
            return;
        }
    World->GameMode->SetTeam(*World, *PlayerState, Team);
}

void ServerLoadingScreenDropped(APlayerController& Controller)
{
    if (Controller.bLoadingScreenDropped) return;
    Controller.bLoadingScreenDropped = true;
    Log::Format("NativeRpcHandlers: ServerLoadingScreenDropped - {} can see the world", Controller.Name.ToString());
    const std::optional<std::string>& Welcome = Controller.WorldOptions()[GameModeSettings::WelcomeMessage];
    if (!Welcome || Welcome->empty()) return;
    UActorChannel* Channel = MatchControllerChannelOf(Controller);
    if (Channel == nullptr) return;
    Channel->SendClientSendMessage(*Welcome + " [FText/ClientSendMessage]");
    Channel->SendClientTeamMessage(Controller.PlayerState.Get(), *Welcome + " [FString/ClientTeamMessage]");
    const UWorld* World = Controller.GetWorld();
    ZorvWelcomeMessage::Schedule(Controller, World != nullptr ? World->TimeSeconds : 0.0f);
    Log::Format("NativeRpcHandlers: sent ClientSendMessage(\"{}\") as an FText AND ClientTeamMessage as an FString, "
                "with resends queued. Which of the two appears - and whether a LATER one does - separates a wrong "
                "encoding from a channel nobody reads from a HUD that was not up yet.",
                *Welcome);
}

void ServerReturnToMainMenu(APlayerController& Controller)
{
    UActorChannel* Channel = MatchControllerChannelOf(Controller);
    if (Channel == nullptr) return;
    Channel->SendClientReturnToMainMenuWithTextReason("");
    Log::FormatFromPeer("NativeRpcHandlers: ServerReturnToMainMenu from {} - sent "
                        "ClientReturnToMainMenuWithTextReason(\"\"); the client closes the connection next",
                        Controller.Name.ToString());
}

void ServerSuicide(APlayerController& Controller)
{
    if (APlayerState* PlayerState = Controller.PlayerState.Get())
        ZorvDamageSystem::Kill(PlayerState, EDeathCause::Unspecified, nullptr);
}

constexpr FRpcParamDef ServerAttemptAircraftJumpParams[] = {RpcParam("ClientRotation", ERpcParamKind::Rotator)};
constexpr FRpcParamDef ServerSetTeamParams[] = {RpcParam("InTeam", ERpcParamKind::Byte)};

using RpcTables::PlayerControllerRpcs;

constexpr FServerRpcRow MatchCommandRows[] = {
    NoParamsRow(PlayerControllerRpcs, "ServerSuicide", &ServerSuicide),
    ServerRpcRow<ServerAttemptAircraftJumpParams, &ServerAttemptAircraftJump>(PlayerControllerRpcs, "ServerAttemptAircraftJump"),
    NoParamsRow(PlayerControllerRpcs, "ServerThankBusDriver", &ServerThankBusDriver),
    ServerRpcRow<ServerSetTeamParams, &ServerSetTeam>(PlayerControllerRpcs, "ServerSetTeam"),
    ServerRpcRow<NoRpcParams, &ServerLoadingScreenDropped>(PlayerControllerRpcs, "ServerLoadingScreenDropped"),
    NoParamsRow(PlayerControllerRpcs, "ServerReturnToMainMenu", &ServerReturnToMainMenu),
};
const FServerRpcRegistrar MatchCommands{MatchCommandRows};

} // namespace

void ZorvMatchCommands::LeaveAircraft(APlayerController& Controller, APlayerState& PlayerState, std::string_view Reason,
                                      const std::optional<FRotator>& ClientRotation)
{
    PlayerState.bInAircraft = false;
    // A pawn that rode along is kept: it only lets go of the bus.
    APawn* Pawn = Controller.Pawn.Get();
    if (Pawn != nullptr) Pawn->SetAttachParent(nullptr);
    UWorld* World = Controller.GetWorld();
    const AZorvOrvaneAircraft* Bus = nullptr;
    if (const AGameState* GameState = MatchGameStateOf(World))
        for (const TWeakObjectPtr<AZorvOrvaneAircraft>& Listed : GameState->Aircrafts)
            if (ExactClass::IsExactly<AZorvOrvaneAircraft>(Listed.Get()))
            {
                Bus = Listed.Get();
                break;
            }
    if (Pawn == nullptr && World != nullptr && Bus != nullptr)
    {
        const FVector Spawn = AZorvOrvaneAircraft::LocationAt(*Bus, World->TimeSeconds);
        if (APawn* Diver = AGameModeBase::SpawnAndPossessPawn(*World, Controller, Spawn))
        {
            Diver->bIsSkydivingFromBus = true;
            Diver->bFreshFromBus = true;
            Diver->LaunchTime = World->TimeSeconds;
            // Only the heading: the diver falls level whatever the client's pitch.
            if (ClientRotation && World->Options[GameModeSettings::BusKeepView])
                Diver->Rotation = FRotator{0.0f, ClientRotation->Yaw, 0.0f};
            Log::Format("NativeRpcHandlers.LeaveAircraft: spawned {} at the bus {}", Diver->Name.ToString(),
                        Spawn.ToString());
        }
        else
            Log::Format("NativeRpcHandlers.LeaveAircraft: FAILED to spawn at the bus {}", Spawn.ToString());
    }
    Log::Format("NativeRpcHandlers.LeaveAircraft: {} left the aircraft - {}", PlayerState.Name.ToString(), Reason);
}

} // namespace vorel
