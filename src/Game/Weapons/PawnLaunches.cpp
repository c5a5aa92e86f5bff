#include "Game/Weapons/ProjectileSystem.h"

#include "Abilities/AbilityRpcs.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Channels/Actor/ActorChannel.h"
#include "Channels/Actor/MulticastParameters.h"
#include "Core/AssetRegistry.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Data/GameplayTags.h"
#include "GameModes/ClientCalls.h"
#include "GameModes/GameModeSettings.h"
#include "Net/NetConnection.h"
#include "Net/IpNetDriver.h"
#include "World/Pawn.h"
#include "World/PlayerState.h"

#include <fmt/format.h>

#include <algorithm>

namespace vorel
{

namespace
{

constexpr std::string_view CannonLoopingCue = "GameplayCue.Vehicle.ShipCannon.PlayerLaunched.Looping";
constexpr std::string_view CannonImpactCue = "GameplayCue.Vehicle.ShipCannon.PlayerLaunched.Impact";
constexpr std::string_view LiftoffCue = "GameplayCue.Orvane.ForagedItem.LowGravRock.Liftoff";
constexpr std::string_view LowGravityCue = "GameplayCue.Orvane.ForagedItem.LowGravRock.Looping";
constexpr std::string_view LandCue = "GameplayCue.Orvane.ForagedItem.LowGravRock.Land";
constexpr std::string_view CannonAbility =
    "/Game/Orvane/Items/Weapons/Vehicles/GA_Orvane_PushCannon_Launched.Default__GA_Orvane_PushCannon_Launched_C";
constexpr std::string_view CannonEffectPath =
    "/Game/Orvane/Items/Weapons/Vehicles/GE_Orvane_PushCannon_Launched.Default__GE_Orvane_PushCannon_Launched_C";

UZorvAbilitySystemComponent* AbilitiesOf(const APawn& Pawn)
{
    const APlayerState* PlayerState = Pawn.PlayerState.Get();
    return PlayerState != nullptr ? PlayerState->AbilitySystemComponent : nullptr;
}

void FlushAbilities(UWorld& World, const APawn& Pawn)
{
    if (APlayerState* PlayerState = Pawn.PlayerState.Get(); PlayerState != nullptr && World.NetDriver)
        World.NetDriver->FlushAbilitySystemComponent(*PlayerState);
}

// The launch the pawn's client carries out: answered to its next move.
void QueueLaunch(UWorld& World, APawn& Pawn, const FVector& Velocity, uint8_t Mode)
{
    Pawn.CorrectionVelocity = Velocity;
    Pawn.bMovementModeCorrectionPending = true;
    Pawn.CorrectionMovementMode = Mode;
    if (World.NetDriver) World.NetDriver->FlushActorProperties(Pawn);
}

float ImmunitySeconds(const APawn& Pawn)
{
    return Pawn.WorldOptions()[GameModeSettings::ShockwaveImmunitySeconds];
}

// The call on every channel the actor has, recorded like every call to a
// client.
template <typename FSend>
void ForEachChannelOf(UWorld& World, AActor& Actor, std::string_view Rpc, int32_t Tag, FSend&& Send)
{
    if (!World.NetDriver) return;
    // The same values to every connection: written once.
    const FMulticastParameters Multicast;
    for (UNetConnection* Connection : World.NetDriver->GetClientConnections())
    {
        UChannel* Channel = Connection != nullptr ? ZorvClientCalls::ChannelFor(*Connection, &Actor) : nullptr;
        if (Channel == nullptr) continue;
        ZorvClientCalls::Record(*Channel, Rpc, &Actor, Tag);
        if (auto* ActorChannel = dynamic_cast<UActorChannel*>(Channel)) Send(*ActorChannel);
    }
}

} // namespace

void ZorvProjectileSystem::MulticastCueAdded(UWorld& World, AActor& Actor, std::string_view CueTag)
{
    const int32_t Tag = ZorvGameplayTags::IndexOrWarn(CueTag);
    ForEachChannelOf(World, Actor, "NetMulticast_InvokeGameplayCueAdded_WithParams", Tag,
                     [&](UActorChannel& Channel) { SendGameplayCueAddedWithParams(Channel, Tag, nullptr, FVector{}); });
}

void ZorvProjectileSystem::SendCueToEveryone(UWorld& World, AActor& Actor, std::string_view CueTag)
{
    const int32_t Tag = ZorvGameplayTags::IndexOrWarn(CueTag);
    ForEachChannelOf(World, Actor, "NetMulticast_InvokeGameplayCueExecuted_WithParams", Tag, [&](UActorChannel& Channel) {
        SendGameplayCueExecutedWithParams(Channel, Tag, nullptr, FVector{});
    });
}

void ZorvProjectileSystem::LaunchByTrap(UWorld& World, APawn& Pawn, const FVector& Velocity, bool bPushMomentum,
                                        bool bLowGravity, uint8_t CorrectionMode)
{
    if (bPushMomentum) Pawn.PushMomentum = Velocity;
    QueueLaunch(World, Pawn, Velocity, CorrectionMode);
    Pawn.ShockwaveImmuneUntil = World.TimeSeconds + ImmunitySeconds(Pawn);
    if (bLowGravity) SendLowGravityCues(World, Pawn);
    if (bPushMomentum) WatchFlight(World, Pawn, true, false, std::nullopt, false, false);
}

void ZorvProjectileSystem::LaunchFromCannon(UWorld& World, APawn& Pawn, const FVector& Velocity)
{
    Pawn.PushMomentum = Velocity;
    QueueLaunch(World, Pawn, Velocity, APawn::MoveFalling);
    Pawn.ShockwaveImmuneUntil = World.TimeSeconds + ImmunitySeconds(Pawn);
    const bool bCues = World.Options[ProjectileSettings::VehicleCannonCue] && AddCannonLoopingCue(World, Pawn);
    const std::optional<int32_t> Effect =
        World.Options[ProjectileSettings::VehicleCannonEffect] ? ApplyCannonLaunchedEffect(World, Pawn) : std::nullopt;
    WatchFlight(World, Pawn, true, false, Effect, World.Options[ProjectileSettings::VehicleCannonAbility], bCues);
}

bool ZorvProjectileSystem::AddCannonLoopingCue(UWorld& World, APawn& Pawn)
{
    UZorvAbilitySystemComponent* Abilities = AbilitiesOf(Pawn);
    if (Abilities == nullptr || !UZorvAbilitySystemComponent::AddGameplayCue(*Abilities, CannonLoopingCue))
        return false;
    MulticastCueAdded(World, Pawn, CannonLoopingCue);
    FlushAbilities(World, Pawn);
    return true;
}

void ZorvProjectileSystem::EndCannonCues(UWorld& World, APawn& Pawn)
{
    if (UZorvAbilitySystemComponent* Abilities = AbilitiesOf(Pawn);
        Abilities != nullptr && UZorvAbilitySystemComponent::RemoveGameplayCue(*Abilities, CannonLoopingCue))
        FlushAbilities(World, Pawn);
    SendCueToEveryone(World, Pawn, CannonImpactCue);
}

std::pair<bool, int32_t> ZorvProjectileSystem::GrantCannonLaunchedAbility(UWorld& World, APawn& Pawn)
{
    APlayerState* PlayerState = Pawn.PlayerState.Get();
    UZorvAbilitySystemComponent* Abilities = AbilitiesOf(Pawn);
    if (PlayerState == nullptr || Abilities == nullptr || !World.NetDriver) return {false, 0};
    const int32_t Handle = UZorvAbilitySystemComponent::GrantAbility(
                               *Abilities, UAssetRegistry::GetOrCreate(CannonAbility), nullptr, -1, false)
                               .Handle;
    FlushAbilities(World, Pawn);
    if (World.Options[ProjectileSettings::VehicleCannonActivate])
    {
        const FPredictionKey Key = FProjectileState::NextKey(StateOf(World).NextCannonPredictionKey);
        World.NetDriver->SendClientActivateAbilitySucceed(*PlayerState, *Abilities, Handle, Key);
    }
    Log::Format("ZorvProjectileSystem: {} is a cannonball - granted GA_Orvane_PushCannon_Launched as spec handle {}",
                Pawn.Name.ToString(), Handle);
    return {true, Handle};
}

std::optional<int32_t> ZorvProjectileSystem::ApplyCannonLaunchedEffect(UWorld& World, APawn& Pawn)
{
    UZorvAbilitySystemComponent* Abilities = AbilitiesOf(Pawn);
    if (Abilities == nullptr) return std::nullopt;
    const int32_t Effect = UZorvAbilitySystemComponent::AddDurationEffect(
                               *Abilities, UAssetRegistry::GetOrCreate(CannonEffectPath), -1.0f, World.TimeSeconds)
                               .ReplicationId;
    FlushAbilities(World, Pawn);
    return Effect;
}

void ZorvProjectileSystem::RemoveCannonLaunchedEffect(UWorld& World, APawn& Pawn, std::optional<int32_t> Effect,
                                                      std::optional<std::string_view> Reason)
{
    UZorvAbilitySystemComponent* Abilities = AbilitiesOf(Pawn);
    if (Abilities == nullptr) return;
    if (Effect) UZorvAbilitySystemComponent::RemoveActiveGameplayEffect(*Abilities, *Effect);
    FlushAbilities(World, Pawn);
    if (Reason)
        Log::Format("ZorvProjectileSystem: {} is out of the cannon's flight ({}).", Pawn.Name.ToString(), *Reason);
}

void ZorvProjectileSystem::SendLowGravityCues(UWorld& World, APawn& Pawn)
{
    if (!World.Options[ProjectileSettings::ShockwaveFx]) return;
    SendCueToEveryone(World, Pawn, LiftoffCue);
    UZorvAbilitySystemComponent* Abilities = AbilitiesOf(Pawn);
    if (Abilities == nullptr || !UZorvAbilitySystemComponent::AddGameplayCue(*Abilities, LowGravityCue)) return;
    MulticastCueAdded(World, Pawn, LowGravityCue);
    FlushAbilities(World, Pawn);
    WatchFlight(World, Pawn, false, true, std::nullopt, false, false);
    Log::Format("ZorvProjectileSystem: {} is in low gravity - aura on until they land (or {}s, whichever comes "
                "first).",
                Pawn.Name.ToString(), FormatFixed(StateOf(World).LowGravityMaxSeconds(), 0));
}

void ZorvProjectileSystem::EndLowGravity(UWorld& World, APawn& Pawn, std::string_view Reason)
{
    if (UZorvAbilitySystemComponent* Abilities = AbilitiesOf(Pawn);
        Abilities != nullptr && UZorvAbilitySystemComponent::RemoveGameplayCue(*Abilities, LowGravityCue))
        FlushAbilities(World, Pawn);
    SendCueToEveryone(World, Pawn, LandCue);
    Log::Format("ZorvProjectileSystem: {} is out of low gravity ({}).", Pawn.Name.ToString(), Reason);
}

void ZorvProjectileSystem::WatchFlight(UWorld& World, APawn& Pawn, bool bClearPushMomentum, bool bLowGravity,
                                       std::optional<int32_t> CannonEffect, bool bGrantCannonAbility, bool bCannonCues)
{
    FProjectileState& State = StateOf(World);
    const TWeakObjectPtr<APawn> Key(&Pawn);
    const auto Found = std::find_if(State.ThrownFlights.begin(), State.ThrownFlights.end(),
                                    [&](const FThrownFlight& Watch) { return Watch.Pawn == Key; });
    if (Found == State.ThrownFlights.end())
    {
        FThrownFlight Watch;
        Watch.Pawn = Key;
        Watch.CannonEffect = CannonEffect;
        Watch.StartedAt = World.TimeSeconds;
        Watch.ClearPushMomentum = bClearPushMomentum;
        Watch.LowGravity = bLowGravity;
        Watch.GrantCannonAbility = bGrantCannonAbility;
        Watch.CannonCues = bCannonCues;
        State.ThrownFlights.push_back(Watch);
        return;
    }
    // Index rather than iterator: the steps below do not touch the list,
    // but keep the reference honest if they ever do.
    const size_t Index = size_t(Found - State.ThrownFlights.begin());
    State.ThrownFlights[Index].ClearPushMomentum |= bClearPushMomentum;
    State.ThrownFlights[Index].LowGravity |= bLowGravity;
    if (CannonEffect)
    {
        if (State.ThrownFlights[Index].CannonEffect)
            RemoveCannonLaunchedEffect(World, Pawn, State.ThrownFlights[Index].CannonEffect, std::nullopt);
        State.ThrownFlights[Index].CannonEffect = CannonEffect;
    }
    if (bGrantCannonAbility)
    {
        if (State.ThrownFlights[Index].CannonAbilityGranted)
            if (UZorvAbilitySystemComponent* Abilities = AbilitiesOf(Pawn))
            {
                UZorvAbilitySystemComponent::ClearAbility(*Abilities, State.ThrownFlights[Index].CannonAbilityHandle);
                FlushAbilities(World, Pawn);
            }
        State.ThrownFlights[Index].CannonAbilityGranted = false;
        State.ThrownFlights[Index].CannonAbilityHandle = 0;
        State.ThrownFlights[Index].GrantCannonAbility = true;
    }
    State.ThrownFlights[Index].CannonCues |= bCannonCues;
    State.ThrownFlights[Index].StartedAt = World.TimeSeconds;
    State.ThrownFlights[Index].SeenFalling = false;
}

void ZorvProjectileSystem::TickLowGravity(UWorld& World, FProjectileState& State, float Now)
{
    for (size_t Index = State.ThrownFlights.size(); Index-- > 0;)
    {
        FThrownFlight& Watch = State.ThrownFlights[Index];
        APawn* Pawn = Watch.Pawn.Get();
        if (Pawn == nullptr || Pawn->bActorIsBeingDestroyed)
        {
            State.ThrownFlights.erase(State.ThrownFlights.begin() + std::ptrdiff_t(Index));
            continue;
        }
        const std::optional<uint8_t> Mode = Pawn->LastClientMovementMode;
        if (Mode && *Mode == APawn::MoveFalling) Watch.SeenFalling = true;
        if (Watch.GrantCannonAbility && Watch.SeenFalling)
        {
            std::tie(Watch.CannonAbilityGranted, Watch.CannonAbilityHandle) = GrantCannonLaunchedAbility(World, *Pawn);
            Watch.GrantCannonAbility = false;
        }
        const bool bLanded = Watch.SeenFalling && Mode && *Mode != APawn::MoveFalling;
        const float Limit = Watch.LowGravity || Watch.CannonEffect
                                ? std::max(State.LowGravityMaxSeconds(), State.PushMomentumMaxSeconds())
                                : State.PushMomentumMaxSeconds();
        if (!bLanded && Now - Watch.StartedAt < Limit) continue;
        const FThrownFlight Ended = Watch;
        State.ThrownFlights.erase(State.ThrownFlights.begin() + std::ptrdiff_t(Index));
        EndFlight(World, Ended, bLanded ? "landed" : "timed out");
    }
}

void ZorvProjectileSystem::EndFlight(UWorld& World, const FThrownFlight& Watch, std::string_view Reason)
{
    APawn* Pawn = Watch.Pawn.Get();
    if (Pawn == nullptr) return;
    if (Watch.LowGravity) EndLowGravity(World, *Pawn, Reason);
    if (Watch.CannonEffect) RemoveCannonLaunchedEffect(World, *Pawn, Watch.CannonEffect, Reason);
    if (Watch.CannonAbilityGranted)
        if (UZorvAbilitySystemComponent* Abilities = AbilitiesOf(*Pawn))
        {
            UZorvAbilitySystemComponent::ClearAbility(*Abilities, Watch.CannonAbilityHandle);
            FlushAbilities(World, *Pawn);
        }
    if (Watch.CannonCues) EndCannonCues(World, *Pawn);
    if (Watch.ClearPushMomentum)
    {
        Pawn->PushMomentum = FVector{};
        if (World.NetDriver) World.NetDriver->FlushActorProperties(*Pawn);
    }
}

} // namespace vorel
