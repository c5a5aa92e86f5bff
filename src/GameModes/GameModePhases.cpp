#include "GameModes/GameModeBase.h"

#include "Abilities/DamageSystem.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/InvariantNumber.h"
#include "Core/Log.h"
#include "Game/Creative/Creative.h"
#include "GameModes/ClientCalls.h"
#include "GameModes/GameModeSettings.h"
#include "GameModes/GameState.h"
#include "GameModes/MatchTick.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <fmt/format.h>

#include <array>
#include <cctype>
#include <limits>
#include <string_view>

namespace vorel
{

namespace
{

// A late joiner whose client never reports its pawn spectates this long
// after its due time anyway.
constexpr float PhasesPawnLoadedGrace = 30.0f;
constexpr uint8_t PhasesCreativeDefault = static_cast<uint8_t>(EOrvaneGamePhase::SafeZones);

constexpr std::array<std::string_view, 7> PhaseNames{"None",     "Setup",   "Warmup", "Aircraft",
                                                     "SafeZones", "EndGame", "EOrvaneGamePhase_MAX"};

// A phase by member name (case ignored) or number.
std::optional<uint8_t> PhasesParse(std::string_view Text)
{
    for (size_t Index = 0; Index < PhaseNames.size(); ++Index)
    {
        const std::string_view Name = PhaseNames[Index];
        if (Name.size() != Text.size()) continue;
        bool bSame = true;
        for (size_t At = 0; At < Name.size() && bSame; ++At)
            bSame = std::tolower(static_cast<unsigned char>(Name[At])) == std::tolower(static_cast<unsigned char>(Text[At]));
        if (bSame) return static_cast<uint8_t>(Index);
    }
    const std::optional<float> Number = FInvariantNumber::ParseFloat(Text);
    if (Number && *Number >= 0.0f && *Number <= 255.0f && *Number == static_cast<float>(static_cast<int>(*Number)))
        return static_cast<uint8_t>(*Number);
    return std::nullopt;
}

} // namespace

void AGameModeBase::StartWarmupClock(float Now)
{
    if (bWarmupClockStarted || GameState == nullptr) return;
    bWarmupClockStarted = true;
    UWorld* World = GetWorld();
    if (World != nullptr && ZorvCreative::Enabled(*World))
    {
        WarmupEndTime = std::numeric_limits<float>::max();
        const std::optional<std::string>& Setting = World->Options[GameModeSettings::CreativeGamePhase];
        const std::optional<uint8_t> Parsed =
            Setting ? PhasesParse(FInvariantNumber::Trim(*Setting)) : std::optional<uint8_t>();
        GameState->GamePhase = Parsed.value_or(PhasesCreativeDefault);
        Log::Line("AGameModeBase: Creative - no warmup countdown and no bus, GamePhase=" + GamePhaseName(GameState->GamePhase));
        return;
    }
    WarmupEndTime = Now + EnvFloat(GameModeSettings::WarmupSeconds);
    GameState->GamePhase = static_cast<uint8_t>(EOrvaneGamePhase::Warmup);
    GameState->WarmupCountdownStartTime = Now;
    GameState->WarmupCountdownEndTime = WarmupEndTime;
    GameState->AircraftStartTime = WarmupEndTime;
    PublishBusRoute();
    if (World != nullptr && World->Options[GameModeSettings::AircraftEarlySpawn]) SpawnAircraft(*World);
    Log::Line(fmt::format("AGameModeBase: warmup started at {:.1f}, ends at {:.1f} (WARMUP_SECONDS={:.0f}), GamePhase={}",
                          Now, WarmupEndTime, EnvFloat(GameModeSettings::WarmupSeconds),
                          GamePhaseName(GameState->GamePhase)));
}

void AGameModeBase::TickPhases(UWorld& World, float Now)
{
    TickBoarding(World);
    TickLateSpectators(World, Now);

    FMatchTick::TickPhaseFeatures(World, Now);

    if (bWarmupClockStarted && !bWarmupEnded && GameState != nullptr && Now >= WarmupEndTime)
    {
        bWarmupEnded = true;
        if (World.Options[GameModeSettings::AircraftEnabled])
            LaunchAircraft(World);
        else
            Log::Line(fmt::format("AGameModeBase: warmup ended at {:.1f} but AIRCRAFT_ENABLED is not 1, so there is no "
                                  "bus and the player STAYS ON THE SPAWN ISLAND. Set AIRCRAFT_ENABLED=1, or "
                                  "WARMUP_SECONDS=0 plus SPAWN_LOCATION to start on the main island instead.",
                                  Now));
    }
}

void AGameModeBase::TickLateSpectators(UWorld& World, float Now)
{
    if (LateSpectateAt.empty() || !World.NetDriver) return;
    const std::map<TWeakObjectPtr<APlayerController>, float> Snapshot = LateSpectateAt;
    for (const auto& [Key, Due] : Snapshot)
    {
        APlayerController* Controller = Key.Get();
        UNetConnection* Connection = Controller != nullptr ? ZorvClientCalls::ConnectionOf(World, Controller) : nullptr;
        if (Connection == nullptr || Controller->bActorIsBeingDestroyed)
        {
            LateSpectateAt.erase(Key);
            continue;
        }
        if (Now < Due || (!Controller->bClientPawnLoaded && Now < Due + PhasesPawnLoadedGrace)) continue;
        UChannel* Channel = ZorvClientCalls::ChannelFor(*Connection, Controller);
        if (Channel == nullptr) continue;
        LateSpectateAt.erase(Key);
        if (APawn* Pawn = Controller->Pawn.Get())
        {
            ZorvClientCalls::SetViewTargetRpc(*Channel, Controller);
            Pawn->UnequipCurrentWeapon();
            Controller->UnPossess();
            Pawn->Destroy();
            if (APlayerState* PlayerState = Controller->PlayerState.Get())
                if (PlayerState->AbilitySystemComponent != nullptr) PlayerState->AbilitySystemComponent->AvatarActor = nullptr;
        }
        ZorvDamageSystem::BeginSpectating(World, *Controller, Now);
        Log::Line(fmt::format("AGameModeBase: {} joined after warmup and is now a spectator{}", Controller->Name.ToString(),
                              Controller->bClientPawnLoaded
                                  ? ""
                                  : " (the client never reported its pawn loaded - went ahead after the timeout)"));
    }
}

} // namespace vorel
