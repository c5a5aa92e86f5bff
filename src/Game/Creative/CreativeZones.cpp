// The zone devices of creative plots: elimination zones (eliminating or
// damaging the players inside during play), barriers (only their enabled
// flag) and no-weapon zones (the weapons out of the hands of the players
// inside), and the damage rule of devices and barrels.

#include "Game/Creative/CreativeDevices.h"

#include "Abilities/DamageSystem.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/AssetRegistry.h"
#include "Core/Class.h"
#include "Core/Log.h"
#include "Core/MathUtil.h"
#include "Core/TransparentStringHash.h"
#include "Game/Building/BuildingTrap.h"
#include "Game/Building/Traps/TrapSystem.h"
#include "Game/Building/Traps/Traps.h"
#include "Game/Creative/CreativeBarrels.h"
#include "Game/Creative/CreativeMinigame.h"
#include "Game/Creative/ZorvMinigame.h"
#include "Game/Creative/ZorvMinigameComponents.h"
#include "Game/Items/ZorvWeapon.h"
#include "Net/NetDriver.h"
#include "World/Pawn.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <limits>

namespace vorel
{

namespace
{

// The largest scale the option table offers. The editor's client stores
// option texts of its own choosing, and a zone scaled beyond this would reach
// across the hub and every other plot (a no-weapon zone works at all times);
// at 100 a zone stays within reach of its own plot.
constexpr float ZoneLargestScale = 100.0f;

std::optional<FVector> ZoneLocationOf(const AActor& Actor)
{
    return Actor.bHasLocation ? std::optional<FVector>(Actor.Location) : std::nullopt;
}

} // namespace

std::string ZorvCreativeDevices::FDisarmed::ToString() const
{
    const UZorvAbilitySystemComponent* Component = Asc.Get();
    return fmt::format("FDisarmed {{ Asc = {}, Effect = {}, SeenAt = {}, PawnName = {} }}",
                       Component != nullptr ? Component->Name.ToString() : std::string("null"), Effect, SeenAt,
                       PawnName.ToString());
}

FTrapBehaviour ZorvCreativeDevices::ZoneBox(UWorld& World, const AActor& Device, const FTrapBehaviour& Behaviour)
{
    const float SX = std::min(NumberOption(World, Device, "ZoneXScale", 1.0f), ZoneLargestScale);
    const float SY = std::min(NumberOption(World, Device, "ZoneYScale", 1.0f), ZoneLargestScale);
    const float SZ = std::min(NumberOption(World, Device, "ZoneZScale", 1.0f), ZoneLargestScale);
    const std::string_view Path =
        Device.Class != nullptr && Device.Class->ClassPath ? std::string_view(*Device.Class->ClassPath) : std::string_view();
    FTrapBehaviour Box = Behaviour;
    // A ceiling zone hangs from the device, a wall zone stands out along its
    // right axis, a floor zone rises from 16 units above it.
    if (ContainsCaseFold(Path, "_Ceiling_"))
        Box.Center = {0.0f, 256.0f, 16.0f - 192.0f * SZ};
    else if (ContainsCaseFold(Path, "_Wall_"))
        Box.Center = {0.0f, 256.0f * SY, 192.0f * SZ};
    else
        Box.Center = {0.0f, 256.0f, 192.0f * SZ + 16.0f};
    Box.Extent = {256.0f * SX, 256.0f * SY, 192.0f * SZ};
    return Box;
}

void ZorvCreativeDevices::TickVolume(UWorld& World, ABuildingTrap& Device, const FTrapBehaviour& Behaviour,
                                     const std::vector<APawn*>& LivePawns, float Now)
{
    FState& State = World.GetSubsystem<FState>();
    if (!State.bActiveCached) return;
    const bool bPlaying = ZorvCreativeMinigame::Playing(World, ZoneLocationOf(Device));
    const bool bEnabled = EnabledNow(World, Device, bPlaying);
    if (bEnabled != Device.bEnabled)
    {
        Device.bEnabled = bEnabled;
        Device.FlushNetDormancy();
    }
    const TWeakObjectPtr<AActor> Key(&Device);
    if (Device.TrapKind == ETrapKind::NoWeaponZone)
    {
        // At all times, game or not.
        if (bEnabled) MarkDisarmed(World, State, Device, ZoneBox(World, Device, Behaviour), LivePawns, Now);
        return;
    }
    if (Device.TrapKind != ETrapKind::EliminationZone || !bPlaying)
    {
        State.NextDamageAt.erase(Key);
        return;
    }

    // Only a stored 1 makes damage over time; no default, so anything else
    // (nothing stored included) eliminates.
    const bool bOverTime = NumberOption(World, Device, "ZoneDamageType", std::numeric_limits<float>::quiet_NaN()) == 1.0f;
    if (bOverTime)
        if (const auto Due = State.NextDamageAt.find(Key); Due != State.NextDamageAt.end() && Now < Due->second)
            return;
    const FTrapBehaviour Box = ZoneBox(World, Device, Behaviour);
    const int32_t ProtectedTeam = SaturatingToInt32(NumberOption(World, Device, "ZoneProtectedTeam", 0.0f));
    const float Damage = NumberOption(World, Device, "ZoneDamage", 10.0f);
    bool bAnyInside = false;
    // By index: an elimination can end the game, and whatever that sets off
    // must not leave this walk on a moved list.
    for (size_t Index = 0; Index < LivePawns.size(); ++Index)
    {
        APawn* Pawn = LivePawns[Index];
        APlayerState* PlayerState = Pawn != nullptr ? Pawn->PlayerState.Get() : nullptr;
        if (PlayerState == nullptr || PlayerState->bEliminated || !Pawn->bHasLocation) continue;
        if (ProtectedTeam != 0 && ProtectedTeam == int32_t(PlayerState->TeamIndex)) continue;
        if (!ZorvTrapSystem::Overlaps(Device, Box, Pawn->Location)) continue;
        bAnyInside = true;
        if (bOverTime)
            ZorvDamageSystem::ApplyDamage(PlayerState, EDeathCause::Trap, nullptr, nullptr, false, std::nullopt, Damage);
        else
        {
            ZorvDamageSystem::Kill(PlayerState, EDeathCause::Trap, nullptr);
            Log::Format("ZorvCreativeDevices: {} eliminated {}.", Device.Name.ToString(), PlayerState->Name.ToString());
        }
    }
    if (!bOverTime) return;
    const int32_t Level =
        std::clamp(SaturatingToInt32(NumberOption(World, Device, "ZoneDamagePeriodLevel", 0.0f)), 0, 7);
    // The timer starts with the first pulse and then restarts every period,
    // whether or not anybody was inside.
    if (!bAnyInside && !State.NextDamageAt.contains(Key)) return;
    State.NextDamageAt[Key] = Now + DamagePeriods[size_t(Level)];
}

void ZorvCreativeDevices::MarkDisarmed(UWorld& World, FState& State, const AActor& Device,
                                       const FTrapBehaviour& ZoneBox, const std::vector<APawn*>& LivePawns, float Now)
{
    for (APawn* Pawn : LivePawns)
    {
        APlayerState* PlayerState = Pawn != nullptr ? Pawn->PlayerState.Get() : nullptr;
        if (PlayerState == nullptr || PlayerState->bEliminated) continue;
        UZorvAbilitySystemComponent* Abilities = PlayerState->AbilitySystemComponent;
        if (Abilities == nullptr || !Pawn->bHasLocation || !ZorvTrapSystem::Overlaps(Device, ZoneBox, Pawn->Location))
            continue;
        const TWeakObjectPtr<APawn> Key(Pawn);
        if (const auto Held = State.Disarmed.find(Key); Held != State.Disarmed.end())
        {
            // Also when a second zone holds it: one effect, both refresh it.
            Held->second.SeenAt = Now;
            continue;
        }
        // Just entered: the effect, for as long as the pawn stays.
        const FActiveGameplayEffect& Effect = UZorvAbilitySystemComponent::AddDurationEffect(
            *Abilities, UAssetRegistry::GetOrCreate(NoWeaponEffectPath), -1.0f, Now);
        FDisarmed Record{Abilities, Effect.ReplicationId, Now, Pawn->Name};
        // The weapon's fire, secondary and further abilities end on the
        // owning client; its reload may finish.
        if (const AZorvWeapon* Weapon = Pawn->CurrentWeapon.Get(); Weapon != nullptr && World.NetDriver)
        {
            std::vector<int32_t> Handles = Weapon->ExtraAbilityHandles;
            Handles.push_back(Weapon->PrimaryAbilitySpecHandle);
            Handles.push_back(Weapon->SecondaryAbilitySpecHandle);
            std::vector<std::pair<int32_t, FPredictionKey>> Ending;
            for (const FGameplayAbilitySpec& Spec : Abilities->ActivatableAbilities.Items)
                if (Spec.Ability != nullptr && std::find(Handles.begin(), Handles.end(), Spec.Handle) != Handles.end())
                    Ending.emplace_back(Spec.Handle, Spec.ActivationPredictionKey.value_or(FPredictionKey{}));
            for (const auto& [Handle, PredictionKey] : Ending)
                World.NetDriver->SendClientEndAbility(*PlayerState, *Abilities, Handle, PredictionKey);
        }
        Log::Format("ZorvCreativeDevices: {} is in {} - no weapons.", Pawn->Name.ToString(), Device.Name.ToString());
        State.Disarmed.emplace(Key, Record);
    }
}

void ZorvCreativeDevices::TickDisarmed(FState& State, float Now)
{
    // Most ticks let nobody go: only the leaving are copied out, before the
    // effects are removed.
    std::vector<std::pair<TWeakObjectPtr<APawn>, FDisarmed>> Leaving;
    for (const auto& [Key, Record] : State.Disarmed)
    {
        // A pawn whose memory is gone was destroyed.
        const APawn* Pawn = Key.Get();
        if (Pawn == nullptr || Pawn->bActorIsBeingDestroyed || !(Now - Record.SeenAt < 0.5f))
            Leaving.emplace_back(Key, Record);
    }
    for (const auto& [Key, Record] : Leaving)
    {
        State.Disarmed.erase(Key);
        if (UZorvAbilitySystemComponent* Abilities = Record.Asc.Get())
            UZorvAbilitySystemComponent::RemoveActiveGameplayEffect(*Abilities, Record.Effect);
        Log::Format("ZorvCreativeDevices: {} is out of the no-weapon zone.", Record.PawnName.ToString());
    }
}

bool ZorvCreativeDevices::Invulnerable(UWorld& World, const AActor& Actor)
{
    // Barrels the other way round: damaged only during play.
    if (ZorvCreativeBarrels::IsBarrel(Actor)) return !ZorvCreativeMinigame::Playing(World, ZoneLocationOf(Actor));
    // Settles the world's answer first: the component look-up asks the
    // process-wide count of creative worlds, which this world joins then.
    if (!Active(World)) return false;
    const UZorvMinigameLogicComponent* Component = ComponentOf(World, Actor);
    const AZorvMinigame* Game = Component != nullptr ? Component->CurrentMinigame.Get() : nullptr;
    // From setting up until the game is back to idle.
    return Game != nullptr && Game->CurrentState != ZorvCreativeMinigame::Idle;
}

} // namespace vorel
