#include "TestKit/ScriptedClient.h"

#include "Benchmark/BenchMatch.h"
#include "Benchmark/SyntheticConnection.h"
#include "Core/Log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace vorel
{
namespace
{

using namespace std::chrono_literals;

// Waits up to Limit for Done, polling.
template <typename FDone>
bool WaitForMatch(FDone&& Done, std::chrono::milliseconds Limit = 60s)
{
    const auto Deadline = std::chrono::steady_clock::now() + Limit;
    while (!Done())
    {
        if (std::chrono::steady_clock::now() > Deadline) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// A match on an ephemeral loopback port with no bus, as the ramp builds it.
BenchMatch MakeTestMatch(int32_t Players, int32_t FirstIndex, int32_t Port = 0)
{
    return BenchMatch(FBenchMatchSpec{Port, Players, FirstIndex, 5}, RErederIzuravi({{"AIRCRAFT_ENABLED", "0"}}));
}

// A running match that is stopped and waited for however the test ends, so
// a failed assertion cannot leave its loop ticking forever.
struct FRunningBenchMatch
{
    FRunningBenchMatch(BenchMatch& Match, FTimeSpan JoinRamp = FTimeSpan(0))
        : Loop(Match.RunAsync(JoinRamp, Cancel.get_token()))
    {
    }
    ~FRunningBenchMatch() { Stop(); }
    void Stop()
    {
        Cancel.request_stop();
        if (Loop.valid()) Loop.get();
    }

    std::stop_source Cancel;
    std::future<void> Loop;
};

class BenchMatchRun : public ::testing::Test
{
protected:
    void SetUp() override { Log::SetSilenced(true); }
    void TearDown() override { Log::SetSilenced(false); }
};

TEST(BenchMatchJoinRamp, PlayersJoinInProportionToTheRamp)
{
    struct FCase
    {
        int32_t Wanted;
        double Elapsed;
        double Ramp;
        int32_t Target;
    };
    const FCase Cases[] = {
        {100, 1.0, 2.5, 40}, {100, 2.5, 2.5, 100}, {100, 9.0, 2.5, 100}, {100, 0.0, 2.5, 0},
        {100, 0.001, 2.5, 1}, {100, 0.0, 0.0, 100}, {30, 1.0, 3.0, 10},  {7, 1.0, 3.0, 3},
    };
    for (const FCase& Case : Cases)
        EXPECT_EQ(BenchMatch::JoinTarget(Case.Wanted, Case.Elapsed, Case.Ramp), Case.Target)
            << Case.Wanted << " " << Case.Elapsed << " " << Case.Ramp;
}

TEST_F(BenchMatchRun, PlayersJoinTickAndSendWhileMeasured)
{
    BenchMatch Match = MakeTestMatch(6, 1000);
    FRunningBenchMatch Running(Match);
    ASSERT_TRUE(WaitForMatch([&] { return Match.Joined() == 6; }));
    EXPECT_GT(Match.ListeningPort(), 0);
    EXPECT_GT(Match.StartupMs(), 0.0);
    EXPECT_EQ(Match.Ticks(), 0) << "ticks are recorded only while measuring";

    Match.SetMeasuring(true);
    ASSERT_TRUE(WaitForMatch([&] { return Match.Ticks() >= 10; }));
    Match.SetMeasuring(false);
    const int32_t Ticks = Match.Ticks();
    ASSERT_TRUE(WaitForMatch([&] { return Match.Traffic().Packets > 0; }));

    Running.Stop();
    EXPECT_EQ(Match.Error(), std::nullopt);
    EXPECT_EQ(Match.Joined(), 6);
    EXPECT_EQ(Match.FailedJoins(), 0);
    EXPECT_EQ(Match.Dropped(), 0);
    EXPECT_LE(Match.Ticks() - Ticks, 1) << "a tick under way when measuring stopped may still count";
    EXPECT_EQ(static_cast<int32_t>(Match.TickMs().Count()), Match.Ticks());
    // The counters outlive the world.
    const FBenchTraffic Traffic = Match.Traffic();
    EXPECT_GT(Traffic.Packets, 0);
    EXPECT_GE(Traffic.WireBytes, Traffic.Packets * SyntheticConnection::WireOverheadBytes);
    EXPECT_EQ(Traffic.Refused, 0);
}

TEST_F(BenchMatchRun, ASecondMatchOnATakenPortFailsAndSaysWhy)
{
    BenchMatch First = MakeTestMatch(1, 2000);
    FRunningBenchMatch Running(First);
    ASSERT_TRUE(WaitForMatch([&] { return First.ListeningPort() > 0; }));

    BenchMatch Second = MakeTestMatch(1, 2001, First.ListeningPort());
    std::stop_source SecondCancel;
    Second.RunAsync(FTimeSpan(0), SecondCancel.get_token()).get();
    ASSERT_TRUE(Second.Error().has_value());
    EXPECT_EQ(*Second.Error(), "runtime_error: could not listen on UDP " + std::to_string(First.ListeningPort()));
    EXPECT_EQ(Second.Joined(), 0);

    Running.Stop();
    EXPECT_EQ(First.Error(), std::nullopt);
}

TEST_F(BenchMatchRun, ARealClientJoinsTheWorldWhileSyntheticPlayersPlay)
{
    BenchMatch Match = MakeTestMatch(4, 3000);
    FRunningBenchMatch Running(Match);
    ASSERT_TRUE(WaitForMatch([&] { return Match.Joined() == 4; }));

    test::FScriptedClient Client(FIpEndpoint::V4(127, 0, 0, 1, static_cast<uint16_t>(Match.ListeningPort())));
    auto Pump = [&](auto&& Done)
    {
        return WaitForMatch(
            [&]
            {
                Client.Poll();
                return Done();
            });
    };
    Client.SendInitialConnect();
    ASSERT_TRUE(Pump([&] { return Client.HasChallenge(); }));
    Client.SendChallengeResponse();
    ASSERT_TRUE(Pump([&] { return Client.IsAcknowledged(); }));
    Client.SendHello();
    ASSERT_TRUE(Pump([&] { return !Client.Challenges.empty(); }));
    Client.SendLogin("?Name=Real", "Real");
    ASSERT_TRUE(Pump([&] { return !Client.Welcomes.empty(); }));
    EXPECT_EQ(Client.Welcomes.front().Map, BenchMatch::MapPath);
    Client.SendJoin();
    // The world goes on ticking for everyone while the client is in.
    const int64_t Before = Match.Traffic().Packets;
    ASSERT_TRUE(Pump([&] { return Match.Traffic().Packets > Before; }));
    Client.SendKeepAlive();
    Client.Poll();
    EXPECT_EQ(Client.Unreadable, 0);

    Running.Stop();
    EXPECT_EQ(Match.Error(), std::nullopt);
    EXPECT_EQ(Match.Joined(), 4);
}

} // namespace
} // namespace vorel
