// The UDP socket and the receive loop, over real loopback sockets.

#include "Core/Log.h"
#include "TestKit/DriverTestHarness.h"
#include "Net/NetSettings.h"
#include "Net/Packets/PacketTraits.h"
#include "Net/ReceiveThreadRunnable.h"
#include "Net/UdpSocket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace vorel
{
namespace
{

using test::FDriverHarness;
using test::FScriptedClient;

const FIpEndpoint Loopback = FIpEndpoint::V4(127, 0, 0, 1, 0);

// Waits (briefly) for the next queued datagram.
bool ReceiveWithin(FReceiveThreadRunnable& Runnable, FReceivedPacketView& Out, double Seconds = 2.0)
{
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
    while (std::chrono::steady_clock::now() < Deadline)
    {
        if (Runnable.TryReceive(Out)) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

TEST(UdpSocket, BindsToAnEphemeralPortAndRoundTripsADatagram)
{
    FUdpSocket Receiver(Loopback);
    FUdpSocket Sender(Loopback);
    ASSERT_NE(Receiver.GetLocalEndpoint().Port, 0);
    const std::vector<uint8_t> Bytes = {1, 2, 3};
    ASSERT_TRUE(Sender.SendTo(Bytes, Receiver.GetLocalEndpoint()));
    std::vector<uint8_t> Buffer(16);
    const FUdpReceiveResult Result = Receiver.Receive(Buffer);
    ASSERT_EQ(Result.Status, EUdpReceiveStatus::Datagram);
    EXPECT_EQ(Result.Size, 3u);
    EXPECT_EQ(Result.Sender, Sender.GetLocalEndpoint());
    EXPECT_EQ(std::vector<uint8_t>(Buffer.begin(), Buffer.begin() + 3), Bytes);
}

TEST(UdpSocket, ReportsTheFullLengthOfAnOversizedDatagram)
{
    FUdpSocket Receiver(Loopback);
    FUdpSocket Sender(Loopback);
    ASSERT_TRUE(Sender.SendTo(std::vector<uint8_t>(1500, 7), Receiver.GetLocalEndpoint()));
    std::vector<uint8_t> Buffer(1024);
    const FUdpReceiveResult Result = Receiver.Receive(Buffer);
    ASSERT_EQ(Result.Status, EUdpReceiveStatus::Datagram);
    EXPECT_EQ(Result.Size, 1500u);
}

TEST(UdpSocket, CancelAndCloseWakeAPendingReceive)
{
    FUdpSocket Socket(Loopback);
    std::vector<uint8_t> Buffer(16);
    std::thread Waker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Socket.CancelWait();
    });
    EXPECT_EQ(Socket.Receive(Buffer).Status, EUdpReceiveStatus::Cancelled);
    Waker.join();
    std::thread Closer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Socket.Close();
    });
    EXPECT_EQ(Socket.Receive(Buffer).Status, EUdpReceiveStatus::Closed);
    Closer.join();
    EXPECT_EQ(Socket.Receive(Buffer).Status, EUdpReceiveStatus::Closed);
    EXPECT_FALSE(Socket.SendTo(Buffer, Socket.GetLocalEndpoint()));
}

TEST(UdpSocket, BindFailureNamesTheEndpoint)
{
    FUdpSocket Taken(Loopback);
    try
    {
        FUdpSocket Second(Taken.GetLocalEndpoint());
        FAIL() << "bound twice";
    }
    catch (const std::exception& Error)
    {
        EXPECT_NE(std::string(Error.what()).find("cannot bind to " + Taken.GetLocalEndpoint().ToString()),
                  std::string::npos);
        EXPECT_NE(std::string(Error.what()).find("EADDRINUSE"), std::string::npos);
    }
}

struct FRunnableTest : ::testing::Test
{
    std::shared_ptr<FUdpSocket> Socket = std::make_shared<FUdpSocket>(Loopback);
    FUdpSocket Sender{Loopback};
    FReceiveThreadRunnable Runnable{Socket};
};

