// A scripted client joined over loopback UDP calls server functions on its
// controller's and its pawn's channels, as a game client does.

#include "TestKit/ClientRpcEncoder.h"
#include "TestKit/UdpJoinTestKit.h"

#include "Channels/Actor/ActorChannel.h"
#include "Channels/Actor/ActorChannelWriters.h"
#include "GameModes/GameModeBase.h"
#include "Net/ClassNetCache.h"
#include "Net/NetConnection.h"
#include "Replication/NativeClassNetCache.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

using namespace vorel;
using namespace vorel::test;

namespace
{

const FClassNetCache& ChainOf(const AActor& Actor)
{
    return NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(Actor));
}

// The time stamp of a ClientAcknowledgeVehicleInputState field in a bunch the
// server sent on the channel: the content block, the empty property block,
// then the field (index, size, presence bit, float).
std::optional<float> AcknowledgedTimeStamp(const FScriptedClient::FChannelBunch& Bunch, uint32_t FieldIndex,
                                           uint32_t MaxIndex)
{
    if (Bunch.bOpen || Bunch.bPartial) return std::nullopt;
    std::vector<uint8_t> Bytes = Bunch.Bytes;
    FBitReader Reader(std::span<uint8_t>(Bytes), Bunch.NumBits);
    try
    {
        if (!Reader.ReadBit() || !Reader.ReadBit()) return std::nullopt; // a layout, the actor
        uint32_t PayloadBits = 0;
        Reader.SerializeIntPacked(PayloadBits);
        if (Reader.ReadBit()) return std::nullopt; // no property block
        uint32_t Properties = 0;
        Reader.SerializeIntPacked(Properties);
        if (Properties != 0) return std::nullopt;
        if (Reader.ReadInt(MaxIndex + 1) != FieldIndex) return std::nullopt;
        uint32_t FieldBits = 0;
        Reader.SerializeIntPacked(FieldBits);
        if (FieldBits != 33 || !Reader.ReadBit()) return std::nullopt;
        uint8_t Raw[4];
        Reader.Serialize(Raw, 4);
        float Value = 0.0f;
        std::memcpy(&Value, Raw, 4);
        return Value;
    }
    catch (const std::exception&)
    {
        return std::nullopt;
    }
}

class ClientRpcOverUdp : public FUdpJoinTest
{
protected:
    void SetUp() override
    {
        bKeepAliveWhilePumping = true;
        Listen({{"NET_CONNECTION_TIMEOUT", "60"}});
    }
};

TEST_F(ClientRpcOverUdp, RpcsOnTheControllerDispatchPastBadFieldsAndTheVehicleInputIsAcknowledged)
{
    FScriptedClient Client(World->NetDriver->GetLocalAddr());
    UNetConnection* Connection = JoinOverUdp(Client, "/Game/Maps/Athena?Name=Tester", "Tester");
    ASSERT_NE(Connection, nullptr);
    APlayerController* Controller = Connection->PlayerController.Get();
    ASSERT_NE(Controller, nullptr);
    ASSERT_TRUE(PumpUntil(Client, [&] { return ChannelOf(*Connection, Controller).has_value(); }));

    // The controller: ServerCheckClientPossession, a field of an index the
    // chain has no entry for, one claiming more bits than its block holds,
    // then a second block with ServerCheckClientPossession again.
    const FClassNetCache& Chain = ChainOf(*Controller);
    const uint32_t Max = uint32_t(Chain.GetMaxIndex());
    FClientField Possession{uint32_t(Chain.GetFromName("ServerCheckClientPossession")->FieldNetIndex), {}, {}};
    FClientField Unknown{Max, {}, {}};
    FClientField OverLong{Possession.Index, {}, 4000};
    FClientBits Bits;
    AppendBlock(Bits, {&Possession, &Unknown, &OverLong}, Max);
    AppendBlock(Bits, {&Possession}, Max);
    const std::vector<uint8_t> Bytes = Bits.Bytes();
    Client.SendActorBunch(*ChannelOf(*Connection, Controller), Bytes.data(), Bits.Num(), true);
    ASSERT_TRUE(PumpUntil(Client, [&] { return Connection->RpcStats.Dispatched >= 2; }))
        << Connection->RpcStats.ToString() << " " << Connection->Stats.ToString();
    EXPECT_EQ(Connection->RpcStats.Dispatched, 2);
    EXPECT_EQ(Connection->RpcStats.WithoutEntry, 1);
    EXPECT_EQ(Connection->RpcStats.BlocksAbandoned, 1);
    TickTalking(Client, 5);
    EXPECT_EQ(Connection->State, EConnectionState::Open);
    EXPECT_EQ(World->NetDriver->FindConnection(Client.GetLocalEndpoint()), Connection);

    // The pawn: the unreliable vehicle input comes back acknowledged.
    APawn* Pawn = Controller->Pawn.Get();
    if (Pawn == nullptr) Pawn = AGameModeBase::SpawnAndPossessPawn(*World, *Controller, FVector{0, 0, 300});
    ASSERT_NE(Pawn, nullptr);
    ASSERT_TRUE(PumpUntil(Client, [&] { return ChannelOf(*Connection, Pawn).has_value(); }));
    const uint32_t PawnChannel = *ChannelOf(*Connection, Pawn);
    const FClassNetCache& PawnChain = ChainOf(*Pawn);
    const FFieldNetCache* Input = PawnChain.GetFromName("ServerUpdateVehicleInputStateUnreliable");
    const FFieldNetCache* Ack = PawnChain.GetFromName("ClientAcknowledgeVehicleInputState");
    ASSERT_NE(Input, nullptr);
    ASSERT_NE(Ack, nullptr);
    FClientField Field{uint32_t(Input->FieldNetIndex), {}, {}};
    Field.Params.Bits(0x2A, 40).Bit(true).F32(12.5f);
    FClientBits PawnBits;
    AppendBlock(PawnBits, {&Field}, uint32_t(PawnChain.GetMaxIndex()));
    const std::vector<uint8_t> PawnBytes = PawnBits.Bytes();
    const size_t Seen = Client.ChannelBunches.size();
    Client.SendActorBunch(PawnChannel, PawnBytes.data(), PawnBits.Num(), false);
    std::optional<float> Acknowledged;
    ASSERT_TRUE(PumpUntil(Client, [&] {
        for (size_t Index = Seen; Index < Client.ChannelBunches.size() && !Acknowledged; ++Index)
            if (Client.ChannelBunches[Index].ChIndex == PawnChannel)
                Acknowledged = AcknowledgedTimeStamp(Client.ChannelBunches[Index], uint32_t(Ack->FieldNetIndex),
                                                     uint32_t(PawnChain.GetMaxIndex()));
        return Acknowledged.has_value();
    }));
    EXPECT_EQ(*Acknowledged, 12.5f);
    EXPECT_EQ(Connection->RpcStats.VehicleInputsAcknowledged, 1);
    EXPECT_EQ(Connection->State, EConnectionState::Open);
}

} // namespace
