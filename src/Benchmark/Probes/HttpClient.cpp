#include "Benchmark/Probes/HttpClient.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <future>
#include <thread>
#include <unordered_map>

namespace vorel
{

namespace
{
namespace HttpAsio = boost::asio;
namespace HttpBeast = boost::beast;
namespace HttpWire = boost::beast::http;
using HttpClock = std::chrono::steady_clock;
using HttpTcp = boost::asio::ip::tcp;
using HttpPlainStream = boost::beast::tcp_stream;
using HttpTlsStream = boost::beast::ssl_stream<boost::beast::tcp_stream>;
using HttpErrorCode = boost::system::error_code;

// The request sender's read buffer, per call.
constexpr size_t HttpBodyBufferBytes = 16384;
constexpr uint32_t HttpHeaderLimit = 64 * 1024;

std::string HttpSeconds(std::chrono::milliseconds Duration)
{
    const auto Milliseconds = Duration.count();
    if (Milliseconds % 1000 == 0) return std::to_string(Milliseconds / 1000) + " s";
    return std::to_string(Milliseconds) + " ms";
}

bool IsHttpCredentialHeader(std::string_view Name)
{
    return HttpBeast::iequals(Name, "Authorization") || HttpBeast::iequals(Name, "X-Vorel-Admin-Key") ||
           HttpBeast::iequals(Name, "Proxy-Authorization") || HttpBeast::iequals(Name, "Cookie");
}

bool IsHttpIpLiteral(const std::string& Host)
{
    in6_addr V6{};
    in_addr V4{};
    return inet_pton(AF_INET6, Host.c_str(), &V6) == 1 || inet_pton(AF_INET, Host.c_str(), &V4) == 1;
}

// What a failed step of an exchange was doing: it decides the error's kind.
enum class EHttpPhase
{
    Connect,
    Handshake,
    Request, // writing the request and waiting for the answer's head
    Body,
};

// A connection with the bytes read past the last answer.
struct FHttpConnection
{
    std::unique_ptr<HttpPlainStream> Plain;
    std::unique_ptr<HttpTlsStream> Tls;
    HttpBeast::flat_buffer Buffer;
    HttpClock::time_point OpenedAt;
    HttpClock::time_point IdleSince;
    bool bReused = false;

    HttpPlainStream& Lowest() { return Tls ? HttpBeast::get_lowest_layer(*Tls) : *Plain; }
    void Close()
    {
        HttpErrorCode Ignored;
        Lowest().socket().shutdown(HttpTcp::socket::shutdown_both, Ignored);
        Lowest().socket().close(Ignored);
    }
};

using FHttpConnectionPtr = std::unique_ptr<FHttpConnection>;

// One thread with its own I/O context and its own pool, so a connection is
// only ever touched from the thread that owns it and needs no lock.
struct FHttpWorker
{
    HttpAsio::io_context Io{1};
    HttpAsio::executor_work_guard<HttpAsio::io_context::executor_type> Guard{Io.get_executor()};
    std::unordered_map<std::string, std::vector<FHttpConnectionPtr>> Idle;
    std::thread Thread;
};

struct FHttpCallState;

struct FHttpCancelPoster
{
    FHttpCallState* State;
    void operator()() const;
};

// The per-call state that cancellation reaches; touched only on the worker's
// thread, except for the stop callback, which only posts.
struct FHttpCallState : std::enable_shared_from_this<FHttpCallState>
{
    FHttpWorker* Worker = nullptr;
    bool bCancelled = false;
    FHttpConnection* Active = nullptr;
    HttpTcp::resolver* Resolver = nullptr;
    std::unique_ptr<std::stop_callback<FHttpCancelPoster>> OnStop;

    void ThrowIfCancelled() const
    {
        if (bCancelled) throw FOperationCanceled();
    }

