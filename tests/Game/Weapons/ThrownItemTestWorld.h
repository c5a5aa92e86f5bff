#pragma once

// A match world with players whose pawns can hold a thrown item, for the
// thrown-item, explosion and launch tests.

#include "../../Abilities/DamageTestWorld.h"

#include "Core/AssetRegistry.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Weapons/ProjectileSystem.h"
#include "World/Pawn.h"

#include <string>
#include <string_view>

namespace vorel::test
{

struct FThrownItemTestWorld : FDamageTestWorld
{
    explicit FThrownItemTestWorld(std::vector<FSettingPair> Settings = {}, uint32_t PlayerCount = 2)
        : FDamageTestWorld(std::move(Settings), PlayerCount)
    {
        for (uint32_t Index = 0; Index < PlayerCount; ++Index)
            Pawn(Index).SetActorLocation(FVector{Index * 2000.0f, 0.0f, 100.0f});
    }

    APawn& Pawn(size_t Index) const { return *Players[Index]->Pawn; }

    // The player holds a stack of the item as its current weapon.
    AZorvWeapon* Hold(size_t Index, std::string_view Item, int32_t Count = 3)
    {
        auto* Held = World->SpawnActor<AZorvWeapon>(GUClassArray::StaticClass<AZorvWeapon>());
        Held->WeaponData =
            UAssetRegistry::GetOrCreate("/Game/Test/Items/" + std::string(Item) + "." + std::string(Item));
        FZorvItemEntry Row;
        Row.ItemDefinition = Held->WeaponData;
        Row.Count = Count;
        Held->ItemEntryGuid = Row.ItemGuid;
        Players[Index]->WorldInventory->Inventory.Add(Row);
        Pawn(Index).CurrentWeapon = Held;
        return Held;
    }
    int32_t CountOf(size_t Index, const AZorvWeapon* Held) const
    {
        for (const FZorvItemEntry& Row : Players[Index]->WorldInventory->Inventory.Items)
            if (Row.ItemGuid == Held->ItemEntryGuid) return Row.Count;
        return 0;
    }
    float Vitals(size_t Index) const
    {
        return Health(Index).Shield + Health(Index).Health;
    }
    ZorvProjectileSystem::FProjectileState& Projectiles() const { return ZorvProjectileSystem::StateOf(*World); }
    void Run(float Seconds, float Step = 0.1f)
    {
        for (float Ran = 0.0f; Ran < Seconds - 1e-4f; Ran += Step) Tick(Step);
    }
};

} // namespace vorel::test
