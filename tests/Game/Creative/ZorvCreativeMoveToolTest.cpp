#include "Game/Creative/ZorvCreativeMoveTool.h"

#include "Core/ClassArray.h"
#include "Core/ObjectArena.h"
#include "Core/ObjectGlobals.h"

#include <gtest/gtest.h>

#include <array>
#include <latch>
#include <thread>
#include <vector>

using namespace vorel;

TEST(ZorvCreativeMoveTool, ConcurrentFirstUseMakesEachBehaviourOnce)
{
    // Replication workers may ask a new tool for its behaviours at the same
    // moment; every one of them must get the same three objects.
    constexpr int Threads = 8;
    for (int Round = 0; Round < 20; ++Round)
    {
        FObjectArena Arena;
        auto* Tool = UObjectGlobals::NewObject<AZorvCreativeMoveTool>(
            nullptr, GUClassArray::StaticClass<AZorvCreativeMoveTool>(), FName(), EObjectFlags::NoFlags, &Arena);
        std::array<std::array<UObject*, 4>, Threads> Seen{};
        std::latch Start(Threads);
        {
            std::vector<std::jthread> Workers;
            for (int I = 0; I < Threads; ++I)
                Workers.emplace_back([&, I] {
                    Start.arrive_and_wait();
                    // Half the threads ask for the delete behaviour first.
                    UObject* Delete = I % 2 == 0 ? AZorvCreativeMoveTool::DeleteObjects(*Tool) : nullptr;
                    const std::span<UObject* const> All = AZorvCreativeMoveTool::InteractionBehaviors(*Tool);
                    Seen[size_t(I)] = {All[0], All[1], All[2], Delete != nullptr ? Delete : All[2]};
                });
        }
        for (const auto& View : Seen)
        {
            EXPECT_EQ(View, Seen[0]);
            EXPECT_EQ(View[3], View[2]);
        }
        EXPECT_NE(Seen[0][0], nullptr);
        EXPECT_NE(Seen[0][0], Seen[0][1]);
        EXPECT_NE(Seen[0][1], Seen[0][2]);
    }
}
