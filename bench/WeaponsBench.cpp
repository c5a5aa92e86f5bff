// The weapons' hot paths: a stats lookup with its fall-off per reported hit,
// the weak-spot search that finds nothing in all of its 30 tries over the
// synthetic map bake, and the reload tick over 100 running reloads.

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/AssetRegistry.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Core/ObjectGlobals.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Items/WeaponActorClasses.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Weapons/ReloadSystem.h"
#include "Game/Weapons/WeakSpots.h"
#include "Game/Weapons/WeaponStats.h"
#include "Physics/HitResult.h"
#include "TestKit/WorldTestKit.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string_view>
#include <vector>

namespace
{
using namespace vorel;

// Names as hit registration has them: different rows, mixed case.
constexpr std::array<std::string_view, 4> Weapons{"WID_Rifle_Auto_T03", "wid_shotgun_pump_t02", "WID_Pickaxe_Default",
                                                  "AGID_Sword_Vorel"};

void BM_WeaponStatsForDamageAt(benchmark::State& State)
{
    size_t Index = 0;
    float Distance = 100.0f;
    for (auto _ : State)
    {
        const FWeaponStats* Row = ZorvWeaponStats::For(Weapons[Index++ & 3]);
        float Damage = Row->DamageAt(Distance);
        benchmark::DoNotOptimize(Damage);
        Distance = Distance > 30000.0f ? 100.0f : Distance + 997.0f;
    }
}
BENCHMARK(BM_WeaponStatsForDamageAt);

struct FPlayerRig
{
    APlayerController* Controller = nullptr;
    APlayerState* State = nullptr;
    APawn* Pawn = nullptr;
};

FPlayerRig SpawnPlayer(UWorld& World)
{
    FPlayerRig Rig;
    Rig.Controller = World.SpawnActor<APlayerController>(GUClassArray::StaticClass<APlayerController>());
    Rig.State = World.SpawnActor<APlayerState>(GUClassArray::StaticClass<APlayerState>());
    Rig.State->AbilitySystemComponent = UObjectGlobals::NewObject<UZorvAbilitySystemComponent>(
        Rig.State, GUClassArray::StaticClass<UZorvAbilitySystemComponent>());
    Rig.Controller->PlayerState = Rig.State;
    Rig.State->Owner = Rig.Controller;
    Rig.Pawn = World.SpawnActor<APawn>(GUClassArray::StaticClass<APawn>());
    Rig.Controller->Possess(Rig.Pawn);
    return Rig;
}

// A map actor with no baked prop behind it, struck high over the synthetic
// map: the search falls back to the world sweep, which meets nothing on any
// of its 30 tries.
void BM_WeakSpotThirtyFailedTries(benchmark::State& State)
{
    Log::SetSilenced(true);
    auto World = test::MakeWorldForTest();
    FPlayerRig Player = SpawnPlayer(*World);
    Player.Pawn->SetActorLocation(FVector{0.0f, 0.0f, 60000.0f});
    Player.Pawn->ViewRotation = FRotator{};
    auto* Prop = World->SpawnActor<ABuildingActor>(GUClassArray::StaticClass<ABuildingActor>());
    Prop->bPlayerPlaced = false;
    FHitResult Hit;
    Hit.ImpactPoint = FVector{200.0f, 0.0f, 60060.0f};
    ZorvWeakSpots::FRandom::Shared().Seed(1);
    for (auto _ : State)
    {
        ZorvWeakSpots::OnMeleeHit(*World, *Player.State, *Prop, Hit, true, std::nullopt);
        benchmark::ClobberMemory();
    }
    if (ZorvWeakSpots::EntryFor(*Prop, *Player.State)) State.SkipWithError("a spot was found in the open air");
    Log::SetSilenced(false);
}
BENCHMARK(BM_WeakSpotThirtyFailedTries)->Unit(benchmark::kMicrosecond);

// 100 players each reloading a rifle whose rounds are not due yet.
void BM_ReloadTick100(benchmark::State& State)
{
    Log::SetSilenced(true);
    auto World = test::MakeWorldForTest({{"RELOAD_SECONDS", "1000000"}});
    for (int32_t Index = 0; Index < 100; ++Index)
    {
        FPlayerRig Player = SpawnPlayer(*World);
        auto* Inventory = World->SpawnActor<AZorvInventory>(GUClassArray::StaticClass<AZorvInventory>());
        Player.Controller->WorldInventory = Inventory;
        FZorvItemEntry Rifle;
        Rifle.ItemDefinition =
            UAssetRegistry::GetOrCreate("/Game/Orvane/Items/Weapons/WID_Assault_Vorel_Common.WID_Assault_Vorel_Common");
        Rifle.LoadedAmmo = 1;
        Inventory->Inventory.Add(Rifle);
        FZorvItemEntry Ammo;
        Ammo.ItemDefinition = ZorvWeaponActorClasses::AmmoItemFor(Rifle.ItemDefinition);
        Ammo.Count = 500;
        Inventory->Inventory.Add(Ammo);
        Player.Pawn->EquipInventoryItem(Rifle);
        const FPredictionKey Key{int16_t(Index + 1), 0, false, true};
        ZorvReloadSystem::Begin(*Player.Pawn, *Player.Pawn->CurrentWeapon.Get(), "bench", &Key);
    }
    if (World->GetSubsystem<ZorvReloadSystem::FState>().Reloads.size() != 100)
        State.SkipWithError("not every reload started");
    float Now = 0.0f;
    for (auto _ : State)
    {
        Now += 0.01f;
        ZorvReloadSystem::Tick(*World, Now);
    }
    Log::SetSilenced(false);
}
BENCHMARK(BM_ReloadTick100)->Unit(benchmark::kMicrosecond);

} // namespace
