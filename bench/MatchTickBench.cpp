// One benchmark-match tick as the match loop runs it (moves, world tick,
// acknowledgements) over N synthetic players on a listening loopback world,
// and the counting send every synthetic packet takes. The tick's cost is what
// the match ramp's budget judges; the send is paid per packet.
//
// Two tick cases: right after the join (channels still opening at the
// relevancy budget's rate, as a match's first seconds are), and the steady
// state of a match in progress, where every relevant actor has its channel
// and a tick is updates only. Before/after figures of update-path work mean
// something only in the second.

#include "BenchMatchRig.h"

#include "Benchmark/BenchMatch.h"
#include "Benchmark/SyntheticConnection.h"
#include "Benchmark/SyntheticPlayer.h"
#include "Channels/Actor/ActorChannel.h"
#include "Channels/Actor/ComponentBlock.h"
#include "Core/AssetRegistry.h"
#include "Core/ClassArray.h"
#include "Core/ErederIzuravi.h"
#include "Core/GameModePresets.h"
#include "Core/Log.h"
#include "Game/Creative/Creative.h"
#include "Game/Items/ZorvItemEntry.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Weapons/Shots.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Net/Packets/PacketTraits.h"
#include "Replication/ObjectSnapshot.h"
#include "World/MatchWorld.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace
{
using namespace vorel;

// CPU time of every thread of the process.
double MatchTickProcessCpuSeconds()
{
    timespec Now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &Now);
    return static_cast<double>(Now.tv_sec) + static_cast<double>(Now.tv_nsec) * 1e-9;
}

struct FMatchTickBenchWorld
{
    std::unique_ptr<UWorld> World = std::make_unique<UWorld>();
    std::vector<std::unique_ptr<SyntheticPlayer>> Players;

    explicit FMatchTickBenchWorld(int32_t Count, std::vector<FSettingPair> Extra = {})
    {
        Log::SetSilenced(true);
        Players = bench::StartBenchMatch(*World, Count, Extra);
    }
    ~FMatchTickBenchWorld() { World->DisposeAsync().get(); }

    // What a bench adds to every tick before the world's, if anything.
    std::function<void()> OnTick;

    // The channels the tick's replication pass opened.
    int32_t Tick()
    {
        const float Delta = BenchMatchDefaultTickSeconds;
        for (const auto& Player : Players) Player->Move(*World, Delta);
        if (OnTick) OnTick();
        World->Tick(Delta);
        for (const auto& Player : Players) Player->AcknowledgeEverythingSent();
        return World->NetDriver != nullptr ? World->NetDriver->GetLastPassStats().ChannelsOpened : 0;
    }

    // Open channels over every client connection.
    int64_t OpenChannels() const
    {
        int64_t Count = 0;
        if (World->NetDriver != nullptr)
            for (const UNetConnection* Connection : World->NetDriver->GetClientConnections())
                Count += static_cast<int64_t>(Connection->OpenChannels.size());
        return Count;
    }

    // What an actor channel holds in place on average: the channel itself
    // and the block state its class's rows keep (heap its members point to
    // is not counted).
    double ActorChannelBytes() const
    {
        int64_t Channels = 0;
        int64_t Bytes = 0;
        if (World->NetDriver != nullptr)
            for (const UNetConnection* Connection : World->NetDriver->GetClientConnections())
                for (const auto& Channel : Connection->OpenChannels)
                {
                    if (Channel->ChType != ChTypeActor) continue;
                    const auto& ActorChannel = static_cast<const UActorChannel&>(*Channel);
                    Bytes += int64_t(sizeof(UActorChannel));
                    const AActor* Actor = ActorChannel.GetActor();
                    if (ActorChannel.BoundClassRecord() != nullptr && Actor != nullptr)
                        Bytes += ComponentBlocks::Of(*ActorChannel.BoundClassRecord(), *Actor).StateSize;
                    ++Channels;
                }
        return Channels > 0 ? double(Bytes) / double(Channels) : 0.0;
    }

    // Ticks until QuietTicks in a row opened no channel (at most MaxTicks);
    // the number of ticks it took.
    int32_t TickUntilChannelsSettle(int32_t QuietTicks, int32_t MaxTicks)
    {
        int32_t Quiet = 0;
        int32_t Ticks = 0;
        while (Quiet < QuietTicks && Ticks < MaxTicks)
        {
            Quiet = Tick() == 0 ? Quiet + 1 : 0;
            ++Ticks;
        }
        return Ticks;
    }
};

