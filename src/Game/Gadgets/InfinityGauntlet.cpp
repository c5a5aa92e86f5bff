// The gauntlet's apply and remove, its charge jump with the leap, and the
// montage and cue helpers its attacks share (GauntletAttacks.cpp).

#include "Game/Gadgets/InfinityGauntlet.h"

#include "Abilities/GameplayAbilityInstance.h"
#include "Abilities/GameplayAbilitySpec.h"
#include "Abilities/OnlookerMontages.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Abilities/ZorvAttributeSet.h"
#include "Abilities/ZorvHealthSet.h"
#include "Core/AssetRegistry.h"
#include "Core/Log.h"
#include "Core/TransparentStringHash.h"
#include "Game/Gadgets/GadgetClients.h"
#include "Game/Gadgets/GadgetSettings.h"
#include "Game/Gadgets/GadgetSystem.h"
#include "Game/Gadgets/GadgetWearer.h"
#include "Game/Items/ZorvInventory.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <typeinfo>

namespace vorel
{

namespace
{

constexpr std::string_view GauntletFolder = "/Game/Orvane/Items/Gameplay/BackPacks/VadovidPack/";

struct FGauntletAbility
{
    std::string_view Name;
    bool bInstanced;
};
constexpr std::array<FGauntletAbility, 8> GauntletAbilities = {{
    {"GA_VadovidPack_EMPTYABILITY.Default__GA_VadovidPack_EMPTYABILITY_C", false},
    {"GA_VadovidPack_PassiveSetup.Default__GA_VadovidPack_PassiveSetup_C", true},
    {"GA_VadovidPack_DashOrSmash.Default__GA_VadovidPack_DashOrSmash_C", true},
    {"GA_VadovidPack_Jump_NotMoving.Default__GA_VadovidPack_Jump_NotMoving_C", true},
    {"GA_VadovidPack_Punch.Default__GA_VadovidPack_Punch_C", false},
    {"GA_VadovidPack_LifeSteal.Default__GA_VadovidPack_LifeSteal_C", false},
    {"GA_VovezoPack_Vadovid_GemPickup_Passive.Default__GA_VovezoPack_Vadovid_GemPickup_Passive_C", false},
    {"GA_VovezoPack_GemPickupFX.Default__GA_VovezoPack_GemPickupFX_C", false},
}};
constexpr std::array<std::string_view, 5> GauntletEffects = {
    "GE_Vadovid_FallDamageImmune.Default__GE_Vadovid_FallDamageImmune_C",
    "GE_Vadovid_FloorTrapImmune.Default__GE_Vadovid_FloorTrapImmune_C",
    "GE_Vadovid_DisableCrouch.Default__GE_Vadovid_DisableCrouch_C",
    "GE_Vadovid_Equipped.Default__GE_Vadovid_Equipped_C",
    "GE_Vadovid_DisableDBNO.Default__GE_Vadovid_DisableDBNO_C",
};
constexpr std::array<std::string_view, 6> GauntletParts = {
    "/Game/Orvane/Heroes/Meshes/Heads/Dev_TestAsset_Head_M_XL.Dev_TestAsset_Head_M_XL",
    "/Game/Orvane/Heroes/Meshes/Bodies/Dev_TestAsset_Body_M_XL.Dev_TestAsset_Body_M_XL",
    "/Game/Characters/CharacterParts/Hats/Empty_Hat.Empty_Hat",
    "/Game/Characters/CharacterParts/Common/CP_Backpack_Med_Empty.CP_Backpack_Med_Empty",
    "/Game/Characters/CharacterParts/Charms/NoCharm.NoCharm",
    "/Game/Characters/CharacterParts/FaceAccessories/NoFaceAccessory.NoFaceAccessory",
};
constexpr std::string_view GauntletSpeedEffect = "GE_Vadovid_Speed.Default__GE_Vadovid_Speed_C";
// Walk, run, sprint, crouched run, crouched sprint, backward multiplier.
constexpr std::array<float, 6> GauntletSpeeds = {200.0f, 209.0f, 725.0f, 363.0f, 525.0f, 1.0f};
constexpr float GauntletHealth = 700.0f;
constexpr float GauntletShield = 300.0f;
constexpr std::string_view GauntletAnimation =
    "/Game/Characters/Player/Male/Male_Avg_Base/Gauntlet_Player_AnimBlueprint.Gauntlet_Player_AnimBlueprint_C";
constexpr std::string_view GauntletFootsteps =
    "/Game/Orvane/Sounds/Character/Footsteps/VadovidFootstepBankOrvane.VadovidFootstepBankOrvane";
constexpr float GauntletCapsuleHalfHeight = 105.0f;
constexpr std::string_view GauntletTrailsEffect = "GE_Vadovid_GC_Jump_Trails.Default__GE_Vadovid_GC_Jump_Trails_C";
constexpr std::string_view GauntletLeapCueSuper = "GameplayCue.Abilities.Vadovid.Jump.Super";
constexpr std::string_view GauntletLeapCueLiftoff = "GameplayCue.Abilities.Vadovid.Jump.Liftoff";
constexpr std::string_view GauntletJumpInstancePrefix = "GA_VadovidPack_Jump_NotMoving";
// A charge of this much or less does not leap; the leap is never sooner
// after the press than the earliest time.
constexpr float GauntletShortestCharge = 0.75f;
constexpr float GauntletEarliestLeap = 0.8f;
constexpr float GauntletFullCharge = 3.0f;
constexpr float GauntletTrailsAfterLanding = 0.5f;
// The client's field of the charge-jump instance that releases the charge.
constexpr uint32_t GauntletReleaseField = 1;

std::string GauntletPath(std::string_view Name) { return std::string(GauntletFolder) + std::string(Name); }

bool GauntletOnGround(const APawn& Pawn)
{
    return Pawn.LastClientMovementMode == APawn::MoveWalking || Pawn.LastClientMovementMode == APawn::MoveNavWalking;
}

} // namespace

std::unique_ptr<ZorvInfinityGauntlet::FState> ZorvInfinityGauntlet::Apply(UWorld& World, APlayerController& Controller,
                                                                          APlayerState& PlayerState,
                                                                          std::string_view ItemPath, float Now)
{
    UZorvAbilitySystemComponent* Component = PlayerState.AbilitySystemComponent;
    APawn* Pawn = Controller.Pawn.Get();
    if (Component == nullptr || Pawn == nullptr) return nullptr;
    auto State = std::make_unique<FState>();
    State->SavedPartFlags = PlayerState.CharacterData.WasPartReplicatedFlags;
    for (size_t Slot = 0; Slot < GauntletParts.size(); ++Slot)
    {
        State->SavedParts[Slot] = PlayerState.CharacterData.Parts[Slot];
        PlayerState.CharacterData.Parts[Slot] = UAssetRegistry::GetOrCreate(GauntletParts[Slot]);
        PlayerState.CharacterData.WasPartReplicatedFlags |= uint8_t(1u << Slot);
    }
    Pawn->AnimBPOverride = UAssetRegistry::GetOrCreate(GauntletAnimation);
    Pawn->FootstepBankOverride = UAssetRegistry::GetOrCreate(GauntletFootsteps);
    Pawn->CapsuleHalfHeightOrvane = GauntletCapsuleHalfHeight;
    Pawn->MeshHeightAdjustOrvane = -GauntletCapsuleHalfHeight;
    Pawn->bFallDamageImmune = true;
    if (UZorvMovementSet* Movement = PlayerState.MovementSet)
    {
        State->SavedWalkSpeed = Movement->WalkSpeed;
        State->SavedRunSpeed = Movement->RunSpeed;
        State->SavedSprintSpeed = Movement->SprintSpeed;
        State->SavedCrouchedRunSpeed = Movement->CrouchedRunSpeed;
        State->SavedCrouchedSprintSpeed = Movement->CrouchedSprintSpeed;
        State->SavedBackwardSpeedMultiplier = Movement->BackwardSpeedMultiplier;
        Movement->WalkSpeed = GauntletSpeeds[0];
        Movement->RunSpeed = GauntletSpeeds[1];
        Movement->SprintSpeed = GauntletSpeeds[2];
        Movement->CrouchedRunSpeed = GauntletSpeeds[3];
        Movement->CrouchedSprintSpeed = GauntletSpeeds[4];
        Movement->BackwardSpeedMultiplier = GauntletSpeeds[5];
    }
    using EAttribute = UZorvHealthSet::EAttribute;
    if (UZorvHealthSet* Health = PlayerState.HealthSet)
    {
        State->SavedMaxHealth = Health->MaxHealth;
        State->SavedMaxShield = Health->MaxShield;
        UZorvHealthSet::Set(*Health, EAttribute::MaxHealth, GauntletHealth);
        UZorvHealthSet::Set(*Health, EAttribute::Health, GauntletHealth);
        UZorvHealthSet::Set(*Health, EAttribute::MaxShield, GauntletShield);
        UZorvHealthSet::Set(*Health, EAttribute::Shield, GauntletShield);
    }
    FActiveGameplayEffect& Speed = UZorvAbilitySystemComponent::AddDurationEffect(
        *Component, UAssetRegistry::GetOrCreate(GauntletPath(GauntletSpeedEffect)), -1.0f, Now);
    Speed.Spec.Magnitudes.insert(Speed.Spec.Magnitudes.end(), GauntletSpeeds.begin(), GauntletSpeeds.end());
    State->Effects.push_back(Speed.ReplicationId);
    for (const std::string_view Effect : GauntletEffects)
        State->Effects.push_back(UZorvAbilitySystemComponent::AddDurationEffect(
                                     *Component, UAssetRegistry::GetOrCreate(GauntletPath(Effect)), -1.0f, Now)
                                     .ReplicationId);
    for (const FGauntletAbility& Ability : GauntletAbilities)
    {
        const int32_t Handle = UZorvAbilitySystemComponent::GrantAbility(
                                   *Component, UAssetRegistry::GetOrCreate(GauntletPath(Ability.Name)), nullptr, -1,
                                   Ability.bInstanced)
                                   .Handle;
        State->Handles.push_back(Handle);
        if (Ability.Name.find("GA_VadovidPack_Jump_NotMoving") != std::string_view::npos) State->JumpHandle = Handle;
        if (Ability.Name.find("GA_VadovidPack_Punch") != std::string_view::npos) State->PunchHandle = Handle;
        if (Ability.Name.find("GA_VadovidPack_DashOrSmash") != std::string_view::npos) State->DashOrSmashHandle = Handle;
    }
    if (const AZorvInventory* Inventory = Controller.WorldInventory.Get())
    {
        const auto& Items = Inventory->Inventory.Items;
        const auto Found = std::find_if(Items.begin(), Items.end(), [&](const FZorvItemEntry& Entry) {
            const std::optional<std::string_view> Path = UAssetRegistry::PathOf(Entry.ItemDefinition);
            return Path && FCaseFoldEqual{}(*Path, ItemPath);
        });
        if (Found != Items.end()) GadgetWearer::EquipAndTell(World, Controller, *Found);
    }
    const UZorvHealthSet* Health = PlayerState.HealthSet;
    Log::Format("ZorvInfinityGauntlet: {} wields the Vadivuzi Zizurado (health {}/{}, shield {}/{})",
                PlayerState.Name.ToString(), Health != nullptr ? Health->Health : 0.0f,
                Health != nullptr ? Health->MaxHealth : 0.0f, Health != nullptr ? Health->Shield : 0.0f,
                Health != nullptr ? Health->MaxShield : 0.0f);
    return State;
}

void ZorvInfinityGauntlet::Remove(APlayerController* Controller, APlayerState& PlayerState, FState& State)
{
    if (UZorvAbilitySystemComponent* Component = PlayerState.AbilitySystemComponent)
    {
        for (const int32_t Handle : State.Handles) UZorvAbilitySystemComponent::ClearAbility(*Component, Handle);
        for (const int32_t Effect : State.Effects) UZorvAbilitySystemComponent::RemoveActiveGameplayEffect(*Component, Effect);
        for (const std::optional<int32_t>& Effect : {State.TrailsEffect, State.BeamLoopEffect, State.LockInPlaceEffect})
            if (Effect) UZorvAbilitySystemComponent::RemoveActiveGameplayEffect(*Component, *Effect);
    }
    GadgetWearer::PutPartsBack(PlayerState, State.SavedParts, State.SavedPartFlags);
    if (APawn* Pawn = Controller != nullptr ? Controller->Pawn.Get() : nullptr)
    {
        Pawn->AnimBPOverride = nullptr;
        Pawn->FootstepBankOverride = nullptr;
        Pawn->CapsuleHalfHeightOrvane = 0.0f;
        Pawn->MeshHeightAdjustOrvane = 0.0f;
        Pawn->bFallDamageImmune = false;
    }
    if (UZorvMovementSet* Movement = PlayerState.MovementSet)
    {
        Movement->WalkSpeed = State.SavedWalkSpeed;
        Movement->RunSpeed = State.SavedRunSpeed;
        Movement->SprintSpeed = State.SavedSprintSpeed;
        Movement->CrouchedRunSpeed = State.SavedCrouchedRunSpeed;
        Movement->CrouchedSprintSpeed = State.SavedCrouchedSprintSpeed;
        Movement->BackwardSpeedMultiplier = State.SavedBackwardSpeedMultiplier;
    }
    GadgetWearer::RestorePools(PlayerState, State.SavedMaxHealth, State.SavedMaxShield);
    Log::Format("ZorvInfinityGauntlet: {} no longer wields the Vadivuzi Zizurado", PlayerState.Name.ToString());
}

void ZorvInfinityGauntlet::OnAbilityEvent(FState& State, const FGameplayAbilitySpec& Spec,
                                          std::optional<std::string_view> EventTag, const FPredictionKey& Key,
                                          APlayerController* Controller, float Now)
{
    if (Spec.Handle == State.PunchHandle)
    {
        if (Controller != nullptr) StartBeam(*Controller, State, Key, Now);
        return;
    }
    if (Spec.Handle == State.DashOrSmashHandle)
    {
        if (Controller != nullptr) StartDashOrSmash(*Controller, State, Now);
        return;
    }
    if (Spec.Handle != State.JumpHandle || EventTag != "Event.Jump.Pressed") return;
    if (APawn* Pawn = Controller != nullptr ? Controller->Pawn.Get() : nullptr)
    {
        const FVector& Velocity = Pawn->EstimatedVelocity;
        const bool bMoving = Velocity.X * Velocity.X + Velocity.Y * Velocity.Y > 2500.0f;
        ShowMontage(Pawn, bMoving ? "Zar_ChargeJump_InMotion_M" : "Zar_ChargeJump_M", MontageFolder);
    }
    State.ChargeStartedAt = Now;
    State.JumpKey = Key;
    State.LeapAt = NotSet;
    State.LeapedAt = NotSet;
}

bool ZorvInfinityGauntlet::OnAbilityRpc(UObject& SubObject, uint32_t FieldIndex)
{
    if (typeid(SubObject) != typeid(UGameplayAbilityInstance)) return false;
    if (!SubObject.Name.ToString().starts_with(GauntletJumpInstancePrefix)) return false;
    UObject* Outer = SubObject.Outer;
    if (Outer == nullptr || typeid(*Outer) != typeid(APlayerState)) return false;
    auto& PlayerState = static_cast<APlayerState&>(*Outer);
    const UWorld* World = PlayerState.GetWorld();
    if (World == nullptr) return false;
    FState* State = ZorvGadgetSystem::GauntletOf(PlayerState);
    if (State == nullptr) return false;
    if (FieldIndex != GauntletReleaseField || std::isnan(State->ChargeStartedAt) || !std::isnan(State->LeapAt))
        return true;
    const float Now = World->TimeSeconds;
    State->LeapAt = std::max(Now, State->ChargeStartedAt + GauntletEarliestLeap);
    Log::FormatFromPeer("ZorvInfinityGauntlet: {} released the charge jump after {:.2f}s", PlayerState.Name.ToString(),
                        Now - State->ChargeStartedAt);
    return true;
}

void ZorvInfinityGauntlet::Tick(APlayerController& Controller, APlayerState& PlayerState, FState& State, float Now)
{
    PrimeOnlookers(Controller, State);
    if (!std::isnan(State.LeapAt) && Now >= State.LeapAt)
    {
        State.LeapAt = NotSet;
        if (Leap(Controller, Now - State.ChargeStartedAt))
        {
            PlayCue(Controller, GauntletLeapCueSuper);
            PlayCue(Controller, GauntletLeapCueLiftoff);
            if (UZorvAbilitySystemComponent* Component = PlayerState.AbilitySystemComponent; Component != nullptr && !State.TrailsEffect)
                State.TrailsEffect = UZorvAbilitySystemComponent::AddDurationEffect(
                                         *Component, UAssetRegistry::GetOrCreate(GauntletPath(GauntletTrailsEffect)), -1.0f,
                                         Now)
                                         .ReplicationId;
            State.LeapedAt = Now;
        }
        StopMontage(Controller.Pawn.Get());
        EndJump(PlayerState, State);
    }
    TickBeam(Controller, PlayerState, State, Now);
    TickPunch(Controller, PlayerState, State, Now);
    TickSmash(Controller, PlayerState, State, Now);
    const APawn* Pawn = Controller.Pawn.Get();
    if (State.TrailsEffect && Now - State.LeapedAt > GauntletTrailsAfterLanding && Pawn != nullptr && GauntletOnGround(*Pawn))
    {
        if (PlayerState.AbilitySystemComponent != nullptr)
            UZorvAbilitySystemComponent::RemoveActiveGameplayEffect(*PlayerState.AbilitySystemComponent, *State.TrailsEffect);
        State.TrailsEffect.reset();
    }
}

float ZorvInfinityGauntlet::LeapSpeed(float ChargeSeconds)
{
    if (ChargeSeconds > GauntletFullCharge) return 4500.0f;
    return (std::clamp(ChargeSeconds / GauntletFullCharge, 0.0f, 1.0f) * 0.5f + 1.25f) * 1750.0f;
}

bool ZorvInfinityGauntlet::Leap(APlayerController& Controller, float ChargeSeconds)
{
    APawn* Pawn = Controller.Pawn.Get();
    if (Pawn == nullptr || ChargeSeconds <= GauntletShortestCharge) return false;
    const float Speed = LeapSpeed(ChargeSeconds);
    const FVector Velocity = Pawn->EstimatedVelocity;
    const float Running = std::clamp(std::sqrt(Velocity.X * Velocity.X + Velocity.Y * Velocity.Y) / 200.0f, 0.0f, 1.0f);
    const float PitchDegrees = 90.0f - 20.0f * Running;
    const float YawDegrees = Pawn->ViewRotation ? Pawn->ViewRotation->Yaw : 0.0f;
    const float Pitch = PitchDegrees * Pi / 180.0f;
    const float Yaw = YawDegrees * Pi / 180.0f;
    Pawn->RequestMovementModeCorrection(APawn::MoveFalling, std::nullopt);
    Pawn->CorrectionVelocity = FVector{std::cos(Pitch) * std::cos(Yaw) * Speed + Velocity.X,
                                       std::sin(Yaw) * std::cos(Pitch) * Speed + Velocity.Y,
                                       std::max(Velocity.Z, 0.0f) + std::sin(Pitch) * Speed};
    Log::Format("ZorvInfinityGauntlet: {} leaps after a {:.2f}s charge - speed {:.0f}, pitch {:.0f}",
                Pawn->Name.ToString(), ChargeSeconds, Speed, PitchDegrees);
    return true;
}

void ZorvInfinityGauntlet::EndJump(APlayerState& PlayerState, FState& State)
{
    State.ChargeStartedAt = NotSet;
    UZorvAbilitySystemComponent* Component = PlayerState.AbilitySystemComponent;
    UWorld* World = PlayerState.GetWorld();
    if (Component == nullptr || State.JumpHandle < 0 || World == nullptr || !World->NetDriver) return;
    World->NetDriver->SendClientEndAbility(PlayerState, *Component, State.JumpHandle, State.JumpKey);
}

void ZorvInfinityGauntlet::ShowMontage(APawn* Pawn, std::string_view Name, std::string_view Folder)
{
    if (Pawn == nullptr || !Pawn->WorldOptions()[GadgetSettings::GauntletOnlookerAnims]) return;
    ZorvOnlookerMontages::PlayAbilityMontage(*Pawn, std::string(Folder) + std::string(Name) + "." + std::string(Name), 0.1f);
    // The montage is the gauntlet's own: no ability's release may stop it.
    Pawn->PendingReleaseHandle = -1;
    Pawn->PendingReleaseMontage.reset();
}

void ZorvInfinityGauntlet::StopMontage(APawn* Pawn)
{
    if (Pawn == nullptr) return;
    const UObject* Montage = Pawn->RepAnimMontageInfo.AnimMontage;
    if (Montage != nullptr && Montage->Name.ToString().starts_with("Zar_ChargeJump")) Pawn->RepAnimMontageInfo.IsStopped = true;
}

void ZorvInfinityGauntlet::PlayCue(APlayerController& Controller, std::string_view CueTag)
{
    APawn* Pawn = Controller.Pawn.Get();
    UWorld* World = Pawn != nullptr ? Pawn->GetWorld() : nullptr;
    if (World == nullptr || !World->NetDriver) return;
    GadgetClients::SendCueExecuted(*World, *Pawn, CueTag);
}

} // namespace vorel
