// A ramp step of the load test's own kind at its largest level: 1,024
// workers, each a coroutine on the client's few threads, against the test
// back end. Every worker must be in a call at once, every finished call
// booked once, and Ctrl+C must end the step at once.

#include "Benchmark/Probes/HttpBench.h"
#include "Benchmark/Probes/HttpClient.h"
#include "Benchmark/Probes/HttpTestBackEnd.h"
#include "Benchmark/Probes/Ramp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace vorel
{
namespace
{
using testing::FHttpTestBackEnd;
using testing::FLoggedRequest;
using namespace std::chrono_literals;
using PoolClock = std::chrono::steady_clock;

constexpr int32_t PoolWorkers = 1024;
constexpr const char* PoolLightPath = "/kelvoran/api/v2/versioncheck/Windows";

// The production kind "lightApi" with a tally around it: the calls in flight
// (and the most at once), each worker's calls, and what came of them. Every
// fourth call of a worker is turned into a failure after its answer, so the
// step books both successes and errors.
class FPoolTally
{
public:
    static constexpr const char* Failure = "every fourth call fails here";

    FPoolTally(FHttpClient& Client, const FRequestOperation& Light) : PerWorker(PoolWorkers)
    {
        Kind = FRequestOperation::Async(Client, [this, &Light](int32_t Worker, int64_t Call,
                                                               std::stop_token Cancel) -> boost::asio::awaitable<Outcome> {
            Enter();
            Outcome Result;
            try
            {
                auto Request = Light.Start(Worker, Call, std::move(Cancel));
                Result = co_await std::move(Request);
            }
            catch (...)
            {
                Cut.fetch_add(1);
                InFlight.fetch_sub(1);
                throw;
            }
            InFlight.fetch_sub(1);
            PerWorker[static_cast<size_t>(Worker)].fetch_add(1);
            if (Call != PerWorker[static_cast<size_t>(Worker)].load() - 1) bCallsOutOfOrder = true;
            if (Result.Ok && Call % 4 == 3) Result = Outcome{false, 0, std::string(Failure)};
            (Result.Ok ? Ok : Failed).fetch_add(1);
            co_return Result;
        });
    }

    FRequestOperation Kind;
    std::atomic<int32_t> InFlight{0};
    std::atomic<int32_t> MostInFlight{0};
    std::atomic<int64_t> Ok{0};
    std::atomic<int64_t> Failed{0};
    std::atomic<int64_t> Cut{0};
    std::atomic<bool> bCallsOutOfOrder{false};
    std::vector<std::atomic<int64_t>> PerWorker;

    int32_t WorkersThatCalled() const
    {
        return static_cast<int32_t>(std::count_if(PerWorker.begin(), PerWorker.end(), [](const auto& N) { return N.load() > 0; }));
    }

private:
    void Enter()
    {
        const int32_t Now = InFlight.fetch_add(1) + 1;
        int32_t Most = MostInFlight.load();
        while (Most < Now && !MostInFlight.compare_exchange_weak(Most, Now)) {}
    }
};

// The test back end with every light answer held for a while, the
// production client on it with about as many threads as cores, and the
// tallied light kind.
struct FPoolRig
{
    FPoolRig(double AnswerDelaySeconds, std::chrono::milliseconds RequestTimeout)
    {
        BackEnd.Fault(std::string(R"("path": ")") + PoolLightPath + R"(", "delay": )" + std::to_string(AnswerDelaySeconds));
        FHttpClientOptions Options;
        Options.RequestTimeout = RequestTimeout;
        Options.IoThreads = static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
        Client = HttpBench::NewClient(BackEnd.Url(), Options);
        Load.Client = Client.get();
        Kinds = HttpBench::RequestKinds(Load);
        Tally = std::make_unique<FPoolTally>(*Client, Kinds[1].Operation);
    }

    Ramp::StepResult RunStep(double Seconds, std::stop_token Cancel)
    {
        Ramp::Context Context;
        Context.Section = &Section;
        Context.Settings.MaxConcurrency = PoolWorkers;
        Context.Settings.StepDuration = FTimeSpan(Seconds);
        return Ramp::RunStep(Context, PoolWorkers, Tally->Kind, std::move(Cancel));
    }

    FHttpTestBackEnd BackEnd;
    std::unique_ptr<FHttpClient> Client;
    HttpBench::LoadContext Load;
    std::vector<HttpBench::RequestKind> Kinds;
    std::unique_ptr<FPoolTally> Tally;
    Report::Section Section{"http"};
};

TEST(RampPool, AThousandWorkersAreHeldAndEveryCallIsCountedOnce)
{
    VOREL_NEED_HTTP_TEST_BACK_END();
    // Each answer waits a quarter second, so every worker is in a call at once.
    const std::chrono::milliseconds RequestTimeout = 20s;
    FPoolRig Rig(0.25, RequestTimeout);
    ASSERT_EQ(Rig.Kinds[1].Key, "lightApi");
    ASSERT_TRUE(Rig.Kinds[1].Operation.IsAsync());
    const FPoolTally& Tally = *Rig.Tally;

    const double StepSeconds = 1.5;
    const PoolClock::time_point Began = PoolClock::now();
    const Ramp::StepResult Step = Rig.RunStep(StepSeconds, {});
    const auto Took = PoolClock::now() - Began;

    EXPECT_EQ(Tally.MostInFlight.load(), PoolWorkers);
    EXPECT_EQ(Tally.WorkersThatCalled(), PoolWorkers);
    EXPECT_FALSE(Tally.bCallsOutOfOrder.load());
    EXPECT_EQ(Tally.InFlight.load(), 0);
    EXPECT_EQ(Tally.Cut.load(), 0);
    const int64_t Calls = Tally.Ok.load() + Tally.Failed.load();
    ASSERT_GT(Tally.Failed.load(), 0);
    // The step's error share is the kind's, exactly: no call lost or booked twice.
    EXPECT_EQ(Step.ErrorPercent, static_cast<double>(Tally.Failed.load()) * 100.0 / static_cast<double>(Calls));
    EXPECT_EQ(Step.FirstError, std::string(FPoolTally::Failure));
    // Every call reached the back end once and was answered.
    const std::vector<FLoggedRequest> Log = Rig.BackEnd.Requests();
    EXPECT_EQ(static_cast<int64_t>(Log.size()), Calls);
    EXPECT_TRUE(std::all_of(Log.begin(), Log.end(), [](const FLoggedRequest& R) { return R.Target == PoolLightPath && R.Status == 200; }));
    // The step ends once its time is up and the calls then in flight are in.
    EXPECT_GE(Took, std::chrono::duration<double>(StepSeconds));
    EXPECT_LT(Took, std::chrono::duration<double>(StepSeconds) + RequestTimeout);
    EXPECT_GT(Step.PerSecond, 0.0);
}

TEST(RampPool, CtrlCEndsAThousandWorkersAtOnce)
{
    VOREL_NEED_HTTP_TEST_BACK_END();
    // Answers slower than the wait for Ctrl+C: every worker is cut mid-call.
    const std::chrono::milliseconds RequestTimeout = 10s;
    FPoolRig Rig(30, RequestTimeout);
    const FPoolTally& Tally = *Rig.Tally;

    std::stop_source CtrlC;
    PoolClock::time_point Pressed{};
    std::jthread Presser([&] {
        const PoolClock::time_point Until = PoolClock::now() + 20s;
        while (Tally.MostInFlight.load() < PoolWorkers && PoolClock::now() < Until) std::this_thread::sleep_for(10ms);
        std::this_thread::sleep_for(200ms);
        Pressed = PoolClock::now();
        CtrlC.request_stop();
    });
    const Ramp::StepResult Step = Rig.RunStep(60, CtrlC.get_token());
    const PoolClock::time_point Ended = PoolClock::now();
    Presser.join();

    EXPECT_EQ(Tally.MostInFlight.load(), PoolWorkers);
    // Within one request time-out of Ctrl+C, long before the step's end; in
    // fact at once, since Ctrl+C cuts every call.
    EXPECT_LT(Ended - Pressed, RequestTimeout);
    EXPECT_LT(Ended - Pressed, 5s);
    // Each worker's one call was cut; none is booked, none is left running.
    EXPECT_EQ(Tally.Cut.load(), PoolWorkers);
    EXPECT_EQ(Tally.Ok.load() + Tally.Failed.load(), 0);
    EXPECT_EQ(Tally.InFlight.load(), 0);
    EXPECT_EQ(Step.FirstError, std::nullopt);
    EXPECT_EQ(Step.ErrorPercent, 100.0); // no call was booked
}

} // namespace
} // namespace vorel
