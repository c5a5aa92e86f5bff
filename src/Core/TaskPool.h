#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace vorel
{

// The process's one pool of background threads, for gameplay work that is
// too slow for a tick and whose result a tick polls later (the AI enemies'
// path searches and rift-site surveys). A task owns what it reads; its
// starter keeps a handle, polls IsDone, and before it goes away raises the
// task's stop flag and joins it. The threads are started with the pool and
// joined when it ends (at the process's exit); a task still queued then is
// finished without running.
class FTaskPool
{
public:
    // One piece of work. Its result, when it has one, is read once IsDone.
    class FTask
    {
    public:
        FTask() = default;
        FTask(const FTask&) = delete;
        FTask& operator=(const FTask&) = delete;
        virtual ~FTask() = default;

        // The work has run (or was skipped because it was stopped first) and
        // everything it captured is released.
        bool IsDone() const { return bDone.load(std::memory_order_acquire); }
        // Asks the work to end early; the work checks the token it is given.
        void RequestStop() { Stop.request_stop(); }
        bool StopRequested() const { return Stop.stop_requested(); }
        // Blocks until IsDone. Never from a pool thread.
        void Join();

    protected:
        // Runs the work with the stop token; catches whatever it throws.
        virtual void Run(std::stop_token Token) noexcept = 0;

    private:
        friend class FTaskPool;
        // Runs (unless stopped already) and then marks the task done.
        void Execute() noexcept;

        std::stop_source Stop;
        std::atomic<bool> bDone{false};
        std::mutex DoneLock;
        std::condition_variable DoneSignal;
    };

    // A task with a result of type T: none when the work threw or never ran.
    template <typename T>
    class TTask : public FTask
    {
    public:
        // Read only once IsDone.
        bool Succeeded() const { return Value.has_value(); }
        const std::optional<T>& Result() const { return Value; }
        std::optional<T>& Result() { return Value; }

    protected:
        std::optional<T> Value;
    };

    // The pool background gameplay work shares: four threads, enough for
    // the four path searches that may run at once beside a survey or two,
    // few enough never to crowd the match threads.
    static FTaskPool& Shared();

    explicit FTaskPool(int32_t ThreadCount);
    ~FTaskPool();
    FTaskPool(const FTaskPool&) = delete;
    FTaskPool& operator=(const FTaskPool&) = delete;

    // Queues Work (a callable taking a std::stop_token and returning a value)
    // and returns its task. The callable is destroyed on the pool thread
    // right after it ran (or was skipped), before the task is done, so that
    // whatever it holds is released by then.
    template <typename F>
    auto Start(F&& Work)
    {
        using FResult = std::invoke_result_t<std::decay_t<F>&, std::stop_token>;
        auto Task = std::make_shared<TTaskOf<FResult, std::decay_t<F>>>(std::forward<F>(Work));
        Post(Task);
        return std::shared_ptr<TTask<FResult>>(std::move(Task));
    }

    int32_t ThreadCount() const { return int32_t(Threads.size()); }

private:
    template <typename T, typename F>
    class TTaskOf final : public TTask<T>
    {
    public:
        explicit TTaskOf(F&& InWork) : Work(std::move(InWork)) {}
        explicit TTaskOf(const F& InWork) : Work(InWork) {}

    private:
        void Run(std::stop_token Token) noexcept override
        {
            if (!Token.stop_requested())
            {
                try
                {
                    this->Value.emplace((*Work)(Token));
                }
                catch (...)
                {
                    this->Value.reset();
                }
            }
            // Whatever the work held goes now, thrown or not.
            Work.reset();
        }

        std::optional<F> Work;
    };

    void Post(std::shared_ptr<FTask> Task);
    void Serve(std::stop_token Token);

    std::mutex QueueLock;
    std::condition_variable_any QueueSignal;
    std::deque<std::shared_ptr<FTask>> Queue;
    std::vector<std::jthread> Threads;
};

} // namespace vorel
