// ComponentOf as the replication workers ask it: eight threads at once over
// known and new actors of one creative world.

#include "CreativeWorldTestKit.h"

#include "Core/ClassArray.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Creative/CreativeOptions.h"
#include "Game/Creative/ZorvActorOptionsComponent.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

namespace vorel::test
{
namespace
{

class CreativeOptionsThreads : public FCreativeWorldTest
{
};

TEST_F(CreativeOptionsThreads, EightWorkersAskAtOnce)
{
    StartWithOwner({{"CREATIVE_SAVES", "0"}});
    constexpr int32_t Devices = 300;
    std::vector<AActor*> Actors;
    const auto Spawn = [&](std::string_view Path, float X) {
        AActor* Actor = World->SpawnActor(GUClassArray::StaticClassForPath<ABuildingActor>(Path));
        Actor->SetActorLocation(OnPlot(0, X));
        Actors.push_back(Actor);
    };
    for (int32_t Index = 0; Index < Devices; ++Index)
    {
        Spawn("/Game/Creative/Devices/BP_Creative_Trigger.BP_Creative_Trigger_C", float(Index) * 10.0f);
        Spawn("/Game/Elsewhere/Thing.Thing_C", float(Index) * 10.0f + 5.0f);
    }
    // A third of the triggers were published already; they are hits.
    for (int32_t Index = 0; Index < Devices; Index += 3)
        ZorvCreativeOptions::Set(*World, *Actors[size_t(Index) * 2],
                                 std::vector<ZorvCreativeOptions::FPair>{{"TriggerDelay", "1second"}});

    constexpr int Threads = 8;
    std::vector<std::vector<UZorvActorOptionsComponent*>> Seen(Threads, std::vector<UZorvActorOptionsComponent*>(Actors.size()));
    {
        std::latch Go(Threads);
        std::vector<std::jthread> Workers;
        for (int Thread = 0; Thread < Threads; ++Thread)
            Workers.emplace_back([&, Thread] {
                Go.arrive_and_wait();
                for (int Round = 0; Round < 3; ++Round)
                    for (size_t Index = 0; Index < Actors.size(); ++Index)
                    {
                        // Each thread starts its walk elsewhere, so new actors are met at once.
                        const size_t At = (Index + size_t(Thread) * 37) % Actors.size();
                        UZorvActorOptionsComponent* Got = ZorvCreativeOptions::ComponentOf(*World, *Actors[At]);
                        if (Round == 2) Seen[size_t(Thread)][At] = Got;
                    }
            });
    }
    for (int Thread = 1; Thread < Threads; ++Thread) EXPECT_EQ(Seen[size_t(Thread)], Seen[0]) << "thread " << Thread;
    auto& State = World->GetSubsystem<ZorvCreativeOptions::FState>();
    EXPECT_EQ(State.Examined.size(), Actors.size() - size_t(Devices + 2) / 3);
    EXPECT_EQ(State.Deferred.size(), size_t(Devices) - size_t(Devices + 2) / 3) << "each new trigger once";

    // The tick publishes them; from then on every trigger is a hit.
    ZorvCreativeOptions::Tick(*World);
    for (size_t Index = 0; Index < Actors.size(); ++Index)
        EXPECT_EQ(ZorvCreativeOptions::ComponentOf(*World, *Actors[Index]) != nullptr, Index % 2 == 0) << Index;
    EXPECT_EQ(State.Components.size(), size_t(Devices));
}

} // namespace
} // namespace vorel::test
