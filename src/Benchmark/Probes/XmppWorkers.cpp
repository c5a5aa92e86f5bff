#include "Benchmark/OperationCanceled.h"
#include "Benchmark/Probes/XmppBench.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <thread>

namespace vorel
{

namespace
{
// Milliseconds in whole 100 ns units, as every duration of the ramp is kept.
double XmppWorkerMillisSince(std::chrono::steady_clock::time_point Start)
{
    const int64_t Ticks =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - Start).count() / 100;
    return static_cast<double>(Ticks) / 10'000.0;
}

// Sleeps for Pause unless Cancel fires first, which throws.
void XmppWorkerPause(std::chrono::milliseconds Pause, std::stop_token Cancel)
{
    std::mutex Mutex;
    std::condition_variable_any Never;
    std::unique_lock Lock(Mutex);
    Never.wait_for(Lock, Cancel, Pause, [] { return false; });
    if (Cancel.stop_requested()) throw FOperationCanceled();
}
} // namespace

void XmppBench::StepState::NoteFailure(const char* Message)
{
    Failed.fetch_add(1);
    std::lock_guard Lock(FirstErrorLock);
    if (!FirstError) FirstError = Message;
}

void XmppBench::StepState::NotePingFailure(const char* Message)
{
    PingsFailed.fetch_add(1);
    std::lock_guard Lock(FirstErrorLock);
    if (!FirstPingError) FirstPingError = Message;
}

void XmppBench::ConnectOne(StepState& Step, size_t Index, const BenchAccounts::Account& Account, std::stop_token Cancel,
                           size_t Slot)
{
    const RunState& Run = *Step.Run;
    // Whatever escapes below, the client is freed (and so closed) with it.
    auto Client = std::make_unique<XmppClient>(*Run.Io, Run.Options.Domain, Run.Options.Client);
    const auto Start = std::chrono::steady_clock::now();
    try
    {
        Client->Connect(Run.WebSocketUrl, Account, Cancel);
    }
    catch (const FWebSocketException& Failure)
    {
        Step.NoteFailure(Failure.what());
        return Client->Dispose();
    }
    catch (const FXmppTimeout& Failure)
    {
        Step.NoteFailure(Failure.what());
        return Client->Dispose();
    }
    catch (const FXmppInvalidOperation& Failure)
    {
        Step.NoteFailure(Failure.what());
        return Client->Dispose();
    }
    catch (const FOperationCanceled& Failure)
    {
        Step.NoteFailure(Failure.what());
        return Client->Dispose();
    }
    Step.Handshakes.Add(XmppWorkerMillisSince(Start));
    Step.Connected[Slot].push_back(FHeld{Index, std::move(Client)});
}

void XmppBench::PingOne(StepState& Step, XmppClient& Client)
{
    const RunState& Run = *Step.Run;
    const std::stop_token Cancel = Run.Cancellation;
    while (std::chrono::steady_clock::now() - Step.PingClock < Run.Settings.StepDuration && !Cancel.stop_requested())
    {
        double Millis = 0;
        try
        {
            Millis = Client.Ping(Cancel);
        }
        catch (const FWebSocketException& Failure)
        {
            return Step.NotePingFailure(Failure.what());
        }
        catch (const FXmppTimeout& Failure)
        {
            // A ping that Ctrl+C cut short says nothing about the back end.
            if (!Cancel.stop_requested()) Step.NotePingFailure(Failure.what());
            return;
        }
        catch (const FXmppInvalidOperation& Failure)
        {
            return Step.NotePingFailure(Failure.what());
        }
        Step.Pings.Add(Millis);
        XmppWorkerPause(PingPause, Cancel);
    }
}

void XmppBench::CloseOne(XmppClient& Client) { Client.Dispose(); }

void XmppBench::ForEach(size_t Count, size_t MaxAtOnce, std::stop_token Cancel, bool bStopOnFailure, const FBody& Body)
{
    std::stop_source Loop;
    const std::stop_callback Linked(Cancel, [&Loop] { Loop.request_stop(); });
    std::atomic<size_t> Next{0};
    std::mutex FailureLock;
    std::exception_ptr FirstFailure;
    const size_t Workers = std::min(Count, std::max<size_t>(MaxAtOnce, 1));
    {
        std::vector<std::jthread> Threads;
        Threads.reserve(Workers);
        for (size_t Slot = 0; Slot < Workers; ++Slot)
            Threads.emplace_back([&, Slot] {
                const std::stop_token Token = Loop.get_token();
                while (!Token.stop_requested())
                {
                    const size_t Index = Next.fetch_add(1);
                    if (Index >= Count) return;
                    try
                    {
                        Body(Index, Slot, Token);
                    }
                    catch (...)
                    {
                        {
                            std::lock_guard Lock(FailureLock);
                            if (!FirstFailure) FirstFailure = std::current_exception();
                        }
                        if (bStopOnFailure) Loop.request_stop();
                    }
                }
            });
    } // joins
    if (FirstFailure) std::rethrow_exception(FirstFailure);
    if (Cancel.stop_requested()) throw FOperationCanceled();
}

} // namespace vorel
