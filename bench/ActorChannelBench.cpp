#include "ChannelBenchRig.h"

#include "TestKit/ConnectionTestHarness.h"
#include "TestKit/WorldTestKit.h"

#include "Channels/Actor/ActorChannel.h"
#include "Core/AssetRegistry.h"
#include "Core/ClassArray.h"
#include "Core/ErederIzuravi.h"
#include "Core/Log.h"
#include "Game/Items/ZorvInventory.h"
#include "Replication/RepLayout.h"
#include "Replication/SharedCompareFrame.h"
#include "World/Pawn.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace vorel;

using bench::FChannelBenchConnection;

// An open connection of Driver whose sends are only counted.
std::unique_ptr<FChannelBenchConnection> OpenActorBenchConnection(FConnectionDriver& Driver)
{
    auto Connection = std::make_unique<FChannelBenchConnection>();
    bench::InitOpenConnection(*Connection, Driver);
    return Connection;
}

// A 100-player world seen by 100 connections: every connection holds an
// open, acknowledged channel for every pawn (10,000 channels).
struct FActorBenchMatch
{
    static constexpr int32_t Players = 100;

    FActorBenchMatch()
    {
        Log::SetSilenced(true);
        const size_t HeapBefore = mallinfo2().uordblks;
        Driver.MakeActorChannel = [] { return std::make_unique<UActorChannel>(); };
        World = test::MakeWorldForTest();
        for (int32_t Index = 0; Index < Players; ++Index)
        {
            auto* Pawn = World->SpawnActor<APawn>(GUClassArray::StaticClass<APawn>());
            Pawn->SetActorLocation(FVector{float(Index % 10) * 3000.0f, float(Index / 10) * 3000.0f, 100.0f});
            Pawns.push_back(Pawn);
        }
        for (int32_t Index = 0; Index < Players; ++Index)
        {
            auto Connection = OpenActorBenchConnection(Driver);
            Connection->ViewLocation = Pawns[size_t(Index)]->Location;
            for (APawn* Pawn : Pawns) Channels.push_back(bench::OpenAckedChannel(*Connection, *Pawn));
            Connection->FlushNet();
            Connection->AcknowledgeEverythingSent();
            Connections.push_back(std::move(Connection));
        }
        // The first comparison of a channel binds its shadow to the layout;
        // the passes measured are the steady state after it.
        Pass();
        HeapBytesPerChannel = double(mallinfo2().uordblks - HeapBefore) / double(Channels.size());
    }
    ~FActorBenchMatch()
    {
        for (auto& Connection : Connections) Connection->CleanUp();
        Log::SetSilenced(false);
    }

    // One replication pass at 30 Hz: every channel of every connection, then
    // each connection's packets go out and are acknowledged. Shared: in a
    // shared compare frame, as the net driver runs its passes.
    int32_t Pass(bool bAdvance = true, bool bShared = false)
    {
        if (bAdvance) Driver.Time += 1.0f / 30.0f;
        const FSharedPassScope Scope(bShared ? FRepLayout::NewSharedFrame(RErederIzuravi{}) : 0);
        int32_t Sent = 0;
        for (UActorChannel* Channel : Channels) Sent += Channel->ReplicateActorUpdate(false) ? 1 : 0;
        for (auto& Connection : Connections)
        {
            Connection->FlushNet();
            Connection->AcknowledgeEverythingSent();
        }
        return Sent;
    }

    // The first passes of a mode build what the mode keeps (shared object
    // states, shadows in step with them); channels far apart are due every
    // few passes, so the measured passes are the steady state after a few.
    void WarmUp(bool bShared)
    {
        for (int32_t Warm = 0; Warm < 8; ++Warm) Pass(true, bShared);
    }

    // The passes a benchmark measures, kept out of line so that an
    // instruction-count profile (callgrind --toggle-collect) finds them.
    [[gnu::noinline, gnu::noclone]] int32_t MeasuredPass(bool bAdvance, bool bShared)
    {
        return Pass(bAdvance, bShared);
    }

    test::FTestDriver Driver;
    std::unique_ptr<UWorld> World;
    std::vector<APawn*> Pawns;
    std::vector<std::unique_ptr<FChannelBenchConnection>> Connections;
    std::vector<UActorChannel*> Channels;
    // What the world's players, connections and open channels hold, per channel.
    double HeapBytesPerChannel = 0.0;
};

