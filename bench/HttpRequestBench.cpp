#include "Benchmark/Probes/HttpBench.h"
#include "Benchmark/Probes/Ramp.h"
#include "Benchmark/Report.h"

#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace vorel
{
namespace
{

// What the load generator spends on one request before it reaches the
// network: resolving the path and building the bodies. At tens of thousands
// of requests per second it must stay small against the back end's own work.
void BM_HttpResolveProfilePath(benchmark::State& State)
{
    const FHttpUrl Base = *FHttpUrl::Parse("http://127.0.0.1:8000/base/");
    const BenchAccounts::Account Account{"vbench0001", "0123456789abcdef0123456789abcdef", "t", 7};
    for (auto _ : State) benchmark::DoNotOptimize(Base.Resolve(HttpBench::UnchangedProfilePath(Account)));
}
BENCHMARK(BM_HttpResolveProfilePath);

void BM_HttpPasswordForm(benchmark::State& State)
{
    for (auto _ : State)
        benchmark::DoNotOptimize(
            HttpBench::Form({{"grant_type", "password"}, {"username", "vbench0001"}, {"password", "vbp0123456789abcdef01234567"}}));
}
BENCHMARK(BM_HttpPasswordForm);

// A loopback server that answers every request on a connection with the same
// small keep-alive answer, so the client's own cost per request shows.
class FBenchHttpAnswerer
{
public:
    FBenchHttpAnswerer()
    {
        Listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in Address{};
        Address.sin_family = AF_INET;
        Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(Listener, reinterpret_cast<sockaddr*>(&Address), sizeof(Address));
        socklen_t Length = sizeof(Address);
        getsockname(Listener, reinterpret_cast<sockaddr*>(&Address), &Length);
        Port = ntohs(Address.sin_port);
        listen(Listener, 16);
        Thread = std::jthread([this](std::stop_token Stop) { Serve(Stop); });
    }
    ~FBenchHttpAnswerer()
    {
        Thread.request_stop();
        shutdown(Listener, SHUT_RDWR);
        close(Listener);
    }
    uint16_t Port = 0;

private:
    void Serve(std::stop_token Stop)
    {
        static constexpr char Answer[] = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nContent-Type: text/plain\r\n\r\n"
                                         "0123456789012345678901234567890123456789012345678901234567890123456789"
                                         "012345678901234567890123456789";
        const int Connection = accept(Listener, nullptr, nullptr);
        if (Connection < 0) return;
        char Buffer[4096];
        std::string Pending;
        while (!Stop.stop_requested())
        {
            const ssize_t Read = recv(Connection, Buffer, sizeof(Buffer), 0);
            if (Read <= 0) break;
            Pending.append(Buffer, static_cast<size_t>(Read));
            // GET requests without bodies: one answer per blank line.
            for (size_t End; (End = Pending.find("\r\n\r\n")) != std::string::npos;)
            {
                Pending.erase(0, End + 4);
                if (send(Connection, Answer, sizeof(Answer) - 1, MSG_NOSIGNAL) < 0) break;
            }
        }
        close(Connection);
    }

    int Listener = -1;
    std::jthread Thread;
};

void BM_HttpSendKeptAlive(benchmark::State& State)
{
    FBenchHttpAnswerer Answerer;
    FHttpClientOptions Options;
    Options.IoThreads = 1;
    FHttpClient Client(*FHttpUrl::Parse("http://127.0.0.1:" + std::to_string(Answerer.Port) + "/"), Options);
    for (auto _ : State)
        benchmark::DoNotOptimize(HttpBench::Send(Client, "GET", "/kelvoran/api/v2/versioncheck/Windows", std::nullopt,
                                                 std::nullopt, false, {}));
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_HttpSendKeptAlive)->UseRealTime();

// One ramp step of the load test's "lightApi" kind at a concurrency, against
// the back end named by VOREL_BENCH_HTTP_SERVER (bench/http-vs-wrk.sh starts
// nginx for it), for VOREL_BENCH_HTTP_SECONDS (default 3): the step's own
// figures and what the whole process spent on it, to set beside a load
// generator's at the same concurrency. Skipped without a server.
void BM_HttpRampStep(benchmark::State& State)
{
    const char* Server = std::getenv("VOREL_BENCH_HTTP_SERVER");
    const std::optional<FHttpUrl> Url = Server ? FHttpUrl::Parse(Server) : std::nullopt;
    if (!Url)
    {
        State.SkipWithError("set VOREL_BENCH_HTTP_SERVER to a back end's address (bench/http-vs-wrk.sh does)");
        return;
    }
    const char* SecondsText = std::getenv("VOREL_BENCH_HTTP_SECONDS");
    const double Seconds = SecondsText ? std::atof(SecondsText) : 3.0;
    const int32_t Concurrency = static_cast<int32_t>(State.range(0));
    const std::unique_ptr<FHttpClient> Client = HttpBench::NewClient(*Url);
    HttpBench::LoadContext Load;
    Load.Client = Client.get();
    const std::vector<HttpBench::RequestKind> Kinds = HttpBench::RequestKinds(Load);
    const HttpBench::RequestKind& LightApi = Kinds[1];
    Report Results;
    Ramp::Context Context;
    Context.Section = &Results.Begin("http", "bench");
    Context.Settings.Server = *Url;
    // The connections open before the measured step, as a ramp's earlier
    // steps leave them.
    Context.Settings.StepDuration = FTimeSpan(0.2);
    Ramp::RunStep(Context, Concurrency, LightApi.Operation, {});
    Context.Settings.StepDuration = FTimeSpan(Seconds);
    for (auto _ : State)
    {
        rusage Before{};
        rusage After{};
        getrusage(RUSAGE_SELF, &Before);
        const auto Started = std::chrono::steady_clock::now();
        const Ramp::StepResult Step = Ramp::RunStep(Context, Concurrency, LightApi.Operation, {});
        const double Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - Started).count();
        getrusage(RUSAGE_SELF, &After);
        const auto CpuSeconds = [](const rusage& Use) {
            return static_cast<double>(Use.ru_utime.tv_sec + Use.ru_stime.tv_sec) +
                   static_cast<double>(Use.ru_utime.tv_usec + Use.ru_stime.tv_usec) / 1e6;
        };
        const double Cpu = CpuSeconds(After) - CpuSeconds(Before);
        State.counters["req_per_s"] = Step.PerSecond;
        State.counters["p50_ms"] = Step.P50;
        State.counters["p99_ms"] = Step.P99;
        State.counters["errors_pct"] = Step.ErrorPercent;
        State.counters["cpu_pct"] = Cpu / Wall * 100;
        State.counters["cpu_us_per_req"] = Step.PerSecond > 0 ? Cpu / (Step.PerSecond * Wall) * 1e6 : 0;
    }
}
BENCHMARK(BM_HttpRampStep)->Arg(1)->Arg(16)->Arg(64)->Arg(256)->Arg(1024)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace
} // namespace vorel
