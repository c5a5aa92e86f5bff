#include "Benchmark/Probes/XmppClient.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace vorel
{

namespace
{
constexpr std::string_view XmppFraming = "urn:ietf:params:xml:ns:xmpp-framing";
constexpr std::string_view XmppBindId = "_xmpp_bind1";
constexpr std::string_view XmppSessionId = "_xmpp_session1";

std::string XmppBase64(std::string_view Bytes)
{
    std::string Out(4 * ((Bytes.size() + 2) / 3), '\0');
    const int Written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(Out.data()),
                                        reinterpret_cast<const unsigned char*>(Bytes.data()), static_cast<int>(Bytes.size()));
    Out.resize(static_cast<size_t>(Written));
    return Out;
}

// A random (version 4) UUID as 32 lower-case hexadecimal digits.
std::string XmppNewGuid()
{
    unsigned char Bytes[16];
    if (RAND_bytes(Bytes, sizeof(Bytes)) != 1) throw std::runtime_error("no random bytes for a resource name");
    Bytes[6] = static_cast<unsigned char>((Bytes[6] & 0x0F) | 0x40);
    Bytes[8] = static_cast<unsigned char>((Bytes[8] & 0x3F) | 0x80);
    static constexpr char Digits[] = "0123456789abcdef";
    std::string Out;
    for (unsigned char Byte : Bytes)
    {
        Out += Digits[Byte >> 4];
        Out += Digits[Byte & 0x0F];
    }
    return Out;
}

// An iq answer of type error, whichever quotes the server writes.
bool IsXmppErrorAnswer(std::string_view Message)
{
    return Message.find("type=\"error\"") != std::string_view::npos || Message.find("type='error'") != std::string_view::npos;
}

std::string XmppSecondsText(std::chrono::milliseconds Limit)
{
    if (Limit.count() % 1000 == 0) return std::to_string(Limit.count() / 1000) + " s";
    return std::to_string(Limit.count()) + " ms";
}

// Releases the send lock however a send ends.
struct FXmppSendRelease
{
    std::function<void()> Release;
    ~FXmppSendRelease() { Release(); }
};
} // namespace

void XmppClient::FPingSignal::Set()
{
    std::lock_guard Lock(Mutex);
    bSet = true;
    Changed.notify_all();
}

XmppClient::XmppClient(FXmppIo& InIo, std::string Domain, Limits InBounds)
    : Io(InIo), Socket(InIo), DomainName(std::move(Domain)), Bounds(InBounds)
{
    PendingPings.reserve(31);
}

XmppClient::~XmppClient()
{
    // The socket is freed however the closing exchange ends; a failure of it
    // has no one to go to here.
    try
    {
        Dispose();
    }
    catch (...)
    {
    }
}

std::string XmppClient::StreamOpen() const
{
    return "<open xmlns=\"" + std::string(XmppFraming) + "\" to=\"" + DomainName + "\" version=\"1.0\"/>";
}

std::string XmppClient::Authentication(std::string_view AccountId, std::string_view Token)
{
    std::string Plain;
    Plain += '\0';
    Plain += AccountId;
    Plain += '\0';
    Plain += Token;
    return "<auth xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\" mechanism=\"PLAIN\">" + XmppBase64(Plain) + "</auth>";
}

// Stanzas name their content namespace themselves: over a WebSocket no stream
// header supplies it, and standard servers (prosody among them) refuse an
// unqualified bind request.
std::string XmppClient::BindRequest(std::string_view Guid)
{
    return "<iq id=\"_xmpp_bind1\" type=\"set\" xmlns=\"jabber:client\"><bind xmlns=\"urn:ietf:params:xml:ns:xmpp-bind\"><resource>V2:Kelvoran:WIN::" +
           std::string(Guid) + "</resource></bind></iq>";
}

std::string_view XmppClient::SessionRequest()
{
    return "<iq id=\"_xmpp_session1\" type=\"set\" xmlns=\"jabber:client\"><session xmlns=\"urn:ietf:params:xml:ns:xmpp-session\"/></iq>";
}

std::string_view XmppClient::Presence()
{
    return "<presence xmlns=\"jabber:client\"><status>{\"Status\":\"\",\"bIsPlaying\":false,\"bIsJoinable\":false,\"bHasVoiceSupport\":false,"
           "\"SessionId\":\"\",\"Properties\":{}}</status></presence>";
}

std::string XmppClient::PingRequest(std::string_view Id)
{
    return "<iq id=\"" + std::string(Id) + "\" type=\"get\" xmlns=\"jabber:client\"><ping xmlns=\"urn:xmpp:ping\"/></iq>";
}

