#pragma once

#include "Benchmark/OperationCanceled.h"
#include "Benchmark/Probes/BenchAccounts.h"
#include "Benchmark/Probes/XmppWebSocket.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vorel
{

// The smallest XMPP client that signs one benchmark account in over a
// WebSocket (the framing of RFC 7395: one element per text message), keeps
// the connection open and measures how long the service takes to answer an
// XMPP ping. It has no roster and no reconnection; after signing in it only
// looks for the answers to its own pings and drops everything else.
//
// Calls block their caller; the network work runs on the FXmppIo's threads.
// The read loop holds no thread, only one pending receive. Order of calls:
// Connect once; Ping as often as wanted, also from several threads at once;
// Dispose exactly once at the end, also when Connect failed (the destructor
// disposes too).
//
// Failures: FWebSocketException (the WebSocket's own), FOperationCanceled,
// FXmppInvalidOperation (the server closed the socket or ended the stream
// during the handshake, refused the sign-in, the bind or the session, or a
// send on a socket never connected), FXmppObjectDisposed, FXmppTimeout (a
// ping without an answer). Nothing here logs.
// The client's time limits, shorter in tests.
struct FXmppClientLimits
{
    std::chrono::milliseconds Connect{15'000};
    std::chrono::milliseconds Ping{10'000};
    std::chrono::milliseconds Close{5'000};
    std::chrono::milliseconds Reader{2'000};
    // The longest message the server may send (FXmppWebSocket::SetMaxMessageBytes).
    size_t MaxMessageBytes = XmppMaxMessageBytes();
};

// A handshake that ran out of its time limit: a cancellation that says so.
class FXmppHandshakeTimeLimit : public FOperationCanceled
{
public:
    explicit FXmppHandshakeTimeLimit(const std::string& Message) : FOperationCanceled(Message) {}
};

class XmppClient
{
public:
    // The XMPP domain that both stream openings name.
    static constexpr std::string_view DefaultDomain = "vorel";

    using Limits = FXmppClientLimits;

    explicit XmppClient(FXmppIo& Io, std::string Domain = std::string(DefaultDomain), Limits Bounds = Limits());
    ~XmppClient();
    XmppClient(const XmppClient&) = delete;
    XmppClient& operator=(const XmppClient&) = delete;

    // Opens the WebSocket (subprotocol "xmpp") and runs the stream handshake:
    // open, SASL PLAIN, restart, bind, session, presence; then starts the
    // read loop. The whole exchange has 15 s; running out of it throws
    // FXmppHandshakeTimeLimit.
    void Connect(std::string_view Address, const BenchAccounts::Account& Account, std::stop_token Cancel);

    // Milliseconds from just before the ping is sent until its answer was read.
    double Ping(std::stop_token Cancel);

    // Ends the stream and the WebSocket politely when it is still open, waits
    // briefly for the read loop and frees the socket. Does not fail on
    // network errors; safe to repeat.
    void Dispose();

    // Sends one text as one WebSocket text message, one sender at a time.
    void Send(std::string_view Text, std::stop_token Cancel);

    // The wire texts, exposed for the tests.
    std::string StreamOpen() const;
    static std::string Authentication(std::string_view AccountId, std::string_view Token);
    static std::string BindRequest(std::string_view Guid);
    static std::string_view SessionRequest();
    static std::string_view Presence();
    static std::string PingRequest(std::string_view Id);
    static std::string_view StreamClose();
    // The first ping id that a message carries (id="bench-..." or
    // id='bench-...'), or nullopt.
    static std::optional<std::string_view> PingIdOf(std::string_view Message);

    int32_t PingCount() const { return PingCounter.load(); }
    size_t PendingPingCount() const;
    bool HasBackgroundReader() const { return bReaderStarted; }
    bool ReaderEnded() const;
    FXmppWebSocket::EState SocketState() const { return Socket.State(); }

private:
    // One-shot signal that a ping's answer was read.
    struct FPingSignal
    {
        std::mutex Mutex;
        std::condition_variable_any Changed;
        bool bSet = false;
        void Set();
    };

    void RunHandshake(std::string_view Address, const BenchAccounts::Account& Account, std::stop_token Token);
    std::optional<std::string> Receive(std::stop_token Cancel);
    // Reads messages until one contains Marker and returns it. A message that
    // begins with Refusal (when given) ends the wait as a refusal.
    std::string Expect(std::string_view Marker, std::stop_token Cancel, std::string_view Refusal = {});
    void ReadLoop();
    void OnReceived(std::exception_ptr Failure, std::optional<std::string> Text);
    void EndReader();
    void WaitForSendLock(std::stop_token Cancel);
    void ReleaseSendLock();

    FXmppIo& Io;
    FXmppWebSocket Socket;
    std::string DomainName;
    Limits Bounds;

    mutable std::mutex PendingMutex;
    std::unordered_map<std::string, std::shared_ptr<FPingSignal>> PendingPings;

    std::atomic<bool> bReaderStarted{false};
    mutable std::mutex ReaderMutex;
    std::condition_variable ReaderChanged;
    bool bReaderEnded = false;

    std::mutex SendMutex;
    std::condition_variable_any SendChanged;
    bool bSendHeld = false;
    bool bSendDisposed = false;

    std::atomic<int32_t> PingCounter{0};
};

} // namespace vorel
