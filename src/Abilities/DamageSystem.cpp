// stand-in: subsystem 10 (abilities, health and damage)

#include "Abilities/DamageSystem.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Abilities/ZorvHealthSet.h"
#include "Core/Log.h"
#include "GameModes/Respawn.h"
#include "GameModes/Victory.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>

namespace vorel
{

float ZorvDamageSystem::ApplyDamage(APlayerState* Victim, EDeathCause Cause, APlayerState* Instigator, float Amount)
{
    if (!(Amount > 0.0f)) return 0.0f;
    UZorvHealthSet* Health = UZorvHealthSet::Of(Victim);
    if (Health == nullptr || Health->Health <= 0.0f || Victim->bEliminated) return 0.0f;
    float Left = Amount;
    if (static_cast<uint8_t>(Cause) > static_cast<uint8_t>(EDeathCause::FallDamage))
    {
        const float FromShield = std::min(Health->Shield, Left);
        UZorvHealthSet::Set(*Health, UZorvHealthSet::EAttribute::Shield, Health->Shield - FromShield);
        Left -= FromShield;
    }
    const float FromHealth = std::min(Health->Health, Left);
    UZorvHealthSet::Set(*Health, UZorvHealthSet::EAttribute::Health, Health->Health - FromHealth);
    if (Health->Health <= 0.0f) Kill(Victim, Cause, Instigator);
    return Amount - Left + FromHealth;
}

void ZorvDamageSystem::Kill(APlayerState* Victim, EDeathCause Cause, APlayerState* Killer)
{
    if (Victim == nullptr || Victim->bEliminated) return;
    UWorld* World = Victim->GetWorld();
    if (World == nullptr) return;
    Victim->bEliminated = true;
    Victim->DeathInfo.DeathCause = static_cast<uint8_t>(Cause);
    Victim->DeathInfo.FinisherOrDowner = Killer;
    Victim->DeathInfo.bInitialized = true;
    Victim->ForceNetUpdate();
    if (Killer != nullptr && Killer != Victim) ++Killer->KillScore;

    auto* Controller = dynamic_cast<APlayerController*>(Victim->Owner.Get());
    std::optional<FVector> PlaceOfDeath;
    if (Controller != nullptr && Controller->Pawn.IsValid()) PlaceOfDeath = Controller->Pawn->Location;
    const bool bRespawn = ZorvRespawn::Allowed(*World);
    const float Delay = ZorvRespawn::Delay(*World, PlaceOfDeath);
    if (Controller != nullptr && !bRespawn) Controller->bMarkedAlive = false;
    World->GetSubsystem<FDamageState>().Reports.push_back(
        FEliminationReport{Controller, PlaceOfDeath, World->TimeSeconds + Delay, bRespawn});
    Log::Line(fmt::format("ZorvDamageSystem: {} eliminated (cause {}){}", Victim->PlayerNamePrivate,
                          static_cast<int>(Cause), Killer != nullptr ? " by " + Killer->PlayerNamePrivate : ""));
    ZorvVictory::OnPlayerOut(*World, Killer, static_cast<uint8_t>(Cause));
}

void ZorvDamageSystem::Tick(UWorld& World, float Now)
{
    FDamageState& State = World.GetSubsystem<FDamageState>();
    if (State.Reports.empty()) return;
    // A report may queue a respawn, which never adds a report, but take the
    // list first all the same.
    std::vector<FEliminationReport> Reports;
    Reports.swap(State.Reports);
    for (const FEliminationReport& Report : Reports)
    {
        APlayerController* Controller = Report.Controller.Get();
        if (Controller == nullptr || Controller->bActorIsBeingDestroyed) continue;
        if (APawn* Pawn = Controller->Pawn.Get())
        {
            Pawn->UnequipCurrentWeapon();
            Controller->UnPossess();
            Pawn->Destroy();
            if (APlayerState* PlayerState = Controller->PlayerState.Get())
                if (PlayerState->AbilitySystemComponent != nullptr) PlayerState->AbilitySystemComponent->AvatarActor = nullptr;
        }
        if (Report.bRespawn)
            ZorvRespawn::Schedule(World, *Controller, Report.PlaceOfDeath, Report.RespawnTime);
        else
            BeginSpectating(World, *Controller, Now);
    }
}

void ZorvDamageSystem::BeginSpectating(UWorld&, APlayerController& Controller, float)
{
    // Nobody to watch is chosen yet: the client keeps its own camera.
    Controller.SpectatingTarget = nullptr;
}

} // namespace vorel
