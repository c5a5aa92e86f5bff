// Triggered traps: the trigger, fire and reload cycle, its cues and cooldown,
// and what each kind does to the pawns it fires on.

#include "Abilities/DamageSystem.h"
#include "Core/Class.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Core/TransparentStringHash.h"
#include "Game/Building/BuildingTrap.h"
#include "Physics/VectorMath.h"
#include "Game/Building/Traps/TrapSettings.h"
#include "Game/Building/Traps/TrapSystem.h"
#include "Game/Creative/CreativeDeviceTicks.h"
#include "Game/Creative/CreativeOptions.h"
#include "Game/Gadgets/Chill.h"
#include "Game/Weapons/WeaponTicks.h"
#include "GameModes/GameModeSettings.h"
#include "Net/IpNetDriver.h"
#include "World/Pawn.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <algorithm>
#include <cmath>

namespace vorel
{

namespace
{
using namespace VectorMath;
using FChoice = ZorvCreativeOptions::FChoice;

constexpr FChoice ImpulseChoices[] = {{"None", 0.0f}, {"Low", 1.0f}, {"Medium", 2.0f}, {"High", 3.0f}};
constexpr std::string_view WallSpeedBoostEnding = "toy_wall_speedboost_c";

bool ReloadCueAdded(UWorld& World)
{
    const std::optional<std::string>& Form = World.Options[TrapSettings::ReloadCue];
    return Form && *Form == "added";
}

bool EndsWithCaseFold(std::string_view Text, std::string_view Ending)
{
    return Text.size() >= Ending.size() && FCaseFoldEqual{}(Text.substr(Text.size() - Ending.size()), Ending);
}

float DamagePawn(ABuildingTrap& Trap, APlayerState& Victim, float Amount)
{
    return ZorvDamageSystem::ApplyDamage(&Victim, EDeathCause::Trap, Trap.PlacerState.Get(), nullptr, false,
                                         std::nullopt, Amount);
}
} // namespace

void ZorvTrapSystem::TickTriggered(UWorld& World, FState& State, FTrapRuntime& Record,
                                   const FTrapBehaviour& Behaviour, const FFrame& Frame,
                                   const std::vector<APawn*>& Inside, float Now)
{
    ABuildingTrap& Trap = *Record.Actor.Get();
    if (Record.Triggered)
    {
        if (Now < Record.FireAt) return;
        Record.Triggered = false;
        Record.FireAt = 0.0f;
        Fire(World, State, Trap, Frame, Behaviour, Inside);
        SendCue(World, Trap, ActivateCue, false);
        Record.ReadyAt = Now + Behaviour.ReloadTime;
        Record.Reloading = true;
        SendCue(World, Trap, ReloadBeginCue, ReloadCueAdded(World));
        BeginCooldown(World, Record, ReloadCooldownEffect, Record.ReadyAt);
        return;
    }
    if (Now < Record.ReadyAt) return;
    if (Record.Reloading)
    {
        Record.Reloading = false;
        if (World.Options[TrapSettings::ReloadEndCue]) SendCue(World, Trap, ReloadEndCue, ReloadCueAdded(World));
    }
    if (Inside.empty()) return;
    Record.Triggered = true;
    Record.FireAt = Now + Behaviour.FireDelay;
}

void ZorvTrapSystem::Fire(UWorld& World, FState& State, ABuildingTrap& Trap, const FFrame& Frame,
                          const FTrapBehaviour& Behaviour, const std::vector<APawn*>& Inside)
{
    // The targets are copied: a hit may eliminate a pawn, and the lists of
    // this tick are reused by the next trap.
    std::vector<APawn*>& Targets = State.TargetScratch;
    if (Behaviour.Darts)
    {
        DartTargets(World, Trap, Frame, *Behaviour.Darts, Inside, Targets);
        SpawnDarts(World, Trap, Frame, *Behaviour.Darts);
    }
    else
        Targets.assign(Inside.begin(), Inside.end());
    const bool bLog = !Log::IsSilenced();

    for (APawn* Pawn : Targets)
    {
        APlayerState* Victim = Pawn->PlayerState.Get();
        if (Victim == nullptr) continue;
        switch (Behaviour.Kind)
        {
        case ETrapKind::SpeedAdjust:
            ZorvCreativeSpeedPads::Apply(World, Trap, *Pawn);
            break;
        case ETrapKind::Damage:
        {
            const float Dealt = DamagePawn(Trap, *Victim, Behaviour.Damage);
            if (bLog)
                Log::Format("ZorvTrapSystem: {} hit {} for {}", Trap.Name.ToString(), Victim->Name.ToString(),
                            FormatFixed(Dealt, 0));
            break;
        }
        case ETrapKind::PoisonDart:
            Poison(World, *Victim, Trap.PlacerState.Get(), Behaviour.Damage);
            break;
        case ETrapKind::Chiller:
        case ETrapKind::OilSlick:
            ZorvChill::Apply(World, *Pawn, false);
            break;
        case ETrapKind::DamageRail:
        {
            const float Dealt = DamagePawn(Trap, *Victim, Behaviour.Damage);
            const FVector& R = Frame.Right;
            const float Lateral = (Pawn->Location.X - Trap.Location.X) * R.X + (Pawn->Location.Y - Trap.Location.Y) * R.Y;
            const float Side = Lateral < Behaviour.Center.Y ? -1.0f : 1.0f;
            const FVector Push{R.X * 800.0f * Side, R.Y * 800.0f * Side, 600.0f};
            Pawn->Velocity = Push;
            Pawn->RequestMovementModeCorrection(APawn::MoveFalling, std::nullopt);
            Pawn->CorrectionVelocity = Push;
            if (World.NetDriver) World.NetDriver->FlushActorProperties(*Pawn);
            Pawn->ShockwaveImmuneUntil =
                World.TimeSeconds + World.Options[GameModeSettings::ShockwaveImmunitySeconds];
            ZorvProjectileSystem::WatchFlight(World, *Pawn, true, false, std::nullopt, false, false);
            if (bLog)
                Log::Format("ZorvTrapSystem: {} zapped {} for {}", Trap.Name.ToString(), Victim->Name.ToString(),
                            FormatFixed(Dealt, 0));
            break;
        }
        case ETrapKind::SpeedBoost:
        {
            const float Level = std::trunc(
                ZorvCreativeOptions::GetChoice(World, Trap, "ImpulsePresetIndex", ImpulseChoices).value_or(2.0f));
            if (Level <= 0.0f) break;
            const std::string_view ClassPath =
                Trap.Class != nullptr && Trap.Class->ClassPath ? std::string_view(*Trap.Class->ClassPath)
                                                               : std::string_view();
            const bool bWall = ClassPath.size() > 20 && EndsWithCaseFold(ClassPath, WallSpeedBoostEnding);
            const FVector Direction = bWall ? Frame.Up : FVector{-Frame.Right.X, -Frame.Right.Y, 0.0f};
            FVector Velocity = Mul(Direction, std::min(Level, 3.0f) * 1000.0f);
            Velocity.Z += 600.0f;
            ZorvProjectileSystem::LaunchByTrap(World, *Pawn, Velocity, !bWall, false, APawn::MoveFalling);
            if (bLog)
                Log::Format("ZorvTrapSystem: {} boosted {}", Trap.Name.ToString(), Pawn->Name.ToString());
            break;
        }
        default:
            break;
        }
    }
    if (Inside.empty() && bLog)
        Log::Format("ZorvTrapSystem: {} fired on nobody (they left in time)", Trap.Name.ToString());
}

} // namespace vorel
