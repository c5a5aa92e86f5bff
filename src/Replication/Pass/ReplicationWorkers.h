#pragma once

#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <vector>

namespace vorel
{

// What Run throws when a job threw on any participant: the first job's
// exception is kept as the inner error (later ones of the same batch are
// lost; every other job still ran).
class FReplicationWorkersError : public std::runtime_error
{
public:
    explicit FReplicationWorkersError(std::exception_ptr InInner)
        : std::runtime_error("FReplicationWorkers: a connection's replication threw"), Inner(std::move(InInner))
    {
    }

    const std::exception_ptr& InnerError() const { return Inner; }
    // The inner error's message, or a fixed text when it is not a standard exception.
    std::string InnerMessage() const;

private:
    std::exception_ptr Inner;
};

// A fixed pool of threads that runs batches of independent jobs (one per
// client connection of a replication pass) to completion, with the calling
// thread as one more participant. Jobs are handed out one index at a time
// through the batch's counter, so a fast thread takes more of them and a
// connection that costs ten times the others does not hold the batch up.
//
// The process has one pool (Shared), which every driver's passes use, and
// the pool keeps the count of participants at work over all batches (the
// callers draining their own and the threads helping) within the cores the
// process may run on. A batch takes as many helpers as it asks for while
// cores and idle threads are free, and asks for the rest as cores free up:
// a thread that finishes its share of one match's batch goes on to another
// batch that still has jobs and wants helpers, and a caller that has drained
// its own hands its core to one. So N matches side by side never run more
// threads than there are cores (a thread in the middle of a connection is
// never taken off its core for another participant of the process), and a
// tick waits only for the jobs of its own pass that are running: a helper
// that has not started when the caller has run out of jobs is called off,
// and no batch waits for a thread another batch holds.
//
// Each participant runs its share inside a packet send batch
// (FPacketSendBatch): the packets its jobs finish are coded and sent back to
// back when its share is done, before Run returns.
//
// Threads are made once and sleep between batches, each on a wake-up of its
// own. A batch takes its helpers from the threads that went idle last (they
// have the pass's tables and their own writer pools in their caches) and
// wakes exactly those. (A condition variable per thread: the standard
// library's counting semaphore here can leave a waiter asleep when a release
// comes while a count is still pending.) A batch costs one wake per helper,
// one countdown wait and one atomic increment per job, and allocates nothing.
class FReplicationWorkers
{
public:
    // At least one thread, even for 0, each named "Replication <index>".
    // At most Cores participants work at once over every batch, callers
    // included (at least 1; 0 means one per thread and one for a caller).
    explicit FReplicationWorkers(int32_t ThreadCount, int32_t Cores = 0);
    ~FReplicationWorkers();
    FReplicationWorkers(const FReplicationWorkers&) = delete;
    FReplicationWorkers& operator=(const FReplicationWorkers&) = delete;

    // The process's pool: one thread fewer than the cores the process may
    // run on (the callers' own threads are the rest), at least one, and as
    // many participants at once as those cores. Made on first use, joined
    // when the process ends.
    static FReplicationWorkers& Shared();

    // Runs Job(0) .. Job(Count - 1), each exactly once, on the caller and at
    // most Helpers of the pool's threads (at most Count - 1), and returns how
    // many threads it was given once all jobs have finished. Without a
    // helper to ask for (one job, no thread, Helpers below 1) they run in
    // order on the caller and an exception passes unchanged; otherwise the
    // first exception is rethrown, after the whole batch, as
    // FReplicationWorkersError. Job must stay alive for the call.
    template <typename FJob>
    int32_t Run(int32_t Count, int32_t Helpers, FJob&& Job)
    {
        using FBare = std::remove_reference_t<FJob>;
        return RunErased(Count, Helpers,
                         [](void* Context, int32_t Index) { (*static_cast<FBare*>(Context))(Index); },
                         const_cast<void*>(static_cast<const void*>(&Job)));
    }
    // The same with every thread of the pool as a possible helper.
    template <typename FJob>
    int32_t Run(int32_t Count, FJob&& Job)
    {
        return Run(Count, NumThreads(), std::forward<FJob>(Job));
    }

    // Ends every thread and joins it; Run afterwards runs on the caller alone.
    // Idempotent; the destructor calls it. No batch may be running.
    void Dispose();

    int32_t NumThreads() const { return static_cast<int32_t>(Workers.size()); }
    int32_t NumCores() const { return Cores; }

private:
    using FJobFunction = void (*)(void* Context, int32_t Index);
    struct FBatch;

    // One thread of the pool and its wake-up, under QueueLock.
    struct FWorker
    {
        std::condition_variable Wake;
        // The batch a caller or a freed core gave this thread while it was idle.
        FBatch* Assigned = nullptr;
        bool bIdle = false;
        std::jthread Thread;
    };

    // One Run call's batch, on the caller's stack.
    struct FBatch
    {
        FBatch(FJobFunction InFunction, void* InContext, int32_t InCount, int32_t InWanted)
            : Function(InFunction), Context(InContext), Count(InCount), Wanted(InWanted)
        {
        }

        FJobFunction Function;
        void* Context;
        int32_t Count;
        std::atomic<int32_t> Next{0};
        std::atomic<bool> bHasError{false};
        std::exception_ptr Error;
        // Under QueueLock: helpers it may still be given, and those given so far.
        int32_t Wanted;
        int32_t Given = 0;
        // The countdown, under QueueLock: helpers given that have not
        // finished their share (or been called off). The last one signals
        // Finished while it holds the lock, so the caller cannot end the
        // batch before the signal is out.
        int32_t Remaining = 0;
        std::condition_variable Finished;
        // Under QueueLock: the links of the open batches, those whose caller
        // is still draining and that want more helpers than they have.
        bool bOpen = false;
        FBatch* PreviousOpen = nullptr;
        FBatch* NextOpen = nullptr;
    };

    int32_t RunErased(int32_t Count, int32_t Helpers, FJobFunction Function, void* Context);
    void Loop(FWorker& Self);
    static void Drain(FBatch& Batch);
    // Drain inside a packet send batch: see FPacketSendBatch.
    static void DrainShare(FBatch& Batch);
    static void RecordError(FBatch& Batch, std::exception_ptr Error);
    // Under QueueLock. Idle threads for Batch while it wants them and a
    // core is free; the threads assigned count as working from then on.
    void GiveIdleThreads(FBatch& Batch);
    // Idle threads for the open batches, oldest first, while cores are free.
    void GiveIdleThreadsToOpenBatches();
    // The oldest open batch that still has jobs to hand out, with one more
    // helper counted on it (the calling thread), or null.
    FBatch* JoinOpenBatch();
    void OpenBatch(FBatch& Batch);
    void CloseBatch(FBatch& Batch);
    // The threads assigned to Batch that have not woken yet go back to idle
    // and stop counting as working; how many.
    int32_t CallOff(FBatch& Batch);
    static void CountDown(FBatch& Batch, int32_t Shares);

    std::vector<std::unique_ptr<FWorker>> Workers;
    int32_t Cores = 1;
    std::mutex QueueLock;
    // Under QueueLock: the idle threads, the one that went idle last on top.
    std::vector<FWorker*> IdleWorkers;
    // Signalled when every thread is idle, for the constructor.
    std::condition_variable Started;
    // Under QueueLock: participants at work now over every batch: callers
    // draining their batch, and threads assigned to a batch or draining one.
    int32_t Working = 0;
    FBatch* FirstOpen = nullptr;
    FBatch* LastOpen = nullptr;
    std::atomic<bool> bDisposed{false};
};

} // namespace vorel
