#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <condition_variable>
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
// Threads are made once and sleep between batches, woken one by one for the
// helpers a batch asks for (a condition variable over the queue of waiting
// batches: with several callers a thread must find the batch it was woken
// for, and the standard library's counting semaphore here can leave a
// waiter asleep when a release comes while a count is still pending); a
// batch costs one wake per helper, one countdown wait and one atomic
// increment per job, and allocates nothing.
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

    int32_t NumThreads() const { return static_cast<int32_t>(Threads.size()); }

private:
    using FJobFunction = void (*)(void* Context, int32_t Index);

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
        // The countdown, under QueueLock: once per woken thread that took its
        // share and finished it, and once for each one the caller called off.
        // The last one signals Finished while it holds the lock, so the
        // caller cannot end the batch before the signal is out.
        int32_t Remaining;
        std::condition_variable Finished;
        // Under QueueLock: helpers that have not taken their share yet, and
        // the link of the queue of batches waiting for helpers.
        int32_t Tickets;
        FBatch* NextWaiting = nullptr;
    };

    int32_t RunErased(int32_t Count, int32_t Helpers, FJobFunction Function, void* Context);
    void Loop();
    static void Drain(FBatch& Batch);
    // Drain inside a packet send batch: see FPacketSendBatch.
    static void DrainShare(FBatch& Batch);
    static void RecordError(FBatch& Batch, std::exception_ptr Error);
    // Under QueueLock.
    FBatch* TakeTicket();
    int32_t CallOffTickets(FBatch& Batch);
    static void CountDown(FBatch& Batch, int32_t Shares);

    std::vector<std::jthread> Threads;
    std::mutex QueueLock;
    // Signalled, under QueueLock, when a batch waits for helpers or the pool
    // is disposed.
    std::condition_variable WorkWaiting;
    FBatch* FirstWaiting = nullptr;
    FBatch* LastWaiting = nullptr;
    std::atomic<bool> bDisposed{false};
};

} // namespace vorel
