#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace vorel
{

// The order in which the jobs of one parallel batch (the connections of a
// replication pass) give objects their first network GUID.
//
// A GUID's number is the cache's counter at the moment it is handed out, and
// the number travels in every bunch that refers to the object. With several
// threads naming objects at once the numbers would follow the threads'
// interleaving, so the same world would send different bytes from run to
// run, and other bytes than the tick thread alone sends. Instead a job that
// meets an object without a GUID waits until every job before it in the
// batch has finished; jobs after it wait for it in turn. Objects are then
// named in exactly the order that running the jobs one after another names
// them, whatever the number of threads.
//
// Waiting cannot go round in a circle: jobs are handed out in index order,
// so every job before a waiting one is running on some thread, and the
// lowest unfinished job never waits. Looking up a GUID already given never
// waits, so a pass that names nothing new (the steady state: a new actor's
// own GUID and its sub-objects' are given when its channel opens, on the
// tick thread) waits nowhere. A thread outside any batch never waits.
class FNamingOrder
{
public:
    FNamingOrder() = default;
    FNamingOrder(const FNamingOrder&) = delete;
    FNamingOrder& operator=(const FNamingOrder&) = delete;

    // A new batch of Count jobs, none finished. Only between batches; the
    // list keeps its room, so a pass allocates nothing once it has grown.
    void Begin(int32_t Count);

    // While one is alive, the thread it was made on runs job Job of the
    // batch; when it ends (however the job ends), the job counts as finished.
    class FJobScope
    {
    public:
        FJobScope(FNamingOrder& Order, int32_t Job);
        ~FJobScope();
        FJobScope(const FJobScope&) = delete;
        FJobScope& operator=(const FJobScope&) = delete;

    private:
        FNamingOrder& Order;
        int32_t Job;
        // The thread's job before this one (none, outside a batch).
        FNamingOrder* OuterOrder;
        int32_t OuterJob;
    };

    // Returns once the calling thread may name objects: at once outside a
    // job, else when every job of its batch before its own has finished.
    // Must not be called while holding a lock that an earlier job may need.
    static void WaitForTurn();

    // The jobs of the batch before the first unfinished one.
    int32_t FinishedPrefix() const { return Prefix.load(std::memory_order_acquire); }
    // Times a job of any batch had to wait for its turn (tests, the bench).
    static int64_t NumWaits();

private:
    void Finish(int32_t Job);
    void Wait(int32_t Job);

    std::mutex Lock;
    std::condition_variable Advanced;
    // Under Lock: per job of the batch, whether it finished; how many
    // threads wait for the prefix to grow.
    std::vector<uint8_t> Finished;
    int32_t Waiting = 0;
    std::atomic<int32_t> Prefix{0};
};

} // namespace vorel
