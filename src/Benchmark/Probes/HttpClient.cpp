#include "Benchmark/Probes/HttpClient.h"

#include "Benchmark/Probes/ProbeIoRun.h"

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
// Plain sockets, with the time limits kept by the worker's sweep (below)
// rather than a timer armed around every read and write.
using HttpPlainStream = boost::asio::ip::tcp::socket;
using HttpTlsStream = boost::beast::ssl_stream<boost::asio::ip::tcp::socket>;
using HttpErrorCode = boost::system::error_code;

// Room for one read of a body beside the largest head a connection's buffer
// holds.
constexpr size_t HttpBodyBufferBytes = 16384;
constexpr uint32_t HttpHeaderLimit = 64 * 1024;
// How often a worker looks for calls past their deadline while any runs: the
// time limits hold to within this.
constexpr std::chrono::milliseconds HttpSweepPeriod{20};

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

// A connection with its read buffer, which keeps the bytes read past the
// last answer. Answers are parsed and their bodies counted straight out of
// it, so it never holds more than a head and one read, however large the
// body: it is made with the connection, not per request.
struct FHttpConnection
{
    std::unique_ptr<HttpPlainStream> Plain;
    std::unique_ptr<HttpTlsStream> Tls;
    HttpBeast::flat_buffer Buffer{HttpHeaderLimit + HttpBodyBufferBytes};
    HttpClock::time_point OpenedAt;
    HttpClock::time_point IdleSince;
    bool bReused = false;

    HttpPlainStream& Lowest() { return Tls ? Tls->next_layer() : *Plain; }
    void Close()
    {
        HttpErrorCode Ignored;
        Lowest().shutdown(HttpTcp::socket::shutdown_both, Ignored);
        Lowest().close(Ignored);
    }
};

using FHttpConnectionPtr = std::unique_ptr<FHttpConnection>;

struct FHttpCallState;

// One thread with its own I/O context and its own pool, so a connection is
// only ever touched from the thread that owns it and needs no lock.
//
// Time limits: each call in flight carries the deadline of the step it is
// in, and while any call runs, the worker sweeps them every HttpSweepPeriod
// and cuts off those past their deadline. One timer per thread instead of one
// per read and write keeps the system calls of a request to its send, its
// receives and the wait for them.
struct FHttpWorker
{
    const void* Owner = nullptr; // the client's FImpl
    HttpAsio::io_context Io{1};
    HttpAsio::executor_work_guard<HttpAsio::io_context::executor_type> Guard{Io.get_executor()};
    std::unordered_map<std::string, std::vector<FHttpConnectionPtr>> Idle;
    std::vector<FHttpCallState*> Calls; // in flight, in no order
    HttpAsio::steady_timer Sweeper{Io};
    bool bSweeping = false;
    std::thread Thread;

    void Enrol(FHttpCallState& Call);
    void Leave(FHttpCallState& Call);
    void Sweep();
};

// The worker whose thread this is, if any: a coroutine that runs there sends
// on that worker's connections without leaving the thread.
thread_local FHttpWorker* GHttpCurrentWorker = nullptr;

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
    // The deadline of the step in progress passed (the sweep cut it off).
    bool bTimedOut = false;
    HttpClock::time_point Deadline = HttpClock::time_point::max();
    size_t Slot = 0; // in Worker->Calls
    FHttpConnection* Active = nullptr;
    HttpTcp::resolver* Resolver = nullptr;
    std::unique_ptr<std::stop_callback<FHttpCancelPoster>> OnStop;

    void ThrowIfCancelled() const
    {
        if (bCancelled) throw FOperationCanceled();
    }

    // Ends whatever the call waits for; the waiting step then fails.
    void CutOff()
    {
        if (Resolver) Resolver->cancel();
        HttpErrorCode Ignored;
        if (Active) Active->Lowest().cancel(Ignored);
    }

    void CancelNow()
    {
        bCancelled = true;
        CutOff();
    }
};

void FHttpCancelPoster::operator()() const
{
    HttpAsio::post(State->Worker->Io, [Keep = State->shared_from_this()] { Keep->CancelNow(); });
}

