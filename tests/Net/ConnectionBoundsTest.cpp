// Every per-connection structure a client can fill is bounded before it grows:
// the reliable queue of a channel, the channels a client may open, and the
// driver's record of departed addresses.

#include "TestKit/ConnectionTestHarness.h"
#include "TestKit/DriverTestHarness.h"

#include "Core/Log.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

namespace vorel::test
{
namespace
{

struct FBoundsBunch
{
    int32_t ChIndex = 0;
    FName ChName = FName(EName::Control);
    int32_t ChSequence = 0;
    std::vector<uint8_t> Payload = {9}; // NMT_Join
    bool bPartialInitial = false;
    int64_t PayloadBits = -1; // all of Payload
};

// One reliable bunch with the given fields, alone in a packet, delivered to the server.
void SendBoundsBunch(FConnectionPair& Pair, const FBoundsBunch& Spec)
{
    FOutBunch Bunch(*Pair.ClientControl, false);
    Bunch.ChIndex = Spec.ChIndex;
    Bunch.ChName = Spec.ChName;
    Bunch.bReliable = true;
    Bunch.ChSequence = Spec.ChSequence;
    if (Spec.bPartialInitial)
    {
        Bunch.bPartial = true;
        Bunch.bPartialInitial = true;
    }
    std::vector<uint8_t> Payload = Spec.Payload;
    Bunch.SerializeBits(Payload.data(), Spec.PayloadBits >= 0 ? Spec.PayloadBits : static_cast<int64_t>(Payload.size()) * 8);
    Pair.Client.SendRawBunch(Bunch, false);
    Pair.Client.FlushNet();
    while (!Pair.ToServer.Empty()) Deliver(Pair.Server, Pair.ToServer.Pop());
    Pair.ToClient.Clear();
}

size_t JoinsSeen(const FConnectionPair& Pair)
{
    return static_cast<size_t>(std::ranges::count(Pair.ServerDriver.ControlMessages, uint8_t{9}));
}

TEST(ConnectionBounds, ReliableBunchesBeyondTheQueueLimitAreRefusedBeforeTheyAreQueued)
{
    FLogCapture Capture;
    FConnectionPair Pair;
    Pair.OpenControl();
    UChannel* Control = Pair.Server.Channels[0];
    ASSERT_NE(Control, nullptr);
    const int32_t Last = Pair.Server.InReliable[0];

    // Everything from Last + 2 on, while Last + 1 never comes: far more than the queue holds.
    for (int32_t Ahead = 2; Ahead < 500; ++Ahead) SendBoundsBunch(Pair, {0, FName(EName::Control), Last + Ahead});
    EXPECT_EQ(Control->NumInRec, UNetConnection::ReliableBufferSize - 1);
    EXPECT_EQ(Pair.Server.Stats.OutOfOrderReliable, 498);
    EXPECT_EQ(JoinsSeen(Pair), 0u);

    // The missing one arrives: everything queued follows in order.
    SendBoundsBunch(Pair, {0, FName(EName::Control), Last + 1});
    EXPECT_EQ(Control->NumInRec, 0);
    EXPECT_EQ(JoinsSeen(Pair), static_cast<size_t>(UNetConnection::ReliableBufferSize));
    EXPECT_EQ(Pair.Server.InReliable[0], Last + UNetConnection::ReliableBufferSize);
    EXPECT_EQ(Pair.Server.State, EConnectionState::Open);
}

TEST(ConnectionBounds, AnErroredInOrderBunchDoesNotBlockTheQueueBehindIt)
{
    FLogCapture Capture;
    FConnectionPair Pair;
    Pair.OpenControl();
    UChannel* Control = Pair.Server.Channels[0];
    const int32_t Last = Pair.Server.InReliable[0];
    SendBoundsBunch(Pair, {0, FName(EName::Control), Last + 2});
    SendBoundsBunch(Pair, {0, FName(EName::Control), Last + 3});
    ASSERT_EQ(Control->NumInRec, 2);

    // The missing one is a partial initial bunch of 3 bits: not whole bytes, so in error.
    SendBoundsBunch(Pair, {0, FName(EName::Control), Last + 1, {0x05}, true, 3});
    EXPECT_EQ(Control->NumInRec, 0);
    EXPECT_EQ(JoinsSeen(Pair), 2u);
    EXPECT_EQ(Pair.Server.InReliable[0], Last + 3);
}

TEST(ConnectionBounds, AClientOpensAFixedIndexChannelOnlyAtItsIndex)
{
    FLogCapture Capture;
    FConnectionPair Pair;
    Pair.OpenControl();
    const size_t ChannelsBefore = Pair.Server.OpenChannels.size();
    for (int32_t Index = 2; Index < 400; ++Index) SendBoundsBunch(Pair, {Index, FName(EName::Control), 1});
    EXPECT_EQ(Pair.Server.OpenChannels.size(), ChannelsBefore);
    for (int32_t Index = 2; Index < 400; ++Index) EXPECT_EQ(Pair.Server.Channels[Index], nullptr) << Index;
    EXPECT_EQ(Pair.Server.State, EConnectionState::Open);
}

TEST(ConnectionBounds, DepartedAddressesArePrunedByAgeOnTheTick)
{
    FDriverHarness Harness;
    FScriptedClient Client(Harness.Endpoint());
    ASSERT_TRUE(Harness.ConnectAndHello(Client));
    Harness.SetWorldOptions(RErederIzuravi().With({{"NET_INITIAL_CONNECT_TIMEOUT", "1"}}));
    ASSERT_TRUE(Harness.PumpUntil([&] { return Harness.Driver->GetClientConnections().empty(); }, {&Client}, 10.0));
    EXPECT_EQ(Harness.Driver->GetRecentlyDisconnectedCount(), 1u);

    // The address never comes back; the tick alone forgets it once it is old.
    Harness.Tick();
    EXPECT_EQ(Harness.Driver->GetRecentlyDisconnectedCount(), 1u);
    Harness.Driver->ClockOffset = UNetDriver::RecentlyDisconnectedSeconds + 1.5;
    Harness.Tick();
    EXPECT_EQ(Harness.Driver->GetRecentlyDisconnectedCount(), 0u);
}

} // namespace
} // namespace vorel::test
