#include "ZenthTestModels.h"

#include "Net/Packets/Zenth/ZenthDataFiles.h"
#include "Net/Packets/Zenth/ZenthNativeLibrary.h"
#include "ZenthTrainer.h"

#include <fmt/format.h>

namespace vorel::ZenthTest
{

using namespace ZenthNetwork1;

FZenthFrequencyTables MakeFrequencies(const FWeight& Literal, const FWeight& Match)
{
    FZenthFrequencyTables Tables;
    auto Fill = [](std::span<uint16_t> Out, uint32_t Context, uint32_t N, const FWeight& Weight)
    {
        std::vector<double> Weights(N);
        std::vector<uint16_t> Minimum(N, 0);
        for (uint32_t S = 0; S < N; ++S) Weights[S] = Weight(Context, S);
        // Every symbol with a weight keeps at least frequency 1.
        for (uint32_t S = 0; S < N; ++S) Minimum[S] = Weights[S] > 0 ? 1 : 0;
        const std::vector<uint16_t> F = ZenthTrainer::Normalise(Weights, Minimum);
        std::copy(F.begin(), F.end(), Out.begin());
    };
    for (uint32_t C = 0; C < LiteralContextCount; ++C) Fill(Tables.LiteralContext(C), C, LiteralSymbolCount, Literal);
    for (uint32_t C = 0; C < MatchContextCount; ++C) Fill(Tables.MatchContext(C), C, MatchSymbolCount, Match);
    return Tables;
}

FZenthFrequencyTables FlatFrequencies()
{
    return MakeFrequencies([](uint32_t, uint32_t S) { return S < 256 ? 1.0 : 0.0; },
                           [](uint32_t, uint32_t S) { return S < FirstLongCopySymbol + UsableLongCopyBuckets ? 1.0 : 0.0; });
}

std::unique_ptr<ZenthNetwork1Model> MakeModel(const FZenthFrequencyTables& Frequencies, std::vector<uint8_t> Dictionary,
                                              int HashTableBits)
{
    return std::make_unique<ZenthNetwork1Model>(ZenthCompactState::MakeState(Frequencies), std::move(Dictionary),
                                                HashTableBits);
}

std::vector<uint8_t> Bytes(std::string_view Text) { return {Text.begin(), Text.end()}; }

std::vector<uint8_t> FromHex(std::string_view Hex)
{
    std::vector<uint8_t> Out;
    int High = -1;
    for (char C : Hex)
    {
        int V = C >= '0' && C <= '9' ? C - '0' : C >= 'a' && C <= 'f' ? C - 'a' + 10 : C >= 'A' && C <= 'F' ? C - 'A' + 10 : -1;
        if (V < 0) continue;
        if (High < 0)
            High = V;
        else
        {
            Out.push_back(static_cast<uint8_t>(High << 4 | V));
            High = -1;
        }
    }
    return Out;
}

std::string ToHex(const uint8_t* Data, size_t Length)
{
    std::string Out;
    for (size_t I = 0; I < Length; ++I) Out += fmt::format("{:02X}", Data[I]);
    return Out;
}

std::string ContentFolder() { return ZenthDataFiles::DefaultFolder().string(); }

const FPacketCorpus& HeldOutMatch()
{
    static const FPacketCorpus Corpus =
        PacketCapture::Read(ZenthNativeLibrary::ProgramFolder() / "TestFixtures" / "zenth" / "HeldOutMatch.zpk");
    return Corpus;
}

} // namespace vorel::ZenthTest
