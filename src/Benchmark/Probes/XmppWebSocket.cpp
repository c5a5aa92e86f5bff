#include "Benchmark/Probes/XmppWebSocket.h"

#include "Benchmark/Probes/HttpUrl.h"
#include "Benchmark/Probes/ProbeIoRun.h"
#include "Benchmark/Probes/ProbeSettings.h"
#include "Core/ErederIzuravi.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <array>
#include <arpa/inet.h>
#include <atomic>
#include <future>
#include <mutex>
#include <thread>

namespace vorel
{

namespace
{
namespace XwsAsio = boost::asio;
namespace XwsBeast = boost::beast;
namespace XwsSocket = boost::beast::websocket;
using XwsTcp = boost::asio::ip::tcp;
using XwsErrorCode = boost::system::error_code;
using XwsStrand = boost::asio::strand<boost::asio::io_context::executor_type>;
using XwsTcpStream = XwsBeast::tcp_stream;
using XwsRole = boost::beast::role_type;
// Asio's TLS stream, whose WebSocket teardown Beast provides: Beast's own
// ssl_stream declares its teardown twice, which clang refuses as ambiguous.
using XwsTlsStream = boost::asio::ssl::stream<XwsTcpStream>;
constexpr auto XwsTuple = boost::asio::as_tuple(boost::asio::use_awaitable);

struct FXwsNothing
{
};

// A completion handler with its type erased, carrying the executor and the
// cancellation slot of the handler it wraps, so the operation under it
// completes where that handler expects and can be cancelled through it.
class FXwsHandler
{
public:
    using executor_type = XwsAsio::any_io_executor;
    using cancellation_slot_type = XwsAsio::cancellation_slot;

    // For an operation that reports bytes (a read or a write).
    template <typename THandler>
    static FXwsHandler ForBytes(THandler&& Handler, const executor_type& Fallback)
    {
        return FXwsHandler(std::make_unique<TBytes<std::decay_t<THandler>>>(std::forward<THandler>(Handler)),
                           Fallback);
    }

    // For an operation that reports only its outcome (a teardown).
    template <typename THandler>
    static FXwsHandler ForOutcome(THandler&& Handler, const executor_type& Fallback)
    {
        return FXwsHandler(std::make_unique<TOutcome<std::decay_t<THandler>>>(std::forward<THandler>(Handler)),
                           Fallback);
    }

    executor_type get_executor() const noexcept { return Executor; }
    cancellation_slot_type get_cancellation_slot() const noexcept { return Slot; }

    void operator()(XwsErrorCode Error, size_t Bytes = 0)
    {
        FHeld* Raw = Held.get();
        Raw->Invoke(std::move(Held), Error, Bytes);
    }

private:
    struct FHeld
    {
        virtual ~FHeld() = default;
        // Frees the held state before the upcall, as a completion must.
        virtual void Invoke(std::unique_ptr<FHeld> Self, XwsErrorCode Error, size_t Bytes) = 0;
        virtual executor_type Executor(const executor_type& Fallback) const = 0;
        virtual cancellation_slot_type Slot() const = 0;
    };

    template <typename THandler>
    struct THeld : FHeld
    {
        explicit THeld(THandler&& From) : Handler(std::move(From)) {}
        explicit THeld(const THandler& From) : Handler(From) {}
        executor_type Executor(const executor_type& Fallback) const override
        {
            return XwsAsio::get_associated_executor(Handler, Fallback);
        }
        cancellation_slot_type Slot() const override { return XwsAsio::get_associated_cancellation_slot(Handler); }
        THandler Handler;
    };

    template <typename THandler>
    struct TBytes final : THeld<THandler>
    {
        using THeld<THandler>::THeld;
        void Invoke(std::unique_ptr<FHeld> Self, XwsErrorCode Error, size_t Bytes) override
        {
            THandler Local(std::move(this->Handler));
            Self.reset();
            std::move(Local)(Error, Bytes);
        }
    };