void BM_BenchMatchTick(benchmark::State& State)
{
    FMatchTickBenchWorld Match(static_cast<int32_t>(State.range(0)));
    for (int Warm = 0; Warm < 30; ++Warm) Match.Tick();
    for (auto _ : State) Match.Tick();
    State.counters["players"] = static_cast<double>(Match.Players.size());
}
// Arg 0 is the frame's fixed cost: every feature of the match's tick list
// with nothing to do, its watchdog marks, and the network steps with no one
// to serve.
BENCHMARK(BM_BenchMatchTick)->Arg(0)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// The same match once every channel is open: warmed until a second of ticks
// opened nothing (players still move, so an actor that comes into range
// later may still open one; "opened" counts them per measured tick).
void RunSteadyMatchTicks(benchmark::State& State, FMatchTickBenchWorld& Match)
{
    const int32_t TicksPerSecond = static_cast<int32_t>(1.0f / BenchMatchDefaultTickSeconds + 0.5f);
    const int32_t Warm = Match.TickUntilChannelsSettle(TicksPerSecond, 120 * TicksPerSecond);
    int64_t Opened = 0;
    int64_t PassedOver = 0;
    int64_t Quiet = 0;
    const uint64_t LookupsBefore = RErederIzuravi::TextLookups();
    const double CpuBefore = MatchTickProcessCpuSeconds();
    for (auto _ : State)
    {
        Opened += Match.Tick();
        PassedOver += Match.World->NetDriver->GetLastPassStats().ChannelsPassedOver;
        Quiet += Match.World->NetDriver->GetLastPassStats().ChannelsFoundQuiet;
    }
    const uint64_t Lookups = RErederIzuravi::TextLookups() - LookupsBefore;
    // Every thread's time (the replication workers' too): on a loaded
    // machine a steadier figure than the wall clock.
    State.counters["cpu_ms_all_threads"] = benchmark::Counter(
        (MatchTickProcessCpuSeconds() - CpuBefore) * 1000.0 / static_cast<double>(State.iterations()));
    State.counters["players"] = static_cast<double>(Match.Players.size());
    State.counters["warm_ticks"] = static_cast<double>(Warm);
    State.counters["channels"] = static_cast<double>(Match.OpenChannels());
    State.counters["actor_channel_bytes"] = Match.ActorChannelBytes();
    // Object snapshots that shadows in step hold by reference, at the end.
    State.counters["snapshots"] = static_cast<double>(FObjectSnapshot::NumLive());
    State.counters["opened"] = benchmark::Counter(static_cast<double>(Opened), benchmark::Counter::kAvgIterations);
    // Channels a pass found not due from their schedule entries alone, per tick.
    State.counters["passed_over"] =
        benchmark::Counter(static_cast<double>(PassedOver), benchmark::Counter::kAvgIterations);
    // Due channels a pass found quiet from their schedule entries alone, per tick.
    State.counters["quiet"] = benchmark::Counter(static_cast<double>(Quiet), benchmark::Counter::kAvgIterations);
    // Settings looked up by their text per tick: none once every table is made.
    State.counters["setting_lookups"] =
        benchmark::Counter(static_cast<double>(Lookups), benchmark::Counter::kAvgIterations);
}
void BM_BenchMatchTickSteady(benchmark::State& State)
{
    FMatchTickBenchWorld Match(static_cast<int32_t>(State.range(0)));
    RunSteadyMatchTicks(State, Match);
}
// A fixed count: the warm-up is long, and one run of it is enough.
BENCHMARK(BM_BenchMatchTickSteady)->Arg(100)->Iterations(600)->Unit(benchmark::kMicrosecond);

// The same match without the vehicles (no warmup row, no spawner), to set
// what they cost beside it.
void BM_BenchMatchTickSteadyVehiclesOff(benchmark::State& State)
{
    FMatchTickBenchWorld Match(static_cast<int32_t>(State.range(0)), {{"VEHICLES_ENABLED", "0"}});
    RunSteadyMatchTicks(State, Match);
}
BENCHMARK(BM_BenchMatchTickSteadyVehiclesOff)->Arg(100)->Iterations(600)->Unit(benchmark::kMicrosecond);

// The same without the map's ziplines registered: what their 68 network
// actors cost the steady tick, side by side with the line above.
void BM_BenchMatchTickSteadyNoZiplines(benchmark::State& State)
{
    FMatchTickBenchWorld Match(static_cast<int32_t>(State.range(0)), {{"ZIPLINE_REPLICATE_ACTORS", "0"}});
    RunSteadyMatchTicks(State, Match);
}
BENCHMARK(BM_BenchMatchTickSteadyNoZiplines)->Arg(100)->Iterations(600)->Unit(benchmark::kMicrosecond);

