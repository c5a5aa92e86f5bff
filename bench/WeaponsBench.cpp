// The weapons' hot paths: a stats lookup with its fall-off per reported hit,
// the weak-spot search that finds nothing in all of its 30 tries over the
// synthetic map bake (in the open and among its props), the reload tick over
// 100 running reloads, and the weapon projectiles' grenade pass over 100
// connections.

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/AssetRegistry.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Core/ObjectGlobals.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/Map/MapStructures.h"
#include "Game/Items/WeaponActorClasses.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Loot/Hydrants.h"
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
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{
using namespace vorel;

// Names as hit registration has them: different rows, mixed case.
constexpr std::array<std::string_view, 4> Weapons{"WID_Rifle_Auto_T03", "wid_shotgun_pump_t02", "WID_Harvest_Pickaxe_Default",
                                                  "D_Sword"};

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
    auto World = test::MakeWorldForTest({}, 1);
    FPlayerRig Player = SpawnPlayer(*World);
    Player.Pawn->SetActorLocation(FVector{0.0f, 0.0f, 60000.0f});
    Player.Pawn->ViewRotation = FRotator{};
    auto* Prop = World->SpawnActor<ABuildingActor>(GUClassArray::StaticClass<ABuildingActor>());
    Prop->bPlayerPlaced = false;
    FHitResult Hit;
    Hit.ImpactPoint = FVector{200.0f, 0.0f, 60060.0f};
    for (auto _ : State)
    {
        ZorvWeakSpots::OnMeleeHit(*World, *Player.State, *Prop, Hit, true, std::nullopt);
        benchmark::ClobberMemory();
    }
    if (ZorvWeakSpots::EntryFor(*Prop, *Player.State)) State.SkipWithError("a spot was found in the open air");
    Log::SetSilenced(false);
}
BENCHMARK(BM_WeakSpotThirtyFailedTries)->Unit(benchmark::kMicrosecond);

