// stand-in: subsystem 14 (vehicles, mech and ziplines)

#include "Game/Vehicles/VehicleShots.h"

#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Core/TransparentStringHash.h"
#include "Game/Ai/ZorvRaduri.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "Game/Weapons/ProjectileSystem.h"
#include "Game/Weapons/ZorvProjectileBase.h"
#include "Game/Weapons/Shots.h"
#include "World/Pawn.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

namespace vorel
{

void ZorvVehicleShots::BeginRocketCooldown(AZorvWeapon& Weapon, int32_t Count)
{
    if (Count > 0) Weapon.bRocketsOnCooldown = true;
}

void ZorvVehicleShots::DetachHook(AZorvOrvaneVehicle& Vehicle, std::string_view Reason)
{
    AZorvOrvaneVehicle::FReplicatedAttachState& Hold = Vehicle.ReplicatedAttachState;
    if (!Hold.Component.IsValid() && !Hold.HeldActor.IsValid()) return;
    Hold = {};
    Vehicle.FlushNetDormancy();
    Log::FormatFromPeer("ZorvVehicleShots: {} let go of its tow hook - {}", Vehicle.Name.ToString(), Reason);
}

namespace
{

// The seat weapons whose shots fly; the tow hook's hit is never held back.
constexpr std::string_view SeatWeapons[] = {"Ferret_Weapon", "WID_Octopus_Weapon", "ShipCannon_Weapon",
                                            "ShipCannon_Weapon_InCannon"};
constexpr std::string_view TowHookWeapon = "WID_Octopus_Weapon";

constexpr float RadToDeg = 180.0f / std::numbers::pi_v<float>;

FVector Along(const FVector& From, const FVector& Velocity, float Gravity, float T)
{
    return FVector{From.X + Velocity.X * T, From.Y + Velocity.Y * T, From.Z + Velocity.Z * T - Gravity * T * T / 2.0f};
}

} // namespace

bool ZorvVehicleShots::DefersHit(std::string_view WeaponName)
{
    const FCaseFoldEqual Equal;
    if (Equal(WeaponName, TowHookWeapon)) return false;
    return std::any_of(std::begin(SeatWeapons), std::end(SeatWeapons),
                       [&](std::string_view Name) { return Equal(WeaponName, Name); });
}

std::string ZorvVehicleShots::FExplosion::ToString() const
{
    const APawn* By = Instigator.Get();
    return fmt::format("FExplosion {{ Radius = {}, PlayerDamage = {}, EnvironmentDamage = {}, Instigator = {}, Spare = "
                       "{} actor(s) }}",
                       Radius, PlayerDamage, EnvironmentDamage, By != nullptr ? By->Name.ToString() : "null",
                       Spare.size());
}

ZorvVehicleShots::FState& ZorvVehicleShots::StateOf(UWorld& World) { return World.GetSubsystem<FState>(); }

AZorvProjectileBase* ZorvVehicleShots::Spawn(UWorld& World, APawn& Shooter, std::string_view ClassPath,
                                             const FVector& From, const FVector& To, AActor* Vehicle,
                                             const FHitResult& Hit, std::optional<FExplosion> Explosion, float Speed,
                                             float GravityScale, APlayerState* DeferredShooter,
                                             FArrivalHandler OnArrived, AActor* OwnerOverride)
{
    const FVector Delta{To.X - From.X, To.Y - From.Y, To.Z - From.Z};
    float Distance = std::sqrt(Delta.X * Delta.X + Delta.Y * Delta.Y + Delta.Z * Delta.Z);
    if (!(Distance >= 1.0f)) return nullptr;
    FVector End = To;
    if (Distance > LongestShot)
    {
        const float Scale = LongestShot / Distance;
        End = FVector{From.X + Delta.X * Scale, From.Y + Delta.Y * Scale, From.Z + Delta.Z * Scale};
        Distance = LongestShot;
    }
    // A speed that is not above 0 would never arrive (or arrive before it
    // left): such a shot flies nothing.
    if (!(Speed > 0.0f)) return nullptr;
    const float Gravity =
        GravityScale > 0.0f ? ZorvProjectileSystem::StateOf(World).WorldGravity() * GravityScale : 0.0f;
    const float FlightTime = Distance / Speed;
    const FVector Velocity{(End.X - From.X) / FlightTime, (End.Y - From.Y) / FlightTime, (End.Z - From.Z) / FlightTime};
    const float Horizontal = std::sqrt(Velocity.X * Velocity.X + Velocity.Y * Velocity.Y);
    const FRotator Facing{std::atan2(Velocity.Z, Horizontal) * RadToDeg, std::atan2(Velocity.Y, Velocity.X) * RadToDeg,
                          0.0f};

    AZorvProjectileBase* Projectile = nullptr;
    try
    {
        FActorSpawnParameters Params;
        Params.ObjectFlags = 64;
        UClass* Class = GUClassArray::StaticClassForPath<AZorvProjectileBase>(ClassPath);
        Projectile = World.SpawnActor<AZorvProjectileBase>(Class, Params);
    }
    catch (const std::exception& Error)
    {
        Log::Format("ZorvVehicleShots: could not spawn {} - {}", ClassPath, Error.what());
        return nullptr;
    }
    if (Projectile == nullptr) return nullptr;

    Projectile->SetActorLocation(From);
    Projectile->Rotation = Facing;
    Projectile->Velocity = Velocity;
    Projectile->FlightPosition = From;
    if (!Projectile->bReplicateMovement)
    {
        Projectile->bReplicateMovement = true;
        Projectile->MarkReplicatedPropertySetChanged();
    }
    // The flight sets the velocity itself; the movement gathering must not
    // derive one from the position steps.
    Projectile->bExternalVelocity = true;
    Projectile->ReplicatedMovement.LocationScale = FRepMovement::WholeUnitPrecision.Scale;
    Projectile->ReplicatedMovement.LocationBits = FRepMovement::WholeUnitPrecision.Bits;
    Projectile->ReplicatedMovement.Location = From;
    Projectile->ReplicatedMovement.Rotation = Facing;
    Projectile->ReplicatedMovement.LinearVelocity = Velocity;
    Projectile->Owner = OwnerOverride != nullptr ? OwnerOverride : static_cast<AActor*>(&Shooter);
    Projectile->Instigator = &Shooter;
    if (Vehicle != nullptr) Projectile->OwningVehicle = Vehicle;
    Projectile->Role = ENetRole::Authority;
    if (!Projectile->bReplicates) Projectile->SetReplicates(true);

    const float Now = World.TimeSeconds;
    FShot& Shot = StateOf(World).Shots.emplace_back();
    Shot.Projectile = Projectile;
    Shot.From = From;
    Shot.To = End;
    Shot.StartedAt = Now;
    Shot.ArrivesAt = Now + FlightTime;
    Shot.Vehicle = Vehicle;
    Shot.Hit = Hit;
    Shot.LaunchVelocity = Velocity;
    Shot.Gravity = Gravity;
    Shot.Explosion = std::move(Explosion);
    Shot.DeferredShooter = DeferredShooter;
    Shot.OnArrived = std::move(OnArrived);
    return Projectile;
}

void ZorvVehicleShots::ScheduleDestroy(AActor& Actor, float Delay)
{
    UWorld* World = Actor.GetWorld();
    if (World == nullptr) return;
    StateOf(*World).Expiring.emplace_back(&Actor, World->TimeSeconds + Delay);
}

void ZorvVehicleShots::Tick(UWorld& World)
{
    FState& State = StateOf(World);
    if (State.Shots.empty() && State.Expiring.empty()) return;
    const float Now = World.TimeSeconds;

    for (size_t Index = State.Shots.size(); Index-- > 0;)
    {
        FShot& Shot = State.Shots[Index];
        AZorvProjectileBase* Projectile = Shot.Projectile.Get();
        if (Projectile == nullptr || Projectile->bActorIsBeingDestroyed)
        {
            State.Shots.erase(State.Shots.begin() + std::ptrdiff_t(Index));
            continue;
        }
        const float T = std::min(std::max(Shot.ArrivesAt - Shot.StartedAt, 0.0001f), Now - Shot.StartedAt);
        const FVector At = Along(Shot.From, Shot.LaunchVelocity, Shot.Gravity, T);
        Projectile->SetActorLocation(At);
        Projectile->ReplicatedMovement.Location = At;
        if (Shot.Gravity > 0.0f)
        {
            Projectile->Velocity =
                FVector{Shot.LaunchVelocity.X, Shot.LaunchVelocity.Y, Shot.LaunchVelocity.Z - Shot.Gravity * T};
            Projectile->ReplicatedMovement.LinearVelocity = Projectile->Velocity;
        }
        if (Shot.Explosion && Now < Shot.ArrivesAt)
        {
            const float Earlier = std::max(T - World.DeltaSeconds, 0.0f);
            const FVector Before = Along(Shot.From, Shot.LaunchVelocity, Shot.Gravity, Earlier);
            if (const std::optional<FVector> Fiend = ZorvRaduri::FiendOnSegment(World, Before, At))
            {
                Shot.To = *Fiend;
                Shot.ArrivesAt = Now;
            }
        }
        if (Now < Shot.ArrivesAt) continue;

        // Out of the list before anything runs that may fly another shot.
        FShot Arrived = std::move(Shot);
        State.Shots.erase(State.Shots.begin() + std::ptrdiff_t(Index));
        Projectile->SetActorLocation(Arrived.To);
        Projectile->FlightPosition = Arrived.To;
        Projectile->Velocity = FVector{};
        Projectile->ReplicatedMovement.LinearVelocity = FVector{};
        Projectile->ReplicatedMovement.Location = Arrived.To;
        Projectile->SimulationStoppingHit = Arrived.Hit;
        Projectile->FlushNetDormancy();

        if (Arrived.OnArrived && Arrived.OnArrived(World, *Projectile, Arrived.Hit)) continue;
        if (APlayerState* Shooter = Arrived.DeferredShooter.Get())
            ZorvShots::ApplyArrivedHit(*Shooter, Arrived.Hit);
        if (Arrived.Explosion)
            ZorvProjectileSystem::Blast(World, Arrived.To, Arrived.Explosion->Instigator.Get(),
                                        Arrived.Explosion->Spare.empty() ? nullptr : &Arrived.Explosion->Spare, false,
                                        Arrived.Explosion->Radius, Arrived.Explosion->PlayerDamage,
                                        Arrived.Explosion->EnvironmentDamage);
        if (Projectile->bActorIsBeingDestroyed) continue;
        Projectile->bHasExploded = true;
        Projectile->bIsBeingKilled = true;
        State.Expiring.emplace_back(Projectile, Now + ExpireAfterArrival);
    }

    for (size_t Index = State.Expiring.size(); Index-- > 0;)
    {
        if (State.Expiring[Index].second > Now) continue;
        AActor* Actor = State.Expiring[Index].first.Get();
        State.Expiring.erase(State.Expiring.begin() + std::ptrdiff_t(Index));
        if (Actor != nullptr && !Actor->bActorIsBeingDestroyed) Actor->Destroy();
    }
}

} // namespace vorel
