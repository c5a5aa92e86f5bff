// A shooter's ammunition and resources kept in step with what the client
// reports: rounds spent on activation and per reported shot, reloads started
// by the reload ability, and the resources a harvesting hit gives.

#include "Game/Weapons/Shots.h"

#include "Abilities/GameplayAbilitySpec.h"
#include "Core/AssetRegistry.h"
#include "Core/Log.h"
#include "Core/TransparentStringHash.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/BuildingRpcs.h"
#include "Game/Harvesting/HarvestResources.h"
#include "Game/Items/WeaponActorClasses.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Weapons/ReloadSystem.h"
#include "Game/Weapons/ShooterFacts.h"
#include "Game/Weapons/ShotSettings.h"
#include "Game/Weapons/WeaponProjectiles.h"
#include "Game/Weapons/WeaponStats.h"
#include "Game/Weapons/WeaponTicks.h"
#include "Channels/Actor/ActorChannel.h"
#include "GameModes/ClientCalls.h"
#include "Net/IpNetDriver.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <algorithm>
#include <cmath>

namespace vorel
{

using namespace ShooterFacts;

namespace
{

const FWeaponStats* StatsOfWeapon(const AZorvWeapon& Weapon)
{
    return Weapon.WeaponData != nullptr ? ZorvWeaponStats::For(Weapon.WeaponData->Name.ToString()) : nullptr;
}

AZorvInventory* InventoryOfPawn(const APawn& Pawn)
{
    AActor* Controller = Pawn.Controller.Get();
    if (!IsExactly<APlayerController>(Controller)) return nullptr;
    return static_cast<APlayerController*>(Controller)->WorldInventory.Get();
}

} // namespace

int32_t ZorvShots::ActivationAmmoCost(const FWeaponStats* Stats)
{
    return Stats != nullptr ? int32_t(std::nearbyint(Stats->AmmoCost)) : 1;
}

int32_t ZorvShots::ReserveAmmoCost(const FWeaponStats* Stats)
{
    const int32_t Cost = Stats != nullptr ? int32_t(std::trunc(Stats->AmmoCost)) : 1;
    return Cost < 2 ? 1 : Cost;
}

void ZorvShots::SpendAmmoForShot(APlayerState& PlayerState, const FGameplayAbilitySpec& Spec)
{
    AZorvWeapon* Weapon = HeldWeaponOf(&PlayerState);
    if (Weapon == nullptr || Spec.Handle != Weapon->PrimaryAbilitySpecHandle ||
        ZorvWeaponProjectiles::SpendsAmmoOnArrival(*Weapon))
        return;
    const int32_t Cost = ActivationAmmoCost(StatsOfWeapon(*Weapon));
    if (Cost <= 0) return;
    const int32_t Before = Weapon->AmmoCount;
    Weapon->AmmoCount = std::max(0, Weapon->AmmoCount - Cost);
    if (Weapon->AmmoCount == Before) return;
    Log::FormatFromPeer("NativeRpcHandlers: {} fired '{}' - ammo {} -> {}", PlayerState.Name.ToString(),
                        Weapon->Name.ToString(), Before, Weapon->AmmoCount);
}

bool ZorvShots::TryReloadForSpec(APlayerState& PlayerState, int32_t Handle, const FPredictionKey* Key)
{
    APawn* Pawn = PawnOf(&PlayerState);
    AZorvWeapon* Weapon = HeldWeaponOf(Pawn);
    if (Weapon == nullptr || Handle != Weapon->ReloadAbilitySpecHandle) return false;
    ZorvReloadSystem::Begin(*Pawn, *Weapon, "ServerTryActivateAbility", Key);
    return true;
}

void ZorvShots::ConsumeAmmo(APawn& Pawn, AZorvWeapon& Weapon)
{
    ZorvReloadSystem::Interrupt(Pawn, Weapon);
    if (ZorvWeaponProjectiles::SpendsAmmoOnArrival(Weapon)) return;
    if (ZorvWeaponActorClasses::ClipSizeFor(Weapon.WeaponData) > 0)
    {
        // An empty magazine does not refuse the shot: it only costs nothing.
        if (Weapon.AmmoCount <= 0) return;
        --Weapon.AmmoCount;
        if (AZorvInventory* Inventory = InventoryOfPawn(Pawn))
            for (FZorvItemEntry& Entry : Inventory->Inventory.Items)
                if (Entry.ItemGuid == Weapon.ItemEntryGuid)
                {
                    Entry.LoadedAmmo = Weapon.AmmoCount;
                    Inventory->Inventory.MarkItemDirty(Entry);
                    break;
                }
        Log::FormatFromPeer("NativeRpcHandlers: shot fired - {} ammo now {}", Weapon.Name.ToString(), Weapon.AmmoCount);
        return;
    }
    const UObject* Ammo = ZorvWeaponActorClasses::AmmoItemFor(Weapon.WeaponData);
    // An item that is its own ammunition (a throwable) is charged by the
    // system that throws it.
    if (Ammo != nullptr && Weapon.WeaponData != nullptr &&
        (Ammo == Weapon.WeaponData || Ammo->Name == Weapon.WeaponData->Name))
        return;
    AActor* Controller = Pawn.Controller.Get();
    if (IsExactly<APlayerController>(Controller) && static_cast<APlayerController*>(Controller)->bInfiniteAmmo) return;
    ConsumeReserveAmmo(Pawn, Weapon);
}

void ZorvShots::ConsumeReserveAmmo(APawn& Pawn, AZorvWeapon& Weapon)
{
    AZorvInventory* Inventory = InventoryOfPawn(Pawn);
    const UObject* Ammo = ZorvWeaponActorClasses::AmmoItemFor(Weapon.WeaponData);
    if (Inventory == nullptr || Ammo == nullptr) return;
    auto& Items = Inventory->Inventory.Items;
    const auto Entry = std::find_if(Items.begin(), Items.end(),
                                    [&](const FZorvItemEntry& Row) { return Row.ItemDefinition == Ammo; });
    if (Entry == Items.end() || Entry->Count <= 0) return;
    Entry->Count = std::max(0, Entry->Count - ReserveAmmoCost(StatsOfWeapon(Weapon)));
    if (Entry->Count > 0)
    {
        Inventory->Inventory.MarkItemDirty(*Entry);
        return;
    }
    Items.erase(Entry);
    Inventory->Inventory.MarkArrayDirty();
}

bool ZorvShots::IsHarvestingHit(const APlayerState& Shooter)
{
    return Shooter.WorldOptions()[ShotSettings::HarvestAnyWeapon] || IsMeleeHeld(&Shooter);
}

void ZorvShots::Harvest(AActor* Shooter, const FHitResult& Hit, bool bDestroyed, ABuildingActor* LevelActor)
{
    if (!IsExactly<APlayerState>(Shooter)) return;
    auto& ShooterState = static_cast<APlayerState&>(*Shooter);
    const APawn* Pawn = PawnOf(&ShooterState);
    AActor* Controller = Pawn != nullptr ? Pawn->Controller.Get() : nullptr;
    if (!IsExactly<APlayerController>(Controller) || !IsHarvestingHit(ShooterState)) return;
    const std::optional<ZorvHarvestResources::FResolvedHit> Resolved = ZorvHarvestResources::ResolveHit(Hit.ActorName);
    if (!Resolved) return;
    const bool bWeak = IsWeakSpotHit(Hit);
    const std::optional<int32_t> FromHealth =
        ZorvHarvestResources::AmountForHit(Hit.ActorName, DamageFor(Hit, &ShooterState));
    // Without a share of the actor's health: the tier amount, twice on the
    // weak spot, three times for the destroying hit, six for both.
    const int32_t Amount = FromHealth ? *FromHealth : Resolved->AmountPerHit * (bWeak ? 2 : 1) * (bDestroyed ? 3 : 1);
    ZorvHarvestResources::Grant(static_cast<APlayerController&>(*Controller), Resolved->ResourceItemPath, Amount);
    if (LevelActor != nullptr)
        ReportHarvestedScenery(ShooterState, *LevelActor, ResourceTypeForItemPath(Resolved->ResourceItemPath), Amount,
                               LevelActor->bDestroyed, bWeak);
}

uint8_t ZorvShots::ResourceTypeForItemPath(std::string_view Path)
{
    if (ContainsCaseFold(Path, "WoodItemData")) return 0;
    if (ContainsCaseFold(Path, "StoneItemData")) return 1;
    if (ContainsCaseFold(Path, "MetalItemData")) return 2;
    return 4;
}

void ZorvShots::ReportHarvestedScenery(AActor& Shooter, AActor& Struck, uint8_t ResourceType, int32_t Amount,
                                               bool bDestroyed, bool bWeakSpot)
{
    AActor* Owner = Shooter.Owner.Get();
    if (!IsExactly<APlayerController>(Owner)) return;
    auto& Controller = static_cast<APlayerController&>(*Owner);
    UWorld* World = Controller.GetWorld();
    if (World == nullptr || World->NetDriver == nullptr) return;
    UNetConnection* Connection = ZorvClientCalls::ConnectionOf(*World, &Controller);
    if (Connection == nullptr) return;
    if (auto* Channel = dynamic_cast<UActorChannel*>(ZorvClientCalls::ChannelFor(*Connection, &Controller)))
        SendClientReportDamagedResourceBuilding(*Channel, &Struck, ResourceType, Amount, bDestroyed, bWeakSpot);
}

} // namespace vorel
