#include "ZenthTrainer.h"

#include "Net/Packets/Zenth/ZenthDataFiles.h"
#include "Net/Packets/Zenth/ZenthNetwork1Encoder.h"
#include "Net/Packets/Zenth/ZenthNetwork1Model.h"

#include <brotli/encode.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numeric>
#include <stdexcept>

namespace vorel
{

using namespace ZenthNetwork1;

namespace
{

constexpr int DmerHashBits = 22;

uint32_t DmerHash(const uint8_t* Bytes, int Length)
{
    uint64_t H = 0xCBF29CE484222325ull;
    for (int I = 0; I < Length; ++I) H = (H ^ Bytes[I]) * 0x100000001B3ull;
    return static_cast<uint32_t>(H >> (64 - DmerHashBits));
}

struct FCounts
{
    std::vector<double> Match = std::vector<double>(MatchContextCount * MatchSymbolCount, 0.0);
    std::vector<double> Literal = std::vector<double>(LiteralContextCount * LiteralSymbolCount, 0.0);
};

struct FCountingSink
{
    FCounts& Counts;
    void Literal(uint32_t PreviousByte, uint32_t Symbol) { Counts.Literal[PreviousByte * LiteralSymbolCount + Symbol] += 1; }
    void Match(uint32_t Context, uint32_t Symbol) { Counts.Match[Context * MatchSymbolCount + Symbol] += 1; }
    void ExtraBits(uint32_t, int) {}
};

// Every byte keeps a literal frequency of at least 1 in every context, so that
// any packet can be coded; copies keep one too in match contexts, so that a
// match seen first in use is still codable. Literal symbols 256..263 and the
// long-copy buckets past 13 are never coded.
std::vector<uint16_t> MinimumFrequencies(bool bMatch)
{
    std::vector<uint16_t> Minimum(bMatch ? MatchSymbolCount : LiteralSymbolCount, 0);
    const uint32_t Codable = bMatch ? FirstLongCopySymbol + UsableLongCopyBuckets : 256;
    for (uint32_t S = 0; S < Codable; ++S) Minimum[S] = 1;
    return Minimum;
}

// Each context gets its own counts plus a prior of its kind's pooled counts,
// so sparsely seen contexts lean on what all contexts of the kind do.
void NormaliseContexts(const std::vector<double>& Counts, size_t ContextCount, size_t N, bool bMatch,
               std::vector<uint16_t>& Out)
{
    const std::vector<uint16_t> Minimum = MinimumFrequencies(bMatch);
    std::vector<double> Pooled(N, 0.0);
    for (size_t C = 0; C < ContextCount; ++C)
        for (size_t S = 0; S < N; ++S) Pooled[S] += Counts[C * N + S];
    const double PooledTotal = std::accumulate(Pooled.begin(), Pooled.end(), 0.0);
    constexpr double PriorWeight = 24.0;
    std::vector<double> Weights(N);
    for (size_t C = 0; C < ContextCount; ++C)
    {
        for (size_t S = 0; S < N; ++S)
            Weights[S] = Counts[C * N + S] + (PooledTotal > 0 ? PriorWeight * Pooled[S] / PooledTotal : 0.0);
        const std::vector<uint16_t> Frequencies = ZenthTrainer::Normalise(Weights, Minimum);
        std::copy(Frequencies.begin(), Frequencies.end(), Out.begin() + static_cast<std::ptrdiff_t>(C * N));
    }
}

FZenthFrequencyTables ToFrequencies(const FCounts& Counts)
{
    FZenthFrequencyTables Tables;
    NormaliseContexts(Counts.Match, MatchContextCount, MatchSymbolCount, true, Tables.Match);
    NormaliseContexts(Counts.Literal, LiteralContextCount, LiteralSymbolCount, false, Tables.Literal);
    return Tables;
}

// The first statistics: order-1 byte counts for the literal model, and for
// the match model a greedy parse that copies whatever the dictionary repeats.
FCounts InitialCounts(const std::vector<std::vector<uint8_t>>& Packets, const ZenthNetwork1Model& Model)
{
    FCounts Counts;
    const FZenthNetwork1Tables& T = Model.GetTables();
    for (const auto& Packet : Packets)
    {
        const uint8_t* X = Packet.data();
        const int N = static_cast<int>(Packet.size());
        if (N < ZenthNetwork1Encoder::MinPacketLength) continue;
        Counts.Literal[X[0]] += 1;
        Counts.Literal[X[0] * LiteralSymbolCount + X[1]] += 1;
        Counts.Literal[X[1] * LiteralSymbolCount + X[2]] += 1;
        int Off = 3;
        while (Off < N - 1)
        {
            uint32_t E;
            if (!T.Lookup(KeyAt(X, static_cast<size_t>(Off)), E))
            {
                Counts.Literal[X[Off - 1] * LiteralSymbolCount + X[Off]] += 1;
                ++Off;
                continue;
            }
            const uint32_t Context = MatchContext(E, X[Off - 1]);
            const uint32_t P = E & 0xFFFFFF;
            int L = 0;
            while (Off + L < N && P + static_cast<uint32_t>(L) < T.DictionaryLength && T.Dictionary[P + L] == X[Off + L]) ++L;
            uint32_t Symbol = X[Off];
            int Advance = 1;
            if (L >= 14)
            {
                Symbol = FirstLongCopySymbol + static_cast<uint32_t>(ZenthNetwork1Encoder::LongCopyBucket(L));
                Advance = L;
            }
            else if (L >= 3)
            {
                Symbol = ShortCopySymbolBias + static_cast<uint32_t>(L);
                Advance = L;
            }
            Counts.Match[Context * MatchSymbolCount + Symbol] += 1;
            Off += Advance;
        }
        if (Off == N - 1) Counts.Literal[X[N - 2] * LiteralSymbolCount + X[N - 1]] += 1;
    }
    return Counts;
}

std::vector<uint8_t> BrotliCompress(const std::vector<uint8_t>& Bytes)
{
    size_t Size = BrotliEncoderMaxCompressedSize(Bytes.size());
    std::vector<uint8_t> Out(Size);
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_MAX_WINDOW_BITS, BROTLI_MODE_GENERIC, Bytes.size(),
                               Bytes.data(), &Size, Out.data()))
        throw std::runtime_error("Brotli compression failed");
    Out.resize(Size);
    return Out;
}