    template <typename THandler>
    struct TOutcome final : THeld<THandler>
    {
        using THeld<THandler>::THeld;
        void Invoke(std::unique_ptr<FHeld> Self, XwsErrorCode Error, size_t) override
        {
            THandler Local(std::move(this->Handler));
            Self.reset();
            std::move(Local)(Error);
        }
    };

    FXwsHandler(std::unique_ptr<FHeld> From, const executor_type& Fallback)
        : Held(std::move(From)), Executor(Held->Executor(Fallback)), Slot(Held->Slot())
    {
    }

    std::unique_ptr<FHeld> Held;
    executor_type Executor;
    cancellation_slot_type Slot;
};

// At most this many buffers of a sequence go to one read or write: an
// operation that moves "some" bytes may move fewer than were offered.
constexpr size_t XwsMaxBuffers = 8;
template <typename TBuffer>
using TXwsBuffers = std::array<TBuffer, XwsMaxBuffers>;

template <typename TBuffer, typename TSequence>
TXwsBuffers<TBuffer> GatherXwsBuffers(const TSequence& Sequence)
{
    TXwsBuffers<TBuffer> Out{};
    size_t Count = 0;
    for (auto It = XwsAsio::buffer_sequence_begin(Sequence), End = XwsAsio::buffer_sequence_end(Sequence);
         It != End && Count < Out.size(); ++It)
    {
        const TBuffer Each(*It);
        if (Each.size() > 0) Out[Count++] = Each;
    }
    return Out;
}

// The connection under the WebSocket, plain TCP or TLS over it. The
// WebSocket is compiled once, over this interface, instead of once per kind
// of connection.
class FXwsLink
{
public:
    virtual ~FXwsLink() = default;
    virtual void ReadSome(const TXwsBuffers<XwsAsio::mutable_buffer>& Buffers, FXwsHandler Done) = 0;
    virtual void WriteSome(const TXwsBuffers<XwsAsio::const_buffer>& Buffers, FXwsHandler Done) = 0;
    virtual void AsyncTeardown(XwsRole Role, FXwsHandler Done) = 0;
    virtual XwsTcpStream& Tcp() = 0;
    // The TLS layer, null on a plain connection.
    virtual XwsTlsStream* Tls() = 0;
};

template <typename TStream>
class TXwsLinkOver final : public FXwsLink
{
public:
    template <typename... TArgs>
    explicit TXwsLinkOver(TArgs&&... Args) : Stream(std::forward<TArgs>(Args)...)
    {
    }

    void ReadSome(const TXwsBuffers<XwsAsio::mutable_buffer>& Buffers, FXwsHandler Done) override
    {
        Stream.async_read_some(Buffers, std::move(Done));
    }
    void WriteSome(const TXwsBuffers<XwsAsio::const_buffer>& Buffers, FXwsHandler Done) override
    {
        Stream.async_write_some(Buffers, std::move(Done));
    }
    void AsyncTeardown(XwsRole Role, FXwsHandler Done) override
    {
        using XwsSocket::async_teardown;
        async_teardown(Role, Stream, std::move(Done));
    }
    XwsTcpStream& Tcp() override { return XwsBeast::get_lowest_layer(Stream); }
    XwsTlsStream* Tls() override
    {
        if constexpr (std::is_same_v<TStream, XwsTlsStream>) return &Stream;
        else return nullptr;
    }

private:
    TStream Stream;
};

// The WebSocket's next layer: an asynchronous stream over either link.
class FXwsTransport
{
public:
    using executor_type = XwsAsio::any_io_executor;

    FXwsTransport(std::unique_ptr<FXwsLink> From, executor_type On) : LinkPtr(std::move(From)), Executor(std::move(On))
    {
    }

    executor_type get_executor() const noexcept { return Executor; }
    FXwsLink& Link() { return *LinkPtr; }

    template <typename TBuffers, typename THandler>
    void async_read_some(const TBuffers& Buffers, THandler&& Handler)
    {
        LinkPtr->ReadSome(GatherXwsBuffers<XwsAsio::mutable_buffer>(Buffers),
                          FXwsHandler::ForBytes(std::forward<THandler>(Handler), Executor));
    }

