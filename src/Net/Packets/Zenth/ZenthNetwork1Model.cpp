#include "Net/Packets/Zenth/ZenthNetwork1Model.h"

#include "Net/Packets/Zenth/ZenthNetwork1Encoder.h"

#include <stdexcept>

namespace vorel
{

ZenthNetwork1Model::ZenthNetwork1Model(std::vector<uint8_t> InState, std::vector<uint8_t> InDictionary, int Bits)
    : State(std::move(InState)), Dictionary(std::move(InDictionary)), HashTableBits(Bits)
{
    if (State.size() < ZenthNetwork1::StateSize)
    {
        throw std::invalid_argument("ZenthNetwork1 state must be " + std::to_string(ZenthNetwork1::StateSize) +
                                    " bytes, got " + std::to_string(State.size()));
    }
    if (Bits < 0 || Bits > ZenthNetwork1::MaxHashTableBits)
    {
        throw std::invalid_argument("ZenthNetwork1 hash-table bits must be 0.." +
                                    std::to_string(ZenthNetwork1::MaxHashTableBits) + ", got " + std::to_string(Bits));
    }
    if (Dictionary.size() > ZenthNetwork1::MaxDictionaryLength) Dictionary.resize(ZenthNetwork1::MaxDictionaryLength);
    Table.assign(size_t{1} << Bits, 0);
    BuildHashTable(Dictionary, Table);
    Fingerprints.resize(Table.size());
    BuildFingerprints(Table, Fingerprints.data());

    Tables.State = State.data();
    Tables.Dictionary = Dictionary.data();
    Tables.DictionaryLength = static_cast<uint32_t>(Dictionary.size());
    Tables.Table = Table.data();
    Tables.Mask = static_cast<uint32_t>(Table.size() - 1);
    Tables.Fingerprints = Fingerprints.data();

    using ZenthNetwork1::CopyBitsAlignment;
    CopyBitsStorage.resize(ZenthNetwork1::CopyBitsCount + CopyBitsAlignment / sizeof(float));
    const auto Start = reinterpret_cast<uintptr_t>(CopyBitsStorage.data());
    const size_t Skip = ((CopyBitsAlignment - Start % CopyBitsAlignment) % CopyBitsAlignment) / sizeof(float);
    float* CopyBits = CopyBitsStorage.data() + Skip;
    ZenthNetwork1Encoder::BuildCopyBits(State.data(), CopyBits);
    Tables.CopyBits = CopyBits;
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
