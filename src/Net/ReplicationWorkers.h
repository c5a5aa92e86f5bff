#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <semaphore>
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

// A small fixed pool of threads that runs one batch of independent jobs (one
// per client connection of a replication pass) to completion, with the calling
// thread as one more participant. Jobs are handed out one index at a time
// through a shared counter, so a fast thread takes more of them and a
// connection that costs ten times the others does not hold the batch up.
//
// Each participant runs its share inside a packet send batch
// (FPacketSendBatch): the packets its jobs finish are coded and sent back to
// back when its share is done, before Run returns.
//
// Threads are made once and sleep on a semaphore between batches; a batch
// costs one release per woken thread, one wait for their signals and one
// atomic increment per job. Run is called from one thread at a time.
class FReplicationWorkers
{
public:
    // At least one thread, even for 0, each named "Replication <index>".
    explicit FReplicationWorkers(int32_t ThreadCount);
    ~FReplicationWorkers();
    FReplicationWorkers(const FReplicationWorkers&) = delete;
    FReplicationWorkers& operator=(const FReplicationWorkers&) = delete;

    // Runs Job(0) .. Job(Count - 1), each exactly once, and returns when all
    // have finished. With one job (or no thread) they run in order on the
    // caller and an exception passes unchanged; otherwise at most Count - 1
    // threads are woken and the first exception is rethrown, after the whole
    // batch, as FReplicationWorkersError. Job must stay alive for the call.
    template <typename FJob>
    void Run(int32_t Count, FJob&& Job)
    {
        using FBare = std::remove_reference_t<FJob>;
        RunErased(Count, [](void* Context, int32_t Index) { (*static_cast<FBare*>(Context))(Index); },
                  const_cast<void*>(static_cast<const void*>(&Job)));
    }

    // Ends every thread and joins it; Run must not be called afterwards.
    // Idempotent; the destructor calls it.
    void Dispose();

    int32_t NumThreads() const { return static_cast<int32_t>(Threads.size()); }
    // Threads woken by the last batch (tests read it).
    int32_t LastWoken() const { return LastWokenCount; }

private:
    using FJobFunction = void (*)(void* Context, int32_t Index);

    void RunErased(int32_t Count, FJobFunction Function, void* Context);
    void Loop();
    void Drain();
    // Drain inside a packet send batch: see FPacketSendBatch.
    void DrainShare();
    void RecordError(std::exception_ptr Error);

    std::vector<std::jthread> Threads;
    std::counting_semaphore<2147483647> Wake{0};
    // The countdown of woken threads still draining; the caller waits for 0.
    std::atomic<int32_t> Remaining{0};

    // Written by the caller before Wake is released, read by the threads
    // after it (the semaphore orders them).
    FJobFunction JobFunction = nullptr;
    void* JobContext = nullptr;
    int32_t Count = 0;
    std::atomic<int32_t> Next{0};

    std::atomic<bool> bHasError{false};
    std::exception_ptr Error;
    std::atomic<bool> bDisposed{false};
    int32_t LastWokenCount = 0;
};

} // namespace vorel
