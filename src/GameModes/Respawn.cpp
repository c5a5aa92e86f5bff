#include "GameModes/Respawn.h"

#include "Abilities/DamageSystem.h"
#include "Core/Log.h"
#include "Game/Creative/Creative.h"
#include "GameModes/ClientCalls.h"
#include "GameModes/GameModeBase.h"
#include "GameModes/GameModeSettings.h"
#include "GameModes/WarmupStarts.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>

namespace vorel
{

namespace
{
} // namespace

bool ZorvRespawn::Allowed(UWorld& World)
{
    if (const std::optional<bool> Respawn = World.Options[GameModeSettings::Respawn]) return *Respawn;
    return ZorvCreative::Enabled(World);
}

float ZorvRespawn::Delay(UWorld& World, const std::optional<FVector>& PlaceOfDeath)
{
    std::optional<float> Seconds;
    if (PlaceOfDeath) Seconds = ZorvCreative::SettingNumber(World, *PlaceOfDeath, "RespawnTime");
    if (!Seconds) Seconds = World.Options[GameModeSettings::RespawnDelay];
    return *Seconds > 0.0f ? *Seconds : 0.0f;
}

bool ZorvRespawn::IsPending(UWorld& World, const APlayerController& Controller)
{
    const FRespawnState& State = World.GetSubsystem<FRespawnState>();
    return std::any_of(State.Pending.begin(), State.Pending.end(),
                       [&](const FPendingRespawn& Entry) { return Entry.Controller.Get() == &Controller; });
}

bool ZorvRespawn::IsRespawnedPawn(UWorld& World, const APawn* Pawn)
{
    const FRespawnState& State = World.GetSubsystem<FRespawnState>();
    return Pawn != nullptr && State.RespawnedPawns.contains(TWeakObjectPtr<APawn>(Pawn));
}

void ZorvRespawn::Schedule(UWorld& World, APlayerController& Controller, const std::optional<FVector>& Spot, float At)
{
    FRespawnState& State = World.GetSubsystem<FRespawnState>();
    if (IsPending(World, Controller)) return;
    FPendingRespawn Entry;
    Entry.Controller = &Controller;
    Entry.Spot = Spot;
    Entry.At = At;
    State.Pending.push_back(Entry);
    Log::Line(fmt::format("ZorvRespawn: {} comes back in {:.1f} s.", Controller.Name.ToString(),
                          std::max(At - World.TimeSeconds, 0.0f)));
}

void ZorvRespawn::Tick(UWorld& World, float Now)
{
    FRespawnState& State = World.GetSubsystem<FRespawnState>();
    if (!State.RespawnedPawns.empty())
        std::erase_if(State.RespawnedPawns, [](const TWeakObjectPtr<APawn>& Pawn) {
            return !Pawn.IsValid() || Pawn->bActorIsBeingDestroyed;
        });
    TickTest(World, State, Now);

    for (size_t Index = State.Pending.size(); Index-- > 0;)
    {
        // Spawn may log and grow nothing, but take the entry by index: the
        // list is not touched by anything called from here.
        FPendingRespawn& Entry = State.Pending[Index];
        const auto Drop = [&] { State.Pending.erase(State.Pending.begin() + static_cast<std::ptrdiff_t>(Index)); };
        APlayerController* Controller = Entry.Controller.Get();
        if (Controller == nullptr || Controller->bActorIsBeingDestroyed)
        {
            Drop();
            continue;
        }
        UNetConnection* Connection = ZorvClientCalls::ConnectionOf(World, Controller);
        if (Connection == nullptr)
        {
            Drop();
            continue;
        }
        if (Entry.Pawn.IsStale())
        {
            Drop();
            continue;
        }
        APawn* Pawn = Entry.Pawn.Get();
        if (Pawn == nullptr)
        {
            if (Now < Entry.At || Controller->Pawn.IsValid()) continue;
            Spawn(World, State, Entry);
            if (APawn* Made = Entry.Pawn.Get())
            {
                (void)Made;
                if (UChannel* Channel = ZorvClientCalls::ChannelFor(*Connection, Controller))
                    ZorvClientCalls::OnPawnRevived(*Channel, *Controller);
                continue;
            }
            Drop();
            continue;
        }
        if (Pawn->bActorIsBeingDestroyed || Controller->Pawn.Get() != Pawn)
        {
            Drop();
            continue;
        }
        UChannel* PawnChannel = ZorvClientCalls::ChannelFor(*Connection, Pawn);
        UChannel* ControllerChannel = ZorvClientCalls::ChannelFor(*Connection, Controller);
        if (PawnChannel == nullptr || ControllerChannel == nullptr) continue;
        const bool bSkyStart = Entry.bSkyStart;
        Drop();
        Pawn->ForgetMoveTimestamps();
        ZorvClientCalls::RestartRpc(*ControllerChannel, *Pawn);
        ZorvClientCalls::SetViewTarget(*ControllerChannel, Pawn);
        ZorvClientCalls::SetRotationRpc(*ControllerChannel, Pawn->Rotation, true);
        ZorvClientCalls::OnPawnSpawned(*ControllerChannel);
        ZorvCreative::OnRespawned(World, *Pawn, bSkyStart);
        Log::Line(fmt::format("ZorvRespawn: handed {} control of {} (ClientRestart, ViewTarget=pawn, SetRotation, "
                              "OnPawnSpawned).",
                              Controller->Name.ToString(), Pawn->Name.ToString()));
    }
}

void ZorvRespawn::Spawn(UWorld& World, FRespawnState& State, FPendingRespawn& Entry)
{
    APlayerController* Controller = Entry.Controller.Get();
    APlayerState* PlayerState = Controller != nullptr ? Controller->PlayerState.Get() : nullptr;
    if (PlayerState == nullptr) return;
    bool bSkyStart = false;
    std::optional<FVector> Point = ZorvCreative::RespawnPoint(World, *Controller, Entry.Spot, bSkyStart);
    if (!Point) Point = Entry.Spot;
    if (!Point) Point = ZorvWarmupStarts::Next(World);

    PlayerState->bEliminated = false;
    ZorvCreative::ApplyVitals(World, *PlayerState, *Point, true);
    PlayerState->DeathInfo.FinisherOrDowner = nullptr;
    PlayerState->DeathInfo.bDBNO = false;
    PlayerState->DeathInfo.DeathCause = static_cast<uint8_t>(EDeathCause::Unspecified);
    PlayerState->DeathInfo.Distance = 0.0f;
    PlayerState->DeathInfo.bInitialized = false;
    PlayerState->FlushNetDormancy();
    Controller->bMarkedAlive = true;
    Controller->SpectatingTarget = nullptr;

    APawn* Pawn = AGameModeBase::SpawnAndPossessPawn(World, *Controller, *Point);
    if (Pawn == nullptr)
    {
        Log::Line(fmt::format("ZorvRespawn: could not spawn a pawn for {}.", Controller->Name.ToString()));
        return;
    }
    State.RespawnedPawns.insert(TWeakObjectPtr<APawn>(Pawn));
    Entry.Pawn = Pawn;
    Entry.bSkyStart = bSkyStart;
    Log::Line(fmt::format("ZorvRespawn: {} is back as {} at {}{}.", Controller->Name.ToString(), Pawn->Name.ToString(),
                          Point->ToString(), bSkyStart ? " (skydiving in)" : ""));
}

void ZorvRespawn::TickTest(UWorld& World, FRespawnState& State, float Now)
{
    const float Interval = World.Options[GameModeSettings::RespawnTestKill];
    if (!(Interval > 0.0f) || Now < State.NextTestKillTime) return;
    State.NextTestKillTime = Now + Interval;
    if (!World.NetDriver) return;
    // Kill may end the match, never the connection list; copy it anyway so a
    // later change to that cannot bite.
    const std::vector<UNetConnection*> Connections = World.NetDriver->GetClientConnections();
    for (UNetConnection* Connection : Connections)
    {
        APlayerController* Controller = Connection != nullptr ? Connection->PlayerController.Get() : nullptr;
        if (Controller == nullptr || !Controller->Pawn.IsValid()) continue;
        APlayerState* PlayerState = Controller->PlayerState.Get();
        if (PlayerState == nullptr || PlayerState->bEliminated) continue;
        ZorvDamageSystem::Kill(PlayerState, EDeathCause::Unspecified, nullptr);
    }
}

} // namespace vorel
