// Untrusted surface: what the back end answers the HTTP load test - the
// status line, headers (sizes, framing, connection), a sized, chunked or
// close-delimited body, as the client reads it whole (account and statistics
// requests) or streamed and counted (the ramp's requests); the JSON answers
// the probes read (a password sign-in, a profile's revision, the admin
// overview, nested or not); and the reference of a redirect resolved against
// the back end's address.
//
// Input: one byte that picks the reader (its value modulo 4: 0 an answer read
// whole, 1 an answer streamed, 2 a JSON body, 3 a redirect reference), then
// the bytes. Answers go through a loopback socket to the real client, which
// follows no redirect (nothing leaves the machine).

#include "TestKit/RawAnswerServer.h"

#include "Benchmark/Probes/BenchAccounts.h"
#include "Benchmark/Probes/HttpBench.h"
#include "Benchmark/Probes/HttpClient.h"
#include "Benchmark/Probes/ServerStats.h"
#include "Core/Log.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vorel::fuzz
{
namespace
{

std::unique_ptr<testing::FRawAnswerServer> GHttpServer;
std::unique_ptr<FHttpClient> GHttpClient;
volatile int64_t GHttpSink = 0;

template <typename FRead>
void HttpFuzzExpectFailureKinds(FRead&& Read)
{
    // Every way an answer can fail is one of the client's own kinds; anything
    // else escapes and ends the run as a finding.
    try
    {
        Read();
    }
    catch (const FHttpRequestException&)
    {
    }
    catch (const FHttpIoException&)
    {
    }
    catch (const FHttpTimeoutException&)
    {
    }
}

} // namespace
} // namespace vorel::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace vorel;
    Log::SetSilenced(true);
    fuzz::GHttpServer = std::make_unique<testing::FRawAnswerServer>(testing::FRawAnswerServer::EKind::Http);
    FHttpClientOptions Options;
    Options.IoThreads = 1;
    Options.ConnectTimeout = std::chrono::milliseconds(2000);
    Options.RequestTimeout = std::chrono::milliseconds(2000);
    Options.BodyIdleTimeout = std::chrono::milliseconds(2000);
    Options.BodyTimeout = std::chrono::milliseconds(2000);
    // Every answer on a connection of its own, so one input never reads the
    // rest of another; and no redirect is followed off this machine.
    Options.MaxConnectionAge = std::chrono::seconds(0);
    Options.MaxRedirects = 0;
    fuzz::GHttpClient = std::make_unique<FHttpClient>(
        *FHttpUrl::Parse("http://127.0.0.1:" + std::to_string(fuzz::GHttpServer->Port()) + "/"), Options);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    using namespace vorel;
    if (Size == 0) return 0;
    const std::string_view Bytes(reinterpret_cast<const char*>(Data) + 1, Size - 1);
    FHttpClient& Client = *fuzz::GHttpClient;
    switch (Data[0] % 4)
    {
    case 0:
        fuzz::GHttpServer->SetAnswer(Bytes);
        fuzz::HttpFuzzExpectFailureKinds([&] {
            FHttpRequest Request;
            Request.Path = "/admin/api/overview";
            const FHttpWhole Answer = Client.Fetch(Request, {}, 4096);
            fuzz::GHttpSink = Answer.Status + static_cast<int64_t>(Answer.Body.size());
            // What the account preparation and the statistics reader make of it.
            if (!Answer.bTruncated) (void)ServerStats::Parse(Answer.Body, std::chrono::system_clock::now());
        });
        break;
    case 1:
        fuzz::GHttpServer->SetAnswer(Bytes);
        fuzz::HttpFuzzExpectFailureKinds([&] {
            const Outcome Result = HttpBench::Send(Client, "GET", "/", std::nullopt, std::nullopt, true, {});
            fuzz::GHttpSink = Result.Bytes + (Result.Ok ? 1 : 0);
        });
        break;
    case 2:
    {
        (void)ServerStats::Parse(Bytes, std::chrono::system_clock::now());
        try
        {
            fuzz::GHttpSink = static_cast<int64_t>(BenchAccounts::ReadSignIn(Bytes, "vbench0001").Token.size());
        }
        catch (const std::runtime_error&)
        {
        }
        try
        {
            fuzz::GHttpSink = BenchAccounts::ReadRevision(Bytes, "vbench0001").value_or(0);
        }
        catch (const std::runtime_error&)
        {
        }
        break;
    }
    default:
        if (const std::optional<FHttpUrl> Next = Client.BaseAddress().Resolve(Bytes))
            fuzz::GHttpSink = static_cast<int64_t>(Next->ToString().size() + Next->Target().size());
        break;
    }
    return 0;
}
