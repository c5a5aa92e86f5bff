#include "GameModes/GameModeBase.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/Log.h"
#include "Game/Vehicles/VehicleSystem.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "GameModes/ClientCalls.h"
#include "GameModes/GameModeSettings.h"
#include "GameModes/GameState.h"
#include "GameModes/Respawn.h"
#include "GameModes/ZorvOrvaneAircraft.h"
#include "Net/Channels/Channel.h"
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

// How long a player taken out of a vehicle waits before boarding, so that
// the client sees the exit first.
constexpr float BoardingVehicleExitHold = 0.5f;
constexpr float BoardingPi = 3.1415927f;

bool BoardingAboard(const APlayerController& Controller)
{
    const APlayerState* PlayerState = Controller.PlayerState.Get();
    return PlayerState != nullptr && PlayerState->bInAircraft;
}

} // namespace

void AGameModeBase::TickBoarding(UWorld& World)
{
    if (!LaunchedAircraft.ObjectHandle().IsSet() || !World.NetDriver) return;
    const float Now = World.TimeSeconds;
    const RErederIzuravi& Settings = World.Options;

    // The bus is gone once its flight has ended; the players who jumped last
    // may still be waiting for their pawn to be handed over.
    if (AZorvOrvaneAircraft* Bus = LaunchedAircraft.Get())
    {
        if (GameState != nullptr && GameState->bAircraftIsLocked && Now >= Bus->DropStartTime)
        {
            GameState->bAircraftIsLocked = false;
            Log::Line(fmt::format("AGameModeBase: the bus doors are open at {:.1f} (DropStartTime={:.1f})", Now,
                                  Bus->DropStartTime));
        }
        TickDropDeadline(World, *Bus);
        TickBusPawnDestroy(World);
        TickBusGotoState(World);
        // The flight may have ended just now, taking the bus with it.
        if (Bus->bActorIsBeingDestroyed) Bus = nullptr;
        if (Bus != nullptr) TickBusViewTargetProbe(World, *Bus);

        const bool bAttachPawn = Settings[GameModeSettings::BusAttachPawn] == 1;
        const bool bViewTargetReset = Settings[GameModeSettings::BusViewTargetReset];
        const float DestroyDelay = Settings[GameModeSettings::BusPawnDestroyDelay];
        const int32_t CameraMode = Settings[GameModeSettings::BusCameraModeName];
        const int32_t GotoState = Settings[GameModeSettings::BusGotoStateName];
        const bool bSetViewTarget = Settings[GameModeSettings::BusSetViewTarget];
        const float ViewTargetRepeat = Settings[GameModeSettings::BusViewTargetRepeat];

        for (UNetConnection* Connection : World.NetDriver->GetClientConnections())
        {
            if (Bus == nullptr) break;
            APlayerController* Controller = Connection != nullptr ? Connection->PlayerController.Get() : nullptr;
            if (Controller == nullptr || BusBoarded.contains(Controller) || LateJoiners.contains(Controller)) continue;
            UChannel* BusChannel = ZorvClientCalls::ChannelFor(*Connection, Bus);
            UChannel* Channel = ZorvClientCalls::ChannelFor(*Connection, Controller);
            if (BusChannel == nullptr || Channel == nullptr) continue;
            APawn* Pawn = Controller->Pawn.Get();
            // A player in a vehicle is taken out first and boards a moment
            // later, once the client has seen the exit.
            if (auto* Vehicle = Pawn != nullptr ? dynamic_cast<AZorvOrvaneVehicle*>(Pawn->VehicleStateRep.Vehicle.Get())
                                                : nullptr)
            {
                ZorvVehicleSystem::Exit(*Pawn, *Vehicle, "the battle bus phase started");
                World.NetDriver->FlushActorProperties(*Pawn);
                BusBoardingHoldUntil[Controller] = Now + BoardingVehicleExitHold;
                continue;
            }
            if (auto Hold = BusBoardingHoldUntil.find(Controller); Hold != BusBoardingHoldUntil.end())
            {
                if (Now < Hold->second) continue;
                BusBoardingHoldUntil.erase(Hold);
            }
            if (bAttachPawn && Pawn != nullptr)
            {
                Pawn->AttachmentReplication.AttachParent = Bus;
                Pawn->AttachmentReplication.LocationOffset = FVector{};
                Pawn->AttachmentReplication.RotationOffset = FRotator{};
                Pawn->AttachmentReplication.RelativeScale3D = FVector{1.0f, 1.0f, 1.0f};
                Pawn->MarkReplicatedPropertySetChanged();
            }
            BusBoarded.insert(Controller);
            BusBoardedAt[Controller] = {Now, 0};
            Log::Line(fmt::format("AGameModeBase: bus camera - boarding at {:.2f}; the bus's spawn bunch was {} "
                                  "(ChIndex={})",
                                  Now, BusChannel->OpenAcked ? "ALREADY ACKED" : "NOT YET ACKED (sent this frame or still in flight)",
                                  BusChannel->ChIndex));
            if (bViewTargetReset) ZorvClientCalls::SetViewTarget(*Channel, Controller);
            if (!bAttachPawn && Pawn != nullptr)
            {
                if (DestroyDelay <= 0.0f)
                    DestroyWarmupPawnForBus(*Controller);
                else
                    BusPawnDestroyAt[Controller] = Now + DestroyDelay;
            }
            if (CameraMode != 0) ZorvClientCalls::SetCameraMode(*Channel, CameraMode);
            if (GotoState != 0)
            {
                ZorvClientCalls::GotoState(*Channel, GotoState);
                BusGotoStateAt[Controller] = Now;
            }
            if (bSetViewTarget) ZorvClientCalls::SetViewTarget(*Channel, Bus);
            if (ViewTargetRepeat > 0.0f) BusViewTargetProbeAt[Controller] = Now + ViewTargetRepeat;
            Log::Line(fmt::format("AGameModeBase: put {}'s camera on the battle bus (reset={}, CameraMode={}, State={}, "
                                  "ViewTarget={})",
                                  Controller->Name.ToString(), bViewTargetReset ? "controller" : "skipped",
                                  CameraMode != 0 ? "Default" : "skipped", GotoState != 0 ? "Spectating" : "skipped",
                                  bSetViewTarget ? "aircraft" : "skipped - left to the client's OnRep_GamePhase"));
        }
    }

    bool bPruned = false;
    for (UNetConnection* Connection : World.NetDriver->GetClientConnections())
    {
        APlayerController* Controller = Connection != nullptr ? Connection->PlayerController.Get() : nullptr;
        if (Controller == nullptr || BoardingAboard(*Controller) || BusPawnDestroyAt.contains(Controller) ||
            LateJoiners.contains(Controller))
            continue;
        APawn* Pawn = Controller->Pawn.Get();
        if (Pawn == nullptr || BusHandedPawns.contains(Pawn) || ZorvRespawn::IsRespawnedPawn(World, Pawn)) continue;
        UChannel* PawnChannel = ZorvClientCalls::ChannelFor(*Connection, Pawn);
        UChannel* Channel = ZorvClientCalls::ChannelFor(*Connection, Controller);
        if (PawnChannel == nullptr || Channel == nullptr) continue;
        // Pawns handed over earlier and destroyed since are of no use here:
        // dropped once a tick, at its first handover.
        if (!bPruned)
        {
            std::erase_if(BusHandedPawns, [](const TWeakObjectPtr<APawn>& Handed) { return Handed.IsStale(); });
            bPruned = true;
        }
        BusHandedPawns.insert(Pawn);
        ZorvClientCalls::Restart(*Channel, *Pawn);
        ZorvClientCalls::SetViewTarget(*Channel, Pawn);
        ZorvClientCalls::SetRotation(*Channel, Pawn->Rotation, true);
        ZorvClientCalls::OnPawnSpawned(*Channel);
        Log::Line(fmt::format("AGameModeBase: handed {} control of {} after the jump (ClientRestart, ViewTarget=pawn, "
                              "SetRotation, OnPawnSpawned)",
                              Controller->Name.ToString(), Pawn->Name.ToString()));
    }
}