std::string_view XmppClient::StreamClose() { return "<close xmlns=\"urn:ietf:params:xml:ns:xmpp-framing\"/>"; }

std::optional<std::string_view> XmppClient::PingIdOf(std::string_view Message)
{
    // Servers write attributes in either quote; prosody uses single ones.
    const size_t Double = Message.find("id=\"bench-");
    const size_t Single = Message.find("id='bench-");
    const size_t At = std::min(Double, Single);
    if (At == std::string_view::npos) return std::nullopt;
    const char Quote = Message[At + 3];
    const size_t Begin = At + 4;
    const size_t End = Message.find(Quote, Begin);
    if (End == std::string_view::npos) return std::nullopt;
    return Message.substr(Begin, End - Begin);
}

size_t XmppClient::PendingPingCount() const
{
    std::lock_guard Lock(PendingMutex);
    return PendingPings.size();
}

bool XmppClient::ReaderEnded() const
{
    std::lock_guard Lock(ReaderMutex);
    return bReaderEnded;
}

void XmppClient::WaitForSendLock(std::stop_token Cancel)
{
    std::unique_lock Lock(SendMutex);
    if (Cancel.stop_requested()) throw FOperationCanceled();
    if (!SendChanged.wait(Lock, Cancel, [this] { return !bSendHeld || bSendDisposed; })) throw FOperationCanceled();
    if (bSendDisposed) throw FXmppObjectDisposed("the send lock is disposed");
    bSendHeld = true;
}

void XmppClient::ReleaseSendLock()
{
    std::lock_guard Lock(SendMutex);
    bSendHeld = false;
    SendChanged.notify_one();
}

void XmppClient::Send(std::string_view Text, std::stop_token Cancel)
{
    WaitForSendLock(Cancel);
    FXmppSendRelease Release{[this] { ReleaseSendLock(); }};
    Socket.SendText(Text, Cancel);
}

std::optional<std::string> XmppClient::Receive(std::stop_token Cancel) { return Socket.Receive(Cancel); }

std::string XmppClient::Expect(std::string_view Marker, std::stop_token Cancel, std::string_view Refusal)
{
    while (true)
    {
        std::optional<std::string> Text = Receive(Cancel);
        if (!Text) throw FXmppInvalidOperation("the server closed the socket waiting for '" + std::string(Marker) + "'");
        if (Text->find(Marker) != std::string::npos) return std::move(*Text);
        // A refusal ends the wait at once instead of running into the deadline.
        if (!Refusal.empty() && Text->starts_with(Refusal))
            throw FXmppInvalidOperation("the server refused the sign-in waiting for '" + std::string(Marker) + "'");
        if (Text->starts_with("<close"))
            throw FXmppInvalidOperation("the server ended the stream waiting for '" + std::string(Marker) +
                                        "' (see its log)");
    }
}

void XmppClient::Connect(std::string_view Address, const BenchAccounts::Account& Account, std::stop_token Cancel)
{
    // One deadline for the whole exchange, the WebSocket opening included.
    std::stop_source Handshake;
    std::stop_callback Linked(Cancel, [Handshake]() mutable { Handshake.request_stop(); });
    const std::shared_ptr<void> Deadline = Io.After(Bounds.Connect, [Handshake]() mutable { Handshake.request_stop(); });
    const std::stop_token Token = Handshake.get_token();
    if (Token.stop_requested()) throw FOperationCanceled();

    try
    {
        RunHandshake(Address, Account, Token);
    }
    catch (const FOperationCanceled&)
    {
        // The deadline, not the caller, ended it: say so in the failure.
        if (!Cancel.stop_requested())
            throw FXmppHandshakeTimeLimit("no XMPP handshake within " + XmppSecondsText(Bounds.Connect));
        throw;
    }
}

void XmppClient::RunHandshake(std::string_view Address, const BenchAccounts::Account& Account, std::stop_token Token)
{
    Socket.AddSubProtocol("xmpp");
    Socket.SetMaxMessageBytes(Bounds.MaxMessageBytes);
    Socket.Connect(Address, Token);
    const std::string Open = StreamOpen();
    Send(Open, Token);
    Expect("mechanisms", Token);
    Send(Authentication(Account.AccountId, Account.Token), Token);
    Expect("success", Token, "<failure");
    Send(Open, Token);
    Expect("bind", Token);
    Send(BindRequest(XmppNewGuid()), Token);
    if (IsXmppErrorAnswer(Expect(XmppBindId, Token)))
        throw FXmppInvalidOperation("the server refused the resource binding ('" + std::string(XmppBindId) + "')");
    Send(SessionRequest(), Token);
    if (IsXmppErrorAnswer(Expect(XmppSessionId, Token)))
        throw FXmppInvalidOperation("the server refused the session ('" + std::string(XmppSessionId) + "')");
    Send(Presence(), Token);
    bReaderStarted = true;
    ReadLoop();
}