    void CancelNow()
    {
        bCancelled = true;
        if (Resolver) Resolver->cancel();
        if (Active) Active->Lowest().cancel();
    }
};

void FHttpCancelPoster::operator()() const
{
    HttpAsio::post(State->Worker->Io, [Keep = State->shared_from_this()] { Keep->CancelNow(); });
}

struct FHttpExchangeResult
{
    int32_t Status = 0;
    int64_t BodyBytes = 0;
    std::string Body;
    bool bTruncated = false;
};

bool IsHttpStaleConnectionError(const HttpErrorCode& Error)
{
    return Error == HttpWire::error::end_of_stream || Error == HttpAsio::error::eof ||
           Error == HttpAsio::error::connection_reset || Error == HttpAsio::error::broken_pipe ||
           Error == HttpAsio::error::connection_aborted;
}
} // namespace

class FHttpClient::FImpl
{
public:
    FImpl(FHttpUrl BaseAddress, FHttpClientOptions Options)
        : Base(std::move(BaseAddress)), Settings(Options), Tls(HttpAsio::ssl::context::tls_client)
    {
        // Verify the chain against the system's store (or SSL_CERT_FILE /
        // SSL_CERT_DIR) and, per connection, the host name.
        Tls.set_default_verify_paths();
        Tls.set_verify_mode(HttpAsio::ssl::verify_peer);
        SSL_CTX_set_min_proto_version(Tls.native_handle(), TLS1_2_VERSION);

        int32_t Threads = Settings.IoThreads;
        if (Threads <= 0) Threads = std::clamp(static_cast<int32_t>(std::thread::hardware_concurrency()) / 2, 1, 4);
        for (int32_t I = 0; I < Threads; ++I) Workers.push_back(std::make_unique<FHttpWorker>());
        for (auto& Worker : Workers) Worker->Thread = std::thread([W = Worker.get()] { W->Io.run(); });
    }

    ~FImpl()
    {
        for (auto& Worker : Workers)
        {
            Worker->Guard.reset();
            Worker->Io.stop();
        }
        for (auto& Worker : Workers)
            if (Worker->Thread.joinable()) Worker->Thread.join();
        for (auto& Worker : Workers)
        {
            for (auto& [Key, List] : Worker->Idle)
                for (auto& Connection : List) Connection->Close();
            Worker->Idle.clear();
        }
    }

    using FDone = std::function<void(std::exception_ptr, FHttpExchangeResult)>;

    void Start(FHttpRequest Request, std::stop_token Cancel, bool bWhole, size_t KeepAtMost, FDone Done)
    {
        FHttpWorker& Worker = *Workers[NextWorker.fetch_add(1, std::memory_order_relaxed) % Workers.size()];
        auto State = std::make_shared<FHttpCallState>();
        State->Worker = &Worker;
        if (Cancel.stop_possible())
            State->OnStop = std::make_unique<std::stop_callback<FHttpCancelPoster>>(Cancel, FHttpCancelPoster{State.get()});
        HttpAsio::co_spawn(Worker.Io, Exchange(State, std::move(Request), bWhole, KeepAtMost),
                           [State, Done = std::move(Done)](std::exception_ptr Failure, FHttpExchangeResult Result) {
                               // No cancellation can reach the call once it is over.
                               State->OnStop.reset();
                               Done(Failure, std::move(Result));
                           });
    }

    FHttpExchangeResult Run(const FHttpRequest& Request, std::stop_token Cancel, bool bWhole, size_t KeepAtMost)
    {
        // Shared with the completion, so the waiting caller may return while
        // the I/O thread is still leaving set_value.
        auto Promise = std::make_shared<std::promise<FHttpExchangeResult>>();
        std::future<FHttpExchangeResult> Future = Promise->get_future();
        Start(Request, std::move(Cancel), bWhole, KeepAtMost,
              [Promise](std::exception_ptr Failure, FHttpExchangeResult Result) {
                  if (Failure) Promise->set_exception(Failure);
                  else Promise->set_value(std::move(Result));
              });
        return Future.get();
    }

    FHttpUrl Base;
    FHttpClientOptions Settings;
    HttpAsio::ssl::context Tls;
    std::vector<std::unique_ptr<FHttpWorker>> Workers;
    std::atomic<uint64_t> NextWorker{0};
    std::atomic<int64_t> Opened{0};
    std::atomic<int64_t> IdleCount{0};

private:
    static std::string OriginKey(const FHttpUrl& Url) { return Url.Scheme + "://" + Url.Host + ":" + std::to_string(Url.Port); }

