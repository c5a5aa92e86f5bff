#include "Benchmark/Probes/HttpTestBackEnd.h"
#include "Benchmark/Probes/XmppClient.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <thread>

namespace vorel
{
namespace
{
using testing::FHttpTestBackEnd;
using namespace std::chrono_literals;
using XmppTestClock = std::chrono::steady_clock;

// Short bounds so that the silent and late cases stay fast.
FXmppClientLimits XmppTestLimits()
{
    FXmppClientLimits Limits;
    Limits.Connect = 5s;
    Limits.Ping = 400ms;
    Limits.Close = 1s;
    Limits.Reader = 1s;
    return Limits;
}

std::string XmppTestAddress(const FHttpTestBackEnd& BackEnd)
{
    return "ws://127.0.0.1:" + std::to_string(BackEnd.Port()) + "//";
}

double XmppSecondsSince(XmppTestClock::time_point Start)
{
    return std::chrono::duration<double>(XmppTestClock::now() - Start).count();
}

// The failure text of a connect that must fail with an invalid operation.
std::string XmppConnectRefusal(FHttpTestBackEnd& BackEnd, FXmppIo& Io, const BenchAccounts::Account& Account)
{
    XmppClient Client(Io, "vorel", XmppTestLimits());
    try
    {
        Client.Connect(XmppTestAddress(BackEnd), Account, {});
    }
    catch (const FXmppInvalidOperation& Failure)
    {
        EXPECT_FALSE(Client.HasBackgroundReader());
        Client.Dispose();
        return Failure.what();
    }
    ADD_FAILURE() << "the connect succeeded";
    return {};
}

TEST(XmppClientWire, ElementsAreTheExactTexts)
{
    FXmppIo Io(1);
    XmppClient Client(Io, "vorel");
    EXPECT_EQ(Client.StreamOpen(), R"(<open xmlns="urn:ietf:params:xml:ns:xmpp-framing" to="vorel" version="1.0"/>)");
    EXPECT_EQ(Client.StreamOpen().size(), 71u + 5u);
    EXPECT_EQ(XmppClient::BindRequest("0123456789abcdef0123456789abcdef").size(), 161u + 22u);
    EXPECT_EQ(XmppClient::SessionRequest().size(), 94u + 22u);
    EXPECT_EQ(XmppClient::Presence().size(), 146u + 22u);
    EXPECT_EQ(XmppClient::StreamClose().size(), 52u);
    EXPECT_EQ(XmppClient::PingRequest("bench-7"), R"(<iq id="bench-7" type="get" xmlns="jabber:client"><ping xmlns="urn:xmpp:ping"/></iq>)");
    // "\0id\0tok" and a non-ASCII id in its UTF-8 form.
    EXPECT_EQ(XmppClient::Authentication("id", "tok"),
              R"(<auth xmlns="urn:ietf:params:xml:ns:xmpp-sasl" mechanism="PLAIN">AGlkAHRvaw==</auth>)");
    EXPECT_EQ(XmppClient::Authentication("\xC3\xA9", "t"),
              R"(<auth xmlns="urn:ietf:params:xml:ns:xmpp-sasl" mechanism="PLAIN">AMOpAHQ=</auth>)");
    EXPECT_EQ(Client.PingCount(), 0);
    EXPECT_EQ(Client.PendingPingCount(), 0u);
    EXPECT_FALSE(Client.HasBackgroundReader());
}

TEST(XmppClientWire, PingIdsAreCutFromEitherQuote)
{
    struct FCase
    {
        std::string_view Message;
        std::optional<std::string_view> Id;
    };
    const FCase Cases[] = {
        {R"(<iq id="bench-12" type="result"/>)", "bench-12"},
        {R"(<iq type='result' id='bench-3' from='vorel'/>)", "bench-3"},
        {R"(<iq id="bench-1" type="result"/><iq id="bench-2" type="result"/>)", "bench-1"},
        {R"(<iq id='bench-2'/><iq id="bench-1"/>)", "bench-2"},
        {R"(<iq id="bench-07"/>)", "bench-07"},
        {R"(<iq id="bench-)", std::nullopt},
        {R"(<iq ID="bench-1"/>)", std::nullopt},
        {R"(<iq id = "bench-1"/>)", std::nullopt},
        {"", std::nullopt},
    };
    for (const FCase& Case : Cases) EXPECT_EQ(XmppClient::PingIdOf(Case.Message), Case.Id) << Case.Message;
}

TEST(XmppClientWire, RepairsBadUtf8)
{
    EXPECT_EQ(XmppRepairUtf8("a\xC3\xA9"), "a\xC3\xA9");
    EXPECT_EQ(XmppRepairUtf8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(XmppRepairUtf8("\xE2\x82"), "\xEF\xBF\xBD");
    EXPECT_EQ(XmppRepairUtf8("\xEF\xBB\xBFx"), "\xEF\xBB\xBFx");
}

TEST(XmppClient, ConnectsPingsAndCloses)
{
    VOREL_NEED_HTTP_TEST_BACK_END();
    FHttpTestBackEnd BackEnd;
    const BenchAccounts::Account Account = BackEnd.AddAccount("vbench0001", "pw");
    FXmppIo Io(1);
    // Limits that an answering back end meets on a loaded machine, and a
    // reader bound far above the close the server answers at once.
    FXmppClientLimits Limits = XmppTestLimits();
    Limits.Ping = 5s;
    Limits.Reader = 10s;
    XmppClient Client(Io, "vorel", Limits);
    Client.Connect(XmppTestAddress(BackEnd), Account, {});
    EXPECT_TRUE(Client.HasBackgroundReader());
    for (int I = 0; I < 3; ++I)
    {
        const double Millis = Client.Ping({});
        EXPECT_GT(Millis, 0.0);
        EXPECT_LT(Millis, 5000.0);
    }
    EXPECT_EQ(Client.PingCount(), 3);
    EXPECT_EQ(Client.PendingPingCount(), 0u);
    const auto Start = XmppTestClock::now();
    Client.Dispose();
    EXPECT_LT(XmppSecondsSince(Start), 5.0); // the server answered the close: no wait for the reader's bound
    EXPECT_TRUE(Client.ReaderEnded());
    EXPECT_NE(Client.SocketState(), FXmppWebSocket::EState::Open);
    EXPECT_THROW(Client.Send("x", {}), FXmppObjectDisposed);
    Client.Dispose(); // twice is harmless
}

TEST(XmppClient, PingsFromSeveralThreadsAndAnswersInSingleQuotes)
{
    VOREL_NEED_HTTP_TEST_BACK_END();
    FHttpTestBackEnd BackEnd;
    const BenchAccounts::Account Account = BackEnd.AddAccount("vbench0001", "pw");
    BackEnd.Command("xmpp", "\"ping\": \"single\"");
    FXmppIo Io(2);
    XmppClient Client(Io, "vorel", XmppTestLimits());
    Client.Connect(XmppTestAddress(BackEnd), Account, {});
    std::atomic<int> Answered{0};
    {
        std::vector<std::jthread> Pingers;
        for (int I = 0; I < 4; ++I)
            Pingers.emplace_back([&] {
                for (int J = 0; J < 5; ++J)
                    if (Client.Ping({}) > 0) ++Answered;
            });
    }
    EXPECT_EQ(Answered.load(), 20);
    EXPECT_EQ(Client.PingCount(), 20);
}

TEST(XmppClient, SaslFailureIsReportedAtOnce)
{
    VOREL_NEED_HTTP_TEST_BACK_END();
    FHttpTestBackEnd BackEnd;
    BenchAccounts::Account Account = BackEnd.AddAccount("vbench0001", "pw");
    Account.Token = "wrong";
    FXmppIo Io(1);
    for (const char* Script : {"", "\"sasl_keep_open\": true"})
    {
        BackEnd.Command("xmpp", Script);
        const auto Start = XmppTestClock::now();
        EXPECT_EQ(XmppConnectRefusal(BackEnd, Io, Account), "the server refused the sign-in waiting for 'success'");
        EXPECT_LT(XmppSecondsSince(Start), 4.0) << Script; // of the 5 s connect limit
    }
}

TEST(XmppClient, EndedStreamAndRefusedBindOrSessionFailTheHandshake)
{
    VOREL_NEED_HTTP_TEST_BACK_END();
    FHttpTestBackEnd BackEnd;
    const BenchAccounts::Account Account = BackEnd.AddAccount("vbench0001", "pw");
    FXmppIo Io(1);
    const std::pair<const char*, const char*> Cases[] = {
        {"\"close_after_open\": true", "the server ended the stream waiting for 'mechanisms' (see its log)"},
        {"\"bind_error\": true", "the server refused the resource binding ('_xmpp_bind1')"},
        {"\"session_error\": true", "the server refused the session ('_xmpp_session1')"},
    };
    for (const auto& [Script, Message] : Cases)
    {
        BackEnd.Command("xmpp", Script);
        EXPECT_EQ(XmppConnectRefusal(BackEnd, Io, Account), Message);
    }
}

TEST(XmppClient, CloseFromTheServerEndsTheReader)
{
    VOREL_NEED_HTTP_TEST_BACK_END();
    FHttpTestBackEnd BackEnd;
    const BenchAccounts::Account Account = BackEnd.AddAccount("vbench0001", "pw");
    BackEnd.Command("xmpp", "\"close_after_presence\": true");
    FXmppIo Io(1);
    // Bounds far above what a loaded machine adds, so that a dispose that
    // waited for either shows.
    FXmppClientLimits Limits = XmppTestLimits();
    Limits.Close = 10s;
    Limits.Reader = 10s;
    XmppClient Client(Io, "vorel", Limits);
    Client.Connect(XmppTestAddress(BackEnd), Account, {});
    const auto Until = XmppTestClock::now() + 2s;
    while (!Client.ReaderEnded() && XmppTestClock::now() < Until) std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(Client.ReaderEnded());
    EXPECT_NE(Client.SocketState(), FXmppWebSocket::EState::Open);
    EXPECT_ANY_THROW(Client.Ping({}));
    const auto Start = XmppTestClock::now();
    Client.Dispose();
    EXPECT_LT(XmppSecondsSince(Start), 5.0);
}

TEST(XmppClient, TwoIdsInOneMessageReleaseOnlyTheFirst)
{
    VOREL_NEED_HTTP_TEST_BACK_END();
    FHttpTestBackEnd BackEnd;
    const BenchAccounts::Account Account = BackEnd.AddAccount("vbench0001", "pw");
    BackEnd.Command("xmpp", "\"ping_pair\": true");
    FXmppIo Io(1);
    XmppClient Client(Io, "vorel", XmppTestLimits());
    Client.Connect(XmppTestAddress(BackEnd), Account, {});
    std::atomic<int> Answered{0}, TimedOut{0};
    {
        std::vector<std::jthread> Pingers;
        for (int I = 0; I < 2; ++I)
            Pingers.emplace_back([&] {
                try
                {
                    Client.Ping({});
                    ++Answered;
                }
                catch (const FXmppTimeout&)
                {
                    ++TimedOut;
                }
            });
    }
    EXPECT_EQ(Answered.load(), 1);
    EXPECT_EQ(TimedOut.load(), 1);
    EXPECT_EQ(Client.PendingPingCount(), 0u);
}

TEST(XmppClient, LateAndSilentPingsTimeOut)
{
    VOREL_NEED_HTTP_TEST_BACK_END();
    FHttpTestBackEnd BackEnd;
    const BenchAccounts::Account Account = BackEnd.AddAccount("vbench0001", "pw");
    FXmppIo Io(1);
    {
        // The first answer comes after its ping gave up; it is dropped and the next ping gets its own.
        BackEnd.Command("xmpp", "\"ping_delay\": 0.6");
        XmppClient Client(Io, "vorel", XmppTestLimits());
        Client.Connect(XmppTestAddress(BackEnd), Account, {});
        EXPECT_THROW(Client.Ping({}), FXmppTimeout);
        EXPECT_EQ(Client.PendingPingCount(), 0u);
        std::this_thread::sleep_for(300ms);
        EXPECT_GT(Client.Ping({}), 0.0);
        EXPECT_EQ(Client.PingCount(), 2);
    }
    {
        BackEnd.Command("xmpp", "\"ping\": \"silent\"");
        XmppClient Client(Io, "vorel", XmppTestLimits());
        Client.Connect(XmppTestAddress(BackEnd), Account, {});
        const auto Start = XmppTestClock::now();
        try
        {
            Client.Ping({});
            ADD_FAILURE() << "a silent ping was answered";
        }
        catch (const FXmppTimeout& Failure)
        {
            EXPECT_STREQ(Failure.what(), "no answer to a ping in 400 ms");
        }
        EXPECT_GE(XmppSecondsSince(Start), 0.35);
        EXPECT_EQ(Client.PendingPingCount(), 0u);
    }
    {
        // A token that fires during the wait ends the ping at once, long
        // before its limit (far above what a loaded machine adds).
        BackEnd.Command("xmpp", "\"ping\": \"silent\"");
        FXmppClientLimits Limits = XmppTestLimits();
        Limits.Ping = 10s;
        XmppClient Client(Io, "vorel", Limits);
        Client.Connect(XmppTestAddress(BackEnd), Account, {});
        std::stop_source Stop;
        std::jthread Canceller([&] {
            std::this_thread::sleep_for(50ms);
            Stop.request_stop();
        });
        const auto Second = XmppTestClock::now();
        EXPECT_THROW(Client.Ping(Stop.get_token()), FXmppTimeout);
        EXPECT_LT(XmppSecondsSince(Second), 5.0);
        EXPECT_EQ(Client.PendingPingCount(), 0u);
    }
}

TEST(XmppClient, WssVerifiesTheServer)
{
    VOREL_NEED_HTTP_TEST_BACK_END();
    if (std::system("openssl version >/dev/null 2>&1") != 0) GTEST_SKIP() << "openssl is not installed";
    testing::FTestCertificateAuthority Authority;
    FHttpTestBackEnd Good({Authority.Server("localhost"), std::nullopt});
    FHttpTestBackEnd Other({Authority.Server("other"), std::nullopt});
    const BenchAccounts::Account Account = Good.AddAccount("vbench0001", "pw");
    std::optional<std::string> Previous;
    if (const char* Was = std::getenv("SSL_CERT_FILE")) Previous = Was;
    setenv("SSL_CERT_FILE", Authority.Authority().c_str(), 1);
    FXmppIo Io(1); // reads the trust store now
    if (Previous) setenv("SSL_CERT_FILE", Previous->c_str(), 1);
    else unsetenv("SSL_CERT_FILE");
    {
        XmppClient Client(Io, "vorel", XmppTestLimits());
        Client.Connect("wss://localhost:" + std::to_string(Good.Port()) + "//", Account, {});
        EXPECT_GT(Client.Ping({}), 0.0);
        Client.Dispose();
    }
    XmppClient Refused(Io, "vorel", XmppTestLimits());
    try
    {
        Refused.Connect("wss://localhost:" + std::to_string(Other.Port()) + "//", Account, {});
        ADD_FAILURE() << "a certificate for another name was taken";
    }
    catch (const FWebSocketException& Failure)
    {
        EXPECT_NE(std::string(Failure.what()).find("certificate refused: hostname mismatch"), std::string::npos)
            << Failure.what();
    }
}

TEST(XmppClientSend, EachTextIsOneWholeMessageOneSenderAtATime)
{
    VOREL_NEED_HTTP_TEST_BACK_END();
    FHttpTestBackEnd BackEnd;
    BackEnd.Command("xmpp", R"("record": true)");
    const BenchAccounts::Account Account = BackEnd.AddAccount("vbench0001", "pw");
    FXmppIo Io(2);
    XmppClient Client(Io, "vorel", XmppTestLimits());
    Client.Connect(XmppTestAddress(BackEnd), Account, {});

    // A token that has already fired sends nothing and leaves the lock free.
    std::stop_source Stop;
    Stop.request_stop();
    EXPECT_THROW(Client.Send("<never/>", Stop.get_token()), FOperationCanceled);
    Client.Send("", {});
    Client.Send("<m>\xC3\xA9\xE2\x82\xAC</m>", {}); // 9 characters, 12 bytes
    const std::string OfA(100'000, 'a');
    const std::string OfB(100'000, 'b');
    {
        std::jthread One([&] {
            for (int I = 0; I < 4; ++I) Client.Send(OfA, {});
        });
        std::jthread Two([&] {
            for (int I = 0; I < 4; ++I) Client.Send(OfB, {});
        });
    }
    Client.Send("<last/>", {});

    std::vector<std::pair<std::string, int64_t>> Messages;
    const auto Until = XmppTestClock::now() + 10s;
    while (XmppTestClock::now() < Until)
    {
        Messages.clear();
        const rapidjson::Document Log = BackEnd.Command("xmpp_log");
        for (const auto& Each : Log["messages"].GetArray())
            Messages.emplace_back(Each["text"].GetString(), Each["bytes"].GetInt64());
        if (!Messages.empty() && Messages.back().first == "<last/>") break;
        std::this_thread::sleep_for(20ms);
    }
    Client.Dispose();
    // After the handshake's six: the empty one, the two-byte and three-byte
    // characters, eight whole big ones of one letter each, the last.
    ASSERT_EQ(Messages.size(), 6u + 2u + 8u + 1u);
    EXPECT_TRUE(Messages[5].first.starts_with("<presence"));
    EXPECT_EQ(Messages[6], (std::pair<std::string, int64_t>{"", 0}));
    EXPECT_EQ(Messages[7], (std::pair<std::string, int64_t>{"<m>\xC3\xA9\xE2\x82\xAC</m>", 12}));
    int32_t As = 0, Bs = 0;
    for (size_t I = 8; I < 16; ++I)
    {
        EXPECT_EQ(Messages[I].second, 100'000);
        if (Messages[I].first == OfA) ++As;
        else if (Messages[I].first == OfB) ++Bs;
        else ADD_FAILURE() << "message " << I << " mixes two sends";
    }
    EXPECT_EQ(As, 4);
    EXPECT_EQ(Bs, 4);
}

TEST(XmppClient, FailedConnectsAreClosed)
{
    FXmppIo Io(1);
    {
        XmppClient Client(Io);
        EXPECT_THROW(Client.Send("x", {}), FXmppInvalidOperation);
        Client.Dispose();
        EXPECT_THROW(Client.Send("x", {}), FXmppObjectDisposed);
    }
    {
        std::stop_source Stop;
        Stop.request_stop();
        XmppClient Client(Io);
        try
        {
            Client.Connect("ws://127.0.0.1:1//", {}, Stop.get_token());
            ADD_FAILURE() << "the connect succeeded";
        }
        catch (const FOperationCanceled& Failure)
        {
            EXPECT_EQ(dynamic_cast<const FXmppHandshakeTimeLimit*>(&Failure), nullptr);
        }
    }
    {
        // A listener that never accepts: the upgrade cannot finish, and the deadline ends it.
        const int Listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in Address{};
        Address.sin_family = AF_INET;
        Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(bind(Listener, reinterpret_cast<sockaddr*>(&Address), sizeof(Address)), 0);
        ASSERT_EQ(listen(Listener, 4), 0);
        socklen_t Length = sizeof(Address);
        getsockname(Listener, reinterpret_cast<sockaddr*>(&Address), &Length);
        FXmppClientLimits Limits = XmppTestLimits();
        Limits.Connect = 300ms;
        XmppClient Client(Io, "vorel", Limits);
        const auto Start = XmppTestClock::now();
        try
        {
            Client.Connect("ws://127.0.0.1:" + std::to_string(ntohs(Address.sin_port)) + "//", {}, {});
            ADD_FAILURE() << "the connect succeeded";
        }
        catch (const FXmppHandshakeTimeLimit& Failure)
        {
            EXPECT_STREQ(Failure.what(), "no XMPP handshake within 300 ms");
        }
        EXPECT_LT(XmppSecondsSince(Start), 4.0); // well under the test limits' 5 s
        Client.Dispose();
        close(Listener);
    }
    {
        // Nothing listens on the port any more.
        const int Probe = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in Address{};
        Address.sin_family = AF_INET;
        Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(Probe, reinterpret_cast<sockaddr*>(&Address), sizeof(Address));
        socklen_t Length = sizeof(Address);
        getsockname(Probe, reinterpret_cast<sockaddr*>(&Address), &Length);
        close(Probe);
        XmppClient Client(Io);
        EXPECT_THROW(Client.Connect("ws://127.0.0.1:" + std::to_string(ntohs(Address.sin_port)) + "//", {}, {}),
                     FWebSocketException);
    }
}

} // namespace
} // namespace vorel
