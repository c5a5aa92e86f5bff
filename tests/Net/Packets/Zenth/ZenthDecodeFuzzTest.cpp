// Bounded fuzzing of DecodeBlock, the surface that reads what clients send:
// random blocks, mutated valid blocks and damaged states. Every buffer is
// allocated at its exact size, so under AddressSanitizer any read or write
// outside it fails the run.

#include "Net/Packets/Zenth/ZenthDataFiles.h"
#include "Net/Packets/Zenth/ZenthNetwork1Decoder.h"
#include "Net/Packets/Zenth/ZenthNetwork1Encoder.h"

#include "SyntheticPackets.h"
#include "ZenthTestModels.h"

#include <gtest/gtest.h>

#include <memory>

namespace vorel
{
namespace
{

class FXorShift
{
public:
    explicit FXorShift(uint64_t Seed) : State(Seed) {}
    uint64_t Next()
    {
        State ^= State << 13;
        State ^= State >> 7;
        State ^= State << 17;
        return State;
    }
    uint32_t Below(uint32_t Bound) { return static_cast<uint32_t>(Next() % Bound); }

private:
    uint64_t State;
};

// Decodes from heap buffers of exactly the sizes given.
int DecodeExact(const ZenthNetwork1Decoder& Decoder, const std::vector<uint8_t>& Block, int BufferLength,
                int CompressedLength, int OutputLength)
{
    std::unique_ptr<uint8_t[]> Buffer(new uint8_t[static_cast<size_t>(std::max(BufferLength, 1))]());
    std::copy_n(Block.begin(), std::min<size_t>(Block.size(), static_cast<size_t>(BufferLength)), Buffer.get());
    std::unique_ptr<uint8_t[]> Out(new uint8_t[static_cast<size_t>(std::max(OutputLength, 1))]);
    const int Result = Decoder.DecodeBlock(Buffer.get(), BufferLength, CompressedLength, Out.get(), OutputLength);
    EXPECT_LE(Result, std::max(BufferLength, CompressedLength + 5));
    return Result;
}

class ZenthDecodeFuzz : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Model = ZenthDataFiles::LoadManagedModel(ZenthTest::ContentFolder(), ZenthDataFiles::ClientDictionaryName);
    }
    static void TearDownTestSuite() { Model.reset(); }
    static std::unique_ptr<ZenthNetwork1Model> Model;
};
std::unique_ptr<ZenthNetwork1Model> ZenthDecodeFuzz::Model;

TEST_F(ZenthDecodeFuzz, RandomBlocksNeverReachOutside)
{
    const ZenthNetwork1Decoder Decoder(*Model);
    FXorShift Random(1);
    for (int I = 0; I < 20000; ++I)
    {
        const int CompressedLength = static_cast<int>(Random.Below(64));
        const int OutputLength = static_cast<int>(Random.Below(1100));
        std::vector<uint8_t> Block(static_cast<size_t>(CompressedLength) + 5);
        for (auto& B : Block) B = static_cast<uint8_t>(Random.Next());
        // Either the layer's padded scratch or a buffer of the bare block.
        const int BufferLength = Random.Below(2) ? CompressedLength + 5 : CompressedLength;
        DecodeExact(Decoder, Block, BufferLength, CompressedLength, OutputLength);
    }
}

TEST_F(ZenthDecodeFuzz, MutatedValidBlocksNeverReachOutside)
{
    const ZenthNetwork1Encoder Encoder(*Model);
    const ZenthNetwork1Decoder Decoder(*Model);
    const FPacketCorpus Corpus = SyntheticPackets::Generate({.Seed = 77, .ServerPackets = 0, .ClientPackets = 400});
    FXorShift Random(2);
    int Mutations = 0;
    for (const auto& Packet : Corpus.ClientToServer)
    {
        const int N = static_cast<int>(Packet.size());
        std::vector<uint8_t> Block(Packet.size());
        const int Length = Encoder.Encode(Packet.data(), N, Block.data(), N);
        if (Length <= 0) continue;
        Block.resize(static_cast<size_t>(Length));
        for (int M = 0; M < 40; ++M, ++Mutations)
        {
            std::vector<uint8_t> Mutant = Block;
            int OutputLength = N;
            switch (Random.Below(6))
            {
            case 0: Mutant[Random.Below(static_cast<uint32_t>(Mutant.size()))] ^= static_cast<uint8_t>(1u << Random.Below(8)); break;
            case 1: Mutant[Random.Below(static_cast<uint32_t>(Mutant.size()))] = static_cast<uint8_t>(Random.Next()); break;
            case 2: Mutant.resize(1 + Random.Below(static_cast<uint32_t>(Mutant.size()))); break;
            case 3:
                for (uint32_t E = Random.Below(8) + 1; E > 0; --E) Mutant.push_back(static_cast<uint8_t>(Random.Next()));
                break;
            case 4: OutputLength = static_cast<int>(Random.Below(1100)); break;
            default:
                std::swap(Mutant[Random.Below(static_cast<uint32_t>(Mutant.size()))],
                          Mutant[Random.Below(static_cast<uint32_t>(Mutant.size()))]);
            }
            const int L = static_cast<int>(Mutant.size());
            DecodeExact(Decoder, Mutant, L + 5, L, OutputLength);
        }
    }
    EXPECT_GT(Mutations, 10000);
}

TEST(ZenthDecodeFuzzState, DamagedStatesNeverReachOutside)
{
    // States of random bytes: hints past the last symbol, cumulative
    // frequencies out of order, zero-width intervals.
    FXorShift Random(3);
    for (int S = 0; S < 3; ++S)
    {
        std::vector<uint8_t> State(ZenthNetwork1::StateSize);
        for (auto& B : State) B = static_cast<uint8_t>(Random.Next() >> (S * 8));
        std::vector<uint8_t> Dictionary(2000);
        for (auto& B : Dictionary) B = static_cast<uint8_t>(Random.Below(4));
        const ZenthNetwork1Model Model(std::move(State), std::move(Dictionary), 10);
        const ZenthNetwork1Decoder Decoder(Model);
        const ZenthNetwork1Encoder Encoder(Model);
        for (int I = 0; I < 3000; ++I)
        {
            const int CompressedLength = 1 + static_cast<int>(Random.Below(40));
            const int OutputLength = static_cast<int>(Random.Below(600));
            std::vector<uint8_t> Block(static_cast<size_t>(CompressedLength) + 5);
            for (auto& B : Block) B = static_cast<uint8_t>(Random.Below(4));
            DecodeExact(Decoder, Block, CompressedLength + 5, CompressedLength, OutputLength);
            // The encoder must not write past its capacity either.
            std::vector<uint8_t> Packet(static_cast<size_t>(OutputLength) + 7);
            for (auto& B : Packet) B = static_cast<uint8_t>(Random.Below(4));
            std::unique_ptr<uint8_t[]> Out(new uint8_t[Packet.size() - 1]);
            const int Length = Encoder.Encode(Packet.data(), static_cast<int>(Packet.size()), Out.get(),
                                              static_cast<int>(Packet.size()) - 1);
            EXPECT_LT(Length, static_cast<int>(Packet.size()));
        }
    }
}

} // namespace
} // namespace vorel
