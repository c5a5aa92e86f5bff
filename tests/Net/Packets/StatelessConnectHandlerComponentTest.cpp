#include "Core/ErederIzuravi.h"
#include "Core/Log.h"
#include "TestKit/HandshakeTestClient.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of live heap bytes (its header is not always installed).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include <random>

namespace vorel
{
namespace
{

using namespace vorel::test;

const FIpEndpoint Client = FIpEndpoint::V4(127, 0, 0, 1, 7777);
const FIpEndpoint OtherClient = FIpEndpoint::V4(127, 0, 0, 2, 7777);

void ExpectNoState(StatelessConnectHandlerComponent& C)
{
    EXPECT_FALSE(C.GetAcceptedAddress().has_value());
    EXPECT_EQ(C.GetAcceptedCookie(), FCookie{});
    EXPECT_FALSE(C.WasRestart());
    EXPECT_EQ(C.GetLastServerSequence(), 0);
    EXPECT_EQ(C.GetLastClientSequence(), 0);
}

// Sends an initial packet at the driver's current time and returns the challenge.
FServerHandshake GetChallenge(FTestHandshakeDriver& Driver, const FIpEndpoint& From)
{
    EXPECT_TRUE(Driver.Receive(From, MakeInitialPacket()));
    auto Sent = Driver.TakeLastSent();
    EXPECT_TRUE(Sent.has_value());
    if (!Sent) return {};
    EXPECT_EQ(Sent->Address, From);
    EXPECT_EQ(Sent->Bytes.size(), 25u);
    auto Challenge = ParseServerHandshake(Sent->Bytes);
    EXPECT_TRUE(Challenge.has_value());
    return Challenge.value_or(FServerHandshake{});
}

TEST(StatelessHandshake, FullExchangeAgreesOnSequences)
{
    FLogCapture Log;
    FTestHandshakeDriver Driver;
    Driver.Time = 3.5f;
    const FServerHandshake Challenge = GetChallenge(Driver, Client);
    ASSERT_TRUE(Challenge.bHandshake);
    EXPECT_FALSE(Challenge.bRestart);
    EXPECT_EQ(Challenge.PayloadBits, 199);
    EXPECT_EQ(Challenge.Timestamp, 3.5f);
    EXPECT_EQ(Challenge.bSecretIdOrAck, Driver.Stateless().GetActiveSecretIndex() == 1);
    // The challenge itself leaves nothing behind.
    ExpectNoState(Driver.Stateless());

    Driver.Time = 4.0f;
    ASSERT_TRUE(Driver.Receive(Client, MakeResponse(Challenge)));
    auto Sent = Driver.TakeLastSent();
    ASSERT_TRUE(Sent.has_value());
    EXPECT_EQ(Sent->Bytes.size(), 25u);
    auto Ack = ParseServerHandshake(Sent->Bytes);
    ASSERT_TRUE(Ack.has_value());
    EXPECT_TRUE(Ack->bHandshake);
    EXPECT_FALSE(Ack->bRestart);
    EXPECT_TRUE(Ack->bSecretIdOrAck);
    EXPECT_EQ(Ack->Timestamp, -1.0f);
    EXPECT_EQ(Ack->Cookie, Challenge.Cookie);
    // The acknowledgement's timestamp on the wire: bytes 00 00 80 BF from bit 7.
    {
        std::vector<uint8_t> Bytes = Sent->Bytes;
        FBitReader R(std::span<uint8_t>(Bytes), 199);
        R.Pos = 7;
        uint8_t Time[4];
        R.Serialize(Time, 4);
        EXPECT_EQ(Hex({Time, Time + 4}), "000080BF");
    }

    StatelessConnectHandlerComponent& Server = Driver.Stateless();
    ASSERT_TRUE(Server.GetAcceptedAddress().has_value());
    EXPECT_EQ(*Server.GetAcceptedAddress(), Client);
    EXPECT_FALSE(Server.WasRestart());
    EXPECT_EQ(Server.GetAcceptedCookie(), Challenge.Cookie);

    int ServerSequence = -1;
    int ClientSequence = -1;
    Server.GetChallengeSequences(ServerSequence, ClientSequence);
    const auto [ClientSeesServer, ClientSeesClient] = SequencesFromCookie(Ack->Cookie);
    EXPECT_EQ(ServerSequence, ClientSeesServer);
    EXPECT_EQ(ClientSequence, ClientSeesClient);
    EXPECT_TRUE(Log.Contains(fmt::format("GetChallengeSequences: serverSequence={} clientSequence={}", ServerSequence,
                                         ClientSequence)));
    EXPECT_TRUE(Log.Contains("SendConnectChallenge\n"));
    EXPECT_TRUE(Log.Contains("SendChallengeAck\n"));
    EXPECT_TRUE(Log.Contains("cookieDelta: 0.5, secretDelta: 3.5, bValidCookieLifetime: True, bValidSecretIdTimestamp: True"));

    // The accepted-cookie line names only a prefix of the cookie.
    const std::string FullHex = Hex({Challenge.Cookie.begin(), Challenge.Cookie.end()});
    EXPECT_TRUE(Log.Contains("Cookie hex=" + FullHex.substr(0, 8) + "... seqA(raw)=")) << Log.Text();
    EXPECT_FALSE(Log.Contains(FullHex));

    Server.ResetChallengeData();
    ExpectNoState(Server);
}

TEST(StatelessHandshake, CookieIsHmacSha1OverTimestampAndAddressText)
{
    FTestHandshakeDriver Driver;
    Driver.Time = 12.25f;
    const FIpEndpoint From = FIpEndpoint::V4(127, 0, 0, 9, 61000);
    const FServerHandshake Challenge = GetChallenge(Driver, From);
    // Recompute with the component's own key through the reference function:
    // the cookie of the same inputs under another secret must differ.
    const FCookie Same = Driver.Stateless().GenerateCookie(From, Challenge.bSecretIdOrAck, 12.25f);
    EXPECT_EQ(Same, Challenge.Cookie);
    EXPECT_NE(Driver.Stateless().GenerateCookie(From, !Challenge.bSecretIdOrAck, 12.25f), Challenge.Cookie);
    EXPECT_NE(Driver.Stateless().GenerateCookie(FIpEndpoint::V4(127, 0, 0, 9, 61001), Challenge.bSecretIdOrAck, 12.25f),
              Challenge.Cookie);
    EXPECT_NE(Driver.Stateless().GenerateCookie(From, Challenge.bSecretIdOrAck, 12.5f), Challenge.Cookie);
}

TEST(StatelessHandshake, ResponsesThatMustBeRefusedCreateNoState)
{
    struct FCase
    {
        const char* Name;
        float ResponseTime;       // driver time when the response arrives
        FIpEndpoint From;         // where the response comes from
        int FlipCookieByte;       // -1: echo unchanged
        float TimestampOverride;  // < -1: echo unchanged
        int Rotations;            // secret rotations between challenge and response
    };
    const FCase Cases[] = {
        {"stale at 40.0 s", 50.0f, Client, -1, -2.0f, 0},
        {"long stale", 200.0f, Client, -1, -2.0f, 0},
        {"wrong HMAC (one byte)", 11.0f, Client, 7, -2.0f, 0},
        {"wrong HMAC (first byte)", 11.0f, Client, 0, -2.0f, 0},
        {"replayed from another address", 11.0f, OtherClient, -1, -2.0f, 0},
        {"timestamp from the future", 11.0f, Client, -1, 30.0f, 0},
        {"replayed after two rotations", 30.0f, Client, -1, -2.0f, 2},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FTestHandshakeDriver Driver;
        Driver.Time = 10.0f;
        FServerHandshake Challenge = GetChallenge(Driver, Client);
        for (int I = 0; I < Case.Rotations; ++I)
        {
            Driver.Time += 10.0f;
            Driver.Stateless().UpdateSecret();
        }
        if (Case.FlipCookieByte >= 0) Challenge.Cookie[Case.FlipCookieByte] ^= 0x01;
        if (Case.TimestampOverride >= -1.0f) Challenge.Timestamp = Case.TimestampOverride;
        Driver.Time = Case.ResponseTime;
        EXPECT_TRUE(Driver.Receive(Case.From, MakeResponse(Challenge)));
        EXPECT_TRUE(Driver.Sent.empty()) << "no acknowledgement";
        ExpectNoState(Driver.Stateless());
    }
}

TEST(StatelessHandshake, CookieLifetimeEndsAtFortySeconds)
{
    for (const auto& [Age, bAccepted] : {std::pair{39.9f, true}, std::pair{40.0f, false}, std::pair{0.0f, true}})
    {
        SCOPED_TRACE(Age);
        FTestHandshakeDriver Driver;
        Driver.Time = 1.0f;
        const FServerHandshake Challenge = GetChallenge(Driver, Client);
        Driver.Time = 1.0f + Age;
        Driver.Receive(Client, MakeResponse(Challenge));
        EXPECT_EQ(Driver.Stateless().GetAcceptedAddress().has_value(), bAccepted);
        EXPECT_EQ(Driver.Sent.size(), bAccepted ? 1u : 0u);
    }
}

TEST(StatelessHandshake, OneRotationKeepsOlderCookiesValid)
{
    FTestHandshakeDriver Driver;
    Driver.Time = 2.0f;
    const FServerHandshake Old = GetChallenge(Driver, Client);
    const uint8_t OldId = Old.bSecretIdOrAck;
    Driver.Time = 17.0f;
    Driver.Stateless().UpdateSecret();
    EXPECT_NE(Driver.Stateless().GetActiveSecretIndex(), OldId);

    Driver.Time = 18.0f;
    Driver.Receive(Client, MakeResponse(Old));
    EXPECT_TRUE(Driver.Stateless().GetAcceptedAddress().has_value()) << "previous secret, issued before the rotation";
    Driver.Stateless().ResetChallengeData();
    Driver.Sent.clear();

    // The same (previous) secret id with a timestamp after the rotation.
    FServerHandshake Forged = Old;
    Forged.Timestamp = 17.5f;
    Forged.Cookie = Driver.Stateless().GenerateCookie(Client, OldId, 17.5f);
    Driver.Receive(Client, MakeResponse(Forged));
    EXPECT_FALSE(Driver.Stateless().GetAcceptedAddress().has_value());
    EXPECT_TRUE(Driver.Sent.empty());
}

TEST(StatelessHandshake, TickRotatesBetweenFifteenAndTwentySeconds)
{
    FTestHandshakeDriver Driver;
    StatelessConnectHandlerComponent& C = Driver.Stateless();
    const uint8_t First = C.GetActiveSecretIndex();
    EXPECT_EQ(First, 0);
    for (Driver.Time = 0.0f; Driver.Time <= 15.0f; Driver.Time += 0.25f) Driver.GetConnectionlessHandler()->Tick(0.25f);
    EXPECT_EQ(C.GetActiveSecretIndex(), First);
    for (; Driver.Time <= 20.25f && C.GetActiveSecretIndex() == First; Driver.Time += 0.25f)
        Driver.GetConnectionlessHandler()->Tick(0.25f);
    EXPECT_NE(C.GetActiveSecretIndex(), First);
    EXPECT_GT(C.GetSecretRotatedAt(), 15.0f);
    EXPECT_LE(C.GetSecretRotatedAt(), 20.25f);
}

TEST(StatelessHandshake, ChallengeAtTimeZeroReadsAsAFreshInitialPacket)
{
    FTestHandshakeDriver Driver;
    Driver.Time = 0.0f;
    const FServerHandshake Challenge = GetChallenge(Driver, Client);
    EXPECT_EQ(Challenge.Timestamp, 0.0f);
    Driver.Receive(Client, MakeResponse(Challenge));
    auto Again = Driver.TakeLastSent();
    ASSERT_TRUE(Again.has_value());
    auto Parsed = ParseServerHandshake(Again->Bytes);
    ASSERT_TRUE(Parsed.has_value());
    EXPECT_FALSE(Parsed->bSecretIdOrAck && Parsed->Timestamp == -1.0f) << "a new challenge, not an ack";
    ExpectNoState(Driver.Stateless());
}

TEST(StatelessHandshake, InitialPacketIgnoresItsCookieBytes)
{
    FTestHandshakeDriver Driver;
    Driver.Time = 5.0f;
    for (uint8_t Fill : {uint8_t(0x00), uint8_t(0xFF), uint8_t(0x5A)})
    {
        EXPECT_TRUE(Driver.Receive(Client, MakeInitialPacket(Fill)));
        auto Sent = Driver.TakeLastSent();
        ASSERT_TRUE(Sent.has_value());
        EXPECT_EQ(ParseServerHandshake(Sent->Bytes)->Timestamp, 5.0f);
        ExpectNoState(Driver.Stateless());
    }
}

TEST(StatelessHandshake, RestartResponseAcceptsThePriorCookie)
{
    FTestHandshakeDriver Driver;
    Driver.Time = 6.0f;
    const FServerHandshake Challenge = GetChallenge(Driver, Client);
    FCookie Prior;
    for (size_t I = 0; I < Prior.size(); ++I) Prior[I] = static_cast<uint8_t>(0xA0 + I);
    Driver.Time = 7.0f;
    const std::vector<uint8_t> Response = MakeResponse(Challenge, &Prior);
    EXPECT_EQ(Response.size(), 45u);
    Driver.Receive(Client, Response);
    StatelessConnectHandlerComponent& C = Driver.Stateless();
    ASSERT_TRUE(C.GetAcceptedAddress().has_value());
    EXPECT_TRUE(C.WasRestart());
    EXPECT_EQ(C.GetAcceptedCookie(), Prior);
    EXPECT_EQ(C.GetLastServerSequence(), 0);
    auto Ack = ParseServerHandshake(Driver.TakeLastSent()->Bytes);
    EXPECT_EQ(Ack->Cookie, Prior);
}

TEST(StatelessHandshake, DataFromUnknownAddressGetsRestartRequest)
{
    FLogCapture Log;
    FTestHandshakeDriver Driver;
    EXPECT_TRUE(Driver.Receive(Client, MakeDataPacket({true, false, true})));
    auto Sent = Driver.TakeLastSent();
    ASSERT_TRUE(Sent.has_value());
    EXPECT_EQ(Hex(Sent->Bytes), "77");
    EXPECT_FALSE(Log.Contains("Invalid handshake packet size bits"));

    // Not for an address that closed a connection recently.
    EXPECT_TRUE(Driver.Receive(Client, MakeDataPacket({true}), true));
    EXPECT_TRUE(Driver.Sent.empty());
    ExpectNoState(Driver.Stateless());
}

TEST(StatelessHandshake, TruncatedAndMalformedPacketsAreRefused)
{
    const std::vector<uint8_t> Initial = MakeInitialPacket();
    std::vector<std::vector<uint8_t>> Bad;
    // Every shorter cut of a valid initial packet that still ends in a set
    // bit (a cut ending in a zero byte is refused before any layer sees it).
    for (size_t Length = 1; Length < Initial.size(); ++Length)
    {
        std::vector<uint8_t> Cut(Initial.begin(), Initial.begin() + Length);
        if (Cut.back() == 0) Cut.back() = 0x80;
        Bad.push_back(Cut);
    }
    Bad.push_back({0x1F});                       // header and a handshake bit only
    Bad.push_back({0x00});                       // last byte zero
    std::vector<uint8_t> Long = Initial;         // one byte too many
    Long.back() = 0xFF;
    Long.push_back(0x01);
    Bad.push_back(Long);

    for (const std::vector<uint8_t>& Packet : Bad)
    {
        SCOPED_TRACE(Hex(Packet));
        FTestHandshakeDriver Driver;
        Driver.Time = 3.0f;
        const bool bTaken = Driver.Receive(Client, Packet);
        // A cut whose handshake bit is 0 is a data packet and gets a restart request.
        if (bTaken)
        {
            ASSERT_EQ(Driver.Sent.size(), 1u);
            EXPECT_EQ(Hex(Driver.Sent[0].Bytes), "77");
        }
        else
        {
            EXPECT_TRUE(Driver.Sent.empty());
        }
        ExpectNoState(Driver.Stateless());
    }
}

TEST(StatelessHandshake, WrongSizeHandshakeIsAParseFailure)
{
    FLogCapture Log;
    FTestHandshakeDriver Driver;
    // Header, handshake bit 1, then 10 bits: neither 1, 194 nor 354.
    FBitWriter W(64, true);
    WriteHeader(W);
    W.WriteBit(true);
    for (int I = 0; I < 10; ++I) W.WriteBit(false);
    EXPECT_FALSE(Driver.Receive(Client, Finish(W)));
    EXPECT_TRUE(Log.Contains("Error reading handshake packet"));
    EXPECT_TRUE(Log.Contains("bHandshakePacket: False, bRestartHandshake: False, secretId: 0, timestamp: 0"));
    EXPECT_TRUE(Driver.Sent.empty());
}

TEST(StatelessHandshake, IsInitialConnectPacket)
{
    FTestHandshakeDriver Driver;
    Driver.Time = 8.0f;
    const FServerHandshake Challenge = GetChallenge(Driver, Client);
    std::vector<uint8_t> Initial = MakeInitialPacket();
    std::vector<uint8_t> Longer = Initial;
    Longer.push_back(0x01);
    std::vector<uint8_t> ZeroEnd = Initial;
    ZeroEnd.back() = 0;
    const std::pair<std::vector<uint8_t>, bool> Cases[] = {
        {Initial, true}, {Longer, false}, {ZeroEnd, false}, {MakeResponse(Challenge), false}, {{0x77}, false}};
    for (const auto& [Bytes, bExpected] : Cases)
    {
        SCOPED_TRACE(Hex(Bytes));
        FReceivedPacketView View;
        View.Address = Client;
        View.Data = Bytes;
        View.CountBytes = static_cast<int>(Bytes.size());
        View.CountBits = View.CountBytes * 8;
        EXPECT_EQ(StatelessConnectHandlerComponent::IsInitialConnectPacket(View), bExpected);
    }
}

TEST(StatelessHandshake, NoDriverSendsNothing)
{
    PacketHandler Handler;
    Handler.PacketBitLimit = PacketHandler::ConnectionlessPacketBitLimit;
    StatelessConnectHandlerComponent& C = Handler.AddHandler<StatelessConnectHandlerComponent>();
    C.UpdateSecret();
    EXPECT_EQ(C.GetSecretRotatedAt(), 0.0f);
    Handler.InitializeComponents();
    std::vector<uint8_t> Initial = MakeInitialPacket();
    FReceivedPacketView View{Client, {}, Initial, 25, 200};
    EXPECT_TRUE(Handler.IncomingConnectionless(View));
    ExpectNoState(C);
}

TEST(StatelessHandshake, ShutDownDriverSendsNothing)
{
    FTestHandshakeDriver Driver;
    Driver.bShutDown = true;
    EXPECT_TRUE(Driver.Receive(Client, MakeInitialPacket()));
    EXPECT_TRUE(Driver.Sent.empty());
    EXPECT_FALSE(Driver.GetConnectionlessHandler()->bPassThrough);
}

// A response resent on the connection is acknowledged again until the
// client's first data packet arrives there.
TEST(StatelessHandshake, ConnectionChainAcknowledgesAgainUntilData)
{
    FTestHandshakeDriver Driver;
    Driver.Time = 2.0f;
    const FServerHandshake Challenge = GetChallenge(Driver, Client);
    Driver.Receive(Client, MakeResponse(Challenge));
    Driver.Sent.clear();

    // A chain of the stateless layer alone, as "stateless" gives it.
    FConnectionHandlerChain Chain =
        InitConnectionHandler(RErederIzuravi{{"NET_HANDLER_COMPONENTS", "stateless"}}, &Driver, &Driver.Stateless());
    Driver.Stateless().ResetChallengeData();
    ASSERT_EQ(Chain.Handler->GetComponents().size(), 1u);
    EXPECT_EQ(Chain.ReservedPacketBits, 6);

    auto Receive = [&](std::vector<uint8_t> Bytes) {
        FReceivedPacketView View{Client, {}, Bytes, static_cast<int>(Bytes.size()), static_cast<int>(Bytes.size()) * 8};
        return std::pair{Chain.Handler->Incoming_Internal(View), View.CountBits};
    };

    EXPECT_TRUE(Receive(MakeResponse(Challenge)).first);
    ASSERT_EQ(Driver.Sent.size(), 1u);
    EXPECT_EQ(ParseServerHandshake(Driver.Sent[0].Bytes)->Cookie, Challenge.Cookie);
    Driver.Sent.clear();

    const auto [bOk, Bits] = Receive(MakeDataPacket({true, true, false}));
    EXPECT_TRUE(bOk);
    EXPECT_EQ(Bits, 3);
    EXPECT_FALSE(Chain.StatelessConnectComponent->GetAcceptedAddress().has_value());

    EXPECT_TRUE(Receive(MakeResponse(Challenge)).first);
    EXPECT_TRUE(Driver.Sent.empty());
}

size_t LiveHeapBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 Info = mallinfo2();
    return Info.uordblks + Info.hblkhd;
#endif
}

// 100,000 initial packets from random loopback addresses: each gets a
// challenge and nothing of it is kept.
TEST(StatelessHandshake, FloodOfInitialPacketsLeavesNoState)
{
    FTestHandshakeDriver Driver;
    Driver.Time = 1.0f;
    const bool bWasSilenced = Log::IsSilenced();
    Log::SetSilenced(true);
    std::mt19937 Random(1234);
    const std::vector<uint8_t> Initial = MakeInitialPacket();
    size_t Challenges = 0;
    auto Flood = [&](int Count) {
        for (int I = 0; I < Count; ++I)
        {
            const uint32_t R = Random();
            const FIpEndpoint From = FIpEndpoint::V4(127, uint8_t(R), uint8_t(R >> 8), uint8_t(R >> 16),
                                                     static_cast<uint16_t>(1024 + (Random() % 60000)));
            Driver.Receive(From, Initial);
            Challenges += Driver.Sent.size();
            Driver.Sent.clear();
            Driver.Time += 0.0001f;
            Driver.GetConnectionlessHandler()->Tick(0.0001f);
        }
    };
    Flood(1000); // warm the buffers and the pools
    const size_t Before = LiveHeapBytes();
    Flood(100000);
    const size_t After = LiveHeapBytes();
    Log::SetSilenced(bWasSilenced);

    EXPECT_EQ(Challenges, 101000u);
    ExpectNoState(Driver.Stateless());
    // Per-address state of even one pointer each would be 800 KB.
    EXPECT_LT(After > Before ? After - Before : 0, 64u * 1024u) << "before " << Before << " after " << After;
}

TEST(StatelessHandshake, ARefusedPacketDoesNotRefuseTheNextOne)
{
    // The chain reuses its reader; the error flag of a refused packet must not
    // carry over, or one bad datagram would close the handshake to everybody.
    FLogCapture Log;
    FTestHandshakeDriver Driver;
    Driver.Time = 2.0f;
    FBitWriter W(64, true);
    WriteHeader(W);
    W.WriteBit(true);
    for (int I = 0; I < 10; ++I) W.WriteBit(false);
    EXPECT_FALSE(Driver.Receive(Client, Finish(W)));

    EXPECT_TRUE(Driver.Receive(Client, MakeInitialPacket()));
    auto Challenge = Driver.TakeLastSent();
    ASSERT_TRUE(Challenge.has_value());
    EXPECT_EQ(Challenge->Bytes.size(), 25u);
    EXPECT_TRUE(Driver.Receive(Client, MakeDataPacket({true})));
    EXPECT_EQ(Hex(Driver.TakeLastSent()->Bytes), "77");
}

} // namespace
} // namespace vorel
