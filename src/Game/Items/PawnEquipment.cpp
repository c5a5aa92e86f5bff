// The pawn's equipment: the held weapon actor made from an inventory entry,
// with its identity, ammunition and granted abilities, and taken away again.
// It is the pawn's (APawn in World/Pawn.h declares it), but every rule it
// follows is the items' and weapons', so it lives with them.

#include "World/Pawn.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/AssetRegistry.h"
#include "Core/Class.h"
#include "Core/Log.h"
#include "Game/Building/Traps/Traps.h"
#include "Game/Gadgets/GadgetSystem.h"
#include "Game/Items/Consumables.h"
#include "Game/Items/WeaponActorClasses.h"
#include "Game/Items/ZorvDecoTool.h"
#include "Game/Items/ZorvItemEntry.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Weapons/WeaponProjectiles.h"
#include "Replication/WeaponNetCaches.h"
#include "World/Controller.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <typeinfo>

namespace vorel
{

namespace
{

// The project's own content: the item whose fire ability always gets a
// replicated instance, the grappler's hook-destroy ability and the generic
// reload.
constexpr std::string_view PawnEquipmentInstancedFireItem = "WID_Launcher_Rocket_T04";
constexpr std::string_view PawnEquipmentHookDestroyAbilityPath =
    "/Game/Abilities/Weapons/GA_Orvane_HookDestroy.Default__GA_Orvane_HookDestroy_C";
constexpr std::string_view PawnEquipmentGenericReloadAbilityPath =
    "/Script/KelvoranGame.Default__ZorvGameplayAbility_Reload";

std::string PawnEquipmentObjectName(const UObject* Object)
{
    return Object != nullptr ? Object->Name.ToString() : "None";
}

UZorvAbilitySystemComponent* PawnEquipmentAbilityComponent(const APawn& Pawn)
{
    const AController* Controller = Pawn.Controller.Get();
    const APlayerState* State = Controller != nullptr ? Controller->PlayerState.Get() : nullptr;
    return State != nullptr ? State->AbilitySystemComponent : nullptr;
}

bool PawnEquipmentStartsWithIgnoreCase(std::string_view Text, std::string_view Prefix)
{
    return Text.size() >= Prefix.size() &&
           std::equal(Prefix.begin(), Prefix.end(), Text.begin(), [](char A, char B) {
               return std::tolower(static_cast<unsigned char>(A)) == std::tolower(static_cast<unsigned char>(B));
           });
}

} // namespace

void APawn::EquipInventoryItem(const FZorvItemEntry& Entry)
{
    if (const AZorvWeapon* Held = CurrentWeapon.Get(); Held != nullptr && Held->ItemEntryGuid == Entry.ItemGuid)
    {
        Log::Format("APawn.EquipInventoryItem: already holding ItemGuid={}, nothing to do", Entry.ItemGuid.ToString());
        return;
    }
    UWorld* World = GetWorld();
    if (World == nullptr) return;
    UObject* Item = Entry.ItemDefinition;
    const std::string ItemName = PawnEquipmentObjectName(Item);
    UClass* WeaponClass = ZorvWeaponActorClasses::ClassFor(Item);
    if (WeaponClass == nullptr)
    {
        Log::Format("APawn.EquipInventoryItem: no WeaponActorClass known for '{}' (see Tools/WeaponClasses), not equipping",
                    ItemName);
        return;
    }

    UnequipCurrentWeapon();
    AZorvWeapon* Weapon = World->TrySpawnActor<AZorvWeapon>(WeaponClass, {}, "APawn.EquipInventoryItem");
    if (Weapon == nullptr) return;

    UObject* GadgetWeapon = ZorvGadgetSystem::WeaponDefinitionFor(Item);
    Weapon->WeaponData = GadgetWeapon != nullptr ? GadgetWeapon : Item;
    Weapon->ItemEntryGuid = Entry.ItemGuid;
    Weapon->WeaponLevel = Entry.Level;
    Weapon->AmmoCount = Entry.LoadedAmmo;
    Weapon->Owner = this;
    Weapon->SetActorLocation(Location);

    if (UObject* Metadata = ZorvWeaponActorClasses::BuildingMetadataFor(Item))
    {
        Weapon->DefaultMetadata = Metadata;
        Log::Format("APawn.EquipInventoryItem: set DefaultMetadata={} for building tool", PawnEquipmentObjectName(Metadata));
    }

    if (typeid(*Weapon) == typeid(AZorvDecoTool))
    {
        auto* Tool = static_cast<AZorvDecoTool*>(Weapon);
        Tool->TrapItemData = Weapon->WeaponData;
        const FTrapDef* Trap = ZorvTraps::For(Item);
        const bool bContext = Trap != nullptr && Trap->IsContext;
        if (bContext) Tool->TrapContextItem = Item;
        Log::Format("APawn.EquipInventoryItem: trap tool holding {}{}", ItemName, bContext ? " (context)" : "");
    }

    UZorvAbilitySystemComponent* Component = PawnEquipmentAbilityComponent(*this);
    if (Component != nullptr)
    {
        if (UObject* Fire = ZorvWeaponActorClasses::FireAbilityFor(Item))
        {
            const bool bInstance =
                ZorvConsumables::NeedsReplicatedAbilityInstance(ItemName) || ItemName == PawnEquipmentInstancedFireItem;
            Weapon->PrimaryAbilitySpecHandle =
                UZorvAbilitySystemComponent::GrantAbility(*Component, Fire, Weapon, -1, bInstance).Handle;
            if (UObject* Secondary = ZorvWeaponActorClasses::SecondaryAbilityFor(Item))
            {
                Weapon->SecondaryAbilitySpecHandle =
                    UZorvAbilitySystemComponent::GrantAbility(
                        *Component, Secondary, Weapon, -1,
                        ZorvConsumables::ReplicatedAlternateAbilityInstances().contains(ItemName))
                        .Handle;
                Log::Format("APawn.EquipInventoryItem: granted secondary {} as spec handle {}", PawnEquipmentObjectName(Secondary),
                            Weapon->SecondaryAbilitySpecHandle);
            }
            Log::Format("APawn.EquipInventoryItem: granted {} as spec handle {}{}", PawnEquipmentObjectName(Fire),
                        Weapon->PrimaryAbilitySpecHandle, bInstance ? " (with a replicated ability instance)" : "");

            if (ZorvWeaponNetCaches::IsRanged(*Weapon))
            {
                const std::optional<std::string> Reload = ZorvWeaponActorClasses::ReloadAbilityFor(Weapon->WeaponData);
                if (Reload && Reload->empty())
                    Log::Format("APawn.EquipInventoryItem: '{}' declares NO reload ability, so none is granted - that is "
                                "the weapon's own design, not a gap here.",
                                ItemName);
                else
                {
                    const std::string_view Path = Reload ? std::string_view(*Reload) : PawnEquipmentGenericReloadAbilityPath;
                    Weapon->ReloadAbilitySpecHandle =
                        UZorvAbilitySystemComponent::GrantAbility(*Component, UAssetRegistry::GetOrCreate(Path), Weapon,
                                                                  -1, false)
                            .Handle;
                    Log::Format("APawn.EquipInventoryItem: granted reload as spec handle {}{}",
                                Weapon->ReloadAbilitySpecHandle, Reload ? " - the weapon's own, " + *Reload : "");
                }
            }
        }
        if (ZorvWeaponProjectiles::IsGrappler(ItemName))
        {
            const int32_t Handle = UZorvAbilitySystemComponent::GrantAbility(
                                       *Component, UAssetRegistry::GetOrCreate(PawnEquipmentHookDestroyAbilityPath), Weapon, -1,
                                       false)
                                       .Handle;
            Weapon->ExtraAbilityHandles.push_back(Handle);
            Log::Format("APawn.EquipInventoryItem: granted GA_Orvane_HookDestroy as spec handle {}", Handle);
        }
    }

    Weapon->Role = ENetRole::Authority;
    Weapon->SetReplicates(true);
    if (RepAnimMontageInfo.IsStopped && ReloadMontageTime == World->TimeSeconds) RepAnimMontageInfo.IsStopped = false;

    CurrentWeapon = Weapon;
    const std::string ClassPath = WeaponClass->ClassPath ? *WeaponClass->ClassPath : WeaponClass->Name.ToString();
    Log::Format("APawn.EquipInventoryItem: '{}' as {} guid={} ammo={} - waiting for ServerReplicateActors to open its "
                "channel",
                ItemName, ClassPath, Entry.ItemGuid.ToString(), Weapon->AmmoCount);
}

void APawn::UnequipCurrentWeapon()
{
    AZorvWeapon* Weapon = CurrentWeapon.Get();
    if (Weapon == nullptr) return;
    if (UZorvAbilitySystemComponent* Component = PawnEquipmentAbilityComponent(*this))
    {
        for (int32_t Handle : {Weapon->PrimaryAbilitySpecHandle, Weapon->SecondaryAbilitySpecHandle, Weapon->ReloadAbilitySpecHandle})
            if (Handle != -1) UZorvAbilitySystemComponent::ClearAbility(*Component, Handle);
        for (int32_t Handle : Weapon->ExtraAbilityHandles) UZorvAbilitySystemComponent::ClearAbility(*Component, Handle);
        Weapon->ExtraAbilityHandles.clear();
    }
    CurrentWeapon = nullptr;
    Weapon->Destroy();
}

uint8_t APawn::BuildingState() const
{
    const AZorvWeapon* Weapon = CurrentWeapon.Get();
    if (Weapon == nullptr || Weapon->WeaponData == nullptr) return 2;
    const std::string Data = Weapon->WeaponData->Name.ToString();
    if (Data == "EditTool") return 1;
    if (PawnEquipmentStartsWithIgnoreCase(Data, "BuildingItemData") || PawnEquipmentStartsWithIgnoreCase(Data, "TrapTool"))
        return 0;
    return 2;
}

} // namespace vorel
