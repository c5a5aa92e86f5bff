#include "Benchmark/Probes/HttpBench.h"
#include "Benchmark/Probes/HttpClient.h"
#include "Benchmark/Probes/HttpTestBackEnd.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace vorel
{
namespace
{
using testing::FHttpTestBackEnd;
using testing::FLoggedRequest;
using testing::FTestCertificateAuthority;
using namespace std::chrono_literals;

// Limits that an answering back end meets even on a loaded machine under the
// sanitizers, yet far below the defaults. A case about one time-out sets that
// one short itself (HttpClientCutOptions) and makes the back end wait far
// longer, so only a client that honours the limit passes in time.
FHttpClientOptions QuickHttpClientOptions()
{
    FHttpClientOptions Options;
    Options.ConnectTimeout = 5000ms;
    Options.RequestTimeout = 5000ms;
    Options.BodyIdleTimeout = 5000ms;
    Options.BodyTimeout = 10000ms;
    Options.IoThreads = 1;
    return Options;
}

// The short limits of the time-out cases, so those take a fraction of a second.
constexpr std::chrono::milliseconds HttpClientShortRequestTimeout = 400ms;
constexpr std::chrono::milliseconds HttpClientShortBodyIdleTimeout = 300ms;

// What a send should come to: an outcome, or a failure of one kind.
enum class EHttpClientFailure
{
    None,
    Request,
    Io,
    Timeout,
};

struct FHttpClientCase
{
    const char* Name;
    const char* Fault; // fault fields, or "" for the route's own answer
    const char* Path;
    bool bGzip;
    EHttpClientFailure Failure;
    bool bOk;
    int64_t Bytes; // -1: the bytes the back end logged for its last answer
    const char* Error;
    // The limit this case is about, set short; nullopt keeps the quick options'.
    std::optional<std::chrono::milliseconds> RequestTimeout = std::nullopt;
    std::optional<std::chrono::milliseconds> BodyIdleTimeout = std::nullopt;
};

TEST(HttpClient, SendsAgainstTheTestBackEnd)
{
    VOREL_NEED_HTTP_TEST_BACK_END();
    const FHttpClientCase Cases[] = {
        {"landing page", "", "/", false, EHttpClientFailure::None, true, 1000, nullptr},
        {"204 no body", R"("path": "/t", "status": 204)", "/t", false, EHttpClientFailure::None, true, 0, nullptr},
        {"299 is a success", R"("path": "/t", "status": 299, "body_bytes": 3)", "/t", false, EHttpClientFailure::None, true, 3, nullptr},
        {"300 is not", R"("path": "/t", "status": 300, "body_bytes": 5)", "/t", false, EHttpClientFailure::None, false, 5, "HTTP 300"},
        {"404 with a body", R"("path": "/t", "status": 404, "body_bytes": 120)", "/t", false, EHttpClientFailure::None, false, 120, "HTTP 404"},
        {"503 short body", R"("path": "/t", "status": 503, "body_bytes": 20)", "/t", false, EHttpClientFailure::None, false, 20, "HTTP 503"},
        {"large body, many reads", R"("path": "/t", "status": 200, "body_bytes": 100000)", "/t", false, EHttpClientFailure::None, true, 100000, nullptr},
        {"gzip counted compressed", "", "/", true, EHttpClientFailure::None, true, -1, nullptr},
        {"redirect then 200", R"("path": "/old", "redirect": "/")", "/old", false, EHttpClientFailure::None, true, 1000, nullptr},
        {"308 keeps going", R"("path": "/old", "redirect": "/", "status": 308)", "/old", false, EHttpClientFailure::None, true, 1000, nullptr},
        {"reset mid-body", R"("path": "/t", "status": 200, "body_bytes": 200000, "reset_after": 1000)", "/t", false, EHttpClientFailure::Io, false, 0, nullptr},
        {"stalled body cut", R"("path": "/t", "status": 200, "body_bytes": 5000, "stall_after": 100, "stall": 8)", "/t", false, EHttpClientFailure::Io, false, 0, nullptr, std::nullopt, HttpClientShortBodyIdleTimeout},
        {"no head in time", R"("path": "/t", "delay": 8)", "/t", false, EHttpClientFailure::Timeout, false, 0, nullptr, HttpClientShortRequestTimeout},
    };
    FHttpTestBackEnd BackEnd;
    for (const FHttpClientCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        BackEnd.Clear();
        if (*Case.Fault) BackEnd.Fault(Case.Fault);
        FHttpClientOptions Options = QuickHttpClientOptions();
        Options.RequestTimeout = Case.RequestTimeout.value_or(Options.RequestTimeout);
        Options.BodyIdleTimeout = Case.BodyIdleTimeout.value_or(Options.BodyIdleTimeout);
        FHttpClient Client(BackEnd.Url(), Options);
        const auto Started = std::chrono::steady_clock::now();
        try
        {
            const Outcome Result = HttpBench::Send(Client, "GET", Case.Path, std::nullopt, std::nullopt, Case.bGzip, {});
            ASSERT_EQ(Case.Failure, EHttpClientFailure::None) << Result.ToString();
            EXPECT_EQ(Result.Ok, Case.bOk);
            const std::vector<FLoggedRequest> Log = BackEnd.Requests();
            ASSERT_FALSE(Log.empty());
            EXPECT_EQ(Result.Bytes, Case.Bytes >= 0 ? Case.Bytes : Log.back().AnswerBytes);
            EXPECT_EQ(Result.Error, Case.Error ? std::optional<std::string>(Case.Error) : std::nullopt);
            EXPECT_EQ(Log.back().Header("Accept-Encoding"), Case.bGzip ? std::optional<std::string>("gzip") : std::nullopt);
            if (Case.bGzip)
            {
                EXPECT_LT(Result.Bytes, 1000);
            }
        }
        catch (const FHttpTimeoutException& Error)
        {
            EXPECT_EQ(Case.Failure, EHttpClientFailure::Timeout) << Error.what();
        }
        catch (const FHttpIoException& Error)
        {
            EXPECT_EQ(Case.Failure, EHttpClientFailure::Io) << Error.what();
        }
        catch (const FHttpRequestException& Error)
        {
            EXPECT_EQ(Case.Failure, EHttpClientFailure::Request) << Error.what();
        }
        // Every case ends well within the back end's own stall and delay (8 s).
        EXPECT_LT(std::chrono::steady_clock::now() - Started, 5000ms);
    }
}

uint16_t ClosedHttpLoopbackPort()
{
    const int Socket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof(Address));
    socklen_t Length = sizeof(Address);
    getsockname(Socket, reinterpret_cast<sockaddr*>(&Address), &Length);
    close(Socket);
    return ntohs(Address.sin_port);
}

TEST(HttpClient, RefusedConnectionIsARequestError)
{
    FHttpClient Client(*FHttpUrl::Parse("http://127.0.0.1:" + std::to_string(ClosedHttpLoopbackPort()) + "/"),
                       QuickHttpClientOptions());
    try
    {
        HttpBench::Send(Client, "GET", "/", std::nullopt, std::nullopt, false, {});
        FAIL() << "a refused connection gave an outcome";
    }
    catch (const FHttpRequestException& Error)
    {
        EXPECT_EQ(HttpBench::FailureText(Error), "Connection refused");
    }
}

TEST(HttpClient, RefusesHeaderValuesWithLineBreaks)
{
    FHttpClient Client(*FHttpUrl::Parse("http://127.0.0.1:" + std::to_string(ClosedHttpLoopbackPort()) + "/"),
                       QuickHttpClientOptions());
    for (const char* Token : {"abc\r\nX-Injected: 1", "abc\ndef"})
        EXPECT_THROW(HttpBench::Send(Client, "GET", "/", std::nullopt, "bearer " + std::string(Token), false, {}),
                     FHttpRequestException);
}

TEST(HttpClient, KeepsConnectionsAliveUpToTheirAge)
{
    VOREL_NEED_HTTP_TEST_BACK_END();
    FHttpTestBackEnd BackEnd;
    {
        FHttpClient Client(BackEnd.Url(), QuickHttpClientOptions());
        for (int I = 0; I < 5; ++I) EXPECT_TRUE(HttpBench::Send(Client, "GET", "/", std::nullopt, std::nullopt, false, {}).Ok);
        EXPECT_EQ(Client.ConnectionsOpened(), 1);
        EXPECT_EQ(Client.IdleConnections(), 1);
    }
    {
        FHttpClientOptions Options = QuickHttpClientOptions();
        Options.MaxConnectionAge = 0s;
        FHttpClient Client(BackEnd.Url(), Options);
        for (int I = 0; I < 3; ++I) EXPECT_TRUE(HttpBench::Send(Client, "GET", "/", std::nullopt, std::nullopt, false, {}).Ok);
        EXPECT_EQ(Client.ConnectionsOpened(), 3);
    }
    {
        FHttpClientOptions Options = QuickHttpClientOptions();
        Options.MaxIdleTime = 0s;
        FHttpClient Client(BackEnd.Url(), Options);
        for (int I = 0; I < 2; ++I) EXPECT_TRUE(HttpBench::Send(Client, "GET", "/", std::nullopt, std::nullopt, false, {}).Ok);
        EXPECT_EQ(Client.ConnectionsOpened(), 2);
    }
    {
        // An answer that closes its connection is not pooled.
        BackEnd.Fault(R"("path": "/", "close": true, "times": 1)");
        FHttpClient Client(BackEnd.Url(), QuickHttpClientOptions());
        EXPECT_TRUE(HttpBench::Send(Client, "GET", "/", std::nullopt, std::nullopt, false, {}).Ok);
        EXPECT_EQ(Client.IdleConnections(), 0);
        EXPECT_TRUE(HttpBench::Send(Client, "GET", "/", std::nullopt, std::nullopt, false, {}).Ok);
        EXPECT_EQ(Client.ConnectionsOpened(), 2);
    }
}

TEST(HttpClient, APooledConnectionTheServerClosedIsReplacedOnce)
{
    VOREL_NEED_HTTP_TEST_BACK_END();
    FHttpTestBackEnd BackEnd;
    BackEnd.Fault(R"("path": "/", "drop_after": true, "times": 1)");
    FHttpClient Client(BackEnd.Url(), QuickHttpClientOptions());
    EXPECT_TRUE(HttpBench::Send(Client, "GET", "/", std::nullopt, std::nullopt, false, {}).Ok);
    std::this_thread::sleep_for(50ms); // the server's close has arrived
    EXPECT_EQ(HttpBench::Send(Client, "POST", "/t", HttpBench::Json("{}"), std::nullopt, false, {}).Error, "HTTP 404");
    EXPECT_EQ(Client.ConnectionsOpened(), 2);
}

TEST(HttpClient, AnEndlessBodyIsCutByTheBodyLimit)
{
    VOREL_NEED_HTTP_TEST_BACK_END();
    FHttpTestBackEnd BackEnd;
    // Never idle for long, never done.
    BackEnd.Fault(R"("path": "/t", "status": 200, "body_bytes": 1000000, "trickle": 0.02, "trickle_bytes": 10)");
    FHttpClientOptions Options = QuickHttpClientOptions();
    Options.BodyTimeout = 500ms;
    FHttpClient Client(BackEnd.Url(), Options);
    const auto Started = std::chrono::steady_clock::now();
    EXPECT_THROW(HttpBench::Send(Client, "GET", "/t", std::nullopt, std::nullopt, false, {}), FHttpIoException);
    EXPECT_LT(std::chrono::steady_clock::now() - Started, 3000ms);
}

TEST(HttpClient, ManyThreadsShareOneClient)
{
    VOREL_NEED_HTTP_TEST_BACK_END();
    FHttpTestBackEnd BackEnd;
    FHttpClientOptions Options = QuickHttpClientOptions();
    Options.RequestTimeout = 5000ms;
    Options.IoThreads = 2;
    FHttpClient Client(BackEnd.Url(), Options);
    std::atomic<int64_t> Bytes{0};
    {
        std::vector<std::jthread> Workers;
        for (int W = 0; W < 8; ++W)
            Workers.emplace_back([&] {
                for (int N = 0; N < 10; ++N)
                    Bytes += HttpBench::Send(Client, "GET", "/", std::nullopt, std::nullopt, false, {}).Bytes;
            });
    }
    EXPECT_EQ(Bytes.load(), 80 * 1000);
    // Each I/O thread pools its own connections.
    EXPECT_LE(Client.ConnectionsOpened(), 16);
}

TEST(HttpClient, CancellationEndsARequestAtOnce)
{
    VOREL_NEED_HTTP_TEST_BACK_END();
    FHttpTestBackEnd BackEnd;
    BackEnd.Fault(R"("path": "/slow", "delay": 5)");
    BackEnd.Fault(R"("path": "/stall", "status": 200, "body_bytes": 5000, "stall_after": 10, "stall": 5)");
    FHttpClientOptions Options = QuickHttpClientOptions();
    Options.RequestTimeout = 10s;
    Options.BodyIdleTimeout = 10s;
    FHttpClient Client(BackEnd.Url(), Options);
    for (const char* Path : {"/slow", "/stall"})
    {
        SCOPED_TRACE(Path);
        std::stop_source Cancel;
        std::jthread Canceller([&] {
            std::this_thread::sleep_for(100ms);
            Cancel.request_stop();
        });
        const auto Started = std::chrono::steady_clock::now();
        EXPECT_THROW(HttpBench::Send(Client, "GET", Path, std::nullopt, std::nullopt, false, Cancel.get_token()),
                     FOperationCanceled);
        EXPECT_LT(std::chrono::steady_clock::now() - Started, 3s);
    }
    std::stop_source Already;
    Already.request_stop();
    EXPECT_THROW(HttpBench::Send(Client, "GET", "/", std::nullopt, std::nullopt, false, Already.get_token()),
                 FOperationCanceled);
}

TEST(HttpClient, PathsReplaceTheBaseAddressPath)
{
    VOREL_NEED_HTTP_TEST_BACK_END();
    FHttpTestBackEnd BackEnd;
    FHttpClient Client(BackEnd.Url("127.0.0.1", "/base/?q=1"), QuickHttpClientOptions());
    HttpBench::Send(Client, "GET", "/", std::nullopt, std::nullopt, false, {});
    HttpBench::Send(Client, "POST", "/account/api/oauth/token", HttpBench::Json("{}"), std::nullopt, false, {});
    HttpBench::Send(Client, "GET", "", std::nullopt, std::nullopt, false, {});
    const std::vector<FLoggedRequest> Log = BackEnd.Requests();
    ASSERT_EQ(Log.size(), 3u);
    EXPECT_EQ(Log[0].Target, "/");
    EXPECT_EQ(Log[1].Target, "/account/api/oauth/token");
    EXPECT_EQ(Log[2].Target, "/base/?q=1");
    // The load test sets no header of its own besides these.
    for (const FLoggedRequest& Each : Log)
    {
        EXPECT_EQ(Each.Header("User-Agent"), std::nullopt);
        EXPECT_EQ(Each.Header("Cookie"), std::nullopt);
        EXPECT_EQ(Each.Header("Host"), "127.0.0.1:" + std::to_string(BackEnd.Port()));
    }
}

TEST(HttpClient, CredentialsNeverFollowARedirectToAnotherOrigin)
{
    VOREL_NEED_HTTP_TEST_BACK_END();
    FHttpTestBackEnd First;
    FHttpTestBackEnd Second;
    const std::string Elsewhere = Second.Url().ToString() + "landing";
    First.Fault(R"("path": "/same", "redirect": "/here", "status": 307)");
    First.Fault(R"("path": "/here", "status": 200, "body_bytes": 5)");
    First.Fault(R"("path": "/away", "redirect": ")" + Elsewhere + R"(", "status": 307)");
    Second.Fault(R"("path": "/landing", "status": 200, "body_bytes": 7)");
    FHttpClient Client(First.Url(), QuickHttpClientOptions());
    FHttpRequest Request;
    Request.Method = "POST";
    Request.Content = HttpBench::Json("{}");
    Request.Headers = {{"Authorization", "bearer secret-token"}, {"X-Vorel-Admin-Key", "admin-secret"}, {"Accept-Encoding", "gzip"}};

    Request.Path = "/same";
    EXPECT_EQ(Client.Send(Request, {}).Status, 200);
    Request.Path = "/away";
    EXPECT_EQ(Client.Send(Request, {}).Status, 200);

    const std::vector<FLoggedRequest> Here = First.Requests();
    ASSERT_GE(Here.size(), 2u);
    EXPECT_EQ(Here[1].Target, "/here");
    EXPECT_EQ(Here[1].Header("Authorization"), "bearer secret-token");
    EXPECT_EQ(Here[1].Body, "{}"); // 307 repeats the request
    const std::vector<FLoggedRequest> There = Second.Requests();
    ASSERT_EQ(There.size(), 1u);
    EXPECT_EQ(There[0].Method, "POST");
    EXPECT_EQ(There[0].Header("Authorization"), std::nullopt);
    EXPECT_EQ(There[0].Header("X-Vorel-Admin-Key"), std::nullopt);
    EXPECT_EQ(There[0].Header("Accept-Encoding"), "gzip");
}

TEST(HttpClient, RedirectsStopAtTheirLimit)
{
    VOREL_NEED_HTTP_TEST_BACK_END();
    FHttpTestBackEnd BackEnd;
    BackEnd.Fault(R"("path": "/loop", "redirect": "/loop")");
    FHttpClientOptions Options = QuickHttpClientOptions();
    Options.MaxRedirects = 3;
    Options.RequestTimeout = 5s;
    FHttpClient Client(BackEnd.Url(), Options);
    const Outcome Result = HttpBench::Send(Client, "GET", "/loop", std::nullopt, std::nullopt, false, {});
    EXPECT_EQ(Result.Error, "HTTP 302");
    EXPECT_EQ(BackEnd.Requests().size(), 4u);
}

TEST(HttpClient, FetchKeepsABoundedBody)
{
    VOREL_NEED_HTTP_TEST_BACK_END();
    FHttpTestBackEnd BackEnd;
    BackEnd.Fault(R"("path": "/big", "status": 500, "body_bytes": 50000)");
    FHttpClient Client(BackEnd.Url(), QuickHttpClientOptions());
    FHttpRequest Request;
    Request.Path = "/big";
    const FHttpWhole Whole = Client.Fetch(Request, {}, 1000);
    EXPECT_EQ(Whole.Status, 500);
    EXPECT_EQ(Whole.Body, std::string(1000, 'x'));
    EXPECT_TRUE(Whole.bTruncated);
    Request.Path = "/";
    EXPECT_EQ(Client.Fetch(Request, {}).Body.size(), 1000u);
}

// Trusts the test authority for the clients made while it lives.
class FTrustedTestAuthority
{
public:
    explicit FTrustedTestAuthority(const std::filesystem::path& File)
    {
        if (const char* Was = std::getenv("SSL_CERT_FILE")) Previous = Was;
        setenv("SSL_CERT_FILE", File.c_str(), 1);
    }
    ~FTrustedTestAuthority()
    {
        if (Previous) setenv("SSL_CERT_FILE", Previous->c_str(), 1);
        else unsetenv("SSL_CERT_FILE");
    }

private:
    std::optional<std::string> Previous;
};

TEST(HttpClient, HttpsVerifiesTheChainAndTheHostName)
{
    VOREL_NEED_HTTP_TEST_BACK_END();
    if (std::system("openssl version >/dev/null 2>&1") != 0) GTEST_SKIP() << "openssl is not installed";
    FTestCertificateAuthority Authority;
    FHttpTestBackEnd Good({Authority.Server("localhost"), std::nullopt});
    FHttpTestBackEnd Other({Authority.Server("other"), std::nullopt});

    const struct
    {
        const char* Name;
        FHttpUrl Url;
        bool bTrusted;
        bool bOk;
        const char* Cause;
    } Cases[] = {
        {"by name", Good.Url("localhost"), true, true, nullptr},
        {"by address", Good.Url("127.0.0.1"), true, true, nullptr},
        {"certificate for another name", Other.Url("localhost"), true, false, "certificate refused: hostname mismatch"},
        {"address not in the certificate", Other.Url("127.0.0.1"), true, false, "certificate refused: ip address mismatch"},
        {"authority not trusted", Good.Url("localhost"), false, false, "certificate refused: unable to get local issuer certificate"},
    };
    // From TLS down to plain text is no redirect to follow: the answer stands.
    {
        FTrustedTestAuthority Trust(Authority.Authority());
        Good.Fault("\"path\": \"/down\", \"redirect\": \"http://127.0.0.1:" + std::to_string(Good.Port()) + "/\"");
        FHttpClient Client(Good.Url("localhost"), QuickHttpClientOptions());
        EXPECT_EQ(HttpBench::Send(Client, "GET", "/down", std::nullopt, std::nullopt, false, {}),
                  (Outcome{false, 0, "HTTP 302"}));
    }
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        std::optional<FTrustedTestAuthority> Trust;
        if (Case.bTrusted) Trust.emplace(Authority.Authority());
        else Trust.emplace(std::filesystem::path("/nonexistent/ca.pem"));
        FHttpClient Client(Case.Url, QuickHttpClientOptions());
        try
        {
            const Outcome Result = HttpBench::Send(Client, "GET", "/", std::nullopt, std::nullopt, false, {});
            EXPECT_TRUE(Case.bOk);
            EXPECT_EQ(Result, (Outcome{true, 1000, std::nullopt}));
        }
        catch (const FHttpRequestException& Error)
        {
            EXPECT_FALSE(Case.bOk) << HttpBench::FailureText(Error);
            std::string Cause = HttpBench::FailureText(Error);
            for (char& C : Cause) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
            EXPECT_EQ(Cause, Case.Cause ? Case.Cause : "");
        }
    }
}

} // namespace
} // namespace vorel
