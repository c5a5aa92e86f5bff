#include "Channels/Actor/RepDisableLog.h"

#include <fmt/format.h>

#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <deque>
#include <mutex>
#include <thread>

namespace vorel
{

namespace
{
class FRepDisableWriter
{
public:
    ~FRepDisableWriter()
    {
        {
            std::lock_guard Lock(Mutex);
            bStopping = true;
        }
        Wake.notify_all();
        if (Thread.joinable()) Thread.join();
    }

    void Push(std::string Line)
    {
        {
            std::lock_guard Lock(Mutex);
            if (Accepted >= FRepDisableLog::MaxLinesPerRun) return;
            ++Accepted;
            // The last line of the allowance says that the rest is left out.
            if (Accepted == FRepDisableLog::MaxLinesPerRun)
                Line = fmt::format("REP_DISABLE.log is full for this run ({} lines); later drops are only printed\n",
                                   FRepDisableLog::MaxLinesPerRun);
            Queue.push_back(std::move(Line));
            if (!Thread.joinable()) Thread = std::thread([this] { Run(); });
        }
        Wake.notify_all();
    }

    void SetPath(std::string InPath)
    {
        std::lock_guard Lock(Mutex);
        Path = std::move(InPath);
    }

    void Flush()
    {
        std::unique_lock Lock(Mutex);
        Idle.wait(Lock, [&] { return Queue.empty() && !bWriting; });
    }

private:
    void Run()
    {
        std::unique_lock Lock(Mutex);
        for (;;)
        {
            Wake.wait(Lock, [&] { return bStopping || !Queue.empty(); });
            if (Queue.empty() && bStopping) break;
            std::deque<std::string> Batch;
            Batch.swap(Queue);
            const std::string Target = Path;
            bWriting = true;
            Lock.unlock();
            WriteLines(Target, Batch);
            Lock.lock();
            bWriting = false;
            Idle.notify_all();
        }
    }

    static void WriteLines(const std::string& Target, const std::deque<std::string>& Lines)
    {
        // A file that cannot be opened loses its lines; the console line of
        // each drop was printed already.
        std::FILE* File = std::fopen(Target.c_str(), "ab");
        if (File == nullptr) return;
        for (const std::string& Line : Lines) std::fwrite(Line.data(), 1, Line.size(), File);
        std::fclose(File);
    }

    std::mutex Mutex;
    std::condition_variable Wake;
    std::condition_variable Idle;
    std::deque<std::string> Queue;
    std::thread Thread;
    std::string Path{FRepDisableLog::FileName};
    size_t Accepted = 0;
    bool bStopping = false;
    bool bWriting = false;
};

FRepDisableWriter& RepDisableWriter()
{
    static FRepDisableWriter Writer;
    return Writer;
}
} // namespace

void FRepDisableLog::Append(std::string_view ClassName, std::string_view Dropped)
{
    const std::time_t Now = std::time(nullptr);
    std::tm Local{};
    localtime_r(&Now, &Local);
    char Stamp[32] = {};
    std::strftime(Stamp, sizeof(Stamp), "%Y-%m-%d %H:%M:%S", &Local);
    RepDisableWriter().Push(fmt::format("[{}] {} dropped [{}]\n", Stamp, ClassName, Dropped));
}

void FRepDisableLog::Flush() { RepDisableWriter().Flush(); }

void FRepDisableLog::SetPathForTests(std::string Path) { RepDisableWriter().SetPath(std::move(Path)); }

} // namespace vorel
