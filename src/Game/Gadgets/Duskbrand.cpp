#include "Game/Gadgets/Duskbrand.h"

#include "Abilities/DamageSystem.h"
#include "Abilities/GameplayAbilitySpec.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Abilities/ZorvAttributeSet.h"
#include "Abilities/ZorvHealthSet.h"
#include "Core/AssetRegistry.h"
#include "Core/Log.h"
#include "Core/TransparentStringHash.h"
#include "Game/Gadgets/GadgetClients.h"
#include "Game/Gadgets/GadgetSettings.h"
#include "Game/Gadgets/GadgetWearer.h"
#include "Game/Items/DroppedPickups.h"
#include "Game/Items/ItemStacks.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvWeapon.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <string>

namespace vorel
{

namespace
{

constexpr std::string_view SwordFolder = "/Game/Orvane/Items/Gameplay/Sword/";
constexpr std::string_view SwordSpeedEffect = "GE_Sword_Speed.Default__GE_Sword_Speed_C";
constexpr std::string_view SwordPoolEffect = "GE_Sword_Max_HealthPool.Default__GE_Sword_Max_HealthPool_C";
constexpr std::string_view SwordHolderTagEffect = "GE_BladeHolderTag.Default__GE_BladeHolderTag_C";
constexpr std::string_view SwordAuraEffect =
    "GE_Orvane_Blade_Aura_Looping_GC.Default__GE_Orvane_Blade_Aura_Looping_GC_C";
constexpr std::string_view SwordPassiveAbility = "GA_Sword_Passive_Setup.Default__GA_Sword_Passive_Setup_C";
constexpr std::string_view SwordOnKillAbility = "GA_Blade_OnKillRegen.Default__GA_Blade_OnKillRegen_C";

constexpr float SwordRegenPeriod = 1.0f;
constexpr float SwordRegenAmount = 1.0f;
constexpr float SwordQuietTime = 5.0f;

std::atomic<uint16_t> SwordPassiveKeyCounter{1};

UObject* SwordAsset(std::string_view Name) { return UAssetRegistry::GetOrCreate(std::string(SwordFolder) + std::string(Name)); }

} // namespace

int16_t ZorvDuskbrand::NextPassiveKey()
{
    return int16_t(SwordPassiveKeyCounter.fetch_add(1, std::memory_order_relaxed));
}

bool ZorvDuskbrand::IsBlade(const FZorvItemEntry& Entry)
{
    const std::optional<std::string_view> Path = UAssetRegistry::PathOf(Entry.ItemDefinition);
    return Path && FCaseFoldEqual{}(*Path, SwordItemPath);
}

int32_t ZorvDuskbrand::AddEffect(UZorvAbilitySystemComponent& Component, std::string_view Path,
                                 std::span<const float> Magnitudes, float Now)
{
    FActiveGameplayEffect& Effect =
        UZorvAbilitySystemComponent::AddDurationEffect(Component, UAssetRegistry::GetOrCreate(Path), -1.0f, Now);
    Effect.Spec.Magnitudes.insert(Effect.Spec.Magnitudes.end(), Magnitudes.begin(), Magnitudes.end());
    return Effect.ReplicationId;
}

void ZorvDuskbrand::DropEverythingElse(APlayerController& Controller)
{
    AZorvInventory* Inventory = Controller.WorldInventory.Get();
    if (Inventory == nullptr) return;
    const std::vector<FZorvItemEntry> Snapshot = Inventory->Inventory.Items;
    for (const FZorvItemEntry& Entry : Snapshot)
    {
        if (Entry.ItemDefinition == nullptr || IsBlade(Entry) || ZorvItemStacks::IsPickaxe(*Entry.ItemDefinition)) continue;
        const std::string Name = Entry.ItemDefinition->Name.ToString();
        if (Name.size() >= 16 && FCaseFoldEqual{}(std::string_view(Name).substr(0, 16), "BuildingItemData")) continue;
        if (FCaseFoldEqual{}(Name, "EditTool")) continue;
        APawn* Pawn = Controller.Pawn.Get();
        if (Pawn != nullptr)
            if (const AZorvWeapon* Weapon = Pawn->CurrentWeapon.Get(); Weapon != nullptr && Weapon->ItemEntryGuid == Entry.ItemGuid)
                Pawn->UnequipCurrentWeapon();
        std::vector<FZorvItemEntry>& Items = Inventory->Inventory.Items;
        const auto Found = std::find_if(Items.begin(), Items.end(),
                                        [&](const FZorvItemEntry& Row) { return Row.ItemGuid == Entry.ItemGuid; });
        if (Found == Items.end()) continue;
        Items.erase(Found);
        Inventory->Inventory.MarkArrayDirty();
        ZorvDroppedPickups::SpawnDroppedPickup(Controller, Entry, Entry.Count, {}, false);
    }
}

std::unique_ptr<ZorvDuskbrand::FState> ZorvDuskbrand::Apply(UWorld& World, APlayerController& Controller,
                                                            APlayerState& PlayerState, float Now)
{
    UZorvAbilitySystemComponent* Component = PlayerState.AbilitySystemComponent;
    // Without a pawn the dropped items would have nothing to be tossed from
    // and would vanish with their rows: wait for the pawn as the gauntlet and
    // the shadow forms do.
    if (Component == nullptr || Controller.Pawn.Get() == nullptr) return nullptr;
    auto State = std::make_unique<FState>();
    DropEverythingElse(Controller);

    if (UZorvMovementSet* Movement = PlayerState.MovementSet)
    {
        State->SavedWalkSpeed = Movement->WalkSpeed;
        State->SavedRunSpeed = Movement->RunSpeed;
        State->SavedSprintSpeed = Movement->SprintSpeed;
        State->SavedBackwardSpeedMultiplier = Movement->BackwardSpeedMultiplier;
        Movement->WalkSpeed = WalkSpeed;
        Movement->RunSpeed = WalkSpeed;
        Movement->SprintSpeed = SprintSpeed;
        Movement->BackwardSpeedMultiplier = 1.0f;
    }
    using EAttribute = UZorvHealthSet::EAttribute;
    UZorvHealthSet* Health = PlayerState.HealthSet;
    if (Health != nullptr)
    {
        State->SavedMaxHealth = Health->MaxHealth;
        State->SavedMaxShield = Health->MaxShield;
        UZorvHealthSet::Set(*Health, EAttribute::Health,
                            Health->MaxHealth > 0.0f ? Health->Health * Pool / Health->MaxHealth : Pool);
        UZorvHealthSet::Set(*Health, EAttribute::MaxHealth, Pool);
        UZorvHealthSet::Set(*Health, EAttribute::MaxShield, Pool);
        UZorvHealthSet::Set(*Health, EAttribute::Shield, std::min(Health->Shield, Pool));
    }

    constexpr std::array<float, 4> SpeedMagnitudes = {WalkSpeed, WalkSpeed, SprintSpeed, 1.0f};
    constexpr std::array<float, 2> PoolMagnitudes = {Pool, Pool};
    const auto Path = [](std::string_view Name) { return std::string(SwordFolder) + std::string(Name); };
    State->Effects.push_back(AddEffect(*Component, Path(SwordSpeedEffect), SpeedMagnitudes, Now));
    State->Effects.push_back(AddEffect(*Component, Path(SwordPoolEffect), PoolMagnitudes, Now));
    State->Effects.push_back(AddEffect(*Component, Path(SwordHolderTagEffect), {}, Now));
    State->Effects.push_back(AddEffect(*Component, Path(SwordAuraEffect), {}, Now));

    const int32_t Passive =
        UZorvAbilitySystemComponent::GrantAbility(*Component, SwordAsset(SwordPassiveAbility), nullptr, -1, false).Handle;
    const int32_t OnKill =
        UZorvAbilitySystemComponent::GrantAbility(*Component, SwordAsset(SwordOnKillAbility), nullptr, -1, false).Handle;
    State->Handles = {Passive, OnKill};
    State->NextRegenAt = Now + SwordRegenPeriod;

    if (World.Options[GadgetSettings::Flush])
    {
        GadgetClients::FlushAbilities(World, PlayerState);
        PlayerState.FlushNetDormancy();
    }

    FPredictionKey Key;
    Key.Current = NextPassiveKey();
    Key.ServerInitiated = true;
    Key.IsValid = true;
    for (FGameplayAbilitySpec& Spec : Component->ActivatableAbilities.Items)
        if (Spec.Handle == Passive) Spec.ActivationPredictionKey = Key;
    if (World.NetDriver) World.NetDriver->SendClientActivateAbilitySucceed(PlayerState, *Component, Passive, Key);

    if (AZorvInventory* Inventory = Controller.WorldInventory.Get())
    {
        const auto Sword = std::find_if(Inventory->Inventory.Items.begin(), Inventory->Inventory.Items.end(),
                                        [](const FZorvItemEntry& Entry) { return IsBlade(Entry); });
        if (Sword != Inventory->Inventory.Items.end()) GadgetWearer::EquipAndTell(World, Controller, *Sword);
    }
    Log::Format("ZorvDuskbrand: {} wields the Duskbrand (health {}/{}, speed {}/{})", PlayerState.Name.ToString(),
                Health != nullptr ? fmt::format("{}", Health->Health) : std::string(),
                Health != nullptr ? fmt::format("{}", Health->MaxHealth) : std::string(), WalkSpeed, SprintSpeed);
    return State;
}

void ZorvDuskbrand::Tick(APlayerState& PlayerState, FState& State, float Now)
{
    if (Now < State.NextRegenAt) return;
    State.NextRegenAt = Now + SwordRegenPeriod;
    const UZorvHealthSet* Health = PlayerState.HealthSet;
    if (PlayerState.bEliminated || Health == nullptr || Now - PlayerState.LastDamagedAt < SwordQuietTime) return;
    if (Health->Health < Health->MaxHealth)
        ZorvDamageSystem::Heal(&PlayerState, SwordRegenAmount, 0.0f);
    else if (Health->Shield < Health->MaxShield)
        ZorvDamageSystem::Heal(&PlayerState, 0.0f, SwordRegenAmount);
}

void ZorvDuskbrand::Remove(UWorld&, APlayerState& PlayerState, FState& State)
{
    if (UZorvAbilitySystemComponent* Component = PlayerState.AbilitySystemComponent)
    {
        for (const int32_t Handle : State.Handles) UZorvAbilitySystemComponent::ClearAbility(*Component, Handle);
        for (const int32_t Effect : State.Effects) UZorvAbilitySystemComponent::RemoveActiveGameplayEffect(*Component, Effect);
    }
    if (UZorvMovementSet* Movement = PlayerState.MovementSet)
    {
        Movement->WalkSpeed = State.SavedWalkSpeed;
        Movement->RunSpeed = State.SavedRunSpeed;
        Movement->SprintSpeed = State.SavedSprintSpeed;
        Movement->BackwardSpeedMultiplier = State.SavedBackwardSpeedMultiplier;
    }
    GadgetWearer::RestorePools(PlayerState, State.SavedMaxHealth, State.SavedMaxShield);
    Log::Format("ZorvDuskbrand: {} no longer wields the Duskbrand", PlayerState.Name.ToString());
}

} // namespace vorel
