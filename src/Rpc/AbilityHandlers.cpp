// The ability-system RPCs of a client: activations (routed to the systems
// that serve them, then confirmed), ends and cancels, target data and the
// thrown-projectile requests. The handlers run no ability themselves.

#include "Abilities/ConsumableSystem.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/Log.h"
#include "Core/NetDebugLog.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Cosmetics/EmoteTicks.h"
#include "Game/Gadgets/GadgetSystem.h"
#include "Game/Gadgets/GadgetTicks.h"
#include "Game/Vehicles/MechSystem.h"
#include "Game/Vehicles/VehicleTicks.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "Game/Weapons/ReloadSystem.h"
#include "Game/Weapons/WeaponTicks.h"
#include "Game/Weapons/ThrowConsumables.h"
#include "Game/Weapons/ProjectileSystem.h"
#include "Game/Zones/ZoneTicks.h"
#include "Net/IpNetDriver.h"
#include "Rpc/HandlerFacts.h"
#include "Rpc/NativeRpcHandlers.h"
#include "Rpc/ShotSettings.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <fmt/format.h>

namespace vorel
{

using namespace HandlerFacts;

namespace
{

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

FGameplayAbilitySpec* FindSpec(UZorvAbilitySystemComponent& Component, int32_t Handle)
{
    for (FGameplayAbilitySpec& Spec : Component.ActivatableAbilities.Items)
        if (Spec.Handle == Handle) return &Spec;
    return nullptr;
}

// The thrown-projectile RPCs take a location and a direction; a present
// argument of another type is a decoding fault, which ends the handler.
bool ReadThrow(const FRpcArgs& Args, FVector& Location, FRotator& Direction)
{
    const auto Read = [&](size_t Index, auto& Out) {
        using T = std::decay_t<decltype(Out)>;
        if (Index >= Args.size() || std::holds_alternative<std::monostate>(Args[Index])) return true;
        const T* Value = Args.Get<T>(Index);
        if (Value == nullptr) return false;
        Out = *Value;
        return true;
    };
    return Read(0, Location) && Read(1, Direction);
}

APawn* ProjectileShooterOf(AActor& Receiver)
{
    if (!IsExactly<APlayerState>(&Receiver)) return nullptr;
    return ThrowerPawnOf(static_cast<APlayerState&>(Receiver));
}

} // namespace

NativeRpcHandlers::FAbilityOwner NativeRpcHandlers::AbilitiesOf(AActor* Actor)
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

void NativeRpcHandlers::ServerTryActivateAbility(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    if (Log::WantsPeerLine())
        Log::Line(fmt::format("NativeRpcHandlers: ServerTryActivateAbility on {} Handle={} InputPressed={} "
                              "PredictionKey=[{}]",
                              Receiver.Name.ToString(), ArgText(Args, 0), ArgText(Args, 1), ArgText(Args, 2)));
    const FAbilityOwner Owner = AbilitiesOf(&Receiver);
    const std::optional<int32_t> Handle = HandleArg(Args, 0);
    if (!Owner.bFound || !Handle) return;
    FGameplayAbilitySpec* Spec = FindSpec(*Owner.Component, *Handle);
    if (Spec == nullptr)
    {
        Log::FormatFromPeer("NativeRpcHandlers: ServerTryActivateAbility for unknown spec handle {}, ignoring", *Handle);
        return;
    }
    const FPredictionKey* Key = Args.Get<FPredictionKey>(2);
    if (IsExactly<AZorvMechVehicle>(&Receiver))
    {
        ZorvMechSystem::OnAbilityActivated(static_cast<AZorvMechVehicle&>(Receiver), *Spec);
    }
    else if (IsExactly<APlayerState>(&Receiver))
    {
        auto& PlayerState = static_cast<APlayerState&>(Receiver);
        TryReloadForSpec(PlayerState, *Handle, Key);
        if (!ZorvSnowmanDisguise::TryBegin(PlayerState, *Spec, Key))
            ZorvConsumableSystem::TryUse(&PlayerState, *Spec, Key);
        APawn* Pawn = ThrowerPawnOf(PlayerState);
        ZorvProjectileSystem::OnThrowAbilityActivated(PlayerState, Pawn, *Handle);
        ZorvC4System::TryDetonate(PlayerState, Pawn, *Handle);
        ZorvRiftSystem::OnItemActivated(PlayerState, Pawn, *Handle);
        ZorvShadowForms::OnItemActivated(PlayerState, Pawn, *Handle, Key);
        if (Key != nullptr) ZorvGadgetSystem::OnAbilityActivated(PlayerState, *Spec, *Key);
        ZorvPropPossession::OnAbilityActivated(PlayerState, *Spec);
        PlayActivationMontage(Pawn, *Spec);
        SpendAmmoForShot(PlayerState, *Spec);
    }
    Confirm(Receiver, *Owner.Component, *Spec, Key);
}

void NativeRpcHandlers::ServerTryActivateAbilityWithEventData(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    const FAbilityOwner Owner = AbilitiesOf(&Receiver);
    const std::optional<int32_t> Handle = HandleArg(Args, 0);
    if (!Owner.bFound || !Handle) return;
    FGameplayAbilitySpec* Spec = FindSpec(*Owner.Component, *Handle);
    const FGameplayEventDataParam* EventData = Args.Get<FGameplayEventDataParam>(3);
    const std::optional<std::string_view> EventTag = EventData != nullptr ? EventData->EventTag : std::nullopt;
    const FPredictionKey* Key = Args.Get<FPredictionKey>(2);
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
    if (!Receiver.WorldOptions()[ShotSettings::AbilityEventConfirm]) return;
    Confirm(Receiver, *Owner.Component, *Spec, Key);
}

void NativeRpcHandlers::ServerSetPlaced(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    if (Log::WantsPeerLine())
        Log::Line(fmt::format("NativeRpcHandlers: ServerSetPlaced on {} placed={} yaw={}", Receiver.Name.ToString(),
                              ArgText(Args, 0), ArgText(Args, 1)));
}

void NativeRpcHandlers::ServerCancelAbility(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    OnAbilityEndReported(Receiver, HandleArg(Args, 0), "ServerCancelAbility");
}

void NativeRpcHandlers::ServerEndAbility(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    OnAbilityEndReported(Receiver, HandleArg(Args, 0), "ServerEndAbility");
}

void NativeRpcHandlers::OnAbilityEndReported(AActor& Actor, FHandleArg Handle, std::string_view RpcName)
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
    if (APawn* Pawn = Controller.Pawn.Get()) StopAbilityMontageForOnlookers(*Pawn, *Handle, bCancel);
    if (bCancel) ZorvSnowmanDisguise::Cancel(PlayerState, *Handle);
    ZorvConsumableSystem::OnAbilityEnded(&PlayerState, *Handle, bCancel);
    if (RpcName == "ServerEndAbility") ZorvReloadSystem::OnClientEnded(PlayerState, *Handle);
    ZorvProjectileSystem::OnAbilityEnded(PlayerState, *Handle);
    ZorvRiftSystem::OnAbilityEnded(PlayerState, *Handle);
    ZorvShadowForms::OnAbilityEnded(PlayerState, *Handle, bCancel);
    ZorvPropPossession::OnAbilityEnded(PlayerState, *Handle);
}