    template <typename TBuffers, typename THandler>
    void async_write_some(const TBuffers& Buffers, THandler&& Handler)
    {
        LinkPtr->WriteSome(GatherXwsBuffers<XwsAsio::const_buffer>(Buffers),
                           FXwsHandler::ForBytes(std::forward<THandler>(Handler), Executor));
    }

private:
    std::unique_ptr<FXwsLink> LinkPtr;
    executor_type Executor;
};

// Found by argument-dependent lookup from the WebSocket's asynchronous close.
template <typename THandler>
void async_teardown(XwsRole Role, FXwsTransport& Transport, THandler&& Handler)
{
    Transport.Link().AsyncTeardown(
        Role, FXwsHandler::ForOutcome(std::forward<THandler>(Handler), Transport.get_executor()));
}

void beast_close_socket(FXwsTransport& Transport) { Transport.Link().Tcp().close(); }

using XwsStream = XwsSocket::stream<FXwsTransport>;

bool IsXwsIpLiteral(const std::string& Host)
{
    unsigned char Bytes[16];
    return inet_pton(AF_INET, Host.c_str(), Bytes) == 1 || inet_pton(AF_INET6, Host.c_str(), Bytes) == 1;
}

[[noreturn]] void ThrowXws(const std::string& What, const XwsErrorCode& Error)
{
    throw FWebSocketException(What + ": " + Error.message());
}
} // namespace

size_t XmppMaxMessageBytes()
{
    static const size_t Bytes = static_cast<size_t>(ZIvorevIzozuzo::Options()[ProbeSettings::XmppMaxMessageBytes]);
    return Bytes;
}

class FXmppIo::FImpl
{
public:
    explicit FImpl(int32_t Threads) : Guard(XwsAsio::make_work_guard(Io)), Tls(XwsAsio::ssl::context::tls_client)
    {
        Tls.set_default_verify_paths();
        Tls.set_verify_mode(XwsAsio::ssl::verify_peer);
        SSL_CTX_set_min_proto_version(Tls.native_handle(), TLS1_2_VERSION);
        if (Threads <= 0) Threads = std::clamp(static_cast<int32_t>(std::thread::hardware_concurrency()) / 2, 1, 4);
        try
        {
            for (int32_t I = 0; I < Threads; ++I) Workers.emplace_back([this] { Failures.Run(Io); });
        }
        catch (...)
        {
            // A thread the system would not start: the ones started must end
            // before the context they run goes.
            StopAndJoin();
            throw;
        }
    }

    ~FImpl() { StopAndJoin(); }

    void StopAndJoin()
    {
        Guard.reset();
        Io.stop();
        Workers.clear(); // joins
    }

    XwsAsio::io_context Io;
    XwsAsio::executor_work_guard<XwsAsio::io_context::executor_type> Guard;
    XwsAsio::ssl::context Tls;
    FProbeIoFailure Failures;
    std::vector<std::jthread> Workers;
};

FXmppIo::FXmppIo(int32_t Threads) : ImplPtr(std::make_unique<FImpl>(Threads)) {}
FXmppIo::~FXmppIo() = default;

std::exception_ptr FXmppIo::TakeFailure() { return ImplPtr->Failures.Take(); }

std::shared_ptr<void> FXmppIo::After(std::chrono::milliseconds Delay, std::function<void()> Fire)
{
    auto Timer = std::make_shared<XwsAsio::steady_timer>(XwsAsio::make_strand(ImplPtr->Io), Delay);
    Timer->async_wait([Timer, Fire = std::move(Fire)](const XwsErrorCode& Error) {
        if (!Error) Fire();
    });
    return std::shared_ptr<void>(Timer.get(), [Timer](void*) {
        XwsAsio::post(Timer->get_executor(), [Timer] { Timer->cancel(); });
    });
}

class FXmppWebSocket::FImpl : public std::enable_shared_from_this<FXmppWebSocket::FImpl>
{
public:
    explicit FImpl(FXmppIo::FImpl& Io) : Shared(Io), Strand(XwsAsio::make_strand(Io.Io)), Resolver(Strand) {}

