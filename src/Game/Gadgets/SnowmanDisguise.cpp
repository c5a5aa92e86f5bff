#include "Game/Gadgets/SnowmanDisguise.h"

#include "Abilities/ConsumableSystem.h"
#include "Abilities/GameplayAbilitySpec.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/AssetRegistry.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Core/TransparentStringHash.h"
#include "Game/Gadgets/GadgetClients.h"
#include "Game/Gadgets/GadgetSettings.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Weapons/ZorvDeployedActor.h"
#include "World/Pawn.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <typeinfo>

namespace vorel
{

namespace
{

std::string DisguiseKeyText(const std::optional<FPredictionKey>& Key) { return Key ? Key->ToString() : "null"; }

template <typename T>
std::string DisguiseObjectName(const TWeakObjectPtr<T>& Object)
{
    const T* Resolved = Object.Get();
    return Resolved != nullptr ? Resolved->Name.ToString() : std::string("None");
}

void DisguiseConfirm(UWorld& World, APlayerState* PlayerState, const std::optional<FPredictionKey>& Key)
{
    if (PlayerState != nullptr && Key) GadgetClients::ConfirmKey(World, *PlayerState, *Key);
}

} // namespace

std::string ZorvSnowmanDisguise::FKind::ToString() const
{
    return fmt::format("FKind {{ ItemName = {}, SecondaryButton = {}, CostumeClassPath = {}, MaxHealth = {}, "
                       "WornCue = {}, TriggerDuration = {}, Visible = {}, DisplayName = {}, EffectPath = {} }}",
                       ItemName, SecondaryButton, CostumeClassPath, MaxHealth, WornCue, TriggerDuration, Visible,
                       DisplayName, EffectPath);
}

std::string ZorvSnowmanDisguise::FPendingWear::ToString() const
{
    return fmt::format("FPendingWear {{ PlayerState = {}, Pawn = {}, Weapon = {}, Handle = {}, DueAt = {}, Kind = {}, "
                       "ActivationKey = {}, TriggerKey = {} }}",
                       DisguiseObjectName(PlayerState), DisguiseObjectName(Pawn), DisguiseObjectName(Weapon), Handle,
                       DueAt, Kind != nullptr ? Kind->DisplayName : "null", DisguiseKeyText(ActivationKey),
                       DisguiseKeyText(TriggerKey));
}

std::string ZorvSnowmanDisguise::FWorn::ToString() const
{
    return fmt::format("FWorn {{ PlayerState = {}, Pawn = {}, Costume = {}, Kind = {}, ActivationKey = {}, "
                       "TriggerKey = {}, Handle = {}, Effect = {} }}",
                       DisguiseObjectName(PlayerState), DisguiseObjectName(Pawn), DisguiseObjectName(Costume),
                       Kind != nullptr ? Kind->DisplayName : "null", DisguiseKeyText(ActivationKey),
                       DisguiseKeyText(TriggerKey), Handle, Effect ? std::to_string(*Effect) : std::string("null"));
}

const ZorvSnowmanDisguise::FKind& ZorvSnowmanDisguise::SneakySnowman()
{
    static const FKind Kind{
        "Orvane_SneakySnowman",
        true,
        "/Game/Orvane/Items/Consumables/SneakySnowman/Orvane_Player_SneakySnowman.Orvane_Player_SneakySnowman_C",
        100,
        "GameplayCue.Orvane.Applied.Item.Snowman",
        3.5f,
        true,
        "Sneaky Snowman",
        "/Game/Orvane/Items/Consumables/SneakySnowman/GE_Orvane_SneakySnowman.Default__GE_Orvane_SneakySnowman_C"};
    return Kind;
}

const ZorvSnowmanDisguise::FKind& ZorvSnowmanDisguise::Bush()
{
    static const FKind Kind{"Orvane_Bush",
                            false,
                            "/Game/Orvane/Items/Consumables/Bush/Orvane_Player_Bush.Orvane_Player_Bush_C",
                            1,
                            "GameplayCue.Orvane.Applied.Item.Bush",
                            3.5f,
                            false,
                            "Bush",
                            "/Game/Orvane/Items/Consumables/Bush/GE_Orvane_Bush.Default__GE_Orvane_Bush_C"};
    return Kind;
}

bool ZorvSnowmanDisguise::TryBegin(APlayerState& PlayerState, const FGameplayAbilitySpec& Spec, const FPredictionKey* Key)
{
    auto* Weapon = dynamic_cast<AZorvWeapon*>(Spec.SourceObject.Get());
    if (Weapon == nullptr || Weapon->WeaponData == nullptr) return false;
    const std::string ItemName = Weapon->WeaponData->Name.ToString();
    const FKind* Kind = nullptr;
    for (const FKind* Candidate : {&SneakySnowman(), &Bush()})
        if (FCaseFoldEqual{}(Candidate->ItemName, ItemName))
        {
            Kind = Candidate;
            break;
        }
    if (Kind == nullptr) return false;
    if (Spec.Handle != (Kind->SecondaryButton ? Weapon->SecondaryAbilitySpecHandle : Weapon->PrimaryAbilitySpecHandle))
        return false;
    APawn* Pawn = PlayerState.GetOwningPawn();
    UWorld* World = Pawn != nullptr ? Pawn->GetWorld() : nullptr;
    if (World == nullptr) return true;
    if (Kind->ItemName == "Orvane_Bush" && !World->Options[GadgetSettings::Bush]) return false;
    FState& State = World->GetSubsystem<FState>();
    const TWeakObjectPtr<APawn> Wearer(Pawn);
    const bool bWorn = std::any_of(State.WornDisguises.begin(), State.WornDisguises.end(),
                                   [&](const FWorn& Worn) { return Worn.Pawn == Wearer; });
    const bool bPending = std::any_of(State.PendingWears.begin(), State.PendingWears.end(), [&](const FPendingWear& Pending) {
        return Pending.Pawn == Wearer && *Pending.Kind == *Kind;
    });
    if (bWorn || bPending)
    {
        Log::FormatFromPeer("ZorvSnowmanDisguise: {} already wears a {} - refusing.", Pawn->Name.ToString(),
                            Kind->DisplayName);
        if (Key != nullptr) State.RefusedActivations.push_back(FRefused{&PlayerState, *Key, Spec.Handle});
        return true;
    }
    FPendingWear Pending;
    Pending.PlayerState = &PlayerState;
    Pending.Pawn = Pawn;
    Pending.Weapon = Weapon;
    Pending.Handle = Spec.Handle;
    Pending.DueAt = World->TimeSeconds + Kind->TriggerDuration;
    Pending.Kind = Kind;
    if (Key != nullptr) Pending.ActivationKey = *Key;
    State.PendingWears.push_back(std::move(Pending));
    Log::FormatFromPeer("ZorvSnowmanDisguise: {} is putting on a {} - on in {:.1f}s.", Pawn->Name.ToString(),
                        Kind->DisplayName, Kind->TriggerDuration);
    return true;
}

void ZorvSnowmanDisguise::OnTargetData(AActor& Receiver, const std::optional<int32_t>& Handle, const FPredictionKey* Key)
{
    if (typeid(Receiver) != typeid(APlayerState) || !Handle || Key == nullptr) return;
    auto& PlayerState = static_cast<APlayerState&>(Receiver);
    UWorld* World = PlayerState.GetWorld();
    if (World == nullptr || !Key->IsValid || Key->ServerInitiated || Key->Current <= 0) return;
    FState& State = World->GetSubsystem<FState>();
    const TWeakObjectPtr<APlayerState> Player(&PlayerState);
    for (FPendingWear& Pending : State.PendingWears)
        if (Pending.PlayerState == Player && Pending.Handle == *Handle) Pending.TriggerKey = *Key;
    for (FWorn& Worn : State.WornDisguises)
    {
        if (Worn.PlayerState != Player || Worn.Handle != *Handle || Worn.TriggerKey) continue;
        FWorn Copy = Worn;
        Copy.TriggerKey = *Key;
        Worn = std::move(Copy);
        GadgetClients::ConfirmKey(*World, PlayerState, *Key);
    }
}

void ZorvSnowmanDisguise::Cancel(APlayerState& PlayerState, int32_t Handle)
{
    UWorld* World = PlayerState.GetWorld();
    if (World == nullptr) return;
    std::vector<FPendingWear>& Pending = World->GetSubsystem<FState>().PendingWears;
    for (size_t Index = 0; Index < Pending.size();)
    {
        if (Pending[Index].PlayerState.Get() != &PlayerState || Pending[Index].Handle != Handle)
        {
            ++Index;
            continue;
        }
        const FPendingWear Wear = Pending[Index];
        Pending.erase(Pending.begin() + std::ptrdiff_t(Index));
        DisguiseConfirm(*World, &PlayerState, Wear.ActivationKey);
        Log::FormatFromPeer("ZorvSnowmanDisguise: {} cancelled putting on the {}.", PlayerState.Name.ToString(),
                            Wear.Kind->DisplayName);
    }
}

void ZorvSnowmanDisguise::Tick(UWorld& World, float Now)
{
    FState& State = World.GetSubsystem<FState>();
    if (State.RefusedActivations.empty() && State.PendingWears.empty() && State.WornDisguises.empty()) return;
    for (const FRefused& Refused : State.RefusedActivations)
    {
        APlayerState* PlayerState = Refused.PlayerState.Get();
        UZorvAbilitySystemComponent* Component = PlayerState != nullptr ? PlayerState->AbilitySystemComponent : nullptr;
        if (Component == nullptr) continue;
        if (World.NetDriver) World.NetDriver->SendClientEndAbility(*PlayerState, *Component, Refused.Handle, Refused.Key);
        GadgetClients::ConfirmKey(World, *PlayerState, Refused.Key);
    }
    State.RefusedActivations.clear();

    for (size_t Index = State.PendingWears.size(); Index-- > 0;)
    {
        const FPendingWear Pending = State.PendingWears[Index];
        const APawn* Pawn = Pending.Pawn.Get();
        const AZorvWeapon* Held = Pawn != nullptr ? Pawn->CurrentWeapon.Get() : nullptr;
        if (Held == nullptr || Held != Pending.Weapon.Get())
        {
            State.PendingWears.erase(State.PendingWears.begin() + std::ptrdiff_t(Index));
            DisguiseConfirm(World, Pending.PlayerState.Get(), Pending.ActivationKey);
            Log::Format("ZorvSnowmanDisguise: {} put the {} away mid-use - cancelled.",
                        DisguiseObjectName(Pending.PlayerState), Pending.Kind->DisplayName);
            continue;
        }
        if (Now < Pending.DueAt) continue;
        State.PendingWears.erase(State.PendingWears.begin() + std::ptrdiff_t(Index));
        PutOn(World, State, Pending);
    }

    for (size_t Index = State.WornDisguises.size(); Index-- > 0;)
    {
        const FWorn Worn = State.WornDisguises[Index];
        const APawn* Pawn = Worn.Pawn.Get();
        const APlayerState* PlayerState = Worn.PlayerState.Get();
        const AZorvDeployedActor* Costume = Worn.Costume.Get();
        const bool bWearerGone = Pawn == nullptr || Pawn->bActorIsBeingDestroyed || PlayerState == nullptr ||
                                 PlayerState->bEliminated;
        const bool bBroken = Costume == nullptr || Costume->bActorIsBeingDestroyed || Costume->bDestroyed;
        if (bWearerGone || bBroken)
        {
            State.WornDisguises.erase(State.WornDisguises.begin() + std::ptrdiff_t(Index));
            TakeOff(World, Worn, bWearerGone ? "its wearer is gone" : "it was broken");
            continue;
        }
        Worn.Costume->SetActorLocation(Pawn->Location);
    }
}

void ZorvSnowmanDisguise::PutOn(UWorld& World, FState& State, const FPendingWear& Pending)
{
    APawn* Pawn = Pending.Pawn.Get();
    APlayerState* PlayerState = Pending.PlayerState.Get();
    if (Pawn == nullptr || Pawn->bActorIsBeingDestroyed || PlayerState == nullptr || PlayerState->bEliminated) return;
    const FKind& Kind = *Pending.Kind;
    AZorvDeployedActor* Costume = nullptr;
    try
    {
        FActorSpawnParameters Parameters;
        Parameters.Owner = Pawn;
        Parameters.ObjectFlags = 64;
        Costume = dynamic_cast<AZorvDeployedActor*>(
            World.SpawnActor(GUClassArray::StaticClassForPath<AZorvDeployedActor>(Kind.CostumeClassPath), Parameters));
    }
    catch (const std::exception& Error)
    {
        Log::Format("ZorvSnowmanDisguise: could not spawn the costume - {}", Error.what());
        return;
    }
    if (Costume == nullptr) return;
    Costume->ClassPath = Kind.CostumeClassPath;
    Costume->SetActorLocation(Pawn->Location);
    Costume->Owner = Pawn;
    Costume->Instigator = Pawn;
    Costume->InitializeLevelActorHitPoints(Kind.MaxHealth);
    Costume->bHidden = !Kind.Visible;
    Costume->bReplicateHidden = Kind.Visible;
    Costume->bReplicateOwner = true;
    Costume->AttachmentReplication.AttachSocket = FName("pelvis");
    Costume->AttachmentReplication.RelativeScale3D = FVector{1.0f, 1.0f, 1.0f};
    Costume->SetAttachParent(Pawn);
    Costume->Role = ENetRole::Authority;
    Costume->SetReplicates(true);

    FWorn Worn;
    Worn.PlayerState = PlayerState;
    Worn.Pawn = Pawn;
    Worn.Costume = Costume;
    Worn.Kind = Pending.Kind;
    Worn.ActivationKey = Pending.ActivationKey;
    Worn.TriggerKey = Pending.TriggerKey;
    Worn.Handle = Pending.Handle;
    if (UZorvAbilitySystemComponent* Component = PlayerState->AbilitySystemComponent)
        Worn.Effect = UZorvAbilitySystemComponent::AddDurationEffect(*Component, UAssetRegistry::GetOrCreate(Kind.EffectPath),
                                                                     -1.0f, World.TimeSeconds)
                          .ReplicationId;
    State.WornDisguises.push_back(Worn);
    DisguiseConfirm(World, PlayerState, Worn.ActivationKey);
    DisguiseConfirm(World, PlayerState, Worn.TriggerKey);
    ZorvConsumableSystem::ConsumeOne(PlayerState, Pending.Weapon.Get(), Kind.DisplayName);
    ShowWornCue(World, *PlayerState, *Pawn, Kind.WornCue, true);
    Log::Format("ZorvSnowmanDisguise: {} is now in a {} ({}, {} HP).", Pawn->Name.ToString(), Kind.DisplayName,
                Costume->Name.ToString(), Kind.MaxHealth);
}

void ZorvSnowmanDisguise::TakeOff(UWorld& World, const FWorn& Worn, std::string_view Reason)
{
    if (AZorvDeployedActor* Costume = Worn.Costume.Get(); Costume != nullptr && !Costume->bActorIsBeingDestroyed)
        Costume->Destroy();
    APlayerState* PlayerState = Worn.PlayerState.Get();
    APawn* Pawn = Worn.Pawn.Get();
    if (PlayerState != nullptr && Pawn != nullptr) ShowWornCue(World, *PlayerState, *Pawn, Worn.Kind->WornCue, false);
    SettleClientEffect(World, Worn);
    Log::Format("ZorvSnowmanDisguise: {}'s {} came off - {}.", DisguiseObjectName(Worn.Pawn), Worn.Kind->DisplayName,
                Reason);
}

void ZorvSnowmanDisguise::SettleClientEffect(UWorld& World, const FWorn& Worn)
{
    APlayerState* PlayerState = Worn.PlayerState.Get();
    UZorvAbilitySystemComponent* Component = PlayerState != nullptr ? PlayerState->AbilitySystemComponent : nullptr;
    if (Component == nullptr) return;
    if (Worn.Effect) UZorvAbilitySystemComponent::RemoveActiveGameplayEffect(*Component, *Worn.Effect);
    if (Worn.TriggerKey) UZorvAbilitySystemComponent::ReplicatePredictionKey(*Component, *Worn.TriggerKey);
    GadgetClients::FlushAbilities(World, *PlayerState);
}

void ZorvSnowmanDisguise::ShowWornCue(UWorld& World, APlayerState& PlayerState, APawn& Pawn, std::string_view Cue,
                                      bool bShow)
{
    UZorvAbilitySystemComponent* Component = PlayerState.AbilitySystemComponent;
    if (Component == nullptr) return;
    if (bShow)
    {
        if (!UZorvAbilitySystemComponent::AddGameplayCue(*Component, Cue)) return;
        GadgetClients::SendCueAdded(World, Pawn, Cue);
    }
    else if (!UZorvAbilitySystemComponent::RemoveGameplayCue(*Component, Cue))
        return;
    GadgetClients::FlushAbilities(World, PlayerState);
}

bool ZorvSnowmanDisguise::RemoveBush(UWorld& World, APawn& Pawn)
{
    std::vector<FWorn>& Worn = World.GetSubsystem<FState>().WornDisguises;
    std::vector<FWorn> Bushes;
    for (size_t Index = 0; Index < Worn.size();)
    {
        if (Worn[Index].Pawn.Get() == &Pawn && Worn[Index].Kind->ItemName == "Orvane_Bush")
        {
            Bushes.push_back(Worn[Index]);
            Worn.erase(Worn.begin() + std::ptrdiff_t(Index));
        }
        else
            ++Index;
    }
    for (const FWorn& Bush : Bushes) TakeOff(World, Bush, "RemoveBush");
    return !Bushes.empty();
}

} // namespace vorel
