#include "Benchmark/Probes/HttpBench.h"

#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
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

} // namespace
} // namespace vorel