    [[noreturn]] static void Fail(const FHttpCallState& State, const HttpErrorCode& Error, EHttpPhase Phase,
                                  const FHttpUrl& Url, const FHttpClientOptions& Settings)
    {
        if (State.bCancelled) throw FOperationCanceled();
        const std::string Where = Url.Authority();
        const bool bTimeout = Error == HttpBeast::error::timeout;
        switch (Phase)
        {
        case EHttpPhase::Connect:
            throw FHttpRequestException("could not connect to " + Where,
                                        bTimeout ? "no connection within " + HttpSeconds(Settings.ConnectTimeout)
                                                 : Error.message());
        case EHttpPhase::Handshake:
            throw FHttpRequestException("the TLS handshake with " + Where + " failed",
                                        bTimeout ? "no handshake within " + HttpSeconds(Settings.ConnectTimeout)
                                                 : Error.message());
        case EHttpPhase::Request:
            if (bTimeout)
                throw FHttpTimeoutException("no answer from " + Where + " within the request time-out of " +
                                            HttpSeconds(Settings.RequestTimeout));
            throw FHttpRequestException("the request to " + Where + " got no answer", Error.message());
        case EHttpPhase::Body:
            break;
        }
        if (bTimeout)
            throw FHttpIoException("the answer's body from " + Where + " stalled",
                                   "no body byte within " + HttpSeconds(Settings.BodyIdleTimeout));
        throw FHttpIoException("the answer from " + Where + " broke off while its body was read", Error.message());
    }

    // The body's own deadline passed: the request time-out of an answer read
    // whole, or the body time-out of a streamed one.
    [[noreturn]] static void FailBodyDeadline(const FHttpCallState& State, bool bWhole, const FHttpUrl& Url,
                                              const FHttpClientOptions& Settings)
    {
        if (State.bCancelled) throw FOperationCanceled();
        if (bWhole)
            throw FHttpTimeoutException("no whole answer from " + Url.Authority() + " within the request time-out of " +
                                        HttpSeconds(Settings.RequestTimeout));
        throw FHttpIoException("the answer's body from " + Url.Authority() + " ran past its time limit",
                               "the body was not over within " + HttpSeconds(Settings.BodyTimeout));
    }

    // A pooled connection to the address's origin, or a new one.
    HttpAsio::awaitable<FHttpConnectionPtr> Acquire(std::shared_ptr<FHttpCallState> State, const FHttpUrl& Url,
                                                    HttpClock::time_point Deadline, bool bFresh)
    {
        FHttpWorker& Worker = *State->Worker;
        if (!bFresh)
        {
            auto Found = Worker.Idle.find(OriginKey(Url));
            while (Found != Worker.Idle.end() && !Found->second.empty())
            {
                FHttpConnectionPtr Connection = std::move(Found->second.back());
                Found->second.pop_back();
                IdleCount.fetch_sub(1, std::memory_order_relaxed);
                const HttpClock::time_point Now = HttpClock::now();
                if (Now - Connection->OpenedAt < Settings.MaxConnectionAge &&
                    Now - Connection->IdleSince < Settings.MaxIdleTime)
                {
                    Connection->bReused = true;
                    co_return Connection;
                }
                Connection->Close();
            }
        }
        co_return co_await Connect(State, Url, Deadline);
    }