    FXmppIo::FImpl& Shared;
    XwsStrand Strand;
    XwsTcp::resolver Resolver;
    std::unique_ptr<XwsStream> Socket;
    std::vector<std::string> Protocols;
    std::string Selected;
    std::atomic<EState> StateValue{EState::None};
    std::atomic<bool> bDisposed{false};
    size_t MaxMessage = XmppMaxMessageBytes();
    mutable std::mutex ReasonLock;
    std::string Reason; // under ReasonLock
    // On the strand. The stream's read, write and close can wait on one
    // another with no I/O pending: a read that fails the connection holds the
    // read side while it waits to send its close frame, and a close that has
    // sent its own holds the write side while it waits for the read. Closing
    // the socket wakes neither, so an abort also cancels each of them.
    XwsAsio::cancellation_signal ReadCancel;
    XwsAsio::cancellation_signal WriteCancel;
    XwsAsio::cancellation_signal CloseCancel;
    // Set by the abort: a cancelled operation may leave the stream's read or
    // write side held, so nothing starts on it afterwards.
    bool bAbortRan = false;

    std::string FailureReason() const
    {
        std::lock_guard Guard(ReasonLock);
        return Reason;
    }

    XwsBeast::tcp_stream* Lowest()
    {
        return Socket ? &Socket->next_layer().Link().Tcp() : nullptr;
    }

    // On the strand: ends the connection at once; every operation in flight
    // completes with a failure.
    void Abort()
    {
        bAbortRan = true;
        Resolver.cancel();
        if (XwsBeast::tcp_stream* Stream = Lowest())
        {
            XwsErrorCode Ignored;
            Stream->socket().shutdown(XwsTcp::socket::shutdown_both, Ignored);
            Stream->socket().close(Ignored);
        }
        const EState Now = StateValue.load();
        if (Now != EState::Closed) StateValue = EState::Aborted;
        // Last: a cancelled operation may complete at once, on this thread.
        for (XwsAsio::cancellation_signal* Signal : {&ReadCancel, &WriteCancel, &CloseCancel})
            Signal->emit(XwsAsio::cancellation_type::terminal);
    }

    // On the strand, first in every operation on the stream.
    void ThrowIfAborted() const
    {
        if (bAbortRan) throw FWebSocketException("the WebSocket is aborted");
    }

    void PostAbort()
    {
        XwsAsio::post(Strand, [Self = shared_from_this()] { Self->Abort(); });
    }

    void ThrowIfUnusable(bool bForReceive) const
    {
        if (bDisposed) throw FXmppObjectDisposed("the WebSocket is disposed");
        const EState Now = StateValue.load();
        if (Now == EState::None || Now == EState::Connecting)
            throw FXmppInvalidOperation("the WebSocket is not connected");
        if (Now == EState::Open || (bForReceive && Now == EState::CloseSent)) return;
        const std::string Why = FailureReason();
        throw FWebSocketException(Why.empty() ? "the WebSocket is no longer open"
                                              : "the WebSocket is no longer open: " + Why);
    }

    // Runs one operation on the strand and waits for it. A fired token aborts
    // the connection; the operation then ends as cancelled.
    template <typename T, typename TMake>
    T Run(TMake&& Make, std::stop_token Cancel)
    {
        if (Cancel.stop_requested())
        {
            PostAbort();
            throw FOperationCanceled();
        }
        auto Promise = std::make_shared<std::promise<T>>();
        std::future<T> Future = Promise->get_future();
        std::stop_callback OnStop(Cancel, [this] { PostAbort(); });
        XwsAsio::co_spawn(Strand, Make(), [Promise](std::exception_ptr Failure, T Value) {
            if (Failure) Promise->set_exception(Failure);
            else Promise->set_value(std::move(Value));
        });
        try
        {
            return Future.get();
        }
        catch (const FXmppInvalidOperation&)
        {
            throw;
        }
        catch (const std::exception&)
        {
            if (Cancel.stop_requested()) throw FOperationCanceled();
            throw;
        }
    }

