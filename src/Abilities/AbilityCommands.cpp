// The ability-system RPCs of a client: activations (routed to the systems
// that serve them, then confirmed), ends and cancels, target data and the
// thrown-projectile requests. The handlers run no ability themselves.

#include "Abilities/AbilityCommands.h"

#include "Abilities/AbilityRpcTables.h"
#include "Abilities/AbilitySettings.h"
#include "Abilities/ConsumableSystem.h"
#include "Abilities/OnlookerMontages.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/ExactClass.h"
#include "Core/Log.h"
#include "Core/NetDebugLog.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Cosmetics/EmoteSystem.h"
#include "Game/Gadgets/GadgetSystem.h"
#include "Game/Gadgets/C4System.h"
#include "Game/Gadgets/RiftSystem.h"
#include "Game/Gadgets/ShadowForms.h"
#include "Game/Gadgets/SnowmanDisguise.h"
#include "Game/Vehicles/MechSystem.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "Game/Weapons/ProjectileSystem.h"
#include "Game/Weapons/ReloadSystem.h"
#include "Game/Weapons/Shots.h"
#include "Game/Weapons/ThrowConsumables.h"
#include "Game/Weapons/WeaponTicks.h"
#include "Game/Zones/PropPossession.h"
#include "Game/Zones/SurfaceEffects.h"
#include "Net/IpNetDriver.h"
#include "Rpc/ServerRpcRow.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <fmt/format.h>

