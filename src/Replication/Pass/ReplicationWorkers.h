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
// The process has one pool (Shared), which every driver's passes use: N
// matches side by side never run more replication threads than the pool
// holds, whatever each pass asks for. Several callers may run batches at
// once; each batch wakes at most as many threads as it asks helpers of, and
// waits only for those that took a share of it: a helper it asked for that
// is still busy with another match's batch when the caller has run out of
// jobs is called off, so one match never waits on another.
//
// Each participant runs its share inside a packet send batch
// (FPacketSendBatch): the packets its jobs finish are coded and sent back to
// back when its share is done, before Run returns.
//
// Threads are made once and sleep between batches, each on a wake-up of its
// own. A batch takes its helpers from the threads that went idle last (they
// have the pass's tables and their own writer pools in their caches) and
// wakes exactly those; when fewer are idle than it asks for, the rest of its
// helpers are the threads that finish another batch first. (A condition
// variable per thread: the standard library's counting semaphore here can
// leave a waiter asleep when a release comes while a count is still
// pending.) A batch costs one wake per helper, one countdown wait and one
// atomic increment per job, and allocates nothing.
class FReplicationWorkers
{
public:
    // At least one thread, even for 0, each named "Replication <index>".
    explicit FReplicationWorkers(int32_t ThreadCount);
    ~FReplicationWorkers();
    FReplicationWorkers(const FReplicationWorkers&) = delete;
    FReplicationWorkers& operator=(const FReplicationWorkers&) = delete;

    // The process's pool: one thread fewer than the machine has cores (the
    // callers' own threads are the rest), at least one. Made on first use,
    // joined when the process ends.
    static FReplicationWorkers& Shared();

    // Runs Job(0) .. Job(Count - 1), each exactly once, on the caller and at
    // most Helpers of the pool's threads (at most Count - 1), and returns how
    // many threads it woke once all jobs have finished. Without a helper
    // (one job, no thread, Helpers below 1) they run in order on the caller
    // and an exception passes unchanged; otherwise the first exception is
    // rethrown, after the whole batch, as FReplicationWorkersError. Job must
    // stay alive for the call.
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

private:
    using FJobFunction = void (*)(void* Context, int32_t Index);
    struct FBatch;

    // One thread of the pool and its wake-up, under QueueLock.
    struct FWorker
    {
        std::condition_variable Wake;
        // The batch a caller gave this thread while it was idle.
        FBatch* Assigned = nullptr;
        bool bIdle = false;
        std::jthread Thread;
    };

    // One Run call's batch, on the caller's stack.
    struct FBatch
    {
        FBatch(FJobFunction InFunction, void* InContext, int32_t InCount, int32_t Woken)
            : Function(InFunction), Context(InContext), Count(InCount), Remaining(Woken), Tickets(Woken)
        {
        }

        FJobFunction Function;
        void* Context;
        int32_t Count;
        std::atomic<int32_t> Next{0};
        std::atomic<bool> bHasError{false};
        std::exception_ptr Error;
        // The countdown, under QueueLock: once per helper that took its share
        // and finished it, and once for each one the caller called off.
        // The last one signals Finished while it holds the lock, so the
        // caller cannot end the batch before the signal is out.
        int32_t Remaining;
        std::condition_variable Finished;
        // Under QueueLock: helpers still to come from threads that are busy
        // now (no idle thread was there to assign), and the link of the
        // queue of batches waiting for such helpers.
        int32_t Tickets;
        FBatch* NextWaiting = nullptr;
    };

    int32_t RunErased(int32_t Count, int32_t Helpers, FJobFunction Function, void* Context);
    void Loop(FWorker& Self);
    static void Drain(FBatch& Batch);
    // Drain inside a packet send batch: see FPacketSendBatch.
    static void DrainShare(FBatch& Batch);
    static void RecordError(FBatch& Batch, std::exception_ptr Error);
    // Under QueueLock.
    FBatch* TakeTicket();
    // The helpers of Batch that have not started on it: its waiting tickets
    // and the idle threads it was assigned that have not woken yet, which go
    // back to the idle stack.
    int32_t CallOff(FBatch& Batch);
    static void CountDown(FBatch& Batch, int32_t Shares);

    std::vector<std::unique_ptr<FWorker>> Workers;
    std::mutex QueueLock;
    // Under QueueLock: the idle threads, the one that went idle last on top.
    std::vector<FWorker*> IdleWorkers;
    FBatch* FirstWaiting = nullptr;
    FBatch* LastWaiting = nullptr;
    std::atomic<bool> bDisposed{false};
};

} // namespace vorel
