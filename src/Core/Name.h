#pragma once

#include "Core/GravikNames.h"

#include <fmt/format.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace vorel
{

// How a name is made from text: look the text up only, or add it when missing.
enum class EFindName : int32_t
{
    Find = 0,
    Add = 1,
};

// The index of an entry of the name pool.
struct FNameEntryId
{
    int32_t Value = 0;

    bool operator==(const FNameEntryId&) const = default;
    std::string ToString() const;
};

// The server's name value: a pool entry holding the text without its number
// suffix, and the number. Two integers, so names compare and hash without
// touching the text; 'Wall_7' and 'Wall_8' share the entry of 'Wall'.
//
// Number is 0 for a name without suffix and otherwise the shown suffix plus
// one ('Wall_7' has Number 8, 'Wall_0' Number 1). The all-zero value is "None".
// Comparison is exact, case included: 'Wall' and 'wall' are different names.
class FName
{
public:
    // "None".
    constexpr FName() = default;

    // A name from text, its trailing "_<digits>" split off as the number
    // (FNameHelper::MakeDetectNumber).
    explicit FName(std::string_view Text, EFindName Mode = EFindName::Add);

    // A hard-coded name, Number 0.
    explicit FName(EName Hardcoded);

    constexpr FName(FNameEntryId ComparisonIndex, int32_t Number)
        : Index(ComparisonIndex), Num(Number)
    {
    }

    constexpr FNameEntryId ComparisonIndex() const { return Index; }
    constexpr int32_t Number() const { return Num; }

    // "None" with Number 0 (a numbered "None_3" is not None).
    constexpr bool IsNone() const { return Index.Value == 0 && Num == 0; }

    // The entry's text, then "_" and Number - 1 when Number is not 0.
    std::string ToString() const;
    // The same, appended to Out (no allocation when Out has room).
    void AppendString(std::string& Out) const;
    // The entry's text without the suffix; valid for the life of the process.
    std::string_view PlainText() const;

    // The hard-coded number of this name's entry, if it has one.
    std::optional<EName> ToEName() const;

    // Number XOR (ComparisonIndex * 397), in 32-bit arithmetic.
    constexpr uint32_t Hash() const
    {
        return static_cast<uint32_t>(Num) ^ (static_cast<uint32_t>(Index.Value) * 397u);
    }

    constexpr bool operator==(const FName&) const = default;

private:
    FNameEntryId Index;
    int32_t Num = 0;
};

static_assert(std::is_trivially_copyable_v<FName> && sizeof(FName) == 8,
              "FName is passed and stored by value everywhere");

std::ostream& operator<<(std::ostream& Stream, const FName& Name);

// The process-wide name pool. Entries are only ever added, with consecutive
// ids, and live until the process ends. The hard-coded names take the first
// entries in table order, so "None" is entry 0 and the table's rows are
// entries 0 to 172.
//
// Finding a text that is already in the pool and resolving an id to its text
// take no lock; only adding a new text (and a lookup that missed, which looks
// again) takes the pool's one writer lock.
class FNamePool
{
public:
    // The entry of Text, added with the next id when new.
    static FNameEntryId Store(std::string_view Text);

    // The entry of Text, or 0 ("None") when the text is unknown.
    static FNameEntryId Find(std::string_view Text);

    // The text of an entry. An id the pool never handed out throws
    // std::out_of_range.
    static std::string_view Resolve(FNameEntryId Id);

    // The hard-coded number of an entry, if it has one.
    static std::optional<EName> FindEName(FNameEntryId Id);

    // The entry of a hard-coded number; a number not in the table throws
    // std::out_of_range.
    static FNameEntryId EntryOf(EName Number);
    static FNameEntryId EntryOf(int32_t Number);

    // The number of entries handed out so far.
    static int32_t Num();
};

// Making names from text and splitting off their number suffix.
class FNameHelper
{
public:
    // Texts of this many characters or more become ErrorNameSizeExceeded.
    static constexpr size_t MaxNameLength = 1024;
    static constexpr std::string_view ErrorNameSizeExceeded = "ERROR_NAME_SIZE_EXCEEDED";

    // An empty text gives "None"; otherwise the suffix is split off and the
    // rest made with Make. A text that is nothing but a suffix ('_5') gives
    // "None" and drops the suffix.
    static FName MakeDetectNumber(std::string_view Text, EFindName Mode);

    // Looks for a suffix "_<digits>" at the end of the first Length characters
    // of Text. Returns 0 (no suffix, Length unchanged) or the suffix plus one,
    // with Length reduced by the underscore and the digits. Not a suffix: no
    // digits, nothing but digits, no underscore before them, more than 10
    // digits, a leading zero on more than one digit ('_07'), or a value of
    // 2147483647 or more.
    static int32_t ParseNumber(std::string_view Text, size_t& Length);

    // The name {entry of Text, Number}. Add stores the text, Find looks it up
    // (an unknown text gives entry 0, "None", with the given number). A text
    // of MaxNameLength characters or more becomes ErrorNameSizeExceeded, always
    // added and with Number 0.
    static FName Make(std::string_view Text, EFindName Mode, int32_t Number);

    // Lookups that never add, for text from outside the process: the name
    // {entry of Text, Number} when the pool already holds Text ("None" is
    // always there), nothing when it does not. Texts too long for a name give
    // ErrorNameSizeExceeded as Make does.
    static std::optional<FName> FindExisting(std::string_view Text, int32_t Number);
    // The same after splitting off the number suffix (MakeDetectNumber's
    // rules); an empty text, or one that is only a suffix, is "None".
    static std::optional<FName> FindExistingDetectNumber(std::string_view Text);
};

} // namespace vorel

template <>
struct std::hash<vorel::FName>
{
    size_t operator()(const vorel::FName& Name) const noexcept { return Name.Hash(); }
};

template <>
struct std::hash<vorel::FNameEntryId>
{
    size_t operator()(const vorel::FNameEntryId& Id) const noexcept { return static_cast<size_t>(Id.Value); }
};

template <>
struct fmt::formatter<vorel::FName> : fmt::formatter<std::string_view>
{
    template <typename FormatContext>
    auto format(const vorel::FName& Name, FormatContext& Context) const
    {
        return fmt::formatter<std::string_view>::format(Name.ToString(), Context);
    }
};
