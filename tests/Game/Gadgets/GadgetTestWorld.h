#pragma once

// A match world with players on connections without sockets, for the
// special items: items put into and taken out of an inventory as the
// pickups and drops do, and the phase tick's gadget step at a given time.

#include "TestKit/MatchTestKit.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/AssetRegistry.h"
#include "Game/Gadgets/GadgetSystem.h"
#include "Game/Items/ZorvInventory.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

namespace vorel::test
{

inline constexpr std::string_view JetpackItem =
    "/Game/Orvane/Items/Gameplay/BackPacks/BoostJumpPack/AGID_BoostJumpPack.AGID_BoostJumpPack";
inline constexpr std::string_view ShotgunsJetpackItem =
    "/Game/Orvane/Playlists/Shotguns/AGID_BoostJumpPack_Shotguns.AGID_BoostJumpPack_Shotguns";
inline constexpr std::string_view InfiniteJetpackItem =
    "/Game/Orvane/Items/Gameplay/BackPacks/BoostJumpPack/AGID_BoostJumpPack_Infinite.AGID_BoostJumpPack_Infinite";
inline constexpr std::string_view MiloJetpackItem =
    "/Game/Orvane/Items/Gameplay/BackPacks/Vovezo/Milo/AGID_JetPack_VovezoPack_Milo.AGID_JetPack_VovezoPack_Milo";
inline constexpr std::string_view GauntletItem =
    "/Game/Orvane/Items/Gameplay/BackPacks/VadovidPack/AGID_VadovidPack.AGID_VadovidPack";
inline constexpr std::string_view VovezoGauntletItem =
    "/Game/Orvane/Items/Gameplay/BackPacks/Vovezo/AGID_VovezoPack.AGID_VovezoPack";
inline constexpr std::string_view SwordItem = "/Game/Orvane/Items/Gameplay/Sword/AGID_Sword.AGID_Sword";
inline constexpr std::string_view RifleItem =
    "/Game/Orvane/Items/Weapons/WID_Assault_Vorel_Common.WID_Assault_Vorel_Common";

class FGadgetTestWorld
{
public:
    explicit FGadgetTestWorld(std::initializer_list<FSettingPair> Settings = {}, int32_t Players = 1)
        : World(MakeMatchTestWorld(std::vector<FSettingPair>(Settings)))
    {
        for (int32_t Index = 0; Index < Players; ++Index) Controllers.push_back(AddMatchPlayer(*World, uint32_t(Index)));
    }

    APlayerController& Controller(size_t Index = 0) const { return *Controllers.at(Index); }
    APlayerState& State(size_t Index = 0) const { return *Controller(Index).PlayerState.Get(); }
    APawn& Pawn(size_t Index = 0) const { return *Controller(Index).Pawn.Get(); }
    UZorvAbilitySystemComponent& Abilities(size_t Index = 0) const { return *State(Index).AbilitySystemComponent; }
    AZorvInventory& Inventory(size_t Index = 0) const { return *Controller(Index).WorldInventory.Get(); }

    FZorvItemEntry& Give(std::string_view Path, int32_t Count = 1, size_t Index = 0)
    {
        FZorvItemEntry Entry(World->Random);
        Entry.ItemDefinition = UAssetRegistry::GetOrCreate(Path);
        Entry.Count = Count;
        return Inventory(Index).Inventory.Add(std::move(Entry));
    }
    void Take(std::string_view Path, size_t Index = 0)
    {
        const UObject* Item = UAssetRegistry::GetOrCreate(Path);
        std::erase_if(Inventory(Index).Inventory.Items,
                      [&](const FZorvItemEntry& Entry) { return Entry.ItemDefinition == Item; });
        Inventory(Index).Inventory.MarkArrayDirty();
    }
    void Empty(size_t Index = 0)
    {
        Inventory(Index).Inventory.Items.clear();
        Inventory(Index).Inventory.MarkArrayDirty();
    }
    const FZorvItemEntry* Find(std::string_view Path, size_t Index = 0) const
    {
        const UObject* Item = UAssetRegistry::GetOrCreate(Path);
        for (const FZorvItemEntry& Entry : Inventory(Index).Inventory.Items)
            if (Entry.ItemDefinition == Item) return &Entry;
        return nullptr;
    }
    // The phase tick's gadget step at world time Now.
    void At(float Now)
    {
        World->TimeSeconds = Now;
        ZorvGadgetSystem::Tick(*World, Now);
    }
    ZorvGadgetSystem::FApplied* Applied(size_t Index = 0) const { return ZorvGadgetSystem::AppliedOf(State(Index)); }
    // The grant of the ability of that path, or null.
    const FGameplayAbilitySpec* Grant(std::string_view AbilityPath, size_t Index = 0) const
    {
        const UObject* Ability = UAssetRegistry::GetOrCreate(AbilityPath);
        for (const FGameplayAbilitySpec& Spec : Abilities(Index).ActivatableAbilities.Items)
            if (Spec.Ability == Ability) return &Spec;
        return nullptr;
    }
    const FActiveGameplayEffect* Effect(int32_t ReplicationId, size_t Index = 0) const
    {
        for (const FActiveGameplayEffect& Effect : Abilities(Index).ActiveGameplayEffects.Items)
            if (Effect.ReplicationId == ReplicationId) return &Effect;
        return nullptr;
    }
    bool HasEffect(std::string_view Path, size_t Index = 0) const
    {
        const UObject* Definition = UAssetRegistry::GetOrCreate(Path);
        for (const FActiveGameplayEffect& Effect : Abilities(Index).ActiveGameplayEffects.Items)
            if (Effect.Spec.Def == Definition) return true;
        return false;
    }
    // The client-made key confirmed in the prediction-key map, if any.
    bool Confirmed(int16_t Current, size_t Index = 0) const
    {
        for (const auto& Item : Abilities(Index).ReplicatedPredictionKeyMap.Items)
            if (Item.PredictionKey.Current == Current) return true;
        return false;
    }

    static FPredictionKey ClientKey(int16_t Current)
    {
        FPredictionKey Key;
        Key.Current = Current;
        Key.IsValid = true;
        return Key;
    }

    std::unique_ptr<UWorld> World;
    std::vector<APlayerController*> Controllers;
};

} // namespace vorel::test
