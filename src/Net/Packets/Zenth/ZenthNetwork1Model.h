#pragma once

#include "Core/HugePageBlockPool.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace vorel
{

// The fixed layout of a Zenth network-1 coder state and the symbols its two
// models code. Nothing in a state adapts while coding: every probability is a
// trained 12-bit frequency, so one state serves every connection at once.
namespace ZenthNetwork1
{
inline constexpr size_t StateSize = 3060736;
inline constexpr uint32_t ProbabilityBits = 12;
inline constexpr uint32_t ProbabilityTotal = 1u << ProbabilityBits; // 4096

// Match contexts: 289 cumulative frequencies then 64 start-symbol hints, all 16-bit.
inline constexpr size_t MatchContextCount = 4096;
inline constexpr size_t MatchContextBytes = 706;
inline constexpr uint32_t MatchSymbolCount = 289;
inline constexpr size_t MatchHintOffset = 2 * MatchSymbolCount; // 578
// Literal contexts (by previous byte): 264 cumulative 16-bit frequencies then 64 one-byte hints.
inline constexpr size_t LiteralContextsOffset = MatchContextCount * MatchContextBytes; // 2,891,776
inline constexpr size_t LiteralContextCount = 256;
inline constexpr size_t LiteralContextBytes = 592;
inline constexpr uint32_t LiteralSymbolCount = 264;
inline constexpr size_t LiteralHintOffset = 2 * LiteralSymbolCount; // 528
inline constexpr size_t HintCount = 64;
// 3,043,328 .. StateSize: reserved, never read.
inline constexpr size_t UsedStateBytes = LiteralContextsOffset + LiteralContextCount * LiteralContextBytes;

// Match-model symbols: 0..255 a byte, 256..267 a copy of 2..13 bytes, 268..288 a
// long copy whose bucket k = s - 268 is followed by k + 1 extra bits.
inline constexpr uint32_t FirstShortCopySymbol = 256;
inline constexpr uint32_t ShortCopySymbolBias = 254; // symbol = 254 + length
inline constexpr int MinShortCopy = 2;
inline constexpr int MaxShortCopy = 13;
inline constexpr uint32_t FirstLongCopySymbol = 268;
inline constexpr int LongCopyBucketCount = 21;   // symbols 268..288
inline constexpr int UsableLongCopyBuckets = 14; // buckets 14..20 have base 0

// Base[k] = 12 + 2^(k+1) for k < 14, 0 above: bucket k spans Base[k] .. Base[k] + 2^(k+1) - 1.
inline constexpr uint32_t LongCopyBase(int Bucket)
{
    return Bucket < UsableLongCopyBuckets ? 12u + (2u << Bucket) : 0u;
}

// Derived from a state for the encoder, 32 words per match context, one per
// copy symbol 256 + I: [J - 2] a copy of J = 2..13 bytes, [12 + K] long-copy
// bucket K = 0..13, the rest 0. A word holds the symbol's cumulative
// frequency (low 16 bits) and frequency (high 16 bits, 0 when the state
// gives it none from 1 to 4096, so that it costs +infinity). A context's
// record is 128 bytes on 64-byte lines: the copies the plan tries at a
// position come from one line (two for runs of 44 bytes and more), and
// coding the copy it chose reads the same line again, where the state's own
// frequencies of the copy symbols lie on lines of the context that nothing
// else of a packet's coding reads.
inline constexpr size_t CopySymbolsPerContext = 32;
inline constexpr size_t LongCopySymbolsOffset = 12;
inline constexpr size_t CopySymbolsCount = MatchContextCount * CopySymbolsPerContext;
inline constexpr size_t CopySymbolsAlignment = 64;

inline constexpr uint32_t CopySymbolLow(uint32_t Word) { return Word & 0xFFFFu; }
inline constexpr uint32_t CopySymbolFrequency(uint32_t Word) { return Word >> 16; }

// Bytes rounded up to whole cache lines: each table starts on a line of its own.
inline constexpr size_t LineRounded(size_t Bytes) { return (Bytes + 63) / 64 * 64; }

// Table entries hold 24-bit dictionary positions.
inline constexpr size_t MaxDictionaryLength = size_t{1} << 24;
// The last 256 positions of a dictionary never get an entry, nor do positions below 4.
inline constexpr size_t FirstEntryPosition = 4;
inline constexpr size_t EntryTailExclusion = 256;
inline constexpr uint32_t HashMultiplier = 0x9E3779B1u;
inline constexpr int MaxHashTableBits = 26; // 512 MiB of table: far above any trained dictionary

// A one-byte fingerprint per hash-table slot, of the key stored there (key 0
// for an empty slot): a key found in neither of its two slots -- most keys of
// a packet -- is told apart in a table an eighth the size, which stays in
// cache where the table itself does not.
inline uint8_t KeyFingerprint(uint32_t Key) { return static_cast<uint8_t>((Key * 0x2C1B3C6Du) >> 24); }

inline uint16_t LoadU16(const uint8_t* Bytes)
{
    // Little-endian on the wire and in the file, whatever the host.
    return static_cast<uint16_t>(Bytes[0] | Bytes[1] << 8);
}

// The key of position P >= 3 of X: the three bytes before it, low byte zero.
inline uint32_t KeyAt(const uint8_t* X, size_t P)
{
    return uint32_t{X[P - 3]} << 24 | uint32_t{X[P - 2]} << 16 | uint32_t{X[P - 1]} << 8;
}

inline uint32_t Hash(uint32_t Key) { return __builtin_bswap32(Key * HashMultiplier); }

// The match context of a found entry (predicted byte in bits 24..31) after PreviousByte.
inline uint32_t MatchContext(uint32_t Entry, uint32_t PreviousByte)
{
    const uint32_t Y = ((Entry >> 24) | PreviousByte << 8) * HashMultiplier;
    return ((Y >> 16) & 0xF) << 8 | (Y >> 24);
}
} // namespace ZenthNetwork1

// A read-only view of everything a coder reads: the state bytes, the dictionary
// and its hash table. The built-in model owns what it points at; the native
// stand-in points it at the blocks the program handed over.
struct FZenthNetwork1Tables
{
    const uint8_t* State = nullptr; // ZenthNetwork1::StateSize bytes
    const uint8_t* Dictionary = nullptr;
    uint32_t DictionaryLength = 0;
    const uint64_t* Table = nullptr; // Mask + 1 entries
    uint32_t Mask = 0;
    // Mask + 1 fingerprints of Table's keys (KeyFingerprint), or null. The
    // encoder, which looks up a whole packet's keys ahead of coding, reads
    // them first; the decoder does not: its next step waits on the lookup,
    // and a second load in that chain costs more than the table miss, which
    // the found/not-found prediction mostly hides.
    const uint8_t* Fingerprints = nullptr;
    // ZenthNetwork1::CopySymbolsCount words derived from State
    // (ZenthNetwork1Encoder::BuildCopySymbols), 64-byte aligned; the encoder
    // needs them, the decoder does not.
    const uint32_t* CopySymbols = nullptr;

    // Found: Value = the entry's low 32 bits (predicted byte, 24-bit position).
    // An empty slot reads as entry 0, so key 0 is "found" there with value 0.
    bool Lookup(uint32_t Key, uint32_t& Value) const
    {
        return LookupInSlot(Key, ZenthNetwork1::Hash(Key) & Mask, Value);
    }
    // Lookup with the key's first slot (Hash(Key) & Mask) already known.
    bool LookupInSlot(uint32_t Key, uint32_t Slot, uint32_t& Value) const
    {
        const uint64_t First = Table[Slot];
        if (static_cast<uint32_t>(First >> 32) == Key)
        {
            Value = static_cast<uint32_t>(First);
            return true;
        }
        const uint64_t Second = Table[(Slot + 1) & Mask];
        if (static_cast<uint32_t>(Second >> 32) == Key)
        {
            Value = static_cast<uint32_t>(Second);
            return true;
        }
        Value = 0;
        return false;
    }

    // False when neither of the key's two slots can hold it (no fingerprint
    // matches): the key is then certainly absent. True says only "maybe".
    bool MayHold(uint32_t Key, uint32_t Slot) const
    {
        if (!Fingerprints) return true;
        const uint8_t Print = ZenthNetwork1::KeyFingerprint(Key);
        return Fingerprints[Slot] == Print || Fingerprints[(Slot + 1) & Mask] == Print;
    }

    const uint8_t* MatchContextAt(uint32_t Context) const
    {
        return State + size_t{Context} * ZenthNetwork1::MatchContextBytes;
    }
    const uint32_t* CopySymbolsAt(uint32_t Context) const
    {
        return CopySymbols + size_t{Context} * ZenthNetwork1::CopySymbolsPerContext;
    }
    const uint8_t* LiteralContextAt(uint32_t PreviousByte) const
    {
        return State + ZenthNetwork1::LiteralContextsOffset + size_t{PreviousByte} * ZenthNetwork1::LiteralContextBytes;
    }
};

// The built-in coder's model: a trained state, a dictionary text and the hash
// table over it. Immutable after construction and shared by every thread.
class ZenthNetwork1Model
{
public:
    // Throws std::invalid_argument for a short state or a table size out of range.
    ZenthNetwork1Model(std::vector<uint8_t> State, std::vector<uint8_t> Dictionary, int HashTableBits);

    ZenthNetwork1Model(const ZenthNetwork1Model&) = delete;
    ZenthNetwork1Model& operator=(const ZenthNetwork1Model&) = delete;

    bool Lookup(uint32_t Key, uint32_t& Value) const { return Tables.Lookup(Key, Value); }

    const FZenthNetwork1Tables& GetTables() const { return Tables; }
    std::span<const uint8_t> GetState() const { return {Tables.State, StateLength}; }
    std::span<const uint8_t> GetDictionary() const { return {Tables.Dictionary, Tables.DictionaryLength}; }
    std::span<const uint64_t> GetTable() const { return {Tables.Table, size_t{Tables.Mask} + 1}; }
    int GetHashTableBits() const { return HashTableBits; }

    // Fills Table (2^Bits entries, all zero) from Dictionary. Shared with the
    // native stand-in, which builds the same table inside its shared block.
    static void BuildHashTable(std::span<const uint8_t> Dictionary, std::span<uint64_t> Table);
    // Fills Fingerprints (one per table entry) from a built table.
    static void BuildFingerprints(std::span<const uint64_t> Table, uint8_t* Fingerprints);

private:
    // Every table in one buffer on huge pages: a packet's coding reads some
    // 1,500 lines spread over about 500 of the 4 KiB pages of these 4.7 MB,
    // and on a busy server most of those pages have left the TLB between
    // two packets. The tables Tables points at follow one another in it,
    // each on a line of its own.
    FHugePageBuffer Storage;
    size_t StateLength = 0;
    int HashTableBits;
    FZenthNetwork1Tables Tables;
};

} // namespace vorel
