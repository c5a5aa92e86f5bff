#include "Benchmark/NatTestPeers.h"


#include <gtest/gtest.h>

#include <ifaddrs.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>
#include <system_error>

namespace vorel
{
namespace
{

using namespace std::chrono_literals;
using namespace vorel::nattest;
using FNatReplies = std::vector<std::vector<uint8_t>>;

std::vector<uint8_t> NatStunTestBytes(std::string_view Hex)
{
    std::string Digits;
    for (const char C : Hex)
        if (C != ' ') Digits += C;
    std::vector<uint8_t> Bytes;
    for (size_t I = 0; I + 1 < Digits.size(); I += 2)
        Bytes.push_back(static_cast<uint8_t>(std::stoi(Digits.substr(I, 2), nullptr, 16)));
    return Bytes;
}

// A success response header (length field 0: the walk does not read it)
// with the transaction id 00..0b, then the given attributes.
std::vector<uint8_t> NatStunTestAnswer(std::string_view Attributes)
{
    return NatStunTestBytes("0101 0000 2112A442 000102030405060708090a0b" + std::string(Attributes));
}

std::chrono::milliseconds NatStunTestTimeout(const FProbeSocket& Socket)
{
    timeval Value{};
    socklen_t Length = sizeof(Value);
    getsockopt(Socket.Handle(), SOL_SOCKET, SO_RCVTIMEO, &Value, &Length);
    return std::chrono::milliseconds(Value.tv_sec * 1000 + Value.tv_usec / 1000);
}

// --- the answer's attributes ----------------------------------------------

TEST(NatStun, ParseMappedReadsTheMappedAddressAttributesAsTheyStand)
{
    const std::optional<FIpEndpoint> None;
    const FIpEndpoint Doc = FIpEndpoint::V4(192, 0, 2, 1, 3478);
    const struct
    {
        const char* Name;
        std::vector<uint8_t> Reply;
        std::optional<FIpEndpoint> Expected;
    } Cases[] = {
        {"xor-mapped", NatStunTestAnswer("0020 0008 00012C84E112A643"), Doc},
        {"header alone", NatStunTestAnswer(""), None},
        {"mapped before xor", NatStunTestAnswer("0001 0008 0001 1F90 0A000001  0020 0008 00012C84E112A643"), Doc},
        {"xor before mapped", NatStunTestAnswer("0020 0008 00012C84E112A643  0001 0008 0001 1F90 0A000001"), Doc},
        {"two mapped: the last", NatStunTestAnswer("0001 0008 0001 1F90 0A000001  0001 0008 0001 1F91 0A000002"),
         FIpEndpoint::V4(10, 0, 0, 2, 8081)},
        {"xor of family 2, then mapped",
         NatStunTestAnswer("0020 0014 0002 2C84 E112A643 00000000 00000000 00000000  0001 0008 0001 1F90 0A000001"),
         FIpEndpoint::V4(10, 0, 0, 1, 8080)},
        {"length 6 is padded to 8",
         NatStunTestAnswer("8022 0006 616263646566 0000  0020 0008 00012C84E112A643"), Doc},
        {"comprehension-required unknown stepped over",
         NatStunTestAnswer("0003 0004 00000000  0020 0008 00012C84E112A643"), Doc},
        {"xor running past the end, 8 bytes present", NatStunTestAnswer("0020 000C 00012C84E112A643"), Doc},
        {"xor cut to 7 bytes: what was found so far",
         NatStunTestAnswer("0001 0008 0001 1F90 0A000001  0020 0008 00012C84E112A6"),
         FIpEndpoint::V4(10, 0, 0, 1, 8080)},
        {"a short mapped value is ignored", NatStunTestAnswer("0001 0004 00011F90"), None},
        {"another cookie is decoded with the standard one",
         NatStunTestBytes("0101 000C DEADBEEF 000102030405060708090a0b 0020 0008 00012C84E112A643"), Doc},
        // RFC 5769, 2.2: the sample IPv4 response (SOFTWARE, XOR-MAPPED-ADDRESS,
        // MESSAGE-INTEGRITY, FINGERPRINT): 192.0.2.1 port 32853.
        {"RFC 5769 IPv4 response",
         NatStunTestBytes("0101003c 2112a442 b7e7a701bc34d686fa87dfae"
                          "8022000b 74657374 20766563 746f7220"
                          "00200008 0001a147 e112a643"
                          "00080014 2b91f599 fd9e90c3 8c7489f9 2af9ba53 f06be7d7"
                          "80280004 c07d4c96"),
         FIpEndpoint::V4(192, 0, 2, 1, 32853)},
        // RFC 5769, 2.3: the sample IPv6 response maps to 2001:db8:1234:5678:11:2233:4455:6677
        // port 32853; the probe is IPv4 only, so nothing usable.
        {"RFC 5769 IPv6 response",
         NatStunTestBytes("01010048 2112a442 b7e7a701bc34d686fa87dfae"
                          "8022000b 74657374 20766563 746f7220"
                          "00200014 0002a147 0113a9fa a5d3f179 bc25f4b5 bed2b9d9"
                          "00080014 a382954e 4be67bf1 1784c97c 8292c275 bfe3ed41"
                          "80280004 c8fb0b4c"),
         None},
    };
    for (const auto& Case : Cases) EXPECT_EQ(NatBench::ParseMapped(Case.Reply), Case.Expected) << Case.Name;
}

// --- the query --------------------------------------------------------------

TEST(NatStun, AServerThatNeverAnswersGetsThreeIdenticalRequestsAndTheTimeoutBack)
{
    FNatScriptedPeer Silent(FIpEndpoint::V4(127, 0, 0, 1, 0), nullptr);
    FProbeSocket Socket = UdpBench::NewSocket();
    // Far above the attempts' own 60 ms, so that one wait on the socket's
    // time-out shows past the generous bound below.
    Socket.SetReceiveTimeout(4321ms);
    const std::chrono::milliseconds Before = NatStunTestTimeout(Socket); // as the kernel rounded it

    const auto Started = std::chrono::steady_clock::now();
    EXPECT_EQ(NatBench::Stun(Socket, Silent.Endpoint.ToString(), 60ms), std::nullopt);
    const auto Took = std::chrono::steady_clock::now() - Started;

    EXPECT_GE(Took, 3 * 60ms);
    EXPECT_LT(Took, 3 * 60ms + 3s);
    EXPECT_EQ(NatStunTestTimeout(Socket), Before);
    // The query is over: no fourth request can come after the wait.
    const std::vector<FNatSeen> Seen = Silent.SeenOnce(3);
    ASSERT_EQ(Seen.size(), 3u);
    const std::vector<uint8_t>& First = Seen.front().Bytes;
    ASSERT_EQ(First.size(), 20u);
    EXPECT_EQ(std::vector<uint8_t>(First.begin(), First.begin() + 8),
              (std::vector<uint8_t>{0x00, 0x01, 0x00, 0x00, 0x21, 0x12, 0xA4, 0x42}));
    EXPECT_EQ(Seen[1].Bytes, First);
    EXPECT_EQ(Seen[2].Bytes, First);
}

TEST(NatStun, AnswersAreTheRightTransactionsSuccessOnly)
{
    const FIpEndpoint Mapped = FIpEndpoint::V4(198, 51, 100, 7, 40000);
    const struct
    {
        const char* Name;
        FNatScriptedPeer::FScript Script;
        std::optional<FIpEndpoint> Expected;
        size_t Requests;
    } Cases[] = {
        {"a header alone ends the query at once",
         [](const FNatSeen& Seen, size_t) { return FNatReplies{NatStunReply(Seen.Bytes, std::nullopt)}; },
         std::nullopt, 1},
        {"an error response is dropped, the next try answered",
         [Mapped](const FNatSeen& Seen, size_t Index)
         { return FNatReplies{NatStunReply(Seen.Bytes, Mapped, Index == 0 ? 0x0111 : 0x0101)}; },
         Mapped, 2},
        {"another transaction is dropped",
         [Mapped](const FNatSeen& Seen, size_t Index)
         {
             std::vector<uint8_t> Other = Seen.Bytes;
             Other[19] ^= 0xFF;
             return Index == 0 ? FNatReplies{NatStunReply(Other, Mapped)} : FNatReplies{NatStunReply(Seen.Bytes, Mapped)};
         },
         Mapped, 2},
    };
    for (const auto& Case : Cases)
    {
        FNatScriptedPeer Peer(FIpEndpoint::V4(127, 0, 0, 1, 0), Case.Script);
        FProbeSocket Socket = UdpBench::NewSocket();
        EXPECT_EQ(NatBench::Stun(Socket, Peer.Endpoint.ToString(), 80ms), Case.Expected) << Case.Name;
        EXPECT_EQ(Peer.SeenOnce(Case.Requests).size(), Case.Requests) << Case.Name;
    }
}

TEST(NatStun, ServerTextsAndWhatIsNeverSent)
{
    const FIpEndpoint Mapped = FIpEndpoint::V4(198, 51, 100, 7, 40000);
    FNatScriptedPeer Peer(FIpEndpoint::V4(127, 0, 0, 1, 0), NatStunAnswering(Mapped));
    FProbeSocket Socket = UdpBench::NewSocket();
    // A bare number is that port on loopback.
    EXPECT_EQ(NatBench::Stun(Socket, " " + std::to_string(Peer.Endpoint.Port) + " ", 100ms), Mapped);

    // An IPv6 literal and a port out of range send nothing: the socket stays unbound.
    FProbeSocket Untouched = UdpBench::NewSocket();
    Untouched.SetReceiveTimeout(321ms);
    const std::chrono::milliseconds Before = NatStunTestTimeout(Untouched);
    for (const char* Text : {"[::1]:3478", "::1", "127.0.0.1:99999"})
        EXPECT_EQ(NatBench::Stun(Untouched, Text, 50ms), std::nullopt) << Text;
    EXPECT_EQ(Untouched.LocalEndpoint().Port, 0);
    EXPECT_EQ(NatStunTestTimeout(Untouched), Before);
}

TEST(NatStun, ASendTheNetworkRefusesThrowsAndStillRestoresTheTimeout)
{
    FProbeSocket Socket = UdpBench::NewSocket();
    Socket.SetReceiveTimeout(777ms);
    const std::chrono::milliseconds Before = NatStunTestTimeout(Socket);
    // Port 0 is no destination: the system refuses the send.
    EXPECT_THROW(NatBench::Stun(Socket, FIpEndpoint::V4(127, 0, 0, 1, 0), 50ms), std::system_error);
    EXPECT_EQ(NatStunTestTimeout(Socket), Before);
}

TEST(NatStun, CoturnSeesTheSocketAsItsOwnLoopbackEndpoint)
{
    FNatCoturn Coturn;
    if (!Coturn.Ready()) GTEST_SKIP() << Coturn.WhyNot();
    FProbeSocket Socket = UdpBench::NewSocket();
    Socket.Bind(FIpEndpoint::V4(127, 0, 0, 1, 0));
    EXPECT_EQ(NatBench::Stun(Socket, Coturn.Server()), Socket.LocalEndpoint());
    EXPECT_EQ(NatBench::Stun(Socket, Coturn.Server("127.0.0.2")), Socket.LocalEndpoint());
}

// --- local addresses --------------------------------------------------------

TEST(NatStun, LocalAddressesHoldLoopbackAndAnUnreadableListIsAnError)
{
    const FLocalAddressSet Addresses = NatBench::LocalAddresses();
    EXPECT_TRUE(Addresses.contains(FLocalAddress{FIpEndpoint::V4(127, 0, 0, 1, 0), 0}));
    for (const FLocalAddress& Address : Addresses) EXPECT_EQ(Address.Address.Port, 0);

    // An empty set would make any public address look like a NAT's.
    const auto Unreadable = [](ifaddrs**)
    {
        errno = EACCES;
        return -1;
    };
    EXPECT_THROW(NatBench::LocalAddresses(Unreadable), std::system_error);
}

TEST(NatStun, DefaultServersAreTheGivenHostsOnTheirServicePorts)
{
    EXPECT_EQ(NatBench::DefaultStunServers({}), std::vector<std::string>{});
    const std::vector<std::string> Hosts{"a.example", "b.example", "c.example", "d.example"};
    EXPECT_EQ(NatBench::DefaultStunServers(Hosts),
              (std::vector<std::string>{"a.example:3478", "b.example:19302", "c.example:19302"}));
}

} // namespace
} // namespace vorel