    HttpAsio::awaitable<FHttpConnectionPtr> Connect(std::shared_ptr<FHttpCallState> State, const FHttpUrl& Url,
                                                    HttpClock::time_point Deadline)
    {
        auto Token = HttpAsio::as_tuple(HttpAsio::use_awaitable);
        FHttpWorker& Worker = *State->Worker;
        State->ThrowIfCancelled();

        HttpTcp::resolver Resolver(Worker.Io);
        State->Resolver = &Resolver;
        auto [ResolveError, Endpoints] = co_await Resolver.async_resolve(Url.Host, std::to_string(Url.Port), Token);
        State->Resolver = nullptr;
        if (ResolveError) Fail(*State, ResolveError, EHttpPhase::Connect, Url, Settings);
        State->ThrowIfCancelled();

        auto Connection = std::make_unique<FHttpConnection>();
        if (Url.IsHttps()) Connection->Tls = std::make_unique<HttpTlsStream>(Worker.Io, Tls);
        else Connection->Plain = std::make_unique<HttpPlainStream>(Worker.Io);
        HttpPlainStream& Lowest = Connection->Lowest();
        State->Active = Connection.get();
        const HttpClock::time_point ConnectDeadline = std::min(Deadline, HttpClock::now() + Settings.ConnectTimeout);
        Lowest.expires_at(ConnectDeadline);
        auto [ConnectError, Endpoint] = co_await Lowest.async_connect(Endpoints, Token);
        if (ConnectError) Fail(*State, ConnectError, EHttpPhase::Connect, Url, Settings);
        State->ThrowIfCancelled();
        Opened.fetch_add(1, std::memory_order_relaxed);
        HttpErrorCode Ignored;
        Lowest.socket().set_option(HttpTcp::no_delay(true), Ignored);

        if (Connection->Tls)
        {
            SSL* Session = Connection->Tls->native_handle();
            if (IsHttpIpLiteral(Url.Host))
            {
                X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(Session), Url.Host.c_str());
            }
            else
            {
                SSL_set_tlsext_host_name(Session, Url.Host.c_str());
                SSL_set_hostflags(Session, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
                SSL_set1_host(Session, Url.Host.c_str());
            }
            Lowest.expires_at(ConnectDeadline);
            auto [HandshakeError] = co_await Connection->Tls->async_handshake(HttpAsio::ssl::stream_base::client, Token);
            if (HandshakeError)
            {
                const long Verify = SSL_get_verify_result(Session);
                if (Verify != X509_V_OK && !State->bCancelled)
                    throw FHttpRequestException("the TLS handshake with " + Url.Authority() + " failed",
                                                std::string("certificate refused: ") +
                                                    X509_verify_cert_error_string(Verify));
                Fail(*State, HandshakeError, EHttpPhase::Handshake, Url, Settings);
            }
        }
        Connection->OpenedAt = HttpClock::now();
        co_return Connection;
    }

    template <typename TStream>
    static HttpAsio::awaitable<HttpErrorCode> WriteAndReadHead(const FHttpCallState& State, TStream& Stream,
                                                               FHttpConnection& Connection,
                                                               const HttpWire::request<HttpWire::string_body>& Wire,
                                                               HttpWire::response_parser<HttpWire::buffer_body>& Parser)
    {
        auto Token = HttpAsio::as_tuple(HttpAsio::use_awaitable);
        auto [WriteError, Written] = co_await HttpWire::async_write(Stream, Wire, Token);
        if (WriteError) co_return WriteError;
        // A cancellation that came while no operation was pending.
        State.ThrowIfCancelled();
        auto [ReadError, Read] = co_await HttpWire::async_read_header(Stream, Connection.Buffer, Parser, Token);
        co_return ReadError;
    }

    template <typename TStream>
    static HttpAsio::awaitable<HttpErrorCode> ReadSome(TStream& Stream, FHttpConnection& Connection,
                                                       HttpWire::response_parser<HttpWire::buffer_body>& Parser)
    {
        auto Token = HttpAsio::as_tuple(HttpAsio::use_awaitable);
        auto [Error, Read] = co_await HttpWire::async_read_some(Stream, Connection.Buffer, Parser, Token);
        co_return Error;
    }