TEST_F(FRunnableTest, QueuesDatagramsOfOneTo1024BytesInOrder)
{
    Runnable.ReceiveAsync(NetSettings::ReceiveQueueMax.DefaultValue());
    // Empty and oversized ones are dropped without a line; the sizes that
    // matter are the edges.
    const std::vector<size_t> Sizes = {0, 1, 1025, 1024, 1500, 2};
    for (size_t Size : Sizes) ASSERT_TRUE(Sender.SendTo(std::vector<uint8_t>(Size, static_cast<uint8_t>(Size)), Socket->GetLocalEndpoint()));

    for (size_t Expected : {size_t{1}, size_t{1024}, size_t{2}})
    {
        FReceivedPacketView View;
        ASSERT_TRUE(ReceiveWithin(Runnable, View)) << Expected;
        EXPECT_EQ(View.CountBytes, static_cast<int>(Expected));
        EXPECT_EQ(View.CountBits, static_cast<int>(Expected) * 8);
        EXPECT_EQ(View.Address, Sender.GetLocalEndpoint());
        EXPECT_EQ(View.Traits, FInPacketTraits{});
        EXPECT_EQ(View.Data.front(), static_cast<uint8_t>(Expected));
    }
    FReceivedPacketView None;
    EXPECT_FALSE(ReceiveWithin(Runnable, None, 0.05));
}

TEST_F(FRunnableTest, TryReceiveOnAnEmptyQueueAnswersAtOnce)
{
    FReceivedPacketView View;
    const auto Start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Runnable.TryReceive(View));
    // A poll that blocked would wait for the socket's next datagram, which
    // never comes; the bound is far above a loaded machine's longest stall.
    EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(10));
}

TEST_F(FRunnableTest, DisposingALoopThatNeverStartedCompletesAtOnce)
{
    FLogCapture Capture;
    Runnable.DisposeAsync();
    EXPECT_FALSE(Runnable.IsRunning());
    EXPECT_FALSE(Capture.Contains("listening"));
}

TEST_F(FRunnableTest, ALongBurstReusesItsSlots)
{
    Runnable.ReceiveAsync(NetSettings::ReceiveQueueMax.DefaultValue());
    constexpr int Rounds = 50;
    constexpr int PerRound = 20;
    for (int Round = 0; Round < Rounds; ++Round)
    {
        for (int Index = 0; Index < PerRound; ++Index) Sender.SendTo(std::vector<uint8_t>(100, 1), Socket->GetLocalEndpoint());
        for (int Index = 0; Index < PerRound; ++Index)
        {
            FReceivedPacketView View;
            ASSERT_TRUE(ReceiveWithin(Runnable, View));
        }
    }
    // A thousand datagrams went through at most a round's worth of slots
    // (plus the loop's spare and the one being handled).
    EXPECT_LE(Runnable.GetSlotCount(), PerRound + 2);
    EXPECT_LE(Runnable.GetPeakQueuedCount(), PerRound);
}

// A socket whose first wait fails, as a real one may on an ICMP error.
class FFailingOnceSocket final : public FUdpSocket
{
public:
    using FUdpSocket::FUdpSocket;
    FUdpReceiveResult Receive(std::span<uint8_t> Buffer) override
    {
        if (!bFailed)
        {
            bFailed = true;
            FUdpReceiveResult Result;
            Result.Status = EUdpReceiveStatus::Error;
            Result.Error.Code = ECONNREFUSED;
            return Result;
        }
        return FUdpSocket::Receive(Buffer);
    }
    bool bFailed = false;
};

