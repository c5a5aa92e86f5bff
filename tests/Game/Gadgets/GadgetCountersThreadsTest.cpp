// The two counters the gadgets share across matches, the jump-boost set
// names and the sword passive's keys, taken from several tick threads at
// once: no value twice, and two matches applying gadgets side by side.

#include "Game/Gadgets/GadgetTestWorld.h"

#include "Abilities/ZorvAttributeSet.h"
#include "Game/Gadgets/Duskbrand.h"
#include "TestKit/QuietLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <thread>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace
{

TEST(GadgetCounterThreads, EveryThreadGetsValuesOfItsOwn)
{
    constexpr int Threads = 4;
    constexpr int Each = 4000;
    std::vector<std::vector<uint32_t>> Sets(Threads);
    std::vector<std::vector<int16_t>> Keys(Threads);
    {
        std::vector<std::jthread> Running;
        for (int Thread = 0; Thread < Threads; ++Thread)
            Running.emplace_back([&, Thread] {
                for (int Index = 0; Index < Each; ++Index)
                {
                    Sets[size_t(Thread)].push_back(ZorvGadgetSystem::NextSetNumber());
                    Keys[size_t(Thread)].push_back(ZorvDuskbrand::NextPassiveKey());
                }
            });
    }
    std::set<uint32_t> AllSets;
    std::set<int16_t> AllKeys;
    for (int Thread = 0; Thread < Threads; ++Thread)
    {
        AllSets.insert(Sets[size_t(Thread)].begin(), Sets[size_t(Thread)].end());
        AllKeys.insert(Keys[size_t(Thread)].begin(), Keys[size_t(Thread)].end());
    }
    EXPECT_EQ(AllSets.size(), size_t(Threads * Each));
    EXPECT_EQ(AllKeys.size(), size_t(Threads * Each)) << "fewer keys than a 16-bit turn: none twice";
}

TEST(GadgetCounterThreads, TwoMatchesApplyTheirGadgetsSideBySide)
{
    FQuietLog Quiet;
    std::vector<std::unique_ptr<FGadgetTestWorld>> Matches;
    for (int Match = 0; Match < 2; ++Match)
    {
        Matches.push_back(std::make_unique<FGadgetTestWorld>(std::initializer_list<FSettingPair>{}, 4));
        for (size_t Player = 0; Player < 4; ++Player)
            Matches.back()->Give(Player % 2 == 0 ? JetpackItem : SwordItem, 1, Player);
    }
    {
        std::vector<std::jthread> Ticking;
        for (const std::unique_ptr<FGadgetTestWorld>& Match : Matches)
            Ticking.emplace_back([&Match] {
                for (int Tick = 1; Tick <= 30; ++Tick) Match->At(float(Tick) / 30.0f);
            });
    }
    std::set<std::string> Names;
    for (const std::unique_ptr<FGadgetTestWorld>& Match : Matches)
    {
        EXPECT_EQ(Match->World->GetSubsystem<ZorvGadgetSystem::FState>().Applied.size(), 4u);
        for (size_t Player = 0; Player < 4; Player += 2)
            Names.insert(Match->Applied(Player)->AttributeSet->Name.ToString());
    }
    EXPECT_EQ(Names.size(), 4u) << "every set is named apart";
}

} // namespace