void XmppClient::ReadLoop()
{
    if (!Socket.IsOpen()) return EndReader();
    Socket.ReceiveAsync([this](std::exception_ptr Failure, std::optional<std::string> Text) {
        OnReceived(Failure, std::move(Text));
    });
}

void XmppClient::OnReceived(std::exception_ptr Failure, std::optional<std::string> Text)
{
    // Every failure ends the loop quietly: a lost, broken, aborted or
    // disposed socket is the ordinary end of a connection.
    if (Failure || !Text) return EndReader();
    if (const std::optional<std::string_view> Id = PingIdOf(*Text))
    {
        std::shared_ptr<FPingSignal> Signal;
        {
            std::lock_guard Lock(PendingMutex);
            if (const auto Found = PendingPings.find(std::string(*Id)); Found != PendingPings.end())
            {
                Signal = std::move(Found->second);
                PendingPings.erase(Found);
            }
        }
        if (Signal) Signal->Set();
    }
    ReadLoop();
}

void XmppClient::EndReader()
{
    // Last touch of the client on this path: Dispose may free it right after.
    std::lock_guard Lock(ReaderMutex);
    bReaderEnded = true;
    ReaderChanged.notify_all();
}

double XmppClient::Ping(std::stop_token Cancel)
{
    const int32_t Number = PingCounter.fetch_add(1) + 1;
    const std::string Id = "bench-" + std::to_string(Number);
    auto Signal = std::make_shared<FPingSignal>();
    {
        std::lock_guard Lock(PendingMutex);
        PendingPings.insert_or_assign(Id, Signal);
    }
    const auto Forget = [this, &Id] {
        std::lock_guard Lock(PendingMutex);
        PendingPings.erase(Id);
    };
    const auto Start = std::chrono::steady_clock::now();
    try
    {
        Send(PingRequest(Id), Cancel);
    }
    catch (...)
    {
        Forget();
        throw;
    }
    const auto Deadline = std::chrono::steady_clock::now() + Bounds.Ping;
    bool bAnswered = false;
    {
        std::unique_lock Lock(Signal->Mutex);
        bAnswered = Signal->Changed.wait_until(Lock, Cancel, Deadline, [&] { return Signal->bSet; });
    }
    if (bAnswered)
    {
        const int64_t Ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - Start).count() / 100;
        return static_cast<double>(Ticks) / 10'000.0;
    }
    Forget();
    // A connection the server broke by what it sent says so.
    const std::string Why = Socket.FailureReason();
    throw FXmppTimeout("no answer to a ping in " + XmppSecondsText(Bounds.Ping) + (Why.empty() ? "" : " (" + Why + ")"));
}

void XmppClient::Dispose()
{
    std::exception_ptr Unexpected;
    if (Socket.IsOpen())
    {
        std::stop_source Closing;
        const std::shared_ptr<void> Deadline = Io.After(Bounds.Close, [Closing]() mutable { Closing.request_stop(); });
        try
        {
            Send(StreamClose(), Closing.get_token());
            Socket.CloseOutput(1000, Closing.get_token());
        }
        catch (const FWebSocketException&)
        {
        }
        catch (const FOperationCanceled&)
        {
        }
        catch (const FXmppObjectDisposed&)
        {
        }
        catch (...)
        {
            Unexpected = std::current_exception();
        }
    }
    if (bReaderStarted && !Unexpected)
    {
        std::unique_lock Lock(ReaderMutex);
        ReaderChanged.wait_for(Lock, Bounds.Reader, [this] { return bReaderEnded; });
    }
    // The socket and the lock are freed on every path, an unexpected failure
    // of the closing exchange included.
    Socket.Dispose();
    {
        std::lock_guard Lock(SendMutex);
        bSendDisposed = true;
        SendChanged.notify_all();
    }
    if (bReaderStarted)
    {
        // The aborted receive ends the loop; it must not outlive the client.
        std::unique_lock Lock(ReaderMutex);
        ReaderChanged.wait(Lock, [this] { return bReaderEnded; });
    }
    if (Unexpected) std::rethrow_exception(Unexpected);
}

} // namespace vorel
