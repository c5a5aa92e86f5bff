// The test back end itself: its admin API and its XMPP-over-WebSocket
// exchange, which later tests of the load test rely on.

#include "Benchmark/Probes/HttpBench.h"
#include "Benchmark/Probes/HttpTestBackEnd.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <rapidjson/document.h>
#include <sys/socket.h>

namespace vorel
{
namespace
{
using testing::FHttpTestBackEnd;
namespace TestWs = boost::beast::websocket;

std::string TestBase64(std::string_view Bytes)
{
    std::string Out(4 * ((Bytes.size() + 2) / 3) + 1, '\0');
    const int Length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(Out.data()),
                                       reinterpret_cast<const unsigned char*>(Bytes.data()), static_cast<int>(Bytes.size()));
    Out.resize(static_cast<size_t>(Length));
    return Out;
}

// A blocking XMPP-over-WebSocket peer, just enough to drive the back end.
class FTestXmppPeer
{
public:
    explicit FTestXmppPeer(uint16_t Port) : Socket(Io)
    {
        boost::asio::ip::tcp::resolver Resolver(Io);
        boost::asio::connect(Socket.next_layer(), Resolver.resolve("127.0.0.1", std::to_string(Port)));
        // Every read is bounded, so a silent back end fails the test instead of hanging it.
        timeval Limit{5, 0};
        setsockopt(Socket.next_layer().native_handle(), SOL_SOCKET, SO_RCVTIMEO, &Limit, sizeof(Limit));
        Socket.set_option(TestWs::stream_base::decorator(
            [](TestWs::request_type& Request) { Request.set(boost::beast::http::field::sec_websocket_protocol, "xmpp"); }));
        TestWs::response_type Response;
        Socket.handshake(Response, "127.0.0.1:" + std::to_string(Port), "//");
        Protocol = std::string(Response[boost::beast::http::field::sec_websocket_protocol]);
        Socket.text(true);
    }

    void Send(const std::string& Text) { Socket.write(boost::asio::buffer(Text)); }

    // Reads messages until one holds the marker; returns it, or "" at a close.
    std::string Expect(std::string_view Marker)
    {
        for (int I = 0; I < 20; ++I)
        {
            boost::beast::flat_buffer Buffer;
            boost::beast::error_code Error;
            Socket.read(Buffer, Error);
            if (Error) return "";
            std::string Text = boost::beast::buffers_to_string(Buffer.data());
            if (Text.find(Marker) != std::string::npos) return Text;
        }
        return "";
    }

    void Close() { Socket.close(TestWs::close_code::normal); }