void WriteBytes(const std::filesystem::path& Path, const std::vector<uint8_t>& Bytes)
{
    std::unique_ptr<std::FILE, decltype(&std::fclose)> File(std::fopen(Path.c_str(), "wb"), &std::fclose);
    if (!File || std::fwrite(Bytes.data(), 1, Bytes.size(), File.get()) != Bytes.size())
        throw std::runtime_error("cannot write " + Path.string());
}

} // namespace

std::vector<uint16_t> ZenthTrainer::Normalise(const std::vector<double>& Weights, const std::vector<uint16_t>& Minimum)
{
    const size_t N = Weights.size();
    uint32_t MinimumSum = 0;
    for (uint16_t M : Minimum) MinimumSum += M;
    if (MinimumSum > ProbabilityTotal) throw std::invalid_argument("minimum frequencies exceed 4096");
    const uint32_t Spare = ProbabilityTotal - MinimumSum;
    double Total = 0;
    for (size_t S = 0; S < N; ++S)
        if (Minimum[S] > 0 || Weights[S] > 0) Total += Weights[S];

    std::vector<uint16_t> Frequencies(Minimum);
    if (Total <= 0)
    {
        // Nothing seen: spread the spare over the codable symbols.
        uint32_t Codable = 0;
        for (uint16_t M : Minimum) Codable += M > 0;
        for (size_t S = 0, Given = 0; S < N && Codable > 0; ++S)
        {
            if (Minimum[S] == 0) continue;
            const uint32_t Share = Spare / Codable + (Given < Spare % Codable ? 1 : 0);
            Frequencies[S] = static_cast<uint16_t>(Frequencies[S] + Share);
            ++Given;
        }
        return Frequencies;
    }
    std::vector<std::pair<double, size_t>> Remainders;
    uint32_t Given = 0;
    for (size_t S = 0; S < N; ++S)
    {
        const double Exact = Weights[S] / Total * Spare;
        const uint32_t Whole = static_cast<uint32_t>(std::floor(Exact));
        Frequencies[S] = static_cast<uint16_t>(Frequencies[S] + Whole);
        Given += Whole;
        if (Weights[S] > 0) Remainders.emplace_back(Exact - Whole, S);
    }
    std::stable_sort(Remainders.begin(), Remainders.end(),
                     [](const auto& A, const auto& B) { return A.first > B.first; });
    for (size_t I = 0; Given < Spare && I < Remainders.size(); ++I, ++Given)
        Frequencies[Remainders[I].second] = static_cast<uint16_t>(Frequencies[Remainders[I].second] + 1);
    return Frequencies;
}