    // Reads the body to its end, counting it and keeping at most KeepAtMost
    // bytes of it in Kept (when given).
    HttpAsio::awaitable<int64_t> ReadBody(FHttpCallState& State, FHttpConnection& Connection,
                                          HttpWire::response_parser<HttpWire::buffer_body>& Parser, const FHttpUrl& Url,
                                          HttpClock::time_point RequestDeadline, bool bWhole, std::string* Kept,
                                          size_t KeepAtMost, bool* bTruncated)
    {
        char Buffer[HttpBodyBufferBytes];
        int64_t Count = 0;
        // A whole answer lives within the request time-out; a streamed body
        // gets its own limit, counted from the answer's head.
        const HttpClock::time_point BodyDeadline = bWhole ? RequestDeadline : HttpClock::now() + Settings.BodyTimeout;
        while (!Parser.is_done())
        {
            State.ThrowIfCancelled();
            // The clock is read here and not left to the stream's timer
            // alone: a body that never stops arriving completes every read
            // before that timer's handler gets its turn, and would run on.
            const HttpClock::time_point Now = HttpClock::now();
            if (Now >= BodyDeadline) FailBodyDeadline(State, bWhole, Url, Settings);
            Parser.get().body().data = Buffer;
            Parser.get().body().size = sizeof(Buffer);
            Connection.Lowest().expires_at(std::min(BodyDeadline, Now + Settings.BodyIdleTimeout));
            HttpErrorCode Error = Connection.Tls ? co_await ReadSome(*Connection.Tls, Connection, Parser)
                                                 : co_await ReadSome(*Connection.Plain, Connection, Parser);
            if (Error == HttpWire::error::need_buffer) Error = {};
            if (Error == HttpBeast::error::timeout && HttpClock::now() >= BodyDeadline)
                FailBodyDeadline(State, bWhole, Url, Settings);
            if (Error) Fail(State, Error, EHttpPhase::Body, Url, Settings);
            const size_t Got = sizeof(Buffer) - Parser.get().body().size;
            Count += static_cast<int64_t>(Got);
            if (Kept)
            {
                const size_t Room = KeepAtMost - std::min(KeepAtMost, Kept->size());
                Kept->append(Buffer, std::min(Room, Got));
                if (Got > Room) *bTruncated = true;
            }
        }
        co_return Count;
    }

