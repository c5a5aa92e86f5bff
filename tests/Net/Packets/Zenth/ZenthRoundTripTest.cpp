#include "Net/Packets/Zenth/ZenthDataFiles.h"
#include "Net/Packets/Zenth/ZenthNetwork1Decoder.h"
#include "Net/Packets/Zenth/ZenthNetwork1Encoder.h"

#include "SyntheticPackets.h"
#include "ZenthTestModels.h"

#include <gtest/gtest.h>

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
// packet of a match it never saw to well under its size.
TEST_F(ZenthRoundTrip, AMatchTheServerModelNeverSawComesBackExactlyAndSmaller)
{
    const std::vector<std::vector<uint8_t>>& Packets = ZenthTest::HeldOutMatch().ServerToClient;
    ASSERT_GT(Packets.size(), 500u);
    FRoundTripStats Stats;
    RoundTrip(*Server, Packets, Stats);
    EXPECT_GT(Stats.Compressed, Packets.size() * 95 / 100);
    EXPECT_LT(Stats.SentBytes, Stats.RawBytes * 60 / 100);
}

TEST_F(ZenthRoundTrip, VariedPacketsComeBackExactly)
{
    // Lengths 1 .. 2100, random bytes, runs, dictionary pieces (long copies of
    // every bucket the dictionary allows) and packets from the other direction.
    const auto Dictionary = Server->GetDictionary();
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
            switch (Next() % 4)
            {
            case 0: P.push_back(static_cast<uint8_t>(Next())); break;
            case 1: P.insert(P.end(), 1 + Next() % 40, static_cast<uint8_t>(Next() % 3)); break;
            default:
            {
                const size_t Run = 1 + Next() % (Next() % 8 == 0 ? 3000 : 60);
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
    FRoundTripStats Stats;
    RoundTrip(*Server, Packets, Stats);
    RoundTrip(*Client, Corpus.ServerToClient, Stats);
    EXPECT_GT(Stats.Compressed, 3000u);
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