// The same match under the creative mode with every client taken to have
// the hub loaded, so the players claim the twelve plots: with plots on
// (arg 1) the creative tick and the plots' actors join the tick; with
// CREATIVE_PLOTS "0" (arg 0) the same world without them.
void BM_BenchMatchTickSteadyCreative(benchmark::State& State)
{
    FMatchTickBenchWorld Match(static_cast<int32_t>(State.range(0)),
                               bench::PresetSettings("creative", {{"CREATIVE_ASSUME_LEVEL", "1"},
                                                                  {"CREATIVE_PLOTS", State.range(1) != 0 ? "1" : "0"}}));
    RunSteadyMatchTicks(State, Match);
    // Pawns the portals (or a respawn) ever moved: the players' circles round
    // the hub spawn cross the portals.
    State.counters["teleported"] =
        static_cast<double>(Match.World->GetSubsystem<ZorvCreative::FState>().TeleportedAt.size());
}
BENCHMARK(BM_BenchMatchTickSteadyCreative)->Args({100, 0})->Args({100, 1})->Iterations(600)->Unit(benchmark::kMicrosecond);

// The same match with as many actors again that every player sees and that
// update ten times a second and rarely change, as a match's standing
// buildings do: most of their channels are not due in a given tick.
void BM_BenchMatchTickSteadySlowActors(benchmark::State& State)
{
    FMatchTickBenchWorld Match(static_cast<int32_t>(State.range(0)));
    for (int64_t Index = 0; Index < State.range(1); ++Index)
    {
        AActor* Actor = Match.World->SpawnActor(GUClassArray::StaticClass<AActor>());
        Actor->bAlwaysRelevant = true;
        Actor->NetUpdateFrequency = 10.0f;
        Actor->SetReplicates(true);
    }
    RunSteadyMatchTicks(State, Match);
}
BENCHMARK(BM_BenchMatchTickSteadySlowActors)->Args({100, 300})->Iterations(600)->Unit(benchmark::kMicrosecond);

// The same match where every player fires ten times a second: each shot's
// cue is a reliable multicast to the other players (the cue every reported
// shot sends), a sixth of the players firing on each 60 Hz tick. The
// synthetic players send nothing, so the shots go straight to the server's
// shot cue, with a weapon equipped that has a clip.
void BM_BenchMatchTickSteadyFiring(benchmark::State& State)
{
    FMatchTickBenchWorld Match(static_cast<int32_t>(State.range(0)));
    std::vector<APawn*> Shooters;
    for (const auto& Player : Match.Players)
    {
        APlayerController* Controller = Player->Controller.Get();
        APawn* Pawn = Controller != nullptr ? Controller->Pawn.Get() : nullptr;
        if (Pawn == nullptr) continue;
        FZorvItemEntry Gun;
        Gun.ItemDefinition =
            UAssetRegistry::GetOrCreate("/Game/Orvane/Items/Weapons/WID_Smg_Burst_Wisp.WID_Smg_Burst_Wisp");
        Gun.LoadedAmmo = 30;
        Pawn->EquipInventoryItem(Gun);
        if (Pawn->CurrentWeapon.Get() != nullptr) Shooters.push_back(Pawn);
    }
    constexpr int32_t TicksBetweenShots = 6;
    int64_t Tick = 0;
    Match.OnTick = [&] {
        for (size_t Index = 0; Index < Shooters.size(); ++Index)
            if ((Tick + int64_t(Index)) % TicksBetweenShots == 0)
                if (AZorvWeapon* Weapon = Shooters[Index]->CurrentWeapon.Get())
                    ZorvShots::SendShotCue(*Shooters[Index], *Weapon, nullptr);
        ++Tick;
    };
    RunSteadyMatchTicks(State, Match);
    State.counters["shooters"] = static_cast<double>(Shooters.size());
}
BENCHMARK(BM_BenchMatchTickSteadyFiring)->Arg(100)->Iterations(600)->Unit(benchmark::kMicrosecond);

// A 200-byte packet through a synthetic connection's chain and counters;
// every eighth one is also copied into the sample queue.
void BM_SyntheticConnectionSend(benchmark::State& State)
{
    FMatchTickBenchWorld Match(1);
    SyntheticConnection& Connection = *Match.Players.front()->Connection;
    std::vector<uint8_t> Packet(200);
    for (size_t I = 0; I < Packet.size(); ++I) Packet[I] = static_cast<uint8_t>(I * 7);
    FOutPacketTraits Traits;
    for (auto _ : State) Connection.LowLevelSend(Packet, static_cast<int64_t>(Packet.size()) * 8, Traits);
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) * static_cast<int64_t>(Packet.size()));
}
BENCHMARK(BM_SyntheticConnectionSend);

} // namespace
