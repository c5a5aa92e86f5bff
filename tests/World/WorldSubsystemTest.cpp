#include "World/WorldSubsystem.h"

#include "TestKit/WorldTestKit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace
{

struct FSubsystemProbeState : FWorldSubsystem
{
    static inline std::atomic<int> Constructed{0};
    FSubsystemProbeState() { ++Constructed; }
    void Initialize() override
    {
        ++Initialized;
        WorldAtInitialize = World;
    }
    int Initialized = 0;
    UWorld* WorldAtInitialize = nullptr;
};

// Asks for itself from inside Initialize: the same, not yet initialised, instance.
struct FSubsystemReentrantState : FWorldSubsystem
{
    void Initialize() override { Inner = &World->GetSubsystem<FSubsystemReentrantState>(); }
    FSubsystemReentrantState* Inner = nullptr;
};

struct FSubsystemThrowingState : FWorldSubsystem
{
    void Initialize() override
    {
        ++Attempts;
        throw std::runtime_error("set-up failed");
    }
    int Attempts = 0;
};

struct FSubsystemSlowState : FWorldSubsystem
{
    static inline std::atomic<int> Constructed{0};
    FSubsystemSlowState() { ++Constructed; }
    void Initialize() override { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }
};

// Its Initialize lets other threads in while it runs: they must wait for it.
struct FSubsystemReadyLateState : FWorldSubsystem
{
    void Initialize() override
    {
        Entered.store(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        bReady.store(true);
    }
    static inline std::atomic<bool> Entered{false};
    std::atomic<bool> bReady{false};
};

TEST(WorldSubsystem, OneInstancePerTypeInitialisedOnceWithItsWorld)
{
    auto World = MakeWorldForTest();
    FSubsystemProbeState& First = World->GetSubsystem<FSubsystemProbeState>();
    FSubsystemProbeState& Second = World->GetSubsystem<FSubsystemProbeState>();
    EXPECT_EQ(&First, &Second);
    EXPECT_EQ(First.Initialized, 1);
    EXPECT_EQ(First.WorldAtInitialize, World.get());

    auto Other = MakeWorldForTest();
    EXPECT_NE(&Other->GetSubsystem<FSubsystemProbeState>(), &First);
}

TEST(WorldSubsystem, ARequestFromInsideInitializeGetsTheSameInstance)
{
    auto World = MakeWorldForTest();
    FSubsystemReentrantState& State = World->GetSubsystem<FSubsystemReentrantState>();
    EXPECT_EQ(State.Inner, &State);
}

TEST(WorldSubsystem, AnInstanceWhoseInitializeThrewStaysAndIsReturned)
{
    auto World = MakeWorldForTest();
    EXPECT_THROW(World->GetSubsystem<FSubsystemThrowingState>(), std::runtime_error);
    FSubsystemThrowingState& Kept = World->GetSubsystem<FSubsystemThrowingState>();
    EXPECT_EQ(Kept.Attempts, 1);
}

TEST(WorldSubsystem, ConcurrentFirstRequestsCreateOneInstance)
{
    auto World = MakeWorldForTest();
    const int Before = FSubsystemSlowState::Constructed.load();
    std::vector<FSubsystemSlowState*> Seen(4, nullptr);
    {
        std::vector<std::jthread> Threads;
        for (size_t Index = 0; Index < Seen.size(); ++Index)
            Threads.emplace_back([&, Index] { Seen[Index] = &World->GetSubsystem<FSubsystemSlowState>(); });
    }
    EXPECT_EQ(FSubsystemSlowState::Constructed.load() - Before, 1);
    for (FSubsystemSlowState* State : Seen) EXPECT_EQ(State, Seen[0]);
}

// A state is read without the lock once it exists; a thread asking while
// another thread's Initialize still runs gets it only once that has ended,
// and a state asked for after the first request always comes set up.
TEST(WorldSubsystem, AThreadAskingDuringAnotherThreadsInitializeGetsTheStateOnlyOnceItIsReady)
{
    auto World = MakeWorldForTest();
    FSubsystemReadyLateState::Entered.store(false);
    std::jthread First([&] { World->GetSubsystem<FSubsystemReadyLateState>(); });
    while (!FSubsystemReadyLateState::Entered.load()) std::this_thread::yield();
    std::vector<int> ReadyWhenReturned(3, -1);
    {
        std::vector<std::jthread> Threads;
        for (size_t Index = 0; Index < ReadyWhenReturned.size(); ++Index)
            Threads.emplace_back([&, Index] {
                ReadyWhenReturned[Index] = World->GetSubsystem<FSubsystemReadyLateState>().bReady.load() ? 1 : 0;
            });
    }
    for (int Ready : ReadyWhenReturned) EXPECT_EQ(Ready, 1);
    First.join();
    EXPECT_TRUE(World->GetSubsystem<FSubsystemReadyLateState>().bReady.load());
}

} // namespace