void FHttpWorker::Enrol(FHttpCallState& Call)
{
    Call.Slot = Calls.size();
    Calls.push_back(&Call);
    if (bSweeping) return;
    bSweeping = true;
    Sweep();
}

void FHttpWorker::Leave(FHttpCallState& Call)
{
    FHttpCallState* Last = Calls.back();
    Calls[Call.Slot] = Last;
    Last->Slot = Call.Slot;
    Calls.pop_back();
}

void FHttpWorker::Sweep()
{
    Sweeper.expires_after(HttpSweepPeriod);
    Sweeper.async_wait([this](const HttpErrorCode& Error) {
        if (Error) return;
        const HttpClock::time_point Now = HttpClock::now();
        // Cut again on every sweep: a step begun after the first cut fails
        // too, so no call outlives its deadline by more than a period.
        for (FHttpCallState* Call : Calls)
            if (Call->Deadline <= Now)
            {
                Call->bTimedOut = true;
                Call->CutOff();
            }
        if (Calls.empty()) bSweeping = false;
        else Sweep();
    });
}

struct FHttpExchangeResult
{
    int32_t Status = 0;
    int64_t BodyBytes = 0;
    std::string Body;
    bool bTruncated = false;
};

// Reads one answer straight from the connection's buffer: its status, the
// Location of a redirect, and its body counted as the HTTP layer delivers it
// (chunk framing removed, nothing decoded), with at most KeepAtMost bytes of
// it kept when asked. No field is stored, so an answer costs no allocation.
class FHttpAnswerParser final : public HttpWire::basic_parser<false>
{
public:
    FHttpAnswerParser(std::string* InKept, size_t InKeepAtMost, bool bInWantLocation)
        : Kept(InKept), KeepAtMost(InKeepAtMost), bWantLocation(bInWantLocation)
    {
        header_limit(HttpHeaderLimit);
        body_limit(boost::none);
        eager(true);
    }

    void Keep(std::string* Into) { Kept = Into; }

    int32_t Status = 0;
    int64_t BodyBytes = 0;
    bool bTruncated = false;
    std::optional<std::string> Location;

private:
    void on_request_impl(HttpWire::verb, boost::beast::string_view, boost::beast::string_view, int, HttpErrorCode&) override {}
    void on_response_impl(int Code, boost::beast::string_view, int, HttpErrorCode&) override { Status = Code; }
    void on_field_impl(HttpWire::field Name, boost::beast::string_view, boost::beast::string_view Value, HttpErrorCode&) override
    {
        if (bWantLocation && Name == HttpWire::field::location) Location.emplace(Value.data(), Value.size());
    }
    void on_header_impl(HttpErrorCode&) override {}
    void on_body_init_impl(const boost::optional<uint64_t>&, HttpErrorCode&) override {}
    size_t on_body_impl(boost::beast::string_view Body, HttpErrorCode&) override
    {
        Count(Body);
        return Body.size();
    }
    void on_chunk_header_impl(uint64_t, boost::beast::string_view, HttpErrorCode&) override {}
    size_t on_chunk_body_impl(uint64_t, boost::beast::string_view Body, HttpErrorCode&) override
    {
        Count(Body);
        return Body.size();
    }
    void on_finish_impl(HttpErrorCode&) override {}

    void Count(boost::beast::string_view Body)
    {
        BodyBytes += static_cast<int64_t>(Body.size());
        if (!Kept) return;
        const size_t Room = KeepAtMost - std::min(KeepAtMost, Kept->size());
        Kept->append(Body.data(), std::min(Room, Body.size()));
        if (Body.size() > Room) bTruncated = true;
    }