namespace vorel
{

using ExactClass::IsExactly;

namespace
{

using FAbilityOwner = ZorvAbilityCommands::FAbilityOwner;

// An argument in its own text form; an absent one is empty.
template <typename T>
std::string AbilityArgText(const std::optional<T>& Value)
{
    return Value ? RpcArgText(Value) : std::string();
}
std::string KeyText(const FPredictionKey* Key) { return Key != nullptr ? Key->ToString() : std::string(); }

// The shooter's pawn of a player state for the thrown-projectile and
// activation hooks: the owner must be exactly a player controller.
APawn* ThrowerPawnOf(APlayerState& PlayerState)
{
    AActor* Owner = PlayerState.Owner.Get();
    return IsExactly<APlayerController>(Owner) ? static_cast<APlayerController*>(Owner)->Pawn.Get() : nullptr;
}

// The granted ability's ActivationPredictionKey, then the owner's ClientActivateAbilitySucceed.
void Confirm(AActor& Actor, UZorvAbilitySystemComponent& Component, FGameplayAbilitySpec& Spec,
             const FPredictionKey* Key)
{
    const FPredictionKey Stored = Key != nullptr ? *Key : FPredictionKey{};
    Spec.ActivationPredictionKey = Stored;
    UWorld* World = Actor.GetWorld();
    if (World != nullptr && World->NetDriver != nullptr)
        World->NetDriver->SendClientActivateAbilitySucceed(Actor, Component, Spec.Handle, Stored);
}

FGameplayAbilitySpec* FindActivatableSpec(UZorvAbilitySystemComponent& Component, int32_t Handle)
{
    for (FGameplayAbilitySpec& Spec : Component.ActivatableAbilities.Items)
        if (Spec.Handle == Handle) return &Spec;
    return nullptr;
}

APawn* ProjectileShooterOf(AActor& Receiver)
{
    if (!IsExactly<APlayerState>(&Receiver)) return nullptr;
    return ThrowerPawnOf(static_cast<APlayerState&>(Receiver));
}

} // namespace

ZorvAbilityCommands::FAbilityOwner ZorvAbilityCommands::AbilitiesOf(AActor* Actor)
{
    UZorvAbilitySystemComponent* Component = nullptr;
    if (IsExactly<APlayerState>(Actor))
        Component = static_cast<APlayerState*>(Actor)->AbilitySystemComponent;
    else if (IsExactly<AZorvMechVehicle>(Actor))
        Component = static_cast<AZorvMechVehicle*>(Actor)->OverrideAbilitySystemComponent;
    else if (auto* Building = dynamic_cast<ABuildingActor*>(Actor))
        Component = Building->AbilitySystem;
    if (Component == nullptr) return {};
    return FAbilityOwner{true, Actor, Component};
}

namespace
{

void ServerTryActivateAbility(AActor& Receiver, std::optional<int32_t> AbilityToActivate,
                              std::optional<bool> InputPressed, const FPredictionKey* PredictionKey)
{
    if (Log::WantsPeerLine())
        Log::Line(fmt::format("NativeRpcHandlers: ServerTryActivateAbility on {} Handle={} InputPressed={} "
                              "PredictionKey=[{}]",
                              Receiver.Name.ToString(), AbilityArgText(AbilityToActivate), AbilityArgText(InputPressed),
                              KeyText(PredictionKey)));
    const FAbilityOwner Owner = ZorvAbilityCommands::AbilitiesOf(&Receiver);
    const std::optional<int32_t> Handle = AbilityToActivate;
    if (!Owner.bFound || !Handle) return;
    FGameplayAbilitySpec* Spec = FindActivatableSpec(*Owner.Component, *Handle);
    if (Spec == nullptr)
    {
        Log::FormatFromPeer("NativeRpcHandlers: ServerTryActivateAbility for unknown spec handle {}, ignoring", *Handle);
        return;
    }
    const FPredictionKey* Key = PredictionKey;
    if (IsExactly<AZorvMechVehicle>(&Receiver))
    {
        ZorvMechSystem::OnAbilityActivated(static_cast<AZorvMechVehicle&>(Receiver), *Spec);
    }
    else if (IsExactly<APlayerState>(&Receiver))
    {
        auto& PlayerState = static_cast<APlayerState&>(Receiver);
        ZorvShots::TryReloadForSpec(PlayerState, *Handle, Key);
        if (!ZorvSnowmanDisguise::TryBegin(PlayerState, *Spec, Key))
            ZorvConsumableSystem::TryUse(&PlayerState, *Spec, Key);
        APawn* Pawn = ThrowerPawnOf(PlayerState);
        ZorvProjectileSystem::OnThrowAbilityActivated(PlayerState, Pawn, *Handle);
        ZorvC4System::TryDetonate(PlayerState, Pawn, *Handle);
        ZorvRiftSystem::OnItemActivated(PlayerState, Pawn, *Handle);
        ZorvShadowForms::OnItemActivated(PlayerState, Pawn, *Handle, Key);
        if (Key != nullptr) ZorvGadgetSystem::OnAbilityActivated(PlayerState, *Spec, *Key);
        ZorvPropPossession::OnAbilityActivated(PlayerState, *Spec);
        ZorvOnlookerMontages::PlayActivationMontage(Pawn, *Spec);
        ZorvShots::SpendAmmoForShot(PlayerState, *Spec);
    }
    Confirm(Receiver, *Owner.Component, *Spec, Key);
}

void ServerTryActivateAbilityWithEventData(AActor& Receiver, std::optional<int32_t> AbilityToActivate, bool,
                                           const FPredictionKey* PredictionKey,
                                           const FGameplayEventDataParam* TriggerEventData)
{
    const FAbilityOwner Owner = ZorvAbilityCommands::AbilitiesOf(&Receiver);
    const std::optional<int32_t> Handle = AbilityToActivate;
    if (!Owner.bFound || !Handle) return;
    FGameplayAbilitySpec* Spec = FindActivatableSpec(*Owner.Component, *Handle);
    const FGameplayEventDataParam* EventData = TriggerEventData;
    const std::optional<std::string_view> EventTag = EventData != nullptr ? EventData->EventTag : std::nullopt;
    const FPredictionKey* Key = PredictionKey;
    if (Log::WantsPeerLine())
    {
        std::string Line = fmt::format(
            "NativeRpcHandlers: ServerTryActivateAbilityWithEventData on {} Handle={} ({}) PredictionKey=[{}] "
            "EventTag={}",
            Receiver.Name.ToString(), *Handle,
            Spec != nullptr && Spec->Ability != nullptr ? Spec->Ability->Name.ToString() : "unknown spec",
            KeyText(Key), EventTag ? std::string(*EventTag) : "(none)");
        if (EventData != nullptr && EventData->InstigatorTags && !EventData->InstigatorTags->empty())
        {
            Line += " InstigatorTags=[";
            for (size_t Index = 0; Index < EventData->InstigatorTags->size(); ++Index)
            {
                if (Index != 0) Line += ", ";
                Line += (*EventData->InstigatorTags)[Index].value_or("");
            }
            Line += "]";
        }
        Log::Line(Line);
    }
    if (Spec == nullptr) return;
    Spec->ActivationPredictionKey = Key != nullptr ? *Key : FPredictionKey{};
    if (IsExactly<APlayerState>(&Receiver))
    {
        auto& PlayerState = static_cast<APlayerState&>(Receiver);
        ZorvProjectileSystem::OnClientActivatedWithEventData(PlayerState, *Spec, Key);
        ZorvGadgetSystem::OnAbilityEvent(PlayerState, *Spec, EventTag, Key);
        ZorvPropPossession::OnAbilityActivated(PlayerState, *Spec);
        ZorvSurfaceEffects::OnSurfaceChange(PlayerState, *Spec,
                                            EventData != nullptr && EventData->InstigatorTags
                                                ? &*EventData->InstigatorTags
                                                : nullptr);
    }
    if (!Receiver.WorldOptions()[AbilitySettings::AbilityEventConfirm]) return;
    Confirm(Receiver, *Owner.Component, *Spec, Key);
}

void ServerSetPlaced(AActor& Receiver, std::optional<bool> NewPlaced, std::optional<float> PlacedYawOffset)
{
    if (Log::WantsPeerLine())
        Log::Line(fmt::format("NativeRpcHandlers: ServerSetPlaced on {} placed={} yaw={}", Receiver.Name.ToString(),
                              AbilityArgText(NewPlaced), AbilityArgText(PlacedYawOffset)));
}

void ServerCancelAbility(AActor& Receiver, std::optional<int32_t> AbilityToCancel)
{
    ZorvAbilityCommands::OnAbilityEndReported(Receiver, AbilityToCancel, "ServerCancelAbility");
}

void ServerEndAbility(AActor& Receiver, std::optional<int32_t> AbilityToEnd)
{
    ZorvAbilityCommands::OnAbilityEndReported(Receiver, AbilityToEnd, "ServerEndAbility");
}

} // namespace

void ZorvAbilityCommands::OnAbilityEndReported(AActor& Actor, std::optional<int32_t> Handle, std::string_view RpcName)
{
    if (!Handle) return;
    const std::string Reason = "the client sent " + std::string(RpcName);
    if (IsExactly<AZorvMechVehicle>(&Actor))
    {
        auto& Mech = static_cast<AZorvMechVehicle&>(Actor);
        if (*Handle >= 0 && ZorvEmoteSystem::MechEmoteHandle(Mech) == Handle) ZorvEmoteSystem::StopMechEmote(Mech, Reason);
        return;
    }
    if (!IsExactly<APlayerState>(&Actor) || !IsExactly<APlayerController>(Actor.Owner.Get())) return;
    auto& PlayerState = static_cast<APlayerState&>(Actor);
    auto& Controller = static_cast<APlayerController&>(*Actor.Owner.Get());
    if (NetDebugLog::VerboseEnabled())
        Log::FormatFromPeer("NativeRpcHandlers: {} on {} Handle={}", RpcName, Actor.Name.ToString(), *Handle);
    const bool bCancel = RpcName == "ServerCancelAbility";
    ZorvEmoteSystem::OnAbilityEnded(Controller, *Handle, Reason);
    if (APawn* Pawn = Controller.Pawn.Get()) ZorvOnlookerMontages::StopAbilityMontageForOnlookers(*Pawn, *Handle, bCancel);
    if (bCancel) ZorvSnowmanDisguise::Cancel(PlayerState, *Handle);
    ZorvConsumableSystem::OnAbilityEnded(&PlayerState, *Handle, bCancel);
    if (RpcName == "ServerEndAbility") ZorvReloadSystem::OnClientEnded(PlayerState, *Handle);
    ZorvProjectileSystem::OnAbilityEnded(PlayerState, *Handle);
    ZorvRiftSystem::OnAbilityEnded(PlayerState, *Handle);
    ZorvShadowForms::OnAbilityEnded(PlayerState, *Handle, bCancel);
    ZorvPropPossession::OnAbilityEnded(PlayerState, *Handle);
}

namespace
{

void ServerSetReplicatedTargetData(AActor& Receiver, std::optional<int32_t> AbilityHandle, const FPredictionKey*,
                                   const FGameplayAbilityTargetDataHandle* ReplicatedTargetDataHandle,
                                   std::optional<std::string_view>, const FPredictionKey* CurrentPredictionKey)
{
    const std::optional<int32_t> Handle = AbilityHandle;
    ZorvSnowmanDisguise::OnTargetData(Receiver, Handle, CurrentPredictionKey);
    ZorvOnlookerMontages::PlayReleaseMontage(Receiver, Handle);
    if (ZorvThrowConsumables::TryThrow(Receiver, Handle)) return;
    ZorvShots::OnShotReported(Receiver, Handle, ReplicatedTargetDataHandle, "ServerSetReplicatedTargetData", nullptr);
}

void ServerAbilityRPCBatch(AActor& Receiver, const FServerAbilityRPCBatch* BatchInfo)
{
    const FServerAbilityRPCBatch* Batch = BatchInfo;
    if (Batch == nullptr)
    {
        Log::LineFromPeer(
            "NativeRpcHandlers: ServerAbilityRPCBatch arrived with its send bit clear - no batch to act on");
        return;
    }
    if (Log::WantsPeerLine())
        Log::Line(fmt::format("NativeRpcHandlers: ServerAbilityRPCBatch on {} {}", Receiver.Name.ToString(),
                              Batch->ToString()));
    ZorvShots::OnShotReported(Receiver, Batch->Handle, &Batch->TargetData, "ServerAbilityRPCBatch",
                              &Batch->PredictionKey);
}

void SpawnServerProjectileInvoluntary(AActor& Receiver, std::optional<FVector> ThrowLocation,
                                      std::optional<FRotator> ThrowDirection, bool, bool)
{
    const FVector Location = ThrowLocation.value_or(FVector{});
    const FRotator Direction = ThrowDirection.value_or(FRotator{});
    APawn* Pawn = ProjectileShooterOf(Receiver);
    Log::FormatFromPeer("NativeRpcHandlers: Spawn Server Projectile Involuntary at {} direction {}",
                        Location.ToString(), Direction.ToString());
    ZorvProjectileSystem::SpawnFor(Pawn, Location, Direction, true);
}

void Server_SpawnProjectile(AActor& Receiver, std::optional<FVector> ThrowLocation,
                            std::optional<FRotator> ThrowDirection)
{
    const FVector Location = ThrowLocation.value_or(FVector{});
    const FRotator Direction = ThrowDirection.value_or(FRotator{});
    APawn* Pawn = ProjectileShooterOf(Receiver);
    if (Log::WantsPeerLine())
        Log::Line(fmt::format("NativeRpcHandlers: Server_SpawnProjectile at {} direction {}{}", Location.ToString(),
                              Direction.ToString(),
                              Pawn != nullptr ? fmt::format(" from pawn '{}' at {}", Pawn->Name.ToString(),
                                                            Pawn->Location.ToString())
                                              : std::string(" (no pawn resolved)")));
    if (!ZorvProjectileSystem::TryRethrow(Pawn, Location, Direction))
        ZorvProjectileSystem::SpawnFor(Pawn, Location, Direction, false);
}

using K = ERpcParamKind;
constexpr FRpcParamDef ServerTryActivateAbilityParams[] = {RpcParam("AbilityToActivate", K::Int32),
                                              RpcParam("InputPressed", K::Bool),
                                              RpcParam("PredictionKey", K::PredictionKey)};
constexpr FRpcParamDef ServerTryActivateAbilityWithEventDataParams[] = {
    RpcParam("AbilityToActivate", K::Int32), RpcParam("InputPressed", K::Bool),
    RpcParam("PredictionKey", K::PredictionKey), RpcParam("TriggerEventData", K::GameplayEventData)};
constexpr FRpcParamDef ServerSetPlacedParams[] = {RpcParam("NewPlaced", K::Bool), RpcParam("PlacedYawOffset", K::Float)};
constexpr FRpcParamDef ServerCancelAbilityParams[] = {RpcParam("AbilityToCancel", K::Int32)};
constexpr FRpcParamDef ServerEndAbilityParams[] = {RpcParam("AbilityToEnd", K::Int32)};
constexpr FRpcParamDef OptionalTail(FRpcParamDef Param)
{
    Param.Optional = true;
    return Param;
}
constexpr FRpcParamDef ServerSetReplicatedTargetDataParams[] = {
    RpcParam("AbilityHandle", K::Int32), RpcParam("AbilityOriginalPredictionKey", K::PredictionKey),
    RpcParam("ReplicatedTargetDataHandle", K::TargetDataHandle),
    OptionalTail(RpcParam("ApplicationTag", K::GameplayEventTag)),
    OptionalTail(RpcParam("CurrentPredictionKey", K::PredictionKey))};
constexpr FRpcParamDef ServerAbilityRPCBatchParams[] = {RpcParam("BatchInfo", K::AbilityRpcBatch)};
// The two projectile requests of a thrown ability, shared lists.
constexpr FRpcParamDef ServerSpawnProjectileParams[] = {RpcParam("Location", K::Vector),
                                                        RpcParam("Direction", K::Rotator)};
constexpr FRpcParamDef SpawnServerProjectileInvoluntaryParams[] = {
    RpcParam("Location", K::Vector), RpcParam("Direction", K::Rotator), RpcParam("bAllowSpawnWhenDead", K::Bool),
    RpcParam("bAllowSpawnWhenDBNO", K::Bool)};

using RpcTables::AbilitySystemComponentRpcs;
using RpcTables::ThrownAbilityRpcs;

constexpr FServerRpcRow AbilityCommandRows[] = {
    ServerRpcRow<ServerTryActivateAbilityParams, &ServerTryActivateAbility>(AbilitySystemComponentRpcs, "ServerTryActivateAbility"),
    ServerRpcRow<ServerTryActivateAbilityWithEventDataParams, &ServerTryActivateAbilityWithEventData>(
        AbilitySystemComponentRpcs, "ServerTryActivateAbilityWithEventData"),
    ServerRpcRow<ServerSetPlacedParams, &ServerSetPlaced>(AbilitySystemComponentRpcs, "ServerSetPlaced"),
    ServerRpcRow<ServerCancelAbilityParams, &ServerCancelAbility>(AbilitySystemComponentRpcs, "ServerCancelAbility"),
    ServerRpcRow<ServerEndAbilityParams, &ServerEndAbility>(AbilitySystemComponentRpcs, "ServerEndAbility"),
    ServerRpcRow<ServerSetReplicatedTargetDataParams, &ServerSetReplicatedTargetData>(AbilitySystemComponentRpcs,
                                                                   "ServerSetReplicatedTargetData"),
    ServerRpcRow<ServerAbilityRPCBatchParams, &ServerAbilityRPCBatch>(AbilitySystemComponentRpcs, "ServerAbilityRPCBatch",
                                                             {.CheckConsumed = true}),
    ServerRpcRow<SpawnServerProjectileInvoluntaryParams, &SpawnServerProjectileInvoluntary>(
        ThrownAbilityRpcs, "Spawn Server Projectile Involuntary", {.CheckConsumed = true}),
    ServerRpcRow<ServerSpawnProjectileParams, &Server_SpawnProjectile>(ThrownAbilityRpcs, "Server_SpawnProjectile",
                                                                       {.CheckConsumed = true}),
};
const FServerRpcRegistrar AbilityCommands{AbilityCommandRows};

} // namespace

} // namespace vorel
