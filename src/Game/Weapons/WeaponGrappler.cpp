// The two projectile kinds that need more than a flight: the exploding arrow,
// which sticks where it lands and goes off a moment later, and the grappling
// hooks, which bite or miss. A bite spends one of the grappler's charges and
// tells the clients where the hook holds; while a hook is out its user is held
// in the rope-active effect, which the passes below end on time.

#include "Game/Weapons/WeaponProjectiles.h"

#include "Abilities/ConsumableSystem.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Channels/Actor/ActorChannel.h"
#include "Core/AssetRegistry.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Vehicles/VehicleShots.h"
#include "Game/Weapons/GrapplerSettings.h"
#include "Game/Weapons/ProjectileRpcs.h"
#include "Game/Weapons/ProjectileSystem.h"
#include "Game/Weapons/ZorvProjectileBase.h"
#include "GameModes/ClientCalls.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <typeinfo>

namespace vorel
{

namespace
{

using FProfile = ZorvWeaponProjectiles::FProfile;

constexpr std::string_view RopeActiveEffectPath =
    "/Game/Orvane/Items/Weapons/Abilities/HookGun/GE_Orvane_RopeActive.Default__GE_Orvane_RopeActive_C";
constexpr std::string_view CapeGliderPath = "/Game/Orvane/Items/Cosmetics/Gliders/"
                                            "Glider_ID_176_BlackMondayCape_GrapplerAsset."
                                            "Glider_ID_176_BlackMondayCape_GrapplerAsset";
constexpr std::string_view GliderGrapnelClassName = "B_Prj_BadgerGrape_Orvane_C";
constexpr std::string_view GliderGrapnelPathEnd = ".B_Prj_BadgerGrape_Orvane_C";

// An arrow in a pawn goes off at once; one in a wall gives its victims a
// moment. Its blast is small: the arrow's damage is the shot's.
constexpr float WallArrowFuse = 1.2f;
constexpr float StuckArrowBlastRadius = 150.0f;
// An exploded arrow stays long enough for the clients to show the blast.
constexpr float ExplodedArrowLinger = 1.0f;

// The rope lock outlasts any flight of its hook; the arrival shortens it.
constexpr float GrapnelLockSeconds = 5.0f;
constexpr float GrapplerLockSeconds = 1.75f;
// A plain hook holds its user at most this long after the bite.
constexpr float GrapplerHoldAfterBite = 1.0f;
// A cape that opened needs its grapnel hook only a moment longer.
constexpr float GrapnelHookAfterCape = 0.1f;
// Take-off: past the first moment, climbing at 1300 u/s or moving at 1400
// u/s across.
constexpr float TakeOffEarliest = 0.05f;
constexpr float TakeOffClimb = 1300.0f;
constexpr float TakeOffAcrossSquared = 1400.0f * 1400.0f;
constexpr float TakeOffRelease = 0.25f;
// A grapnel user who never takes off is let go after this long.
constexpr float GrapnelWatchSeconds = 4.0f;

std::string GrapplerNameOf(const UObject* Object)
{
    return Object != nullptr ? Object->Name.ToString() : std::string("None");
}

bool IsGliderGrapnelPath(std::string_view ClassPath)
{
    return ClassPath.size() >= GliderGrapnelPathEnd.size() && ClassPath.ends_with(GliderGrapnelPathEnd);
}

} // namespace

// ---- Exploding arrows --------------------------------------------------------------------------

void ZorvWeaponProjectiles::LaunchStickyArrow(UWorld& World, APawn& Shooter, std::string_view ClassPath,
                                              const FProfile& Profile, const FWeaponStats& Stats, const FVector& From,
                                              const FVector& To, const FHitResult& Hit)
{
    const float Speed = World.Options[GrapplerSettings::ExplosiveBowSpeed].value_or(Profile.Speed);
    const TWeakObjectPtr<APawn> WeakShooter(&Shooter);
    // The stats rows live as long as the process.
    const FWeaponStats* Row = &Stats;
    ZorvVehicleShots::Spawn(
        World, Shooter, ClassPath, From, To, nullptr, Hit, std::nullopt, Speed, Profile.GravityScale, nullptr,
        [WeakShooter, Row, From, To](UWorld& InWorld, AZorvProjectileBase& Arrow, const FHitResult& Arrived) {
            return StuckArrowArrived(InWorld, WeakShooter.Get(), *Row, From, To, Arrow, Arrived);
        },
        nullptr);
}

bool ZorvWeaponProjectiles::StuckArrowArrived(UWorld& World, APawn* Shooter, const FWeaponStats& Stats,
                                              const FVector& From, const FVector& To, AZorvProjectileBase& Arrow,
                                              const FHitResult& Hit)
{
    // Pointing back along the flight, as an arrow sticks.
    constexpr float Degrees = 180.0f / std::numbers::pi_v<float>;
    const float Dx = From.X - To.X;
    const float Dy = From.Y - To.Y;
    const float Across = std::sqrt(Dx * Dx + Dy * Dy);
    Arrow.HitRotation = FRotator{std::atan2(From.Z - To.Z, Across) * Degrees, std::atan2(Dy, Dx) * Degrees, 0.0f};

    const bool bInPawn = Cast<APawn>(Hit.Actor) != nullptr;
    FStuckArrow Stuck;
    Stuck.Projectile = &Arrow;
    Stuck.Shooter = Shooter;
    Stuck.Location = Hit.bBlockingHit ? Hit.Location : To;
    Stuck.Stats = &Stats;
    Stuck.ExplodeAt = bInPawn ? World.TimeSeconds : World.TimeSeconds + WallArrowFuse;
    Stuck.HitPlayer = bInPawn;
    StateOf(World).StuckArrows.push_back(std::move(Stuck));
    return true;
}

void ZorvWeaponProjectiles::TickStuckArrows(UWorld& World, FWeaponProjectileState& State)
{
    for (size_t Index = State.StuckArrows.size(); Index-- > 0;)
    {
        if (World.TimeSeconds < State.StuckArrows[Index].ExplodeAt) continue;
        const FStuckArrow Stuck = std::move(State.StuckArrows[Index]);
        State.StuckArrows.erase(State.StuckArrows.begin() + std::ptrdiff_t(Index));

        const float PlayerDamage = Stuck.Stats != nullptr ? Stuck.Stats->Damage[0] : 0.0f;
        const float EnvironmentDamage = Stuck.Stats != nullptr ? Stuck.Stats->EnvironmentDamage[0] : 0.0f;
        ZorvProjectileSystem::Blast(World, Stuck.Location, Stuck.Shooter.Get(), nullptr, false, StuckArrowBlastRadius,
                                    PlayerDamage, EnvironmentDamage);
        AZorvProjectileBase* Arrow = Stuck.Projectile.Get();
        if (Arrow != nullptr)
        {
            Arrow->HitPlayer = Stuck.HitPlayer;
            // Present or not decides which properties the arrow's first
            // bunch carries.
            if (!Arrow->HitLocation) Arrow->MarkReplicatedPropertySetChanged();
            Arrow->HitLocation = Stuck.Location;
            Arrow->bHasExploded = true;
            Arrow->bIsBeingKilled = true;
            Arrow->FlushNetDormancy();
            ZorvVehicleShots::ScheduleDestroy(*Arrow, ExplodedArrowLinger);
        }
        Log::FormatFromPeer("ZorvWeaponProjectiles: explosive arrow {} went off at {} (radius {}, {}/{}).",
                            GrapplerNameOf(Arrow), Stuck.Location.ToString(), FormatFixed(StuckArrowBlastRadius, 0),
                            FormatFixed(PlayerDamage, 0), FormatFixed(EnvironmentDamage, 0));
    }
}

// ---- Hooks ---------------------------------------------------------------------------------------

void ZorvWeaponProjectiles::ClampHookRange(const FProfile& Profile, const FVector& From, FVector& To,
                                           FHitResult& Hit)
{
    const float Distance = std::sqrt(Dist2(From, To));
    if (!(Distance > Profile.HookRange)) return;
    const float Range = Profile.HookRange;
    To = FVector{From.X + (To.X - From.X) * Range / Distance, From.Y + (To.Y - From.Y) * Range / Distance,
                 From.Z + (To.Z - From.Z) * Range / Distance};
    // Nothing out there for the hook to hold: it arrives as a miss.
    FHitResult Short;
    Short.bBlockingHit = false;
    Short.TraceStart = From;
    Short.TraceEnd = To;
    Short.Location = To;
    Short.ImpactPoint = To;
    Hit = Short;
}

void ZorvWeaponProjectiles::LaunchHook(UWorld& World, APawn& Shooter, std::string_view ClassPath,
                                       const FProfile& Profile, const FVector& From, const FVector& To,
                                       const FHitResult& Hit)
{
    const bool bGrapnel = IsGliderGrapnelPath(ClassPath);
    if (bGrapnel && HasRopeLock(World, Shooter))
    {
        Log::FormatFromPeer("ZorvWeaponProjectiles: {} fired the grapnel with a hook still out - ignored.",
                            GrapplerNameOf(&Shooter));
        return;
    }
    ApplyRopeLock(World, Shooter, bGrapnel ? GrapnelLockSeconds : GrapplerLockSeconds);
    AZorvWeapon* Weapon = Shooter.CurrentWeapon.Get();
    const TWeakObjectPtr<APawn> WeakShooter(&Shooter);
    const TWeakObjectPtr<AZorvWeapon> WeakWeapon(Weapon);
    ZorvVehicleShots::Spawn(
        World, Shooter, ClassPath, From, To, nullptr, Hit, std::nullopt, Profile.Speed, Profile.GravityScale,
        nullptr,
        [WeakShooter, WeakWeapon, Profile](UWorld& InWorld, AZorvProjectileBase& Hook, const FHitResult& Arrived) {
            return HookArrived(InWorld, WeakShooter.Get(), WeakWeapon.Get(), Hook, Arrived, Profile);
        },
        Weapon);
}

bool ZorvWeaponProjectiles::HookArrived(UWorld& World, APawn* Pawn, AZorvWeapon* Weapon, AZorvProjectileBase& Hook,
                                        const FHitResult& Hit, const FProfile& Profile)
{
    if (!Hit.bBlockingHit || !World.Options[GrapplerSettings::Travel])
    {
        Log::FormatFromPeer("ZorvWeaponProjectiles: {}'s grappler hook hit nothing.", GrapplerNameOf(Pawn));
        ZorvVehicleShots::ScheduleDestroy(Hook, 0.0f);
        // The lock ends when a hook at that speed would be back.
        if (Pawn != nullptr)
            ReleaseRopeLock(World, *Pawn,
                            std::sqrt(Dist2(Hit.TraceStart, Hit.TraceEnd)) / Profile.Speed *
                                World.Options[GrapplerSettings::RetractScale]);
        return true;
    }

    if (Pawn != nullptr) SpendHookCharge(*Pawn, Weapon);
    int32_t Channels = 0;
    if (World.NetDriver)
        for (const UNetConnection* Connection : World.NetDriver->GetClientConnections())
        {
            UChannel* Channel = ZorvClientCalls::ChannelFor(*Connection, &Hook);
            if (Channel == nullptr) continue;
            ZorvClientCalls::Record(*Channel, "Travel", &Hook);
            if (auto* ActorChannel = dynamic_cast<UActorChannel*>(Channel)) SendHookTravel(*ActorChannel, Hit.Location);
            ++Channels;
        }
    Log::FormatFromPeer("ZorvWeaponProjectiles: {}'s grappler hook bit at {} - Travel sent on {} channel(s).",
                        GrapplerNameOf(Pawn), Hit.Location.ToString(), Channels);

    const bool bGrapnel = Hook.ClassName() == GliderGrapnelClassName;
    if (bGrapnel && Pawn != nullptr && World.Options[GrapplerSettings::Cape])
        Pawn->PushGliderOverride(UAssetRegistry::GetOrCreate(CapeGliderPath), true);
    const float Lifespan =
        bGrapnel ? World.Options[GrapplerSettings::GrapnelHookLifespan].value_or(Profile.HookLifespan)
                 : Profile.HookLifespan;
    ZorvVehicleShots::ScheduleDestroy(Hook, Lifespan);
    FWeaponProjectileState& State = StateOf(World);
    if (bGrapnel)
        State.GrapnelLaunches.push_back(FGrapnelLaunch{Pawn, World.TimeSeconds});
    else if (Pawn != nullptr)
        ReleaseRopeLock(World, *Pawn, std::min(Lifespan, GrapplerHoldAfterBite));
    // A lifespan the setting shortened ends the hook on its own; a full one
    // waits for the cape.
    if (bGrapnel && Lifespan > Profile.HookLifespan - 0.001f) State.GrapnelHooks.push_back(FGrapnelHook{&Hook, Pawn});
    return true;
}

void ZorvWeaponProjectiles::SpendHookCharge(APawn& Pawn, AZorvWeapon* Weapon)
{
    if (Weapon == nullptr || Weapon->bActorIsBeingDestroyed || Weapon->AmmoCount <= 0) return;
    AController* Controller = Pawn.Controller.Get();
    if (Controller == nullptr || typeid(*Controller) != typeid(APlayerController)) return;
    AZorvInventory* Inventory = static_cast<APlayerController*>(Controller)->WorldInventory.Get();
    APlayerState* PlayerState = Pawn.PlayerState.Get();
    if (Inventory == nullptr || PlayerState == nullptr) return;

    --Weapon->AmmoCount;
    auto& Rows = Inventory->Inventory.Items;
    const auto Row = std::find_if(Rows.begin(), Rows.end(),
                                  [&](const FZorvItemEntry& Entry) { return Entry.ItemGuid == Weapon->ItemEntryGuid; });
    if (Row == Rows.end()) return;
    Row->LoadedAmmo = Weapon->AmmoCount;
    Inventory->Inventory.MarkItemDirty(*Row);
    Log::FormatFromPeer("ZorvWeaponProjectiles: grappler charge spent - {} left.", Weapon->AmmoCount);
    if (Weapon->AmmoCount > 0) return;

    if (Pawn.CurrentWeapon.Get() == Weapon)
    {
        ZorvConsumableSystem::ConsumeOne(PlayerState, Weapon, "Grappler");
        return;
    }
    // Put away before its hook bit: the spent grappler is one of the row's
    // stack, so one is taken and the row goes only with the last.
    if (--Row->Count > 0)
    {
        Inventory->Inventory.MarkItemDirty(*Row);
        Log::FormatFromPeer("ZorvWeaponProjectiles: last grappler charge spent after a switch - {} left in the row.",
                            Row->Count);
        return;
    }
    Rows.erase(Row);
    Inventory->Inventory.MarkArrayDirty();
    Log::LineFromPeer("ZorvWeaponProjectiles: last grappler charge spent after a switch - row removed.");
}

// ---- Rope locks ----------------------------------------------------------------------------------

void ZorvWeaponProjectiles::ApplyRopeLock(UWorld& World, APawn& Pawn, float Duration)
{
    if (!World.Options[GrapplerSettings::RopeLock]) return;
    APlayerState* PlayerState = Pawn.PlayerState.Get();
    if (PlayerState == nullptr || PlayerState->AbilitySystemComponent == nullptr) return;
    FActiveGameplayEffect& Effect = UZorvAbilitySystemComponent::AddDurationEffect(
        *PlayerState->AbilitySystemComponent, UAssetRegistry::GetOrCreate(RopeActiveEffectPath), Duration,
        World.TimeSeconds);
    Effect.Spec.Magnitudes.push_back(0.0f);
    StateOf(World).RopeLocks.push_back(
        FRopeLock{PlayerState, Effect.ReplicationId, World.TimeSeconds + Duration});
    if (World.NetDriver) World.NetDriver->FlushAbilitySystemComponent(*PlayerState);
}

bool ZorvWeaponProjectiles::HasRopeLock(UWorld& World, const APawn& Pawn)
{
    const APlayerState* PlayerState = Pawn.PlayerState.Get();
    if (PlayerState == nullptr) return false;
    const auto& Locks = StateOf(World).RopeLocks;
    return std::any_of(Locks.begin(), Locks.end(), [&](const FRopeLock& Lock) {
        return Lock.PlayerState.Get() == PlayerState && Lock.EndsAt > World.TimeSeconds;
    });
}

void ZorvWeaponProjectiles::ReleaseRopeLock(UWorld& World, APawn& Pawn, float Delay)
{
    const APlayerState* PlayerState = Pawn.PlayerState.Get();
    if (PlayerState == nullptr) return;
    const float Until = World.TimeSeconds + std::max(Delay, 0.0f);
    for (FRopeLock& Lock : StateOf(World).RopeLocks)
        if (Lock.PlayerState.Get() == PlayerState) Lock.EndsAt = std::min(Lock.EndsAt, Until);
}

void ZorvWeaponProjectiles::TickRopeLocks(UWorld& World, FWeaponProjectileState& State)
{
    for (size_t Index = State.RopeLocks.size(); Index-- > 0;)
    {
        if (World.TimeSeconds < State.RopeLocks[Index].EndsAt) continue;
        const FRopeLock Lock = State.RopeLocks[Index];
        State.RopeLocks.erase(State.RopeLocks.begin() + std::ptrdiff_t(Index));
        APlayerState* PlayerState = Lock.PlayerState.Get();
        if (PlayerState == nullptr) continue;
        if (PlayerState->AbilitySystemComponent != nullptr)
            UZorvAbilitySystemComponent::RemoveActiveGameplayEffect(*PlayerState->AbilitySystemComponent, Lock.Effect);
        if (World.NetDriver) World.NetDriver->FlushAbilitySystemComponent(*PlayerState);
    }
}

// ---- The glider grapnel ------------------------------------------------------------------------

void ZorvWeaponProjectiles::TickGrapnelHooks(UWorld& World, FWeaponProjectileState& State)
{
    (void)World;
    for (size_t Index = State.GrapnelHooks.size(); Index-- > 0;)
    {
        const FGrapnelHook& Entry = State.GrapnelHooks[Index];
        AZorvProjectileBase* Hook = Entry.Hook.Get();
        if (Hook == nullptr || Hook->bActorIsBeingDestroyed)
        {
            State.GrapnelHooks.erase(State.GrapnelHooks.begin() + std::ptrdiff_t(Index));
            continue;
        }
        const APawn* Pawn = Entry.Pawn.Get();
        if (Pawn == nullptr || !Pawn->bIsParachuteOpen) continue;
        State.GrapnelHooks.erase(State.GrapnelHooks.begin() + std::ptrdiff_t(Index));
        ZorvVehicleShots::ScheduleDestroy(*Hook, GrapnelHookAfterCape);
    }
}

void ZorvWeaponProjectiles::TickGrapnelLaunches(UWorld& World, FWeaponProjectileState& State)
{
    for (size_t Index = State.GrapnelLaunches.size(); Index-- > 0;)
    {
        const FGrapnelLaunch Entry = State.GrapnelLaunches[Index];
        APawn* Pawn = Entry.Pawn.Get();
        const float Elapsed = World.TimeSeconds - Entry.BitAt;
        const FVector Velocity = Pawn != nullptr ? Pawn->EstimatedVelocity : FVector{};
        const bool bTakeOff = Pawn != nullptr && Elapsed > TakeOffEarliest &&
                              (Velocity.Z >= TakeOffClimb ||
                               Velocity.X * Velocity.X + Velocity.Y * Velocity.Y >= TakeOffAcrossSquared);
        const bool bCape = Pawn != nullptr && Pawn->bIsParachuteOpen;
        if (bTakeOff || bCape)
        {
            Log::FormatFromPeer("ZorvWeaponProjectiles: {} took off {}s after the bite ({}) - grapnel lock released.",
                                GrapplerNameOf(Pawn), FormatFixed(Elapsed, 2),
                                bTakeOff ? "velocity " + Velocity.ToString() : std::string("cape open"));
            State.GrapnelLaunches.erase(State.GrapnelLaunches.begin() + std::ptrdiff_t(Index));
            ReleaseRopeLock(World, *Pawn, TakeOffRelease);
            continue;
        }
        if (Pawn == nullptr || Elapsed >= GrapnelWatchSeconds || Pawn->bActorIsBeingDestroyed)
        {
            State.GrapnelLaunches.erase(State.GrapnelLaunches.begin() + std::ptrdiff_t(Index));
            if (Pawn != nullptr) ReleaseRopeLock(World, *Pawn, 0.0f);
        }
    }
}

} // namespace vorel
