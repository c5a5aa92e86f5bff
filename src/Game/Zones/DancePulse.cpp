// Once a minute Virur Urudod makes the pawns inside it dance: a warning
// effect three seconds ahead, then a forced dance during which the dancers
// heal slowly, take no damage and food rains into the zone. The pulse state
// on the zone's level-bound actor lets clients play the scenery.

#include "Abilities/DamageSystem.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/AssetRegistry.h"
#include "Core/Log.h"
#include "Game/Loot/ForagedItems.h"
#include "Game/Loot/ZorvForagedItem.h"
#include "Game/Weapons/ProjectileSystem.h"
#include "Game/Zones/LevelBoundDoubles.h"
#include "Game/Zones/RiftZones.h"
#include "Game/Zones/ZonePawns.h"
#include "Game/Zones/ZoneSettings.h"
#include "Game/Zones/ZorvDivoVerazozZone.h"
#include "Net/IpNetDriver.h"
#include "World/LevelStandIns.h"
#include "World/Pawn.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <fmt/format.h>

#include <cmath>
#include <numbers>

namespace vorel
{

namespace
{

constexpr std::string_view DanceEffects = "GreenGlop";
constexpr std::string_view DanceReason = "dancing to taco time";
constexpr int32_t PulseIdle = 0;
constexpr int32_t PulseWarning = 1;
constexpr int32_t PulseDancing = 2;

bool IsDanceZone(const ZorvRiftZones::FZone* Zone) { return Zone != nullptr && Zone->Effects == DanceEffects; }

// A pawn in the dance zone that can dance now.
bool CanDance(const APawn& Pawn)
{
    const APlayerState* PlayerState = Pawn.PlayerState.Get();
    return !Pawn.bActorIsBeingDestroyed && !Pawn.VehicleStateRep.Vehicle.IsValid() && PlayerState != nullptr &&
           !PlayerState->bEliminated;
}

} // namespace

void ZorvRiftZones::TickTacoTime(UWorld& World, FState& State)
{
    const float Now = World.TimeSeconds;
    if (std::isnan(State.NextDanceAt)) State.NextDanceAt = Now + DancePeriod;

    State.Pawns.clear();
    for (const auto& [Key, Entry] : State.Inside)
        if (APawn* Pawn = Key.Get(); Pawn != nullptr && IsDanceZone(Entry.Zone) && CanDance(*Pawn))
            State.Pawns.push_back(Pawn);

    if (!std::isnan(State.PulseEndsAt) && Now >= State.PulseEndsAt)
    {
        State.PulseEndsAt = Unscheduled;
        SetPulseState(World, State, PulseIdle);
    }

    if (!State.PreDanceStarted && Now >= State.NextDanceAt - WarningSeconds)
    {
        State.PreDanceStarted = true;
        SetPulseState(World, State, PulseWarning);
        for (APawn* Pawn : State.Pawns)
            if (UZorvAbilitySystemComponent* Abilities = ZonePawns::AbilitiesOf(*Pawn))
            {
                const int32_t Effect =
                    UZorvAbilitySystemComponent::AddDurationEffect(
                        *Abilities, UAssetRegistry::GetOrCreate(PreDanceEffectPath), WarningSeconds, Now)
                        .ReplicationId;
                State.PreDanceEffects.push_back({Abilities, Effect, Now + WarningSeconds});
            }
    }

    for (size_t Index = State.PreDanceEffects.size(); Index-- > 0;)
    {
        const FPreDanceEffect& Entry = State.PreDanceEffects[Index];
        if (Entry.RemoveAt > Now) continue;
        if (UZorvAbilitySystemComponent* Abilities = Entry.Component.Get())
            UZorvAbilitySystemComponent::RemoveActiveGameplayEffect(*Abilities, Entry.Effect);
        State.PreDanceEffects.erase(State.PreDanceEffects.begin() + static_cast<std::ptrdiff_t>(Index));
    }

    if (Now >= State.NextDanceAt)
    {
        State.NextDanceAt = Now + DancePeriod;
        State.PreDanceStarted = false;
        State.PulseEndsAt = Now + DanceSeconds;
        SetPulseState(World, State, PulseDancing);
        for (APawn* Pawn : State.Pawns)
        {
            ZorvProjectileSystem::StartServerDance(World, *Pawn, DanceAbility, DanceMontage, DanceReason, DanceSeconds);
            State.Dancing[TWeakObjectPtr<APawn>(Pawn)] = FDance{Now + DanceSeconds, Now + HealStep};
        }
        if (!State.Pawns.empty())
            Log::Line(fmt::format("ZorvRiftZones: taco time - {} pawn(s) dancing at Virur Urudod.", State.Pawns.size()));
    }

    TickTacos(World, State, Now);

    // The heal pass: at most one step per tick, a skipped step is not caught up.
    for (auto Dance = State.Dancing.begin(); Dance != State.Dancing.end();)
    {
        APawn* Pawn = Dance->first.Get();
        const auto Inside = Pawn != nullptr ? State.Inside.find(Dance->first) : State.Inside.end();
        APlayerState* PlayerState = Pawn != nullptr ? Pawn->PlayerState.Get() : nullptr;
        if (Now >= Dance->second.EndsAt || Inside == State.Inside.end() || !IsDanceZone(Inside->second.Zone) ||
            Pawn->bActorIsBeingDestroyed || PlayerState == nullptr || PlayerState->bEliminated)
        {
            Dance = State.Dancing.erase(Dance);
            continue;
        }
        if (Now >= Dance->second.NextHealAt)
        {
            Dance->second.NextHealAt += HealStep;
            // A dancer in the storm dances and is spared but does not heal.
            if (Pawn->bIsInsideSafeZone) ZorvDamageSystem::Heal(PlayerState, 1.0f, 0.0f);
        }
        ++Dance;
    }
}

void ZorvRiftZones::SetPulseState(UWorld& World, FState& State, int32_t Value)
{
    if (!World.NetDriver) return;
    AZorvDivoVerazozZone* Actor = State.PulseActor.Get();
    if (Actor == nullptr)
    {
        // Until some client has the zone's level there is nothing to show the
        // pulse on: the change is dropped and the next one tries again.
        const std::optional<std::string> Path = LevelStandIns::LoadedPath(*World.NetDriver, PulseLevel, PulseActorName);
        if (!Path) return;
        Actor = GetOrMakeLevelBound<AZorvDivoVerazozZone>(World, *Path, "ZorvRiftZones: no stand-in for '" + *Path + "'");
        if (Actor == nullptr) return;
        State.PulseActor = Actor;
    }
    ReplicateLevelBound(World, *Actor);
    Actor->PulseState = Value;
    Actor->FlushNetDormancy();
}

void ZorvRiftZones::TickTacos(UWorld& World, FState& State, float Now)
{
    for (size_t Index = State.Tacos.size(); Index-- > 0;)
    {
        const FTaco& Taco = State.Tacos[Index];
        AActor* Actor = Taco.Actor.Get();
        const auto* Food = dynamic_cast<const AZorvForagedItemActor*>(Actor);
        const bool bGone = Actor == nullptr || Actor->bActorIsBeingDestroyed || (Food != nullptr && Food->bConsumed);
        if (!bGone && Taco.RemoveAt > Now) continue;
        if (!bGone) Actor->Destroy();
        State.Tacos.erase(State.Tacos.begin() + static_cast<std::ptrdiff_t>(Index));
    }

    if (std::isnan(State.PulseEndsAt)) return;
    if (!World.Options[ZoneSettings::GreenGlopTacos] || Now < State.NextTacoAt) return;
    const double R1 = State.Random.NextDouble();
    State.NextTacoAt = Now + 0.05f + 0.15f * static_cast<float>(R1);
    const FZone* Zone = nullptr;
    for (const FZone& Candidate : Zones())
        if (Candidate.Effects == DanceEffects)
        {
            Zone = &Candidate;
            break;
        }
    const double Angle = 2.0 * std::numbers::pi * State.Random.NextDouble();
    const double Distance = 1.0 + 9999.0 * State.Random.NextDouble();
    const FVector Location{static_cast<float>(Zone->X + std::cos(Angle) * Distance),
                           static_cast<float>(Zone->Y + std::sin(Angle) * Distance), Zone->Z + FoodDropHeight};
    if (AZorvForagedItemActor* Food = ZorvForagedItems::SpawnItem(World, FoodClass, Location, State.Random))
        State.Tacos.push_back({Food, Now + FoodLifetime});
}

} // namespace vorel
