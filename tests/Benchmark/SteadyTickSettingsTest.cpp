// A match in its steady state looks no setting up by its text: every read of
// the tick (the replication workers' included) goes through a declared key
// into the table the world's settings resolved once.

#include "TestKit/SyntheticWorldTestKit.h"

#include "Benchmark/BenchMatch.h"
#include "Benchmark/SyntheticPlayer.h"
#include "Core/ErederIzuravi.h"
#include "Core/Setting.h"
#include "Net/IpNetDriver.h"
#include "Net/NetSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vorel
{
namespace
{

using namespace vorel::test;

class SteadyTickSettings : public FSyntheticWorldTest
{
protected:
    void SetUp() override
    {
        SyntheticConnection::Captured().Clear();
        // Twelve players: enough for the pass to run on the workers.
        Listen();
        FBenchRandom Random(1);
        for (int32_t Index = 0; Index < 12; ++Index)
            if (auto Player = SyntheticPlayer::Join(*World, Index, Random)) Players.push_back(std::move(Player));
    }

    // The channels the tick's pass opened.
    int32_t Tick()
    {
        for (const auto& Player : Players) Player->Move(*World, BenchMatchDefaultTickSeconds);
        World->Tick(BenchMatchDefaultTickSeconds);
        for (const auto& Player : Players) Player->AcknowledgeEverythingSent();
        return World->NetDriver->GetLastPassStats().ChannelsOpened;
    }

    // Ticks until a second of ticks opened no channel.
    void TickUntilSteady()
    {
        for (int32_t Quiet = 0, Ticks = 0; Quiet < 60 && Ticks < 3000; ++Ticks) Quiet = Tick() == 0 ? Quiet + 1 : 0;
    }

    std::vector<std::unique_ptr<SyntheticPlayer>> Players;
};

TEST_F(SteadyTickSettings, ASteadyTickLooksUpNoSettingByItsText)
{
    ASSERT_EQ(Players.size(), 12u);
    TickUntilSteady();
    const uint64_t Before = RErederIzuravi::TextLookups();
    for (int Ticks = 0; Ticks < 120; ++Ticks) Tick();
    EXPECT_EQ(RErederIzuravi::TextLookups() - Before, 0u);
    EXPECT_TRUE(World->NetDriver->GetLastPassStats().bParallel);
}

// Settings replaced on a running world are seen at the next read; the new
// instance resolves its table once, and the ticks after it again look
// nothing up.
TEST_F(SteadyTickSettings, SettingsReplacedOnARunningWorldAreResolvedOnceAndSeenAtTheNextRead)
{
    TickUntilSteady();
    World->Options = World->Options.With({{NetSettings::NewlyRelevantPerTick.Key(), "0"}});
    const uint64_t Before = RErederIzuravi::TextLookups();
    Tick();
    EXPECT_EQ(RErederIzuravi::TextLookups() - Before, FSettingRegistry::All().size());
    EXPECT_EQ(World->Options[NetSettings::NewlyRelevantPerTick], 0);

    const uint64_t Resolved = RErederIzuravi::TextLookups();
    for (int Ticks = 0; Ticks < 30; ++Ticks) EXPECT_EQ(Tick(), 0);
    EXPECT_EQ(RErederIzuravi::TextLookups(), Resolved);
}

} // namespace
} // namespace vorel