void ReportMatch(benchmark::State& State, const FActorBenchMatch& Match, int64_t Sent, int64_t Passes)
{
    State.SetItemsProcessed(Passes * int64_t(Match.Channels.size()));
    State.counters["bunches/pass"] = double(Sent) / double(Passes);
    State.counters["heapBytes/channel"] = Match.HeapBytesPerChannel;
}

// Opening: one connection opens a channel for each of the 100 pawns (the
// opening bunch, the property sets, the seeded shadow), then is cleaned up
// outside the measurement. What a match pays for every actor that becomes
// relevant to a player.
void BM_ActorChannelOpenPawnChannels(benchmark::State& State)
{
    Log::SetSilenced(true);
    test::FTestDriver Driver;
    Driver.MakeActorChannel = [] { return std::make_unique<UActorChannel>(); };
    std::unique_ptr<UWorld> World = test::MakeWorldForTest();
    std::vector<APawn*> Pawns;
    for (int32_t Index = 0; Index < FActorBenchMatch::Players; ++Index)
    {
        auto* Pawn = World->SpawnActor<APawn>(GUClassArray::StaticClass<APawn>());
        Pawn->SetActorLocation(FVector{float(Index % 10) * 3000.0f, float(Index / 10) * 3000.0f, 100.0f});
        Pawns.push_back(Pawn);
    }
    int64_t Opened = 0;
    for (auto _ : State)
    {
        State.PauseTiming();
        auto Connection = OpenActorBenchConnection(Driver);
        State.ResumeTiming();
        for (APawn* Pawn : Pawns)
        {
            auto* Channel = static_cast<UActorChannel*>(
                Connection->CreateChannelByName(FName(EName::Actor), EChannelCreateFlags::OpenedLocally, -1));
            Channel->SetChannelActor(*Pawn);
            Opened += Channel->ReplicateActor() ? 1 : 0;
        }
        State.PauseTiming();
        Connection->FlushNet();
        Connection->CleanUp();
        Connection.reset();
        State.ResumeTiming();
    }
    State.SetItemsProcessed(Opened);
    Log::SetSilenced(false);
}
BENCHMARK(BM_ActorChannelOpenPawnChannels)->Unit(benchmark::kMicrosecond);

// Arg 1: the passes run in shared compare frames (skip-unchanged), as the
// net driver runs them; 0: every getter for every channel.
void BM_ActorChannelUpdatePassAllMoving(benchmark::State& State)
{
    const bool bShared = State.range(0) != 0;
    FActorBenchMatch Match;
    Match.WarmUp(bShared);
    int64_t Sent = 0;
    int64_t Passes = 0;
    for (auto _ : State)
    {
        State.PauseTiming();
        for (APawn* Pawn : Match.Pawns)
        {
            Pawn->Location.X += 10.0f;
            ++Pawn->RemoteViewPitch;
            Pawn->GatherCurrentMovement(Match.Driver.Time);
        }
        State.ResumeTiming();
        Sent += Match.MeasuredPass(true, bShared);
        ++Passes;
    }
    ReportMatch(State, Match, Sent, Passes);
}
BENCHMARK(BM_ActorChannelUpdatePassAllMoving)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ActorChannelUpdatePassAllIdle(benchmark::State& State)
{
    const bool bShared = State.range(0) != 0;
    FActorBenchMatch Match;
    Match.WarmUp(bShared);
    int64_t Sent = 0;
    int64_t Passes = 0;
    for (auto _ : State)
    {
        Sent += Match.MeasuredPass(true, bShared);
        ++Passes;
    }
    ReportMatch(State, Match, Sent, Passes);
}
BENCHMARK(BM_ActorChannelUpdatePassAllIdle)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Nothing due: the gate alone, which must cost a few field reads per channel.
void BM_ActorChannelUpdatePassNothingDue(benchmark::State& State)
{
    FActorBenchMatch Match;
    int64_t Sent = 0;
    int64_t Passes = 0;
    for (auto _ : State)
    {
        Sent += Match.MeasuredPass(false, false);
        ++Passes;
    }
    ReportMatch(State, Match, Sent, Passes);
}
BENCHMARK(BM_ActorChannelUpdatePassNothingDue)->Unit(benchmark::kMicrosecond);

