#include "Game/Gadgets/ChugSplash.h"

#include "Abilities/DamageSystem.h"
#include "Abilities/ZorvHealthSet.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Game/Gadgets/ThrownSpecials.h"
#include "Game/Weapons/ProjectileSystem.h"
#include "Game/Weapons/ZorvProjectileBase.h"
#include "World/Pawn.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorel
{

namespace
{
constexpr std::string_view HealthCue = "GameplayCue.Orvane.ChillBronco.Heal";
constexpr std::string_view ShieldCue = "GameplayCue.Shield.PotionConsumed";
constexpr float FlightReachSquared = 3136.0f; // 56²
constexpr float FlightReachUp = 110.0f;
constexpr float PoolReachSquared = 293764.0f; // 542²
constexpr float SightAbove = 30.0f;
constexpr float PoolSeconds = 0.5f;
constexpr float Budget = 19.0f;
constexpr float BurstDestroyDelay = 5.0f;

// One callback object for every armed splash.
const AZorvProjectileBase::FFirstContactHandler& BurstCallback()
{
    static const AZorvProjectileBase::FFirstContactHandler Callback =
        [](UWorld& World, AZorvProjectileBase& Projectile, const FVector&) { ZorvChugSplash::Burst(World, Projectile); };
    return Callback;
}
} // namespace

ZorvChugSplash::FState& ZorvChugSplash::StateOf(UWorld& World) { return World.GetSubsystem<FState>(); }

void ZorvChugSplash::LivePawns(UWorld& World, std::vector<APawn*>& Out) { ThrownSpecials::LivePawns(World, Out); }

void ZorvChugSplash::Arm(AZorvProjectileBase& Projectile)
{
    UWorld* World = Projectile.GetWorld();
    if (World == nullptr) return;
    Projectile.CheckDeployableLanding = false;
    Projectile.ExplodeAt = std::numeric_limits<float>::max();
    Projectile.OnFirstContact = BurstCallback();
    StateOf(*World).Flights.emplace_back(&Projectile);
}

void ZorvChugSplash::Burst(UWorld& World, AZorvProjectileBase& Projectile)
{
    Projectile.OnFirstContact = nullptr;
    Projectile.Velocity = FVector{};
    Projectile.ExplodeAt = World.TimeSeconds;
    Projectile.DestroyAt = World.TimeSeconds + BurstDestroyDelay;
}

void ZorvChugSplash::Splash(UWorld& World, AZorvProjectileBase& Projectile, const FVector& Location)
{
    FState& State = StateOf(World);
    std::erase_if(State.Flights, [&](const TWeakObjectPtr<AZorvProjectileBase>& Entry) {
        return Entry.Get() == &Projectile || !Entry.IsValid();
    });
    State.Pools.push_back(FPool{Location, {}, World.TimeSeconds + PoolSeconds});
    const int32_t Healed = HealInPool(World, State.Pools.back());
    Log::Format("ZorvChugSplash: burst at {} - healed {} player(s); the pool stays open {}s.", Location.ToString(),
                Healed, FormatFixed(PoolSeconds, 1));
}

void ZorvChugSplash::Tick(UWorld& World)
{
    FState& State = StateOf(World);
    if (State.Flights.empty() && State.Pools.empty()) return;
    if (!State.Flights.empty())
    {
        thread_local std::vector<APawn*> Pawns;
        LivePawns(World, Pawns);
        const std::vector<TWeakObjectPtr<AZorvProjectileBase>> Flights = State.Flights;
        for (const TWeakObjectPtr<AZorvProjectileBase>& Entry : Flights)
        {
            AZorvProjectileBase* Projectile = Entry.Get();
            if (Projectile == nullptr || Projectile->bHasExploded || Projectile->bActorIsBeingDestroyed)
            {
                std::erase_if(State.Flights, [&](const TWeakObjectPtr<AZorvProjectileBase>& Kept) {
                    return Kept.Get() == Projectile || !Kept.IsValid();
                });
                continue;
            }
            if (!Projectile->OnFirstContact) continue;
            const APawn* Thrower = Projectile->Instigator.Get();
            const FVector& At = Projectile->FlightPosition;
            for (APawn* Pawn : Pawns)
            {
                if (Pawn == Thrower || !Pawn->bHasLocation) continue;
                const float DX = Pawn->Location.X - At.X;
                const float DY = Pawn->Location.Y - At.Y;
                if (DX * DX + DY * DY > FlightReachSquared || std::fabs(Pawn->Location.Z - At.Z) > FlightReachUp)
                    continue;
                Log::Format("ZorvChugSplash: hit {} in flight.", Pawn->Name.ToString());
                Burst(World, *Projectile);
                break;
            }
        }
    }
    const float Now = World.TimeSeconds;
    for (size_t Index = 0; Index < State.Pools.size();)
    {
        if (Now < State.Pools[Index].ClosesAt)
        {
            HealInPool(World, State.Pools[Index]);
            ++Index;
        }
        else
            State.Pools.erase(State.Pools.begin() + std::ptrdiff_t(Index));
    }
}

int32_t ZorvChugSplash::HealInPool(UWorld& World, FPool& Pool)
{
    const FVector C = Pool.Location;
    const FVector Sight{C.X, C.Y, C.Z + SightAbove};
    thread_local std::vector<APawn*> Pawns;
    LivePawns(World, Pawns);
    const BuildingStructuralSupportSystem& Support = World.GetSubsystem<BuildingStructuralSupportSystem>();
    int32_t Count = 0;
    for (APawn* Pawn : Pawns)
    {
        if (!Pawn->bHasLocation || Pool.Healed.contains(TWeakObjectPtr<APawn>(Pawn))) continue;
        const FVector& P = Pawn->Location;
        const float Z = std::clamp(C.Z, P.Z - ThrownSpecials::PawnHalfSegment, P.Z + ThrownSpecials::PawnHalfSegment);
        if (FVector::DistSquared(C, FVector{P.X, P.Y, Z}) > PoolReachSquared) continue;
        if (Support.FirstHit(Sight, P, nullptr).Hit || ZorvProjectileSystem::WorldLineBlocked(World, Sight, P)) continue;
        Pool.Healed.emplace(Pawn);
        if (Heal(World, *Pawn)) ++Count;
    }
    return Count;
}

ZorvChugSplash::FHealAmounts ZorvChugSplash::HealFor(float Health, float MaxHealth, float Shield, float MaxShield)
{
    const float MissingHealth = MaxHealth - Health;
    const float MissingShield = MaxShield - Shield;
    float Left = Budget;
    FHealAmounts Out;
    if (MissingHealth > 0.0f)
    {
        const float H = std::min(MissingHealth, Budget);
        Out.Health = std::trunc(H) + 1.0f;
        Left = Budget - H;
    }
    if (Left > 0.0f && MissingShield > 0.0f) Out.Shield = std::trunc(std::min(MissingShield, Left)) + 1.0f;
    return Out;
}

bool ZorvChugSplash::Heal(UWorld& World, APawn& Pawn)
{
    APlayerState* PlayerState = Pawn.PlayerState.Get();
    if (PlayerState == nullptr || PlayerState->bEliminated || PlayerState->HealthSet == nullptr) return false;
    const UZorvHealthSet& Set = *PlayerState->HealthSet;
    const FHealAmounts Amounts = HealFor(Set.Health, Set.MaxHealth, Set.Shield, Set.MaxShield);
    if (Amounts.Health == 0.0f && Amounts.Shield == 0.0f) return false;
    ZorvDamageSystem::Heal(PlayerState, Amounts.Health, Amounts.Shield);
    if (Amounts.Health > 0.0f) ThrownSpecials::SendCueExecuted(World, Pawn, HealthCue);
    if (Amounts.Shield > 0.0f) ThrownSpecials::SendCueExecuted(World, Pawn, ShieldCue);
    Log::Format("ZorvChugSplash: {} +{} health, +{} shield.", Pawn.Name.ToString(), FormatFixed(Amounts.Health, 0),
                FormatFixed(Amounts.Shield, 0));
    return true;
}

} // namespace vorel
