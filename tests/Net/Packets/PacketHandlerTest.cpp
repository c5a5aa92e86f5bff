#include "Core/BitReader.h"
#include "Core/BitWriter.h"
#include "Core/ErederIzuravi.h"
#include "Core/Exceptions.h"
#include "Core/Log.h"
#include "Net/GravikNetException.h"
#include "Net/Packets/AesHandlerComponent.h"
#include "Net/Packets/PacketHandler.h"
#include "Net/Packets/StatelessConnectHandlerComponent.h"
#include "Net/Packets/ZenthHandlerComponent.h"
#include "TestKit/HandshakeTestClient.h"

#include <gtest/gtest.h>

#include <random>

namespace vorel
{
namespace
{

using namespace vorel::test;

// Records what reached it; adds nothing to outgoing packets.
class FRecordingComponent final : public HandlerComponent
{
public:
    explicit FRecordingComponent(PacketHandler& InHandler) : HandlerComponent(InHandler, "FRecordingComponent") {}
    void Incoming(FBitReader& Packet) override
    {
        SeenPos = Packet.Pos;
        SeenBits = Packet.GetBitsLeft();
    }
    void Outgoing(std::unique_ptr<FBitWriter>&, FOutPacketTraits&) override {}
    void Initialize() override
    {
        bActive = true;
        Initialized();
    }
    int GetReservedPacketBits() const override { return Reserved; }
    void NotifyHandshakeBegin() override { ++Notified; }

    int Reserved = 0;
    int64_t SeenPos = -1;
    int64_t SeenBits = -1;
    int Notified = 0;
};

std::vector<std::string> ComponentNames(const PacketHandler& Handler)
{
    std::vector<std::string> Names;
    for (const auto& C : Handler.GetComponents()) Names.push_back(C->Name);
    return Names;
}

std::vector<uint8_t> Bytes(std::span<const uint8_t> Data) { return {Data.begin(), Data.end()}; }

FConnectionHandlerChain DefaultChain()
{
    return InitConnectionHandler(RErederIzuravi{}, nullptr, nullptr);
}

TEST(PacketHandler, ChainFromSetting)
{
    const std::string Z = "ZenthHandlerComponent";
    const std::string A = "AESHandlerComponent";
    const std::string S = "StatelessConnectHandlerComponent";
    struct FCase
    {
        std::optional<std::string> Setting;
        std::vector<std::string> Expected;
        const char* ExpectedLine;
    };
    const FCase Cases[] = {
        {std::nullopt, {Z, A, S}, nullptr},
        {"", {Z, A, S}, nullptr},
        {"aes", {A, S}, nullptr},
        {" Stateless , ZENTH ", {Z, S}, nullptr},
        {"zenth,,foo", {Z, S}, "InitHandler: unknown packet handler component 'foo', ignoring"},
        {"zenth,zenth", {Z, Z, S}, nullptr},
        {",", {S}, nullptr},
        {"stateless,stateless", {S}, nullptr},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Setting.value_or("(unset)"));
        FLogCapture Log;
        RErederIzuravi Settings;
        if (Case.Setting) Settings = Settings.With({{"NET_HANDLER_COMPONENTS", *Case.Setting}});
        FConnectionHandlerChain Chain = InitConnectionHandler(Settings, nullptr, nullptr);
        EXPECT_EQ(ComponentNames(*Chain.Handler), Case.Expected);
        EXPECT_EQ(Chain.StatelessConnectComponent, Chain.Handler->GetComponents().back().get());
        EXPECT_EQ(Chain.Handler->GetState(), EHandlerState::Ready);
        if (Case.ExpectedLine) { EXPECT_EQ(Log.CountOf(Case.ExpectedLine), 1u); }
    }
}

TEST(PacketHandler, ReservedBitsAndLimitsOfTheDefaultChain)
{
    FConnectionHandlerChain Chain = DefaultChain();
    EXPECT_EQ(Chain.ReservedPacketBits, 154);
    const auto& C = Chain.Handler->GetComponents();
    ASSERT_EQ(C.size(), 3u);
    EXPECT_EQ(C[0]->OutgoingBitLimit, 8050);
    EXPECT_EQ(C[1]->OutgoingBitLimit, 8187);
    EXPECT_EQ(C[2]->OutgoingBitLimit, 8192);
}

TEST(PacketHandler, EmptyPacketThroughTheDefaultChainIsSixBits)
{
    FConnectionHandlerChain Chain = DefaultChain();
    FOutPacketTraits Traits;
    const ProcessedPacket Out = Chain.Handler->Outgoing_Internal({}, 0, Traits, false, FIpEndpoint{});
    EXPECT_FALSE(Out.Error);
    EXPECT_EQ(Out.CountBits, 6);
    // 1, 1, 1, 0 header, 0 handshake bit, 1 termination bit.
    EXPECT_EQ(Hex(Bytes(Out.Data)), "27");
}

TEST(PacketHandler, OversizedPacketComesBackFlaggedAndDoesNotPoisonTheNext)
{
    FConnectionHandlerChain Chain = DefaultChain();
    FOutPacketTraits Traits;
    std::vector<uint8_t> Big(1007, 0xA5);
    Big.back() = 0x07; // 8051 bits
    const ProcessedPacket Failed = Chain.Handler->Outgoing_Internal(Big, 8051, Traits, false, FIpEndpoint{});
    EXPECT_TRUE(Failed.Error);
    EXPECT_EQ(Failed.CountBits, 8051);
    EXPECT_EQ(Failed.Data.data(), Big.data());

    // 8050 bits fit; the earlier failure does not stick to the reused writer.
    const ProcessedPacket Fits = Chain.Handler->Outgoing_Internal(Big, 8050, Traits, false, FIpEndpoint{});
    EXPECT_FALSE(Fits.Error);
    const ProcessedPacket Small = Chain.Handler->Outgoing_Internal(Big, 10, Traits, false, FIpEndpoint{});
    EXPECT_FALSE(Small.Error);
}

TEST(PacketHandler, PassThroughReturnsTheExactInput)
{
    FConnectionHandlerChain Chain = DefaultChain();
    Chain.Handler->bPassThrough = true;
    FOutPacketTraits Traits;
    const std::vector<uint8_t> In = {0x12, 0x34, 0x05};
    const ProcessedPacket Out = Chain.Handler->Outgoing_Internal(In, 19, Traits, false, FIpEndpoint{});
    EXPECT_EQ(Out, (ProcessedPacket{In, 19, false}));
}

TEST(PacketHandler, IncomingDropsTheTerminationBitAndEverythingAbove)
{
    struct FCase
    {
        std::vector<uint8_t> Datagram;
        int64_t ExpectedBits;
    };
    const FCase Cases[] = {
        {{0x01}, 0}, {{0x80}, 7}, {{0xAB, 0x05}, 10}, {{0xFF, 0xFF}, 15}, {{0x00, 0x01}, 8}, {{0x12, 0x34, 0x80}, 23},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Hex(Case.Datagram));
        PacketHandler Handler;
        FRecordingComponent& R = Handler.AddHandler<FRecordingComponent>();
        Handler.InitializeComponents();
        std::vector<uint8_t> Data = Case.Datagram;
        FReceivedPacketView View{FIpEndpoint{}, {}, Data, int(Data.size()), int(Data.size()) * 8};
        EXPECT_TRUE(Handler.Incoming_Internal(View));
        EXPECT_EQ(R.SeenPos, 0);
        EXPECT_EQ(R.SeenBits, Case.ExpectedBits);
        EXPECT_EQ(View.CountBits, Case.ExpectedBits);
        EXPECT_EQ(View.CountBytes, (Case.ExpectedBits + 7) / 8);
        if (Case.ExpectedBits >= 8) { EXPECT_EQ(View.Data[0], Case.Datagram[0]); }
    }
}