    XwsAsio::awaitable<FXwsNothing> OpenOn(std::shared_ptr<FImpl> Self, XwsStream& Stream, FHttpUrl Url)
    {
        auto [ResolveError, Endpoints] = co_await Resolver.async_resolve(Url.Host, std::to_string(Url.Port), XwsTuple);
        if (ResolveError) ThrowXws("could not resolve " + Url.Host, ResolveError);
        if (StateValue == EState::Aborted) throw FOperationCanceled();
        XwsTcpStream& Tcp = Stream.next_layer().Link().Tcp();
        auto [ConnectError, Endpoint] = co_await Tcp.async_connect(Endpoints, XwsTuple);
        if (ConnectError) ThrowXws("could not connect to " + Url.Authority(), ConnectError);
        if (StateValue == EState::Aborted) throw FOperationCanceled();
        XwsErrorCode Ignored;
        Tcp.socket().set_option(XwsTcp::no_delay(true), Ignored);
        if (XwsTlsStream* Tls = Stream.next_layer().Link().Tls())
        {
            SSL* Session = Tls->native_handle();
            if (IsXwsIpLiteral(Url.Host))
            {
                X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(Session), Url.Host.c_str());
            }
            else
            {
                SSL_set_tlsext_host_name(Session, Url.Host.c_str());
                SSL_set_hostflags(Session, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
                SSL_set1_host(Session, Url.Host.c_str());
            }
            auto [TlsError] = co_await Tls->async_handshake(XwsAsio::ssl::stream_base::client, XwsTuple);
            if (TlsError)
            {
                const long Verify = SSL_get_verify_result(Session);
                if (Verify != X509_V_OK)
                    throw FWebSocketException("the TLS handshake with " + Url.Authority() +
                                              " failed: certificate refused: " + X509_verify_cert_error_string(Verify));
                ThrowXws("the TLS handshake with " + Url.Authority() + " failed", TlsError);
            }
        }
        Tcp.expires_never();
        XwsSocket::stream_base::timeout Timeouts{};
        Timeouts.handshake_timeout = XwsSocket::stream_base::none();
        Timeouts.idle_timeout = XwsSocket::stream_base::none();
        Timeouts.keep_alive_pings = false;
        Stream.set_option(Timeouts);
        std::string Offer;
        for (const std::string& Each : Protocols) Offer += (Offer.empty() ? "" : ", ") + Each;
        Stream.set_option(XwsSocket::stream_base::decorator([Offer](XwsSocket::request_type& Request) {
            if (!Offer.empty()) Request.set(XwsBeast::http::field::sec_websocket_protocol, Offer);
        }));
        Stream.auto_fragment(false);
        // Counted over all the fragments of a message: neither one huge
        // frame nor an endless run of small ones grows the buffer past it.
        Stream.read_message_max(MaxMessage);
        XwsSocket::response_type Answer;
        auto [UpgradeError] = co_await Stream.async_handshake(Answer, Url.Authority(), Url.Target(), XwsTuple);
        if (UpgradeError) ThrowXws("the WebSocket upgrade at " + Url.ToString() + " failed", UpgradeError);
        if (StateValue == EState::Aborted) throw FOperationCanceled();
        Selected = std::string(Answer[XwsBeast::http::field::sec_websocket_protocol]);
        StateValue = EState::Open;
        (void)Self;
        co_return FXwsNothing{};
    }

    XwsAsio::awaitable<FXwsNothing> WriteOn(std::shared_ptr<FImpl> Self, XwsStream& Stream, std::string Text)
    {
        ThrowIfAborted();
        Stream.text(true);
        auto [Error, Written] =
            co_await Stream.async_write(XwsAsio::buffer(Text), XwsAsio::bind_cancellation_slot(WriteCancel.slot(), XwsTuple));
        (void)Written;
        if (Error)
        {
            if (StateValue == EState::Open) StateValue = EState::Aborted;
            ThrowXws("the WebSocket send failed", Error);
        }
        (void)Self;
        co_return FXwsNothing{};
    }

