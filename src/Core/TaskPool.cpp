#include "Core/TaskPool.h"

namespace vorel
{

void FTaskPool::FTask::Join()
{
    if (IsDone()) return;
    std::unique_lock Guard(DoneLock);
    DoneSignal.wait(Guard, [&] { return IsDone(); });
}

void FTaskPool::FTask::Execute() noexcept
{
    Run(Stop.get_token());
    {
        std::lock_guard Guard(DoneLock);
        bDone.store(true, std::memory_order_release);
    }
    DoneSignal.notify_all();
}

FTaskPool& FTaskPool::Shared()
{
    static FTaskPool Pool(4);
    return Pool;
}

FTaskPool::FTaskPool(int32_t ThreadCount)
{
    Threads.reserve(size_t(ThreadCount > 0 ? ThreadCount : 1));
    for (int32_t Index = 0; Index < (ThreadCount > 0 ? ThreadCount : 1); ++Index)
        Threads.emplace_back([this](std::stop_token Token) { Serve(Token); });
}

FTaskPool::~FTaskPool()
{
    for (std::jthread& Thread : Threads) Thread.request_stop();
    QueueSignal.notify_all();
    Threads.clear();
    // Nothing runs any more: what is still queued ends without running, so
    // that whoever joins it is released.
    std::deque<std::shared_ptr<FTask>> Left;
    {
        std::lock_guard Guard(QueueLock);
        Left.swap(Queue);
    }
    for (const std::shared_ptr<FTask>& Task : Left)
    {
        Task->RequestStop();
        Task->Execute();
    }
}

void FTaskPool::Post(std::shared_ptr<FTask> Task)
{
    {
        std::lock_guard Guard(QueueLock);
        Queue.push_back(std::move(Task));
    }
    QueueSignal.notify_one();
}

void FTaskPool::Serve(std::stop_token Token)
{
    for (;;)
    {
        std::shared_ptr<FTask> Task;
        {
            std::unique_lock Guard(QueueLock);
            if (!QueueSignal.wait(Guard, Token, [&] { return !Queue.empty(); })) return;
            Task = std::move(Queue.front());
            Queue.pop_front();
        }
        Task->Execute();
    }
}

} // namespace vorel