TEST(PacketHandler, RefusedDatagrams)
{
    FConnectionHandlerChain Chain = DefaultChain();
    std::vector<uint8_t> ZeroEnd = {0x27, 0x00};
    FReceivedPacketView View{FIpEndpoint{}, {}, ZeroEnd, 2, 16};
    EXPECT_FALSE(Chain.Handler->Incoming_Internal(View));

    FReceivedPacketView Empty{FIpEndpoint{}, {}, {}, 0, 0};
    EXPECT_THROW(Chain.Handler->Incoming_Internal(Empty), GravikOutOfRangeException);
}

TEST(PacketHandler, SingleByteOneIsAnEmptyPacket)
{
    FConnectionHandlerChain Chain = DefaultChain();
    std::vector<uint8_t> Data = {0x01};
    FReceivedPacketView View{FIpEndpoint{}, {}, Data, 1, 8};
    EXPECT_TRUE(Chain.Handler->Incoming_Internal(View));
    EXPECT_EQ(View.CountBits, 0);
    EXPECT_EQ(View.CountBytes, 0);
}

// Later layers read from bit 0 of what the layers nearer the socket left.
TEST(PacketHandler, LayersBehindTheHandshakeReadRealignedPackets)
{
    PacketHandler Handler;
    FRecordingComponent& R = Handler.AddHandler<FRecordingComponent>();
    Handler.AddHandler<StatelessConnectHandlerComponent>();
    EXPECT_EQ(Handler.InitializeComponents(), 6);
    std::vector<uint8_t> Data = MakeDataPacket({true, false, true, true, false, false, true, true, true});
    FReceivedPacketView View{FIpEndpoint{}, {}, Data, int(Data.size()), int(Data.size()) * 8};
    EXPECT_TRUE(Handler.Incoming_Internal(View));
    EXPECT_EQ(R.SeenPos, 0);
    EXPECT_EQ(R.SeenBits, 9);
    EXPECT_EQ(View.CountBits, 9);
    EXPECT_EQ(Hex(Bytes(View.Data)), "CD01");
}

