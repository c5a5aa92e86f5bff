// The mech gunner's launcher: the gate on its client's salvo requests, its
// cooldown, the salvo's rockets leaving at 3.5 a second from the muzzle along
// the shooter's aim, and the aim point, the first thing on the aim line the
// rocket would meet.

#include "Game/Vehicles/VehicleShots.h"

#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Vehicles/MechRockets.h"
#include "Game/Vehicles/VehicleSettings.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "Core/ExactClass.h"
#include "Net/IpNetDriver.h"
#include "Physics/VectorMath.h"
#include "Physics/WorldCollision.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vorel
{

namespace
{
namespace VM = VectorMath;
namespace S = VehicleSettings;

// The salvo's own cooldown: its length at 3.5 rockets a second, then this.
constexpr float CooldownAfterSalvo = 3.0f;
constexpr float SalvoDegToRad = std::numbers::pi_v<float> / 180.0f;
// The straight rockets of MECH_ROCKET_DRUNK "0", and every rocket's blast.
constexpr float StraightRocketSpeed = 7500.0f;
constexpr float RocketBlastRadius = 512.0f;
constexpr float RocketPlayerDamage = 50.0f;
constexpr float RocketEnvironmentDamage = 200.0f;

std::string SalvoNameOf(const UObject* Object) { return Object != nullptr ? Object->Name.ToString() : std::string("None"); }

void PushLauncher(UWorld& World, AZorvWeapon& Launcher)
{
    if (World.NetDriver != nullptr) World.NetDriver->FlushActorProperties(Launcher);
}

// What the aim search may stop at: a pawn, a driveable vehicle or a building
// actor still standing.
bool IsAimable(const AActor& Actor)
{
    if (dynamic_cast<const APawn*>(&Actor) != nullptr) return true;
    if (ExactClass::IsExactly<AZorvOrvaneVehicle>(&Actor)) return true;
    const auto* Building = dynamic_cast<const ABuildingActor*>(&Actor);
    return Building != nullptr && !Building->bDestroyed;
}
} // namespace

std::string ZorvVehicleShots::FRocketSalvo::ToString() const
{
    return fmt::format("FRocketSalvo {{ Weapon = {}, Mech = {}, Remaining = {}, NextAt = {} }}", SalvoNameOf(Weapon.Get()),
                       SalvoNameOf(Mech.Get()), Remaining, NextAt);
}

// ---- The request gate ----------------------------------------------------------------------

bool ZorvVehicleShots::TakeSalvoRequest(AZorvWeapon& Launcher)
{
    UWorld* World = Launcher.GetWorld();
    if (World == nullptr) return true;
    auto& Budgets = StateOf(*World).SalvoRequests;
    const float Now = World->TimeSeconds;
    std::erase_if(Budgets, [&](const auto& Entry) {
        return Entry.first.Get() != &Launcher &&
               (!Entry.first.IsValid() || Entry.second.IsFullAt(Now, SalvoRequestsPerSecond, SalvoRequestBurst));
    });
    auto Found = std::find_if(Budgets.begin(), Budgets.end(),
                              [&](const auto& Entry) { return Entry.first.Get() == &Launcher; });
    if (Found == Budgets.end())
        Found = Budgets.emplace(Budgets.end(), &Launcher, RpcGates::FRateBudget::Full(SalvoRequestBurst, Now));
    return Found->second.Take(Now, SalvoRequestsPerSecond, SalvoRequestBurst);
}

// ---- The cooldown --------------------------------------------------------------------------

void ZorvVehicleShots::BeginRocketCooldown(AZorvWeapon& Launcher, int32_t Count)
{
    UWorld* World = Launcher.GetWorld();
    if (World == nullptr) return;
    FState& State = StateOf(*World);
    const float Now = World->TimeSeconds;
    const std::optional<float>& Setting = World->Options[S::RocketCooldown];
    const float Seconds = Setting ? *Setting : float(std::max(Count, 1)) / RocketsPerSecond + CooldownAfterSalvo;
    Launcher.bRocketsOnCooldown = true;
    PushLauncher(*World, Launcher);
    if (!(Seconds > 0.0f))
    {
        EndRocketCooldown(*World, Launcher, "MECH_ROCKET_COOLDOWN=0");
        return;
    }
    std::erase_if(State.Cooldowns, [&](const auto& Entry) { return Entry.first.Get() == &Launcher; });
    State.Cooldowns.emplace_back(&Launcher, Now + Seconds);
    Log::FormatFromPeer("ZorvVehicleShots: {}'s launcher is on cooldown for {}s ({} rocket(s) at {}/s, then {}s) - "
                        "handle 41 is what tells the client when it is over.",
                        Launcher.Name.ToString(), FormatFixed(Seconds, 2), Count, RocketsPerSecond,
                        CooldownAfterSalvo);
}

void ZorvVehicleShots::EndRocketCooldown(UWorld& World, AZorvWeapon& Launcher, std::string_view Reason)
{
    if (!Launcher.bRocketsOnCooldown) return;
    Launcher.bRocketsOnCooldown = false;
    PushLauncher(World, Launcher);
    Log::FormatFromPeer("ZorvVehicleShots: {}'s launcher is ready again - {}.", Launcher.Name.ToString(), Reason);
}

// ---- The salvo --------------------------------------------------------------------------------

void ZorvVehicleShots::BeginRocketSalvo(AZorvWeapon& Launcher, AZorvMechVehicle& Mech, int32_t Count)
{
    UWorld* World = Mech.GetWorld();
    if (World == nullptr || !World->Options[S::Rockets]) return;
    FState& State = StateOf(*World);
    std::erase_if(State.Salvos, [&](const FRocketSalvo& Salvo) { return Salvo.Weapon.Get() == &Launcher; });
    const int32_t Rockets = Count <= 0 ? 1 : std::min(Count, LargestFlownSalvo);
    State.Salvos.push_back(FRocketSalvo{&Launcher, &Mech, Rockets, World->TimeSeconds});
    Log::FormatFromPeer("ZorvVehicleShots: {}'s gunner fired {} rocket(s) at {}/s - MECH_ROCKETS=0 turns the "
                        "projectiles off.",
                        Mech.Name.ToString(), Rockets, RocketsPerSecond);
}

void ZorvVehicleShots::TickRocketSalvos(UWorld& World, FState& State, float Now)
{
    for (size_t Index = State.Salvos.size(); Index-- > 0;)
    {
        const FRocketSalvo Salvo = State.Salvos[Index];
        const AZorvWeapon* Launcher = Salvo.Weapon.Get();
        AZorvMechVehicle* Mech = Salvo.Mech.Get();
        if (Launcher == nullptr || Launcher->bActorIsBeingDestroyed || Mech == nullptr || Mech->bActorIsBeingDestroyed ||
            Mech->DetonationState != 0)
        {
            State.Salvos.erase(State.Salvos.begin() + std::ptrdiff_t(Index));
            continue;
        }
        if (Now < Salvo.NextAt) continue;
        FireOneRocket(World, *Mech);
        if (Salvo.Remaining < 2)
        {
            State.Salvos.erase(State.Salvos.begin() + std::ptrdiff_t(Index));
            continue;
        }
        FRocketSalvo& Next = State.Salvos[Index];
        Next.Remaining = Salvo.Remaining - 1;
        Next.NextAt = Now + RocketSpacing;
    }
}

void ZorvVehicleShots::FireOneRocket(UWorld& World, AZorvMechVehicle& Mech)
{
    APawn* Driver = Mech.Driver.Get();
    APawn* Gunner = Mech.Gunner.Get();
    APawn& Shooter = Gunner != nullptr ? *Gunner : Driver != nullptr ? *Driver : static_cast<APawn&>(Mech);
    const auto* Pc = dynamic_cast<const APlayerController*>(Shooter.Controller.Get());
    const FRotator Aim = Pc != nullptr && Pc->ControlRotation ? *Pc->ControlRotation : Mech.Rotation;
    const float Pitch = Aim.Pitch * SalvoDegToRad;
    const float Yaw = Aim.Yaw * SalvoDegToRad;
    const FVector Along{std::cos(Pitch) * std::cos(Yaw), std::sin(Yaw) * std::cos(Pitch), std::sin(Pitch)};

    const RErederIzuravi& Options = World.Options;
    const float MechYaw = Mech.Rotation.Yaw * SalvoDegToRad;
    const float Forward = Options[S::RocketMuzzleForward];
    const float Right = Options[S::RocketMuzzleRight];
    const FVector Muzzle{Mech.Location.X + std::cos(MechYaw) * Forward - std::sin(MechYaw) * Right,
                         Mech.Location.Y + std::sin(MechYaw) * Forward + std::cos(MechYaw) * Right,
                         Mech.Location.Z + Options[S::RocketMuzzleZ]};
    FVector End = VM::AddScaled(Muzzle, Along, RocketRange);
    FHitResult Hit;
    Hit.TraceStart = Muzzle;
    Hit.TraceEnd = End;
    Hit.Location = End;
    std::unordered_set<const AActor*> Skip{&Mech};
    if (Driver != nullptr) Skip.insert(Driver);
    if (Gunner != nullptr) Skip.insert(Gunner);

    float Range = RocketRange;
    if (const WorldCollision::FTraceHit Trace = WorldCollision::Sweep(Muzzle, End); Trace.bHit)
    {
        End = Trace.Location;
        Hit.bBlockingHit = true;
        Hit.Location = Hit.ImpactPoint = End;
        Hit.Normal = Hit.ImpactNormal = Trace.Normal;
        Range = VM::Length(VM::Sub(End, Muzzle));
    }
    if (const std::optional<FVector> Met = NearestActorAlong(World, Muzzle, Along, Skip, Range))
    {
        Hit.bBlockingHit = true;
        Hit.Location = Hit.ImpactPoint = *Met;
        End = *Met;
    }
    if (Options[S::RocketDrunk])
    {
        ZorvMechRockets::Launch(World, MechRocketClass, Muzzle, End, Shooter, Skip, RocketBlastRadius,
                                RocketPlayerDamage, RocketEnvironmentDamage);
        return;
    }
    FExplosion Blast;
    Blast.Radius = RocketBlastRadius;
    Blast.PlayerDamage = RocketPlayerDamage;
    Blast.EnvironmentDamage = RocketEnvironmentDamage;
    Blast.Instigator = &Shooter;
    Blast.Spare = std::move(Skip);
    Spawn(World, Shooter, MechRocketClass, Muzzle, End, nullptr, Hit, std::move(Blast), StraightRocketSpeed, 0.0f,
          nullptr, nullptr, nullptr);
}

// ---- The aim line --------------------------------------------------------------------------

std::optional<FVector> ZorvVehicleShots::NearestActorAlong(UWorld& World, const FVector& Origin,
                                                           const FVector& Direction,
                                                           const std::unordered_set<const AActor*>& Skip,
                                                           float MaxDistance)
{
    if (World.NetDriver == nullptr) return std::nullopt;
    constexpr float ReachSquared = AimLineReach * AimLineReach;
    float Best = MaxDistance;
    std::optional<FVector> Foot;
    // The geometry first: almost every network actor lies off the line, and
    // the class tests cost more than the dot product.
    World.NetDriver->GetNetworkObjects().ForEach([&](AActor& Actor) {
        if (!Actor.bHasLocation) return;
        const FVector ToActor = VM::Sub(Actor.Location, Origin);
        const float Ahead = VM::Dot(ToActor, Direction);
        if (!(Ahead > 0.0f && Ahead < Best)) return;
        const FVector Point = VM::AddScaled(Origin, Direction, Ahead);
        if (VM::LengthSquared(VM::Sub(Actor.Location, Point)) > ReachSquared) return;
        if (Skip.contains(&Actor) || !IsAimable(Actor)) return;
        Best = Ahead;
        Foot = Point;
    });
    return Foot;
}

} // namespace vorel
