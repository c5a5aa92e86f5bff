#include "Game/Weapons/WeaponProjectiles.h"

#include "Abilities/GameplayAbilityTargetData.h"
#include "Channels/Actor/ActorChannel.h"
#include "Core/Log.h"
#include "Core/MathUtil.h"
#include "Core/NumberText.h"
#include "Core/Object.h"
#include "Core/ObjectPathName.h"
#include "Core/TransparentStringHash.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Vehicles/VehicleShots.h"
#include "Game/Weapons/ProjectileRpcs.h"
#include "Game/Weapons/ProjectileSystem.h"
#include "Game/Weapons/WeaponSettings.h"
#include "Game/Weapons/WeaponStats.h"
#include "Game/Weapons/ZorvProjectileBase.h"
#include "GameModes/ClientCalls.h"
#include "Net/NetConnection.h"
#include "Net/IpNetDriver.h"
#include "Physics/HitResult.h"
#include "Core/ExactClass.h"
#include "Game/Weapons/Shots.h"
#include "World/Controller.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

namespace vorel
{

namespace
{

using EKind = ZorvWeaponProjectiles::EKind;
using FProfile = ZorvWeaponProjectiles::FProfile;
using FProfileTable = std::unordered_map<std::string, FProfile, FCaseFoldHash, FCaseFoldEqual>;

// The fourteen projectile classes the weapon stats rows name; the exploding
// arrow and the glider grapnel are keyed by their own names, which other
// rules test, and the proximity grenade and the grappler's hook by the names
// whose replicated chains carry their explosion and travel events.
const FProfileTable& Profiles()
{
    static const FProfileTable Table{
        {"B_Prj_Vorel_Sniper_Bullet_C", {EKind::Bullet, 30000.0f, 0.12f, 3000.0f, 0.5f}},
        {"B_Prj_Vorel_Sniper_Heavy_Bullet_C", {EKind::Bullet, 30000.0f, 0.12f, 3000.0f, 0.5f}},
        {"B_Prj_Vorel_Sniper_Auto_Bullet_C", {EKind::Bullet, 30000.0f, 0.12f, 3000.0f, 0.5f}},
        {"B_Prj_Vorel_Sniper_Auto_Suppressed_Bullet_C", {EKind::Bullet, 50000.0f, 0.12f, 3000.0f, 0.5f}},
        {"B_Prj_Vorel_Rocket_C", {EKind::Rocket, 2000.0f, 0.0f, 3000.0f, 0.5f}},
        {"B_Prj_Vorel_Rocket_Quad_C", {EKind::Rocket, 4000.0f, 0.0f, 3000.0f, 0.5f}},
        {"B_Prj_Vorel_Launcher_Grenade_C", {EKind::Grenade, 2750.0f, 0.3f, 3000.0f, 0.5f}},
        {"B_Prj_Vorel_Crossbow_Bolt_C", {EKind::Bullet, 15000.0f, 0.18f, 3000.0f, 0.5f}},
        {"B_Prj_Vorel_Crossbow_Bolt_Fast_C", {EKind::Bullet, 30000.0f, 0.18f, 3000.0f, 0.5f}},
        {"B_Prj_GrenadeLauncher_Prox_Orvane_C", {EKind::ProxGrenade, 3200.0f, 0.05f, 3000.0f, 0.5f}},
        {"B_Prj_Arrow_ExplodeOnImpact_Orvane_C", {EKind::StickyArrow, 25000.0f, 0.5f, 3000.0f, 0.5f}},
        {"B_Prj_Hook_Orvane_C", {EKind::Hook, 5000.0f, 0.0f, 3000.0f, 0.5f}},
        {"B_Prj_Vorel_Grappler_Hook_Sliding_C", {EKind::Hook, 5000.0f, 0.0f, 3000.0f, 0.5f}},
        {"B_Prj_BadgerGrape_Orvane_C", {EKind::Hook, 7500.0f, 0.0f, 7500.0f, 3.0f}},
    };
    return Table;
}

bool StartsWithCaseFold(std::string_view Text, std::string_view Start)
{
    return Text.size() >= Start.size() && FCaseFoldEqual{}(Text.substr(0, Start.size()), Start);
}

} // namespace

std::string_view ZorvWeaponProjectiles::KindName(EKind Kind)
{
    switch (Kind)
    {
    case EKind::Bullet: return "Bullet";
    case EKind::Rocket: return "Rocket";
    case EKind::Grenade: return "Grenade";
    case EKind::ProxGrenade: return "ProxGrenade";
    case EKind::StickyArrow: return "StickyArrow";
    case EKind::Hook: return "Hook";
    }
    return "?";
}

std::string ZorvWeaponProjectiles::FProfile::ToString() const
{
    return fmt::format("FProfile {{ Kind = {}, Speed = {}, GravityScale = {}, HookRange = {}, HookLifespan = {} }}",
                       KindName(Kind), Speed, GravityScale, HookRange, HookLifespan);
}

const ZorvWeaponProjectiles::FProfile* ZorvWeaponProjectiles::ProfileFor(std::string_view ShortClassName)
{
    const FProfileTable& Table = Profiles();
    const auto Found = Table.find(ShortClassName);
    return Found != Table.end() ? &Found->second : nullptr;
}

size_t ZorvWeaponProjectiles::ProfileCount() { return Profiles().size(); }

bool ZorvWeaponProjectiles::IsGrappler(std::optional<std::string_view> ItemName)
{
    return ItemName && (StartsWithCaseFold(*ItemName, "WID_Hook_Gun") || StartsWithCaseFold(*ItemName, "WID_Badger_Grape"));
}

bool ZorvWeaponProjectiles::SpendsAmmoOnArrival(const AZorvWeapon& Weapon)
{
    return Weapon.WeaponData != nullptr && IsGrappler(Weapon.WeaponData->Name.ToString());
}

FWeaponProjectileState& ZorvWeaponProjectiles::StateOf(UWorld& World)
{
    return World.GetSubsystem<FWeaponProjectileState>();
}

bool ZorvWeaponProjectiles::Intercept(AActor& Receiver, const std::optional<int32_t>& Handle,
                                      const FGameplayAbilityTargetDataHandle* TargetData)
{
    if (!Handle || !ExactClass::IsExactly<APlayerState>(&Receiver)) return false;
    auto& ShooterState = static_cast<APlayerState&>(Receiver);
    const auto* Controller = dynamic_cast<const AController*>(ShooterState.Owner.Get());
    APawn* Pawn = Controller != nullptr ? Controller->Pawn.Get() : nullptr;
    if (Pawn == nullptr) return false;
    const AZorvWeapon* Weapon = Pawn->CurrentWeapon.Get();
    if (Weapon == nullptr || Weapon->PrimaryAbilitySpecHandle != *Handle) return false;
    UWorld* World = Pawn->GetWorld();
    if (World == nullptr || !World->Options[WeaponSettings::WeaponProjectiles]) return false;

    const std::string WeaponName = Weapon->WeaponData != nullptr ? Weapon->WeaponData->Name.ToString() : std::string();
    // A seat weapon's shots fly their own way, holding their hit back.
    if (Weapon->MountedWeaponInfoRepped.HostVehicleCachedActor.IsValid())
        return ZorvVehicleShots::DefersHit(WeaponName);

    const FWeaponStats* Stats = ZorvWeaponStats::For(WeaponName);
    if (Stats == nullptr || !Stats->ProjectileClass) return false;
    const std::string& ClassPath = *Stats->ProjectileClass;
    const FProfile* Profile = ProfileFor(ObjectNameOfPath(ClassPath));
    if (Profile == nullptr) return false;

    if (TargetData != nullptr)
    {
        // One projectile per shot the weapon fires: a report naming more hits
        // than that launches no more (ammunition is spent once per report).
        const int32_t Bound = std::max(1, SaturatingToInt32(RoundHalfEven(Stats->ShotCount)));
        int32_t Launched = 0;
        for (const FGameplayAbilityTargetData& Entry : TargetData->Data)
        {
            if (!Entry.HitResult) continue;
            if (Launched == Bound)
            {
                Log::FormatFromPeer("ZorvWeaponProjectiles: {} reported more hits than {} fires per shot ({}) - the "
                                    "rest launch nothing.",
                                    Pawn->Name.ToString(), WeaponName, Bound);
                break;
            }
            Launch(*World, *Pawn, ShooterState, WeaponName, ClassPath, *Profile, *Stats, *Entry.HitResult);
            ++Launched;
        }
    }
    return true;
}

void ZorvWeaponProjectiles::Launch(UWorld& World, APawn& Shooter, APlayerState& ShooterState,
                                   std::string_view WeaponName, std::string_view ClassPath, const FProfile& Profile,
                                   const FWeaponStats& Stats, const FHitResult& Hit)
{
    const FVector From = Hit.TraceStart;
    FVector To = Hit.bBlockingHit ? Hit.Location : Hit.TraceEnd;
    const std::string_view ShortName = ObjectNameOfPath(ClassPath);

    switch (Profile.Kind)
    {
    case EKind::Bullet:
    {
        const AZorvProjectileBase* Bullet =
            ZorvVehicleShots::Spawn(World, Shooter, ClassPath, From, To, nullptr, Hit, std::nullopt, Profile.Speed,
                                    Profile.GravityScale, &ShooterState, {}, nullptr);
        // The report was consumed, so a hit with nothing to carry it (a
        // point-blank shot, a class that will not spawn) lands at once.
        if (Bullet == nullptr) ZorvShots::ApplyArrivedHit(ShooterState, Hit);
        break;
    }
    case EKind::Rocket:
    {
        ZorvVehicleShots::FExplosion Explosion;
        Explosion.Radius = RocketRadius;
        Explosion.PlayerDamage = Stats.Damage[0];
        Explosion.EnvironmentDamage = Stats.EnvironmentDamage[0];
        Explosion.Instigator = &Shooter;
        ZorvVehicleShots::Spawn(World, Shooter, ClassPath, From, To, nullptr, Hit, std::move(Explosion), Profile.Speed,
                                Profile.GravityScale, nullptr, {}, nullptr);
        break;
    }
    case EKind::Grenade:
    case EKind::ProxGrenade: LaunchGrenade(World, Shooter, WeaponName, ClassPath, Profile, Stats, From, To); break;
    case EKind::StickyArrow: LaunchStickyArrow(World, Shooter, ClassPath, Profile, Stats, From, To, Hit); break;
    case EKind::Hook:
    {
        FHitResult Clamped = Hit;
        ClampHookRange(Profile, From, To, Clamped);
        LaunchHook(World, Shooter, ClassPath, Profile, From, To, Clamped);
        break;
    }
    }

    Log::FormatFromPeer("ZorvWeaponProjectiles: {} fired {} - {} {} at {} uu/s from {} toward {}.",
                        Shooter.Name.ToString(), WeaponName, KindName(Profile.Kind), ShortName,
                        FormatFixed(Profile.Speed, 0), From.ToString(), To.ToString());
}

void ZorvWeaponProjectiles::LaunchGrenade(UWorld& World, APawn& Shooter, std::string_view WeaponName,
                                          std::string_view ClassPath, const FProfile& Profile,
                                          const FWeaponStats& Stats, const FVector& From, const FVector& To)
{
    const bool bProximity = Profile.Kind == EKind::ProxGrenade;
    const FVector Delta{To.X - From.X, To.Y - From.Y, To.Z - From.Z};
    // At least 1, so a point-blank shot still leaves at launch speed rather
    // than dividing by nothing.
    const float Length = std::max(1.0f, std::sqrt(Delta.X * Delta.X + Delta.Y * Delta.Y + Delta.Z * Delta.Z));
    const FVector Velocity{Delta.X / Length * Profile.Speed, Delta.Y / Length * Profile.Speed,
                           Delta.Z / Length * Profile.Speed};
    const auto Configure = [&](AZorvProjectileBase& Grenade) {
        Grenade.GravityScaleOverride = Profile.GravityScale;
        Grenade.GravityScalePerBounce = bProximity ? 0.2f : 0.0f;
        Grenade.BouncinessOverride = bProximity ? 0.6f : 0.4f;
        Grenade.BounceFrictionOverride = 0.45f;
        Grenade.FuseAfterFirstBounce = bProximity ? -1.0f : 2.0f;
        Grenade.CheckDeployableLanding = false;
        Grenade.ExplosionRadiusOverride = bProximity ? 300.0f : 512.0f;
        Grenade.PlayerDamageOverride = Stats.Damage[0];
        Grenade.EnvironmentDamageOverride = Stats.EnvironmentDamage[0];
    };
    AZorvProjectileBase* Grenade = ZorvProjectileSystem::LaunchWeaponGrenade(
        Shooter, WeaponName, ClassPath, From, Velocity, Configure, bProximity ? ProxGrenadeFuse : GrenadeFuse);
    if (Grenade == nullptr) return;
    FTrackedGrenade& Tracked = StateOf(World).TrackedGrenades.emplace_back();
    Tracked.Projectile = Grenade;
    Tracked.Shooter = &Shooter;
    Tracked.Radius = bProximity ? ProxGrenadeRadius : GrenadeHitRadius;
    Tracked.ArmedAt = bProximity ? World.TimeSeconds + ProxGrenadeArming : 0.0f;
    Tracked.Proximity = bProximity;
}

void ZorvWeaponProjectiles::Tick(UWorld& World)
{
    FWeaponProjectileState& State = StateOf(World);
    // Each step only walks its own list, so an empty list is a step with
    // nothing to do; asked here, each in its turn, so that an idle tick does
    // not call into five walks' code.
    if (!State.StuckArrows.empty()) TickStuckArrows(World, State);
    if (!State.RopeLocks.empty()) TickRopeLocks(World, State);
    if (!State.GrapnelHooks.empty()) TickGrapnelHooks(World, State);
    if (!State.GrapnelLaunches.empty()) TickGrapnelLaunches(World, State);
    if (!State.TrackedGrenades.empty()) TickGrenades(World, State);
}

void ZorvWeaponProjectiles::TickGrenades(UWorld& World, FWeaponProjectileState& State)
{
    if (State.TrackedGrenades.empty()) return;
    const float Now = World.TimeSeconds;
    // The pawns a grenade may sense, in connection order, gathered once for
    // every grenade of the tick and only when one is armed.
    std::vector<std::pair<APawn*, FVector>>& Pawns = State.SensedPawns;
    bool bGathered = false;
    const auto Gather = [&] {
        bGathered = true;
        Pawns.clear();
        if (World.NetDriver == nullptr) return;
        for (const UNetConnection* Connection : World.NetDriver->GetClientConnections())
        {
            const APlayerController* Controller = Connection->PlayerController.Get();
            APawn* Pawn = Controller != nullptr ? Controller->Pawn.Get() : nullptr;
            if (Pawn == nullptr || !Pawn->bHasLocation) continue;
            Pawns.emplace_back(Pawn, Pawn->Location);
        }
    };

    for (size_t Index = State.TrackedGrenades.size(); Index-- > 0;)
    {
        const FTrackedGrenade Entry = State.TrackedGrenades[Index];
        AZorvProjectileBase* Grenade = Entry.Projectile.Get();
        if (Grenade == nullptr || Grenade->bActorIsBeingDestroyed || Grenade->bHasExploded)
        {
            if (Grenade != nullptr && Entry.Proximity && Grenade->bHasExploded) BroadcastExplosion(World, *Grenade);
            State.TrackedGrenades.erase(State.TrackedGrenades.begin() + std::ptrdiff_t(Index));
            continue;
        }
        if (Now < Entry.ArmedAt) continue;
        if (!bGathered) Gather();

        const APawn* Shooter = Entry.Shooter.Get();
        const FVector& At = Grenade->FlightPosition;
        const float RadiusSquared = Entry.Radius * Entry.Radius;
        APawn* Found = nullptr;
        for (const auto& [Pawn, Location] : Pawns)
        {
            if (Pawn == Shooter) continue;
            const float DX = Location.X - At.X;
            const float DY = Location.Y - At.Y;
            const float DZ = Location.Z - At.Z;
            const bool bSensed = Entry.Proximity
                                     ? DX * DX + DY * DY + DZ * DZ <= RadiusSquared
                                     : DX * DX + DY * DY <= RadiusSquared && std::fabs(DZ) <= DirectHitHalfHeight;
            if (bSensed)
            {
                Found = Pawn;
                break;
            }
        }
        if (Found == nullptr) continue;

        // The thrown-item tick sets it off the next time it runs.
        Grenade->ExplodeAt = Now;
        if (Entry.Proximity) BroadcastExplosion(World, *Grenade);
        State.TrackedGrenades.erase(State.TrackedGrenades.begin() + std::ptrdiff_t(Index));
        if (Entry.Proximity)
            Log::Format("ZorvWeaponProjectiles: {} sensed {} within {} - detonating.", Grenade->Name.ToString(),
                        Found->Name.ToString(), FormatFixed(Entry.Radius, 0));
        else
            Log::Format("ZorvWeaponProjectiles: {} hit {} directly - detonating.", Grenade->Name.ToString(),
                        Found->Name.ToString());
    }
    // Nothing of this tick's pawns is kept to the next one.
    Pawns.clear();
}

void ZorvWeaponProjectiles::BroadcastExplosion(UWorld& World, AZorvProjectileBase& Projectile)
{
    if (World.NetDriver == nullptr) return;
    FHitResult Hit;
    Hit.bBlockingHit = true;
    Hit.Time = 1.0f;
    Hit.Location = Hit.ImpactPoint = Hit.TraceStart = Hit.TraceEnd = Projectile.FlightPosition;
    Hit.Normal = Hit.ImpactNormal = FVector{0.0f, 0.0f, 1.0f};
    for (const UNetConnection* Connection : World.NetDriver->GetClientConnections())
    {
        UChannel* Channel = ZorvClientCalls::ChannelFor(*Connection, &Projectile);
        if (Channel == nullptr) continue;
        ZorvClientCalls::Record(*Channel, "BroadcastExplosion", &Projectile);
        if (auto* ActorChannel = dynamic_cast<UActorChannel*>(Channel)) SendBroadcastExplosion(*ActorChannel, Hit);
    }
}

float ZorvWeaponProjectiles::Dist2(const FVector& A, const FVector& B)
{
    const float X = A.X - B.X;
    const float Y = A.Y - B.Y;
    const float Z = A.Z - B.Z;
    return X * X + Y * Y + Z * Z;
}

} // namespace vorel
