// One datagram through the default handler chain, every field named, from the
// outer handshake bits to the termination bit: the wire format in one place.

#include "TestKit/ConnectionTestHarness.h"
#include "Net/NetTestUtil.h"

#include "Core/Log.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace vorel::test
{
namespace
{

std::string AnatomyBitsOf(std::span<const uint8_t> Bytes, int64_t Count)
{
    std::string Text;
    for (int64_t Index = 0; Index < Count; ++Index) Text += ((Bytes[Index / 8] >> (Index % 8)) & 1) ? '1' : '0';
    return Text;
}

TEST(PacketAnatomy, OneReliableOpeningBunchThroughTheDefaultChain)
{
    FLogCapture Capture;
    FTestDriver Driver;
    Driver.bUseHandlerChain = true;
    FPipeConnection Server;
    Server.InitSequence(5000, 1000);
    Server.InitBase(Driver, EConnectionState::Open, 1024, 28);
    Server.InitSendBuffer();
    Server.InitInReliable = -1; // as if the client's first control bunch had arrived
    UChannel* Channel = Server.CreateChannelByName(FName(EName::Actor), EChannelCreateFlags::OpenedLocally, 3);
    FOutBunch Bunch(*Channel, false);
    Bunch.bReliable = true;
    const uint8_t Payload[2] = {0xAB, 0xCD};
    Bunch.Serialize(Payload, 2);
    Channel->SendBunch(Bunch, false);
    Server.FlushNet();
    ASSERT_EQ(Server.Sent.size(), 1u);

    FOutPacketTraits Traits;
    const ProcessedPacket Processed =
        Server.Handler->Outgoing_Internal(Server.Sent[0], Server.SentBits[0], Traits, false, FIpEndpoint{});
    ASSERT_FALSE(Processed.Error);

    // The connection's packet, field by field, in wire order (first sent first;
    // multi-bit values lowest bit first).
    const std::vector<std::pair<const char*, std::string>> PacketFields = {
        {"packet header: history words less one (0: one word), 4 bits", "0000"},
        {"packet header: AckedSeq 4999, the client's last packet seen, 14 bits", "11100001110010"},
        {"packet header: Seq 1000, this packet's sequence, 14 bits", "00010111110000"},
        {"sequence history word (nothing acknowledged yet)", "00000000000000000000000000000000"},
        {"packet info: no server frame time requested", "0"},
        {"packet info: rate byte", "00000000"},
        {"bunch: open or close", "1"},
        {"bunch: open", "1"},
        {"bunch: close", "0"},
        {"bunch: replication paused", "0"},
        {"bunch: reliable", "1"},
        {"bunch: channel index 3 packed", "01100000"},
        {"bunch: package-map exports", "0"},
        {"bunch: must-be-mapped GUIDs", "0"},
        {"bunch: partial", "0"},
        {"bunch: reliable sequence 1001 as its low 10 bits", "1001011111"},
        {"bunch: channel name hard-coded", "1"},
        {"bunch: channel name Actor (102) packed", "00110011"},
        {"bunch: data bits 16 (maximum 8192)", "0000100000000"},
        {"bunch data AB CD", "1101010110110011"},
        {"packet termination bit", "1"},
    };
    std::string Packet;
    std::string Table;
    for (const auto& [Name, Bits] : PacketFields)
    {
        Packet += Bits;
        Table += std::string(Name) + ": " + Bits + "\n";
    }
    EXPECT_EQ(AnatomyBitsOf(Server.Sent[0], Server.SentBits[0]), Packet) << Table;
    EXPECT_EQ(Server.SentBits[0], 138);

    // The chain frames it: the handshake layer outermost, then encryption, then
    // compression; the datagram ends in the chain's own termination bit.
    const std::string Datagram = AnatomyBitsOf(Processed.Data, Processed.CountBits);
    ASSERT_GT(Datagram.size(), 8u);
    EXPECT_EQ(Datagram.substr(0, 4), "1110") << "stateless handshake header bits";
    EXPECT_EQ(Datagram.substr(4, 1), "0") << "handshake bit: a data packet";
    EXPECT_EQ(Datagram.substr(5, 1), "0") << "encryption flag: plain";
    if (Datagram[6] == '1')
    {
        // Compressed: the raw size less one below 1024 (18 bytes), then the coder's
        // bytes, which only the client's dictionary reads back.
        EXPECT_EQ(Datagram.substr(7, 10), "1000100000") << "compressed size field: 18 bytes";
        EXPECT_EQ((Datagram.size() - 1 - 17) % 8, 0u) << "whole compressed bytes";
    }
    else
    {
        EXPECT_EQ(Datagram.substr(7, Packet.size()), Packet) << "raw: the packet follows unchanged";
        EXPECT_EQ(Datagram.size(), 7 + Packet.size() + 1);
    }
    EXPECT_EQ(Datagram.back(), '1') << "datagram termination bit";
    EXPECT_EQ(Server.Stats.PacketsOut, 1);
    EXPECT_EQ(Server.Stats.BunchesOut, 1);
    EXPECT_EQ(Server.Stats.BytesOut, 18);
}

} // namespace
} // namespace vorel::test