void AGameModeBase::TickBusPawnDestroy(UWorld& World)
{
    if (BusPawnDestroyAt.empty()) return;
    const float Now = World.TimeSeconds;
    const auto Snapshot = BusPawnDestroyAt;
    for (const auto& [Player, At] : Snapshot)
    {
        if (Now < At) continue;
        BusPawnDestroyAt.erase(Player);
        if (APlayerController* Controller = Player.Get()) DestroyWarmupPawnForBus(*Controller);
    }
}

void AGameModeBase::DestroyWarmupPawnForBus(APlayerController& Controller)
{
    APawn* Pawn = Controller.Pawn.Get();
    if (Pawn == nullptr) return;
    Pawn->UnequipCurrentWeapon();
    Controller.UnPossess();
    Pawn->Destroy();
    if (APlayerState* PlayerState = Controller.PlayerState.Get())
        if (PlayerState->AbilitySystemComponent != nullptr) PlayerState->AbilitySystemComponent->AvatarActor = nullptr;
    Log::Line(fmt::format("AGameModeBase: destroyed {} for the bus - the player is a spectator until they jump",
                          Pawn->Name.ToString()));
}

void AGameModeBase::TickBusGotoState(UWorld& World)
{
    const RErederIzuravi& Settings = World.Options;
    const float Repeat = Settings[GameModeSettings::BusGotoStateRepeat];
    const int32_t GotoState = Settings[GameModeSettings::BusGotoStateName];
    if (Repeat <= 0.0f || GotoState == 0 || !World.NetDriver) return;
    const float Now = World.TimeSeconds;
    for (UNetConnection* Connection : World.NetDriver->GetClientConnections())
    {
        APlayerController* Controller = Connection != nullptr ? Connection->PlayerController.Get() : nullptr;
        if (Controller == nullptr) continue;
        if (!BoardingAboard(*Controller))
        {
            BusGotoStateAt.erase(Controller);
            continue;
        }
        const auto Due = BusGotoStateAt.find(Controller);
        if (Due == BusGotoStateAt.end() || Now < Due->second) continue;
        UChannel* Channel = ZorvClientCalls::ChannelFor(*Connection, Controller);
        if (Channel == nullptr) continue;
        Due->second = Now + Repeat;
        ZorvClientCalls::GotoState(*Channel, GotoState);
    }
}

