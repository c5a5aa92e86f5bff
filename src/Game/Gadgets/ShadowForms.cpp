#include "Game/Gadgets/ShadowForms.h"

#include "Abilities/GameplayAbilitySpec.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Abilities/ZorvAttributeSet.h"
#include "Core/AssetRegistry.h"
#include "Core/Log.h"
#include "Core/TransparentStringHash.h"
#include "Game/Gadgets/GadgetClients.h"
#include "Game/Gadgets/GadgetWearer.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvWeapon.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <typeinfo>

namespace vorel
{

namespace
{

constexpr std::string_view FormsMist = "/Game/Orvane/Items/ForagedItems/SpookyMist/";
constexpr std::string_view FormsSmoke = "/Game/Orvane/Items/Consumables/SmokeBomb_Orvane/";

std::string FormsPath(std::string_view Folder, std::string_view Name) { return std::string(Folder) + std::string(Name); }

const std::string& FormsExitPath()
{
    static const std::string Path = FormsPath(FormsMist, "GA_Exit_SpookyMist.Default__GA_Exit_SpookyMist_C");
    return Path;
}
const std::string& FormsForcedExitPath()
{
    static const std::string Path =
        FormsPath(FormsMist, "GA_SpookyMist_ForcedExit.Default__GA_SpookyMist_ForcedExit_C");
    return Path;
}

// The parts worn in a form, by slot; slot 1 takes the form's body.
constexpr std::array<std::string_view, 6> FormsBlankParts = {
    "/Game/Characters/CharacterParts/Common/CP_Head_Med_Empty.CP_Head_Med_Empty",
    "",
    "/Game/Characters/CharacterParts/Hats/Empty_Hat.Empty_Hat",
    "/Game/Characters/CharacterParts/Common/CP_Backpack_Med_Empty.CP_Backpack_Med_Empty",
    "/Game/Characters/CharacterParts/Charms/NoCharm.NoCharm",
    "/Game/Characters/CharacterParts/FaceAccessories/NoFaceAccessory.NoFaceAccessory",
};
constexpr std::string_view FormsFootsteps =
    "/Game/Orvane/Sounds/Character/Footsteps/GhostRocksFootstepBankOrvane.GhostRocksFootstepBankOrvane";
constexpr std::string_view FormsLoopingCueEffect =
    "/Game/Orvane/Items/ForagedItems/SpookyMist/GE_SpookyMist_GC_LoopingOnPlayer.Default__GE_SpookyMist_GC_LoopingOnPlayer_C";
constexpr std::array<float, 4> FormsBombMagnitudes = {515.0f, 515.0f, 685.0f, 1.0f};
constexpr std::array<float, 5> FormsStoneMagnitudes = {1.5f, 1.3f, 0.1f, 0.1f, 0.3f};

// The stone's ghost form ends by itself this long after it starts or after
// the client's passive re-arms it, when the client sends no exit.
constexpr float FormsStoneLifetime = 45.0f;
constexpr float FormsStoneGrace = 3.0f;
constexpr float FormsGhostModeDelay = 0.5f;
constexpr float FormsExitDelay = 0.8f;
constexpr float FormsForcedExitDelay = 0.2f;

bool FormsPathIs(const UObject* ItemDefinition, std::string_view Path)
{
    const std::optional<std::string_view> Own = UAssetRegistry::PathOf(ItemDefinition);
    return Own && FCaseFoldEqual{}(*Own, Path);
}

float FormsDeadline(float Now) { return (Now + FormsStoneLifetime) + FormsStoneGrace; }

} // namespace

std::string ZorvShadowForms::FForm::ToString() const
{
    std::string AbilityText;
    for (size_t Index = 0; Index < Abilities.size(); ++Index)
        AbilityText += fmt::format("{}({}, {})", Index == 0 ? "" : ", ", Abilities[Index].first, Abilities[Index].second);
    return fmt::format("FForm {{ Name = {}, BodyPart = {}, Abilities = [{}], SpeedEffect = {}, TagEffects = [{}], "
                       "Spooky = {} }}",
                       Name, BodyPart, AbilityText, SpeedEffect, fmt::join(TagEffects, ", "), Spooky);
}

const ZorvShadowForms::FForm& ZorvShadowForms::ShadowBombForm()
{
    static const FForm Form{
        "Shadow Bomb",
        "/Game/Characters/CharacterParts/Male/Medium/Bodies/CP_Body_Shadow_Bomb.CP_Body_Shadow_Bomb",
        {{FormsPath(FormsMist, "GA_SpookyMist_EMPTYABILITY.Default__GA_SpookyMist_EMPTYABILITY_C"), false},
         {FormsPath(FormsSmoke, "GA_SmokeBombPassive_Orvane.Default__GA_SmokeBombPassive_Orvane_C"), false},
         {FormsPath(FormsSmoke, "GA_SmokeBombJump_Orvane.Default__GA_SmokeBombJump_Orvane_C"), true}},
        FormsPath(FormsSmoke, "GE_SmokeSpeed.Default__GE_SmokeSpeed_C"),
        {},
        false};
    return Form;
}

const ZorvShadowForms::FForm& ZorvShadowForms::ShadowStoneForm()
{
    static const FForm Form{
        "Shadow Stone",
        "/Game/Characters/CharacterParts/Male/Medium/Bodies/CP_Body_SpookyMist.CP_Body_SpookyMist",
        {{FormsPath(FormsMist, "GA_SpookyMist_EMPTYABILITY.Default__GA_SpookyMist_EMPTYABILITY_C"), false},
         {FormsPath(FormsMist, "GA_SpookyMist_PassiveSetup.Default__GA_SpookyMist_PassiveSetup_C"), false},
         {FormsPath(FormsMist, "GA_SpookyMist_Travel.Default__GA_SpookyMist_Travel_C"), false},
         {FormsExitPath(), false},
         {FormsForcedExitPath(), false}},
        FormsPath(FormsMist, "GE_SpookyMist_Speed.Default__GE_SpookyMist_Speed_C"),
        {FormsPath(FormsMist, "GE_SpookyMist_FallDamageImmune.Default__GE_SpookyMist_FallDamageImmune_C"),
         FormsPath(FormsMist, "GE_SpookyMist_Equipped.Default__GE_SpookyMist_Equipped_C")},
        true};
    return Form;
}

bool ZorvShadowForms::IsShadowForm(std::string_view ItemPath)
{
    return FCaseFoldEqual{}(ItemPath, ShadowStonePath) || FCaseFoldEqual{}(ItemPath, ShadowBombPath);
}

std::unique_ptr<ZorvShadowForms::FState> ZorvShadowForms::Apply(UWorld& World, APlayerController& Controller,
                                                                APlayerState& PlayerState, std::string_view ItemPath,
                                                                float Now)
{
    UZorvAbilitySystemComponent* Component = PlayerState.AbilitySystemComponent;
    APawn* Pawn = Controller.Pawn.Get();
    if (Component == nullptr || Pawn == nullptr) return nullptr;
    const bool bStone = FCaseFoldEqual{}(ItemPath, ShadowStonePath);
    const FForm& Form = bStone ? ShadowStoneForm() : ShadowBombForm();
    auto State = std::make_unique<FState>();
    State->Spooky = Form.Spooky;
    State->ItemPath = std::string(ItemPath);
    State->SavedPartFlags = PlayerState.CharacterData.WasPartReplicatedFlags;
    for (size_t Slot = 0; Slot < State->SavedParts.size(); ++Slot)
    {
        State->SavedParts[Slot] = PlayerState.CharacterData.Parts[Slot];
        PlayerState.CharacterData.Parts[Slot] =
            UAssetRegistry::GetOrCreate(Slot == 1 ? std::string_view(Form.BodyPart) : FormsBlankParts[Slot]);
        PlayerState.CharacterData.WasPartReplicatedFlags |= uint8_t(1u << Slot);
    }
    Pawn->FootstepBankOverride = UAssetRegistry::GetOrCreate(FormsFootsteps);
    Pawn->bFallDamageImmune = true;

    FActiveGameplayEffect& Speed =
        UZorvAbilitySystemComponent::AddDurationEffect(*Component, UAssetRegistry::GetOrCreate(Form.SpeedEffect), -1.0f, Now);
    const int32_t SpeedEffect = Speed.ReplicationId;
    if (bStone)
        Speed.Spec.Magnitudes.insert(Speed.Spec.Magnitudes.end(), FormsStoneMagnitudes.begin(), FormsStoneMagnitudes.end());
    else
        Speed.Spec.Magnitudes.insert(Speed.Spec.Magnitudes.end(), FormsBombMagnitudes.begin(), FormsBombMagnitudes.end());
    if (UZorvMovementSet* Movement = PlayerState.MovementSet)
    {
        State->SavedWalkSpeed = Movement->WalkSpeed;
        State->SavedRunSpeed = Movement->RunSpeed;
        State->SavedSprintSpeed = Movement->SprintSpeed;
        State->SavedBackwardSpeedMultiplier = Movement->BackwardSpeedMultiplier;
        State->SavedGravityZScale = Movement->GravityZScale;
        if (bStone)
        {
            Movement->SprintSpeed *= 1.5f;
            Movement->GravityZScale = 0.3f;
            Movement->bGravityZScaleChanged = true;
        }
        else
        {
            Movement->WalkSpeed = 515.0f;
            Movement->RunSpeed = 515.0f;
            Movement->SprintSpeed = 685.0f;
            Movement->BackwardSpeedMultiplier = 1.0f;
        }
    }
    if (UZorvAdvancedMovementSet* Advanced = PlayerState.AdvancedMovementSet; bStone && Advanced != nullptr)
    {
        State->SavedGroundFriction = Advanced->GroundFriction;
        State->SavedBrakingFrictionFactor = Advanced->BrakingFrictionFactor;
        Advanced->GroundFriction = 0.1f;
        Advanced->BrakingFrictionFactor *= 0.1f;
        Advanced->bInUse = true;
    }
    State->Effects.push_back(SpeedEffect);
    for (const std::string& Path : Form.TagEffects)
        State->Effects.push_back(
            UZorvAbilitySystemComponent::AddDurationEffect(*Component, UAssetRegistry::GetOrCreate(Path), -1.0f, Now)
                .ReplicationId);
    for (const auto& [Path, bInstantiate] : Form.Abilities)
    {
        const int32_t Handle =
            UZorvAbilitySystemComponent::GrantAbility(*Component, UAssetRegistry::GetOrCreate(Path), nullptr, -1,
                                                      bInstantiate)
                .Handle;
        State->GrantedAbilities.push_back(Handle);
        if (Path.find("GA_SpookyMist_PassiveSetup") != std::string::npos) State->PassiveSetupHandle = Handle;
        if (Path == FormsExitPath()) State->ExitHandle = Handle;
        if (Path == FormsForcedExitPath()) State->ForcedExitHandle = Handle;
    }
    if (bStone)
    {
        State->GhostModeAt = Now + FormsGhostModeDelay;
        State->EndsAt = FormsDeadline(Now);
    }
    GadgetClients::FlushActor(World, PlayerState);
    Log::Format("ZorvShadowForms: {} took the {} form", PlayerState.Name.ToString(), Form.Name);
    return State;
}

void ZorvShadowForms::OnAbilityEvent(APlayerState& PlayerState, FState& State, const FGameplayAbilitySpec& Spec,
                                     std::optional<std::string_view>, const FPredictionKey& Key, float Now)
{
    UZorvAbilitySystemComponent* Component = PlayerState.AbilitySystemComponent;
    if (!State.Spooky || Component == nullptr) return;
    if (Spec.Handle == State.PassiveSetupHandle)
    {
        if (!State.Exiting) State.EndsAt = FormsDeadline(Now);
        if (!State.LoopingEffect)
        {
            FActiveGameplayEffect& Looping = UZorvAbilitySystemComponent::AddDurationEffect(
                *Component, UAssetRegistry::GetOrCreate(FormsLoopingCueEffect), std::max(State.EndsAt - Now, 1.0f), Now);
            Looping.PredictionKey = GadgetClients::KeyForEffect(Key);
            State.LoopingEffect = Looping.ReplicationId;
        }
        return;
    }
    const bool bExit = Spec.Handle == State.ExitHandle;
    if ((!bExit && Spec.Handle != State.ForcedExitHandle) || State.Exiting) return;
    State.Exiting = true;
    State.EndsAt = Never;
    State.RemoveItemAt = Now + (bExit ? FormsExitDelay : FormsForcedExitDelay);
    Log::FormatFromPeer("ZorvShadowForms: {} is leaving the Shadow Stone form ({})", PlayerState.Name.ToString(),
                        bExit ? "timed out" : "by choice");
}

void ZorvShadowForms::Tick(APlayerController& Controller, APlayerState& PlayerState, FState& State, float Now)
{
    if (!State.Spooky) return;
    UWorld* World = PlayerState.GetWorld();
    if (Now >= State.GhostModeAt)
    {
        State.GhostModeAt = Never;
        Controller.GhostModeRepData.GhostModeItemDef = UAssetRegistry::GetOrCreate(State.ItemPath);
        Controller.GhostModeRepData.bInGhostMode = true;
        if (const AZorvInventory* Inventory = Controller.WorldInventory.Get())
        {
            const auto& Items = Inventory->Inventory.Items;
            const auto Found = std::find_if(Items.begin(), Items.end(), [&](const FZorvItemEntry& Entry) {
                return FormsPathIs(Entry.ItemDefinition, State.ItemPath);
            });
            if (Found != Items.end() && Controller.Pawn.Get() != nullptr && World != nullptr)
                GadgetWearer::EquipAndTell(*World, Controller, *Found);
        }
        if (World != nullptr) GadgetClients::FlushActor(*World, Controller);
        Log::Format("ZorvShadowForms: {} is in ghost mode", PlayerState.Name.ToString());
    }
    if (Now >= State.EndsAt)
    {
        State.EndsAt = Never;
        State.RemoveItemAt = Now;
        Log::Format("ZorvShadowForms: {}'s Shadow Stone - no exit event from the client, ending anyway",
                    PlayerState.Name.ToString());
    }
    if (Now >= State.RemoveItemAt)
    {
        State.RemoveItemAt = Never;
        AZorvInventory* Inventory = Controller.WorldInventory.Get();
        if (Inventory == nullptr) return;
        std::vector<FZorvItemEntry>& Items = Inventory->Inventory.Items;
        APawn* Pawn = Controller.Pawn.Get();
        for (size_t Index = Items.size(); Index-- > 0;)
        {
            if (!FormsPathIs(Items[Index].ItemDefinition, State.ItemPath)) continue;
            if (Pawn != nullptr)
                if (const AZorvWeapon* Weapon = Pawn->CurrentWeapon.Get();
                    Weapon != nullptr && Weapon->ItemEntryGuid == Items[Index].ItemGuid)
                    Pawn->UnequipCurrentWeapon();
            Items.erase(Items.begin() + std::ptrdiff_t(Index));
            Inventory->Inventory.MarkArrayDirty();
        }
        Log::Format("ZorvShadowForms: {}'s Shadow Stone ran out", PlayerState.Name.ToString());
    }
}

void ZorvShadowForms::Remove(APlayerController* Controller, APlayerState& PlayerState, FState& State)
{
    UZorvAbilitySystemComponent* Component = PlayerState.AbilitySystemComponent;
    if (Component != nullptr)
    {
        for (const int32_t Handle : State.GrantedAbilities) UZorvAbilitySystemComponent::ClearAbility(*Component, Handle);
        for (const int32_t Effect : State.Effects) UZorvAbilitySystemComponent::RemoveActiveGameplayEffect(*Component, Effect);
    }
    GadgetWearer::PutPartsBack(PlayerState, State.SavedParts, State.SavedPartFlags);
    if (APawn* Pawn = Controller != nullptr ? Controller->Pawn.Get() : nullptr)
    {
        Pawn->FootstepBankOverride = nullptr;
        Pawn->bFallDamageImmune = false;
    }
    UWorld* World = PlayerState.GetWorld();
    if (State.Spooky)
    {
        if (State.LoopingEffect && Component != nullptr)
            UZorvAbilitySystemComponent::RemoveActiveGameplayEffect(*Component, *State.LoopingEffect);
        if (Controller != nullptr)
        {
            Controller->GhostModeRepData.bInGhostMode = false;
            Controller->GhostModeRepData.GhostModeItemDef = nullptr;
            if (UWorld* ControllerWorld = Controller->GetWorld()) GadgetClients::FlushActor(*ControllerWorld, *Controller);
        }
    }
    if (UZorvMovementSet* Movement = PlayerState.MovementSet)
    {
        // The values from before the form, whatever a speed modifier wrote meanwhile.
        Movement->WalkSpeed = State.SavedWalkSpeed;
        Movement->RunSpeed = State.SavedRunSpeed;
        Movement->SprintSpeed = State.SavedSprintSpeed;
        Movement->BackwardSpeedMultiplier = State.SavedBackwardSpeedMultiplier;
        Movement->GravityZScale = State.SavedGravityZScale;
    }
    if (UZorvAdvancedMovementSet* Advanced = PlayerState.AdvancedMovementSet; State.Spooky && Advanced != nullptr)
    {
        Advanced->GroundFriction = State.SavedGroundFriction;
        Advanced->BrakingFrictionFactor = State.SavedBrakingFrictionFactor;
        Advanced->bInUse = true;
    }
    if (World != nullptr) GadgetClients::FlushActor(*World, PlayerState);
    Log::Format("ZorvShadowForms: {} left the {} form", PlayerState.Name.ToString(),
                State.Spooky ? "Shadow Stone" : "Shadow Bomb");
}

bool ZorvShadowForms::HasStone(const APlayerController& Controller)
{
    const AZorvInventory* Inventory = Controller.WorldInventory.Get();
    if (Inventory == nullptr) return false;
    return std::any_of(Inventory->Inventory.Items.begin(), Inventory->Inventory.Items.end(),
                       [](const FZorvItemEntry& Entry) { return FormsPathIs(Entry.ItemDefinition, ShadowStonePath); });
}

void ZorvShadowForms::GiveStone(APlayerState& PlayerState)
{
    AActor* Owner = PlayerState.Owner.Get();
    if (Owner == nullptr || typeid(*Owner) != typeid(APlayerController)) return;
    auto& Controller = static_cast<APlayerController&>(*Owner);
    AZorvInventory* Inventory = Controller.WorldInventory.Get();
    if (Inventory == nullptr || HasStone(Controller)) return;
    UWorld* World = PlayerState.GetWorld();
    FZorvItemEntry Entry = World != nullptr ? FZorvItemEntry(World->Random) : FZorvItemEntry();
    Entry.ItemDefinition = UAssetRegistry::GetOrCreate(ShadowStonePath);
    Entry.Count = 1;
    Inventory->Inventory.Add(std::move(Entry));
    Log::Format("ZorvShadowForms: {} consumed a Shadow Stone", PlayerState.Name.ToString());
}

bool ZorvShadowForms::DestroysOnDrop(const UObject* ItemDefinition)
{
    const std::optional<std::string_view> Path = UAssetRegistry::PathOf(ItemDefinition);
    return Path && IsShadowForm(*Path);
}

} // namespace vorel