    void Release(FHttpCallState& State, FHttpConnectionPtr Connection, const FHttpUrl& Url, bool bKeepAlive)
    {
        State.Active = nullptr;
        if (bKeepAlive && HttpClock::now() - Connection->OpenedAt < Settings.MaxConnectionAge)
        {
            Connection->Lowest().expires_never();
            Connection->IdleSince = HttpClock::now();
            State.Worker->Idle[OriginKey(Url)].push_back(std::move(Connection));
            IdleCount.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        Connection->Close();
    }

    static bool IsRedirect(int32_t Status) { return Status == 301 || Status == 302 || Status == 303 || Status == 307 || Status == 308; }

    HttpAsio::awaitable<FHttpExchangeResult> Exchange(std::shared_ptr<FHttpCallState> State, FHttpRequest Request,
                                                      bool bWhole, size_t KeepAtMost)
    {
        std::optional<FHttpUrl> Resolved = Request.Path.empty() ? std::optional<FHttpUrl>(Base) : Base.Resolve(Request.Path);
        if (!Resolved) throw FHttpRequestException("invalid request address", "'" + Request.Path + "' is no http(s) address");
        // A value from elsewhere (a token from an answer) must not be able to
        // add headers or end the head early.
        for (const auto& [Name, Value] : Request.Headers)
            if (Name.find_first_of("\r\n:\0", 0, 4) != std::string::npos || Value.find_first_of("\r\n\0", 0, 3) != std::string::npos)
                throw FHttpRequestException("invalid request header", "the value of '" + Name + "' holds a line break");
        FHttpUrl Url = std::move(*Resolved);
        // Nothing that cancellation reaches may outlive this frame.
        struct FActiveReset
        {
            FHttpCallState& State;
            ~FActiveReset()
            {
                State.Active = nullptr;
                State.Resolver = nullptr;
            }
        } ActiveReset{*State};
        const FHttpUrl FirstOrigin = Url;
        const HttpClock::time_point Deadline = HttpClock::now() + Settings.RequestTimeout;
        bool bCredentialsDropped = false;

        for (int32_t Redirects = 0;; ++Redirects)
        {
            HttpWire::request<HttpWire::string_body> Wire;
            Wire.version(11);
            const HttpWire::verb Verb = HttpWire::string_to_verb(Request.Method);
            if (Verb == HttpWire::verb::unknown) Wire.method_string(Request.Method);
            else Wire.method(Verb);
            Wire.target(Url.Target());
            Wire.set(HttpWire::field::host, Url.Authority());
            for (const auto& [Name, Value] : Request.Headers)
                if (!bCredentialsDropped || !IsHttpCredentialHeader(Name)) Wire.insert(Name, Value);
            if (Request.Content)
            {
                Wire.set(HttpWire::field::content_type, Request.Content->ContentType);
                Wire.body() = Request.Content->Bytes;
            }
            Wire.keep_alive(true);
            Wire.prepare_payload();

            FHttpConnectionPtr Connection;
            std::optional<HttpWire::response_parser<HttpWire::buffer_body>> Parser;
            // A reused connection that the server has closed meanwhile fails
            // before any answer byte: try once more on a new one.
            for (bool bFresh = false;; bFresh = true)
            {
                Connection = co_await Acquire(State, Url, Deadline, bFresh);
                State->Active = Connection.get();
                State->ThrowIfCancelled();
                Parser.emplace();
                Parser->header_limit(HttpHeaderLimit);
                Parser->body_limit(boost::none);
                Connection->Lowest().expires_at(Deadline);
                const HttpErrorCode Error = Connection->Tls
                                                ? co_await WriteAndReadHead(*State, *Connection->Tls, *Connection, Wire, *Parser)
                                                : co_await WriteAndReadHead(*State, *Connection->Plain, *Connection, Wire, *Parser);
                if (!Error) break;
                const bool bRetry = Connection->bReused && !State->bCancelled && IsHttpStaleConnectionError(Error);
                Connection->Close();
                State->Active = nullptr;
                if (!bRetry) Fail(*State, Error, EHttpPhase::Request, Url, Settings);
            }

            const int32_t Status = static_cast<int32_t>(Parser->get().result_int());
            const bool bRedirect = IsRedirect(Status) && Redirects < Settings.MaxRedirects;
            std::optional<FHttpUrl> Next;
            if (bRedirect)
            {
                const auto Location = Parser->get().find(HttpWire::field::location);
                if (Location != Parser->get().end()) Next = Url.Resolve(std::string_view(Location->value().data(), Location->value().size()));
                // Never from TLS down to plain text.
                if (Next && Url.IsHttps() && !Next->IsHttps()) Next.reset();
            }

            FHttpExchangeResult Result;
            Result.Status = Status;
            std::string* Kept = bWhole && !Next ? &Result.Body : nullptr;
            Result.BodyBytes = co_await ReadBody(*State, *Connection, *Parser, Url, Deadline, bWhole, Kept, KeepAtMost,
                                                 &Result.bTruncated);
            Release(*State, std::move(Connection), Url, Parser->keep_alive());
            if (!Next) co_return Result;

            // 303 turns every method into GET, 301 and 302 turn POST into GET
            // (what browsers do); 307 and 308 repeat the request as it was.
            if (Status == 303 ? Request.Method != "HEAD" : (Status != 307 && Status != 308 && Request.Method == "POST"))
            {
                Request.Method = "GET";
                Request.Content.reset();
            }
            if (!Next->SameOrigin(FirstOrigin)) bCredentialsDropped = true;
            Url = std::move(*Next);
        }
    }
};

FHttpClient::FHttpClient(FHttpUrl BaseAddress, FHttpClientOptions Options)
    : Impl(std::make_unique<FImpl>(std::move(BaseAddress), Options))
{
}

FHttpClient::~FHttpClient() = default;

const FHttpUrl& FHttpClient::BaseAddress() const { return Impl->Base; }

const FHttpClientOptions& FHttpClient::Options() const { return Impl->Settings; }

FHttpCounted FHttpClient::Send(const FHttpRequest& Request, std::stop_token Cancel)
{
    const FHttpExchangeResult Result = Impl->Run(Request, std::move(Cancel), false, 0);
    return FHttpCounted{Result.Status, Result.BodyBytes};
}

void FHttpClient::SendAsync(FHttpRequest Request, std::stop_token Cancel, FCountedDone Done)
{
    Impl->Start(std::move(Request), std::move(Cancel), false, 0,
                [Done = std::move(Done)](std::exception_ptr Failure, FHttpExchangeResult Result) {
                    Done(Failure, FHttpCounted{Result.Status, Result.BodyBytes});
                });
}

FHttpWhole FHttpClient::Fetch(const FHttpRequest& Request, std::stop_token Cancel, size_t KeepAtMost)
{
    FHttpExchangeResult Result = Impl->Run(Request, std::move(Cancel), true, KeepAtMost);
    return FHttpWhole{Result.Status, std::move(Result.Body), Result.bTruncated};
}

int64_t FHttpClient::ConnectionsOpened() const { return Impl->Opened.load(std::memory_order_relaxed); }

int64_t FHttpClient::IdleConnections() const { return Impl->IdleCount.load(std::memory_order_relaxed); }

} // namespace vorel
