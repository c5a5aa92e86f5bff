#include "Net/Packets/Zenth/ZenthNetwork1Encoder.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <cmath>
#include <limits>

namespace vorel
{

using namespace ZenthNetwork1;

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
// The bits of a symbol of frequency F. A frequency outside 1..4096 only comes
// from a damaged state and makes the symbol uncodable: it reads Costs[0],
// +infinity, without a branch.
[[gnu::always_inline]] inline float BitsOfFrequency(const float* Costs, int32_t Frequency)
{
    const uint32_t F = static_cast<uint32_t>(Frequency);
    return Costs[F <= ProbabilityTotal ? F : 0];
}

[[gnu::always_inline]] inline float CostOf(const float* Costs, const uint8_t* Cum, uint32_t SymbolCount,
                                           uint32_t Symbol)
{
    const int32_t Lo = LoadU16(Cum + 2 * Symbol);
    const int32_t Hi = Symbol + 1 < SymbolCount ? LoadU16(Cum + 2 * (Symbol + 1)) : int32_t{ProbabilityTotal};
    return BitsOfFrequency(Costs, Hi - Lo);
}

// How many of the first eight bytes of A and B agree.
[[gnu::always_inline]] inline int64_t CommonPrefix8(const uint8_t* A, const uint8_t* B)
{
    uint64_t U, V;
    std::memcpy(&U, A, 8);
    std::memcpy(&V, B, 8);
    const uint64_t Difference = U ^ V;
    if (Difference == 0) return 8;
    // The first differing byte is the lowest one in memory order.
    const int Bit = std::endian::native == std::endian::little ? std::countr_zero(Difference)
                                                               : std::countl_zero(Difference);
    return Bit / 8;
}

// How many of the first Limit bytes of A and B agree, compared eight at a time.
inline int64_t CommonPrefix(const uint8_t* A, const uint8_t* B, int64_t Limit)
{
    int64_t L = 0;
    for (; L + 8 <= Limit; L += 8)
    {
        const int64_t Same = CommonPrefix8(A + L, B + L);
        if (Same < 8) return L + Same;
    }
    while (L < Limit && A[L] == B[L]) ++L;
    return L;
}
} // namespace

float ZenthNetwork1Encoder::SymbolCost(const uint8_t* Cum, uint32_t SymbolCount, uint32_t Symbol)
{
    return CostOf(BuildCosts().data(), Cum, SymbolCount, Symbol);
}

void ZenthNetwork1Encoder::BuildCopySymbols(const uint8_t* State, uint32_t* CopySymbols)
{
    for (size_t M = 0; M < MatchContextCount; ++M)
    {
        const uint8_t* Context = State + M * MatchContextBytes;
        uint32_t* Words = CopySymbols + M * CopySymbolsPerContext;
        std::fill(Words, Words + CopySymbolsPerContext, 0u);
        const auto Word = [Context](uint32_t Symbol) {
            const uint32_t Lo = LoadU16(Context + 2 * Symbol);
            const uint32_t Hi = LoadU16(Context + 2 * (Symbol + 1));
            // A frequency the coder cannot take (a damaged state's) costs
            // +infinity, as the costs table's entry 0 does, and so is never
            // planned nor coded.
            const uint32_t Frequency = Hi > Lo && Hi - Lo <= ProbabilityTotal ? Hi - Lo : 0u;
            return Lo | Frequency << 16;
        };
        // Every copy symbol has a next one (the last of them, 281, is below 288).
        for (int J = MinShortCopy; J <= MaxShortCopy; ++J) Words[J - MinShortCopy] = Word(ShortCopySymbolBias + J);
        for (int K = 0; K < UsableLongCopyBuckets; ++K)
            Words[LongCopySymbolsOffset + K] = Word(FirstLongCopySymbol + K);
    }
}