// 100 players, each with the inventory a login gives (17 rows), each seen by
// its own connection only, as inventories are.
struct FInventoryBenchMatch
{
    static constexpr int32_t Players = 100;
    static constexpr int32_t Rows = 17;

    FInventoryBenchMatch()
    {
        Log::SetSilenced(true);
        Driver.MakeActorChannel = [] { return std::make_unique<UActorChannel>(); };
        World = test::MakeWorldForTest();
        for (int32_t Index = 0; Index < Players; ++Index)
        {
            auto* Inventory = World->SpawnActor<AZorvInventory>(GUClassArray::StaticClass<AZorvInventory>());
            for (int32_t Row = 0; Row < Rows; ++Row)
            {
                FZorvItemEntry Entry;
                const std::string Name = "WID_Bench_Item_" + std::to_string(Row);
                Entry.ItemDefinition = UAssetRegistry::GetOrCreate("/Game/Items/" + Name + "." + Name);
                Entry.Count = 1 + Row;
                Inventory->Inventory.Add(std::move(Entry));
            }
            Inventories.push_back(Inventory);

            auto Connection = OpenActorBenchConnection(Driver);
            Channels.push_back(bench::OpenAckedChannel(*Connection, *Inventory));
            Connection->FlushNet();
            Connection->AcknowledgeEverythingSent();
            Connections.push_back(std::move(Connection));
        }
    }
    ~FInventoryBenchMatch()
    {
        for (auto& Connection : Connections) Connection->CleanUp();
        Log::SetSilenced(false);
    }

    // The custom-delta step of every inventory channel, then the packets go
    // out and are acknowledged.
    int32_t Pass()
    {
        int32_t Sent = 0;
        for (UActorChannel* Channel : Channels) Sent += Channel->ReplicateCustomDeltaUpdate() ? 1 : 0;
        for (auto& Connection : Connections)
        {
            Connection->FlushNet();
            Connection->AcknowledgeEverythingSent();
        }
        return Sent;
    }

    test::FTestDriver Driver;
    std::unique_ptr<UWorld> World;
    std::vector<AZorvInventory*> Inventories;
    std::vector<std::unique_ptr<FChannelBenchConnection>> Connections;
    std::vector<UActorChannel*> Channels;
};

// Every inventory changed one row's count since the client's base: a delta
// of one delta-struct row per channel.
void BM_ActorChannelInventoryDeltaOneRow(benchmark::State& State)
{
    FInventoryBenchMatch Match;
    int64_t Sent = 0;
    int64_t Passes = 0;
    int32_t Row = 0;
    for (auto _ : State)
    {
        State.PauseTiming();
        Row = (Row + 1) % FInventoryBenchMatch::Rows;
        for (AZorvInventory* Inventory : Match.Inventories)
        {
            FZorvItemEntry& Entry = Inventory->Inventory.Items[size_t(Row)];
            ++Entry.Count;
            Inventory->Inventory.MarkItemDirty(Entry);
        }
        State.ResumeTiming();
        Sent += Match.Pass();
        ++Passes;
    }
    State.SetItemsProcessed(Passes * int64_t(Match.Channels.size()));
    State.counters["bunches/pass"] = double(Sent) / double(Passes);
}
BENCHMARK(BM_ActorChannelInventoryDeltaOneRow)->Unit(benchmark::kMicrosecond);

// No inventory changed: what the always-tried field costs a channel.
void BM_ActorChannelInventoryUnchanged(benchmark::State& State)
{
    FInventoryBenchMatch Match;
    int64_t Sent = 0;
    int64_t Passes = 0;
    for (auto _ : State)
    {
        Sent += Match.Pass();
        ++Passes;
    }
    State.SetItemsProcessed(Passes * int64_t(Match.Channels.size()));
    State.counters["bunches/pass"] = double(Sent) / double(Passes);
}
BENCHMARK(BM_ActorChannelInventoryUnchanged)->Unit(benchmark::kMicrosecond);
} // namespace
