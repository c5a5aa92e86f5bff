// stand-in: subsystem 10 (abilities, health and damage)

#include "Abilities/DamageSystem.h"

#include "Abilities/AbilitySettings.h"
#include "Abilities/DamageRpcs.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Channels/Actor/ActorChannel.h"
#include "GameModes/ClientCalls.h"
#include "Game/Items/ItemStacks.h"
#include "Game/Items/ZorvWeapon.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Physics/HitResult.h"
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

float ZorvDamageSystem::FDamageState::WeaponDamage() const
{
    return World != nullptr ? World->Options[AbilitySettings::WeaponDamage] : 20.0f;
}

float ZorvDamageSystem::ApplyDamage(APlayerState* Victim, EDeathCause Cause, APlayerState* Instigator,
                                    const FHitResult* Hit, bool bCritical, std::optional<std::string_view>, float Amount)
{
    const UZorvHealthSet* Health = UZorvHealthSet::Of(Victim);
    const float ShieldBefore = Health != nullptr ? Health->Shield : 0.0f;
    const float Dealt = ApplyDamage(Victim, Cause, Instigator, Amount);
    if (Dealt <= 0.0f || Instigator == nullptr) return Dealt;
    APawn* Attacker = Instigator->GetOwningPawn();
    if (Attacker == nullptr) return Dealt;
    const FVector Location = Hit != nullptr ? Hit->ImpactPoint : FVector{};
    const FVector Normal = Hit != nullptr ? Hit->ImpactNormal : FVector{0.0f, 0.0f, 1.0f};
    SendHitCue(*Attacker, Location, Normal, Victim->GetOwningPawn(), nullptr, Victim->bEliminated, bCritical,
               ShieldBefore > 0.0f, Dealt, false, std::nullopt);
    return Dealt;
}

bool ZorvDamageSystem::SendHitCue(APawn& Attacker, const FVector& Location, const FVector& Normal, APawn* VictimPawn,
                                  AActor* VictimActor, bool bFatal, bool bCriticalOrWeakSpot, bool bShield,
                                  float Magnitude, bool bExtraFlag, std::optional<bool> FlagOverride)
{
    UWorld* World = Attacker.GetWorld();
    if (World == nullptr || World->NetDriver == nullptr || !(Magnitude > 0.0f)) return false;
    if (!World->Options[AbilitySettings::AttackerDamageCue]) return false;
    const FVector Up{0.0f, 0.0f, 1.0f};
    const bool bUsableNormal = Normal.X * Normal.X + Normal.Y * Normal.Y + Normal.Z * Normal.Z >= 0.5f;
    const AZorvWeapon* Held = Attacker.CurrentWeapon.Get();
    const bool bPickaxe = Held != nullptr && (Held->WeaponData != nullptr && ZorvItemStacks::IsPickaxe(*Held->WeaponData));
    const bool bFlag7 = FlagOverride.value_or(!bPickaxe);
    // Bits 0-4 are flags 1 to 5, bits 5-7 flags 7 to 9.
    const uint8_t Flags = uint8_t((bFatal && VictimPawn != nullptr ? 1u << 1 : 0u) |
                                  (bCriticalOrWeakSpot && VictimPawn != nullptr ? 1u << 2 : 0u) |
                                  (bShield ? 1u << 3 : 0u) | (bExtraFlag ? 1u << 4 : 0u) | (bFlag7 ? 1u << 5 : 0u) |
                                  (bFatal && VictimActor != nullptr ? 1u << 6 : 0u) |
                                  (bCriticalOrWeakSpot && VictimActor != nullptr ? 1u << 7 : 0u));
    bool bSent = false;
    for (UNetConnection* Connection : World->NetDriver->GetClientConnections())
    {
        auto* Channel = dynamic_cast<UActorChannel*>(ZorvClientCalls::ChannelFor(*Connection, &Attacker));
        if (Channel == nullptr) continue;
        bSent |= SendNetMulticastOrvaneBatchedDamageCues(*Channel, Location, bUsableNormal ? Normal : Up,
                                                         Magnitude, Flags, VictimPawn, VictimActor);
    }
    return bSent;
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