void NativeRpcHandlers::ServerSetReplicatedTargetData(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    const std::optional<int32_t> Handle = HandleArg(Args, 0);
    const FPredictionKey* Key = Args.Get<FPredictionKey>(4);
    ZorvSnowmanDisguise::OnTargetData(Receiver, Handle, Key);
    PlayReleaseMontage(Receiver, Handle);
    if (ZorvThrowConsumables::TryThrow(Receiver, Handle)) return;
    OnShotReported(Receiver, Handle, Args.Get<FGameplayAbilityTargetDataHandle>(2), "ServerSetReplicatedTargetData",
                   nullptr);
}

void NativeRpcHandlers::ServerAbilityRPCBatch(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    const FServerAbilityRPCBatch* Batch = Args.Get<FServerAbilityRPCBatch>(0);
    if (Batch == nullptr)
    {
        Log::LineFromPeer(
            "NativeRpcHandlers: ServerAbilityRPCBatch arrived with its send bit clear - no batch to act on");
        return;
    }
    if (Log::WantsPeerLine())
        Log::Line(fmt::format("NativeRpcHandlers: ServerAbilityRPCBatch on {} {}", Receiver.Name.ToString(),
                              Batch->ToString()));
    OnShotReported(Receiver, Batch->Handle, &Batch->TargetData, "ServerAbilityRPCBatch", &Batch->PredictionKey);
}

void NativeRpcHandlers::SpawnServerProjectileInvoluntary(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    FVector Location;
    FRotator Direction;
    if (!ReadThrow(Args, Location, Direction)) return;
    APawn* Pawn = ProjectileShooterOf(Receiver);
    Log::FormatFromPeer("NativeRpcHandlers: Spawn Server Projectile Involuntary at {} direction {}",
                        Location.ToString(), Direction.ToString());
    ZorvProjectileSystem::SpawnFor(Pawn, Location, Direction, true);
}

void NativeRpcHandlers::Server_SpawnProjectile(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    FVector Location;
    FRotator Direction;
    if (!ReadThrow(Args, Location, Direction)) return;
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

} // namespace vorel
