// A peer decides how many bad datagrams it sends, never how much the server logs.

#include "Core/Log.h"
#include "Core/PeerLog.h"
#include "Net/ReceiveThreadRunnable.h"
#include "TestKit/DriverTestHarness.h"

#include <chrono>
#include <random>

#include <gtest/gtest.h>

namespace vorel::test
{
namespace
{

size_t CountLines(const std::string& Text)
{
    size_t Lines = 0;
    for (const char Char : Text) Lines += Char == '\n' ? 1 : 0;
    return Lines;
}

TEST(PeerLogFlood, AFloodOfUnreadablePacketsPrintsABoundedNumberOfLines)
{
    FLogCapture Capture;
    FDriverHarness Harness;
    FScriptedClient Client(Harness.Endpoint());
    FScriptedClient Stranger(Harness.Endpoint());
    ASSERT_TRUE(Harness.ConnectAndHello(Client));
    const size_t LinesBefore = CountLines(Capture.Text());
    const auto Start = std::chrono::steady_clock::now();

    // Junk from the admitted client's address and from an unknown one: each
    // would print at least one line without a budget. A burst goes out only
    // once the driver has taken in the one before: a burst fits the socket's
    // receive buffer, so however slowly the receive thread runs on a loaded
    // machine, the whole flood reaches the driver and none of it still fills
    // the buffer when the login follows. The counts are whole-life ones (the
    // two clients are the driver's only peers): a base taken now could be
    // taken while the hello's last datagram is still on its way.
    const FReceiveThreadRunnable& Receiver = Harness.Driver->GetReceiveRunnable();
    const auto Taken = [&] { return Receiver.GetReceivedCount() + Receiver.GetDroppedCount(); };
    const auto SentByBoth = [&] { return Client.DatagramsSent + Stranger.DatagramsSent; };
    std::mt19937 Random(7);
    constexpr int Datagrams = 3000;
    int Sent = 0;
    const bool bFlooded = Harness.PumpUntil(
        [&] {
            if (Taken() < SentByBoth()) return false;
            if (Sent == Datagrams) return Receiver.GetQueuedCount() == 0;
            for (int Burst = 0; Burst < 50 && Sent < Datagrams; ++Burst, ++Sent)
            {
                std::vector<uint8_t> Junk(1 + Random() % 40);
                for (uint8_t& Byte : Junk) Byte = static_cast<uint8_t>(Random());
                Junk.back() |= 0x01;
                (Sent % 2 ? Client : Stranger).SendRaw(Junk);
            }
            return false;
        },
        {&Client, &Stranger}, 60.0);
    ASSERT_TRUE(bFlooded) << "the driver took in " << Taken() << " of the " << SentByBoth() << " datagrams sent";
    Harness.Tick();
    const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();

    const size_t Lines = CountLines(Capture.Text()) - LinesBefore;
    const auto Windows = static_cast<size_t>(Seconds / FPeerLog::WindowSeconds) + 2;
    // The budget per window, plus its "suppressed" line.
    EXPECT_LE(Lines, Windows * (FPeerLog::OverallLines + 1)) << Seconds << " s";
    EXPECT_LT(Lines, static_cast<size_t>(Datagrams)) << Capture.Text().substr(0, 2000);
    EXPECT_GT(FPeerLog::SuppressedTotal(), 0);

    // The budget only concerns the log: the driver still serves, as a
    // newcomer shows. Not the admitted client: random bytes from its address
    // now and then read as a packet of its connection whose header is far
    // ahead of its own sequence (about one run in three hundred, as the
    // handshake's sequences fall), and its real packets are then old to the
    // server, as they would be for any client that sent such bytes.
    FScriptedClient Newcomer(Harness.Endpoint());
    ASSERT_TRUE(Harness.ConnectAndHello(Newcomer));
    Newcomer.SendLogin("/Game/Maps/Test?Name=Player", "Player");
    ASSERT_TRUE(Harness.PumpUntil([&] { return !Newcomer.Welcomes.empty(); }, {&Newcomer}));
}

TEST(PeerLogFlood, SuppressedLinesAreReportedOnceTheWindowHasPassed)
{
    FLogCapture Capture;
    {
        const FPeerLog::FSourceScope Scope(77);
        for (int Index = 0; Index < FPeerLog::PerSourceLines + 5; ++Index) Log::LineFromPeer("flooded");
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(FPeerLog::WindowSeconds + 0.05));
    FPeerLog::ReportSuppressed();
    EXPECT_TRUE(Capture.Contains("FPeerLog: suppressed 5 line(s) that remote peers triggered")) << Capture.Text();
    FPeerLog::ReportSuppressed();
    EXPECT_EQ(Capture.CountOf("FPeerLog: suppressed"), 1u);
}

} // namespace
} // namespace vorel::test