void AGameModeBase::TickBusViewTargetProbe(UWorld& World, AZorvOrvaneAircraft& Bus)
{
    if (BusViewTargetProbeAt.empty()) return;
    const float Now = World.TimeSeconds;
    const auto Snapshot = BusViewTargetProbeAt;
    for (const auto& [Player, At] : Snapshot)
    {
        if (Now < At) continue;
        BusViewTargetProbeAt.erase(Player);
        APlayerController* Controller = Player.Get();
        if (Controller == nullptr || !BoardingAboard(*Controller)) continue;
        const UNetConnection* Connection = ZorvClientCalls::ConnectionOf(World, Controller);
        if (Connection == nullptr) continue;
        UChannel* Channel = ZorvClientCalls::ChannelFor(*Connection, Controller);
        if (Channel == nullptr) continue;
        ZorvClientCalls::SetViewTargetRpc(*Channel, &Bus);
        Log::Line(fmt::format("AGameModeBase: BUS_VIEW_TARGET_REPEAT - re-sent ClientSetViewTarget(bus) to {}. If the "
                              "camera did NOT move just now, the glide on boarding was Kelvoran's own camera-MODE "
                              "transition and not the view target.",
                              Controller->Name.ToString()));
    }
}

void AGameModeBase::ProbeBusCamera(const UNetConnection* Connection, const FVector& Camera)
{
    const AZorvOrvaneAircraft* Bus = LaunchedAircraft.Get();
    if (Connection == nullptr || Bus == nullptr) return;
    const auto Boarded = BusBoardedAt.find(Connection->PlayerController);
    if (Boarded == BusBoardedAt.end() || Boarded->second.second >= static_cast<int32_t>(BusCameraProbeTimes.size()))
        return;
    const float Now = Bus->WorldTimeSeconds();
    const float Elapsed = Now - Boarded->second.first;
    if (Elapsed < BusCameraProbeTimes[static_cast<size_t>(Boarded->second.second)]) return;
    ++Boarded->second.second;
    const FVector Where = AZorvOrvaneAircraft::LocationAt(*Bus, Now);
    const float Dx = Camera.X - Where.X;
    const float Dy = Camera.Y - Where.Y;
    const float Dz = Camera.Z - Where.Z;
    const float Heading = Bus->FlightInfo.FlightStartRotation.Yaw * BoardingPi / 180.0f;
    const float Along = std::cos(Heading) * Dx + std::sin(Heading) * Dy;
    const float Side = -std::sin(Heading) * Dx + std::cos(Heading) * Dy;
    const float Distance = std::sqrt(Dx * Dx + Dy * Dy + Dz * Dz);
    Log::Line(fmt::format("AGameModeBase: bus camera +{:.1f}s - camera {:.0f} from the bus: {:.0f} along the track "
                          "(negative = behind), {:.0f} sideways, {:.0f} up; camera ({:.0f}, {:.0f}, {:.0f}), bus ({:.0f}, "
                          "{:.0f})",
                          Elapsed, Distance, Along, Side, Dz, Camera.X, Camera.Y, Camera.Z, Where.X, Where.Y));
}

} // namespace vorel
