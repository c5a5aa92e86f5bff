// The harvest and emote tables are read by the tick threads of several
// worlds at once: lookups agree with one thread's answers, and stems that
// several threads find missing at the same moment are recorded (and
// reported) within the process's bound.

#include "Core/Log.h"
#include "Data/EmoteAssetRows.h"
#include "Game/Cosmetics/EmoteAssets.h"
#include "Game/Harvesting/HarvestResources.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace HarvestThreadsTests
{

using namespace vorel;
using H = ZorvHarvestResources;

TEST(HarvestThreads, WorldsLookUpAtOnceAndTheMissingStemsStayBounded)
{
    const std::vector<std::string> Found = {"/Game/Vorel/Maps/Towns/Ash.Ash:PersistentLevel.PBWA_S1_Solid_C_12",
                                            "Tree_Pine_03_12", "Rock_Slab_7", "Level.Prop_Car_3"};
    const std::string_view Emote = EmoteAssetRowData::Rows().front().Id;
    FLogCapture Capture;
    constexpr int Threads = 4;
    std::atomic<int> Mismatches{0};
    std::vector<std::jthread> Workers;
    for (int Thread = 0; Thread < Threads; ++Thread)
        Workers.emplace_back([&, Thread] {
            for (int Round = 0; Round < 200; ++Round)
            {
                for (const std::string& Name : Found)
                {
                    const std::optional<H::FResolvedHit> Hit = H::ResolveHit(Name);
                    if (!Hit || Hit->AmountPerHit < 1 || !H::MaxHealthFor(Name)) ++Mismatches;
                }
                // Missing stems every thread records at once (few: the
                // process's report is shared by every test in it).
                H::Resolve(fmt::format("Threaded_Shared_{}x_{}", (Round + Thread) % 4, Round));
                if (!ZorvEmoteAssets::For(Emote).bFound || ZorvEmoteAssets::For("EID_Nope").bFound) ++Mismatches;
            }
        });
    Workers.clear();
    EXPECT_EQ(Mismatches.load(), 0);
    EXPECT_LE(H::WarnedStemCount(), H::MissingStemsReported);
    EXPECT_LE(Capture.CountOf("' yields no resource"), H::MissingStemsReported);
    // A stem reported once is never reported again.
    for (int Index = 0; Index < 4; ++Index)
        EXPECT_LE(Capture.CountOf(fmt::format("'Threaded_Shared_{}x' yields", Index)), 1u);
}

} // namespace HarvestThreadsTests
