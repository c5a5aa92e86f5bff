#include "Game/Gadgets/Didodezo.h"

#include "Abilities/DamageSystem.h"
#include "Core/AssetRegistry.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Game/Ai/ZorvRaduri.h"
#include "Game/Ai/ZorvRaduriPawn.h"
#include "Game/Gadgets/GadgetSettings.h"
#include "Game/Gadgets/ThrownSpecials.h"
#include "Game/Gadgets/ZorvDidodezoMine.h"
#include "Game/Items/ItemStacks.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvItemEntry.h"
#include "Game/Weapons/ProjectileSystem.h"
#include "Game/Weapons/ZorvProjectileBase.h"
#include "Physics/VectorMath.h"
#include "Physics/WorldCollision.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>

namespace vorel
{

namespace
{
using namespace VectorMath;

constexpr std::string_view FlightClass =
    "/Game/Orvane/Items/Weapons/Prototype/Badger_Bangs/B_Prj_Orvane_BadgerBangs.B_Prj_Orvane_BadgerBangs_C";
constexpr std::string_view MineClass =
    "/Game/Orvane/Items/Weapons/Prototype/Badger_Bangs/ZOV_Orvane_BadgerBangsStuck.ZOV_Orvane_BadgerBangsStuck_C";
constexpr std::string_view ItemPath =
    "/Game/Orvane/Items/Weapons/Prototype/Badger_Bangs/WID_Orvane_BadgerBangsNew.WID_Orvane_BadgerBangsNew";

constexpr float OwnGravityScale = 0.15f;
// Homing target search: reach along the aim line, farthest from it, and the
// smallest cosine to the thrower's own facing.
constexpr float AimReach = 4000.0f;
constexpr float AimLineDistance = 175.0f;
constexpr float FacingCosine = 0.49f;
constexpr float HomingSeconds = 5.0f;
// Degrees per second: 10 at arming, ramping to 100 over the first 0.5 s.
constexpr float TurnRateStart = 10.0f;
constexpr float TurnRateRamp = 90.0f;
constexpr float AimAbove = 50.0f;
constexpr float FlightTriggerRadius = 120.0f;
constexpr float FlightBlastRadius = 300.0f;
constexpr float FlightPlayerDamage = 50.0f;
constexpr float FlightEnvironmentDamage = 200.0f;
constexpr float StickBack = 20.0f;
constexpr float StuckProjectileLife = 0.25f;
constexpr float BurstProjectileLife = 0.5f;
constexpr float BeepRadiusSquared = 153664.0f; // 392²
constexpr float MineReach = 392.0f;
constexpr float MineTriggerRadius = 100.0f;
constexpr float SightOut = 100.0f;
constexpr float MineBlastRadius = 350.0f;
constexpr float MineEnvironmentDamage = 200.0f;
constexpr float DamageSightOut = 30.0f;
constexpr float MineDamage = 50.0f;
constexpr float FiendReach = 350.0f;
constexpr float ChainRadius = 350.0f;
constexpr float ChainDelay = 0.25f;
constexpr float MineRemoveDelay = 0.2f;
constexpr float DefaultTickLength = 1.0f / 30.0f;
constexpr float DegreesToRadians = std::numbers::pi_v<float> / 180.0f;
constexpr float RadiansToDegrees = 180.0f / std::numbers::pi_v<float>;

ZorvDidodezo::FFlight* FindFlight(ZorvDidodezo::FState& State, uint64_t Id)
{
    for (ZorvDidodezo::FFlight& Flight : State.Flights)
        if (Flight.Id == Id) return &Flight;
    return nullptr;
}

void RemoveFlight(ZorvDidodezo::FState& State, uint64_t Id)
{
    std::erase_if(State.Flights, [&](const ZorvDidodezo::FFlight& Flight) { return Flight.Id == Id; });
}

void RemoveMine(ZorvDidodezo::FState& State, const AZorvDidodezoMine* Mine)
{
    std::erase_if(State.Mines, [&](const TWeakObjectPtr<AZorvDidodezoMine>& Entry) {
        return Entry.Get() == Mine || !Entry.IsValid();
    });
}

uint8_t TeamOf(const APawn* Pawn)
{
    const APlayerState* PlayerState = Pawn != nullptr ? Pawn->PlayerState.Get() : nullptr;
    return PlayerState != nullptr ? PlayerState->TeamIndex : 255;
}

// A clear line through the baked world (player builds are not part of it).
bool ClearLine(const FVector& From, const FVector& To) { return !WorldCollision::Sweep(From, To).bHit; }
} // namespace

ZorvDidodezo::FState& ZorvDidodezo::StateOf(UWorld& World) { return World.GetSubsystem<FState>(); }

std::optional<std::string_view> ZorvDidodezo::ProjectileClassFor(std::string_view WeaponDefinitionName)
{
    if (WeaponDefinitionName == WeaponName) return FlightClass;
    return std::nullopt;
}

void ZorvDidodezo::LivePawns(UWorld& World, std::vector<APawn*>& Out) { ThrownSpecials::LivePawns(World, Out); }

void ZorvDidodezo::Arm(UWorld& World, AZorvProjectileBase& Projectile, APawn& Instigator, const FRotator& Direction)
{
    if (!World.Options[GadgetSettings::Didodezo]) return;
    FState& State = StateOf(World);
    Projectile.GravityScaleOverride = OwnGravityScale;
    Projectile.CheckDeployableLanding = false;
    Projectile.ExplodeAt = std::numeric_limits<float>::max();

    FFlight Flight;
    Flight.Projectile = &Projectile;
    Flight.Instigator = &Instigator;
    Flight.ArmedAt = World.TimeSeconds;
    Flight.Team = TeamOf(&Instigator);
    Flight.LastVelocity = Projectile.Velocity;
    Flight.Id = State.NextFlightId++;
    const uint64_t Id = Flight.Id;
    Projectile.OnFirstContact = [Id](UWorld& InWorld, AZorvProjectileBase&, const FVector& Normal) {
        Stick(InWorld, Id, Normal);
    };

    if (World.Options[GadgetSettings::DidodezoHoming])
        if (APawn* Target = AimedAtEnemy(World, Instigator, Direction, Flight.Team))
        {
            Flight.Target = Target;
            Projectile.AlwaysPublishMovement = true;
            FRepMovement& Movement = Projectile.ReplicatedMovement;
            Movement.LocationScale = 1;
            Movement.LocationBits = 24;
            Movement.Location = Projectile.FlightPosition;
            Movement.Rotation = Direction;
            Movement.LinearVelocity = Projectile.Velocity;
            if (!Projectile.ReplicatesMovement())
            {
                Projectile.SetReplicateMovement(true);
                Projectile.MarkReplicatedPropertySetChanged();
            }
            Log::Format("ZorvDidodezo: {}'s didodezo is homing on {}.", Instigator.Name.ToString(),
                        Target->Name.ToString());
        }
    State.Flights.push_back(std::move(Flight));
}

APawn* ZorvDidodezo::AimedAtEnemy(UWorld& World, APawn& Instigator, const FRotator& Direction, uint8_t Team)
{
    if (!Instigator.bHasLocation) return nullptr;
    const FVector F = Direction.GetForwardVector();
    const float Yaw = Instigator.Rotation.Yaw * DegreesToRadians;
    const float CosYaw = std::cos(Yaw);
    const float SinYaw = std::sin(Yaw);
    float Best = AimLineDistance;
    APawn* Candidate = nullptr;
    thread_local std::vector<APawn*> Pawns;
    LivePawns(World, Pawns);
    for (APawn* Pawn : Pawns)
    {
        if (Pawn == &Instigator || Pawn->PlayerState->TeamIndex == Team || !Pawn->bHasLocation) continue;
        const FVector D = Sub(Pawn->Location, Instigator.Location);
        const float A = Dot(D, F);
        if (A <= 0.0f || A > AimReach) continue;
        const float P = Length(Sub(D, Mul(F, A)));
        if (P > Best) continue;
        const float R = Length(D);
        if (R < 0.001f) continue;
        if ((CosYaw * D.X + SinYaw * D.Y) / R < FacingCosine) continue;
        Candidate = Pawn;
        Best = P;
    }
    return Candidate;
}

APawn* ZorvDidodezo::EnemyWithin(UWorld& World, const FVector& Point, uint8_t Team, const APawn* Skip, float Radius)
{
    thread_local std::vector<APawn*> Pawns;
    LivePawns(World, Pawns);
    for (APawn* Pawn : Pawns)
        if (Pawn != Skip && Pawn->PlayerState->TeamIndex != Team && Pawn->bHasLocation &&
            ThrownSpecials::PawnWithin(Pawn->Location, Point, Radius))
            return Pawn;
    return nullptr;
}

void ZorvDidodezo::Tick(UWorld& World)
{
    FState& State = StateOf(World);
    if (State.Flights.empty() && State.Mines.empty()) return;
    const float Now = World.TimeSeconds;
    const float Dt = World.DeltaSeconds > 0.0f ? World.DeltaSeconds : DefaultTickLength;

    if (!State.Flights.empty())
    {
        thread_local std::vector<uint64_t> Ids;
        Ids.clear();
        for (const FFlight& Flight : State.Flights) Ids.push_back(Flight.Id);
        for (const uint64_t Id : Ids)
        {
            FFlight* Flight = FindFlight(State, Id);
            if (Flight == nullptr) continue;
            AZorvProjectileBase* Projectile = Flight->Projectile.Get();
            if (Projectile == nullptr || Projectile->bHasExploded || Projectile->bActorIsBeingDestroyed ||
                !Projectile->OnFirstContact)
            {
                RemoveFlight(State, Id);
                continue;
            }
            if (LengthSquared(Projectile->Velocity) > 1.0f) Flight->LastVelocity = Projectile->Velocity;
            APawn* Instigator = Flight->Instigator.Get();
            APawn* Enemy = EnemyWithin(World, Projectile->FlightPosition, Flight->Team, Instigator, FlightTriggerRadius);
            if (Enemy == nullptr)
            {
                // A target gone from the world ends the homing like one being destroyed.
                if (APawn* Target = Flight->Target.Get()) Home(*Flight, *Target, Now, Dt);
                else Flight->Target = nullptr;
                continue;
            }
            RemoveFlight(State, Id);
            Projectile->OnFirstContact = nullptr;
            Projectile->Velocity = FVector{};
            Projectile->DestroyAt = Now + BurstProjectileLife;
            ThrownSpecials::ForEachChannel(World, *Projectile, "HitExplosionTrigger", nullptr, [](UActorChannel& Channel) {
                Channel.SendEventWithDefaults("HitExplosionTrigger", 1);
            });
            const FVector At = Projectile->FlightPosition;
            const std::unordered_set<const AActor*> Skip{Projectile};
            ZorvProjectileSystem::Blast(World, At, Instigator, &Skip, false, FlightBlastRadius, FlightPlayerDamage,
                                        FlightEnvironmentDamage);
            Log::Format("ZorvDidodezo: went off in flight next to {} at {}.", Enemy->Name.ToString(), At.ToString());
        }
    }

    const std::vector<TWeakObjectPtr<AZorvDidodezoMine>> Mines = State.Mines;
    for (const TWeakObjectPtr<AZorvDidodezoMine>& Entry : Mines)
    {
        if (AZorvDidodezoMine* Mine = Entry.Get()) TickMine(World, State, *Mine, Now);
        else RemoveMine(State, nullptr);
    }
}

FVector ZorvDidodezo::TurnTowards(const FVector& U, const FVector& W, float MaxTurn)
{
    const float C = std::clamp(Dot(U, W), -1.0f, 1.0f);
    const float Angle = std::acos(C);
    if (MaxTurn >= Angle || Angle < 0.0001f) return W;
    FVector N = Sub(W, Mul(U, C));
    float NLength = Length(N);
    if (!(NLength > 1e-6f))
    {
        // W lies opposite U: every plane through U holds W, so turn in the
        // one with the world's up (or, for a vertical U, its X) across it.
        N = Cross(U, std::fabs(U.Z) < 0.9f ? FVector{0.0f, 0.0f, 1.0f} : FVector{1.0f, 0.0f, 0.0f});
        NLength = Length(N);
    }
    N = Mul(N, 1.0f / NLength);
    const FVector Turned = Add(Mul(U, std::cos(MaxTurn)), Mul(N, std::sin(MaxTurn)));
    return Mul(Turned, 1.0f / Length(Turned));
}

void ZorvDidodezo::Home(FFlight& Flight, APawn& Target, float Now, float Dt)
{
    const APlayerState* TargetState = Target.PlayerState.Get();
    if (Now - Flight.ArmedAt > HomingSeconds || Target.bActorIsBeingDestroyed || TargetState == nullptr ||
        TargetState->bEliminated || !Target.bHasLocation)
    {
        Flight.Target = nullptr;
        return;
    }
    AZorvProjectileBase* Projectile = Flight.Projectile.Get();
    if (Projectile == nullptr) return;
    const FVector V = Projectile->Velocity;
    const float S = Length(V);
    if (S < 1.0f) return;
    const FVector D =
        Sub(FVector{Target.Location.X, Target.Location.Y, Target.Location.Z + AimAbove}, Projectile->FlightPosition);
    const float L = Length(D);
    if (L < 1.0f) return;
    const float Ramp = std::clamp(2.0f * (Now - Flight.ArmedAt), 0.0f, 1.0f);
    const float MaxTurn = (TurnRateRamp * Ramp + TurnRateStart) * Dt * DegreesToRadians;
    Projectile->Velocity = Mul(TurnTowards(Mul(V, 1.0f / S), Mul(D, 1.0f / L), MaxTurn), S);
}

void ZorvDidodezo::Stick(UWorld& World, uint64_t FlightId, const FVector& SurfaceNormal)
{
    FState& State = StateOf(World);
    const FFlight* Found = FindFlight(State, FlightId);
    if (Found == nullptr) return;
    const FFlight Flight = *Found;
    RemoveFlight(State, FlightId);
    AZorvProjectileBase* Projectile = Flight.Projectile.Get();
    if (Projectile == nullptr) return;
    const float Now = World.TimeSeconds;
    Projectile->DestroyAt = Now + StuckProjectileLife;

    const FVector V = Flight.LastVelocity;
    const float E = Length(V);
    const FVector Contact = Projectile->FlightPosition;
    const FVector At = E > 0.001f ? Sub(Contact, Mul(V, StickBack / E)) : Contact;
    try
    {
        FActorSpawnParameters Params;
        Params.ObjectFlags = 64;
        auto* Mine = World.SpawnActor<AZorvDidodezoMine>(GUClassArray::StaticClassForPath<AZorvDidodezoMine>(MineClass),
                                                         Params);
        if (Mine == nullptr) throw std::runtime_error("the spawn gave no actor");
        Mine->SetActorLocation(At);
        const float Pitch = E > 0.001f ? std::asin(std::clamp(V.Z / E, -1.0f, 1.0f)) * RadiansToDegrees : 0.0f;
        Mine->Rotation = FRotator{Pitch, std::atan2(V.Y, V.X) * RadiansToDegrees, 0.0f};
        Mine->ImpactNormal = SurfaceNormal;
        Mine->OwnerPawn = Flight.Instigator;
        Mine->Instigator = Flight.Instigator;
        Mine->Team = Flight.Team;
        Mine->Role = ENetRole::Authority;
        Mine->SetReplicates(true);
        State.Mines.emplace_back(Mine);
        Log::Format("ZorvDidodezo: stuck at {} (normal {}).", At.ToString(), SurfaceNormal.ToString());
    }
    catch (const std::exception& Error)
    {
        Log::Format("ZorvDidodezo: could not spawn the stuck didodezo - {}", Error.what());
    }
}

void ZorvDidodezo::TickMine(UWorld& World, FState& State, AZorvDidodezoMine& Mine, float Now)
{
    if (Mine.bActorIsBeingDestroyed)
    {
        RemoveMine(State, &Mine);
        return;
    }
    if (Mine.bDetonated)
    {
        if (Now >= Mine.RemoveAt)
        {
            RemoveMine(State, &Mine);
            Mine.Destroy();
        }
        return;
    }
    if (std::isnan(Mine.TriggerAt))
    {
        if (!Mine.bHasLocation) return;
        TickBeep(World, Mine, Mine.Location);
        APawn* Enemy = EnemyWithin(World, Mine.Location, Mine.Team, Mine.OwnerPawn.Get(), MineTriggerRadius);
        if (Enemy == nullptr) return;
        if (!ClearLine(Add(Mine.Location, Mul(Mine.ImpactNormal, SightOut)), Enemy->Location)) return;
        Log::Format("ZorvDidodezo: {} set off the didodezo at {}.", Enemy->Name.ToString(), Mine.Location.ToString());
        Explode(World, Mine, Now);
        return;
    }
    if (Now >= Mine.TriggerAt) Explode(World, Mine, Now);
}

void ZorvDidodezo::TickBeep(UWorld& World, AZorvDidodezoMine& Mine, const FVector& Location)
{
    thread_local std::vector<APawn*> Pawns;
    LivePawns(World, Pawns);
    const APawn* Owner = Mine.OwnerPawn.Get();
    thread_local std::vector<APawn*> Near;
    Near.clear();
    for (APawn* Pawn : Pawns)
        if (Pawn != Owner && Pawn->PlayerState->TeamIndex != Mine.Team && Pawn->bHasLocation &&
            ThrownSpecials::SegmentWithin(Pawn->Location, Location, std::sqrt(BeepRadiusSquared)))
            Near.push_back(Pawn);
    for (APawn* Pawn : Near)
        if (Mine.BeepingFor.emplace(Pawn).second)
            ThrownSpecials::ForEachChannel(World, Mine, "TriggerBeep", Pawn, [&](UActorChannel& Channel) {
                Channel.SendObjectRpc("TriggerBeep", Pawn);
            });
    const size_t Before = Mine.BeepingFor.size();
    std::erase_if(Mine.BeepingFor, [&](const TWeakObjectPtr<APawn>& Entry) {
        const APawn* Pawn = Entry.Get();
        return Pawn == nullptr || std::find(Near.begin(), Near.end(), Pawn) == Near.end();
    });
    if (Mine.BeepingFor.size() < Before && Mine.BeepingFor.empty()) ThrownSpecials::SendEvent(World, Mine, "StopBeep");
}

void ZorvDidodezo::Explode(UWorld& World, AZorvDidodezoMine& Mine, float Now)
{
    Mine.bDetonated = true;
    Mine.RemoveAt = Now + MineRemoveDelay;
    Mine.RepCollision = false;
    Mine.FlushNetDormancy();
    ThrownSpecials::SendEvent(World, Mine, "Explode");
    if (!Mine.bHasLocation) return;

    const FVector Centre = Mine.Location;
    APawn* Owner = Mine.OwnerPawn.Get();
    const std::unordered_set<const AActor*> Skip{&Mine};
    ZorvProjectileSystem::Blast(World, Centre, Owner, &Skip, false, MineBlastRadius, 0.0f, MineEnvironmentDamage);

    const FVector Sight = Add(Centre, Mul(Mine.ImpactNormal, DamageSightOut));
    APlayerState* InstigatorState = Owner != nullptr ? Owner->PlayerState.Get() : nullptr;
    thread_local std::vector<APawn*> Pawns;
    LivePawns(World, Pawns);
    for (APawn* Pawn : Pawns)
        if (Pawn->bHasLocation && FVector::DistSquared(Pawn->Location, Centre) <= MineReach * MineReach &&
            ClearLine(Sight, Pawn->Location))
            ZorvDamageSystem::ApplyDamage(Pawn->PlayerState.Get(), EDeathCause::Grenade, InstigatorState, nullptr,
                                          false, std::nullopt, MineDamage);
    for (AZorvRaduriPawn* Fiend : ZorvRaduri::Living(World))
    {
        if (Fiend == nullptr || !Fiend->bHasLocation) continue;
        const float Reach = Fiend->Profile.Radius + FiendReach;
        if (FVector::DistSquared(Fiend->Location, Centre) <= Reach * Reach && ClearLine(Sight, Fiend->Location))
            ZorvRaduri::TakeExplosion(*Fiend, InstigatorState, MineDamage);
    }
    for (const TWeakObjectPtr<AZorvDidodezoMine>& Entry : StateOf(World).Mines)
    {
        AZorvDidodezoMine* Other = Entry.Get();
        if (Other == nullptr || Other == &Mine || Other->bDetonated || !std::isnan(Other->TriggerAt) ||
            !Other->bHasLocation)
            continue;
        if (FVector::DistSquared(Other->Location, Centre) <= ChainRadius * ChainRadius) Other->TriggerAt = Now + ChainDelay;
    }
}

void ZorvDidodezo::OnDamaged(AZorvDidodezoMine& Mine)
{
    const UWorld* World = Mine.GetWorld();
    if (World == nullptr || Mine.bDetonated || !std::isnan(Mine.TriggerAt)) return;
    Mine.TriggerAt = World->TimeSeconds;
}

void ZorvDidodezo::PickUp(UWorld& World, AZorvDidodezoMine& Mine, APawn* Pawn)
{
    if (Mine.bDetonated || Mine.bActorIsBeingDestroyed) return;
    auto* Controller = Pawn != nullptr ? Cast<APlayerController>(Pawn->Controller.Get()) : nullptr;
    AZorvInventory* Inventory = Controller != nullptr ? Controller->WorldInventory.Get() : nullptr;
    const std::string Name = Pawn != nullptr ? Pawn->Name.ToString() : std::string();
    if (Inventory != nullptr)
    {
        FZorvItemEntry Entry(World.Random);
        Entry.ItemDefinition = UAssetRegistry::GetOrCreate(ItemPath);
        Entry.Count = 1;
        Entry.Durability = 1.0f;
        if (ZorvItemStacks::Give(*Inventory, Entry, 1, false) > 0)
        {
            Log::FormatFromPeer("ZorvDidodezo: {} has no room for the didodezo.", Name);
            return;
        }
    }
    RemoveMine(StateOf(World), &Mine);
    Mine.Destroy();
    Log::FormatFromPeer("ZorvDidodezo: {} disarmed and picked up a didodezo.", Name);
}

} // namespace vorel