    XwsAsio::awaitable<std::optional<std::string>> ReadOn(std::shared_ptr<FImpl> Self, XwsStream& Stream)
    {
        ThrowIfAborted();
        XwsBeast::flat_buffer Buffer;
        auto [Error, Read] = co_await Stream.async_read(Buffer, XwsAsio::bind_cancellation_slot(ReadCancel.slot(), XwsTuple));
        (void)Read;
        (void)Self;
        if (Error == XwsSocket::error::closed)
        {
            // Our close went out first, or the peer's close was just answered.
            StateValue = EState::Closed;
            co_return std::nullopt;
        }
        if (Error == XwsSocket::error::message_too_big)
        {
            // Beast has already sent the close of a too-big message and torn
            // the connection down; later sends and receives say why.
            std::string Why = "the server sent a message over the limit of " + std::to_string(MaxMessage) +
                              " bytes (" + ProbeSettings::XmppMaxMessageBytes.Key() + ")";
            {
                std::lock_guard Guard(ReasonLock);
                Reason = Why;
            }
            StateValue = EState::Aborted;
            Abort();
            throw FWebSocketException("the WebSocket receive failed: " + Why);
        }
        if (Error)
        {
            if (StateValue != EState::Closed) StateValue = EState::Aborted;
            ThrowXws("the WebSocket receive failed", Error);
        }
        std::string Text = XwsBeast::buffers_to_string(Buffer.data());
        if (!Stream.got_text()) Text = XmppRepairUtf8(Text);
        co_return std::optional<std::string>(std::move(Text));
    }

