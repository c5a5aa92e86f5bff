#include "Net/Packets/Zenth/ZenthDataFiles.h"
#include "Net/Packets/Zenth/ZenthNetwork1Decoder.h"
#include "Net/Packets/Zenth/ZenthNetwork1Encoder.h"

#include "SyntheticPackets.h"
#include "ZenthTestModels.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <span>

#include <thread>

namespace vorel
{
namespace
{

struct FRoundTripStats
{
    size_t Packets = 0, Compressed = 0, RawBytes = 0, SentBytes = 0;
};

// Codes every packet, checks that a compressed one decodes back exactly with
// its whole length consumed, and counts the bytes that would go out.
void RoundTrip(const ZenthNetwork1Model& Model, const std::vector<std::vector<uint8_t>>& Packets,
               FRoundTripStats& Stats)
{
    const ZenthNetwork1Encoder Encoder(Model);
    const ZenthNetwork1Decoder Decoder(Model);
    std::vector<uint8_t> Block, Out;
    for (const auto& Packet : Packets)
    {
        const int N = static_cast<int>(Packet.size());
        Block.assign(Packet.size() + 5, 0);
        const int Length = Encoder.Encode(Packet.data(), N, Block.data(), N);
        ++Stats.Packets;
        Stats.RawBytes += Packet.size();
        Stats.SentBytes += Length > 0 ? static_cast<size_t>(Length) : Packet.size();
        if (Length == 0) continue;
        ASSERT_GT(Length, 0);
        ASSERT_LT(Length, N);
        ++Stats.Compressed;
        // Exactly the layer's scratch: the block and five zero bytes.
        std::fill(Block.begin() + Length, Block.end(), 0);
        Out.assign(Packet.size(), 0);
        ASSERT_EQ(Decoder.DecodeBlock(Block.data(), Length + 5, Length, Out.data(), N), Length);
        ASSERT_EQ(Out, Packet);
    }
}

class ZenthRoundTrip : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Server = ZenthDataFiles::LoadManagedModel(ZenthTest::ContentFolder(), ZenthDataFiles::ServerDictionaryName);
        Client = ZenthDataFiles::LoadManagedModel(ZenthTest::ContentFolder(), ZenthDataFiles::ClientDictionaryName);
        // A match the models were not trained on (training used seeds 100..107).
        Corpus = SyntheticPackets::Generate({.Seed = 2, .ServerPackets = 10000, .ClientPackets = 10000});
    }
    static void TearDownTestSuite()
    {
        Server.reset();
        Client.reset();
        Corpus = {};
    }

    static std::unique_ptr<ZenthNetwork1Model> Server, Client;
    static FPacketCorpus Corpus;
};
std::unique_ptr<ZenthNetwork1Model> ZenthRoundTrip::Server, ZenthRoundTrip::Client;
FPacketCorpus ZenthRoundTrip::Corpus;

TEST_F(ZenthRoundTrip, TenThousandPacketsEachWayComeBackExactly)
{
    for (const bool bServer : {true, false})
    {
        FRoundTripStats Stats;
        RoundTrip(bServer ? *Server : *Client, bServer ? Corpus.ServerToClient : Corpus.ClientToServer, Stats);
        EXPECT_EQ(Stats.Packets, 10000u);
        // The server model is made for what a real match sends, not for these
        // packets: how well it does is the next test's business.
        if (bServer) continue;
        // The client model shrinks nearly every packet of a match it never saw.
        EXPECT_GT(Stats.Compressed, 9500u);
        EXPECT_LT(Stats.SentBytes, Stats.RawBytes * 85 / 100);
    }
}

// The server model was trained on benchmark matches: it shrinks nearly every
// packet of a match it never saw, set up as the compression benchmark's own,
// to at most 55 % of the match's bytes (the retrain script prints the figure).
TEST_F(ZenthRoundTrip, AMatchTheServerModelNeverSawComesBackExactlyAndSmaller)
{
    const std::vector<std::vector<uint8_t>>& Packets = ZenthTest::HeldOutMatch().ServerToClient;
    ASSERT_GT(Packets.size(), 500u);
    FRoundTripStats Stats;
    RoundTrip(*Server, Packets, Stats);
    EXPECT_GT(Stats.Compressed, Packets.size() * 95 / 100);
    EXPECT_LE(Stats.SentBytes, Stats.RawBytes * 55 / 100);
}

