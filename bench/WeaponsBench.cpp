// The weapons' hot paths: a stats lookup with its fall-off per reported hit,
// the weak-spot search that finds nothing in all of its 30 tries over the
// synthetic map bake, the reload tick over 100 running reloads, and the
// weapon projectiles' grenade pass over 100 connections.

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
#include "Game/Weapons/WeaponProjectiles.h"
#include "Game/Weapons/WeaponStats.h"
#include "Game/Weapons/ZorvProjectileBase.h"
#include "Core/ErederIzuravi.h"
#include "Net/IpConnection.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "World/MatchWorld.h"
#include "Physics/HitResult.h"
#include "TestKit/WorldTestKit.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <benchmark/benchmark.h>

#include <fmt/format.h>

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

// A connection without a socket: the grenade pass reads only its controller.
class UProjectileBenchConnection final : public UIpConnection
{
public:
    void LowLevelSend(std::span<const uint8_t>, int64_t, FOutPacketTraits&) override {}
};

// The grenade pass with 200 armed grenades high above 100 connected pawns:
// nothing is sensed, so every tick tests every pawn against every grenade.
void BM_WeaponProjectileTick200Grenades100Connections(benchmark::State& State)
{
    Log::SetSilenced(true);
    FUrl Url;
    Url.Host = "127.0.0.1";
    Url.Port = 0;
    std::unique_ptr<UWorld> World = MakeMatchWorld(RErederIzuravi{}, Url, true);
    for (int Index = 0; Index < 100; ++Index)
    {
        auto Owned = std::make_unique<UProjectileBenchConnection>();
        Owned->InitSequence(100, 200);
        Owned->InitBase(*World->NetDriver, nullptr, World->URL, EConnectionState::Open, 1024, 28);
        Owned->RemoteAddr =
            FIpEndpoint::V4(10, 1, static_cast<uint8_t>(Index >> 8), static_cast<uint8_t>(Index), 40000);
        Owned->Handler.reset();
        Owned->StatelessConnectComponent = nullptr;
        Owned->InitSendBuffer();
        Owned->ClientLoginState = LoginStateLoggingIn;
        UNetConnection& Connection = *World->NetDriver->AddClientConnection(std::move(Owned));
        const FUniqueNetIdRepl Id(FName("QUAR"), fmt::format("{:08x}000000000000000000000000", Index));
        APlayerController* Controller =
            World->LoginSyntheticPlayer(Connection, Id, fmt::format("?Name=Bench{}", Index));
        if (Controller != nullptr && Controller->Pawn.Get() != nullptr)
            Controller->Pawn->SetActorLocation(FVector{float(Index % 10) * 500.0f, float(Index / 10) * 500.0f, 100.0f});
    }
    FWeaponProjectileState& Projectiles = ZorvWeaponProjectiles::StateOf(*World);
    for (int Index = 0; Index < 200; ++Index)
    {
        auto* Grenade = World->SpawnActor<AZorvProjectileBase>(GUClassArray::StaticClass<AZorvProjectileBase>());
        Grenade->FlightPosition = FVector{float(Index % 20) * 250.0f, float(Index / 20) * 500.0f, 10000.0f};
        Grenade->ExplodeAt = 1.0e9f;
        FTrackedGrenade& Entry = Projectiles.TrackedGrenades.emplace_back();
        Entry.Projectile = Grenade;
        Entry.Radius = Index % 2 == 0 ? 250.0f : 70.0f;
        Entry.Proximity = Index % 2 == 0;
    }
    for (auto _ : State) ZorvWeaponProjectiles::Tick(*World);
    if (Projectiles.TrackedGrenades.size() != 200) State.SkipWithError("a grenade sensed a pawn");
    World->DisposeAsync().get();
    Log::SetSilenced(false);
}
BENCHMARK(BM_WeaponProjectileTick200Grenades100Connections)->Unit(benchmark::kMicrosecond);

} // namespace
