// The server-movement path a match pays per client move: 100 players each
// send one ServerMoveNoBase a tick, and each goes through its pawn channel's
// reception, the movement handler and both replies (the correction check and
// the good-move acknowledgement, which goes out every 0.1 s of world time).
// Read beside BM_BenchMatchTickSteady/100, the steady tick of the same
// 100-player match, whose synthetic players move server-side and send none.

#include "BenchMatchRig.h"
#include "Benchmark/BenchMatch.h"
#include "Benchmark/BenchRandom.h"
#include "Benchmark/SyntheticPlayer.h"
#include "Channels/Actor/ActorChannel.h"
#include "Channels/Actor/ActorChannelWriters.h"
#include "Core/ErederIzuravi.h"
#include "Core/LittleEndian.h"
#include "Core/Log.h"
#include "Net/Channels/Bunch.h"
#include "Net/ClassNetCache.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Replication/NativeClassNetCache.h"
#include "World/MatchWorld.h"
#include "World/Pawn.h"
#include "World/PawnMoveBound.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
using namespace vorel;

// A ServerMoveNoBase as a client writes it, in one content block.
std::vector<uint8_t> MoveBlock(const APawn& Pawn, const FVector& Location, int64_t& OutBits)
{
    const FClassNetCache& Chain = NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(Pawn));
    FBitWriter Params(1024, true);
    const auto Byte = [&](uint8_t Value) {
        Params.WriteBit(true);
        Params.Serialize(&Value, 1);
    };
    // A time stamp within the connection's clock, as a client's is.
    Params.WriteBit(true);
    WriteLittleEndian(Params, 0.5f);
    Params.WriteBit(true);
    FVector{100, -50, 0}.NetSerializeWriteQuantized(Params, 10, 24);
    Params.WriteBit(true);
    Location.NetSerializeWriteQuantized(Params, 100, 30);
    Byte(0);
    Byte(0);
    Params.WriteBit(true);
    WriteLittleEndian(Params, uint32_t(0x40000010));
    Byte(APawn::MoveWalking);

    FBitWriter Payload(1024, true);
    uint32_t Index = uint32_t(Chain.GetFromName("ServerMoveNoBase")->FieldNetIndex);
    Payload.SerializeInt(Index, uint32_t(Chain.GetMaxIndex()) + 1);
    Payload.WriteIntPacked(uint32_t(Params.GetNumBits()));
    ActorChannelWriters::AppendBits(Payload, Params);
    FBitWriter Bunch(2048, true);
    Bunch.WriteBit(false);
    Bunch.WriteBit(true);
    Bunch.WriteIntPacked(uint32_t(Payload.GetNumBits()));
    ActorChannelWriters::AppendBits(Bunch, Payload);
    OutBits = Bunch.GetNumBits();
    return std::vector<uint8_t>(Bunch.GetData(), Bunch.GetData() + Bunch.GetNumBytes());
}

struct FMoverBench
{
    struct FMover
    {
        UActorChannel* Channel = nullptr;
        std::unique_ptr<FInBunch> Bunch;
    };

    explicit FMoverBench(int32_t Count)
    {
        Log::SetSilenced(true);
        Players = bench::StartBenchMatch(*World, Count);
        // Until every pawn has its channel on its own connection.
        for (int32_t Tick = 0; Tick < 600 && Movers.size() < Players.size(); ++Tick)
        {
            World->Tick(BenchMatchDefaultTickSeconds);
            for (const auto& Player : Players) Player->AcknowledgeEverythingSent();
            Movers.clear();
            for (const auto& Player : Players)
            {
                APlayerController* Controller = Player->Controller.Get();
                APawn* Pawn = Controller != nullptr ? Controller->Pawn.Get() : nullptr;
                UNetConnection* Connection = Controller != nullptr ? Controller->NetConnection : nullptr;
                if (Pawn == nullptr || Connection == nullptr) continue;
                const auto Found = Connection->ActorChannels.find(TWeakObjectPtr<UObject>(Pawn));
                if (Found == Connection->ActorChannels.end()) continue;
                int64_t Bits = 0;
                const std::vector<uint8_t> Bytes = MoveBlock(*Pawn, Pawn->Location, Bits);
                Movers.push_back({static_cast<UActorChannel*>(Found->second),
                                  std::make_unique<FInBunch>(*Connection, Bytes.data(), Bits)});
            }
        }
    }
    ~FMoverBench() { World->DisposeAsync().get(); }

    // One tick's moves: every player's field, then the world's clock steps
    // as the tick would step it (the acknowledgements' pace).
    void Moves()
    {
        for (FMover& Mover : Movers)
        {
            Mover.Bunch->Pos = 0;
            Mover.Channel->ReceivedBunch(*Mover.Bunch);
        }
        World->TimeSeconds += BenchMatchDefaultTickSeconds;
    }

    std::unique_ptr<UWorld> World = std::make_unique<UWorld>();
    std::vector<std::unique_ptr<SyntheticPlayer>> Players;
    std::vector<FMover> Movers;
};

void BM_ServerMoveFieldsPerTick(benchmark::State& State)
{
    FMoverBench Bench(static_cast<int32_t>(State.range(0)));
    for (int32_t Warm = 0; Warm < 60; ++Warm) Bench.Moves();
    int64_t Dispatched = 0;
    for (auto _ : State) Bench.Moves();
    for (const FMoverBench::FMover& Mover : Bench.Movers)
        if (Mover.Channel->Connection != nullptr) Dispatched += Mover.Channel->Connection->RpcStats.Dispatched;
    State.counters["movers"] = static_cast<double>(Bench.Movers.size());
    State.counters["time_per_move"] = benchmark::Counter(
        static_cast<double>(State.iterations()) * static_cast<double>(Bench.Movers.size()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    State.counters["moves_dispatched"] = static_cast<double>(Dispatched);
}
BENCHMARK(BM_ServerMoveFieldsPerTick)->Arg(100)->Unit(benchmark::kMicrosecond);

// The move bound alone, as the movement handler asks it for each unbased
// move: a sprint at 60 Hz, the world's clock a 60th of a second on per move.
void BM_MoveBoundAdmit(benchmark::State& State)
{
    const FPawnMoveBound::FSpeeds Speeds = FPawnMoveBound::SpeedsFor(APawn::MoveWalking, false);
    FPawnMoveBound Bound;
    FVector At{0.0f, 0.0f, 200.0f};
    float Now = 0.0f;
    int64_t Refused = 0;
    for (auto _ : State)
    {
        // A fresh walk each minute, while a float clock still counts 60ths.
        if (Now > 60.0f)
        {
            Bound = FPawnMoveBound{};
            At = FVector{0.0f, 0.0f, 200.0f};
            Now = 0.0f;
        }
        const FVector To{At.X + 10.0f, At.Y, At.Z};
        Now += 1.0f / 60.0f;
        if (Bound.Admit(At, To, Speeds, 1.5f, Now))
            At = To;
        else
            ++Refused;
        benchmark::DoNotOptimize(At);
    }
    State.counters["refused"] = static_cast<double>(Refused);
}
BENCHMARK(BM_MoveBoundAdmit);

} // namespace
