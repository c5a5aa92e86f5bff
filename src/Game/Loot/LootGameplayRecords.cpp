// What the loot's actors do in the match's gameplay: campfires light,
// vending machines hand out their item (and cycle under a pickaxe), foraged
// items are eaten, llamas and supply drops are searched, the body a llama
// has in the sweeps, and which of them damage to map scenery spares.

#include "Core/AssetRegistry.h"
#include "Core/Log.h"
#include "Game/Items/ItemStacks.h"
#include "Game/Loot/Interaction.h"
#include "Game/Loot/LootDrops.h"
#include "Game/Loot/LootTicks.h"
#include "Game/Loot/ZorvEnvCampfire.h"
#include "Game/Loot/ZorvForagedItem.h"
#include "Game/Loot/ZorvHydrant.h"
#include "Game/Loot/ZorvOrvaneSupplyDrop.h"
#include "Game/Loot/ZorvOrvaneSupplyDropBalloon.h"
#include "Game/Loot/ZorvOrvaneSupplyDropLlama.h"
#include "Game/Loot/ZorvVendingMachine.h"
#include "Game/Weapons/ShooterFacts.h"
#include "Game/Weapons/ShotImpact.h"
#include "Net/PackageMapClient.h"
#include "Physics/DynamicBodies.h"
#include "World/GameplayRecord.h"
#include "World/PlayerState.h"

namespace vorel
{

namespace
{

bool LightCampfire(FInteraction& Act, AActor& Target)
{
    auto& Campfire = static_cast<AZorvEnvCampfire&>(Target);
    // A map campfire is a map actor: its own object path names its row.
    ZorvEnvCampfires::Light(Act.World, Campfire, UPackageMapClient::ObjectPathOf(Campfire), Act.Pawn);
    return true;
}

bool ClaimFromMachine(FInteraction& Act, AActor& Target)
{
    // A machine's stand-in is a map actor, named by its own object path.
    ZorvVendingMachines::TryClaim(Act.Controller, UPackageMapClient::ObjectPathOf(Target));
    return true;
}

// A pickaxe swung at a machine turns it to its next item.
bool CycleMachine(FShotImpact& Shot, AActor& Struck)
{
    const AZorvWeapon* Held = ShooterFacts::HeldWeaponOf(Shot.ShooterState);
    if (Held != nullptr && (Held->WeaponData != nullptr && ZorvItemStacks::IsPickaxe(*Held->WeaponData)))
    {
        const std::optional<std::string_view> MachinePath = UAssetRegistry::PathOf(&Struck);
        ZorvVendingMachines::ForceCycle(Shot.ShooterState->GetWorld(), MachinePath.value_or(Shot.Hit.ActorName));
    }
    return true;
}

bool EatForagedItem(FInteraction& Act, AActor& Target)
{
    ZorvForagedItems::TryConsume(Act.Controller, static_cast<AZorvForagedItemActor&>(Target));
    return true;
}

bool SearchLlama(FInteraction& Act, AActor& Target)
{
    auto& Llama = static_cast<AZorvOrvaneSupplyDropLlama&>(Target);
    if (Llama.Search())
        ZorvLootDrops::DropContainerLoot(Act.Controller, "Loot_OrvaneLlama", "llama " + Llama.Name.ToString());
    return true;
}

EBodyVerdict LlamaBody(const AActor& Actor, const FBodyQuery&, FBodyCapsule& Out)
{
    Out = {nullptr, {}, "a llama", FDynamicBodies::LlamaRadius, FDynamicBodies::LlamaHalfHeight, Actor.Location};
    return EBodyVerdict::Body;
}

bool OpenSupplyDrop(FInteraction& Act, AActor& Target)
{
    auto& Crate = static_cast<AZorvOrvaneSupplyDrop&>(Target);
    const std::string Name = Crate.Name.ToString();
    if (Crate.Search())
    {
        ZorvLootDrops::DropContainerLoot(Act.Controller, "Loot_OrvaneSupplyDrop", "supply drop " + Name);
        if (UWorld* CrateWorld = Crate.GetWorld()) ZorvSupplyDrops::OnOpened(*CrateWorld, Crate);
    }
    else if (!Crate.Landed)
        Log::FormatFromPeer("NativeRpcHandlers: ServerAttemptInteract - {} is still falling, refusing to open it.",
                            Name);
    return true;
}

// What is there to open or buy from is never damaged as map scenery.
constexpr FLevelDamageRule Spared{.bShotSpares = true, .bBlastSpares = true};

// Interaction 100 ahead of every building rule (the campfire), 300 what a
// class does; shot 100 ahead of the builds (the machine); body 100.
const FGameplayRecordRegistrar CampfireRecord(
    GameplayRecordDecl<AZorvEnvCampfire, ABuildingActor>({.Interact = {100, &LightCampfire}}));
const FGameplayRecordRegistrar VendingMachineRecord(GameplayRecordDecl<AZorvVendingMachine, ABuildingActor>({
    .Interact = {300, &ClaimFromMachine},
    .Shot = {100, &CycleMachine},
    .LevelDamage = Spared,
}));
const FGameplayRecordRegistrar ForagedItemRecord(
    GameplayRecordDecl<AZorvForagedItemActor, ABuildingActor>({.Interact = {300, &EatForagedItem}}));
const FGameplayRecordRegistrar LlamaRecord(GameplayRecordDecl<AZorvOrvaneSupplyDropLlama, ABuildingActor>({
    .Interact = {300, &SearchLlama},
    .Body = {100, &LlamaBody},
    .LevelDamage = Spared,
}));
const FGameplayRecordRegistrar SupplyDropRecord(GameplayRecordDecl<AZorvOrvaneSupplyDrop, ABuildingActor>({
    .Interact = {300, &OpenSupplyDrop},
    .LevelDamage = Spared,
}));
// A blast's map-prop pass leaves a drop's balloon alone.
const FGameplayRecordRegistrar SupplyDropBalloonRecord(GameplayRecordDecl<AZorvOrvaneSupplyDropBalloon, ABuildingActor>(
    {.LevelDamage = {.bBlastSpares = true}}));
// A hydrant hit as map scenery sprays.
const FGameplayRecordRegistrar HydrantRecord(
    GameplayRecordDecl<AZorvHydrant, ABuildingActor>({.LevelDamage = {.OnDamaged = &ZorvHydrants::OnDamaged}}));

} // namespace

} // namespace vorel
