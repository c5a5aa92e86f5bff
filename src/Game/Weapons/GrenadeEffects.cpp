#include "Game/Weapons/GrenadeEffects.h"
#include "Game/Weapons/ZorvClassCast.h"

#include "Abilities/DamageSystem.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/AssetRegistry.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Core/TransparentStringHash.h"
#include "Game/Creative/CreativePrefabs.h"
#include "Game/Gadgets/Chill.h"
#include "Game/Gadgets/Airstrike.h"
#include "Game/Vehicles/VehiclePhysics.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "Game/Weapons/Deployables.h"
#include "Game/Weapons/ProjectileStats.h"
#include "Game/Weapons/ProjectileSystem.h"
#include "Game/Weapons/ZorvClassCast.h"
#include "GameModes/GameModeSettings.h"
#include "Net/IpNetDriver.h"
#include "Physics/VectorMath.h"
#include "Core/ExactClass.h"
#include "World/Pawn.h"
#include "World/PlayerState.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace vorel
{

namespace
{

constexpr float LaunchFloor = 500.0f;

const std::array<FGrenadeEffect, 7>& EffectRows()
{
    using K = EGrenadeEffect;
    static const std::array<FGrenadeEffect, 7> Rows{{
        {ZorvGrenadeEffects::KnockGrenade, K::Knockback, 500.0f, 2500.0f, 50.0f, 0.0f, 0.0f, 0.5f, 0.0f, false, true},
        {ZorvGrenadeEffects::ShockGrenade, K::Knockback, 500.0f, 3800.0f, 50.0f, 0.0f, 0.0f, 0.5f, 1400.0f, false,
         false},
        {ZorvGrenadeEffects::DanceGrenade, K::Dance, 0.0f, 0.0f, 0.0f, 5.0f, 0.0f, 0.0f, 0.0f, false, true},
        {ZorvGrenadeEffects::IceGrenade, K::Chill, 500.0f, 1500.0f, 0.0f, 7.0f, 0.0f, 0.5f, 0.0f, false, true},
        {ZorvGrenadeEffects::GasGrenade, K::Gas, 512.0f, 0.0f, 0.0f, 9.0f, 0.5f, 0.0f, 0.0f, false, true},
        {ZorvGrenadeEffects::SmokeGrenade, K::Smoke, 0.0f, 0.0f, 0.0f, 20.0f, 0.0f, 0.0f, 0.0f, false, true},
        {ZorvGrenadeEffects::StickyGrenade, K::Sticky, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 2.5f, 0.0f, true, true},
    }};
    return Rows;
}

std::string_view KindName(EGrenadeEffect Kind)
{
    switch (Kind)
    {
    case EGrenadeEffect::Knockback: return "Knockback";
    case EGrenadeEffect::Dance: return "Dance";
    case EGrenadeEffect::Chill: return "Chill";
    case EGrenadeEffect::Gas: return "Gas";
    case EGrenadeEffect::Smoke: return "Smoke";
    case EGrenadeEffect::Sticky: return "Sticky";
    case EGrenadeEffect::None: break;
    }
    return "None";
}

std::vector<AActor*> NetworkActorsIn(const UWorld& World)
{
    std::vector<AActor*> Actors;
    if (World.NetDriver) World.NetDriver->GetNetworkObjects().Snapshot(Actors);
    return Actors;
}

} // namespace

std::string FGrenadeEffect::ToString() const
{
    return fmt::format("FGrenadeEffect {{ Item = {}, Kind = {}, Radius = {}, LaunchSpeed = {}, LaunchUpSpeed = {}, "
                       "Duration = {}, TickInterval = {}, OnHitExplodeDelay = {}, SmashDistance = {}, "
                       "DealsDamage = {}, KeepsFallDamage = {} }}",
                       Item, KindName(Kind), Radius, LaunchSpeed, LaunchUpSpeed, Duration, TickInterval,
                       OnHitExplodeDelay, SmashDistance, DealsDamage, KeepsFallDamage);
}

std::optional<FGrenadeEffect> ZorvGrenadeEffects::For(std::optional<std::string_view> Name)
{
    if (!Name) return std::nullopt;
    for (const FGrenadeEffect& Row : EffectRows())
        if (FCaseFoldEqual{}(Row.Item, *Name)) return Row;
    return std::nullopt;
}

FVector ZorvGrenadeEffects::LaunchVelocityFor(const FVector& From, const FVector& To, float Speed, float UpSpeed)
{
    const FVector D = VectorMath::Sub(To, From);
    const float Length = VectorMath::Length(D);
    if (Length < 0.001f) return FVector{0.0f, 0.0f, std::max(UpSpeed, LaunchFloor)};
    return FVector{D.X / Length * Speed, D.Y / Length * Speed, std::max(D.Z / Length * Speed + UpSpeed, LaunchFloor)};
}

void ZorvProjectileSystem::ApplyGrenadeEffect(UWorld& World, AZorvProjectileBase& Projectile, const FVector& Location,
                                              const FGrenadeEffect& Effect, const std::vector<APawn*>& Pawns)
{
    FProjectileState& State = StateOf(World);
    const float Now = World.TimeSeconds;
    const std::string Item = Projectile.ItemName.value_or("");
    switch (Effect.Kind)
    {
    case EGrenadeEffect::Knockback:
    case EGrenadeEffect::Chill:
    {
        const bool bPushMomentum = World.Options[ProjectileSettings::GrenadePushMomentum];
        for (APawn* Pawn : Pawns)
        {
            const FVector Velocity =
                ZorvGrenadeEffects::LaunchVelocityFor(Location, Pawn->Location, Effect.LaunchSpeed, Effect.LaunchUpSpeed);
            if (bPushMomentum) Pawn->PushMomentum = Velocity;
            Pawn->CorrectionVelocity = Velocity;
            Pawn->bMovementModeCorrectionPending = true;
            Pawn->CorrectionMovementMode = APawn::MoveFalling;
            if (World.NetDriver) World.NetDriver->FlushActorProperties(*Pawn);
            if (!Effect.KeepsFallDamage)
            {
                Pawn->ShockwaveImmuneUntil = Now + Pawn->WorldOptions()[GameModeSettings::ShockwaveImmunitySeconds];
                SendLowGravityCues(World, *Pawn);
            }
            WatchFlight(World, *Pawn, bPushMomentum, false, std::nullopt, false, false);
            SmashThroughBuildings(World, Location, *Pawn, Effect.SmashDistance);
        }
        Log::Format("ZorvProjectileSystem: {} threw {} pawn(s) at {} uu/s (+{} Z before normalising){}{}", Item,
                    Pawns.size(), FormatFixed(Effect.LaunchSpeed, 0), FormatFixed(Effect.LaunchUpSpeed, 0),
                    Effect.KeepsFallDamage ? "" : " - and they land unhurt",
                    Effect.Kind == EGrenadeEffect::Chill ? " - and icy feet (ZorvChill)." : ".");
        if (Effect.Kind == EGrenadeEffect::Chill)
            for (APawn* Pawn : Pawns) ZorvChill::Apply(World, *Pawn, true);
        if (World.Options[ProjectileSettings::VehicleGrenadeLaunch])
        {
            const float Scale = World.Options[ProjectileSettings::VehicleKnockScale];
            const FVector From{Location.X, Location.Y, Location.Z + 30.0f};
            for (AActor* Actor : NetworkActorsIn(World))
            {
                if (!ExactClass::IsExactly<AZorvOrvaneVehicle>(Actor)) continue;
                auto& Vehicle = static_cast<AZorvOrvaneVehicle&>(*Actor);
                if (Vehicle.Driver.IsValid() || Vehicle.bPendingDeath || Vehicle.bActorIsBeingDestroyed ||
                    !Vehicle.bHasLocation)
                    continue;
                if (FVector::DistSquared(Location, Vehicle.Location) > Effect.Radius * Effect.Radius) continue;
                const FVector To{Vehicle.Location.X, Vehicle.Location.Y, Vehicle.Location.Z + 60.0f};
                if (WorldLineBlocked(World, From, To)) continue;
                const FVector Velocity = ZorvGrenadeEffects::LaunchVelocityFor(Location, Vehicle.Location,
                                                                               Effect.LaunchSpeed * Scale,
                                                                               Effect.LaunchUpSpeed);
                ZorvVehiclePhysics::Launch(Vehicle, Item, Velocity.X, Velocity.Y, Velocity.Z);
            }
        }
        break;
    }
    case EGrenadeEffect::Dance:
        for (APawn* Pawn : Pawns)
            StartServerDance(World, *Pawn, ZorvGrenadeEffects::DanceAbility, ZorvGrenadeEffects::DanceMontage,
                             "boogie-bombed", Effect.Duration);
        Log::Format("ZorvProjectileSystem: {} set {} pawn(s) dancing for {}s.", Item, Pawns.size(),
                    FormatFixed(Effect.Duration, 0));
        break;
    case EGrenadeEffect::Gas:
        // The projectile carries the cloud on the clients until it ends.
        Projectile.DestroyAt = std::max(Projectile.DestroyAt, Now + Effect.Duration);
        Projectile.bIsBeingKilled = false;
        State.GasClouds.push_back(FGasCloud{Location, Projectile.Instigator, Effect.Radius, Now + Effect.Duration,
                                            Now + Effect.TickInterval, Effect.TickInterval});
        Log::Format("ZorvProjectileSystem: {} left a cloud at {} (radius {}, {}s, a tick every {}s).", Item,
                    Location.ToString(), FormatFixed(Effect.Radius, 0), FormatFixed(Effect.Duration, 0),
                    FormatFixed(Effect.TickInterval, 1));
        break;
    case EGrenadeEffect::Smoke:
    case EGrenadeEffect::Sticky:
    case EGrenadeEffect::None:
        break;
    }
}

void ZorvProjectileSystem::StartServerDance(UWorld& World, APawn& Pawn, std::string_view AbilityPath,
                                            std::string_view MontagePath, std::string_view Reason, float Seconds)
{
    APlayerState* PlayerState = Pawn.PlayerState.Get();
    UZorvAbilitySystemComponent* Abilities = PlayerState != nullptr ? PlayerState->AbilitySystemComponent : nullptr;
    if (Abilities == nullptr || !World.NetDriver) return;
    FProjectileState& State = StateOf(World);
    const FGameplayAbilitySpec Spec = UZorvAbilitySystemComponent::GrantAbility(
        *Abilities, UAssetRegistry::GetOrCreate(AbilityPath), nullptr, -1, false);
    APawn::FRepAnimMontageInfo& Montage = Pawn.RepAnimMontageInfo;
    Montage.AnimMontage = UAssetRegistry::GetOrCreate(MontagePath);
    Montage.Position = 0.0f;
    Montage.PlayRate = 1.0f;
    Montage.BlendTime = 0.25f;
    Montage.IsStopped = false;
    Montage.SkipPositionCorrection = true;
    Montage.ForcePlayBit = !Montage.ForcePlayBit;
    World.NetDriver->FlushAbilitySystemComponent(*PlayerState);
    const FPredictionKey Key = FProjectileState::NextKey(State.NextDancePredictionKey);
    World.NetDriver->SendClientActivateAbilitySucceed(*PlayerState, *Abilities, Spec.Handle, Key);
    FPendingAbilityEnd End;
    End.Pawn = &Pawn;
    End.PlayerState = PlayerState;
    End.AbilitySystemComponent = Abilities;
    End.PredictionKey = Key;
    End.Ability = Spec.Ability;
    End.SpecHandle = Spec.Handle;
    End.EndsAt = World.TimeSeconds + Seconds;
    State.PendingAbilityEnds.push_back(End);
    Log::Format("ZorvProjectileSystem: {} is {} for {}s (spec handle {}).", PlayerState->Name.ToString(), Reason,
                FormatFixed(Seconds, 0), Spec.Handle);
}

void ZorvProjectileSystem::TickGrenadeEffects(UWorld& World, FProjectileState& State, float Now)
{
    if (!State.ThrownFlights.empty()) TickLowGravity(World, State, Now);
    if (State.Airstrike == nullptr) State.Airstrike = &ZorvAirstrike::StateOf(World);
    // With nothing pending, in flight or shown its tick does nothing.
    if (!State.Airstrike->IsIdle()) ZorvAirstrike::Tick(World, Now);
    if (!State.Deployed.empty()) ReapDeployed(State, Now);
    std::vector<FGasCloud>& Clouds = State.GasClouds;
    for (size_t Index = Clouds.size(); Index-- > 0;)
    {
        FGasCloud& Cloud = Clouds[Index];
        if (Now >= Cloud.EndsAt)
        {
            Clouds.erase(Clouds.begin() + std::ptrdiff_t(Index));
            continue;
        }
        if (Now < Cloud.NextTickAt) continue;
        Cloud.NextTickAt = Now + Cloud.Interval;
        const ZorvProjectileStats::FStats Stats = ZorvProjectileStats::For(ZorvGrenadeEffects::GasGrenade);
        const float Damage = Stats.Found ? Stats.PlayerDamage : 5.0f;
        APlayerState* Credited = CreditedPlayerState(Cloud.Instigator.Get());
        const float RadiusSquared = Cloud.Radius * Cloud.Radius;
        for (AActor* Actor : NetworkActorsIn(World))
        {
            auto* Pawn = TZorvClassCast<APawn>::Of(Actor);
            if (Pawn == nullptr || Pawn->bActorIsBeingDestroyed || !Pawn->bHasLocation) continue;
            if (FVector::DistSquared(Pawn->Location, Cloud.Center) > RadiusSquared) continue;
            APlayerState* Victim = Pawn->PlayerState.Get();
            if (Victim == nullptr) continue;
            const FHitResult Area = AreaHit(*Pawn, Cloud.Center);
            ZorvDamageSystem::ApplyDamage(Victim, EDeathCause(10), Credited, &Area, false,
                                          ZorvGrenadeEffects::GasPulseEffect, Damage);
        }
    }
}

bool ZorvProjectileSystem::ArmOnHitDelay(UWorld& World, AZorvProjectileBase& Projectile)
{
    const std::string Name = Projectile.ItemName.value_or("");
    const bool bSticks = !ZorvDeployables::For(Projectile.ItemName).empty() || Name == "Orvane_TowerGrenade" ||
                         Name == "Orvane_ZippyTrout" || ZorvCreativePrefabs::Handles(Name);
    const std::optional<FGrenadeEffect> Effect = ZorvGrenadeEffects::For(Projectile.ItemName);
    if (!bSticks && !Effect) return false;
    if (Projectile.ArmedOnHit) return true;
    Projectile.ArmedOnHit = true;
    Projectile.Velocity = FVector{};
    const float Delay = bSticks ? 0.0f : Effect->OnHitExplodeDelay;
    Projectile.ExplodeAt = std::min(Projectile.ExplodeAt, World.TimeSeconds + Delay);
    Log::Format("ZorvProjectileSystem: {} landed and stopped - {}s until it deploys{}", Name, FormatFixed(Delay, 1),
                Delay > 0.0f ? " (its own OnHitExplodeDelay, not the fuse)." : " (at once).");
    return true;
}

} // namespace vorel
