#pragma once

#include "Benchmark/OperationCanceled.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace vorel
{

// The WebSocket client's own failure: no connection, a refused upgrade, a TLS
// failure, a connection lost or a peer that broke the protocol.
class FWebSocketException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// An operation that cannot go on in the connection's present state (a send on
// a socket that was never connected, a stream the server ended).
class FXmppInvalidOperation : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// An operation on a socket or lock that is already disposed. A handler of
// invalid-operation failures takes these too.
class FXmppObjectDisposed : public FXmppInvalidOperation
{
public:
    using FXmppInvalidOperation::FXmppInvalidOperation;
};

// A wait that ran out (a ping without an answer).
class FXmppTimeout : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The threads and TLS settings that XMPP connections share. Connections made
// on it wait for the network without holding a thread, so thousands of idle
// ones cost only their pending reads. It must outlive every socket made on it.
class FXmppIo
{
public:
    // 0 threads picks from the processor count.
    explicit FXmppIo(int32_t Threads = 0);
    ~FXmppIo();
    FXmppIo(const FXmppIo&) = delete;
    FXmppIo& operator=(const FXmppIo&) = delete;

    // Calls Fire on an I/O thread once Delay has passed, unless the handle
    // is dropped first. Fire must not block.
    std::shared_ptr<void> After(std::chrono::milliseconds Delay, std::function<void()> Fire);

    // A failure that escaped a handler on an I/O thread (which runs on), once;
    // null when none did since the last call.
    std::exception_ptr TakeFailure();

    class FImpl;
    FImpl& Impl() { return *ImplPtr; }

private:
    std::unique_ptr<FImpl> ImplPtr;
};

// The longest message the server may send one connection: a stanza or a
// framing element, or all the fragments of one. The stanzas the load test
// expects are well under a few KiB; the default leaves room for servers that
// send large features or rosters and still bounds what a hostile one costs.
// The setting XMPP_MAX_MESSAGE_BYTES (ProbeSettings.h: 1 MiB unless set, read
// once per process; a value below 1 keeps the default) moves it.
size_t XmppMaxMessageBytes();

// One WebSocket client connection ("ws" or "wss"), RFC 6455. One send and one
// receive may be in flight at once; ping frames are answered by it. A
// cancelled connect, send or receive aborts the connection. TLS verifies the
// peer against the system's trust store (SSL_CERT_FILE / SSL_CERT_DIR) and its
// host name.
class FXmppWebSocket
{
public:
    enum class EState : uint8_t
    {
        None,
        Connecting,
        Open,
        CloseSent,
        CloseReceived,
        Closed,
        Aborted,
    };

    explicit FXmppWebSocket(FXmppIo& Io);
    ~FXmppWebSocket(); // disposes
    FXmppWebSocket(const FXmppWebSocket&) = delete;
    FXmppWebSocket& operator=(const FXmppWebSocket&) = delete;

    // Subprotocols offered by the opening handshake, in this order.
    void AddSubProtocol(std::string Name);

    // Caps one received message (XmppMaxMessageBytes() unless set before
    // Connect). A longer one, however it is framed, fails the connection and
    // its receive with FWebSocketException naming the limit.
    void SetMaxMessageBytes(size_t Bytes);

    // Opens the connection to an absolute "ws://" or "wss://" address. Throws
    // FWebSocketException, FOperationCanceled, or FXmppInvalidOperation when
    // the socket was already used.
    void Connect(std::string_view Address, std::stop_token Cancel);

    // One whole text message with its end-of-message flag.
    void SendText(std::string_view Text, std::stop_token Cancel);

    // The next whole message as text (binary ones decoded as UTF-8 with
    // U+FFFD for bad bytes); nullopt for the peer's close message.
    std::optional<std::string> Receive(std::stop_token Cancel);

    // The same without blocking: Done runs on one of the I/O threads with
    // either a failure or the result, and must not block.
    using FReceived = std::function<void(std::exception_ptr, std::optional<std::string>)>;
    void ReceiveAsync(FReceived Done);

    EState State() const;
    bool IsOpen() const { return State() == EState::Open; }

    // Sends the close message with its status code and no reason. Returns
    // once the closing handshake is over, the connection failed or Cancel
    // fired (which abandons it).
    void CloseOutput(uint16_t StatusCode, std::stop_token Cancel);

    // Aborts the connection and frees it; a receive still waiting fails.
    // Safe to repeat.
    void Dispose();

    // The subprotocol the server selected, empty when none (tests).
    std::string SelectedSubProtocol() const;

    // Why the server's side broke the connection, when it did so by sending
    // more than the connection accepts; empty otherwise.
    std::string FailureReason() const;

    class FImpl;

private:
    std::shared_ptr<FImpl> Impl;
};

// Bytes as UTF-8 text: every ill-formed sequence becomes U+FFFD.
std::string XmppRepairUtf8(std::string_view Bytes);

} // namespace vorel
