#include "Net/Packets/Zenth/ZenthNetwork1Model.h"

#include "Net/Packets/Zenth/ZenthNetwork1Encoder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace vorel
{

ZenthNetwork1Model::ZenthNetwork1Model(std::vector<uint8_t> State, std::vector<uint8_t> Dictionary, int Bits)
    : HashTableBits(Bits)
{
    using namespace ZenthNetwork1;
    if (State.size() < StateSize)
    {
        throw std::invalid_argument("ZenthNetwork1 state must be " + std::to_string(StateSize) + " bytes, got " +
                                    std::to_string(State.size()));
    }
    if (Bits < 0 || Bits > MaxHashTableBits)
    {
        throw std::invalid_argument("ZenthNetwork1 hash-table bits must be 0.." + std::to_string(MaxHashTableBits) +
                                    ", got " + std::to_string(Bits));
    }
    const size_t DictionaryLength = std::min(Dictionary.size(), MaxDictionaryLength);
    const size_t Entries = size_t{1} << Bits;

    // Offsets in the one buffer, each table on a line of its own.
    const size_t StateAt = 0;
    const size_t CopySymbolsAt = StateAt + LineRounded(State.size());
    const size_t TableAt = CopySymbolsAt + LineRounded(CopySymbolsCount * sizeof(uint32_t));
    const size_t FingerprintsAt = TableAt + LineRounded(Entries * sizeof(uint64_t));
    const size_t DictionaryAt = FingerprintsAt + LineRounded(Entries);
    Storage = FHugePageBuffer(DictionaryAt + LineRounded(DictionaryLength));
    uint8_t* const Base = Storage.Data();

    StateLength = State.size();
    std::memcpy(Base + StateAt, State.data(), State.size());
    if (DictionaryLength > 0) std::memcpy(Base + DictionaryAt, Dictionary.data(), DictionaryLength);
    const std::span<uint64_t> Table(reinterpret_cast<uint64_t*>(Base + TableAt), Entries); // zeroed
    BuildHashTable({Base + DictionaryAt, DictionaryLength}, Table);
    BuildFingerprints(Table, Base + FingerprintsAt);
    uint32_t* const CopySymbols = reinterpret_cast<uint32_t*>(Base + CopySymbolsAt);
    ZenthNetwork1Encoder::BuildCopySymbols(Base + StateAt, CopySymbols);

    Tables.State = Base + StateAt;
    Tables.Dictionary = Base + DictionaryAt;
    Tables.DictionaryLength = static_cast<uint32_t>(DictionaryLength);
    Tables.Table = Table.data();
    Tables.Mask = static_cast<uint32_t>(Entries - 1);
    Tables.Fingerprints = Base + FingerprintsAt;
    Tables.CopySymbols = CopySymbols;
}

void ZenthNetwork1Model::BuildFingerprints(std::span<const uint64_t> Table, uint8_t* Fingerprints)
{
    for (size_t I = 0; I < Table.size(); ++I)
        Fingerprints[I] = ZenthNetwork1::KeyFingerprint(static_cast<uint32_t>(Table[I] >> 32));
}

void ZenthNetwork1Model::BuildHashTable(std::span<const uint8_t> Dictionary, std::span<uint64_t> Table)
{
    using namespace ZenthNetwork1;
    const size_t Length = std::min(Dictionary.size(), MaxDictionaryLength);
    if (Length <= EntryTailExclusion) return;
    const uint32_t Mask = static_cast<uint32_t>(Table.size() - 1);
    const uint8_t* D = Dictionary.data();
    // Earlier positions win: a key keeps the first of its two slots that is
    // free, and a third occurrence of a slot pair is dropped. The low 24 bits
    // of a stored entry are its position (>= 4), so they mark a used slot.
    for (size_t I = FirstEntryPosition; I < Length - EntryTailExclusion; ++I)
    {
        const uint32_t Key = KeyAt(D, I);
        const uint64_t Entry = uint64_t{Key} << 32 | uint64_t{D[I]} << 24 | I;
        const uint32_t Slot = Hash(Key) & Mask;
        if ((Table[Slot] & 0xFFFFFF) == 0)
            Table[Slot] = Entry;
        else if ((Table[(Slot + 1) & Mask] & 0xFFFFFF) == 0)
            Table[(Slot + 1) & Mask] = Entry;
    }
}

} // namespace vorel