    std::string* Kept;
    size_t KeepAtMost;
    bool bWantLocation;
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
        try
        {
            for (auto& Worker : Workers)
            {
                Worker->Owner = this;
                Worker->Thread = std::thread([this, W = Worker.get()] {
                    GHttpCurrentWorker = W;
                    Failures.Run(W->Io);
                });
            }
        }
        catch (...)
        {
            // A thread the system would not start: a started one left joinable
            // would end the process when its worker goes.
            StopAndJoin();
            throw;
        }
    }

    void StopAndJoin()
    {
        for (auto& Worker : Workers)
        {
            Worker->Guard.reset();
            Worker->Io.stop();
        }
        for (auto& Worker : Workers)
            if (Worker->Thread.joinable()) Worker->Thread.join();
    }

    ~FImpl()
    {
        StopAndJoin();
        for (auto& Worker : Workers)
        {
            for (auto& [Key, List] : Worker->Idle)
                for (auto& Connection : List) Connection->Close();
            Worker->Idle.clear();
        }
    }

    using FDone = std::function<void(std::exception_ptr, FHttpExchangeResult)>;

    FHttpWorker& NextWorkerInTurn()
    {
        return *Workers[NextWorker.fetch_add(1, std::memory_order_relaxed) % Workers.size()];
    }

    // This client's worker when the caller runs on its thread, else null.
    FHttpWorker* WorkerHere() const
    {
        return GHttpCurrentWorker && GHttpCurrentWorker->Owner == this ? GHttpCurrentWorker : nullptr;
    }

    // One exchange on Worker, run on its thread from start to end.
    HttpAsio::awaitable<FHttpExchangeResult> ExchangeOn(FHttpWorker& Worker, FHttpRequest Request, std::stop_token Cancel,
                                                        bool bWhole, size_t KeepAtMost)
    {
        if (Cancel.stop_requested()) throw FOperationCanceled();
        auto State = std::make_shared<FHttpCallState>();
        State->Worker = &Worker;
        if (Cancel.stop_possible())
            State->OnStop = std::make_unique<std::stop_callback<FHttpCancelPoster>>(Cancel, FHttpCancelPoster{State.get()});
        Worker.Enrol(*State);
        // Neither cancellation nor the sweep reaches the call once it is
        // over, however it ends.
        struct FCallEnd
        {
            FHttpCallState& State;
            ~FCallEnd()
            {
                State.OnStop.reset();
                State.Worker->Leave(State);
            }
        } CallEnd{*State};
        // Made apart from the co_await: g++ 12 destroys the by-value
        // arguments of a coroutine called inside a co_await expression twice.
        auto Work = Exchange(*State, std::move(Request), bWhole, KeepAtMost);
        co_return co_await std::move(Work);
    }

    void Start(FHttpRequest Request, std::stop_token Cancel, bool bWhole, size_t KeepAtMost, FDone Done)
    {
        FHttpWorker& Worker = NextWorkerInTurn();
        HttpAsio::co_spawn(Worker.Io, ExchangeOn(Worker, std::move(Request), std::move(Cancel), bWhole, KeepAtMost),
                           std::move(Done));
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
    FProbeIoFailure Failures;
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
        const bool bTimeout = State.bTimedOut;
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

    // A pooled connection to the origin that is young enough, or null.
    FHttpConnectionPtr TakePooled(FHttpWorker& Worker, const std::string& Origin)
    {
        auto Found = Worker.Idle.find(Origin);
        while (Found != Worker.Idle.end() && !Found->second.empty())
        {
            FHttpConnectionPtr Connection = std::move(Found->second.back());
            Found->second.pop_back();
            IdleCount.fetch_sub(1, std::memory_order_relaxed);
            const HttpClock::time_point Now = HttpClock::now();
            if (Now - Connection->OpenedAt < Settings.MaxConnectionAge && Now - Connection->IdleSince < Settings.MaxIdleTime)
            {
                Connection->bReused = true;
                return Connection;
            }
            Connection->Close();
        }
        return nullptr;
    }

    HttpAsio::awaitable<FHttpConnectionPtr> Connect(FHttpCallState& State, const FHttpUrl& Url,
                                                    HttpClock::time_point Deadline)
    {
        auto Token = HttpAsio::as_tuple(HttpAsio::use_awaitable);
        FHttpWorker& Worker = *State.Worker;
        State.ThrowIfCancelled();

        // The connect limit covers the look-up, the connection and the TLS
        // handshake together.
        State.Deadline = std::min(Deadline, HttpClock::now() + Settings.ConnectTimeout);
        HttpTcp::resolver Resolver(Worker.Io);
        State.Resolver = &Resolver;
        auto [ResolveError, Endpoints] = co_await Resolver.async_resolve(Url.Host, std::to_string(Url.Port), Token);
        State.Resolver = nullptr;
        if (ResolveError || State.bTimedOut) Fail(State, ResolveError, EHttpPhase::Connect, Url, Settings);
        State.ThrowIfCancelled();

        auto Connection = std::make_unique<FHttpConnection>();
        if (Url.IsHttps()) Connection->Tls = std::make_unique<HttpTlsStream>(Worker.Io, Tls);
        else Connection->Plain = std::make_unique<HttpPlainStream>(Worker.Io);
        HttpPlainStream& Lowest = Connection->Lowest();
        State.Active = Connection.get();
        auto [ConnectError, Endpoint] = co_await HttpAsio::async_connect(Lowest, Endpoints, Token);
        if (ConnectError || State.bTimedOut) Fail(State, ConnectError, EHttpPhase::Connect, Url, Settings);
        State.ThrowIfCancelled();
        Opened.fetch_add(1, std::memory_order_relaxed);
        HttpErrorCode Ignored;
        Lowest.set_option(HttpTcp::no_delay(true), Ignored);
        // A direct send must never hold the worker's thread.
        Lowest.non_blocking(true, Ignored);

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
            auto [HandshakeError] = co_await Connection->Tls->async_handshake(HttpAsio::ssl::stream_base::client, Token);
            if (HandshakeError || State.bTimedOut)
            {
                const long Verify = SSL_get_verify_result(Session);
                if (Verify != X509_V_OK && !State.bCancelled && !State.bTimedOut)
                    throw FHttpRequestException("the TLS handshake with " + Url.Authority() + " failed",
                                                std::string("certificate refused: ") +
                                                    X509_verify_cert_error_string(Verify));
                Fail(State, HandshakeError, EHttpPhase::Handshake, Url, Settings);
            }
        }
        Connection->OpenedAt = HttpClock::now();
        co_return Connection;
    }

    // The request as it goes on the wire: its head and its body in one text,
    // so that it leaves in one send.
    static std::string WireRequest(const FHttpRequest& Request, const FHttpUrl& Url, bool bCredentialsDropped)
    {
        const std::string Target = Url.Target();
        const std::string Authority = Url.Authority();
        size_t Size = Request.Method.size() + Target.size() + Authority.size() + 64 +
                      (Request.Content ? Request.Content->Bytes.size() + Request.Content->ContentType.size() : 0);
        for (const auto& [Name, Value] : Request.Headers) Size += Name.size() + Value.size() + 4;
        std::string Text;
        Text.reserve(Size);
        Text.append(Request.Method).append(" ").append(Target.empty() ? "/" : Target).append(" HTTP/1.1\r\nHost: ");
        Text.append(Authority).append("\r\n");
        for (const auto& [Name, Value] : Request.Headers)
            if (!bCredentialsDropped || !IsHttpCredentialHeader(Name)) Text.append(Name).append(": ").append(Value).append("\r\n");
        if (Request.Content)
        {
            Text.append("Content-Type: ").append(Request.Content->ContentType).append("\r\nContent-Length: ");
            Text.append(std::to_string(Request.Content->Bytes.size())).append("\r\n\r\n").append(Request.Content->Bytes);
        }
        else if (Request.Method == "GET" || Request.Method == "HEAD")
            Text.append("\r\n");
        else
            Text.append("Content-Length: 0\r\n\r\n");
        return Text;
    }

    // Sends the whole request. On a plain connection it goes straight out
    // when the socket takes it at once, as a request this small does, and
    // only what is left waits for the socket.
    static HttpAsio::awaitable<HttpErrorCode> WriteRequest(FHttpConnection& Connection, const std::string& Text)
    {
        auto Token = HttpAsio::as_tuple(HttpAsio::use_awaitable);
        if (Connection.Tls)
        {
            auto [Error, Written] = co_await HttpAsio::async_write(*Connection.Tls, HttpAsio::buffer(Text), Token);
            co_return Error;
        }
        HttpErrorCode Error;
        const size_t Sent = Connection.Plain->send(HttpAsio::buffer(Text), 0, Error);
        if (Error == HttpAsio::error::would_block || Error == HttpAsio::error::try_again || (!Error && Sent < Text.size()))
        {
            auto [Later, Written] = co_await HttpAsio::async_write(
                *Connection.Plain, HttpAsio::buffer(Text.data() + (Error ? 0 : Sent), Text.size() - (Error ? 0 : Sent)), Token);
            co_return Later;
        }
        co_return Error;
    }

    // Reads what the connection has into the parser. (Kept out of a
    // conditional expression: g++ 12 miscompiles a co_await in one.)
    static HttpAsio::awaitable<HttpErrorCode> ReadSome(FHttpConnection& Connection, FHttpAnswerParser& Parser)
    {
        auto Token = HttpAsio::as_tuple(HttpAsio::use_awaitable);
        if (Connection.Tls)
        {
            auto [Error, Read] = co_await HttpWire::async_read_some(*Connection.Tls, Connection.Buffer, Parser, Token);
            co_return Error;
        }
        auto [Error, Read] = co_await HttpWire::async_read_some(*Connection.Plain, Connection.Buffer, Parser, Token);
        co_return Error;
    }

    // Reads the answer's body to its end; the parser counts it, and keeps
    // what it was asked to keep.
    HttpAsio::awaitable<void> ReadBody(FHttpCallState& State, FHttpConnection& Connection, FHttpAnswerParser& Parser,
                                       const FHttpUrl& Url, HttpClock::time_point RequestDeadline, bool bWhole)
    {
        // A whole answer lives within the request time-out; a streamed body
        // gets its own limit, counted from the answer's head.
        const HttpClock::time_point BodyDeadline = bWhole ? RequestDeadline : HttpClock::now() + Settings.BodyTimeout;
        while (!Parser.is_done())
        {
            State.ThrowIfCancelled();
            // The clock is read here and not left to the sweep alone: a body
            // that never stops arriving must meet its deadline as surely as
            // one that stalls.
            const HttpClock::time_point Now = HttpClock::now();
            if (Now >= BodyDeadline) FailBodyDeadline(State, bWhole, Url, Settings);
            State.Deadline = std::min(BodyDeadline, Now + Settings.BodyIdleTimeout);
            const HttpErrorCode Error = co_await ReadSome(Connection, Parser);
            if (State.bTimedOut && HttpClock::now() >= BodyDeadline) FailBodyDeadline(State, bWhole, Url, Settings);
            if (Error || State.bTimedOut) Fail(State, Error, EHttpPhase::Body, Url, Settings);
        }
    }

    void Release(FHttpCallState& State, FHttpConnectionPtr Connection, const std::string& Origin, bool bKeepAlive)
    {
        State.Active = nullptr;
        if (bKeepAlive && HttpClock::now() - Connection->OpenedAt < Settings.MaxConnectionAge)
        {
            Connection->IdleSince = HttpClock::now();
            State.Worker->Idle[Origin].push_back(std::move(Connection));
            IdleCount.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        Connection->Close();
    }

    static bool IsRedirect(int32_t Status) { return Status == 301 || Status == 302 || Status == 303 || Status == 307 || Status == 308; }

    HttpAsio::awaitable<FHttpExchangeResult> Exchange(FHttpCallState& State, FHttpRequest Request,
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
        } ActiveReset{State};
        const FHttpUrl FirstOrigin = Url;
        const HttpClock::time_point Deadline = HttpClock::now() + Settings.RequestTimeout;
        bool bCredentialsDropped = false;
        FHttpExchangeResult Result;

        for (int32_t Redirects = 0;; ++Redirects)
        {
            const std::string Text = WireRequest(Request, Url, bCredentialsDropped);
            const std::string Origin = OriginKey(Url);
            const bool bFollow = Redirects < Settings.MaxRedirects;

            FHttpConnectionPtr Connection;
            std::optional<FHttpAnswerParser> Parser;
            // A reused connection that the server has closed meanwhile fails
            // before any answer byte: try once more on a new one.
            for (bool bFresh = false;; bFresh = true)
            {
                Connection = bFresh ? nullptr : TakePooled(*State.Worker, Origin);
                if (!Connection)
                {
                    auto Opening = Connect(State, Url, Deadline);
                    Connection = co_await std::move(Opening);
                }
                State.Active = Connection.get();
                State.ThrowIfCancelled();
                Parser.emplace(bWhole ? &Result.Body : nullptr, KeepAtMost, bFollow);
                State.Deadline = Deadline;
                HttpErrorCode Error = co_await WriteRequest(*Connection, Text);
                State.ThrowIfCancelled();
                // The answer's head, within the request's deadline.
                while (!Error && !State.bTimedOut && !Parser->is_header_done())
                    Error = co_await ReadSome(*Connection, *Parser);
                if (!Error && !State.bTimedOut) break;
                const bool bRetry = Connection->bReused && !State.bCancelled && !State.bTimedOut && !Parser->got_some() &&
                                    IsHttpStaleConnectionError(Error);
                Connection->Close();
                State.Active = nullptr;
                if (!bRetry) Fail(State, Error, EHttpPhase::Request, Url, Settings);
                Result.Body.clear();
            }

            const int32_t Status = Parser->Status;
            std::optional<FHttpUrl> Next;
            if (bFollow && IsRedirect(Status) && Parser->Location)
            {
                Next = Url.Resolve(*Parser->Location);
                // Never from TLS down to plain text.
                if (Next && Url.IsHttps() && !Next->IsHttps()) Next.reset();
            }
            // A redirect's own body is counted, never kept.
            if (Next) Parser->Keep(nullptr);
            co_await ReadBody(State, *Connection, *Parser, Url, Deadline, bWhole);
            Result.Status = Status;
            Result.BodyBytes = Parser->BodyBytes;
            Result.bTruncated = Parser->bTruncated;
            Release(State, std::move(Connection), Origin, Parser->keep_alive());
            if (!Next) co_return Result;
            Result.Body.clear();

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
    if (const std::exception_ptr Escaped = Impl->Failures.Take()) std::rethrow_exception(Escaped);
    const FHttpExchangeResult Result = Impl->Run(Request, std::move(Cancel), false, 0);
    return FHttpCounted{Result.Status, Result.BodyBytes};
}

boost::asio::awaitable<FHttpCounted> FHttpClient::SendAsync(FHttpRequest Request, std::stop_token Cancel)
{
    // Each coroutine is made apart from its co_await (see ExchangeOn).
    FHttpExchangeResult Result;
    if (FHttpWorker* Here = Impl->WorkerHere())
    {
        auto Work = Impl->ExchangeOn(*Here, std::move(Request), std::move(Cancel), false, 0);
        Result = co_await std::move(Work);
    }
    else
    {
        FHttpWorker& Worker = Impl->NextWorkerInTurn();
        auto Work = HttpAsio::co_spawn(Worker.Io, Impl->ExchangeOn(Worker, std::move(Request), std::move(Cancel), false, 0),
                                       HttpAsio::use_awaitable);
        Result = co_await std::move(Work);
    }
    co_return FHttpCounted{Result.Status, Result.BodyBytes};
}

int32_t FHttpClient::ThreadCount() const { return static_cast<int32_t>(Impl->Workers.size()); }

boost::asio::any_io_executor FHttpClient::Executor(int32_t Index) const
{
    return Impl->Workers[static_cast<size_t>(Index) % Impl->Workers.size()]->Io.get_executor();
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
    if (const std::exception_ptr Escaped = Impl->Failures.Take()) std::rethrow_exception(Escaped);
    FHttpExchangeResult Result = Impl->Run(Request, std::move(Cancel), true, KeepAtMost);
    return FHttpWhole{Result.Status, std::move(Result.Body), Result.bTruncated};
}

int64_t FHttpClient::ConnectionsOpened() const { return Impl->Opened.load(std::memory_order_relaxed); }

int64_t FHttpClient::IdleConnections() const { return Impl->IdleCount.load(std::memory_order_relaxed); }

} // namespace vorel
