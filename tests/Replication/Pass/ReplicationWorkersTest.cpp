// The replication worker pool: every job of a batch runs exactly once across
// the caller and the woken threads, errors are gathered and rethrown after
// the whole batch, and disposal ends and joins every thread.

#include "Replication/Pass/ReplicationWorkers.h"

#include "TestKit/SpinUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vorel
{
namespace
{

TEST(ReplicationWorkers, EveryJobRunsExactlyOnceAcrossTheParticipants)
{
    struct FCase
    {
        int32_t Threads;
        int32_t Jobs;
    };
    const FCase Cases[] = {{3, 100}, {1, 100}, {7, 3}, {0, 50}, {3, 2}, {3, 1}};
    for (const FCase& Case : Cases)
    {
        FReplicationWorkers Workers(Case.Threads);
        // Several batches in a row: a thread of one batch must never still
        // be draining when the next one starts.
        for (int Batch = 0; Batch < 20; ++Batch)
        {
            std::vector<std::atomic<int>> Runs(static_cast<size_t>(Case.Jobs));
            Workers.Run(Case.Jobs, [&](int32_t Index) { Runs[static_cast<size_t>(Index)].fetch_add(1); });
            for (int32_t Index = 0; Index < Case.Jobs; ++Index)
                ASSERT_EQ(Runs[static_cast<size_t>(Index)].load(), 1)
                    << "threads " << Case.Threads << ", jobs " << Case.Jobs << ", batch " << Batch << ", job " << Index;
        }
    }
}

TEST(ReplicationWorkers, TheCallerIsAParticipantAndOnlyNeededThreadsWake)
{
    FReplicationWorkers Workers(3);
    EXPECT_EQ(Workers.NumThreads(), 3);

    // Two jobs: the caller and one woken thread.
    EXPECT_EQ(Workers.Run(2, [](int32_t) {}), 1);
    // A batch that asks for fewer helpers wakes no more.
    EXPECT_EQ(Workers.Run(10, 2, [](int32_t) {}), 2);

    // One job, or no helper, runs on the caller; nothing wakes.
    const std::thread::id Caller = std::this_thread::get_id();
    std::thread::id Ran;
    EXPECT_EQ(Workers.Run(1, [&](int32_t) { Ran = std::this_thread::get_id(); }), 0);
    EXPECT_EQ(Ran, Caller);
    std::vector<int> Order;
    EXPECT_EQ(Workers.Run(3, 0, [&](int32_t Index) { Order.push_back(Index); }), 0);
    EXPECT_EQ(Order, (std::vector<int>{0, 1, 2}));

    // No job touches nothing.
    bool bRan = false;
    Workers.Run(0, [&](int32_t) { bRan = true; });
    EXPECT_FALSE(bRan);

    // When every job waits until all participants hold one, the caller must be
    // among them: the batch can only finish if four threads work at once.
    std::atomic<int> Inside{0};
    std::mutex Lock;
    std::set<std::thread::id> Threads;
    const int32_t Woken = Workers.Run(4, [&](int32_t) {
        {
            std::lock_guard Guard(Lock);
            Threads.insert(std::this_thread::get_id());
        }
        Inside.fetch_add(1);
        while (Inside.load() < 4) std::this_thread::yield();
    });
    EXPECT_EQ(Threads.size(), 4u);
    EXPECT_TRUE(Threads.contains(Caller));
    EXPECT_EQ(Woken, 3);
}

// Several matches' passes share the pool. Here its one thread is held by
// another caller's batch; a second caller's batch, which asked for that
// thread, runs all its jobs itself and returns without waiting for it.
// A pass asks for fewer helpers than the pool has: the thread that helped
// last (its caches warm with the pass's tables) is the one woken again.
TEST(ReplicationWorkers, TheThreadThatHelpedLastHelpsTheNextBatch)
{
    FReplicationWorkers Workers(4);
    const std::thread::id Caller = std::this_thread::get_id();
    // Every thread up and idle first (one batch holds them all at once): a
    // thread that starts late would otherwise go idle on top of the helper.
    std::atomic<int32_t> Inside{0};
    Workers.Run(5, 4, [&](int32_t) {
        Inside.fetch_add(1);
        while (Inside.load() < 5) std::this_thread::yield();
    });
    const auto HelperOfOneBatch = [&] {
        // Neither job ends before both have started, so the one helper
        // surely takes the second.
        std::atomic<int32_t> Started{0};
        std::mutex Lock;
        std::thread::id Helper;
        Workers.Run(2, 1, [&](int32_t) {
            Started.fetch_add(1);
            while (Started.load() < 2) std::this_thread::yield();
            if (std::this_thread::get_id() != Caller)
            {
                std::lock_guard Guard(Lock);
                Helper = std::this_thread::get_id();
            }
        });
        return Helper;
    };
    const std::thread::id First = HelperOfOneBatch();
    ASSERT_NE(First, std::thread::id{});
    for (int Batch = 0; Batch < 20; ++Batch) EXPECT_EQ(HelperOfOneBatch(), First) << Batch;
}

TEST(ReplicationWorkers, CallersShareThePoolAndNeverWaitForEachOther)
{
    FReplicationWorkers Workers(1);
    std::atomic<bool> Release{false};
    std::atomic<int> Held{0};
    std::jthread Other([&] {
        Workers.Run(2, [&](int32_t) {
            Held.fetch_add(1);
            while (!Release.load()) std::this_thread::yield();
        });
    });
    // Both of the other batch's jobs are running: its caller and the pool's thread.
    while (Held.load() < 2) std::this_thread::yield();

    const std::thread::id Caller = std::this_thread::get_id();
    std::vector<std::thread::id> Ran(5);
    Workers.Run(5, [&](int32_t Index) { Ran[static_cast<size_t>(Index)] = std::this_thread::get_id(); });
    for (const std::thread::id Thread : Ran) EXPECT_EQ(Thread, Caller);

    Release.store(true);
    Other.join();
    // The helper that was called off leaves the pool as it was.
    std::vector<std::atomic<int>> Runs(50);
    Workers.Run(50, [&](int32_t Index) { Runs[static_cast<size_t>(Index)].fetch_add(1); });
    for (const std::atomic<int>& Count : Runs) EXPECT_EQ(Count.load(), 1);
}

// The pool counts what works at once over every batch, callers included,
// against the cores it was given. Here both cores are at work on another
// caller's batch; a second caller takes no helper, though a thread is idle,
// and runs all its jobs itself.
TEST(ReplicationWorkers, ABatchTakesNoHelperWhileEveryCoreIsAtWork)
{
    FReplicationWorkers Workers(2, 2);
    EXPECT_EQ(Workers.NumCores(), 2);
    EXPECT_EQ(FReplicationWorkers(3).NumCores(), 4);
    std::atomic<bool> Release{false};
    std::atomic<int> Held{0};
    std::jthread Other([&] {
        EXPECT_EQ(Workers.Run(2, 1, [&](int32_t) {
            Held.fetch_add(1);
            while (!Release.load()) std::this_thread::yield();
        }), 1);
    });
    while (Held.load() < 2) std::this_thread::yield();

    const std::thread::id Caller = std::this_thread::get_id();
    std::vector<std::thread::id> Ran(20);
    EXPECT_EQ(Workers.Run(20, [&](int32_t Index) { Ran[static_cast<size_t>(Index)] = std::this_thread::get_id(); }), 0);
    for (const std::thread::id Thread : Ran) EXPECT_EQ(Thread, Caller);
    Release.store(true);
}

// A thread that finishes its share of one match's pass goes on to another
// pass that is still draining alone, and the first pass's caller returns
// without waiting for what that thread now does for the second.
TEST(ReplicationWorkers, AThreadThatFinishesItsShareGoesOnToABatchStillDraining)
{
    FReplicationWorkers Workers(1, 2);
    std::atomic<bool> ReleaseFirst{false};
    std::atomic<int> HeldFirst{0};
    std::atomic<bool> FirstReturned{false};
    std::jthread First([&] {
        Workers.Run(2, 1, [&](int32_t) {
            HeldFirst.fetch_add(1);
            while (!ReleaseFirst.load()) std::this_thread::yield();
        });
        FirstReturned.store(true);
    });
    // Both cores are at work on the first batch: the caller and the one thread.
    while (HeldFirst.load() < 2) std::this_thread::yield();

    const std::thread::id Caller = std::this_thread::get_id();
    std::mutex Lock;
    std::set<std::thread::id> Threads;
    std::atomic<bool> bHelped{false};
    bool bFirstReturnedMeanwhile = false;
    std::vector<std::atomic<int>> Runs(50);
    Workers.Run(50, [&](int32_t Index) {
        Runs[static_cast<size_t>(Index)].fetch_add(1);
        if (std::this_thread::get_id() != Caller)
        {
            std::lock_guard Guard(Lock);
            Threads.insert(std::this_thread::get_id());
            bHelped.store(true);
            return;
        }
        if (Index != 0) return;
        // The caller's first job holds the rest back until the first batch's
        // thread has come over and its caller has returned.
        ReleaseFirst.store(true);
        bFirstReturnedMeanwhile = test::SpinUntil([&] { return bHelped.load() && FirstReturned.load(); });
    });
    EXPECT_TRUE(bFirstReturnedMeanwhile);
    EXPECT_EQ(Threads.size(), 1u);
    for (size_t Index = 0; Index < Runs.size(); ++Index) EXPECT_EQ(Runs[Index].load(), 1) << Index;
}

// A caller that has drained its batch while its helper still holds a job
// gives the core it leaves to another batch that wants one, through a thread
// that was idle.
TEST(ReplicationWorkers, ACallerThatHasDrainedHandsItsCoreToAnotherBatch)
{
    // Three cores: the first batch's caller and helper, and the second's caller.
    FReplicationWorkers Workers(2, 3);
    // Both threads up and idle first (one batch holds them both at once).
    {
        std::atomic<int32_t> Inside{0};
        Workers.Run(3, 2, [&](int32_t) {
            Inside.fetch_add(1);
            test::SpinUntil([&] { return Inside.load() >= 3; });
        });
    }
    std::atomic<bool> ReleaseHelper{false};
    std::atomic<bool> SecondStarted{false};
    std::atomic<int> Started{0};
    std::atomic<bool> FirstCallerDone{false};
    std::atomic<std::thread::id> FirstHelper{std::thread::id{}};
    std::jthread First([&] {
        const std::thread::id FirstCaller = std::this_thread::get_id();
        Workers.Run(2, 1, [&](int32_t) {
            Started.fetch_add(1);
            test::SpinUntil([&] { return Started.load() >= 2; });
            if (std::this_thread::get_id() == FirstCaller)
            {
                test::SpinUntil([&] { return SecondStarted.load(); });
                FirstCallerDone.store(true);
            }
            else
            {
                FirstHelper.store(std::this_thread::get_id());
                test::SpinUntil([&] { return ReleaseHelper.load(); });
            }
        });
    });
    // The first batch's caller and its helper are at work: no core is free.
    while (Started.load() < 2) std::this_thread::yield();

    const std::thread::id Caller = std::this_thread::get_id();
    std::mutex Lock;
    std::set<std::thread::id> Threads;
    std::atomic<bool> bHelped{false};
    std::atomic<bool> bHelpedTooSoon{false};
    bool bHanded = false;
    std::vector<std::atomic<int>> Runs(50);
    Workers.Run(50, [&](int32_t Index) {
        Runs[static_cast<size_t>(Index)].fetch_add(1);
        if (std::this_thread::get_id() != Caller)
        {
            // Not before the core was left: until then all three were taken.
            if (!FirstCallerDone.load()) bHelpedTooSoon.store(true);
            std::lock_guard Guard(Lock);
            Threads.insert(std::this_thread::get_id());
            bHelped.store(true);
            return;
        }
        if (Index != 0) return;
        SecondStarted.store(true);
        bHanded = test::SpinUntil([&] { return bHelped.load(); });
    });
    ReleaseHelper.store(true);
    First.join();
    EXPECT_TRUE(bHanded);
    EXPECT_FALSE(bHelpedTooSoon.load());
    ASSERT_EQ(Threads.size(), 1u);
    EXPECT_NE(*Threads.begin(), FirstHelper.load());
    for (size_t Index = 0; Index < Runs.size(); ++Index) EXPECT_EQ(Runs[Index].load(), 1) << Index;
}

TEST(ReplicationWorkers, ConcurrentCallersEachRunEveryJobOfTheirOwnBatchOnce)
{
    FReplicationWorkers Workers(3);
    constexpr int Callers = 4;
    std::vector<std::jthread> Threads;
    std::atomic<int> Wrong{0};
    for (int Caller = 0; Caller < Callers; ++Caller)
        Threads.emplace_back([&] {
            for (int Batch = 0; Batch < 200; ++Batch)
            {
                std::vector<std::atomic<int>> Runs(static_cast<size_t>(1 + Batch % 9));
                Workers.Run(static_cast<int32_t>(Runs.size()), 1 + Batch % 3,
                            [&](int32_t Index) { Runs[static_cast<size_t>(Index)].fetch_add(1); });
                for (const std::atomic<int>& Count : Runs)
                    if (Count.load() != 1) Wrong.fetch_add(1);
            }
        });
    Threads.clear();
    EXPECT_EQ(Wrong.load(), 0);
}

TEST(ReplicationWorkers, AJobThatThrowsIsReportedAfterEveryOtherJobRan)
{
    FReplicationWorkers Workers(3);
    for (const int32_t Thrower : {0, 57, 99})
    {
        std::vector<std::atomic<int>> Runs(100);
        try
        {
            Workers.Run(100, [&](int32_t Index) {
                Runs[static_cast<size_t>(Index)].fetch_add(1);
                if (Index == Thrower) throw std::runtime_error("job " + std::to_string(Index) + " failed");
            });
            ADD_FAILURE() << "no error for job " << Thrower;
        }
        catch (const FReplicationWorkersError& Error)
        {
            EXPECT_STREQ(Error.what(), "FReplicationWorkers: a connection's replication threw");
            EXPECT_EQ(Error.InnerMessage(), "job " + std::to_string(Thrower) + " failed");
        }
        for (size_t Index = 0; Index < Runs.size(); ++Index) ASSERT_EQ(Runs[Index].load(), 1) << Index;
    }

    // The pool is usable after a failed batch.
    std::atomic<int> Count{0};
    Workers.Run(10, [&](int32_t) { Count.fetch_add(1); });
    EXPECT_EQ(Count.load(), 10);

    // Without a core for any helper the caller is the batch's one
    // participant: it runs every job, past the one that threw.
    {
        FReplicationWorkers Alone(3, 1);
        std::vector<std::atomic<int>> Runs(20);
        EXPECT_THROW(Alone.Run(20, [&](int32_t Index) {
            Runs[static_cast<size_t>(Index)].fetch_add(1);
            if (Index == 3) throw std::runtime_error("job 3 failed");
        }), FReplicationWorkersError);
        for (size_t Index = 0; Index < Runs.size(); ++Index) EXPECT_EQ(Runs[Index].load(), 1) << Index;
    }

    // With one job the error reaches the caller as it was thrown.
    EXPECT_THROW(Workers.Run(1, [](int32_t) { throw std::out_of_range("alone"); }), std::out_of_range);
}

TEST(ReplicationWorkers, DisposeEndsEveryThreadAndRunStillFinishesOnTheCaller)
{
    FReplicationWorkers Workers(4);
    Workers.Run(8, [](int32_t) {});
    Workers.Dispose();
    Workers.Dispose();
    // Disposed: the threads are joined, so the batch runs on the caller alone.
    std::vector<int> Order;
    Workers.Run(3, [&](int32_t Index) { Order.push_back(Index); });
    EXPECT_EQ(Order, (std::vector<int>{0, 1, 2}));
}

} // namespace
} // namespace vorel