// Lengths 1 .. 2100, random bytes, runs and dictionary pieces (long copies of
// every bucket the dictionary allows), then the longest packet.
std::vector<std::vector<uint8_t>> VariedPackets(std::span<const uint8_t> Dictionary)
{
    std::vector<std::vector<uint8_t>> Packets;
    uint64_t Seed = 99;
    auto Next = [&Seed]
    {
        Seed ^= Seed << 13;
        Seed ^= Seed >> 7;
        Seed ^= Seed << 17;
        return Seed;
    };
    for (int I = 0; I < 3000; ++I)
    {
        std::vector<uint8_t> P;
        const size_t Length = 1 + Next() % 2100;
        while (P.size() < Length)
        {
            // One draw a statement: two in one expression come in an order the
            // compiler picks, and the packets must be the same in every build.
            switch (Next() % 4)
            {
            case 0: P.push_back(static_cast<uint8_t>(Next())); break;
            case 1:
            {
                const size_t Count = 1 + Next() % 40;
                const auto Byte = static_cast<uint8_t>(Next() % 3);
                P.insert(P.end(), Count, Byte);
                break;
            }
            default:
            {
                const bool bLong = Next() % 8 == 0;
                const size_t Run = 1 + Next() % (bLong ? 3000 : 60);
                const size_t At = Next() % (Dictionary.size() - Run % Dictionary.size());
                const size_t Take = std::min(Run, Dictionary.size() - At);
                P.insert(P.end(), Dictionary.begin() + static_cast<std::ptrdiff_t>(At),
                         Dictionary.begin() + static_cast<std::ptrdiff_t>(At + Take));
            }
            }
        }
        P.resize(Length);
        Packets.push_back(std::move(P));
    }
    Packets.push_back(std::vector<uint8_t>(Dictionary.begin(), Dictionary.begin() + 16384)); // the longest packet
    return Packets;
}

TEST_F(ZenthRoundTrip, VariedPacketsComeBackExactly)
{
    // Varied packets, and packets from the other direction.
    FRoundTripStats Stats;
    RoundTrip(*Server, VariedPackets(Server->GetDictionary()), Stats);
    RoundTrip(*Client, Corpus.ServerToClient, Stats);
    EXPECT_GT(Stats.Compressed, 3000u);
}

// FNV-1a over every packet's result and block, coded once with the room the
// layer gives (the packet's length) and once with too little room for many.
uint64_t BlocksDigest(const ZenthNetwork1Model& Model, const std::vector<std::vector<uint8_t>>& Packets)
{
    const ZenthNetwork1Encoder Encoder(Model);
    uint64_t Digest = 0xCBF29CE484222325ull;
    auto Mix = [&Digest](uint8_t Byte) { Digest = (Digest ^ Byte) * 0x100000001B3ull; };
    std::vector<uint8_t> Block;
    for (const auto& Packet : Packets)
    {
        const int N = static_cast<int>(Packet.size());
        for (const int Capacity : {N, N * 45 / 100})
        {
            Block.assign(Packet.size() + 5, 0);
            const int Length = Encoder.Encode(Packet.data(), N, Block.data(), Capacity);
            for (int Shift = 0; Shift < 32; Shift += 8) Mix(static_cast<uint8_t>(static_cast<uint32_t>(Length) >> Shift));
            for (int I = 0; I < std::max(Length, 0); ++I) Mix(Block[static_cast<size_t>(I)]);
        }
    }
    return Digest;
}

// The coder's output is what peers decode and what the models were trained
// on: a faster encoder must still choose exactly the same coding, byte for
// byte. The digests were recorded from the encoder as first shipped, and
// recorded again by that same encoder whenever the shipped data is retrained.
TEST_F(ZenthRoundTrip, EveryBlockIsTheOneRecordedForItsPacket)
{
    struct FCase
    {
        const char* Name;
        const ZenthNetwork1Model* Model;
        std::vector<std::vector<uint8_t>> Packets;
        uint64_t Digest;
    };
    const FCase Cases[] = {
        {"held-out match, server model", Server.get(), ZenthTest::HeldOutMatch().ServerToClient, 0x8A16CCA9EF0D3418ull},
        {"synthetic server packets, server model", Server.get(), Corpus.ServerToClient, 0x434BED40EEC13801ull},
        {"synthetic client packets, client model", Client.get(), Corpus.ClientToServer, 0x25C4E342F47A3A6Full},
        {"synthetic server packets, client model", Client.get(), Corpus.ServerToClient, 0xC532268870305F45ull},
        {"varied packets, server model", Server.get(), VariedPackets(Server->GetDictionary()), 0x90DF9922FD3E8A61ull},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(fmt::format("{:016X}", BlocksDigest(*Case.Model, Case.Packets)), fmt::format("{:016X}", Case.Digest))
            << Case.Name;
    }
}

TEST_F(ZenthRoundTrip, SharedModelCodesOnSeveralThreadsAtOnce)
{
    std::vector<std::jthread> Threads;
    std::vector<FRoundTripStats> Stats(4);
    for (size_t T = 0; T < Stats.size(); ++T)
    {
        Threads.emplace_back(
            [&, T]
            {
                std::vector<std::vector<uint8_t>> Share;
                for (size_t I = T; I < 4000; I += Stats.size()) Share.push_back(Corpus.ServerToClient[I]);
                RoundTrip(*Server, Share, Stats[T]);
            });
    }
    Threads.clear();
    for (const FRoundTripStats& S : Stats) EXPECT_EQ(S.Packets, 1000u);
}

} // namespace
} // namespace vorel
