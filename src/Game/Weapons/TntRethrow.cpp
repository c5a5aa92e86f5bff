#include "Game/Weapons/ProjectileSystem.h"

#include "Abilities/GameplayAbilitySpec.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/AssetRegistry.h"
#include "Core/BoolText.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Core/TransparentStringHash.h"
#include "Game/Items/ZorvWeapon.h"
#include "Net/IpNetDriver.h"
#include "Physics/VectorMath.h"
#include "World/Pawn.h"
#include "World/PlayerState.h"

#include <fmt/format.h>

#include <algorithm>

namespace vorel
{

namespace
{

constexpr std::string_view CookEffectPath =
    "/Game/Orvane/Items/Consumables/TNT/GE_Orvane_TNT_Cook.Default__GE_Orvane_TNT_Cook_C";
constexpr std::string_view CookCue = "GameplayCue.Item.TNT.Fuse.Cook";
constexpr std::string_view RethrowAbility = "GA_Orvane_Grenade_Rethrow";
constexpr std::string_view PickupEventTag = "Event.ProjectilePickup";
constexpr float CookSeconds = 5.0f;
constexpr float LeastFuse = 0.067f;
constexpr float ServerActivationDelay = 0.3f;
constexpr float DropAfter = 3.0f;
constexpr float HeldAbove = 40.0f;
constexpr float RethrowSpeed = 4000.0f;
constexpr float ClientActivationWindow = 1.0f;

bool IsRethrowGrant(const FGameplayAbilitySpec& Spec)
{
    return Spec.Ability != nullptr && ContainsCaseFold(Spec.Ability->Name.ToString(), RethrowAbility);
}

FGameplayAbilitySpec* SpecOf(UZorvAbilitySystemComponent& Abilities, int32_t Handle)
{
    for (FGameplayAbilitySpec& Spec : Abilities.ActivatableAbilities.Items)
        if (Spec.Handle == Handle) return &Spec;
    return nullptr;
}

template <typename TKey, typename TValue>
TValue* Find(std::vector<std::pair<TWeakObjectPtr<TKey>, TValue>>& Entries, const TKey* Key)
{
    const TWeakObjectPtr<TKey> Weak(Key);
    for (auto& [Entry, Value] : Entries)
        if (Entry == Weak) return &Value;
    return nullptr;
}

template <typename TKey, typename TValue>
void Erase(std::vector<std::pair<TWeakObjectPtr<TKey>, TValue>>& Entries, const TKey* Key)
{
    const TWeakObjectPtr<TKey> Weak(Key);
    std::erase_if(Entries, [&](const auto& Entry) { return Entry.first == Weak; });
}

} // namespace

void ZorvProjectileSystem::OnThrowAbilityActivated(APlayerState& PlayerState, APawn* Pawn, int32_t SpecHandle)
{
    const AZorvWeapon* Weapon = Pawn != nullptr ? Pawn->CurrentWeapon.Get() : nullptr;
    if (Weapon == nullptr || Weapon->PrimaryAbilitySpecHandle != SpecHandle || Weapon->WeaponData == nullptr ||
        Weapon->WeaponData->Name.ToString() != TntItem)
        return;
    UWorld* World = PlayerState.GetWorld();
    if (World == nullptr) return;
    FProjectileState& State = StateOf(*World);
    PutOutTnt(*World, PlayerState);
    const float Now = World->TimeSeconds;
    FTntCook Cook{std::nullopt, Now, SpecHandle};
    if (World->Options[ProjectileSettings::TntCookCue] && PlayerState.AbilitySystemComponent != nullptr)
    {
        UZorvAbilitySystemComponent& Abilities = *PlayerState.AbilitySystemComponent;
        Cook.CookEffect = UZorvAbilitySystemComponent::AddDurationEffect(
                              Abilities, UAssetRegistry::GetOrCreate(CookEffectPath), CookSeconds, Now)
                              .ReplicationId;
        if (UZorvAbilitySystemComponent::AddGameplayCue(Abilities, CookCue)) MulticastCueAdded(*World, *Pawn, CookCue);
        if (World->NetDriver) World->NetDriver->FlushAbilitySystemComponent(PlayerState);
    }
    Erase(State.TntCooks, &PlayerState);
    State.TntCooks.emplace_back(&PlayerState, Cook);
    Log::Format("ZorvProjectileSystem: {} lit a stick of dynamite at {}.", PlayerState.Name.ToString(),
                FormatFixed(Now, 2));
}

void ZorvProjectileSystem::PutOutTnt(UWorld& World, APlayerState& PlayerState)
{
    FProjectileState& State = StateOf(World);
    FTntCook* Cook = Find(State.TntCooks, &PlayerState);
    if (Cook == nullptr) return;
    const std::optional<int32_t> Effect = Cook->CookEffect;
    Erase(State.TntCooks, &PlayerState);
    UZorvAbilitySystemComponent* Abilities = PlayerState.AbilitySystemComponent;
    if (Abilities == nullptr) return;
    if (Effect) UZorvAbilitySystemComponent::RemoveActiveGameplayEffect(*Abilities, *Effect);
    UZorvAbilitySystemComponent::RemoveGameplayCue(*Abilities, CookCue);
    if (World.NetDriver) World.NetDriver->FlushAbilitySystemComponent(PlayerState);
}

float ZorvProjectileSystem::TntFuseLeft(UWorld& World, APlayerState* PlayerState)
{
    if (PlayerState == nullptr) return CookSeconds;
    const FTntCook* Cook = Find(StateOf(World).TntCooks, PlayerState);
    if (Cook == nullptr) return CookSeconds;
    const float StartedAt = Cook->StartedAt;
    PutOutTnt(World, *PlayerState);
    return std::clamp(CookSeconds - (World.TimeSeconds - StartedAt), LeastFuse, CookSeconds);
}

void ZorvProjectileSystem::OnAbilityEnded(APlayerState& PlayerState, int32_t SpecHandle)
{
    UWorld* World = PlayerState.GetWorld();
    if (World == nullptr) return;
    const FTntCook* Cook = Find(StateOf(*World).TntCooks, &PlayerState);
    if (Cook != nullptr && Cook->SpecHandle == SpecHandle) PutOutTnt(*World, PlayerState);
}

void ZorvProjectileSystem::TryPickUp(APawn* Pawn, AZorvProjectileBase& Projectile)
{
    UWorld* World = Pawn != nullptr ? Pawn->GetWorld() : nullptr;
    if (World == nullptr || !World->Options[ProjectileSettings::TntRethrow]) return;
    if (!Projectile.IsTnt() || Projectile.bHasExploded || Projectile.HeldBy.IsValid())
    {
        Log::FormatFromPeer("ZorvProjectileSystem: {} cannot be picked up (tnt={}, exploded={}, held={}).",
                    Projectile.Name.ToString(), BoolText(Projectile.IsTnt()), BoolText(Projectile.bHasExploded),
                    BoolText(Projectile.HeldBy.IsValid()));
        return;
    }
    FProjectileState& State = StateOf(*World);
    if (Find(State.HeldProjectiles, Pawn) != nullptr) return;
    APlayerState* PlayerState = Pawn->PlayerState.Get();
    UZorvAbilitySystemComponent* Abilities = PlayerState != nullptr ? PlayerState->AbilitySystemComponent : nullptr;
    if (Abilities == nullptr) return;
    const auto& Specs = Abilities->ActivatableAbilities.Items;
    const auto Rethrow = std::find_if(Specs.begin(), Specs.end(), IsRethrowGrant);
    if (Rethrow == Specs.end())
    {
        Log::LineFromPeer(
            "ZorvProjectileSystem: no GA_Orvane_Grenade_Rethrow spec - see AController.GrantDefaultAbilities.");
        return;
    }
    const float Now = World->TimeSeconds;
    Projectile.HeldBy = Pawn;
    Projectile.Velocity = FVector{};
    FHeldProjectile Record;
    Record.Projectile = &Projectile;
    Record.PlayerState = PlayerState;
    Record.SpecHandle = Rethrow->Handle;
    Record.PickedUpAt = Now;
    const TWeakObjectPtr<APlayerState> Weak(PlayerState);
    for (const FRethrowActivation& Activation : State.RethrowActivations)
        if (Activation.PlayerState == Weak && Now - Activation.At < ClientActivationWindow)
        {
            Record.ActivationKey = Activation.Key;
            Record.ClientActivated = true;
        }
    State.HeldProjectiles.emplace_back(Pawn, Record);
    Log::Format("ZorvProjectileSystem: {} picked up {} ({}s of fuse left) - rethrow spec {}.", Pawn->Name.ToString(),
                Projectile.Name.ToString(), FormatFixed(Projectile.ExplodeAt - Now, 2), Record.SpecHandle);
}

void ZorvProjectileSystem::OnClientActivatedWithEventData(APlayerState& PlayerState, const FGameplayAbilitySpec& Spec,
                                                          const FPredictionKey* Key)
{
    UWorld* World = PlayerState.GetWorld();
    if (!IsRethrowGrant(Spec) || World == nullptr) return;
    FProjectileState& State = StateOf(*World);
    const FPredictionKey Given = Key != nullptr ? *Key : FPredictionKey{};
    const TWeakObjectPtr<APlayerState> Weak(&PlayerState);
    // One entry per player: the latest activation replaces the earlier one.
    std::erase_if(State.RethrowActivations,
                  [&](const FRethrowActivation& Entry) { return Entry.PlayerState == Weak || !Entry.PlayerState.IsValid(); });
    State.RethrowActivations.push_back(FRethrowActivation{Weak, Given, World->TimeSeconds});
    for (auto& [Pawn, Record] : State.HeldProjectiles)
        if (Record.PlayerState == Weak)
        {
            Record.ActivationKey = Given;
            Record.ClientActivated = true;
        }
}

void ZorvProjectileSystem::TickHeld(UWorld& World, FProjectileState& State)
{
    const float Now = World.TimeSeconds;
    // The list is walked in place: nothing the walk calls picks a stick up or
    // takes one away (the activation is only sent, an ending only queued), so
    // the walk's own drops are its only changes.
    auto& Held = State.HeldProjectiles;
    for (size_t Index = 0; Index < Held.size();)
    {
        FHeldProjectile& Record = Held[Index].second;
        APawn* Pawn = Held[Index].first.Get();
        AZorvProjectileBase* Projectile = Record.Projectile.Get();
        const bool bGone = Projectile == nullptr || Projectile->bActorIsBeingDestroyed || Projectile->bHasExploded ||
                           Pawn == nullptr || Pawn->bActorIsBeingDestroyed;
        if (!bGone)
        {
            APlayerState* PlayerState = Record.PlayerState.Get();
            UZorvAbilitySystemComponent* Abilities =
                PlayerState != nullptr ? PlayerState->AbilitySystemComponent : nullptr;
            if (!Record.ClientActivated && !Record.ServerActivated && Now - Record.PickedUpAt >= ServerActivationDelay &&
                Abilities != nullptr)
            {
                Record.ServerActivated = true;
                Record.ActivationKey = FProjectileState::NextKey(State.NextHeldPredictionKey);
                if (FGameplayAbilitySpec* Spec = SpecOf(*Abilities, Record.SpecHandle))
                    Spec->ActivationPredictionKey = Record.ActivationKey;
                if (World.NetDriver)
                    World.NetDriver->SendClientActivateAbilitySucceedWithEventData(
                        *PlayerState, *Abilities, Record.SpecHandle, Record.ActivationKey, Pawn, Pawn, PickupEventTag,
                        Projectile);
                Log::Format("ZorvProjectileSystem: no client rethrow activation for {} - the server started it.",
                            Pawn->Name.ToString());
            }
            if (Pawn->bHasLocation)
            {
                Projectile->FlightPosition = FVector{Pawn->Location.X, Pawn->Location.Y, Pawn->Location.Z + HeldAbove};
                Projectile->Velocity = FVector{};
            }
            if (Now - Record.PickedUpAt < DropAfter)
            {
                ++Index;
                continue;
            }
        }
        const FHeldProjectile Dropped = std::move(Record);
        Held.erase(Held.begin() + std::ptrdiff_t(Index));
        if (Projectile != nullptr) Projectile->HeldBy = nullptr;
        EndHeldAbility(World, Dropped);
        if (!bGone)
            Log::Format("ZorvProjectileSystem: {} never threw {} back - dropped.", Pawn->Name.ToString(),
                        Projectile->Name.ToString());
    }
}

bool ZorvProjectileSystem::TryRethrow(APawn* Pawn, const FVector& RequestedLocation, const FRotator& Direction)
{
    UWorld* World = Pawn != nullptr ? Pawn->GetWorld() : nullptr;
    if (World == nullptr) return false;
    FProjectileState& State = StateOf(*World);
    FHeldProjectile* Held = Find(State.HeldProjectiles, Pawn);
    if (Held == nullptr) return false;
    const FHeldProjectile Record = *Held;
    Erase(State.HeldProjectiles, Pawn);
    EndHeldAbility(*World, Record);
    AZorvProjectileBase* Projectile = Record.Projectile.Get();
    if (Projectile == nullptr || Projectile->bActorIsBeingDestroyed || Projectile->bHasExploded) return true;

    // As for a spawn: the client names the start within reach of its pawn.
    const FVector Location = State.ThrowStart(*Pawn, RequestedLocation);
    const float Now = World->TimeSeconds;
    Projectile->HeldBy = nullptr;
    Projectile->Instigator = Pawn;
    Projectile->Owner = Pawn;
    Projectile->FlightPosition = Location;
    Projectile->SetActorLocation(Location);
    Projectile->Velocity = VectorMath::Mul(Direction.GetForwardVector(), RethrowSpeed);
    Projectile->ThrowerFloorZ = Pawn->Location.Z - State.CapsuleHalfHeight();
    Projectile->ArmedOnHit = false;
    ++Projectile->ResumeSimulationCount;
    Projectile->AlwaysPublishMovement = true;
    Projectile->bExternalVelocity = true;
    Projectile->ReplicatedMovement.LocationScale = FRepMovement::WholeUnitPrecision.Scale;
    Projectile->ReplicatedMovement.LocationBits = FRepMovement::WholeUnitPrecision.Bits;
    Projectile->ReplicatedMovement.Location = Location;
    Projectile->ReplicatedMovement.Rotation = Direction;
    Projectile->ReplicatedMovement.LinearVelocity = Projectile->Velocity;
    if (!Projectile->ReplicatesMovement())
    {
        Projectile->SetReplicateMovement(true);
        Projectile->MarkReplicatedPropertySetChanged();
    }
    if (World->NetDriver) World->NetDriver->FlushActorProperties(*Projectile);
    Log::Format("ZorvProjectileSystem: {} threw {} back at {} ({}s of fuse left).", Pawn->Name.ToString(),
                Projectile->Name.ToString(), Projectile->Velocity.ToString(), FormatFixed(Projectile->ExplodeAt - Now, 2));
    return true;
}

void ZorvProjectileSystem::EndHeldAbility(UWorld& World, const FHeldProjectile& Record)
{
    APlayerState* PlayerState = Record.PlayerState.Get();
    UZorvAbilitySystemComponent* Abilities = PlayerState != nullptr ? PlayerState->AbilitySystemComponent : nullptr;
    if (Abilities == nullptr) return;
    const FGameplayAbilitySpec* Spec = Abilities->FindSpec(Record.SpecHandle);
    if (Spec == nullptr) return;
    FPendingAbilityEnd End;
    End.PlayerState = PlayerState;
    End.AbilitySystemComponent = Abilities;
    End.SpecHandle = Spec->Handle;
    End.PredictionKey = Record.ActivationKey;
    End.EndsAt = World.TimeSeconds + StateOf(World).PostThrowEndDelay();
    End.Ability = Spec->Ability;
    End.RegrantWithoutSource = World.Options[ProjectileSettings::TntRethrowRegrant];
    StateOf(World).PendingAbilityEnds.push_back(End);
}

} // namespace vorel