    XwsAsio::awaitable<FXwsNothing> CloseOn(std::shared_ptr<FImpl> Self, XwsStream& Stream, uint16_t Code)
    {
        ThrowIfAborted();
        auto [Error] = co_await Stream.async_close(XwsSocket::close_reason(Code),
                                                   XwsAsio::bind_cancellation_slot(CloseCancel.slot(), XwsTuple));
        (void)Self;
        if (Error && Error != XwsSocket::error::closed)
        {
            if (StateValue != EState::Closed) StateValue = EState::Aborted;
            ThrowXws("the WebSocket close failed", Error);
        }
        StateValue = EState::Closed;
        co_return FXwsNothing{};
    }

};

FXmppWebSocket::FXmppWebSocket(FXmppIo& Io) : Impl(std::make_shared<FImpl>(Io.Impl())) {}

FXmppWebSocket::~FXmppWebSocket() { Dispose(); }

void FXmppWebSocket::AddSubProtocol(std::string Name) { Impl->Protocols.push_back(std::move(Name)); }

void FXmppWebSocket::SetMaxMessageBytes(size_t Bytes) { Impl->MaxMessage = std::max<size_t>(Bytes, 1); }

std::string FXmppWebSocket::FailureReason() const { return Impl->FailureReason(); }

void FXmppWebSocket::Connect(std::string_view Address, std::stop_token Cancel)
{
    if (Impl->bDisposed) throw FXmppObjectDisposed("the WebSocket is disposed");
    EState Expected = EState::None;
    if (!Impl->StateValue.compare_exchange_strong(Expected, EState::Connecting))
        throw FXmppInvalidOperation("the WebSocket was already connected");
    bool bTls = false;
    std::optional<FHttpUrl> Url;
    if (Address.starts_with("wss://")) bTls = true, Url = FHttpUrl::Parse("https://" + std::string(Address.substr(6)));
    else if (Address.starts_with("ws://")) Url = FHttpUrl::Parse("http://" + std::string(Address.substr(5)));
    if (!Url)
    {
        Impl->StateValue = EState::Aborted;
        throw FWebSocketException("not a ws or wss address: " + std::string(Address));
    }
    std::unique_ptr<FXwsLink> Link;
    if (bTls) Link = std::make_unique<TXwsLinkOver<XwsTlsStream>>(Impl->Strand, Impl->Shared.Tls);
    else Link = std::make_unique<TXwsLinkOver<XwsTcpStream>>(Impl->Strand);
    Impl->Socket = std::make_unique<XwsStream>(std::move(Link), XwsAsio::any_io_executor(Impl->Strand));
    std::shared_ptr<FImpl> Self = Impl;
    Impl->Run<FXwsNothing>(
        [&] { return Self->OpenOn(Self, *Self->Socket, *Url); },
        Cancel);
}

void FXmppWebSocket::SendText(std::string_view Text, std::stop_token Cancel)
{
    Impl->ThrowIfUnusable(false);
    std::shared_ptr<FImpl> Self = Impl;
    Impl->Run<FXwsNothing>(
        [&] { return Self->WriteOn(Self, *Self->Socket, std::string(Text)); },
        Cancel);
}

std::optional<std::string> FXmppWebSocket::Receive(std::stop_token Cancel)
{
    Impl->ThrowIfUnusable(true);
    std::shared_ptr<FImpl> Self = Impl;
    return Impl->Run<std::optional<std::string>>(
        [&] { return Self->ReadOn(Self, *Self->Socket); }, Cancel);
}

void FXmppWebSocket::ReceiveAsync(FReceived Done)
{
    try
    {
        Impl->ThrowIfUnusable(true);
    }
    catch (...)
    {
        Done(std::current_exception(), std::nullopt);
        return;
    }
    std::shared_ptr<FImpl> Self = Impl;
    XwsAsio::co_spawn(Impl->Strand, Self->ReadOn(Self, *Self->Socket),
                      [Done = std::move(Done)](std::exception_ptr Failure, std::optional<std::string> Text) {
                          Done(Failure, std::move(Text));
                      });
}

FXmppWebSocket::EState FXmppWebSocket::State() const { return Impl->StateValue.load(); }

void FXmppWebSocket::CloseOutput(uint16_t StatusCode, std::stop_token Cancel)
{
    Impl->ThrowIfUnusable(false);
    Impl->StateValue = EState::CloseSent;
    std::shared_ptr<FImpl> Self = Impl;
    Impl->Run<FXwsNothing>(
        [&] { return Self->CloseOn(Self, *Self->Socket, StatusCode); }, Cancel);
}

void FXmppWebSocket::Dispose()
{
    if (Impl->bDisposed.exchange(true)) return;
    if (Impl->StateValue != EState::Closed) Impl->StateValue = EState::Aborted;
    Impl->PostAbort();
}

std::string FXmppWebSocket::SelectedSubProtocol() const { return Impl->Selected; }

std::string XmppRepairUtf8(std::string_view Bytes)
{
    std::string Out;
    Out.reserve(Bytes.size());
    const auto* Data = reinterpret_cast<const unsigned char*>(Bytes.data());
    const size_t Size = Bytes.size();
    size_t I = 0;
    while (I < Size)
    {
        const unsigned char Lead = Data[I];
        size_t Length = 0;
        uint32_t Low = 0x80, High = 0xBF; // allowed range of the second byte
        if (Lead < 0x80) Length = 1;
        else if (Lead >= 0xC2 && Lead <= 0xDF) Length = 2;
        else if (Lead >= 0xE0 && Lead <= 0xEF)
        {
            Length = 3;
            if (Lead == 0xE0) Low = 0xA0;
            if (Lead == 0xED) High = 0x9F;
        }
        else if (Lead >= 0xF0 && Lead <= 0xF4)
        {
            Length = 4;
            if (Lead == 0xF0) Low = 0x90;
            if (Lead == 0xF4) High = 0x8F;
        }
        if (Length == 0)
        {
            Out += "\xEF\xBF\xBD";
            ++I;
            continue;
        }
        // The longest valid prefix of a broken sequence becomes one U+FFFD.
        size_t Good = 1;
        while (Good < Length && I + Good < Size)
        {
            const unsigned char Next = Data[I + Good];
            const uint32_t Min = Good == 1 ? Low : 0x80, Max = Good == 1 ? High : 0xBF;
            if (Next < Min || Next > Max) break;
            ++Good;
        }
        if (Good == Length) Out.append(Bytes.substr(I, Length));
        else Out += "\xEF\xBF\xBD";
        I += Good;
    }
    return Out;
}

} // namespace vorel
