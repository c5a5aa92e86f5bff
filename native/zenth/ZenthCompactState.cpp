#include "ZenthCompactState.h"

#include "Net/Packets/Zenth/ZenthNetwork1Model.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace vorel
{

using namespace ZenthNetwork1;

FZenthFrequencyTables::FZenthFrequencyTables()
    : Match(MatchContextCount * MatchSymbolCount, 0), Literal(LiteralContextCount * LiteralSymbolCount, 0)
{
}

namespace
{

bool SumsToTotal(std::span<const uint16_t> Frequencies)
{
    uint32_t Sum = 0;
    for (uint16_t F : Frequencies) Sum += F;
    return Sum == ProbabilityTotal;
}

void StoreU16(uint8_t* Bytes, uint32_t Value)
{
    Bytes[0] = static_cast<uint8_t>(Value);
    Bytes[1] = static_cast<uint8_t>(Value >> 8);
}

// Cumulative frequencies, then the hints: Hint[j] is the symbol holding the
// value 64 j, where the decoder's upward search for any value of that band
// may start.
void WriteContext(std::span<const uint16_t> Frequencies, uint8_t* Context, bool bByteHints)
{
    const uint32_t N = static_cast<uint32_t>(Frequencies.size());
    std::vector<uint32_t> Cum(N + 1);
    for (uint32_t S = 0; S < N; ++S) Cum[S + 1] = Cum[S] + Frequencies[S];
    for (uint32_t S = 0; S < N; ++S) StoreU16(Context + 2 * S, Cum[S]);
    uint8_t* Hints = Context + 2 * N;
    uint32_t S = 0;
    for (uint32_t J = 0; J < HintCount; ++J)
    {
        while (S + 1 < N && Cum[S + 1] <= 64 * J) ++S;
        if (bByteHints)
            Hints[J] = static_cast<uint8_t>(S);
        else
            StoreU16(Hints + 2 * J, S);
    }
}

void ReadContext(const uint8_t* Context, std::span<uint16_t> Frequencies)
{
    const uint32_t N = static_cast<uint32_t>(Frequencies.size());
    for (uint32_t S = 0; S < N; ++S)
    {
        const uint32_t Hi = S + 1 < N ? LoadU16(Context + 2 * (S + 1)) : ProbabilityTotal;
        Frequencies[S] = static_cast<uint16_t>(Hi - LoadU16(Context + 2 * S));
    }
}

uint32_t Fnv1a(const uint8_t* Bytes, size_t Length)
{
    uint32_t Hash = 2166136261u;
    for (size_t I = 0; I < Length; ++I) Hash = (Hash ^ Bytes[I]) * 16777619u;
    return Hash;
}

void PutU32(std::vector<uint8_t>& Out, uint32_t Value)
{
    for (int I = 0; I < 4; ++I) Out.push_back(static_cast<uint8_t>(Value >> (8 * I)));
}

uint32_t GetU32(const uint8_t* Bytes)
{
    return uint32_t{Bytes[0]} | uint32_t{Bytes[1]} << 8 | uint32_t{Bytes[2]} << 16 | uint32_t{Bytes[3]} << 24;
}

void PutFrequencies(std::vector<uint8_t>& Out, std::span<const uint16_t> Frequencies)
{
    for (uint32_t F : Frequencies)
    {
        while (F >= 0x80)
        {
            Out.push_back(static_cast<uint8_t>(F | 0x80));
            F >>= 7;
        }
        Out.push_back(static_cast<uint8_t>(F));
    }
}

// Reads within [Pos, End) only; frequencies are at most 4096, so three bytes.
bool GetFrequencies(const uint8_t*& Pos, const uint8_t* End, std::span<uint16_t> Frequencies)
{
    for (uint16_t& F : Frequencies)
    {
        uint32_t Value = 0;
        for (int Shift = 0;; Shift += 7)
        {
            if (Pos >= End || Shift > 14) return false;
            const uint8_t Byte = *Pos++;
            Value |= uint32_t{Byte & 0x7Fu} << Shift;
            if ((Byte & 0x80) == 0) break;
        }
        if (Value > ProbabilityTotal) return false;
        F = static_cast<uint16_t>(Value);
    }
    return true;
}

// The most common context of a kind: every context equal to it costs one tag
// byte. Ties go to the lowest context, so the output is reproducible.
std::vector<uint16_t> MostCommon(const std::vector<uint16_t>& All, size_t Count, size_t N)
{
    std::map<std::vector<uint16_t>, std::pair<size_t, size_t>> Runs; // frequencies -> (count, first context)
    for (size_t C = 0; C < Count; ++C)
    {
        auto Inserted = Runs.try_emplace(std::vector<uint16_t>(All.begin() + C * N, All.begin() + (C + 1) * N),
                                         std::pair<size_t, size_t>{0, C});
        ++Inserted.first->second.first;
    }
    const std::vector<uint16_t>* Best = nullptr;
    std::pair<size_t, size_t> BestRun{0, 0};
    for (const auto& [Frequencies, Run] : Runs)
    {
        if (!Best || Run.first > BestRun.first || (Run.first == BestRun.first && Run.second < BestRun.second))
        {
            Best = &Frequencies;
            BestRun = Run;
        }
    }
    return *Best;
}

void PutContexts(std::vector<uint8_t>& Out, const std::vector<uint16_t>& All, size_t Count, size_t N,
                 const std::vector<uint16_t>& Default)
{
    for (size_t C = 0; C < Count; ++C)
    {
        const auto First = All.begin() + C * N;
        if (std::equal(First, First + N, Default.begin()))
            Out.push_back(0);
        else if (C > 0 && std::equal(First, First + N, First - N))
            Out.push_back(1);
        else
        {
            Out.push_back(2);
            PutFrequencies(Out, {All.data() + C * N, N});
        }
    }
}

bool GetContexts(const uint8_t*& Pos, const uint8_t* End, std::vector<uint16_t>& All, size_t Count, size_t N,
                 const std::vector<uint16_t>& Default)
{
    for (size_t C = 0; C < Count; ++C)
    {
        if (Pos >= End) return false;
        const uint8_t Tag = *Pos++;
        uint16_t* Target = All.data() + C * N;
        if (Tag == 0)
            std::copy(Default.begin(), Default.end(), Target);
        else if (Tag == 1 && C > 0)
            std::copy(Target - N, Target, Target);
        else if (Tag == 2)
        {
            if (!GetFrequencies(Pos, End, {Target, N})) return false;
        }
        else
            return false;
    }
    return true;
}

} // namespace

bool ZenthCompactState::IsNormalised(const FZenthFrequencyTables& Tables)
{
    for (size_t C = 0; C < MatchContextCount; ++C)
        if (!SumsToTotal(Tables.MatchContext(C))) return false;
    for (size_t C = 0; C < LiteralContextCount; ++C)
        if (!SumsToTotal(Tables.LiteralContext(C))) return false;
    return true;
}

void ZenthCompactState::WriteState(const FZenthFrequencyTables& Tables, uint8_t* State)
{
    std::memset(State, 0, StateSize);
    for (size_t C = 0; C < MatchContextCount; ++C)
        WriteContext(Tables.MatchContext(C), State + C * MatchContextBytes, false);
    for (size_t C = 0; C < LiteralContextCount; ++C)
        WriteContext(Tables.LiteralContext(C), State + LiteralContextsOffset + C * LiteralContextBytes, true);
}

std::vector<uint8_t> ZenthCompactState::MakeState(const FZenthFrequencyTables& Tables)
{
    std::vector<uint8_t> State(StateSize);
    WriteState(Tables, State.data());
    return State;
}

FZenthFrequencyTables ZenthCompactState::ReadState(std::span<const uint8_t> State)
{
    FZenthFrequencyTables Tables;
    if (State.size() < UsedStateBytes) return Tables;
    for (size_t C = 0; C < MatchContextCount; ++C) ReadContext(State.data() + C * MatchContextBytes, Tables.MatchContext(C));
    for (size_t C = 0; C < LiteralContextCount; ++C)
        ReadContext(State.data() + LiteralContextsOffset + C * LiteralContextBytes, Tables.LiteralContext(C));
    return Tables;
}

std::vector<uint8_t> ZenthCompactState::Compact(const FZenthFrequencyTables& Tables)
{
    std::vector<uint8_t> Out(HeaderBytes, 0);
    const std::vector<uint16_t> MatchDefault = MostCommon(Tables.Match, MatchContextCount, MatchSymbolCount);
    const std::vector<uint16_t> LiteralDefault = MostCommon(Tables.Literal, LiteralContextCount, LiteralSymbolCount);
    PutFrequencies(Out, MatchDefault);
    PutFrequencies(Out, LiteralDefault);
    PutContexts(Out, Tables.Match, MatchContextCount, MatchSymbolCount, MatchDefault);
    PutContexts(Out, Tables.Literal, LiteralContextCount, LiteralSymbolCount, LiteralDefault);

    std::vector<uint8_t> Header;
    PutU32(Header, Magic);
    PutU32(Header, Version);
    PutU32(Header, static_cast<uint32_t>(Out.size()));
    PutU32(Header, Fnv1a(Out.data() + HeaderBytes, Out.size() - HeaderBytes));
    std::copy(Header.begin(), Header.end(), Out.begin());
    return Out;
}

bool ZenthCompactState::Uncompact(const uint8_t* Compacted, uint32_t ExpectedVersion, uint8_t* State)
{
    if (GetU32(Compacted) != Magic || GetU32(Compacted + 4) != ExpectedVersion) return false;
    const uint32_t Length = GetU32(Compacted + 8);
    if (Length < HeaderBytes) return false;
    if (Fnv1a(Compacted + HeaderBytes, Length - HeaderBytes) != GetU32(Compacted + 12)) return false;

    const uint8_t* Pos = Compacted + HeaderBytes;
    const uint8_t* End = Compacted + Length;
    std::vector<uint16_t> MatchDefault(MatchSymbolCount), LiteralDefault(LiteralSymbolCount);
    FZenthFrequencyTables Tables;
    if (!GetFrequencies(Pos, End, MatchDefault) || !GetFrequencies(Pos, End, LiteralDefault) ||
        !GetContexts(Pos, End, Tables.Match, MatchContextCount, MatchSymbolCount, MatchDefault) ||
        !GetContexts(Pos, End, Tables.Literal, LiteralContextCount, LiteralSymbolCount, LiteralDefault) ||
        Pos != End || !IsNormalised(Tables))
    {
        return false;
    }
    WriteState(Tables, State);
    return true;
}

} // namespace vorel