float ZenthNetwork1Encoder::Plan(const FZenthNetwork1Tables& SharedTables, const uint8_t* X, int N)
{
    // A copy of the view whose address never escapes: its pointers and mask
    // then stay in registers, where the caller's could change (as far as the
    // compiler knows) with every store to the scratch arrays and be reloaded.
    const FZenthNetwork1Tables Tables = SharedTables;
    FPlanScratch& Scratch = ThreadScratch();
    Scratch.Reserve(N + 1);
    // The arrays never overlap each other or the tables: restrict lets the
    // compiler keep loaded values in registers across the stores.
    float* __restrict Cost = Scratch.Cost.data();
    int32_t* __restrict Length = Scratch.Length.data();
    uint32_t* __restrict Entry = Scratch.Entry.data();
    uint8_t* __restrict HasContext = Scratch.HasContext.data();
    int32_t* __restrict MatchLength = Scratch.MatchLength.data();
    uint32_t* __restrict Keys = Scratch.Key.data();
    uint32_t* __restrict Slots = Scratch.Slot.data();
    uint16_t* __restrict Contexts = Scratch.Context.data();
    const float* Costs = BuildCosts().data();
    const uint8_t* D = Tables.Dictionary;
    const int64_t DictionaryLength = Tables.DictionaryLength;

    Cost[N] = 0.0f;
    Cost[N - 1] = CostOf(Costs, Tables.LiteralContextAt(X[N - 2]), LiteralSymbolCount, X[N - 1]);
    HasContext[N - 1] = 0;

    // First every position's key and table slot, then the fingerprints of
    // them all, then the lookups, so that the misses of each wave (the
    // fingerprints', the table's, the contexts') overlap across the whole
    // packet instead of each stalling its own step of the costing below: on a
    // busy server the tables have mostly left the cache between packets. The
    // keys roll: each is the one before shifted up by a byte.
    const uint64_t* const Table = Tables.Table;
    const uint8_t* const Fingerprints = Tables.Fingerprints;
    // The first wave fetches the slot's fingerprint, or its entry when there
    // are none: a base and a scale chosen once instead of at every position.
    const char* const FirstWave = Fingerprints ? reinterpret_cast<const char*>(Fingerprints)
                                               : reinterpret_cast<const char*>(Table);
    const int FirstWaveShift = Fingerprints ? 0 : 3;
    uint32_t Key = N - 2 >= 3 ? KeyAt(X, 3) : 0;
    for (int C = 3; C <= N - 2; ++C)
    {
        const uint32_t Slot = Hash(Key) & Tables.Mask;
        __builtin_prefetch(FirstWave + (size_t{Slot} << FirstWaveShift));
        Keys[C] = Key;
        Slots[C] = Slot;
        Key = (Key | X[C]) << 8;
    }
    if (Fingerprints)
    {
        for (int C = 3; C <= N - 2; ++C)
        {
            // HasContext holds "maybe" until the lookup. Without a branch: a
            // position the fingerprints rule out fetches the table's first
            // line, which is soon in the cache.
            const bool bMaybe = Tables.MayHold(Keys[C], Slots[C]);
            HasContext[C] = bMaybe;
            __builtin_prefetch(Table + (bMaybe ? Slots[C] : 0));
        }
    }
    else
    {
        for (int C = 3; C <= N - 2; ++C) HasContext[C] = 1;
    }
    for (int C = 3; C <= N - 2; ++C)
    {
        uint32_t E = 0;
        const bool bFound = HasContext[C] && Tables.LookupInSlot(Keys[C], Slots[C], E);
        HasContext[C] = bFound;
        Entry[C] = E;
        if (bFound)
        {
            // Fetch what the costing reads: the byte's frequencies, the
            // copies' bits (those of runs under 44 bytes) and the start of
            // the dictionary run; at other positions the literal's frequencies.
            const uint32_t M = MatchContext(E, X[C - 1]);
            Contexts[C] = static_cast<uint16_t>(M);
            __builtin_prefetch(Tables.MatchContextAt(M) + 2 * X[C]);
            __builtin_prefetch(Tables.CopySymbolsAt(M));
            __builtin_prefetch(Tables.Dictionary + (E & 0xFFFFFF));
        }
        else
        {
            // Entry is free here: it keeps the literal's place in the state
            // for the costing, which then need not work it out again.
            const uint32_t Literal = static_cast<uint32_t>(LiteralContextsOffset + size_t{X[C - 1]} * LiteralContextBytes) + 2u * X[C];
            Entry[C] = Literal;
            __builtin_prefetch(Tables.State + Literal);
        }
    }

    // Cost[C + 1], carried in a register: every position's costing waits on
    // it, and a reload from memory would put a store-to-load round trip on
    // that chain.
    float Next = Cost[N - 1];
    for (int C = N - 2; C >= 3; --C)
    {
        if (!HasContext[C])
        {
            // The byte's frequency: the distance to the next byte's cumulative
            // one (a byte is never the literal model's last symbol).
            static_assert(LiteralSymbolCount > 256);
            const uint8_t* const Literal = Tables.State + Entry[C];
            Length[C] = 0;
            Next = BitsOfFrequency(Costs, int32_t{LoadU16(Literal + 2)} - int32_t{LoadU16(Literal)}) + Next;
            Cost[C] = Next;
            continue;
        }
        const uint32_t E = Entry[C];
        const uint8_t* Context = Tables.MatchContextAt(Contexts[C]);
        const uint32_t* CopySymbols = Tables.CopySymbolsAt(Contexts[C]);

        // The run of dictionary bytes from the entry's position that the packet
        // repeats. Most runs end within eight bytes: one word compare. A longer
        // one, when the next position's entry is the next dictionary position,
        // is that position's run plus this first byte, so each long run is
        // measured once instead of once per position.
        const int64_t P = E & 0xFFFFFF;
        const int64_t Limit = std::min<int64_t>(DictionaryLength - P, N - C);
        int64_t L = 0;
        if (Limit >= 8)
        {
            L = CommonPrefix8(D + P, X + C);
            if (L == 8)
            {
                L = HasContext[C + 1] && (Entry[C + 1] & 0xFFFFFF) == P + 1
                        ? 1 + MatchLength[C + 1]
                        : 8 + CommonPrefix(D + P + 8, X + C + 8, Limit - 8);
            }
        }
        else if (Limit > 0)
        {
            L = CommonPrefix(D + P, X + C, Limit);
        }
        MatchLength[C] = static_cast<int32_t>(L);

        // Trial order byte, lengths 2..13, buckets 0..13, strict "<": on equal
        // cost the byte beats a copy and a shorter copy beats a longer one.
        float T = CostOf(Costs, Context, MatchSymbolCount, X[C]) + Next;
        int32_t Choice = 0;
        const int ShortEnd = static_cast<int>(std::min<int64_t>(L, MaxShortCopy));
        for (int J = MinShortCopy; J <= ShortEnd; ++J)
        {
            const float W = Costs[CopySymbolFrequency(CopySymbols[J - MinShortCopy])] + Cost[C + J];
            if (W < T)
            {
                T = W;
                Choice = J;
            }
        }
        for (int K = 0; K < UsableLongCopyBuckets && L >= LongCopyBase(K); ++K)
        {
            const int J = static_cast<int>(std::min<int64_t>(LongCopyBase(K) + (2u << K) - 1, L));
            // The symbol's bits and its K + 1 extra bits, summed first.
            const uint32_t Symbol = CopySymbols[LongCopySymbolsOffset + K];
            const float Bits = Costs[CopySymbolFrequency(Symbol)] + static_cast<float>(K + 1);
            const float W = Bits + Cost[C + J];
            if (W < T)
            {
                T = W;
                Choice = J;
            }
        }
        Cost[C] = T;
        Next = T;
        Length[C] = Choice;
    }
    return Cost[3];
}

