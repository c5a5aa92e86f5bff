#include "Game/Weapons/ProjectileSystem.h"

#include "Abilities/ConsumableSystem.h"
#include "Abilities/GameplayAbilitySpec.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Channels/Actor/ActorChannelSettings.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Core/ObjectPathName.h"
#include "Game/Gadgets/C4System.h"
#include "Game/Gadgets/Didodezo.h"
#include "Game/Items/Consumables.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Weapons/Deployables.h"
#include "Game/Weapons/ThrowConsumables.h"
#include "Net/IpNetDriver.h"
#include "Physics/CollisionSettings.h"
#include "Physics/VectorMath.h"
#include "World/Controller.h"
#include "World/Pawn.h"
#include "World/PlayerState.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>

namespace vorel
{

namespace
{

constexpr float TntInvoluntarySpeed = 500.0f;
constexpr float TntSpeed = 2500.0f;
constexpr float TntFumbleFuse = 0.067f;
constexpr float C4ThrowEndDelay = 0.54f;
constexpr int32_t BounceLimit = 5;

APlayerState* ControllerPlayerStateOf(const APawn& Pawn)
{
    const AController* Controller = Pawn.Controller.Get();
    return Controller != nullptr ? Controller->PlayerState.Get() : nullptr;
}

FActorSpawnParameters ProjectileSpawnParameters()
{
    FActorSpawnParameters Params;
    Params.ObjectFlags = 64;
    return Params;
}

// Role authority, replicated as a simulated proxy, and into the flights.
void MakeLive(ZorvProjectileSystem::FProjectileState& State, AZorvProjectileBase& Projectile)
{
    Projectile.Role = ENetRole::Authority;
    Projectile.SetReplicates(true);
    State.Flights.emplace_back(&Projectile);
}

void TurnOnMovementReplication(AActor& Actor)
{
    if (Actor.ReplicatesMovement()) return;
    Actor.SetReplicateMovement(true);
    Actor.MarkReplicatedPropertySetChanged();
}

} // namespace

bool ZorvProjectileSystem::FProjectileState::ReplicateMovement() const
{
    const std::optional<bool> Explicit = World->Options[ActorChannelSettings::ProjectileReplicateMovement];
    return Explicit.value_or(World->Options[ActorChannelSettings::ProjectileExactPhysics]);
}

float ZorvProjectileSystem::FProjectileState::CapsuleHalfHeight() const
{
    return World->Options[CollisionSettings::PawnCapsuleHalfHeight];
}

const FDynamicBodies::FBodySet& ZorvProjectileSystem::FProjectileState::BodiesNow()
{
    if (BodiesGatheredAt != World->TimeSeconds)
    {
        FDynamicBodies::Gather(*World, CapsuleHalfHeight(), Bodies);
        BodiesGatheredAt = World->TimeSeconds;
    }
    return Bodies;
}

FVector ZorvProjectileSystem::FProjectileState::ThrowStart(const APawn& Pawn, const FVector& Requested) const
{
    const float Reach = SpawnReach();
    // Asked within reach, not merely "not beyond it": a start that is no
    // number has no distance, and it must not pass for a near one.
    return FVector::DistSquared(Requested, Pawn.Location) <= Reach * Reach ? Requested : Pawn.Location;
}

FPredictionKey ZorvProjectileSystem::FProjectileState::NextKey(int16_t& Counter)
{
    FPredictionKey Key;
    Key.Current = Counter;
    Key.Base = 0;
    Key.ServerInitiated = true;
    Key.IsValid = true;
    Counter = int16_t(uint16_t(Counter) + 1u);
    return Key;
}

AZorvProjectileBase* ZorvProjectileSystem::SpawnFor(APawn* Pawn, const FVector& RequestedLocation,
                                                    const FRotator& Direction, bool bInvoluntary)
{
    AZorvWeapon* Weapon = Pawn != nullptr ? Pawn->CurrentWeapon.Get() : nullptr;
    if (Weapon == nullptr || Weapon->WeaponData == nullptr)
    {
        // The client's request, repeatable at no cost: the peers' budget.
        Log::LineFromPeer("ZorvProjectileSystem: Server_SpawnProjectile arrived but the pawn is holding nothing this "
                          "server can identify - no projectile spawned.");
        return nullptr;
    }
    UWorld* World = Pawn->GetWorld();
    if (World == nullptr) return nullptr;
    const std::string Name = Weapon->WeaponData->Name.ToString();
    FProjectileState& State = StateOf(*World);

    // The client names the start of the throw; one farther from its pawn
    // than a throw can start is taken from the pawn instead.
    const FVector Location = State.ThrowStart(*Pawn, RequestedLocation);

    if (Name == "Orvane_C4")
    {
        ZorvC4System::Throw(*Pawn, Location, Direction);
        EndThrowAbility(*Pawn, C4ThrowEndDelay);
        if (APlayerState* PlayerState = ControllerPlayerStateOf(*Pawn)) ZorvC4System::ConsumeCharge(*PlayerState, *Weapon);
        return nullptr;
    }

    std::optional<std::string> ClassPath;
    const auto& Templates = ZorvConsumables::ProjectileTemplates();
    if (const auto Found = Templates.find(ZorvConsumables::Canonical(Name)); Found != Templates.end())
        ClassPath = std::string(Found->second);
    if (!ClassPath) ClassPath = ZorvThrowConsumables::ProjectileClassFor(Name);
    if (!ClassPath)
        if (const std::optional<std::string_view> Didodezo = ZorvDidodezo::ProjectileClassFor(Name))
            ClassPath = std::string(*Didodezo);
    if (!ClassPath)
    {
        Log::FormatFromPeer("ZorvProjectileSystem: '{}' asked to spawn a projectile but has no ProjectileTemplate in "
                    "ZorvConsumables.Generated - no projectile spawned.",
                    Name);
        return nullptr;
    }

    auto* Projectile = World->TrySpawnActor<AZorvProjectileBase>(
        GUClassArray::StaticClassForPath<AZorvProjectileBase>(*ClassPath), ProjectileSpawnParameters(),
        "ZorvProjectileSystem");
    if (Projectile == nullptr) return nullptr;
    const float Now = World->TimeSeconds;

    Projectile->ItemName = Name;
    Projectile->SetActorLocation(Location);
    Projectile->Rotation = Direction;

    float Speed = ZorvThrowSpeeds::For(Name, State.Speed());
    const bool bTnt = Name == TntItem;
    if (bTnt) Speed = bInvoluntary ? TntInvoluntarySpeed : TntSpeed;
    Projectile->Velocity = VectorMath::Mul(Direction.GetForwardVector(), Speed);
    const bool bReplicateMovement = State.ReplicateMovement();
    if (bReplicateMovement) Projectile->ReplicatedMovement.LinearVelocity = Projectile->Velocity;

    Projectile->Instigator = Pawn;
    Projectile->Owner = Pawn;
    Projectile->FlightPosition = Location;
    Projectile->ThrowerFloorZ = Pawn->Location.Z - State.CapsuleHalfHeight();

    if (bReplicateMovement)
    {
        TurnOnMovementReplication(*Projectile);
        const FQuantizationPreset& Precision = State.Setting(ProjectileSettings::RepScale);
        Projectile->ReplicatedMovement.LocationScale = Precision.Scale;
        Projectile->ReplicatedMovement.LocationBits = Precision.Bits;
        Projectile->ReplicatedMovement.Location = Location;
        Projectile->ReplicatedMovement.Rotation = Direction;
    }

    Projectile->ExplodeAt = Now + State.FuseTime();
    Projectile->DestroyAt = Now + State.Lifetime();

    if (bTnt)
    {
        const float FuseLeft = bInvoluntary ? TntFumbleFuse : TntFuseLeft(*World, ControllerPlayerStateOf(*Pawn));
        Projectile->ExplodeAt = Projectile->DetonationTime = Now + FuseLeft;
        Projectile->CheckDeployableLanding = false;
        Projectile->BouncinessOverride = 0.2f;
        Projectile->BounceFrictionOverride = 0.75f;
        Projectile->ExplosionRadiusOverride = 800.0f;
        Log::Format("ZorvProjectileSystem: dynamite {} with {}s of fuse left.", bInvoluntary ? "FUMBLED" : "thrown",
                    FormatFixed(FuseLeft, 2));
    }

    MakeLive(State, *Projectile);
    if (Name == "WID_Orvane_BadgerBangsNew") ZorvDidodezo::Arm(*World, *Projectile, *Pawn, Direction);
    EndThrowAbility(*Pawn, State.PostThrowEndDelay());
    if (APlayerState* PlayerState = ControllerPlayerStateOf(*Pawn)) ZorvConsumableSystem::ConsumeOne(PlayerState, Weapon, Name);

    Log::Format("ZorvProjectileSystem: threw '{}' as {} from {} direction {} velocity {} (speed {}, fuse {}s, "
                "server-side lifetime {}s)",
                Name, ObjectNameOfPath(*ClassPath), Location.ToString(), Direction.ToString(),
                Projectile->Velocity.ToString(), FormatFixed(Speed, 0), FormatFixed(Projectile->ExplodeAt - Now, 2),
                FormatFixed(State.Lifetime(), 0));
    return Projectile;
}

AZorvProjectileBase* ZorvProjectileSystem::LaunchWeaponGrenade(APawn& Pawn, std::string_view ItemName,
                                                               std::string_view ClassPath, const FVector& Location,
                                                               const FVector& Velocity, const FConfigure& Configure,
                                                               float FuseSeconds)
{
    UWorld* World = Pawn.GetWorld();
    if (World == nullptr) return nullptr;
    FProjectileState& State = StateOf(*World);
    try
    {
        auto* Projectile = World->SpawnActor<AZorvProjectileBase>(
            GUClassArray::StaticClassForPath<AZorvProjectileBase>(ClassPath), ProjectileSpawnParameters());
        if (Projectile == nullptr) return nullptr;
        const float Now = World->TimeSeconds;
        const FRotator Rotation{std::atan2(Velocity.Z, std::sqrt(Velocity.X * Velocity.X + Velocity.Y * Velocity.Y)) *
                                    180.0f / std::numbers::pi_v<float>,
                                std::atan2(Velocity.Y, Velocity.X) * 180.0f / std::numbers::pi_v<float>, 0.0f};
        Projectile->ItemName = std::string(ItemName);
        Projectile->SetActorLocation(Location);
        Projectile->Rotation = Rotation;
        Projectile->Velocity = Velocity;
        Projectile->FlightPosition = Location;
        Projectile->ThrowerFloorZ = Pawn.Location.Z - State.CapsuleHalfHeight();
        Projectile->Instigator = &Pawn;
        Projectile->Owner = &Pawn;
        TurnOnMovementReplication(*Projectile);
        Projectile->ReplicatedMovement.LocationScale = FRepMovement::WholeUnitPrecision.Scale;
        Projectile->ReplicatedMovement.LocationBits = FRepMovement::WholeUnitPrecision.Bits;
        Projectile->ReplicatedMovement.Location = Location;
        Projectile->ReplicatedMovement.Rotation = Rotation;
        Projectile->ReplicatedMovement.LinearVelocity = Velocity;
        Projectile->ExplodeAt = Now + FuseSeconds;
        Projectile->DestroyAt = Now + State.Lifetime();
        if (Configure) Configure(*Projectile);
        MakeLive(State, *Projectile);
        return Projectile;
    }
    catch (const std::exception& Error)
    {
        Log::Format("ZorvProjectileSystem: could not spawn {} - {}", ClassPath, Error.what());
        return nullptr;
    }
}

void ZorvProjectileSystem::EndThrowAbility(APawn& Pawn, float Delay)
{
    UWorld* World = Pawn.GetWorld();
    AZorvWeapon* Weapon = Pawn.CurrentWeapon.Get();
    APlayerState* PlayerState = ControllerPlayerStateOf(Pawn);
    if (World == nullptr || Weapon == nullptr || PlayerState == nullptr) return;
    UZorvAbilitySystemComponent* Abilities = PlayerState->AbilitySystemComponent;
    if (Abilities == nullptr || Weapon->PrimaryAbilitySpecHandle == -1) return;
    const FGameplayAbilitySpec* Spec = Abilities->FindSpec(Weapon->PrimaryAbilitySpecHandle);
    if (Spec == nullptr || !Spec->ActivationPredictionKey)
    {
        Log::Line("ZorvProjectileSystem: no activation prediction key recorded for the throw ability - "
                  "ClientEndAbility would be ignored, so it is not sent. The client will refuse the next throw.");
        return;
    }
    FPendingAbilityEnd End;
    End.PlayerState = PlayerState;
    End.AbilitySystemComponent = Abilities;
    End.SpecHandle = Spec->Handle;
    End.PredictionKey = *Spec->ActivationPredictionKey;
    End.EndsAt = World->TimeSeconds + Delay;
    End.SourceObject = Weapon;
    End.Ability = Spec->Ability;
    StateOf(*World).PendingAbilityEnds.push_back(End);
}

namespace
{

void EndAbility(UWorld& World, ZorvProjectileSystem::FProjectileState& State,
                const ZorvProjectileSystem::FPendingAbilityEnd& End)
{
    APlayerState* PlayerState = End.PlayerState.Get();
    UZorvAbilitySystemComponent* Abilities = End.AbilitySystemComponent.Get();
    if (PlayerState == nullptr || Abilities == nullptr) return;
    UNetDriver* Driver = World.NetDriver.get();
    if (End.Pawn.IsValid() || End.Pawn.IsStale())
    {
        if (APawn* Dancer = End.Pawn.Get())
        {
            Dancer->RepAnimMontageInfo.IsStopped = true;
            Dancer->RepAnimMontageInfo.AnimMontage = nullptr;
            if (Driver != nullptr) Driver->FlushActorProperties(*Dancer);
        }
        UZorvAbilitySystemComponent::ClearAbility(*Abilities, End.SpecHandle);
        if (Driver != nullptr) Driver->FlushAbilitySystemComponent(*PlayerState);
        Log::Format("ZorvProjectileSystem: {} stops dancing - spec {} cleared and the montage stopped.",
                    PlayerState->Name.ToString(), End.SpecHandle);
    }
    if (Driver != nullptr) Driver->SendClientEndAbility(*PlayerState, *Abilities, End.SpecHandle, End.PredictionKey);
    AActor* Source = End.SourceObject.Get();
    if (End.RegrantWithoutSource && Source == nullptr)
    {
        UZorvAbilitySystemComponent::ClearAbility(*Abilities, End.SpecHandle);
        const int32_t Handle = UZorvAbilitySystemComponent::GrantAbility(*Abilities, End.Ability, nullptr, -1, true).Handle;
        if (Driver != nullptr) Driver->FlushAbilitySystemComponent(*PlayerState);
        Log::Format("ZorvProjectileSystem: re-granted {} as spec {} (was {}) - a cleared spec ends the client's "
                    "instance.",
                    End.Ability != nullptr ? End.Ability->Name.ToString() : std::string("?"), Handle, End.SpecHandle);
    }
    if (Source != nullptr && State.Regrant())
    {
        UZorvAbilitySystemComponent::ClearAbility(*Abilities, End.SpecHandle);
        const int32_t Handle = UZorvAbilitySystemComponent::GrantAbility(*Abilities, End.Ability, Source, -1, true).Handle;
        if (auto* Weapon = Cast<AZorvWeapon>(Source)) Weapon->PrimaryAbilitySpecHandle = Handle;
        Log::Format("ZorvProjectileSystem: re-granted the throw ability as spec {} (was {}) - a fresh spec is what "
                    "makes the next throw possible today.",
                    Handle, End.SpecHandle);
    }
    Log::Format("ZorvProjectileSystem: told the client to end throw ability spec {} after {}s.", End.SpecHandle,
                FormatFixed(State.PostThrowEndDelay(), 2));
}

// The walks of the tick, each entered only when its list holds something;
// kept out of line so that an idle tick runs through a few tests in one
// short stretch of code.
[[gnu::noinline]] void PutOutStaleCooks(UWorld& World, ZorvProjectileSystem::FProjectileState& State, float Now)
{
    // Cooks nobody threw or ended are put out after 5.5 s.
    std::vector<TWeakObjectPtr<APlayerState>> StaleCooks;
    for (const auto& [PlayerState, Cook] : State.TntCooks)
        if (Now - Cook.StartedAt > 5.5f) StaleCooks.push_back(PlayerState);
    for (const TWeakObjectPtr<APlayerState>& PlayerState : StaleCooks)
    {
        if (APlayerState* Live = PlayerState.Get())
            ZorvProjectileSystem::PutOutTnt(World, *Live);
        else
            std::erase_if(State.TntCooks, [&](const auto& Entry) { return Entry.first == PlayerState; });
    }
}

[[gnu::noinline]] void EndDueAbilities(UWorld& World, ZorvProjectileSystem::FProjectileState& State, float Now)
{
    for (size_t Index = State.PendingAbilityEnds.size(); Index-- > 0;)
    {
        if (Now < State.PendingAbilityEnds[Index].EndsAt) continue;
        const ZorvProjectileSystem::FPendingAbilityEnd End = State.PendingAbilityEnds[Index];
        State.PendingAbilityEnds.erase(State.PendingAbilityEnds.begin() + std::ptrdiff_t(Index));
        EndAbility(World, State, End);
    }
}

[[gnu::noinline]] void TickFlights(UWorld& World, ZorvProjectileSystem::FProjectileState& State, float Now)
{
    using S = ZorvProjectileSystem;
    // By index over the count at the start: nothing the walk calls adds a
    // flight, and a stand-in flight started meanwhile waits for the next tick.
    std::vector<size_t> Expired;
    const size_t Count = State.Flights.size();
    for (size_t Index = 0; Index < Count && Index < State.Flights.size(); ++Index)
    {
        AZorvProjectileBase* Projectile = State.Flights[Index].Get();
        if (Projectile == nullptr || Projectile->bActorIsBeingDestroyed)
        {
            Expired.push_back(Index);
            continue;
        }
        if (!Projectile->bHasExploded && !Projectile->HeldBy.IsValid()) S::StepFlight(World, *Projectile);
        const std::optional<FDeployRule> Rule = ZorvDeployables::RuleFor(Projectile->ItemName);
        const bool bLimitReached = Projectile->CheckDeployableLanding && Projectile->BounceCount >= BounceLimit &&
                                   !(Rule && Rule->MinFloorNormalZ);
        if (Projectile->GravityScalePerBounce > 0.0f && Projectile->BounceCount > Projectile->BouncesCounted)
        {
            Projectile->GravityScaleOverride =
                Projectile->GravityScaleOverride.value_or(0.0f) +
                Projectile->GravityScalePerBounce * float(Projectile->BounceCount - Projectile->BouncesCounted);
            Projectile->BouncesCounted = Projectile->BounceCount;
        }
        if (Projectile->FuseAfterFirstBounce >= 0.0f && Projectile->BounceCount > 0)
        {
            Projectile->ExplodeAt = std::min(Projectile->ExplodeAt, Now + Projectile->FuseAfterFirstBounce);
            Projectile->FuseAfterFirstBounce = -1.0f;
        }
        if (!Projectile->bHasExploded && (bLimitReached || Now >= Projectile->ExplodeAt))
        {
            Projectile->bHasExploded = Projectile->bIsBeingKilled = true;
            Projectile->DestroyAt = Now + State.KillDelay();
            S::Explode(World, *Projectile);
            Log::Format("ZorvProjectileSystem: '{}' exploded at {} ({}) - destroying it in {}s.",
                        Projectile->Name.ToString(), Projectile->FlightPosition.ToString(),
                        bLimitReached ? fmt::format("{} bounces", Projectile->BounceCount) : std::string("fuse"),
                        FormatFixed(State.KillDelay(), 1));
        }
        if (Now >= Projectile->DestroyAt) Expired.push_back(Index);
    }
    for (const size_t Index : Expired)
    {
        AZorvProjectileBase* Projectile = State.Flights[Index].Get();
        if (Projectile == nullptr || Projectile->bActorIsBeingDestroyed) continue;
        Log::Format("ZorvProjectileSystem: '{}' expired - destroying it server-side.", Projectile->Name.ToString());
        Projectile->Destroy();
    }
    for (size_t Done = Expired.size(); Done-- > 0;)
        State.Flights.erase(State.Flights.begin() + std::ptrdiff_t(Expired[Done]));
}

} // namespace

void ZorvProjectileSystem::Tick(UWorld& World)
{
    FProjectileState& State = StateOf(World);
    const float Now = World.TimeSeconds;
    State.ForgetBodies();
    TickGrenadeEffects(World, State, Now);
    // Each walk below only walks its own list: an empty list is nothing to
    // do, and an idle tick does not call into its code.
    if (!State.HeldProjectiles.empty()) TickHeld(World, State);
    if (!State.TntCooks.empty()) PutOutStaleCooks(World, State, Now);
    if (!State.PendingAbilityEnds.empty()) EndDueAbilities(World, State, Now);
    if (!State.Flights.empty()) TickFlights(World, State, Now);
}

} // namespace vorel
