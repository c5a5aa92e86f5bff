#include "GameModes/SafeZoneSystem.h"

#include "Abilities/DamageSystem.h"
#include "Abilities/ZorvHealthSet.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "GameModes/GameModeBase.h"
#include "GameModes/GameModeRules.h"
#include "GameModes/GameModeSettings.h"
#include "GameModes/GameState.h"
#include "GameModes/ZorvSafeZoneIndicator.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

namespace vorel
{

namespace
{
constexpr uint32_t StormSpawnObjectFlags = 64;
constexpr float StormDefaultMaxHealth = 100.0f;

bool StormPhaseIs(const AGameState& GameState, EOrvaneGamePhase Phase)
{
    return GameState.GamePhase == static_cast<uint8_t>(Phase);
}

float StormHorizontalDistanceSquared(const FVector& A, const FVector& B)
{
    const float Dx = A.X - B.X;
    const float Dy = A.Y - B.Y;
    return Dx * Dx + Dy * Dy;
}
} // namespace

std::string ZorvSafeZoneSystem::FSafeZonePhase::ToString() const
{
    return fmt::format("FSafeZonePhase {{ WaitSeconds = {}, ShrinkSeconds = {}, Radius = {}, DamageFraction = {} }}",
                       WaitSeconds, ShrinkSeconds, Radius, DamageFraction);
}

void ZorvSafeZoneSystem::FSafeZoneState::Initialize()
{
    if (const std::optional<int32_t> Given = World->Options[GameModeSettings::SafeZoneSeed])
        Seed = *Given;
    else if (World->Random.Seed())
        Seed = static_cast<int32_t>(World->Random.Stream(EWorldRandomStream::Storm)() & 0x7fffffffu);
    else
    {
        const auto Millis = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count();
        Seed = static_cast<int32_t>(static_cast<uint64_t>(Millis) & 0x7fffffffu);
    }
    Rng.emplace(Seed);
    Log::Line(fmt::format("ZorvSafeZoneSystem: storm seed {} (SAFEZONE_SEED={} replays this match's circles)", Seed, Seed));
}

bool ZorvSafeZoneSystem::FSafeZoneState::Enabled() const { return World->Options[GameModeSettings::SafeZoneEnabled]; }

float ZorvSafeZoneSystem::FSafeZoneState::TimeScale() const
{
    const float Scale = World->Options[GameModeSettings::SafeZoneTimeScale];
    return Scale > 0.0f ? Scale : GameModeSettings::SafeZoneTimeScale.DefaultValue();
}

int32_t ZorvSafeZoneSystem::ClampStartPhase(int32_t Phase) { return std::clamp(Phase, 0, 8); }

ZorvSafeZoneSystem::FCircle ZorvSafeZoneSystem::PlanEntry(const FPlan& Plan, int32_t Index)
{
    if (Index >= 0 && Index < PhaseCount) return Plan[static_cast<size_t>(Index)];
    return FCircle{Plan.back().Centre, 0.0f};
}

ZorvSafeZoneSystem::FCircle ZorvSafeZoneSystem::PickNext(FSafeZoneState& State, const FVector& PreviousCentre,
                                                         int32_t Index, float PreviousRadius)
{
    const float Radius = Index >= 0 && Index < PhaseCount ? Phases[static_cast<size_t>(Index)].Radius : 0.0f;
    // The angle first, then the distance: a seed replays only in this order.
    const double AngleDraw = State.Rng->NextDouble();
    const double DistanceDraw = State.Rng->NextDouble();
    const auto Angle = static_cast<float>(AngleDraw * 2.0 * std::numbers::pi);
    const auto Distance = static_cast<float>(DistanceDraw * static_cast<double>(std::max(PreviousRadius - Radius, 0.0f)));
    return FCircle{FVector{PreviousCentre.X + std::cos(Angle) * Distance, PreviousCentre.Y + std::sin(Angle) * Distance,
                           PreviousCentre.Z},
                   Radius};
}

const ZorvSafeZoneSystem::FPlan& ZorvSafeZoneSystem::PlanOf(UWorld& World)
{
    FSafeZoneState& State = World.GetSubsystem<FSafeZoneState>();
    std::lock_guard Guard(State.PlanLock);
    if (!State.Plan)
    {
        const RErederIzuravi& Settings = World.Options;
        FPlan Plan;
        Plan[0] = FCircle{FVector{Settings[GameModeSettings::SafeZoneCenterX],
                                  Settings[GameModeSettings::SafeZoneCenterY],
                                  Settings[GameModeSettings::SafeZoneCenterZ]},
                          Settings[GameModeSettings::SafeZoneStartRadius]};
        for (int32_t Index = 1; Index < PhaseCount; ++Index)
        {
            const FCircle& Previous = Plan[static_cast<size_t>(Index - 1)];
            Plan[static_cast<size_t>(Index)] = PickNext(State, Previous.Centre, Index, Previous.Radius);
        }
        State.Plan = Plan;
    }
    return *State.Plan;
}

void ZorvSafeZoneSystem::Tick(UWorld& World, float Now)
{
    // The state comes first so that the seed line is written once per world,
    // storm or not.
    FSafeZoneState& State = World.GetSubsystem<FSafeZoneState>();
    if (!State.Enabled()) return;
    AGameModeBase* GameMode = World.GameMode;
    AGameState* GameState = GameMode != nullptr ? GameMode->GameState : nullptr;
    if (GameState == nullptr) return;

    AZorvSafeZoneIndicator* Indicator = GameState->SafeZoneIndicator.Get();
    if (Indicator == nullptr)
    {
        const bool bZones = StormPhaseIs(*GameState, EOrvaneGamePhase::SafeZones) ||
                            StormPhaseIs(*GameState, EOrvaneGamePhase::EndGame);
        const bool bNoBusClock = !World.Options[GameModeSettings::AircraftEnabled] &&
                                 GameState->AircraftStartTime > 0.0f && Now >= GameState->AircraftStartTime;
        const bool bLateGameBus = StormPhaseIs(*GameState, EOrvaneGamePhase::Aircraft) &&
                                  FGameModeRules::IsLateGame(World) &&
                                  World.Options[GameModeSettings::LateGameStormOnBus];
        if (!bZones && !bNoBusClock && !bLateGameBus) return;
        Indicator = Spawn(World, *GameState, Now);
        if (Indicator == nullptr) return;
    }

    AdvancePhase(World, *GameState, *Indicator, Now);
    Indicator->UpdateCurrentRadius(Now);
    const bool bStormActive = StormPhaseIs(*GameState, EOrvaneGamePhase::Aircraft) ||
                              StormPhaseIs(*GameState, EOrvaneGamePhase::SafeZones) ||
                              StormPhaseIs(*GameState, EOrvaneGamePhase::EndGame);
    MarkStormState(World, *Indicator, bStormActive, Now);
    if (bStormActive) ApplyStormDamage(World, *Indicator, Now);
}

AZorvSafeZoneIndicator* ZorvSafeZoneSystem::Spawn(UWorld& World, AGameState& GameState, float Now)
{
    FActorSpawnParameters Params;
    Params.ObjectFlags = StormSpawnObjectFlags;
    auto* Indicator = World.TrySpawnActor<AZorvSafeZoneIndicator>(GUClassArray::StaticClass<AZorvSafeZoneIndicator>(),
                                                                  Params, "ZorvSafeZoneSystem.Spawn");
    if (Indicator == nullptr) return nullptr;

    const int32_t Start =
        ClampStartPhase(FGameModeRules::IsLateGame(World) ? World.Options[GameModeSettings::LateGameZone] : 0);
    const FPlan& Plan = PlanOf(World);
    const FCircle Current = PlanEntry(Plan, Start);
    const FCircle Next = PlanEntry(Plan, Start + 1);

    Indicator->Role = ENetRole::Authority;
    Indicator->SetReplicates(true);
    Indicator->NextNextCenter = Next.Centre;
    Indicator->NextNextRadius = Next.Radius;

    GameState.SafeZoneIndicator = Indicator;
    GameState.SafeZonePhase = 0;
    GameState.SafeZonesStartTime = Now;

    FSafeZoneState& State = World.GetSubsystem<FSafeZoneState>();
    State.Phase = Start + 1;
    State.bShrinking = false;
    State.bAnnounced = false;
    const float Scale = State.TimeScale();
    const float Delay = World.Options[GameModeSettings::SafeZoneStartDelay];
    const FSafeZonePhase& Row = Phases[static_cast<size_t>(State.Phase)];
    State.ShrinkStartTime = Now + Delay / Scale + Row.WaitSeconds / Scale;
    State.ShrinkEndTime = State.ShrinkStartTime + Row.ShrinkSeconds / Scale;

    Indicator->HoldUntil(Current.Centre, Current.Radius, State.ShrinkStartTime);

    Log::Line(fmt::format("ZorvSafeZoneSystem: storm armed{} - centre {} radius {}, safe zones start t={:.1f}, first "
                          "shrink t={:.1f}..{:.1f}s toward radius {} at {}",
                          Start >= 1 ? fmt::format(" on phase {}'s circle", Start) : std::string(),
                          Current.Centre.ToString(), Current.Radius, Now, State.ShrinkStartTime, State.ShrinkEndTime,
                          Next.Radius, Next.Centre.ToString()));
    return Indicator;
}

void ZorvSafeZoneSystem::Announce(UWorld& World, AGameState& GameState, AZorvSafeZoneIndicator& Indicator)
{
    FSafeZoneState& State = World.GetSubsystem<FSafeZoneState>();
    Indicator.AnnounceNext();
    const FCircle After = PlanEntry(PlanOf(World), State.Phase + 1);
    Indicator.NextNextCenter = After.Centre;
    Indicator.NextNextRadius = After.Radius;
    GameState.SafeZonePhase = static_cast<uint8_t>(std::min(State.Phase, 255));
    State.bAnnounced = true;
}

void ZorvSafeZoneSystem::AdvancePhase(UWorld& World, AGameState& GameState, AZorvSafeZoneIndicator& Indicator, float Now)
{
    FSafeZoneState& State = World.GetSubsystem<FSafeZoneState>();
    if (State.Phase >= PhaseCount) return;
    const float Scale = State.TimeScale();
    if (State.bShrinking)
    {
        if (Now < State.ShrinkEndTime) return;
        State.bShrinking = false;
        const int32_t Previous = State.Phase;
        ++State.Phase;
        if (State.Phase >= PhaseCount)
        {
            GameState.SafeZonePhase = static_cast<uint8_t>(std::min(Previous + 1, 255));
            Indicator.HoldUntil(Indicator.NextCenter, Indicator.NextRadius, Now);
            Log::Line("ZorvSafeZoneSystem: final circle reached, storm is done closing");
            return;
        }
        const float OldEnd = State.ShrinkEndTime;
        const FSafeZonePhase& Row = Phases[static_cast<size_t>(State.Phase)];
        State.ShrinkStartTime = OldEnd + Row.WaitSeconds / Scale;
        State.ShrinkEndTime = State.ShrinkStartTime + Row.ShrinkSeconds / Scale;
        const float Reached = Indicator.NextRadius;
        Indicator.SafeZoneStartShrinkTime = State.ShrinkStartTime;
        Indicator.SafeZoneFinishShrinkTime = State.ShrinkStartTime;
        Announce(World, GameState, Indicator);
        Log::Line(fmt::format("ZorvSafeZoneSystem: phase {} holding at radius {} until t={:.1f} (waited from {:.1f}), "
                              "then closing to {} at {} until t={:.1f}",
                              State.Phase, Reached, State.ShrinkStartTime, OldEnd, Indicator.NextRadius,
                              Indicator.NextCenter.ToString(), State.ShrinkEndTime));
        return;
    }
    if (!State.bAnnounced && GameState.SafeZonesStartTime <= Now)
    {
        Announce(World, GameState, Indicator);
        Log::Line(fmt::format("ZorvSafeZoneSystem: forecast circle for phase {} is up - radius {} at {}, storm starts "
                              "moving at t={:.1f}",
                              State.Phase, Indicator.NextRadius, Indicator.NextCenter.ToString(), State.ShrinkStartTime));
    }
    if (Now >= State.ShrinkStartTime)
    {
        Indicator.SafeZoneStartShrinkTime = State.ShrinkStartTime;
        Indicator.SafeZoneFinishShrinkTime = State.ShrinkEndTime;
        State.bShrinking = true;
        Log::Line(fmt::format("ZorvSafeZoneSystem: phase {} closing to radius {} at {} over t={:.1f}..{:.1f}s ({:.0f}% "
                              "of max health per second outside)",
                              State.Phase, Indicator.NextRadius, Indicator.NextCenter.ToString(), State.ShrinkStartTime,
                              State.ShrinkEndTime, Phases[static_cast<size_t>(State.Phase)].DamageFraction * 100.0f));
    }
}

void ZorvSafeZoneSystem::MarkStormState(UWorld& World, AZorvSafeZoneIndicator& Indicator, bool bStormActive, float Now)
{
    if (!World.NetDriver) return;
    const FVector Centre = Indicator.CurrentCentre(Now);
    const float Radius = Indicator.Radius;
    const float Band = World.Options[GameModeSettings::SafeZoneEdgeBand];
    const float Inner = std::max(Radius - Radius * Band, 0.0f);
    for (UNetConnection* Connection : World.NetDriver->GetClientConnections())
    {
        APlayerController* Controller = Connection != nullptr ? Connection->PlayerController.Get() : nullptr;
        APawn* Pawn = Controller != nullptr ? Controller->Pawn.Get() : nullptr;
        if (Pawn == nullptr) continue;
        if (!bStormActive)
        {
            Pawn->bIsInAnyStorm = false;
            Pawn->bIsInsideSafeZone = true;
            Pawn->bIsNearSafeZoneEdge = false;
            continue;
        }
        const float DistanceSquared = StormHorizontalDistanceSquared(Pawn->Location, Centre);
        const bool bInside = DistanceSquared <= Radius * Radius;
        Pawn->bIsInsideSafeZone = bInside;
        Pawn->bIsInAnyStorm = !bInside;
        Pawn->bIsNearSafeZoneEdge = bInside && DistanceSquared >= Inner * Inner;
    }
}

void ZorvSafeZoneSystem::ApplyStormDamage(UWorld& World, AZorvSafeZoneIndicator& Indicator, float Now)
{
    FSafeZoneState& State = World.GetSubsystem<FSafeZoneState>();
    if (Now < State.NextDamageTime) return;
    State.NextDamageTime = Now + 1.0f;
    const float Fraction = Phases[static_cast<size_t>(std::min(State.Phase, PhaseCount - 1))].DamageFraction;
    if (Fraction <= 0.0f || !World.NetDriver) return;
    const FVector Centre = Indicator.CurrentCentre(Now);
    const float Radius = Indicator.Radius;
    // Damage can eliminate and so end the match, which never changes the
    // connection list; walk a copy all the same.
    const std::vector<UNetConnection*> Connections = World.NetDriver->GetClientConnections();
    for (UNetConnection* Connection : Connections)
    {
        APlayerController* Controller = Connection != nullptr ? Connection->PlayerController.Get() : nullptr;
        if (Controller == nullptr) continue;
        APlayerState* PlayerState = Controller->PlayerState.Get();
        if (PlayerState == nullptr || PlayerState->bEliminated || PlayerState->bInAircraft || !Controller->bMarkedAlive)
            continue;
        const APawn* Pawn = Controller->Pawn.Get();
        if (Pawn == nullptr || StormHorizontalDistanceSquared(Pawn->Location, Centre) <= Radius * Radius) continue;
        const UZorvHealthSet* Health = UZorvHealthSet::Of(PlayerState);
        const float MaxHealth = Health != nullptr ? Health->MaxHealth : StormDefaultMaxHealth;
        ZorvDamageSystem::ApplyDamage(PlayerState, EDeathCause::OutsideSafeZone, nullptr, nullptr, false, std::nullopt,
                                      Fraction * MaxHealth);
    }
}

} // namespace vorel
