#pragma once

#include "Benchmark/OperationCanceled.h"
#include "Benchmark/Probes/HttpUrl.h"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace vorel
{

// How a request that got no answer failed. Which kind a caller catches
// decides what it makes of it; every message is fit for the console.
//
// No connection, no TLS session or no well-formed answer head: the request
// never got an answer. Cause() is the lower layer's own text.
class FHttpRequestException : public std::runtime_error
{
public:
    FHttpRequestException(const std::string& Message, std::string Cause)
        : std::runtime_error(Message), CauseText(std::move(Cause))
    {
    }
    const std::string& Cause() const { return CauseText; }

private:
    std::string CauseText;
};

// The answer broke off, stalled or ran over its limits while its body was read.
class FHttpIoException : public std::runtime_error
{
public:
    FHttpIoException(const std::string& Message, std::string Cause)
        : std::runtime_error(Message), CauseText(std::move(Cause))
    {
    }
    const std::string& Cause() const { return CauseText; }

private:
    std::string CauseText;
};

// No answer head within the request time-out, or no whole answer within it
// for a request read whole. A failure that says which limit ran out, never a
// cancellation: only Ctrl+C interrupts a run, and a back end that stalls
// must leave its reason in the report.
class FHttpTimeoutException : public std::runtime_error
{
public:
    explicit FHttpTimeoutException(const std::string& Message) : std::runtime_error(Message) {}
};

// A request body with its own content type.
struct FHttpContent
{
    std::string Bytes;
    std::string ContentType;
    bool operator==(const FHttpContent&) const = default;
};

struct FHttpRequest
{
    std::string Method = "GET";
    // A reference resolved against the client's base address; empty means the
    // base address itself.
    std::string Path;
    std::optional<FHttpContent> Content;
    // Added in this order, after Host. Credential headers (Authorization,
    // X-Vorel-Admin-Key) never follow a redirect to another origin.
    std::vector<std::pair<std::string, std::string>> Headers;
};

// The final answer of a streamed request: its status and its body's size as
// it came over the connection (chunk framing removed, nothing decoded).
struct FHttpCounted
{
    int32_t Status = 0;
    int64_t BodyBytes = 0;
    bool operator==(const FHttpCounted&) const = default;
};

// The final answer of a request read whole: its status and the first bytes of
// its body, at most the limit the caller gave.
struct FHttpWhole
{
    int32_t Status = 0;
    std::string Body;
    bool bTruncated = false;
};

struct FHttpClientOptions
{
    std::chrono::milliseconds ConnectTimeout{10'000};
    // Bounds the wait for the final answer's head of a streamed request, and
    // the whole exchange of a request read whole.
    std::chrono::milliseconds RequestTimeout{30'000};
    // A streamed body must move at least once in this time...
    std::chrono::milliseconds BodyIdleTimeout{30'000};
    // ...and be over within this one, counted from the answer's head, so a
    // stalled or endless body cannot hold a worker for ever. Every limit is a
    // deadline: a body that never stops arriving meets it as surely as one
    // that stalls.
    std::chrono::milliseconds BodyTimeout{300'000};
    // A pooled connection is not reused once it is this old...
    std::chrono::seconds MaxConnectionAge{600};
    // ...or once it has waited this long unused: servers close idle
    // connections on their own, and a closed one costs a retry.
    std::chrono::seconds MaxIdleTime{60};
    int32_t MaxRedirects = 50;
    // Threads that run the client's connections; 0 picks from the processor count.
    int32_t IoThreads = 0;
};

// Pooled HTTP/1.1 client over plain TCP and TLS. Connections are kept alive
// and reused, not limited in number; redirects are followed; answers are
// never decompressed and no cookie is kept or sent. TLS verifies the peer's
// certificate chain against the system's trust store (SSL_CERT_FILE and
// SSL_CERT_DIR are honoured) and the certificate's host name.
//
// Safe for concurrent use: any number of threads may send at once. Send and
// Fetch block their caller until the answer is in (or the call failed); the
// network work runs on the client's own threads, and the coroutine form of
// SendAsync runs on them too. Destroying the client closes every
// connection; no call may be in flight then.
class FHttpClient
{
public:
    explicit FHttpClient(FHttpUrl BaseAddress, FHttpClientOptions Options = {});
    ~FHttpClient();
    FHttpClient(const FHttpClient&) = delete;
    FHttpClient& operator=(const FHttpClient&) = delete;

    const FHttpUrl& BaseAddress() const;
    const FHttpClientOptions& Options() const;

    // Sends the request and reads the final answer's body to its end through
    // one 16384-byte buffer, counting and keeping nothing. Throws
    // FHttpRequestException, FHttpIoException, FHttpTimeoutException, or
    // FOperationCanceled when Cancel fires.
    FHttpCounted Send(const FHttpRequest& Request, std::stop_token Cancel);

    // The same exchange as a coroutine. Awaited from a coroutine that runs on
    // one of the client's threads (Executor), it runs there from start to end
    // on a connection of that thread's pool, with no hand-off between
    // threads; from anywhere else it runs on one of the client's threads and
    // resumes its caller on the caller's own executor.
    boost::asio::awaitable<FHttpCounted> SendAsync(FHttpRequest Request, std::stop_token Cancel);

    // The same exchange with its completion handed to Done on one of the
    // client's threads instead of blocking: exactly one of the two arguments
    // is set. Done must not block.
    using FCountedDone = std::function<void(std::exception_ptr, FHttpCounted)>;
    void SendAsync(FHttpRequest Request, std::stop_token Cancel, FCountedDone Done);

    // Sends the request and keeps at most KeepAtMost bytes of the final
    // answer's body; the request time-out bounds the whole exchange.
    FHttpWhole Fetch(const FHttpRequest& Request, std::stop_token Cancel, size_t KeepAtMost = 1 << 20);

    // The threads that run the client's connections, each with a pool of its
    // own: callers run their coroutines on them to send without a hand-off.
    // Nothing that runs there may block (Send and Fetch would wait on
    // themselves).
    int32_t ThreadCount() const;
    boost::asio::any_io_executor Executor(int32_t Index) const;

    // Connections opened so far and those waiting idle in the pool (tests).
    int64_t ConnectionsOpened() const;
    int64_t IdleConnections() const;

    class FImpl;

private:
    std::unique_ptr<FImpl> Impl;
};

} // namespace vorel
