// Untrusted surface: what the back end's XMPP service sends the load test's
// XMPP client after the WebSocket upgrade - WebSocket frames (text, binary,
// continuation, ping, pong and close; masked or not; every length form, up to
// the client's message limit), and in them the stanzas of a sign-in (stream
// opening, features, SASL answers, bind and session results, the closing
// element) and of a connection held open (ping answers, anything else).
//
// Input: the bytes the server sends after its 101 answer, through a loopback
// socket to the real client, which signs in, pings once if it got that far,
// and closes.

#include "TestKit/RawAnswerServer.h"

#include "Benchmark/Probes/BenchAccounts.h"
#include "Benchmark/Probes/XmppClient.h"
#include "Core/Log.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace vorel::fuzz
{
namespace
{

std::unique_ptr<testing::FRawAnswerServer> GXmppServer;
std::unique_ptr<FXmppIo> GXmppIo;
std::string GXmppAddress;
volatile double GXmppSink = 0;

FXmppClientLimits XmppFuzzLimits()
{
    FXmppClientLimits Limits;
    Limits.Connect = std::chrono::milliseconds(2000);
    Limits.Ping = std::chrono::milliseconds(20);
    Limits.Close = std::chrono::milliseconds(500);
    Limits.Reader = std::chrono::milliseconds(500);
    // Far above what one input can hold, so the limit itself is reached
    // through a frame's claimed length.
    Limits.MaxMessageBytes = 4096;
    return Limits;
}

} // namespace
} // namespace vorel::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace vorel;
    Log::SetSilenced(true);
    fuzz::GXmppServer = std::make_unique<testing::FRawAnswerServer>(testing::FRawAnswerServer::EKind::WebSocket);
    fuzz::GXmppIo = std::make_unique<FXmppIo>(1);
    fuzz::GXmppAddress = "ws://127.0.0.1:" + std::to_string(fuzz::GXmppServer->Port()) + "//";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    using namespace vorel;
    fuzz::GXmppServer->SetAnswer(std::string_view(reinterpret_cast<const char*>(Data), Size));
    const BenchAccounts::Account Account{"vbench0001", "0123456789abcdef0123456789abcdef", "token", 1};
    XmppClient Client(*fuzz::GXmppIo, std::string(XmppClient::DefaultDomain), fuzz::XmppFuzzLimits());
    // The failures a connection may meet; anything else escapes and ends the
    // run as a finding.
    try
    {
        Client.Connect(fuzz::GXmppAddress, Account, {});
        fuzz::GXmppSink = Client.Ping({});
    }
    catch (const FWebSocketException&)
    {
    }
    catch (const FXmppInvalidOperation&)
    {
    }
    catch (const FXmppTimeout&)
    {
    }
    catch (const FOperationCanceled&)
    {
    }
    Client.Dispose();
    return 0;
}
