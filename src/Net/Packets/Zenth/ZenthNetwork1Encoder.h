#pragma once

#include "Net/Packets/Zenth/ZenthNetwork1Model.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vorel
{

// Compresses one packet with a ZenthNetwork1Model into a block that
// ZenthNetwork1Decoder and the native coder read. It plans the cheapest coding
// from the end backwards (an optimal parse over literals and dictionary
// copies, costed with the model's own frequencies), gives up when the plan
// promises no gain, then range-codes the plan.
class ZenthNetwork1Encoder
{
public:
    static constexpr int MinPacketLength = 7;
    static constexpr int MaxPacketLength = 16384;

    struct RangeEncoder
    {
        uint8_t* Out = nullptr;
        int Capacity = 0;
        int Pos = 0;
        uint64_t Low = 0; // below 2^32 between steps; bit 32 is a pending carry
        uint32_t Range = 0;
        bool Overflow = false;

        void Start(uint8_t* InOut, int InCapacity)
        {
            Out = InOut;
            Capacity = InCapacity;
            Pos = 0;
            Low = 0;
            Range = 0xFFFFFFFFu;
            Overflow = false;
        }
        void Normalize()
        {
            while (Range < (1u << 24))
            {
                if (Pos < Capacity)
                    Out[Pos++] = static_cast<uint8_t>(Low >> 24);
                else
                    Overflow = true;
                Low = (Low << 8) & 0xFFFFFFFFu;
                Range <<= 8;
            }
        }
        void EncodeInterval(uint32_t Lo, uint32_t Frequency)
        {
            const uint32_t R = Range >> ZenthNetwork1::ProbabilityBits;
            Low += uint64_t{R} * Lo;
            Range = R * Frequency;
            if (Low >= (uint64_t{1} << 32)) PropagateCarry();
        }
        void EncodeExtraBits(uint32_t Value, int N)
        {
            const uint32_t R = Range >> N;
            Low += uint64_t{Value} * R;
            Range = R;
            if (Low >= (uint64_t{1} << 32)) PropagateCarry();
        }
        // Adds the carry in bit 32 of Low to the bytes already written. Inline,
        // like every step: a call would keep the coder in memory instead of
        // registers, and each byte written would then reload it.
        void PropagateCarry()
        {
            Low -= uint64_t{1} << 32;
            for (int I = (Pos < Capacity ? Pos : Capacity) - 1; I >= 0; --I)
            {
                const uint8_t Before = Out[I];
                Out[I] = static_cast<uint8_t>(Before + 1);
                if (Before != 0xFF) break;
            }
        }
        // Flushes the fewest bytes that pin the final interval; the block's
        // length, or -1 when it did not fit.
        int Finish();

        bool operator==(const RangeEncoder&) const = default;
        std::string ToString() const;
    };

    // Per-thread planning scratch, kept between calls.
    struct FPlanScratch
    {
        std::vector<float> Cost;
        std::vector<int32_t> Length;     // 0: code a byte; otherwise the copy length chosen
        std::vector<uint32_t> Entry;     // the Lookup value of the position's key; where none, its literal's state offset
        std::vector<uint8_t> HasContext; // 1 when the position's key was found
        std::vector<int32_t> MatchLength; // dictionary run at the position (planning aid)
        std::vector<uint32_t> Key;         // the position's key (planning aid)
        std::vector<uint32_t> Slot;        // its first hash-table slot (planning aid)
        std::vector<uint16_t> Context;     // the match context, where HasContext

        void Reserve(int Positions);
    };

    explicit ZenthNetwork1Encoder(const ZenthNetwork1Model& Model) : Model(Model) {}

    // The compressed length written to Destination, or 0 when the packet is not
    // compressed (too short or long, no gain, or it does not fit).
    int Encode(const uint8_t* Source, int SourceLength, uint8_t* Destination, int DestinationCapacity) const
    {
        return Encode(Model.GetTables(), Source, SourceLength, Destination, DestinationCapacity);
    }
    static int Encode(const FZenthNetwork1Tables& Tables, const uint8_t* Source, int SourceLength,
                      uint8_t* Destination, int DestinationCapacity);

    // Estimated bits of positions 3 .. end; fills the calling thread's scratch.
    float Plan(const uint8_t* Source, int SourceLength) const { return Plan(Model.GetTables(), Source, SourceLength); }
    static float Plan(const FZenthNetwork1Tables& Tables, const uint8_t* Source, int SourceLength);

    // The largest k in 0..13 with Base[k] <= Length.
    static int LongCopyBucket(int Length);
    // Costs[f] = log2(4096 / f), Costs[0] = +infinity; built once.
    static const std::array<float, ZenthNetwork1::ProbabilityTotal + 1>& BuildCosts();
    static float SymbolCost(const uint8_t* Cum, uint32_t SymbolCount, uint32_t Symbol);
    // Fills ZenthNetwork1::CopySymbolsCount words from a state (see
    // CopySymbolsPerContext).
    static void BuildCopySymbols(const uint8_t* State, uint32_t* CopySymbols);
    static float LiteralCost(const FZenthNetwork1Tables& Tables, uint32_t PreviousByte, uint32_t Byte)
    {
        return SymbolCost(Tables.LiteralContextAt(PreviousByte), ZenthNetwork1::LiteralSymbolCount, Byte);
    }

    static FPlanScratch& ThreadScratch();

    // Replays the plan that Plan left in this thread's scratch as the symbol
    // sequence Encode codes: Sink.Literal (context byte, symbol),
    // Sink.Match (match context, symbol), Sink.ExtraBits (value, count). The
    // encoder codes it; the trainer counts it.
    template <typename FSink>
    static void WalkPlan(const uint8_t* X, int N, FSink& Sink);

    const ZenthNetwork1Model& GetModel() const { return Model; }

private:
    const ZenthNetwork1Model& Model;
};

template <typename FSink>
void ZenthNetwork1Encoder::WalkPlan(const uint8_t* X, int N, FSink& Sink)
{
    using namespace ZenthNetwork1;
    // The plan's arrays in locals: the sink may write bytes, and through a
    // byte pointer the compiler must assume any store can change a vector's
    // own pointers, which it would then reload at every step.
    const FPlanScratch& Scratch = ThreadScratch();
    const uint8_t* const HasContext = Scratch.HasContext.data();
    const uint16_t* const Contexts = Scratch.Context.data();
    const int32_t* const Lengths = Scratch.Length.data();
    Sink.Literal(0, X[0]);
    Sink.Literal(X[0], X[1]);
    Sink.Literal(X[1], X[2]);
    int Off = 3;
    while (Off < N - 1)
    {
        if (HasContext[Off])
        {
            const uint32_t Context = Contexts[Off];
            const int L = Lengths[Off];
            if (L == 0)
            {
                Sink.Match(Context, X[Off]);
                Off += 1;
            }
            else if (L <= MaxShortCopy)
            {
                Sink.Match(Context, ShortCopySymbolBias + static_cast<uint32_t>(L));
                Off += L;
            }
            else
            {
                const int K = LongCopyBucket(L);
                Sink.Match(Context, FirstLongCopySymbol + static_cast<uint32_t>(K));
                Sink.ExtraBits(static_cast<uint32_t>(L) - LongCopyBase(K), K + 1);
                Off += L;
            }
        }
        else
        {
            Sink.Literal(X[Off - 1], X[Off]);
            Off += 1;
        }
    }
    // A copy may end exactly at N, leaving no last byte.
    if (Off == N - 1) Sink.Literal(X[N - 2], X[N - 1]);
}

} // namespace vorel
