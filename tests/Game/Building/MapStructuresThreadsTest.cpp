// The map structures' process-wide caches filled by several worlds on
// several threads at once: each prop's footprint is published once, the name
// index is built once, and every world gets the answers one world alone gets.

#include "TestKit/WorldTestKit.h"

#include "Core/Log.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/Map/MapStructures.h"
#include "Game/Loot/LootTicks.h"
#include "World/World.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

namespace vorel::MapStructuresThreadsTests
{
namespace
{

constexpr int ThreadCount = 6;

struct FAnswers
{
    std::vector<size_t> Instances;
    std::vector<ZorvMapStructures::FBox> Boxes;
    std::vector<const ZorvMapProps::FMapProp*> Found;
    size_t Scheduled = 0;

    bool operator==(const FAnswers&) const = default;
};

FAnswers AskEverything()
{
    FAnswers Out;
    auto World = test::MakeWorldForTest();
    for (const ZorvMapProps::FMapProp& Prop : ZorvMapProps::All())
    {
        Out.Instances.push_back(ZorvMapStructures::InstancesOf(Prop).size());
        Out.Boxes.push_back(ZorvMapStructures::BoxOf(Prop));
        Out.Found.push_back(ZorvMapStructures::FindProp(Prop.CookedPath(), Prop.Location));
    }
    const std::span<const int32_t> Pillar = ZorvMapStructures::ByName("Balcony_Pillar_C_1");
    if (Pillar.size() == 1)
    {
        const ZorvMapProps::FMapProp& P = ZorvMapProps::All()[size_t(Pillar[0])];
        ZorvMapStructures::OnLevelActorDestroyed(*World, *ZorvHydrants::StandInFor(*World, P.CookedPath()), P.Location,
                                                 nullptr);
        Out.Scheduled = World->GetSubsystem<ZorvMapStructures>().PendingBreaks.size();
    }
    return Out;
}

TEST(MapStructuresThreads, SeveralWorldsFillTheSharedCachesAtOnce)
{
    Log::SetSilenced(true);
    ZorvMapProps::Load();
    ASSERT_GT(ZorvMapProps::Count(), 0);
    std::vector<FAnswers> Answers(ThreadCount);
    std::latch Start(ThreadCount);
    {
        std::vector<std::jthread> Threads;
        for (int T = 0; T < ThreadCount; ++T)
            Threads.emplace_back([&, T] {
                Start.arrive_and_wait();
                Answers[size_t(T)] = AskEverything();
            });
    }
    const FAnswers Alone = AskEverything();
    EXPECT_EQ(Alone.Scheduled, 2u);
    for (const FAnswers& A : Answers) EXPECT_TRUE(A == Alone);
}

} // namespace
} // namespace vorel::MapStructuresThreadsTests
