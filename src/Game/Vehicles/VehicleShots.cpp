// The tow hook, the flown shots in flight and the vehicles' shot tick.

#include "Game/Vehicles/VehicleShots.h"

#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Core/TransparentStringHash.h"
#include "Game/Ai/ZorvRaduri.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/BuildingStaticMeshComponent.h"
#include "Game/Building/Map/MapTransforms.h"
#include "Game/Building/MapProps.h"
#include "Game/Vehicles/MechRockets.h"
#include "Game/Vehicles/VehicleSettings.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "Game/Vehicles/ZorvVehicleSkelMeshComponent.h"
#include "Core/InvariantNumber.h"
#include "Core/NumberText.h"
#include "Net/IpNetDriver.h"
#include "Physics/VectorMath.h"
#include "Core/ExactClass.h"
#include "Rpc/RpcGates.h"
#include "World/LevelStandIns.h"
#include "Game/Weapons/ProjectileSystem.h"
#include "Game/Weapons/ZorvProjectileBase.h"
#include "Game/Weapons/Shots.h"
#include "World/Pawn.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <numbers>

namespace vorel
{

// ---- The tow hook ----------------------------------------------------------------------

namespace
{
std::atomic<int32_t> GHookCycleAttempts{0};
std::atomic<int32_t> GHookLandscapePermutations{0};

constexpr std::string_view DefaultAnchorComponent = "CollisionCapsule0";
constexpr std::string_view LandscapeComponent = "LandscapeHeightfieldCollisionComponent";
// The prop bake is searched along the hook's flight within this of it.
constexpr float HookPropMargin = 1500.0f;
constexpr float HookDegreesToRadians = 0.017453292f;

std::string HookName(const UObject* Object) { return Object != nullptr ? Object->Name.ToString() : "None"; }

float HookDistance(const FVector& A, const FVector& B) { return std::sqrt(FVector::DistSquared(A, B)); }

// (x, y) turned by -Yaw degrees, z kept: a point in the yaw frame of an actor.
FVector Unyaw(const FVector& V, float YawDegrees)
{
    const float A = -YawDegrees * HookDegreesToRadians;
    const float C = std::cos(A), S = std::sin(A);
    return {V.X * C - V.Y * S, V.X * S + V.Y * C, V.Z};
}

// Lets go of any earlier hold, stops the hook where it is and makes it the
// vehicle's.
void TakeHold(AZorvOrvaneVehicle& Vehicle, AZorvProjectileBase& Hook, UObject* Component)
{
    ZorvVehicleShots::DetachHook(Vehicle, "a new hook took hold");
    Hook.Velocity = FVector{};
    Hook.ReplicatedMovement.LinearVelocity = FVector{};
    Hook.OwningVehicle = &Vehicle;
    Vehicle.HookProjectile = &Hook;
    Vehicle.ReplicatedAttachState.Component = Component;
}

// The map component a hold names by its path: one the registry has, or
// (only when the driver's client has its level loaded, else within the
// world's cap of invented level actors) a new one. Null when refused.
UObject* ComponentForPath(UWorld& World, const AZorvOrvaneVehicle& Vehicle, const std::string& Path)
{
    if (UObject* Known = World.MapActorRegistry.Find(Path)) return Known;
    const APawn* Driver = Vehicle.Driver.Get();
    const AActor* Viewer = Driver != nullptr ? static_cast<const AActor*>(Driver->Controller.Get()) : nullptr;
    const bool bLoaded = LevelStandIns::ClientHasLevel(World, Viewer, Path);
    if (!RpcGates::AdmitLevelActorPath(World, Path, bLoaded)) return nullptr;
    return World.MapActorRegistry.GetOrCreate<UBuildingStaticMeshComponent>(Path);
}

void RefuseUnnamed(std::string_view Path)
{
    Log::FormatFromPeer("ZorvVehicleShots: hook hit component '{}' that this server may not make - not attaching.",
                        Path);
}
} // namespace

int32_t ZorvVehicleShots::NextCycleAttempt() { return GHookCycleAttempts.fetch_add(1); }

int32_t ZorvVehicleShots::NextLandscapePermutation() { return GHookLandscapePermutations.fetch_add(1); }

FVector ZorvVehicleShots::ClampToVehicle(const FVector& Offset, const AZorvOrvaneVehicle& Target,
                                         const AZorvOrvaneVehicle& Towing)
{
    const float Limit = Towing.WorldOptions()[VehicleSettings::HookMaxOffset];
    const float Length = VectorMath::Length(Offset);
    if (Length <= Limit || Length < 0.001f) return Offset;
    Log::FormatFromPeer("ZorvVehicleShots: the hook hit '{}' {} units from where this server has it - it has been "
                        "pushed since it spawned and says nothing about it. Holding the hook on its shell at {} "
                        "instead (VEHICLE_HOOK_MAX_OFFSET).",
                        Target.Name.ToString(), FormatFixed(Length, 0), FormatFixed(Limit, 0));
    return VectorMath::Mul(Offset, Limit / Length);
}

FVector ZorvVehicleShots::UnrotateByActor(const FVector& V, const FRotator& R)
{
    const float P = R.Pitch * HookDegreesToRadians, Y = R.Yaw * HookDegreesToRadians, Ro = R.Roll * HookDegreesToRadians;
    const float SP = std::sin(P), CP = std::cos(P), SY = std::sin(Y), CY = std::cos(Y), SR = std::sin(Ro),
                CR = std::cos(Ro);
    const FVector X{CP * CY, CP * SY, SP};
    const FVector YAxis{SR * SP * CY - CR * SY, SR * SP * SY + CR * CY, -SR * CP};
    const FVector Z{-(CR * SP * CY + SR * SY), CY * SR - CR * SP * SY, CR * CP};
    return {VectorMath::Dot(V, X), VectorMath::Dot(V, YAxis), VectorMath::Dot(V, Z)};
}

std::string ZorvVehicleShots::PathOf(const UObject& Object)
{
    std::vector<const UObject*> Chain;
    for (const UObject* At = &Object; At != nullptr; At = At->Outer) Chain.push_back(At);
    std::string Path;
    for (size_t Index = Chain.size(); Index-- > 0;)
    {
        if (!Path.empty()) Path += '.';
        Path += Chain[Index]->Name.ToString();
    }
    return Path;
}

bool ZorvVehicleShots::AttachHook(UWorld& World, AZorvOrvaneVehicle& Vehicle, const FHitResult& Hit,
                                  AZorvProjectileBase& Hook)
{
    const RErederIzuravi& Options = World.Options;
    if (!Options[VehicleSettings::TowHookAttach] || Vehicle.bActorIsBeingDestroyed || Vehicle.bPendingDeath) return false;
    if (!Hit.bBlockingHit)
    {
        DetachHook(Vehicle, "the hook missed");
        return false;
    }
    const std::string VehicleName = Vehicle.Name.ToString();
    auto& Hold = Vehicle.ReplicatedAttachState;

    // Another vehicle: held in its yaw frame, within its shell.
    if (auto* Target = ExactClass::AsExactly<AZorvOrvaneVehicle>(Hit.Actor);
        Target != nullptr && Target != &Vehicle && !Target->bPendingDeath)
    {
        UZorvVehicleSkelMeshComponent& Mesh = AZorvOrvaneVehicle::GetOrCreateMeshComponent(*Target);
        TakeHold(Vehicle, Hook, &Mesh);
        const float Yaw = Target->Rotation.Yaw;
        Hold.LocalLocation = ClampToVehicle(Unyaw(VectorMath::Sub(Hit.Location, Target->Location), Yaw), *Target, Vehicle);
        Hold.LocalNormal = Unyaw(Hit.Normal, Yaw);
        Hook.SetAttachParent(Target);
        Hook.AttachmentReplication.LocationOffset = Hold.LocalLocation;
        Hook.AttachmentReplication.RelativeScale3D = FVector{1.0f, 1.0f, 1.0f};
        Vehicle.FlushNetDormancy();
        Target->FlushNetDormancy();
        Hook.FlushNetDormancy();
        Log::FormatFromPeer("ZorvVehicleShots: {} hooked onto vehicle '{}' at local {}", VehicleName,
                            Target->Name.ToString(), Hold.LocalLocation.ToString());
        return true;
    }

    // A build: held in its full rotation frame.
    if (auto* Build = dynamic_cast<ABuildingActor*>(static_cast<UObject*>(Hit.Actor));
        Build != nullptr && !Build->bDestroyed && !Build->bActorIsBeingDestroyed && Build->bHasLocation)
        if (UBuildingStaticMeshComponent* Mesh = Build->GetOrCreateMeshComponent())
        {
            TakeHold(Vehicle, Hook, Mesh);
            Hold.LocalLocation = UnrotateByActor(VectorMath::Sub(Hit.Location, Build->Location), Build->Rotation);
            Hold.LocalNormal = UnrotateByActor(Hit.Normal, Build->Rotation);
            Vehicle.FlushNetDormancy();
            Build->FlushNetDormancy();
            Hook.FlushNetDormancy();
            Log::FormatFromPeer("ZorvVehicleShots: {} hooked onto build '{}' at local {} normal {}", VehicleName,
                                Build->Name.ToString(), Hold.LocalLocation.ToString(), Hold.LocalNormal.ToString());
            return true;
        }

    const std::string HitName = Hit.HitName();
    // The hook's own anchor.
    if (const std::optional<std::string>& Anchor = Options[VehicleSettings::HookAnchor]; Anchor && *Anchor == "hook")
    {
        const std::optional<std::string>& Named = Options[VehicleSettings::HookAnchorComponent];
        const std::string ComponentName = Named && !Named->empty() ? *Named : std::string(DefaultAnchorComponent);
        if (UObject* Component = Hook.GetOrCreateAnchorComponent(ComponentName))
        {
            TakeHold(Vehicle, Hook, Component);
            Hold.LocalLocation = FVector{};
            Hold.LocalNormal = UnrotateByActor(Hit.Normal, Hook.Rotation);
            Vehicle.FlushNetDormancy();
            Hook.FlushNetDormancy();
            Log::FormatFromPeer("ZorvVehicleShots: {} hooked onto '{}' - the cable is anchored on the hook's own '{}' "
                                "at {}, {} units from where this server has the vehicle (unset VEHICLE_HOOK_ANCHOR "
                                "for the bake instead)",
                                VehicleName, HitName, ComponentName, Hit.Location.ToString(),
                                FormatFixed(HookDistance(Vehicle.Location, Hit.Location), 0));
            return true;
        }
        Log::FormatFromPeer("ZorvVehicleShots: could not make the hook's own anchor component - falling back to the "
                            "transform bake.");
    }

    // The component-transform bake.
    const std::string Path = Hit.Component != nullptr ? PathOf(*Hit.Component) : Hit.ComponentName;
    try
    {
        ZorvMapTransforms::FPlacement Placement;
        std::string Reason;
        if (ZorvMapTransforms::TryFind(Path, Hit.Location, Placement, Reason))
        {
            UObject* Component = Hit.Component != nullptr ? Hit.Component : ComponentForPath(World, Vehicle, Path);
            if (Component == nullptr)
            {
                RefuseUnnamed(Path);
                return false;
            }
            TakeHold(Vehicle, Hook, Component);
            using EMode = ZorvMapTransforms::ELocalMode;
            EMode Mode = ZorvMapTransforms::ModeFrom(Options[VehicleSettings::HookLocalMode] ? &*Options[VehicleSettings::HookLocalMode] : nullptr);
            const bool bLandscape = ContainsCaseFold(Path, LandscapeComponent);
            std::string Attempt;
            if (Mode == EMode::Cycle)
            {
                const int32_t Counter = NextCycleAttempt();
                constexpr int32_t Modes = int32_t(ZorvMapTransforms::CycleModes.size());
                Mode = ZorvMapTransforms::CycleModes[size_t(((Counter % Modes) + Modes) % Modes)];
                Attempt = fmt::format(", cycle attempt #{}", Counter + 1);
            }
            std::string LandscapeNote;
            if (!bLandscape || Mode != EMode::Physx)
            {
                Hold.LocalLocation = Placement.InverseTransformPosition(Hit.Location, Mode, bLandscape);
                Hold.LocalNormal = Placement.InverseTransformNormal(Hit.Normal, Mode, bLandscape);
                if (bLandscape) LandscapeNote = ", landscape";
            }
            else
            {
                const std::optional<std::string>& PermText = Options[VehicleSettings::HookLandscapePerm];
                int32_t Permutation = 1;
                if (PermText && *PermText == "cycle")
                    Permutation = NextLandscapePermutation();
                else if (PermText)
                    if (const std::optional<int32_t> Parsed = FInvariantNumber::ParseInt32(*PermText)) Permutation = *Parsed;
                const float Offset = Options[VehicleSettings::HookLandscapeOffset];
                Hold.LocalLocation = Placement.PhysxLocal(Hit.Location, Permutation, Offset);
                Hold.LocalNormal = Placement.PhysxNormal(Hit.Normal, Permutation);
                constexpr int32_t Count = int32_t(ZorvMapTransforms::AxisPermutations.size());
                LandscapeNote = fmt::format(", landscape perm {}", ((Permutation % Count) + Count) % Count);
            }
            Vehicle.FlushNetDormancy();
            Log::FormatFromPeer("ZorvVehicleShots: {} hooked onto '{}' at local {} normal {} ({}; local mode {}{}{}) - "
                                "hook '{}' kept in place; hit was {} and the bake puts that component at {}, {} units "
                                "from the vehicle",
                                VehicleName, Path, Hold.LocalLocation.ToString(), Hold.LocalNormal.ToString(), Reason,
                                ToString(Mode), Attempt, LandscapeNote, Hook.Name.ToString(), Hit.Location.ToString(),
                                Placement.Translation().ToString(),
                                FormatFixed(HookDistance(Vehicle.Location, Hit.Location), 0));
            return true;
        }
        Log::FormatFromPeer("ZorvVehicleShots: no baked transform for the hook hit - {}; trying the prop bake.", Reason);

        // The prop bake.
        if (Hit.Component == nullptr && Path.find("PersistentLevel") == std::string::npos)
        {
            Log::FormatFromPeer("ZorvVehicleShots: hook hit '{}' (component '{}') - not a map prop, so there is no "
                                "component path the client can resolve; not attaching.",
                                HitName, Path);
            return false;
        }
        std::string ShortName = Hit.Actor != nullptr ? Hit.Actor->Name.ToString() : Hit.ActorName;
        if (const size_t Cut = ShortName.find_last_of(".:"); Cut != std::string::npos) ShortName = ShortName.substr(Cut + 1);
        std::vector<ZorvMapProps::FPropHit> Near;
        const ZorvMapProps::FMapProp* Prop = nullptr;
        for (const ZorvMapProps::FMapProp* Candidate : ZorvMapProps::Along(Hit.TraceStart, Hit.Location, Near, HookPropMargin))
            if (FCaseFoldEqual()(Candidate->Name, ShortName))
            {
                Prop = Candidate;
                break;
            }
        if (Prop == nullptr)
        {
            Log::FormatFromPeer("ZorvVehicleShots: hook hit '{}' but the prop bake has no origin for it; not attaching.",
                                ShortName);
            return false;
        }
        UObject* Component = Hit.Component != nullptr ? Hit.Component : ComponentForPath(World, Vehicle, Path);
        if (Component == nullptr)
        {
            RefuseUnnamed(Path);
            return false;
        }
        TakeHold(Vehicle, Hook, Component);
        Hold.LocalLocation = VectorMath::Sub(Hit.Location, Prop->Location);
        Hold.LocalNormal = Hit.Normal;
        Vehicle.FlushNetDormancy();
        Log::FormatFromPeer("ZorvVehicleShots: {} hooked onto '{}.{}' at local {} - hook '{}' kept in place",
                            VehicleName, ShortName, HookName(Component), Hold.LocalLocation.ToString(),
                            Hook.Name.ToString());
        return true;
    }
    catch (const std::exception& Error)
    {
        Log::FormatFromPeer("ZorvVehicleShots: could not name component '{}' - {}", Path, Error.what());
        return false;
    }
}

void ZorvVehicleShots::ReleaseHooksOn(ABuildingActor& Build)
{
    const UObject* Mesh = Build.MeshComponent;
    UWorld* World = Build.GetWorld();
    if (Mesh == nullptr || World == nullptr || World->NetDriver == nullptr) return;
    thread_local std::vector<AActor*> Actors;
    World->NetDriver->GetNetworkObjects().Snapshot(Actors);
    const std::string Reason = "the build '" + Build.Name.ToString() + "' it held was destroyed";
    for (AActor* Actor : Actors)
        if (auto* Vehicle = ExactClass::AsExactly<AZorvOrvaneVehicle>(Actor);
            Vehicle != nullptr && Vehicle->ReplicatedAttachState.Component.Get() == Mesh)
            DetachHook(*Vehicle, Reason);
    Actors.clear();
}

void ZorvVehicleShots::DetachHook(AZorvOrvaneVehicle& Vehicle, std::string_view Reason)
{
    auto& Hold = Vehicle.ReplicatedAttachState;
    if (!Hold.Component.IsValid() && !Vehicle.HookProjectile.IsValid()) return;
    if (AZorvProjectileBase* Hook = Vehicle.HookProjectile.Get())
    {
        Vehicle.HookProjectile = nullptr;
        if (UWorld* World = Hook->GetWorld(); World != nullptr && !Hook->bActorIsBeingDestroyed)
        {
            Hook->bHasExploded = true;
            Hook->bIsBeingKilled = true;
            StateOf(*World).Expiring.emplace_back(Hook, World->TimeSeconds + ExpireAfterArrival);
        }
    }
    Hold.Component = nullptr;
    Hold.LocalLocation = FVector{};
    Hold.LocalNormal = FVector{};
    Vehicle.FlushNetDormancy();
    Log::FormatFromPeer("ZorvVehicleShots: {} let go of its hook - {}", Vehicle.Name.ToString(), Reason);
}

namespace
{

constexpr float RadToDeg = 180.0f / std::numbers::pi_v<float>;

FVector Along(const FVector& From, const FVector& Velocity, float Gravity, float T)
{
    return FVector{From.X + Velocity.X * T, From.Y + Velocity.Y * T, From.Z + Velocity.Z * T - Gravity * T * T / 2.0f};
}

} // namespace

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
    Projectile->BeginServerFlight();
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
    const float Now = World.TimeSeconds;
    TickRocketSalvos(World, State, Now);
    ZorvMechRockets::Tick(World, Now);
    for (const auto& [Weak, EndsAt] : std::vector(State.Cooldowns))
    {
        AZorvWeapon* Launcher = Weak.Get();
        if (Launcher != nullptr && !Launcher->bActorIsBeingDestroyed && !(EndsAt <= Now)) continue;
        std::erase_if(State.Cooldowns, [&](const auto& Entry) { return Entry.first == Weak; });
        if (Launcher != nullptr && !Launcher->bActorIsBeingDestroyed)
            EndRocketCooldown(World, *Launcher, "its salvo and cooldown are done");
    }
    if (State.Shots.empty() && State.Expiring.empty()) return;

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
        // A tow hook that holds stays where it arrived.
        if (auto* Towing = ExactClass::AsExactly<AZorvOrvaneVehicle>(Arrived.Vehicle.Get());
            Towing != nullptr && AZorvOrvaneVehicle::IsOctopus(*Towing) &&
            AttachHook(World, *Towing, Arrived.Hit, *Projectile))
            continue;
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
