#pragma once

#include "Data/GameplayTagLookup.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorel
{

// One row of the gameplay tag table: a tag name and the net index under which
// the tag travels. The names are the compiled-in texts, never copied.
struct FGameplayTagRow
{
    std::string_view Name;
    uint16_t NetIndex = 0;

    bool operator==(const FGameplayTagRow&) const = default;
    std::string ToString() const;
};

// Net index to name: one slot per index up to the largest one a row carries,
// empty where no row carries that index. (The table's indices are 0 to 13501
// without a gap, so a flat array is the smallest and fastest dictionary.)
using FGameplayTagReverseLookup = std::vector<std::optional<std::string_view>>;

// The rows of one net index, in table order (never empty).
using FGameplayTagGroup = std::span<const FGameplayTagRow* const>;

// The gameplay tag table: the fixed list of the game's tag names, each with
// its net index, and the lookups in both directions.
//
// The rows are built once, when the class is first touched; every thread that
// touches it meanwhile waits. The two dictionaries are built from the rows on
// first need, each under a once-only guard, so the load line appears once per
// process and no reader ever sees a half-built dictionary; afterwards every
// lookup is lock-free. Only a miss of IndexOrWarn synchronises, on the warned
// set. All operations may be called from any thread at any time.
class ZorvGameplayTags
{
public:
    // What a tag without a net index travels as: the row count plus one. It is
    // fixed by the protocol, not worked out from the rows, and no row carries it.
    static constexpr int32_t EmptyTag = 13503;

    // The net index of the row whose name equals Name ignoring case, or none.
    // Prints nothing and never warns. The first call of the process builds the
    // name dictionary (and prints the load line).
    //
    // A view of nothing (data() == nullptr, as a default-constructed
    // string_view) is a missing name, not the empty name: it throws
    // std::invalid_argument. The empty text "" is an ordinary name without a row.
    static std::optional<int32_t> IndexOf(std::string_view Name);

    // The net index of Name, or EmptyTag when it has none; the first miss of a
    // name (ignoring case) prints the no-index warning, later ones are silent.
    // A missing name throws std::invalid_argument before anything is warned.
    static int32_t IndexOrWarn(std::string_view Name);

    // The name of the row with net index Index exactly as the row spells it, or
    // none when no row carries that index (13502, 13503, negative indices, ...).
    // Builds only the reverse lookup, so it prints nothing.
    static std::optional<std::string_view> NameOf(int32_t Index);

    // The name dictionary, built by BuildLookup on first read.
    static const FGameplayTagLookup& Lookup();

    // A new name dictionary from the table's rows, or from Rows (where a later
    // row replaces an earlier one equal ignoring case); prints the load line.
    static FGameplayTagLookup BuildLookup();
    static FGameplayTagLookup BuildLookup(std::span<const FGameplayTagRow> Rows);

    // A new reverse lookup from Rows: the rows grouped by IndexOfRow, one entry
    // per group keyed by IndexOfGroup with the value NameOfGroup, so where
    // several rows share an index the first in table order wins.
    static FGameplayTagReverseLookup BuildReverseLookup(std::span<const FGameplayTagRow> Rows);

    // The row array in net-index order, built once.
    static std::span<const FGameplayTagRow> Rows();

    // The grouping of the reverse lookup: a row's key, a group's key, and the
    // name of its first row exactly as that row spells it.
    static int32_t IndexOfRow(const FGameplayTagRow& Row) { return Row.NetIndex; }
    static int32_t IndexOfGroup(FGameplayTagGroup Group) { return IndexOfRow(*Group.front()); }
    static std::string_view NameOfGroup(FGameplayTagGroup Group) { return Group.front()->Name; }
};

} // namespace vorel
