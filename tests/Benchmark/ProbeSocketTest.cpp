#include "Benchmark/Probes/ProbeSocket.h"
#include "Benchmark/Probes/UdpBench.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace vorel
{
namespace
{

using namespace std::chrono_literals;

struct FProbeSocketTestPair
{
    FProbeSocket Server = UdpBench::NewSocket();
    FProbeSocket Client = UdpBench::NewSocket();
    FProbeSocketTestPair()
    {
        Server.Bind(FIpEndpoint::V4(127, 0, 0, 1, 0));
        Client.Bind(FIpEndpoint::V4(127, 0, 0, 1, 0));
        Client.Connect(Server.LocalEndpoint());
    }
};

TEST(ProbeSocket, ShutdownWakesABlockedReceiveWhichThenReportsClosed)
{
    for (const bool bBatch : {false, true})
    {
        FProbeSocketTestPair Pair;
        Pair.Server.SetReceiveTimeout(10s);
        auto Receiving = std::async(std::launch::async, [&]
        {
            std::vector<uint8_t> Buffer(64);
            if (!bBatch) return Pair.Server.Receive(Buffer).Status;
            FProbeBatch Batch(8, 64);
            EProbeReceive Status;
            Pair.Server.ReceiveBatch(Batch, Status);
            return Status;
        });
        std::this_thread::sleep_for(50ms);
        const auto Start = std::chrono::steady_clock::now();
        Pair.Server.Shutdown();
        // Well under the receive's own 10 s, well over a loaded machine's stall.
        ASSERT_EQ(Receiving.wait_for(5s), std::future_status::ready) << "close() alone would not have woken it";
        EXPECT_EQ(Receiving.get(), EProbeReceive::Closed);
        EXPECT_LT(std::chrono::steady_clock::now() - Start, 5s);
        std::vector<uint8_t> Buffer(64);
        EXPECT_EQ(Pair.Server.Receive(Buffer).Status, EProbeReceive::Closed);
    }
}

TEST(ProbeSocket, ReceiveTimesOutGivesTheSenderAndTheWholeLength)
{
    FProbeSocketTestPair Pair;
    Pair.Server.SetReceiveTimeout(50ms);
    std::vector<uint8_t> Buffer(16);
    EXPECT_EQ(Pair.Server.Receive(Buffer).Status, EProbeReceive::TimedOut);

    const std::vector<uint8_t> Long(40, 7);
    ASSERT_TRUE(Pair.Client.Send(Long));
    const FProbeReceived Got = Pair.Server.Receive(Buffer);
    EXPECT_EQ(Got.Status, EProbeReceive::Datagram);
    EXPECT_EQ(Got.Size, 40u) << "the real length, though only 16 bytes were kept";
    EXPECT_EQ(Got.Sender, Pair.Client.LocalEndpoint());
}

TEST(ProbeSocket, ABatchGoesBackToItsSenders)
{
    FProbeSocketTestPair Pair;
    FProbeSocket Other = UdpBench::NewSocket();
    Other.Bind(FIpEndpoint::V4(127, 0, 0, 1, 0));
    Other.SetReceiveTimeout(2s);
    Pair.Client.SetReceiveTimeout(2s);
    Pair.Server.SetReceiveTimeout(2s);
    ASSERT_TRUE(Pair.Client.Send(std::vector<uint8_t>{1, 2, 3}));
    ASSERT_TRUE(Other.SendTo(std::vector<uint8_t>{4, 5}, Pair.Server.LocalEndpoint()));
    std::this_thread::sleep_for(20ms);

    FProbeBatch Batch(8, 32);
    EProbeReceive Status;
    ASSERT_EQ(Pair.Server.ReceiveBatch(Batch, Status), 2u);
    EXPECT_EQ(Status, EProbeReceive::Datagram);
    EXPECT_EQ(std::vector<uint8_t>(Batch.Datagram(1).begin(), Batch.Datagram(1).end()), (std::vector<uint8_t>{4, 5}));
    EXPECT_EQ(Batch.Sender(0), Pair.Client.LocalEndpoint());
    EXPECT_EQ(Pair.Server.SendBatch(Batch, 0, 2, true), 2u);

    std::vector<uint8_t> Buffer(32);
    EXPECT_EQ(Pair.Client.Receive(Buffer).Size, 3u);
    EXPECT_EQ(Other.Receive(Buffer).Size, 2u);
}

TEST(ProbeSocket, AnIPv6EndpointIsRefusedWithItsReason)
{
    FProbeSocket Socket = UdpBench::NewSocket();
    try
    {
        Socket.Connect(FIpEndpoint::V6({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 7788));
        ADD_FAILURE();
    }
    catch (const std::system_error& Error)
    {
        EXPECT_NE(std::string(Error.what()).find("cannot connect to [::1]:7788: the probes' sockets are IPv4"),
                  std::string::npos)
            << Error.what();
    }
    EXPECT_FALSE(Socket.SendTo(std::vector<uint8_t>{1}, FIpEndpoint::V6({}, 9)));
}

} // namespace
} // namespace vorel