std::vector<uint8_t> ZenthTrainer::BuildDictionary(const std::vector<std::vector<uint8_t>>& Packets,
                                                   const FZenthTrainingSettings& Settings)
{
    // Segment selection in the manner of cover-based dictionary builders: count
    // how many packets contain each d-byte substring, then split the packets
    // into as many epochs as segments are wanted and take from each the
    // segment that covers the most common substrings not yet covered.
    const int D = Settings.DmerBytes;
    const int K = Settings.SegmentBytes;
    std::vector<uint32_t> Frequency(size_t{1} << DmerHashBits, 0);
    std::vector<uint32_t> LastPacket(size_t{1} << DmerHashBits, UINT32_MAX);
    for (size_t P = 0; P < Packets.size(); ++P)
    {
        const auto& X = Packets[P];
        for (size_t I = 0; I + static_cast<size_t>(D) <= X.size(); ++I)
        {
            const uint32_t H = DmerHash(X.data() + I, D);
            if (LastPacket[H] != P)
            {
                LastPacket[H] = static_cast<uint32_t>(P);
                ++Frequency[H];
            }
        }
    }

    struct FSegment
    {
        uint64_t Score;
        size_t Packet, Offset;
    };
    std::vector<FSegment> Segments;
    const size_t SegmentBudget = Settings.DictionaryBytes - std::min(Settings.ContextKeyBytes, Settings.DictionaryBytes);
    const size_t Wanted = SegmentBudget / static_cast<size_t>(K) + 1;
    const size_t Epochs = std::max<size_t>(1, std::min(Wanted, Packets.size()));
    const size_t PerEpoch = Packets.size() / Epochs;
    size_t Length = 0;
    for (int Round = 0; Round < 4 && Length < SegmentBudget; ++Round)
    {
        for (size_t E = 0; E < Epochs && Length < SegmentBudget; ++E)
        {
            FSegment Best{0, 0, 0};
            for (size_t P = E * PerEpoch; P < (E + 1) * PerEpoch; ++P)
            {
                const auto& X = Packets[P];
                if (X.size() < static_cast<size_t>(K)) continue;
                uint64_t Score = 0;
                // Sliding window over the d-mers that start inside the segment.
                const size_t Dmers = static_cast<size_t>(K - D + 1);
                for (size_t I = 0; I + static_cast<size_t>(D) <= X.size(); ++I)
                {
                    Score += Frequency[DmerHash(X.data() + I, D)];
                    if (I >= Dmers) Score -= Frequency[DmerHash(X.data() + I - Dmers, D)];
                    if (I + 1 >= Dmers && Score > Best.Score) Best = {Score, P, I + 1 - Dmers};
                }
            }
            if (Best.Score == 0) continue;
            const auto& X = Packets[Best.Packet];
            for (int I = 0; I + D <= K; ++I) Frequency[DmerHash(X.data() + Best.Offset + I, D)] = 0;
            Segments.push_back(Best);
            Length += static_cast<size_t>(K);
        }
    }
    // The most valuable segments first: where a key occurs twice, the earlier
    // occurrence is the one the table keeps.
    std::stable_sort(Segments.begin(), Segments.end(),
                     [](const FSegment& A, const FSegment& B) { return A.Score > B.Score; });
    std::vector<uint8_t> Dictionary;
    for (const FSegment& S : Segments)
    {
        const auto& X = Packets[S.Packet];
        Dictionary.insert(Dictionary.end(), X.begin() + static_cast<std::ptrdiff_t>(S.Offset),
                          X.begin() + static_cast<std::ptrdiff_t>(S.Offset + static_cast<size_t>(K)));
    }
    if (Dictionary.size() > SegmentBudget) Dictionary.resize(SegmentBudget);
    if (Settings.ContextKeyBytes == 0) return Dictionary;

    // The table enters positions 4 .. length - 257 only, so the context keys
    // need a byte before them and 256 after: they go before the last 256
    // bytes of the segments (which copies may still run into), and zeros make
    // up what too few segments leave short.
    const size_t Tail = std::min(Dictionary.size(), EntryTailExclusion);
    const size_t Head = Dictionary.size() - Tail;
    const size_t Padding = (Head == 0 ? 1 : 0) + EntryTailExclusion - Tail;
    const size_t Room = Settings.DictionaryBytes - Dictionary.size();
    const std::vector<uint8_t> Keys =
        BuildContextKeys(Packets, Dictionary, Room > Padding ? Room - Padding : 0, Settings.MinKeyCount);
    if (Keys.empty()) return Dictionary;
    std::vector<uint8_t> Placed(Dictionary.begin(), Dictionary.begin() + static_cast<std::ptrdiff_t>(Head));
    if (Head == 0) Placed.push_back(0);
    Placed.insert(Placed.end(), Keys.begin(), Keys.end());
    Placed.insert(Placed.end(), Dictionary.begin() + static_cast<std::ptrdiff_t>(Head), Dictionary.end());
    Placed.resize(Placed.size() + EntryTailExclusion - Tail, 0);
    return Placed;
}

