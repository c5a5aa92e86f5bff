#include "Core/Name.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstring>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <vector>

namespace vorel
{

namespace
{

// The pool's storage. Texts are copied into large blocks that are never moved
// or freed, so a resolved std::string_view stays valid for the life of the
// process. Id -> text goes through a two-level table of fixed chunks, and text
// -> id through an open-addressing hash table whose slots are atomics: readers
// of names already in the pool touch no lock and write no shared memory, so
// replication workers that make the same names at once do not contend. Adding
// a text takes the one writer lock; a reader that misses takes it too and
// looks again, so a miss is never a stale answer.
class FNamePoolState
{
public:
    static constexpr size_t ChunkBits = 16;
    static constexpr size_t ChunkSize = size_t{1} << ChunkBits;
    static constexpr size_t MaxChunks = 1024; // 67 million entries
    static constexpr size_t BlockSize = 64 * 1024;
    static constexpr size_t InitialSlots = 4096;

    FNamePoolState()
    {
        Tables.push_back(std::make_unique<FTable>(InitialSlots));
        Table.store(Tables.back().get(), std::memory_order_release);
        std::lock_guard Writing(Lock);
        for (const FGravikNameRow& Row : GravikNames::Rows()) Add(Row.Text, HashOf(Row.Text));
    }

    FNameEntryId Store(std::string_view Text)
    {
        const uint64_t Hash = HashOf(Text);
        if (const int32_t Id = Lookup(*Table.load(std::memory_order_acquire), Text, Hash); Id >= 0)
            return FNameEntryId{Id};
        std::lock_guard Writing(Lock);
        if (const int32_t Id = Lookup(*Table.load(std::memory_order_relaxed), Text, Hash); Id >= 0)
            return FNameEntryId{Id};
        return Add(Text, Hash);
    }

    FNameEntryId Find(std::string_view Text)
    {
        const uint64_t Hash = HashOf(Text);
        if (const int32_t Id = Lookup(*Table.load(std::memory_order_acquire), Text, Hash); Id >= 0)
            return FNameEntryId{Id};
        std::lock_guard Writing(Lock);
        const int32_t Id = Lookup(*Table.load(std::memory_order_relaxed), Text, Hash);
        return FNameEntryId{Id < 0 ? 0 : Id};
    }

    std::string_view Resolve(FNameEntryId Id) const
    {
        const int32_t Published = Count.load(std::memory_order_acquire);
        if (Id.Value < 0 || Id.Value >= Published)
            throw std::out_of_range("FNamePool: entry " + std::to_string(Id.Value) + " does not exist");
        return TextAt(static_cast<size_t>(Id.Value));
    }

    int32_t Num() const { return Count.load(std::memory_order_acquire); }

private:
    // A slot holds 0 (empty) or the upper 32 bits of the text's hash and the
    // entry id plus one. The stored hash settles almost every mismatch without
    // touching the text.
    struct FTable
    {
        explicit FTable(size_t Size)
            : Mask(Size - 1), Slots(new std::atomic<uint64_t>[Size])
        {
            for (size_t i = 0; i < Size; ++i) Slots[i].store(0, std::memory_order_relaxed);
        }
        size_t Mask;
        std::unique_ptr<std::atomic<uint64_t>[]> Slots;
        size_t Used = 0; // written under the lock only
    };

    static uint64_t HashOf(std::string_view Text) { return std::hash<std::string_view>{}(Text); }
    static uint64_t SlotValue(uint64_t Hash, int32_t Id)
    {
        return (Hash & 0xFFFFFFFF00000000ull) | static_cast<uint32_t>(Id + 1);
    }

    std::string_view TextAt(size_t Index) const
    {
        const std::string_view* Chunk = Chunks[Index >> ChunkBits].load(std::memory_order_acquire);
        return Chunk[Index & (ChunkSize - 1)];
    }

    // The entry id of Text in T, or -1.
    int32_t Lookup(const FTable& T, std::string_view Text, uint64_t Hash) const
    {
        const uint64_t Tag = Hash & 0xFFFFFFFF00000000ull;
        for (size_t i = static_cast<size_t>(Hash) & T.Mask;; i = (i + 1) & T.Mask)
        {
            const uint64_t Slot = T.Slots[i].load(std::memory_order_acquire);
            if (Slot == 0) return -1;
            if ((Slot & 0xFFFFFFFF00000000ull) != Tag) continue;
            const auto Id = static_cast<int32_t>(static_cast<uint32_t>(Slot) - 1);
            if (TextAt(static_cast<size_t>(Id)) == Text) return Id;
        }
    }