// The same 30 failed tries among the map's props: the player in front of the
// broadest prop of the 2000-unit cell that holds the most props. Arg 0: a
// map actor without a baked prop, struck at a point far behind the player,
// 300 units from the prop: the world sweeps that meet something are refused
// for their distance from the hit. Arg 1: the prop itself, 420 units away,
// traced on its own shapes, which every try falls short of. The counter
// "meeting" is how many of 30 sample tries meet a surface at all.
void BM_WeakSpotThirtyFailedTriesAmongProps(benchmark::State& State)
{
    Log::SetSilenced(true);
    const bool bOwnShapes = State.range(0) == 1;
    const auto CellOf = [](const FVector& At) {
        return (int64_t(std::floor(At.X / 2000.0f)) << 32) ^ int64_t(uint32_t(int32_t(std::floor(At.Y / 2000.0f))));
    };
    std::unordered_map<int64_t, size_t> PropsInCell;
    for (const ZorvMapProps::FMapProp& Prop : ZorvMapProps::All()) ++PropsInCell[CellOf(Prop.Location)];
    size_t MostNear = 0;
    int64_t BusiestCell = 0;
    for (const auto& [Cell, Count] : PropsInCell)
        if (Count > MostNear) std::tie(BusiestCell, MostNear) = std::pair(Cell, Count);
    const ZorvMapProps::FMapProp* Busiest = nullptr;
    float Broadest = 0.0f;
    for (const ZorvMapProps::FMapProp& Prop : ZorvMapProps::All())
    {
        if (CellOf(Prop.Location) != BusiestCell || ZorvMapStructures::InstancesOf(Prop).empty()) continue;
        const ZorvMapStructures::FBox Box = ZorvMapStructures::BoxOf(Prop);
        const float Face = (Box.Max.Y - Box.Min.Y) * (Box.Max.Z - Box.Min.Z);
        if (Face > Broadest) std::tie(Busiest, Broadest) = std::pair(&Prop, Face);
    }
    if (Busiest == nullptr)
    {
        State.SkipWithError("the map bake holds no prop");
        return;
    }
    const ZorvMapStructures::FBox Box = ZorvMapStructures::BoxOf(*Busiest);
    const FVector Centre = ZorvMapStructures::CentreOf(Box.Min, Box.Max);
    auto World = test::MakeWorldForTest({}, 1);
    FPlayerRig Player = SpawnPlayer(*World);
    const float Away = bOwnShapes ? 420.0f : 300.0f;
    Player.Pawn->SetActorLocation(FVector{Box.Min.X - Away, Centre.Y - 35.0f, Centre.Z - 60.0f});
    Player.Pawn->ViewRotation = FRotator{};
    ABuildingActor* Target = nullptr;
    std::optional<std::string> Path;
    FHitResult Hit;
    if (bOwnShapes)
    {
        Path = Busiest->CookedPath();
        Target = ZorvHydrants::StandInFor(*World, *Path);
        Hit.ImpactPoint = FVector{Box.Min.X, Centre.Y, Centre.Z};
    }
    else
    {
        Target = World->SpawnActor<ABuildingActor>(GUClassArray::StaticClass<ABuildingActor>());
        Hit.ImpactPoint = FVector{Box.Min.X - 5000.0f, Centre.Y, Centre.Z};
    }
    Target->bPlayerPlaced = false;

    // The tries looking straight ahead: 400 units in a cone of 30 degrees
    // across and 12 up and down, from 35 units right of the pawn and 60 up.
    const FVector Start{Player.Pawn->Location.X, Player.Pawn->Location.Y + 35.0f, Player.Pawn->Location.Z + 60.0f};
    auto Probe = test::MakeWorldForTest({{"WEAKSPOT_FALLBACK_REACH", "1e9"}});
    const ZorvWeakSpots::FTracer Trace = bOwnShapes ? *ZorvWeakSpots::TraceFor(*Target, Path, Hit)
                                                    : ZorvWeakSpots::NearHitTrace(*Probe, Hit);
    ZorvWeakSpots::FRandom Draws(1);
    int32_t Meeting = 0;
    for (int32_t Try = 0; Try < ZorvWeakSpots::Tries; ++Try)
    {
        const FVector Along = ZorvWeakSpots::RandCone(Draws, FVector{1.0f, 0.0f, 0.0f}, 30.0f * 3.14159265f / 180.0f,
                                                      12.0f * 3.14159265f / 180.0f);
        Meeting += Trace(Start, FVector{Start.X + Along.X * 400.0f, Start.Y + Along.Y * 400.0f,
                                        Start.Z + Along.Z * 400.0f})
                       .Hit;
    }
    State.counters["meeting"] = double(Meeting);

    for (auto _ : State)
    {
        ZorvWeakSpots::OnMeleeHit(*World, *Player.State, *Target, Hit, true,
                                  Path ? std::optional<std::string_view>(*Path) : std::nullopt);
        benchmark::ClobberMemory();
    }
    if (ZorvWeakSpots::EntryFor(*Target, *Player.State)) State.SkipWithError("a spot was found");
    State.SetLabel(Busiest->Name);
    Log::SetSilenced(false);
}
BENCHMARK(BM_WeakSpotThirtyFailedTriesAmongProps)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// 100 players each reloading a rifle. Arg 0: timed reloads whose rounds are
// not due yet, the tick of nearly every frame. Arg 1: shell-by-shell reloads
// that each put a shell in on every tick, from a reserve that never ends (the
// magazines are emptied again between ticks).
void BM_ReloadTick100(benchmark::State& State)
{
    Log::SetSilenced(true);
    const bool bEveryTick = State.range(0) == 1;
    auto World = test::MakeWorldForTest({{"RELOAD_SECONDS", bEveryTick ? "0.0001" : "1000000"}});
    const std::string_view Name = bEveryTick ? "WID_Assault_Auto_Common" : "WID_Assault_Vorel_Common";
    std::vector<AZorvWeapon*> Weapons;
    for (int32_t Index = 0; Index < 100; ++Index)
    {
        FPlayerRig Player = SpawnPlayer(*World);
        auto* Inventory = World->SpawnActor<AZorvInventory>(GUClassArray::StaticClass<AZorvInventory>());
        Player.Controller->WorldInventory = Inventory;
        FZorvItemEntry Rifle;
        Rifle.ItemDefinition = UAssetRegistry::GetOrCreate("/Game/Orvane/Items/Weapons/" + std::string(Name) + "." +
                                                           std::string(Name));
        Rifle.LoadedAmmo = bEveryTick ? 0 : 1;
        Inventory->Inventory.Add(Rifle);
        FZorvItemEntry Ammo;
        Ammo.ItemDefinition = ZorvWeaponActorClasses::AmmoItemFor(Rifle.ItemDefinition);
        Ammo.Count = bEveryTick ? 1000000000 : 500;
        Inventory->Inventory.Add(Ammo);
        Player.Pawn->EquipInventoryItem(Rifle);
        const FPredictionKey Key{int16_t(Index + 1), 0, false, true};
        Weapons.push_back(Player.Pawn->CurrentWeapon.Get());
        ZorvReloadSystem::Begin(*Player.Pawn, *Weapons.back(), "bench", &Key);
    }
    const auto& Reloads = World->GetSubsystem<ZorvReloadSystem::FState>().Reloads;
    if (Reloads.size() != 100 || (bEveryTick && Reloads.front().second.ShellInterval <= 0.0f))
        State.SkipWithError("not every reload started as it should");
    float Now = 0.0f;
    for (auto _ : State)
    {
        Now += 0.01f;
        if (bEveryTick)
            for (AZorvWeapon* Weapon : Weapons) Weapon->AmmoCount = 0;
        ZorvReloadSystem::Tick(*World, Now);
    }
    if (Reloads.size() != 100) State.SkipWithError("a reload ended");
    Log::SetSilenced(false);
}
BENCHMARK(BM_ReloadTick100)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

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