    std::string Protocol;

private:
    boost::asio::io_context Io;
    TestWs::stream<boost::asio::ip::tcp::socket> Socket;
};

int32_t TestXmppClients(FHttpClient& Client)
{
    FHttpRequest Request;
    Request.Path = "/admin/api/overview";
    Request.Headers = {{"X-Vorel-Admin-Key", "admin-k"}};
    const FHttpWhole Answer = Client.Fetch(Request, {});
    rapidjson::Document Json;
    Json.Parse(Answer.Body.c_str());
    if (Answer.Status != 200 || !Json.IsObject() || !Json.HasMember("xmppClients")) return -1;
    EXPECT_TRUE(Json["process"]["cpuSeconds"].IsNumber());
    EXPECT_TRUE(Json["process"]["processors"].IsInt());
    return Json["xmppClients"].GetInt();
}

TEST(HttpTestBackEnd, SpeaksTheXmppExchangeOverWebSocket)
{
    VOREL_NEED_HTTP_TEST_BACK_END();
    FHttpTestBackEnd BackEnd({std::nullopt, "admin-k"});
    const BenchAccounts::Account Account = BackEnd.AddAccount("vbench0001", "pw");
    FHttpClient Client(BackEnd.Url());
    EXPECT_EQ(TestXmppClients(Client), 0);

    const std::string Open = R"(<open xmlns="urn:ietf:params:xml:ns:xmpp-framing" to="vorel" version="1.0"/>)";
    FTestXmppPeer Peer(BackEnd.Port());
    EXPECT_EQ(Peer.Protocol, "xmpp");
    Peer.Send(Open);
    EXPECT_NE(Peer.Expect("mechanisms"), "");
    Peer.Send(R"(<auth xmlns="urn:ietf:params:xml:ns:xmpp-sasl" mechanism="PLAIN">)" +
              TestBase64(std::string(1, '\0') + Account.AccountId + std::string(1, '\0') + Account.Token) + "</auth>");
    EXPECT_NE(Peer.Expect("success"), "");
    Peer.Send(Open);
    EXPECT_NE(Peer.Expect("bind"), "");
    Peer.Send(R"(<iq id="_xmpp_bind1" type="set"><bind xmlns="urn:ietf:params:xml:ns:xmpp-bind">)"
              "<resource>V2:Kelvoran:WIN::0123456789abcdef0123456789abcdef</resource></bind></iq>");
    EXPECT_NE(Peer.Expect("_xmpp_bind1").find(Account.AccountId), std::string::npos);
    Peer.Send(R"(<iq id="_xmpp_session1" type="set"><session xmlns="urn:ietf:params:xml:ns:xmpp-session"/></iq>)");
    EXPECT_NE(Peer.Expect("_xmpp_session1"), "");
    Peer.Send(R"(<presence><status>{"Status":""}</status></presence>)");
    Peer.Send(R"(<iq id="bench-7" type="get"><ping xmlns="urn:xmpp:ping"/></iq>)");
    EXPECT_NE(Peer.Expect(R"(id="bench-7")"), "");
    EXPECT_EQ(TestXmppClients(Client), 1);
    Peer.Send(R"(<close xmlns="urn:ietf:params:xml:ns:xmpp-framing"/>)");
    EXPECT_NE(Peer.Expect("<close"), "");
    Peer.Close();

    // A wrong token is refused and the stream ends.
    FTestXmppPeer Refused(BackEnd.Port());
    Refused.Send(Open);
    EXPECT_NE(Refused.Expect("mechanisms"), "");
    Refused.Send(R"(<auth xmlns="urn:ietf:params:xml:ns:xmpp-sasl" mechanism="PLAIN">)" +
                 TestBase64(std::string(1, '\0') + Account.AccountId + std::string(1, '\0') + "wrong") + "</auth>");
    EXPECT_NE(Refused.Expect("failure"), "");
    EXPECT_NE(Refused.Expect("<close"), "");
}

TEST(HttpTestBackEnd, AdminApiCreatesAccountsThatSignIn)
{
    VOREL_NEED_HTTP_TEST_BACK_END();
    FHttpTestBackEnd BackEnd({std::nullopt, "admin-k"});
    FHttpClient Client(BackEnd.Url());
    const auto Create = [&](const char* Key) {
        FHttpRequest Request;
        Request.Method = "POST";
        Request.Path = "/admin/api/users";
        Request.Content = HttpBench::Json(R"({"username":"vbench0001","password":"pw-1"})");
        Request.Headers = {{"X-Vorel-Admin-Key", Key}};
        return Client.Fetch(Request, {}).Status;
    };
    EXPECT_EQ(Create("wrong"), 401);
    EXPECT_EQ(Create("admin-k"), 201);
    EXPECT_EQ(Create("admin-k"), 409);

    const auto SignIn = [&](const std::string& Authorization, const char* Password, const std::string& Fault) {
        BackEnd.Clear();
        if (!Fault.empty()) BackEnd.Fault(Fault);
        FHttpRequest Request;
        Request.Method = "POST";
        Request.Path = "/account/api/oauth/token";
        Request.Content = HttpBench::Form({{"grant_type", "password"}, {"username", "vbench0001"}, {"password", Password}});
        Request.Headers = {{"Authorization", Authorization}};
        return Client.Fetch(Request, {});
    };
    const FHttpWhole Grant = SignIn(HttpBench::ClientAuthorization(), "pw-1", "");
    EXPECT_EQ(Grant.Status, 200);
    EXPECT_NE(Grant.Body.find("\"access_token\""), std::string::npos);
    EXPECT_NE(Grant.Body.find("\"account_id\""), std::string::npos);
    EXPECT_EQ(SignIn(HttpBench::ClientAuthorization(), "nope", "").Status, 400);
    EXPECT_EQ(SignIn(HttpBench::ClientAuthorizationOf("00000000000000000000000000000000:11111111111111111111111111111111"),
                     "pw-1", "")
                  .Status,
              401);
    // The profile of the signed-in account, its revision once scripted as "8.0".
    rapidjson::Document Token;
    Token.Parse(Grant.Body.c_str());
    ASSERT_TRUE(Token.IsObject());
    const BenchAccounts::Account Account{"vbench0001", Token["account_id"].GetString(), Token["access_token"].GetString(), 0};
    for (const bool bFloat : {false, true})
    {
        BackEnd.Clear();
        if (bFloat) BackEnd.Fault(R"("path": "*", "revision_float": 8.0)");
        FHttpRequest Profile;
        Profile.Method = "POST";
        Profile.Path = HttpBench::FullProfilePath(Account);
        Profile.Content = HttpBench::Json("{}");
        Profile.Headers = {{"Authorization", "bearer " + Account.Token}};
        const FHttpWhole Answer = Client.Fetch(Profile, {});
        EXPECT_EQ(Answer.Status, 200);
        EXPECT_NE(Answer.Body.find(bFloat ? "\"profileRevision\": 8.0," : "\"profileRevision\": 7,"), std::string::npos);
    }

    const FHttpWhole NoToken = SignIn(HttpBench::ClientAuthorization(), "pw-1", R"("path": "*", "no_access_token": true)");
    EXPECT_EQ(NoToken.Status, 200);
    EXPECT_EQ(NoToken.Body.find("access_token"), std::string::npos);
}

} // namespace
} // namespace vorel