    static void Insert(FTable& T, uint64_t Hash, int32_t Id)
    {
        size_t i = static_cast<size_t>(Hash) & T.Mask;
        while (T.Slots[i].load(std::memory_order_relaxed) != 0) i = (i + 1) & T.Mask;
        T.Slots[i].store(SlotValue(Hash, Id), std::memory_order_release);
        ++T.Used;
    }

    // Called with the writer lock held.
    FNameEntryId Add(std::string_view Text, uint64_t Hash)
    {
        const int32_t Id = Count.load(std::memory_order_relaxed);
        const auto Index = static_cast<size_t>(Id);
        const size_t ChunkIndex = Index >> ChunkBits;
        if (ChunkIndex >= MaxChunks) throw std::length_error("FNamePool: the name pool is full");

        std::string_view* Chunk = Chunks[ChunkIndex].load(std::memory_order_relaxed);
        if (Chunk == nullptr)
        {
            ChunkStore.push_back(std::make_unique<std::string_view[]>(ChunkSize));
            Chunk = ChunkStore.back().get();
            Chunks[ChunkIndex].store(Chunk, std::memory_order_release);
        }
        Chunk[Index & (ChunkSize - 1)] = CopyText(Text);
        Count.store(Id + 1, std::memory_order_release);

        FTable* Current = Table.load(std::memory_order_relaxed);
        if ((Current->Used + 1) * 2 > Current->Mask + 1)
        {
            // Grow at half load. Readers still probing the old table either find
            // what it held or miss and retry under the lock; old tables are kept
            // (their total is below the size of the current one).
            auto Grown = std::make_unique<FTable>((Current->Mask + 1) * 2);
            for (size_t i = 0; i <= Current->Mask; ++i)
            {
                const uint64_t Slot = Current->Slots[i].load(std::memory_order_relaxed);
                if (Slot == 0) continue;
                const auto Existing = static_cast<int32_t>(static_cast<uint32_t>(Slot) - 1);
                Insert(*Grown, HashOf(TextAt(static_cast<size_t>(Existing))), Existing);
            }
            Current = Grown.get();
            Tables.push_back(std::move(Grown));
            Table.store(Current, std::memory_order_release);
        }
        Insert(*Current, Hash, Id);
        return FNameEntryId{Id};
    }

    std::string_view CopyText(std::string_view Text)
    {
        if (Text.empty()) return std::string_view{};
        if (Text.size() > BlockSize - BlockUsed)
        {
            // A text longer than a block gets a block of its own.
            Blocks.push_back(std::make_unique<char[]>(std::max(BlockSize, Text.size())));
            BlockUsed = 0;
        }
        char* Destination = Blocks.back().get() + BlockUsed;
        std::memcpy(Destination, Text.data(), Text.size());
        BlockUsed += Text.size();
        return std::string_view(Destination, Text.size());
    }

