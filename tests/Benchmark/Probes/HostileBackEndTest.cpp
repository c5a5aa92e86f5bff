// The load test's clients against a back end that answers as an attacker
// would: answers nested without end, bodies that never stop, heads that
// stall, WebSocket messages without bound. Each must end its request or
// connection in time, with a reason, and without growing the client.

#include "Benchmark/OperationCanceled.h"
#include "Benchmark/Probes/BenchAccounts.h"
#include "Benchmark/Probes/HttpBench.h"
#include "Benchmark/Probes/HttpClient.h"
#include "Benchmark/Probes/HttpTestBackEnd.h"
#include "Benchmark/Probes/ProbeJson.h"
#include "Benchmark/Probes/ServerStats.h"
#include "Benchmark/Probes/XmppClient.h"
#include "Benchmark/Report.h"
#include "TestKit/RawAnswerServer.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>

namespace vorel
{
namespace
{
using testing::FHttpTestBackEnd;
using namespace std::chrono_literals;
using HostileClock = std::chrono::steady_clock;

constexpr const char* HostileAdminKey = "hostile-key";
// As deep as the answers that overflowed a worker's stack.
constexpr int32_t HostileNesting = 105'000;

double HostileSecondsSince(HostileClock::time_point Start)
{
    return std::chrono::duration<double>(HostileClock::now() - Start).count();
}

class FHostileConsole
{
public:
    FHostileConsole() : Previous(Report::Out()) { Report::SetOut(&Writer); }
    ~FHostileConsole() { Report::SetOut(Previous); }

private:
    FConsoleWriter* Previous;
    FStringConsoleWriter Writer;
};

TEST(HostileBackEnd, NestingIsCountedBeforeAnythingIsParsed)
{
    EXPECT_TRUE(ProbeJson::DepthWithin(std::string(64, '[') + std::string(64, ']')));
    EXPECT_FALSE(ProbeJson::DepthWithin(std::string(65, '[')));
    // Brackets inside strings, escaped quotes included, do not count.
    EXPECT_TRUE(ProbeJson::DepthWithin("[\"" + std::string(500, '[') + "\\\"" + std::string(500, '{') + "\"]"));
    rapidjson::Document Document;
    EXPECT_EQ(ProbeJson::Parse(std::string(HostileNesting, '['), Document), "it nests deeper than 64 levels");
    EXPECT_EQ(ProbeJson::Parse(R"({"a": [1, {"b": 2}]})", Document), std::nullopt);
    EXPECT_TRUE(Document.IsObject());
    EXPECT_EQ(ServerStats::Parse(std::string(HostileNesting, '['), std::chrono::system_clock::now()), std::nullopt);
}

// The sign-in and profile answers of the account preparation: each a
// failure with a reason, in place of a crash of the worker that read it.
TEST(HostileBackEnd, DeeplyNestedAnswersFailWithAReason)
{
    VOREL_NEED_HTTP_TEST_BACK_END();
    FHttpTestBackEnd BackEnd({.Tls = std::nullopt, .AdminKey = HostileAdminKey});
    FHttpClientOptions Options;
    Options.IoThreads = 1;
    FHttpClient Client(BackEnd.Url(), Options);
    FHostileConsole Console;
    const BenchAccounts::Account Known =
        BackEnd.AddAccount("vbench0001", BenchAccounts::DerivePassword(HostileAdminKey));
    const std::string ProfilePath = HttpBench::FullProfilePath(Known);
    const std::string Faults[] = {
        fmt::format(R"("path": "/account/api/oauth/token", "nested": {})", HostileNesting),
        fmt::format(R"("path": "{}", "nested": {})", ProfilePath.substr(0, ProfilePath.find('?')), HostileNesting),
    };
    for (const std::string& Fault : Faults)
    {
        SCOPED_TRACE(Fault);
        BackEnd.Clear();
        BackEnd.Fault(Fault);
        try
        {
            BenchAccounts::PrepareAsync(Client, HostileAdminKey, 1, {});
            ADD_FAILURE() << "a nested answer prepared the account";
        }
        catch (const std::runtime_error& Failure)
        {
            EXPECT_NE(std::string(Failure.what()).find("nests deeper than 64 levels"), std::string::npos)
                << Failure.what();
        }
    }
}

// A body that never ends, as fast as the client reads it: both limits are
// deadlines over the whole answer, not only over a stall.
TEST(HostileBackEnd, AnEndlessChunkedBodyMeetsItsDeadline)
{
    VOREL_NEED_HTTP_TEST_BACK_END();
    FHttpTestBackEnd BackEnd;
    FHttpClientOptions Options;
    Options.IoThreads = 1;
    Options.RequestTimeout = 800ms;
    Options.BodyIdleTimeout = 5000ms;
    Options.BodyTimeout = 800ms;
    FHttpClient Client(BackEnd.Url(), Options);
    FHttpRequest Request;
    Request.Path = "/endless";

    BackEnd.Fault(R"("path": "/endless", "times": 1, "chunked_forever": 20)");
    auto Start = HostileClock::now();
    try
    {
        Client.Fetch(Request, {});
        ADD_FAILURE() << "an endless body was read whole";
    }
    catch (const FHttpTimeoutException& Failure)
    {
        EXPECT_NE(std::string(Failure.what()).find("no whole answer from "), std::string::npos) << Failure.what();
        EXPECT_NE(std::string(Failure.what()).find("within the request time-out of 800 ms"), std::string::npos);
    }
    EXPECT_LT(HostileSecondsSince(Start), 4.0);

    BackEnd.Fault(R"("path": "/endless", "times": 1, "chunked_forever": 20)");
    Start = HostileClock::now();
    try
    {
        HttpBench::Send(Client, "GET", "/endless", std::nullopt, std::nullopt, false, {});
        ADD_FAILURE() << "an endless body was counted to its end";
    }
    catch (const FHttpIoException& Failure)
    {
        EXPECT_EQ(HttpBench::FailureText(Failure), "the body was not over within 800 ms");
    }
    EXPECT_LT(HostileSecondsSince(Start), 4.0);
}

// A head that stops halfway (slowloris) runs out of the request time-out:
// a failure that names the limit, which no caller may take for Ctrl+C.
TEST(HostileBackEnd, AHeadThatStallsIsATimeOutNotAnInterruption)
{
    VOREL_NEED_HTTP_TEST_BACK_END();
    FHttpTestBackEnd BackEnd;
    FHttpClientOptions Options;
    Options.IoThreads = 1;
    Options.RequestTimeout = 500ms;
    FHttpClient Client(BackEnd.Url(), Options);
    for (const bool bWhole : {true, false})
    {
        SCOPED_TRACE(bWhole ? "read whole" : "streamed");
        BackEnd.Fault(R"("path": "/slow", "times": 1, "head_stall": true, "stall": 10)");
        const auto Start = HostileClock::now();
        try
        {
            if (bWhole)
            {
                FHttpRequest Request;
                Request.Path = "/slow";
                Client.Fetch(Request, {});
            }
            else
                HttpBench::Send(Client, "GET", "/slow", std::nullopt, std::nullopt, false, {});
            ADD_FAILURE() << "a stalled head gave an answer";
        }
        catch (const std::exception& Failure)
        {
            EXPECT_EQ(dynamic_cast<const FOperationCanceled*>(&Failure), nullptr) << Failure.what();
            EXPECT_NE(dynamic_cast<const FHttpTimeoutException*>(&Failure), nullptr) << Failure.what();
            EXPECT_EQ(std::string(Failure.what()),
                      fmt::format("no answer from 127.0.0.1:{} within the request time-out of 500 ms", BackEnd.Port()));
        }
        EXPECT_LT(HostileSecondsSince(Start), 4.0);
    }
}

struct FHostileFloodCase
{
    const char* Flood;
    const char* At; // "open": during the handshake; "presence": once the read loop runs
};

// One frame that claims a terabyte, or one message of fragments without end,
// while signing in and once signed in: the connection fails at the limit,
// says why, and stops reading what the server still sends.
TEST(HostileBackEnd, AnUnboundedWebSocketMessageFailsItsConnection)
{
    VOREL_NEED_HTTP_TEST_BACK_END();
    FHttpTestBackEnd BackEnd;
    const BenchAccounts::Account Account = BackEnd.AddAccount("vbench0001", "pw");
    FXmppIo Io(1);
    FXmppClientLimits Limits;
    Limits.Connect = 10s;
    Limits.Ping = 300ms;
    Limits.Close = 1s;
    Limits.Reader = 1s;
    Limits.MaxMessageBytes = 256 << 10;
    const std::string Reason = "the server sent a message over the limit of 262144 bytes (XMPP_MAX_MESSAGE_BYTES)";
    const std::string Address = "ws://127.0.0.1:" + std::to_string(BackEnd.Port()) + "//";
    constexpr int64_t FloodMax = 64 << 20;
    const FHostileFloodCase Cases[] = {{"frame", "open"}, {"fragments", "open"}, {"fragments", "presence"}};
    for (const FHostileFloodCase& Case : Cases)
    {
        SCOPED_TRACE(std::string(Case.Flood) + " at " + Case.At);
        BackEnd.Clear();
        BackEnd.Command("xmpp", fmt::format(R"("flood": "{}", "flood_at": "{}", "flood_max": {})", Case.Flood,
                                            Case.At, FloodMax));
        XmppClient Client(Io, "vorel", Limits);
        const auto Start = HostileClock::now();
        if (std::string_view(Case.At) == "open")
        {
            try
            {
                Client.Connect(Address, Account, {});
                ADD_FAILURE() << "the handshake read past the flood";
            }
            catch (const FWebSocketException& Failure)
            {
                EXPECT_EQ(std::string(Failure.what()), "the WebSocket receive failed: " + Reason);
            }
        }
        else
        {
            Client.Connect(Address, Account, {});
            while (!Client.ReaderEnded() && HostileSecondsSince(Start) < 8.0) std::this_thread::sleep_for(10ms);
            EXPECT_TRUE(Client.ReaderEnded());
            try
            {
                Client.Ping({});
                ADD_FAILURE() << "a ping went out on the broken connection";
            }
            catch (const FWebSocketException& Failure)
            {
                EXPECT_EQ(std::string(Failure.what()), "the WebSocket is no longer open: " + Reason);
            }
        }
        EXPECT_LT(HostileSecondsSince(Start), 4.0);
        Client.Dispose();
        // The client left soon after the limit: what the server got out is
        // the limit and what the sockets' buffers held, not the flood.
        std::this_thread::sleep_for(100ms);
        EXPECT_LT(BackEnd.XmppSessions().FloodBytes, FloodMax / 2);
    }
}

// A back end that breaks the framing just as the client leaves: a sign-in,
// the ping's answer split around a ping (whose pong waits behind the client's
// own ping, so the answer is read only once that ping is out), then a
// fragment, a ping and a fragmented pong, which no peer may send. The reader
// meets the bad frame just after the client's close has taken the sending
// side, and each of the two then waits for what the other holds; only the
// abort at the close's deadline can end them. Whether the two meet depends
// on the threads, so the exchange is repeated: without the abort's
// cancellation, Dispose never returned in some of the rounds.
std::string HostileBrokenFrameAtTheClose()
{
    const auto Frame = [](uint8_t FinAndOpcode, std::string_view Payload) {
        std::string Bytes{static_cast<char>(FinAndOpcode), static_cast<char>(Payload.size())};
        return Bytes.append(Payload);
    };
    constexpr uint8_t Final = 0x80, Continuation = 0x0, Text = 0x1, Ping = 0x9, Pong = 0xA;
    std::string Answer;
    for (const std::string_view Stanza :
         {"<mechanisms/>", "<success/>", "<bind/>", "<iq id='_xmpp_bind1'/>", "<iq id='_xmpp_session1'/>"})
        Answer += Frame(Final | Text, Stanza);
    Answer += Frame(Text, "<iq id='bench-1'") + Frame(Final | Ping, "") + Frame(Final | Continuation, "/>");
    Answer += Frame(Text, "<x") + Frame(Final | Ping, "") + Frame(Pong, "");
    return Answer;
}

TEST(HostileBackEnd, ABrokenFrameAsTheClientClosesEndsTheConnection)
{
    testing::FRawAnswerServer Server(testing::FRawAnswerServer::EKind::WebSocket);
    Server.SetAnswer(HostileBrokenFrameAtTheClose());
    const std::string Address = "ws://127.0.0.1:" + std::to_string(Server.Port()) + "//";
    const BenchAccounts::Account Account{"vbench0001", "0123456789abcdef0123456789abcdef", "token", 1};
    FXmppIo Io(1);
    FXmppClientLimits Limits;
    // Short waits: with this peer no close handshake completes either way,
    // and the rounds that meet the race end at the close's deadline.
    Limits.Connect = 10s;
    Limits.Ping = 50ms;
    Limits.Close = 50ms;
    Limits.Reader = 50ms;
    // The race is met in a few rounds in a hundred on an idle machine.
    for (int Round = 0; Round < 200; ++Round)
    {
        SCOPED_TRACE("round " + std::to_string(Round));
        XmppClient Client(Io, "vorel", Limits);
        Client.Connect(Address, Account, {});
        // Answered, unanswered or refused on a connection already failed:
        // the threads decide which.
        try
        {
            Client.Ping({});
        }
        catch (const FXmppTimeout&)
        {
        }
        catch (const FWebSocketException&)
        {
        }
        Client.Dispose();
        EXPECT_TRUE(Client.ReaderEnded());
        // No close handshake completes with a peer that broke the protocol.
        EXPECT_EQ(Client.SocketState(), FXmppWebSocket::EState::Aborted);
    }
}

} // namespace
} // namespace vorel
