// The creative toys' per-tick costs in a 100-player creative match: the
// pinball tick with 100 bumpers and flippers nobody touches (one rescan of
// the network actors a second, amortised over 60 ticks), the speed-pad
// factor that every speed recompute asks for, with and without boosts, and
// the item devices' idle intake among 10,000 network actors.

#include "BenchMatchRig.h"

#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/BuildingTrap.h"
#include "Game/Building/Traps/Traps.h"
#include "Game/Creative/Creative.h"
#include "Game/Creative/CreativeDevices.h"
#include "Game/Creative/CreativeIslandTemplates.h"
#include "Game/Creative/CreativeOptions.h"
#include "Game/Creative/CreativeProps.h"
#include "Game/Creative/CreativeSpeedPads.h"
#include "Game/Gadgets/Chill.h"
#include "Game/Items/WeaponActorClasses.h"
#include "Game/Items/ZorvPickup.h"
#include "Net/IpNetDriver.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
using namespace vorel;

struct FToysBenchWorld
{
    std::unique_ptr<UWorld> World = std::make_unique<UWorld>();
    std::vector<std::unique_ptr<SyntheticPlayer>> Players;

    FToysBenchWorld(int32_t PlayerCount, int32_t ToyCount)
    {
        Log::SetSilenced(true);
        Players = bench::StartBenchMatch(*World, PlayerCount,
                                         bench::PresetSettings("creative", {{"CREATIVE_ASSUME_LEVEL", "1"}}));
        for (int Tick = 0; Tick < 5; ++Tick) World->Tick(1.0f / 60.0f);
        // A row of toys on the first plot, away from every player.
        const FVector& Centre = ZorvCreative::Plots()[0].VolumeAt;
        for (int32_t Index = 0; Index < ToyCount; ++Index)
        {
            const char* Path = Index % 2 == 0 ? "/Game/Playset/Toys/BP_PinballBumper.BP_PinballBumper_C"
                                              : "/Game/Playset/Toys/BP_PinballFlipper.BP_PinballFlipper_C";
            AActor* Toy = World->SpawnActor(GUClassArray::StaticClassForPath<ABuildingActor>(Path));
            Toy->SetActorLocation(FVector{Centre.X - 20000.0f + float(Index) * 400.0f, Centre.Y - 20000.0f, Centre.Z});
            Toy->Rotation.Yaw = float(Index * 37 % 360);
        }
    }
    ~FToysBenchWorld()
    {
        World->DisposeAsync().get();
        for (int32_t Plot = 0; Plot < ZorvCreative::PlotCount; ++Plot)
            ZorvCreativeIslandCollision::Set(Plot, nullptr, ZorvCreative::Plots()[size_t(Plot)].VolumeAt);
    }
    APlayerState& Player(size_t Index) { return *Players[Index]->Controller->PlayerState.Get(); }
    // The player runs at x1.5 for as long as the bench: a pad with its
    // duration "Infinite" fired on their pawn.
    void Boost(size_t Index)
    {
        if (Pad == nullptr)
        {
            Pad = World->SpawnActor(GUClassArray::StaticClassForPath<ABuildingActor>("/Game/Playset/Toys/SpeedPad.SpeedPad_C"));
            ZorvCreativeOptions::Set(*World, *Pad, std::vector<ZorvCreativeOptions::FPair>{{"DurationValue", "Infinite"}});
        }
        ZorvCreativeSpeedPads::Apply(*World, *Pad, *Players[Index]->Controller->Pawn.Get());
    }
    AActor* Pad = nullptr;
};

void BM_CreativePropsTick(benchmark::State& State)
{
    FToysBenchWorld Match(100, int32_t(State.range(0)));
    float Now = Match.World->TimeSeconds;
    for (auto _ : State)
    {
        Now += 1.0f / 60.0f;
        ZorvCreativeProps::Tick(*Match.World, Now);
    }
    const auto& Toys = Match.World->GetSubsystem<ZorvCreativeProps::FState>();
    State.counters["toys"] = double(Toys.Bumpers.size() + Toys.Flippers.size());
    State.counters["players"] = double(Match.Players.size());
}
BENCHMARK(BM_CreativePropsTick)->ArgName("toys")->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond);

