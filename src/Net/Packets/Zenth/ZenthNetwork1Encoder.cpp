#include "Net/Packets/Zenth/ZenthNetwork1Encoder.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorel
{

using namespace ZenthNetwork1;

void ZenthNetwork1Encoder::RangeEncoder::PropagateCarry()
{
    Low -= uint64_t{1} << 32;
    for (int I = std::min(Pos, Capacity) - 1; I >= 0; --I)
    {
        const uint8_t Before = Out[I];
        Out[I] = static_cast<uint8_t>(Before + 1);
        if (Before != 0xFF) break;
    }
}

int ZenthNetwork1Encoder::RangeEncoder::Finish()
{
    // The decoder reads zeros past the block, so only the top 4 - t bytes of a
    // value inside the final interval need to be written; t is what the
    // decoder's ConsumedBytes subtracts again.
    const int T = Range > 0x2000000u ? 3 : Range > 0x20000u ? 2 : Range > 0x200u ? 1 : 0;
    const uint64_t D = uint64_t{1} << (8 * T);
    Low = (Low + D - 1) & ~(D - 1);
    if (Low >= (uint64_t{1} << 32)) PropagateCarry();
    for (int I = 0; I < 4 - T; ++I)
    {
        const uint8_t Byte = static_cast<uint8_t>(Low >> (24 - 8 * I));
        if (Pos < Capacity)
            Out[Pos++] = Byte;
        else
            Overflow = true;
    }
    return Overflow ? -1 : Pos;
}

std::string ZenthNetwork1Encoder::RangeEncoder::ToString() const
{
    return fmt::format("RangeEncoder {{ Capacity = {}, Pos = {}, Low = 0x{:X}, Range = 0x{:08X}, Overflow = {} }}",
                       Capacity, Pos, Low, Range, Overflow);
}

void ZenthNetwork1Encoder::FPlanScratch::Reserve(int Positions)
{
    // Never shrinks: packets up to 2047 bytes never reallocate.
    const size_t Size = static_cast<size_t>(std::max(Positions, 2048));
    if (Cost.size() >= Size) return;
    Cost.resize(Size);
    Length.resize(Size);
    Entry.resize(Size);
    HasContext.resize(Size);
    MatchLength.resize(Size);
    Key.resize(Size);
    Slot.resize(Size);
    Context.resize(Size);
}

ZenthNetwork1Encoder::FPlanScratch& ZenthNetwork1Encoder::ThreadScratch()
{
    thread_local FPlanScratch Scratch;
    return Scratch;
}

int ZenthNetwork1Encoder::LongCopyBucket(int Length)
{
    int K = 0;
    while (K + 1 < UsableLongCopyBuckets && static_cast<int64_t>(LongCopyBase(K + 1)) <= Length) ++K;
    return K;
}

const std::array<float, ProbabilityTotal + 1>& ZenthNetwork1Encoder::BuildCosts()
{
    static const std::array<float, ProbabilityTotal + 1> Costs = []
    {
        std::array<float, ProbabilityTotal + 1> Table{};
        Table[0] = std::numeric_limits<float>::infinity();
        for (uint32_t F = 1; F <= ProbabilityTotal; ++F)
            Table[F] = static_cast<float>(std::log2(static_cast<double>(ProbabilityTotal) / F));
        return Table;
    }();
    return Costs;
}

namespace
{
[[gnu::always_inline]] inline float CostOf(const float* Costs, const uint8_t* Cum, uint32_t SymbolCount,
                                           uint32_t Symbol)
{
    const int32_t Lo = LoadU16(Cum + 2 * Symbol);
    const int32_t Hi = Symbol + 1 < SymbolCount ? LoadU16(Cum + 2 * (Symbol + 1)) : int32_t{ProbabilityTotal};
    const int32_t Frequency = Hi - Lo;
    // A frequency outside 0..4096 only comes from a damaged state: uncodable.
    if (Frequency <= 0 || Frequency > static_cast<int32_t>(ProbabilityTotal))
        return std::numeric_limits<float>::infinity();
    return Costs[Frequency];
}
} // namespace

float ZenthNetwork1Encoder::SymbolCost(const uint8_t* Cum, uint32_t SymbolCount, uint32_t Symbol)
{
    return CostOf(BuildCosts().data(), Cum, SymbolCount, Symbol);
}

float ZenthNetwork1Encoder::Plan(const FZenthNetwork1Tables& Tables, const uint8_t* X, int N)
{
    FPlanScratch& Scratch = ThreadScratch();
    Scratch.Reserve(N + 1);
    float* Cost = Scratch.Cost.data();
    int32_t* Length = Scratch.Length.data();
    uint32_t* Entry = Scratch.Entry.data();
    uint8_t* HasContext = Scratch.HasContext.data();
    int32_t* MatchLength = Scratch.MatchLength.data();
    uint32_t* Keys = Scratch.Key.data();
    uint32_t* Slots = Scratch.Slot.data();
    uint16_t* Contexts = Scratch.Context.data();
    const float* Costs = BuildCosts().data();
    const uint8_t* D = Tables.Dictionary;
    const int64_t DictionaryLength = Tables.DictionaryLength;

    Cost[N] = 0.0f;
    Cost[N - 1] = CostOf(Costs, Tables.LiteralContextAt(X[N - 2]), LiteralSymbolCount, X[N - 1]);
    HasContext[N - 1] = 0;

    // First every position's key and table slot, then every lookup, so that
    // the table and context misses of the whole packet overlap instead of
    // each stalling its own step of the costing below. The keys roll: each
    // is the one before shifted up by a byte.
    uint32_t Key = N - 2 >= 3 ? KeyAt(X, 3) : 0;
    for (int C = 3; C <= N - 2; ++C)
    {
        const uint32_t Slot = Hash(Key) & Tables.Mask;
        __builtin_prefetch(Tables.Fingerprints ? static_cast<const void*>(Tables.Fingerprints + Slot)
                                               : static_cast<const void*>(Tables.Table + Slot));
        Keys[C] = Key;
        Slots[C] = Slot;
        Key = (Key | X[C]) << 8;
    }
    for (int C = 3; C <= N - 2; ++C)
    {
        uint32_t E;
        E = 0;
        const bool bFound = Tables.MayHold(Keys[C], Slots[C]) && Tables.LookupInSlot(Keys[C], Slots[C], E);
        HasContext[C] = bFound;
        Entry[C] = E;
        if (bFound)
        {
            // Fetch the frequencies the costing reads: the byte's, and those
            // of the copy symbols 256..281.
            const uint32_t M = MatchContext(E, X[C - 1]);
            Contexts[C] = static_cast<uint16_t>(M);
            const uint8_t* Context = Tables.MatchContextAt(M);
            __builtin_prefetch(Context + 2 * X[C]);
            __builtin_prefetch(Context + 2 * FirstShortCopySymbol);
            __builtin_prefetch(Context + 2 * (FirstLongCopySymbol + UsableLongCopyBuckets));
        }
    }

    for (int C = N - 2; C >= 3; --C)
    {
        if (!HasContext[C])
        {
            Length[C] = 0;
            Cost[C] = CostOf(Costs, Tables.LiteralContextAt(X[C - 1]), LiteralSymbolCount, X[C]) + Cost[C + 1];
            continue;
        }
        const uint32_t E = Entry[C];
        const uint8_t* Context = Tables.MatchContextAt(Contexts[C]);

        // The run of dictionary bytes from the entry's position that the packet
        // repeats. When the next position's entry is the next dictionary
        // position, its run is this one less its first byte, so each run is
        // measured once instead of once per position.
        const int64_t P = E & 0xFFFFFF;
        const int64_t Limit = std::min<int64_t>(DictionaryLength - P, N - C);
        int64_t L = 0;
        if (Limit > 0)
        {
            if (HasContext[C + 1] && (Entry[C + 1] & 0xFFFFFF) == P + 1)
            {
                L = D[P] == X[C] ? 1 + MatchLength[C + 1] : 0;
            }
            else
            {
                while (L < Limit && D[P + L] == X[C + L]) ++L;
            }
        }
        MatchLength[C] = static_cast<int32_t>(L);

        // Trial order byte, lengths 2..13, buckets 0..13, strict "<": on equal
        // cost the byte beats a copy and a shorter copy beats a longer one.
        float T = CostOf(Costs, Context, MatchSymbolCount, X[C]) + Cost[C + 1];
        int32_t Choice = 0;
        const int ShortEnd = static_cast<int>(std::min<int64_t>(L, MaxShortCopy));
        if (ShortEnd >= MinShortCopy)
        {
            // Adjacent cumulative frequencies: symbol 254 + J spans Cum[254 + J] .. Cum[255 + J].
            int32_t Lo = LoadU16(Context + 2 * (ShortCopySymbolBias + MinShortCopy));
            for (int J = MinShortCopy; J <= ShortEnd; ++J)
            {
                const int32_t Hi = LoadU16(Context + 2 * (ShortCopySymbolBias + J + 1));
                const int32_t F = Hi - Lo;
                Lo = Hi;
                const float SymbolBits =
                    F > 0 && F <= static_cast<int32_t>(ProbabilityTotal) ? Costs[F] : std::numeric_limits<float>::infinity();
                const float W = SymbolBits + Cost[C + J];
                if (W < T)
                {
                    T = W;
                    Choice = J;
                }
            }
        }
        for (int K = 0; K < UsableLongCopyBuckets && L >= LongCopyBase(K); ++K)
        {
            const int J = static_cast<int>(std::min<int64_t>(LongCopyBase(K) + (2u << K) - 1, L));
            const float W = (CostOf(Costs, Context, MatchSymbolCount, FirstLongCopySymbol + K) + static_cast<float>(K + 1)) +
                            Cost[C + J];
            if (W < T)
            {
                T = W;
                Choice = J;
            }
        }
        Cost[C] = T;
        Length[C] = Choice;
    }
    return Cost[3];
}

namespace
{
// Range-codes the planned symbols.
struct FRangeCodingSink
{
    const FZenthNetwork1Tables& Tables;
    ZenthNetwork1Encoder::RangeEncoder& Coder;

    void Code(const uint8_t* Cum, uint32_t SymbolCount, uint32_t Symbol)
    {
        const uint32_t Lo = LoadU16(Cum + 2 * Symbol);
        const uint32_t Hi = Symbol + 1 < SymbolCount ? LoadU16(Cum + 2 * (Symbol + 1)) : ProbabilityTotal;
        Coder.Normalize();
        Coder.EncodeInterval(Lo, Hi - Lo);
    }
    void Literal(uint32_t PreviousByte, uint32_t Symbol)
    {
        Code(Tables.LiteralContextAt(PreviousByte), LiteralSymbolCount, Symbol);
    }
    void Match(uint32_t Context, uint32_t Symbol) { Code(Tables.MatchContextAt(Context), MatchSymbolCount, Symbol); }
    void ExtraBits(uint32_t Value, int Count)
    {
        Coder.Normalize();
        Coder.EncodeExtraBits(Value, Count);
    }
};
} // namespace

int ZenthNetwork1Encoder::Encode(const FZenthNetwork1Tables& Tables, const uint8_t* X, int N, uint8_t* Destination,
                                 int DestinationCapacity)
{
    if (N < MinPacketLength || N > MaxPacketLength) return 0;
    const float Head = LiteralCost(Tables, 0, X[0]) + LiteralCost(Tables, X[0], X[1]) + LiteralCost(Tables, X[1], X[2]);
    if (std::isinf(Head)) return 0;
    const float Total = Head + Plan(Tables, X, N);
    if (std::isinf(Total) || Total / 8.0f + 1.0f >= static_cast<float>(N)) return 0;

    RangeEncoder Coder;
    Coder.Start(Destination, std::min(N - 1, DestinationCapacity));
    FRangeCodingSink Sink{Tables, Coder};
    WalkPlan(X, N, Sink);
    const int Result = Coder.Finish();
    return Result > 0 && Result < N ? Result : 0;
}

} // namespace vorel