namespace
{
// Range-codes the planned symbols. It owns its coder and copies of the
// context pointers, so that all of them can stay in registers.
struct FRangeCodingSink
{
    const uint8_t* State;
    const uint32_t* CopySymbols;
    ZenthNetwork1Encoder::RangeEncoder Coder;

    void Code(const uint8_t* Cum, uint32_t SymbolCount, uint32_t Symbol)
    {
        const uint32_t Lo = LoadU16(Cum + 2 * Symbol);
        const uint32_t Hi = Symbol + 1 < SymbolCount ? LoadU16(Cum + 2 * (Symbol + 1)) : ProbabilityTotal;
        Coder.Normalize();
        Coder.EncodeInterval(Lo, Hi - Lo);
    }
    void Literal(uint32_t PreviousByte, uint32_t Symbol)
    {
        Code(State + LiteralContextsOffset + size_t{PreviousByte} * LiteralContextBytes, LiteralSymbolCount, Symbol);
    }
    void Match(uint32_t Context, uint32_t Symbol)
    {
        if (Symbol < FirstShortCopySymbol)
        {
            Code(State + size_t{Context} * MatchContextBytes, MatchSymbolCount, Symbol);
            return;
        }
        // A copy: its frequencies from the record the plan read for it.
        const uint32_t Word =
            CopySymbols[size_t{Context} * CopySymbolsPerContext + (Symbol - FirstShortCopySymbol)];
        Coder.Normalize();
        Coder.EncodeInterval(CopySymbolLow(Word), CopySymbolFrequency(Word));
    }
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

    FRangeCodingSink Sink{Tables.State, Tables.CopySymbols, {}};
    Sink.Coder.Start(Destination, std::min(N - 1, DestinationCapacity));
    WalkPlan(X, N, Sink);
    const int Result = Sink.Coder.Finish();
    return Result > 0 && Result < N ? Result : 0;
}

} // namespace vorel