    std::mutex Lock; // writers, and readers that missed
    std::atomic<FTable*> Table{nullptr};
    std::vector<std::unique_ptr<FTable>> Tables;
    std::vector<std::unique_ptr<char[]>> Blocks;
    size_t BlockUsed = BlockSize; // forces the first block
    std::array<std::atomic<std::string_view*>, MaxChunks> Chunks{};
    std::vector<std::unique_ptr<std::string_view[]>> ChunkStore;
    std::atomic<int32_t> Count{0};
};

FNamePoolState& Pool()
{
    // Never destroyed: names may still be printed by other objects' destructors
    // while the process exits.
    static FNamePoolState* const State = new FNamePoolState();
    return *State;
}

// Name lengths count characters as the client does, in UTF-16 code units: a
// four-byte UTF-8 sequence is two units, every other sequence one. Only texts of
// at least MaxNameLength bytes can reach MaxNameLength units.
size_t CharacterCount(std::string_view Text)
{
    if (Text.size() < FNameHelper::MaxNameLength) return Text.size();
    size_t Units = 0;
    for (const char Char : Text)
    {
        const auto Byte = static_cast<unsigned char>(Char);
        if ((Byte & 0xC0) == 0x80) continue; // continuation byte
        Units += Byte >= 0xF0 ? 2 : 1;
    }
    return Units;
}

} // namespace

// --- FName ---------------------------------------------------------------

std::string FNameEntryId::ToString() const
{
    return "FNameEntryId { Value = " + std::to_string(Value) + " }";
}

FName::FName(std::string_view Text, EFindName Mode)
    : FName(FNameHelper::MakeDetectNumber(Text, Mode))
{
}

FName::FName(EName Hardcoded)
    : Index(FNamePool::EntryOf(Hardcoded))
{
}

std::string FName::ToString() const
{
    std::string Out;
    AppendString(Out);
    return Out;
}

void FName::AppendString(std::string& Out) const
{
    Out.append(FNamePool::Resolve(Index));
    if (Num == 0) return;
    // Number - 1 in 64 bits: a Number read from the wire may be any int32.
    char Digits[24];
    Digits[0] = '_';
    const auto Result = std::to_chars(Digits + 1, Digits + sizeof(Digits), static_cast<int64_t>(Num) - 1);
    Out.append(Digits, Result.ptr);
}

std::string_view FName::PlainText() const
{
    return FNamePool::Resolve(Index);
}

std::optional<EName> FName::ToEName() const
{
    return FNamePool::FindEName(Index);
}

std::ostream& operator<<(std::ostream& Stream, const FName& Name)
{
    return Stream << Name.ToString();
}

// --- FNamePool -----------------------------------------------------------

FNameEntryId FNamePool::Store(std::string_view Text)
{
    return Pool().Store(Text);
}

FNameEntryId FNamePool::Find(std::string_view Text)
{
    return Pool().Find(Text);
}

std::string_view FNamePool::Resolve(FNameEntryId Id)
{
    return Pool().Resolve(Id);
}

std::optional<EName> FNamePool::FindEName(FNameEntryId Id)
{
    // The hard-coded names are the first entries in table order, so the entry
    // is the row index; nothing to lock.
    const auto Rows = GravikNames::Rows();
    if (Id.Value < 0 || static_cast<size_t>(Id.Value) >= Rows.size()) return std::nullopt;
    return Rows[static_cast<size_t>(Id.Value)].Number;
}

FNameEntryId FNamePool::EntryOf(EName Number)
{
    return EntryOf(static_cast<int32_t>(Number));
}

FNameEntryId FNamePool::EntryOf(int32_t Number)
{
    const std::optional<int32_t> Row = GravikNames::RowOf(Number);
    if (!Row) throw std::out_of_range("FNamePool: " + std::to_string(Number) + " is not a hard-coded name number");
    return FNameEntryId{*Row};
}

int32_t FNamePool::Num()
{
    return Pool().Num();
}

// --- FNameHelper ---------------------------------------------------------

FName FNameHelper::MakeDetectNumber(std::string_view Text, EFindName Mode)
{
    if (Text.empty()) return FName();
    size_t Length = Text.size();
    const int32_t Number = ParseNumber(Text, Length);
    if (Length == 0) return FName();
    return Make(Text.substr(0, Length), Mode, Number);
}

int32_t FNameHelper::ParseNumber(std::string_view Text, size_t& Length)
{
    const std::string_view Head = Text.substr(0, Length);
    size_t Digits = 0;
    while (Digits < Head.size() && Head[Head.size() - 1 - Digits] >= '0' && Head[Head.size() - 1 - Digits] <= '9')
        ++Digits;
    if (Digits == 0 || Digits == Head.size()) return 0;

    constexpr size_t MaxDigits = 10;
    if (Head[Head.size() - 1 - Digits] != '_' || Digits > MaxDigits) return 0;

    const std::string_view DigitText = Head.substr(Head.size() - Digits);
    if (Digits > 1 && DigitText.front() == '0') return 0;

    int64_t Value = 0;
    std::from_chars(DigitText.data(), DigitText.data() + DigitText.size(), Value);
    // The stored number is the suffix plus one, which must still fit an int32.
    if (Value >= INT32_MAX) return 0;

    Length = Head.size() - Digits - 1;
    return static_cast<int32_t>(Value + 1);
}

FName FNameHelper::Make(std::string_view Text, EFindName Mode, int32_t Number)
{
    if (CharacterCount(Text) >= MaxNameLength) return FName(FNamePool::Store(ErrorNameSizeExceeded), 0);
    switch (Mode)
    {
    case EFindName::Add: return FName(FNamePool::Store(Text), Number);
    case EFindName::Find: return FName(FNamePool::Find(Text), Number);
    }
    throw std::logic_error("FNameHelper.Make: find mode " + std::to_string(static_cast<int32_t>(Mode)) +
                           " is not implemented");
}

std::optional<FName> FNameHelper::FindExisting(std::string_view Text, int32_t Number)
{
    if (CharacterCount(Text) >= MaxNameLength) return Make(Text, EFindName::Find, Number);
    const FNameEntryId Id = FNamePool::Find(Text);
    if (Id.Value == 0 && Text != FNamePool::Resolve(FNameEntryId{0})) return std::nullopt;
    return FName(Id, Number);
}

std::optional<FName> FNameHelper::FindExistingDetectNumber(std::string_view Text)
{
    if (Text.empty()) return FName();
    size_t Length = Text.size();
    const int32_t Number = ParseNumber(Text, Length);
    if (Length == 0) return FName();
    return FindExisting(Text.substr(0, Length), Number);
}

} // namespace vorel