std::vector<uint8_t> ZenthTrainer::BuildContextKeys(const std::vector<std::vector<uint8_t>>& Packets,
                                                    std::span<const uint8_t> Dictionary, size_t Budget,
                                                    int MinKeyCount)
{
    // A position of a packet whose three bytes before it the dictionary does
    // not hold is coded by the literal model, which knows only the byte before
    // it. Entering those three bytes with a predicted byte d moves the
    // position to the match model, in the context of d and the byte before:
    // the keys entered with one d (and one byte before) share a context. So
    // the predicted byte is a label that groups keys, each into one of the
    // 256 contexts its last byte reaches; the keys are grouped by what
    // follows them (rounds of moving each key to the context that codes its
    // next bytes best), and a key is entered only where its group codes it
    // better than the literal model.
    if (Budget < 4) return {};
    constexpr size_t KeySpace = size_t{1} << 24;
    const auto Key3 = [](const uint8_t* Before)
    { return uint32_t{Before[0]} << 16 | uint32_t{Before[1]} << 8 | Before[2]; };
    // The keys the dictionary enters, with the byte each predicts (the first
    // occurrence wins, as in the table).
    std::vector<int16_t> Predicted(KeySpace, -1);
    for (size_t I = FirstEntryPosition; I + EntryTailExclusion < Dictionary.size(); ++I)
    {
        int16_t& D = Predicted[Key3(Dictionary.data() + I - 3)];
        if (D < 0) D = Dictionary[I];
    }

    // What the planner looks keys up for: positions 3 .. n - 2.
    const auto ForEachKeyedPosition = [&Packets](auto&& Visit)
    {
        for (const auto& Packet : Packets)
        {
            const int N = static_cast<int>(Packet.size());
            if (N < ZenthNetwork1Encoder::MinPacketLength || N > ZenthNetwork1Encoder::MaxPacketLength) continue;
            for (int P = 3; P < N - 1; ++P) Visit(Packet.data() + P);
        }
    };
    std::vector<uint32_t> KeyCount(KeySpace, 0);
    std::vector<double> Order1(256 * 256, 0.5);
    std::vector<double> Order0(256, 0.5);
    ForEachKeyedPosition(
        [&](const uint8_t* At)
        {
            ++KeyCount[Key3(At - 3)];
            Order1[size_t{At[-1]} * 256 + At[0]] += 1;
            Order0[At[0]] += 1;
        });
    for (size_t B = 0; B < 256; ++B)
    {
        const double Total = std::accumulate(Order1.begin() + static_cast<std::ptrdiff_t>(B * 256),
                                             Order1.begin() + static_cast<std::ptrdiff_t>(B * 256 + 256), 0.0);
        for (size_t X = 0; X < 256; ++X) Order1[B * 256 + X] /= Total;
    }
    const double Order0Total = std::accumulate(Order0.begin(), Order0.end(), 0.0);
    for (double& P : Order0) P /= Order0Total;

    // The frequent keys: those not entered yet (a few for every byte of the
    // budget, the most frequent first) are free to take a label, those the
    // dictionary enters keep theirs and weigh in on their context.
    const uint32_t MinCount = static_cast<uint32_t>(std::max(MinKeyCount, 1));
    std::vector<uint32_t> Free, Fixed;
    for (uint32_t K = 0; K < KeySpace; ++K)
        if (KeyCount[K] >= MinCount) (Predicted[K] < 0 ? Free : Fixed).push_back(K);
    const size_t MaxFree = 2 * Budget;
    if (Free.size() > MaxFree)
    {
        std::stable_sort(Free.begin(), Free.end(), [&](uint32_t A, uint32_t B) { return KeyCount[A] > KeyCount[B]; });
        Free.resize(MaxFree);
    }
    std::vector<uint32_t> Keys(Free);
    Keys.insert(Keys.end(), Fixed.begin(), Fixed.end());
    std::vector<int32_t> Slot(KeySpace, -1);
    for (size_t C = 0; C < Keys.size(); ++C) Slot[Keys[C]] = static_cast<int32_t>(C);
    // Each key's next bytes, sparse: (byte, count) runs per key.
    std::vector<uint32_t> Dense(Keys.size() * 256, 0);
    ForEachKeyedPosition(
        [&](const uint8_t* At)
        {
            const int32_t C = Slot[Key3(At - 3)];
            if (C >= 0) ++Dense[static_cast<size_t>(C) * 256 + At[0]];
        });
    std::vector<uint32_t> Start(Keys.size() + 1, 0);
    std::vector<std::pair<uint8_t, uint32_t>> Seen;
    for (size_t C = 0; C < Keys.size(); ++C)
    {
        for (uint32_t X = 0; X < 256; ++X)
            if (const uint32_t N = Dense[C * 256 + X]) Seen.emplace_back(static_cast<uint8_t>(X), N);
        Start[C + 1] = static_cast<uint32_t>(Seen.size());
    }
    Dense = {};

    // The contexts a key of last byte B reaches, label by label.
    std::vector<uint16_t> Reach(256 * 256);
    for (uint32_t B = 0; B < 256; ++B)
        for (uint32_t D = 0; D < 256; ++D) Reach[B * 256 + D] = static_cast<uint16_t>(MatchContext(D << 24, B));

    // -1: not entered (the literal model codes it).
    std::vector<int16_t> Label(Keys.size());
    for (size_t C = 0; C < Keys.size(); ++C)
    {
        if (C >= Free.size())
        {
            Label[C] = Predicted[Keys[C]];
            continue;
        }
        uint32_t Best = Start[C];
        for (uint32_t I = Start[C]; I < Start[C + 1]; ++I)
            if (Seen[I].second > Seen[Best].second) Best = I;
        Label[C] = Seen[Best].first;
    }
    std::vector<double> Gain(Free.size(), 0.0);
    // What sharing a context with keys it was not counted with costs a key.
    constexpr double SharingBits = 16.0;
    constexpr double ContextPrior = 16.0;
    constexpr int Rounds = 4;
    std::vector<double> Totals(MatchContextCount * 256);
    std::vector<float> Bits(MatchContextCount * 256);
    for (int Round = 0; Round < Rounds; ++Round)
    {
        std::fill(Totals.begin(), Totals.end(), 0.0);
        for (size_t C = 0; C < Keys.size(); ++C)
        {
            if (Label[C] < 0) continue;
            const size_t M = Reach[(Keys[C] & 0xFF) * 256 + static_cast<uint32_t>(Label[C])];
            for (uint32_t I = Start[C]; I < Start[C + 1]; ++I) Totals[M * 256 + Seen[I].first] += Seen[I].second;
        }
        for (size_t M = 0; M < MatchContextCount; ++M)
        {
            const double Sum = std::accumulate(Totals.begin() + static_cast<std::ptrdiff_t>(M * 256),
                                               Totals.begin() + static_cast<std::ptrdiff_t>(M * 256 + 256), 0.0);
            for (size_t X = 0; X < 256; ++X)
                Bits[M * 256 + X] = static_cast<float>(
                    -std::log2((Totals[M * 256 + X] + ContextPrior * Order0[X]) / (Sum + ContextPrior)));
        }
        for (size_t C = 0; C < Free.size(); ++C)
        {
            const uint32_t B = Keys[C] & 0xFF;
            double Literal = 0;
            for (uint32_t I = Start[C]; I < Start[C + 1]; ++I)
                Literal -= Seen[I].second * std::log2(Order1[B * 256 + Seen[I].first]);
            double BestCost = Literal - SharingBits;
            int16_t BestLabel = -1;
            for (uint32_t D = 0; D < 256; ++D)
            {
                const float* Row = Bits.data() + size_t{Reach[B * 256 + D]} * 256;
                double Cost = 0;
                for (uint32_t I = Start[C]; I < Start[C + 1]; ++I) Cost += Seen[I].second * double(Row[Seen[I].first]);
                if (Cost < BestCost)
                {
                    BestCost = Cost;
                    BestLabel = static_cast<int16_t>(D);
                }
            }
            Label[C] = BestLabel;
            Gain[C] = Literal - BestCost;
        }
    }

    // The keys that gain most first. Each is written as its three bytes and
    // its label; where the last three bytes written are a key to enter
    // themselves, one more byte enters it. Every position written enters its
    // key, wanted or not, so a key is entered at most once.
    std::vector<uint32_t> Order;
    for (uint32_t C = 0; C < Free.size(); ++C)
        if (Label[C] >= 0) Order.push_back(C);
    std::stable_sort(Order.begin(), Order.end(), [&](uint32_t A, uint32_t B) { return Gain[A] > Gain[B]; });
    std::vector<bool> Entered(KeySpace, false);
    for (uint32_t K = 0; K < KeySpace; ++K) Entered[K] = Predicted[K] >= 0;
    Predicted = {};
    std::vector<uint8_t> Text;
    const auto Append = [&](uint8_t Byte)
    {
        Text.push_back(Byte);
        if (Text.size() >= 4) Entered[Key3(Text.data() + Text.size() - 4)] = true;
    };
    const auto Wanted = [&](uint32_t Key)
    {
        const int32_t C = Slot[Key];
        return C >= 0 && static_cast<size_t>(C) < Free.size() && Label[static_cast<size_t>(C)] >= 0 && !Entered[Key];
    };
    for (const uint32_t C : Order)
    {
        const uint32_t Key = Keys[C];
        if (Entered[Key]) continue;
        if (Text.size() + 4 > Budget) break;
        Append(static_cast<uint8_t>(Key >> 16));
        Append(static_cast<uint8_t>(Key >> 8));
        Append(static_cast<uint8_t>(Key));
        Append(static_cast<uint8_t>(Label[C]));
        for (uint32_t Tail = Key3(Text.data() + Text.size() - 3); Wanted(Tail) && Text.size() < Budget;
             Tail = Key3(Text.data() + Text.size() - 3))
            Append(static_cast<uint8_t>(Label[static_cast<size_t>(Slot[Tail])]));
    }
    return Text;
}