TEST(ReceiveThreadRunnable, ASocketErrorIsLoggedOnceAndTheNextDatagramStillArrives)
{
    FLogCapture Capture;
    auto Socket = std::make_shared<FFailingOnceSocket>(Loopback);
    FUdpSocket Sender(Loopback);
    FReceiveThreadRunnable Runnable(Socket);
    Runnable.ReceiveAsync(NetSettings::ReceiveQueueMax.DefaultValue());
    ASSERT_TRUE(Sender.SendTo(std::vector<uint8_t>{9}, Socket->GetLocalEndpoint()));
    FReceivedPacketView View;
    ASSERT_TRUE(ReceiveWithin(Runnable, View));
    EXPECT_EQ(View.Data.front(), 9);
    EXPECT_EQ(Capture.CountOf("FReceiveThreadRunnable: ignoring socket error ECONNREFUSED (111) on receive - the "
                              "listener keeps running"),
              1u);
    Runnable.DisposeAsync();
    const std::string Text = Capture.Text();
    EXPECT_LT(Text.find("Started listening on " + Socket->GetLocalEndpoint().ToString()),
              Text.find("Stopped listening on " + Socket->GetLocalEndpoint().ToString()));
}

// Waits (briefly) until the loop has taken Count datagrams off the socket,
// queued or dropped.
bool TakenWithin(const FReceiveThreadRunnable& Runnable, int64_t Count, double Seconds = 10.0)
{
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
    while (Runnable.GetReceivedCount() + Runnable.GetDroppedCount() < Count)
    {
        if (std::chrono::steady_clock::now() > Deadline) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

TEST(ReceiveThreadRunnable, AQueueAtItsBoundDropsAndCountsWhatArrivesAndSaysSoInOneLine)
{
    FLogCapture Capture;
    auto Socket = std::make_shared<FUdpSocket>(Loopback);
    FUdpSocket Sender(Loopback);
    FReceiveThreadRunnable Runnable(Socket);
    constexpr int64_t Bound = 8;
    Runnable.ReceiveAsync(Bound);
    EXPECT_EQ(Runnable.GetMaxQueued(), Bound);
    // Nothing drains while they arrive: all but the bound are dropped. Small
    // datagrams, so that the socket's own buffer holds every one of them.
    constexpr int Sent = 200;
    for (int Index = 0; Index < Sent; ++Index)
        ASSERT_TRUE(Sender.SendTo(std::vector<uint8_t>(8, uint8_t(Index)), Socket->GetLocalEndpoint()));
    ASSERT_TRUE(TakenWithin(Runnable, Sent)) << Runnable.GetReceivedCount() << " queued, " << Runnable.GetDroppedCount()
                                             << " dropped";
    EXPECT_EQ(Runnable.GetReceivedCount(), Bound);
    EXPECT_EQ(Runnable.GetDroppedCount(), Sent - Bound);
    EXPECT_EQ(Runnable.GetPeakQueuedCount(), Bound);
    EXPECT_LE(Runnable.GetSlotCount(), Bound + 2) << "a dropped datagram keeps no slot";
    // The first drop is told at once; the rest of a burst this short falls in
    // its second.
    const std::string Line = "FReceiveThreadRunnable: the receive queue holds its bound of 8 datagrams - dropped 1 "
                             "since the last such line (1 in all)";
    EXPECT_EQ(Capture.CountOf(Line), 1u) << Capture.Text();
    EXPECT_LE(Capture.CountOf("the receive queue holds its bound"), 2u) << Capture.Text();

    // The oldest ones are kept, in order; once drained the queue takes more.
    for (int Index = 0; Index < Bound; ++Index)
    {
        FReceivedPacketView View;
        ASSERT_TRUE(Runnable.TryReceive(View)) << Index;
        EXPECT_EQ(View.Data.front(), uint8_t(Index));
    }
    ASSERT_TRUE(Sender.SendTo(std::vector<uint8_t>{77}, Socket->GetLocalEndpoint()));
    FReceivedPacketView View;
    ASSERT_TRUE(ReceiveWithin(Runnable, View));
    EXPECT_EQ(View.Data.front(), 77);
    EXPECT_EQ(Runnable.GetDroppedCount(), Sent - Bound);
}

TEST(ReceiveThreadRunnable, UnderAFloodTheQueueStaysInItsBoundAndATickHandlesAtMostThatMany)
{
    FDriverHarness Harness({{"NET_RECEIVE_QUEUE_MAX", "32"}});
    const FReceiveThreadRunnable& Receiver = Harness.Driver->GetReceiveRunnable();
    ASSERT_EQ(Receiver.GetMaxQueued(), 32);
    // Junk from a stranger as fast as it goes, while the driver ticks at a
    // match's pace: far more arrives between two ticks than the queue holds.
    std::atomic<bool> bFlooding{true};
    std::atomic<int64_t> Sent{0};
    std::thread Flood([&] {
        FUdpSocket Stranger(Loopback);
        const std::vector<uint8_t> Junk(40, 0x5A);
        while (bFlooding.load())
            if (Stranger.SendTo(Junk, Harness.Endpoint())) Sent.fetch_add(1);
    });
    for (int Tick = 0; Tick < 20; ++Tick)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
        Harness.Tick();
        EXPECT_LE(Receiver.GetQueuedCount(), 32);
    }
    bFlooding = false;
    Flood.join();
    EXPECT_GT(Receiver.GetDroppedCount(), 0) << Sent.load() << " sent";
    EXPECT_LE(Receiver.GetPeakQueuedCount(), 32);
    EXPECT_LE(Harness.Driver->GetPeakDatagramsPerTick(), 32);
    EXPECT_LE(Receiver.GetSlotCount(), 32 + 2);

    // The flood over, a client is served as ever. Its one connect datagram
    // would be dropped too while the flood's tail still fills the queue, so
    // first let the ticks take what the socket still holds: the loop has
    // taken nothing new for a while and the queue is empty. A receive thread
    // starved on a loaded machine may still find a tail after that, which
    // drops a connect attempt like any datagram past the bound: a client
    // that is not answered tries again, as a real one does.
    int QuietTicks = 0;
    int64_t Taken = -1;
    ASSERT_TRUE(Harness.PumpUntil(
        [&] {
            const int64_t Now = Receiver.GetReceivedCount() + Receiver.GetDroppedCount();
            QuietTicks = Receiver.GetQueuedCount() == 0 && Now == Taken ? QuietTicks + 1 : 0;
            Taken = Now;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return QuietTicks >= 20;
        },
        {}));
    bool bServed = false;
    for (int Attempt = 0; Attempt < 3 && !bServed; ++Attempt)
    {
        FScriptedClient Client(Harness.Endpoint());
        bServed = Harness.ConnectAndHello(Client);
    }
    EXPECT_TRUE(bServed);
}

TEST(ReceivedPacket, EqualityIsByAddressBufferIdentityAndInstant)
{
    std::vector<uint8_t> Bytes = {1, 2};
    std::vector<uint8_t> Same = {1, 2};
    const auto When = std::chrono::system_clock::now();
    const FReceivedPacket A{Loopback, Bytes, When};
    EXPECT_EQ(A, (FReceivedPacket{Loopback, Bytes, When}));
    EXPECT_NE(A, (FReceivedPacket{Loopback, Same, When}));
    EXPECT_NE(A, (FReceivedPacket{Loopback, Bytes, When + std::chrono::seconds(1)}));
    EXPECT_NE(A, (FReceivedPacket{FIpEndpoint::V4(127, 0, 0, 1, 1), Bytes, When}));

    const FReceivedPacket Fixed{FIpEndpoint::V4(127, 0, 0, 1, 7777), Bytes, std::chrono::system_clock::time_point{}};
    EXPECT_EQ(Fixed.ToString(),
              "FReceivedPacket { Address = 127.0.0.1:7777, Buffer = uint8_t[2], Timestamp = 1970-01-01T00:00:00.000000+00:00 }");
}

} // namespace
} // namespace vorel
