// Client RPCs through an actor channel's reception: one bunch holding one
// ServerMoveDual field (the most frequent call a client makes), and one
// holding eight mixed fields, each to its table's handler.

#include "ChannelBenchRig.h"

#include "Channels/Actor/ActorChannelWriters.h"
#include "Core/ClassArray.h"
#include "Core/LittleEndian.h"
#include "Core/String.h"
#include "Net/Channels/Bunch.h"
#include "Net/ClassNetCache.h"
#include "Replication/NativeClassNetCache.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
using namespace vorel;

// The parameters of a ServerMoveDual as a client writes them: the two time
// stamps, accelerations, flags and views, the location, no movement base
// and no bone name, the movement mode.
void WriteMoveDual(FBitWriter& Params)
{
    const auto Present = [&] { Params.WriteBit(true); };
    const auto Float = [&](float Value) {
        Present();
        WriteLittleEndian(Params, Value);
    };
    const auto Byte = [&](uint8_t Value) {
        Present();
        Params.Serialize(&Value, 1);
    };
    const auto Quantized = [&](int32_t Scale, int32_t MaxBits, const FVector& Value) {
        Present();
        Value.NetSerializeWriteQuantized(Params, Scale, MaxBits);
    };
    const auto View = [&](uint32_t Value) {
        Present();
        WriteLittleEndian(Params, Value);
    };
    Float(10.0f);
    Quantized(10, 24, FVector{100, -50, 0});
    Byte(0);
    View(0x40000000);
    Float(10.016f);
    Quantized(10, 24, FVector{100, -50, 0});
    Quantized(100, 30, FVector{12000.25f, -3000.5f, 812.0f});
    Byte(1);
    Byte(0);
    View(0x40000010);
    Params.WriteBit(false); // no movement base
    Params.WriteBit(false); // no bone name
    Byte(1);
}

void WriteField(FBitWriter& Payload, const FClassNetCache& Chain, std::string_view Name, const FBitWriter& Params)
{
    uint32_t Index = uint32_t(Chain.GetFromName(Name)->FieldNetIndex);
    Payload.SerializeInt(Index, uint32_t(Chain.GetMaxIndex()) + 1);
    Payload.WriteIntPacked(uint32_t(Params.GetNumBits()));
    ActorChannelWriters::AppendBits(Payload, Params);
}

std::vector<uint8_t> Block(const FBitWriter& Payload, int64_t& OutBits)
{
    FBitWriter Bunch(4096, true);
    Bunch.WriteBit(false);
    Bunch.WriteBit(true);
    Bunch.WriteIntPacked(uint32_t(Payload.GetNumBits()));
    ActorChannelWriters::AppendBits(Bunch, Payload);
    OutBits = Bunch.GetNumBits();
    return std::vector<uint8_t>(Bunch.GetData(), Bunch.GetData() + Bunch.GetNumBytes());
}

struct FReceiveBench
{
    FReceiveBench()
    {
        Log::SetSilenced(true);
        Driver.MakeActorChannel = [] { return std::make_unique<UActorChannel>(); };
        bench::InitOpenConnection(Connection, Driver);
        World = test::MakeWorldForTest();
        Controller = World->SpawnActor<APlayerController>(GUClassArray::StaticClass<APlayerController>());
        Pawn = World->SpawnActor<APawn>(GUClassArray::StaticClass<APawn>());
        Pawn->Owner = Controller;
        Connection.PlayerController = Controller;
        ControllerChannel = bench::OpenAckedChannel(Connection, *Controller);
        PawnChannel = bench::OpenAckedChannel(Connection, *Pawn);
    }
    ~FReceiveBench() { Connection.CleanUp(); }

    void Receive(UActorChannel& Channel, const std::vector<uint8_t>& Bytes, int64_t Bits)
    {
        FInBunch Bunch(Connection, Bytes.data(), Bits);
        Channel.ReceivedBunch(Bunch);
    }

    test::FTestDriver Driver;
    bench::FChannelBenchConnection Connection;
    std::unique_ptr<UWorld> World;
    APlayerController* Controller = nullptr;
    APawn* Pawn = nullptr;
    UActorChannel* ControllerChannel = nullptr;
    UActorChannel* PawnChannel = nullptr;
};

void BM_RpcReceiveServerMoveDual(benchmark::State& State)
{
    FReceiveBench Bench;
    const FClassNetCache& Chain = NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(*Bench.Pawn));
    FBitWriter Params(1024, true);
    WriteMoveDual(Params);
    FBitWriter Payload(1024, true);
    WriteField(Payload, Chain, "ServerMoveDual", Params);
    int64_t Bits = 0;
    const std::vector<uint8_t> Bytes = Block(Payload, Bits);
    for (auto _ : State) Bench.Receive(*Bench.PawnChannel, Bytes, Bits);
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_RpcReceiveServerMoveDual);

void BM_RpcReceiveEightMixedFields(benchmark::State& State)
{
    FReceiveBench Bench;
    const FClassNetCache& Chain = NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(*Bench.Controller));
    FBitWriter Payload(4096, true);
    FBitWriter None(8, true);
    FBitWriter Team(64, true);
    Team.WriteBit(true);
    const uint8_t InTeam = 3;
    Team.Serialize(&InTeam, 1);
    FBitWriter Camera(256, true);
    Camera.WriteBit(true);
    FVector{1200, -300, 500}.NetSerializeWriteQuantized(Camera, 1, 20);
    Camera.WriteBit(true);
    WriteLittleEndian(Camera, int32_t(0x12345678));
    FBitWriter Loaded(8, true);
    Loaded.WriteBit(true);
    FBitWriter Name(256, true);
    Name.WriteBit(true);
    FString::Serialize(Name, "Player One");
    WriteField(Payload, Chain, "ServerCheckClientPossession", None);
    WriteField(Payload, Chain, "ServerSetTeam", Team);
    WriteField(Payload, Chain, "ServerUpdateCamera", Camera);
    WriteField(Payload, Chain, "ServerClientPawnLoaded", Loaded);
    WriteField(Payload, Chain, "ServerCheckClientPossessionReliable", None);
    WriteField(Payload, Chain, "ServerChangeName", Name);
    WriteField(Payload, Chain, "ServerSetClientHasFinishedLoading", Loaded);
    WriteField(Payload, Chain, "ServerUpdateCamera", Camera);
    int64_t Bits = 0;
    const std::vector<uint8_t> Bytes = Block(Payload, Bits);
    for (auto _ : State) Bench.Receive(*Bench.ControllerChannel, Bytes, Bits);
    State.SetItemsProcessed(State.iterations() * 8);
}
BENCHMARK(BM_RpcReceiveEightMixedFields);

} // namespace