FZenthTrainedModel ZenthTrainer::Train(const std::vector<std::vector<uint8_t>>& Packets,
                                       const FZenthTrainingSettings& Settings)
{
    FZenthTrainedModel Result;
    Result.Dictionary = BuildDictionary(Packets, Settings);
    Result.HashTableBits = Settings.HashTableBits;
    if (Result.HashTableBits == 0)
    {
        Result.HashTableBits = 1;
        while ((size_t{1} << Result.HashTableBits) < 2 * Result.Dictionary.size()) ++Result.HashTableBits;
    }

    // A model needs a state to hash its dictionary; the first one carries the
    // initial statistics, each pass after that recounts what the planner,
    // costed with the previous statistics, actually codes.
    FCounts Counts;
    {
        const ZenthNetwork1Model Model(ZenthCompactState::MakeState(ToFrequencies(Counts)), Result.Dictionary,
                                       Result.HashTableBits);
        Counts = InitialCounts(Packets, Model);
    }
    Result.Frequencies = ToFrequencies(Counts);
    for (int Pass = 0; Pass < Settings.Passes; ++Pass)
    {
        const ZenthNetwork1Model Model(ZenthCompactState::MakeState(Result.Frequencies), Result.Dictionary,
                                       Result.HashTableBits);
        FCounts Next;
        FCountingSink Sink{Next};
        for (const auto& Packet : Packets)
        {
            const int N = static_cast<int>(Packet.size());
            if (N < ZenthNetwork1Encoder::MinPacketLength || N > ZenthNetwork1Encoder::MaxPacketLength) continue;
            ZenthNetwork1Encoder::Plan(Model.GetTables(), Packet.data(), N);
            ZenthNetwork1Encoder::WalkPlan(Packet.data(), N, Sink);
        }
        Result.Frequencies = ToFrequencies(Next);
    }
    return Result;
}

void ZenthTrainer::WriteFiles(const FZenthTrainedModel& Model, const std::filesystem::path& Folder,
                              const std::string& Name)
{
    std::filesystem::create_directories(Folder);
    const std::vector<uint8_t> Compacted = ZenthCompactState::Compact(Model.Frequencies);
    WriteBytes(Folder / (Name + ".raw.udic"),
               ZenthDataFiles::MakeRawDictionaryFile(DictionaryVersion, ZenthCompactState::Version,
                                                     static_cast<uint32_t>(Model.HashTableBits), Model.Dictionary,
                                                     Compacted));
    WriteBytes(Folder / (Name + ".state.br"), BrotliCompress(ZenthCompactState::MakeState(Model.Frequencies)));
}

} // namespace vorel