// Arg 0: no boost in the match (most matches); arg 1: all 100 players boosted.
void BM_SpeedPadMultiplier(benchmark::State& State)
{
    FToysBenchWorld Match(100, 0);
    if (State.range(0) != 0)
        for (size_t Index = 0; Index < Match.Players.size(); ++Index) Match.Boost(Index);
    APlayerState& Player = Match.Player(7);
    for (auto _ : State) benchmark::DoNotOptimize(ZorvCreativeSpeedPads::Multiplier(*Match.World, Player));
}
BENCHMARK(BM_SpeedPadMultiplier)->ArgName("boosted")->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

// The one speed recompute, with the pad's factor among its modifiers.
void BM_ApplySpeedsCreative(benchmark::State& State)
{
    FToysBenchWorld Match(100, 0);
    APlayerState& Player = Match.Player(7);
    if (State.range(0) != 0) Match.Boost(7);
    for (auto _ : State)
    {
        ZorvChill::ApplySpeeds(*Match.World, Player);
        benchmark::DoNotOptimize(Player.MovementSet);
    }
}
BENCHMARK(BM_ApplySpeedsCreative)->ArgName("boosted")->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

// 20 item devices on a plot whose game is idle, every one due for its
// intake scan, in a match of 10,000 network actors of which 200 are resting
// pickups lying elsewhere: one tick's intake of all 20. "scans" counts the
// walks of the network actors per tick.
void BM_CreativeItemDeviceIntake(benchmark::State& State)
{
    FToysBenchWorld Match(10, 0);
    UWorld& World = *Match.World;
    const FVector& Centre = ZorvCreative::Plots()[0].VolumeAt;
    std::vector<ABuildingTrap*> Devices;
    for (int32_t Index = 0; Index < 20; ++Index)
    {
        auto* Device = static_cast<ABuildingTrap*>(World.SpawnActor(GUClassArray::StaticClassForPath<ABuildingTrap>(
            "/Game/Playset/Devices/Trap_Floor_Minigame_Spawner.Trap_Floor_Minigame_Spawner_C")));
        Device->TrapKind = ETrapKind::ItemSpawner;
        Device->SetActorLocation(FVector{Centre.X - 10000.0f + float(Index) * 1000.0f, Centre.Y, Centre.Z});
        Devices.push_back(Device);
    }
    for (int32_t Index = 0; Index < 200; ++Index)
    {
        AZorvPickup* Pickup = World.SpawnActor<AZorvPickup>(GUClassArray::StaticClass<AZorvPickup>());
        Pickup->SetActorLocation(FVector{Centre.X + float(Index % 20) * 300.0f, Centre.Y + 5000.0f + float(Index / 20) * 300.0f,
                                         Centre.Z});
        Pickup->PrimaryPickupItemEntry = ZorvWeaponActorClasses::WorldLootEntry(
            "/Game/Orvane/Items/Weapons/WID_Assault_Auto_Common.WID_Assault_Auto_Common", 1);
    }
    UClass* Wall = GUClassArray::StaticClassForPath<ABuildingActor>(
        "/Game/Building/ActorBlueprints/Player/Wood/L1/PBWA_W1_Solid.PBWA_W1_Solid_C");
    while (World.NetDriver->GetNetworkObjects().Num() < 10000)
        World.SpawnActor(Wall)->SetActorLocation(FVector{Centre.X, Centre.Y - 15000.0f, Centre.Z});
    FTrapBehaviour Behaviour;
    Behaviour.Kind = ETrapKind::ItemSpawner;
    auto& Items = World.GetSubsystem<ZorvCreativeDevices::FState>();
    const int64_t ScansBefore = Items.RestingPickupScans;
    float Now = World.TimeSeconds;
    for (auto _ : State)
    {
        // Every device is due each time.
        Now += 0.25f;
        World.TimeSeconds = Now;
        for (ABuildingTrap* Device : Devices) ZorvCreativeDevices::TickItemDevice(World, *Device, Behaviour, Now);
    }
    State.counters["scans"] = double(Items.RestingPickupScans - ScansBefore) / double(State.iterations());
    State.counters["resting"] = double(Items.RestingPickupCache.size());
    State.counters["actors"] = double(World.NetDriver->GetNetworkObjects().Num());
}
BENCHMARK(BM_CreativeItemDeviceIntake)->Unit(benchmark::kMicrosecond);

} // namespace