TEST(PacketHandler, RoundTripThroughTheDefaultChain)
{
    FConnectionHandlerChain Sender = DefaultChain();
    FConnectionHandlerChain Receiver = DefaultChain();
    std::mt19937 Random(99);
    FOutPacketTraits Traits;
    for (int Bits : {1, 7, 8, 9, 100, 1000, 4097, 8050})
    {
        SCOPED_TRACE(Bits);
        std::vector<uint8_t> Packet((Bits + 7) / 8);
        for (uint8_t& B : Packet) B = static_cast<uint8_t>(Random());
        if (Bits % 8) Packet.back() &= static_cast<uint8_t>((1u << (Bits % 8)) - 1);
        const ProcessedPacket Out = Sender.Handler->Outgoing_Internal(Packet, Bits, Traits, false, FIpEndpoint{});
        ASSERT_FALSE(Out.Error);
        EXPECT_LE(Out.CountBits, Bits + 154);
        std::vector<uint8_t> Wire = Bytes(Out.Data);
        FReceivedPacketView View{FIpEndpoint{}, {}, Wire, int(Wire.size()), int(Wire.size()) * 8};
        ASSERT_TRUE(Receiver.Handler->Incoming_Internal(View));
        // A compressed packet comes back as whole bytes; the bits beyond the
        // original are zeros.
        ASSERT_GE(View.CountBits, Bits);
        ASSERT_LT(View.CountBits, ((Bits + 7) / 8) * 8 + 1);
        std::vector<uint8_t> Got(View.Data.begin(), View.Data.begin() + View.CountBytes);
        Got.resize(Packet.size());
        if (Bits % 8) Got.back() &= static_cast<uint8_t>((1u << (Bits % 8)) - 1);
        EXPECT_EQ(Got, Packet);
    }
}

TEST(PacketHandler, EmptyChainIsReadyAndAddsNoTerminationBit)
{
    PacketHandler Handler;
    Handler.UpdateInitialState();
    EXPECT_EQ(Handler.GetState(), EHandlerState::Ready);
    EXPECT_EQ(Handler.GetTotalReservedPacketBits(), 0);
    FOutPacketTraits Traits;
    const std::vector<uint8_t> In = {0x05};
    const ProcessedPacket Out = Handler.Outgoing_Internal(In, 3, Traits, false, FIpEndpoint{});
    EXPECT_EQ(Out.CountBits, 3);
    EXPECT_EQ(Hex(Bytes(Out.Data)), "05");
}

TEST(PacketHandler, InvalidReservedBitsStopStartUp)
{
    PacketHandler Handler;
    Handler.AddHandler<FRecordingComponent>().Reserved = -1;
    try
    {
        Handler.InitializeComponents();
        FAIL() << "expected an exception";
    }
    catch (const GravikNetException& E)
    {
        EXPECT_STREQ(E.what(), "Handler returned invalid 'GetReservedPacketBits' value");
    }
}

TEST(PacketHandler, BeginHandshakingOnAReadyChainNotifiesNobody)
{
    PacketHandler Handler;
    FRecordingComponent& R = Handler.AddHandler<FRecordingComponent>();
    Handler.InitializeComponents();
    bool bCalled = false;
    Handler.BeginHandshaking([&] { bCalled = true; });
    EXPECT_TRUE(Handler.IsHandshakeBegun());
    EXPECT_EQ(R.Notified, 0);
    EXPECT_FALSE(bCalled);
}

TEST(PacketHandler, ConnectionlessOutgoingSkipsTheLayersButTerminates)
{
    FConnectionHandlerChain Chain = DefaultChain();
    FOutPacketTraits Traits;
    const std::vector<uint8_t> In = {0x05};
    const ProcessedPacket Out = Chain.Handler->Outgoing_Internal(In, 3, Traits, true, FIpEndpoint{});
    EXPECT_EQ(Out.CountBits, 4);
    EXPECT_EQ(Hex(Bytes(Out.Data)), "0D");
}

TEST(IpEndpoint, TextFormsRoundTrip)
{
    for (const char* Text : {"127.0.0.1:7777", "203.0.113.7:0", "[::1]:7777", "[2001:db8::1]:65535"})
    {
        auto Parsed = FIpEndpoint::Parse(Text);
        ASSERT_TRUE(Parsed.has_value()) << Text;
        EXPECT_EQ(Parsed->ToString(), Text);
    }
    for (const char* Bad : {"127.0.0.1", "127.0.0.1:65536", "::1:80", "[::1]80", "host:80", ":80", "1.2.3.4:x"})
        EXPECT_FALSE(FIpEndpoint::Parse(Bad).has_value()) << Bad;
    EXPECT_EQ(FIpEndpoint::V4(127, 0, 0, 1, 80), *FIpEndpoint::Parse("127.0.0.1:80"));
    EXPECT_NE(FIpEndpoint::V4(127, 0, 0, 1, 80), FIpEndpoint::V4(127, 0, 0, 1, 81));
}

} // namespace
} // namespace vorel
