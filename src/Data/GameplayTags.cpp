#include "Data/GameplayTags.h"

#include "Core/ConcurrentCaseFoldSet.h"
#include "Core/Log.h"
#include "Data/GameplayTagNames.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace vorel
{

namespace
{

// The row array and the warned set, made together by the class's once-only
// initialisation and kept for the life of the process: first the empty
// warned set, then the rows.
struct FGameplayTagTable
{
    FConcurrentCaseFoldSet Warned;
    size_t Count = GGameplayTagNameCount;
    std::unique_ptr<FGameplayTagRow[]> Rows = std::make_unique<FGameplayTagRow[]>(Count);

    FGameplayTagTable()
    {
        // One pass that only stores: nothing is sorted, checked or hashed here,
        // so a process that never sends or reads a tag builds no dictionary.
        for (size_t Index = 0; Index < Count; ++Index)
        {
            Rows[Index] = FGameplayTagRow{GGameplayTagNames[Index], static_cast<uint16_t>(Index)};
        }
    }
};

FGameplayTagTable& GameplayTagTable()
{
    // A function-local static: the first thread builds it, every other thread
    // that arrives meanwhile waits, and later reads cost one acquire load.
    static FGameplayTagTable Table;
    return Table;
}

void RequireTagName(std::string_view Name)
{
    if (Name.data() == nullptr) throw std::invalid_argument("ZorvGameplayTags: a tag name is required (name is null)");
}

} // namespace

std::string FGameplayTagRow::ToString() const
{
    return fmt::format("FGameplayTagRow {{ Name = {}, NetIndex = {} }}", Name, NetIndex);
}

std::span<const FGameplayTagRow> ZorvGameplayTags::Rows()
{
    const FGameplayTagTable& Table = GameplayTagTable();
    return {Table.Rows.get(), Table.Count};
}

FGameplayTagLookup ZorvGameplayTags::BuildLookup() { return BuildLookup(Rows()); }

FGameplayTagLookup ZorvGameplayTags::BuildLookup(std::span<const FGameplayTagRow> Rows)
{
    // Room for every row up front, so the dictionary never grows while it fills.
    FGameplayTagLookup Dictionary(Rows.size());
    // A name equal to an earlier one ignoring case takes its entry over.
    for (const FGameplayTagRow& Row : Rows) Dictionary.Set(Row.Name, Row.NetIndex);
    // The bit width and the empty tag are what the wire uses by default; the
    // line states them as fixed figures and does not read the setting.
    Log::Line(fmt::format("ZorvGameplayTags: {} tag net indices loaded ({} bits each, empty tag = {})",
                          Dictionary.Num(), 14, EmptyTag));
    return Dictionary;
}

const FGameplayTagLookup& ZorvGameplayTags::Lookup()
{
    static const FGameplayTagLookup Dictionary = BuildLookup();
    return Dictionary;
}

std::optional<int32_t> ZorvGameplayTags::IndexOf(std::string_view Name)
{
    RequireTagName(Name);
    const std::optional<uint16_t> Found = Lookup().Find(Name);
    if (!Found) return std::nullopt;
    return static_cast<int32_t>(*Found);
}

int32_t ZorvGameplayTags::IndexOrWarn(std::string_view Name)
{
    if (const std::optional<int32_t> Index = IndexOf(Name)) return *Index;
    // Only the add that puts the name into the set composes and prints the
    // warning; a repeated miss is one probe of the set and allocates nothing.
    if (GameplayTagTable().Warned.Add(Name))
    {
        Log::Line(fmt::format("ZorvGameplayTags: '{}' has no derivable net index (it is one of the slots "
                              "Tools/GameplayTags could not force, or it is not a tag at all). Sending the "
                              "empty tag instead - whatever needed it will do nothing.",
                              Name));
    }
    return EmptyTag;
}

FGameplayTagReverseLookup ZorvGameplayTags::BuildReverseLookup(std::span<const FGameplayTagRow> Rows)
{
    // Group the rows by net index, each group in table order (a stable sort
    // keeps it), then one entry per group.
    std::vector<const FGameplayTagRow*> Ordered;
    Ordered.reserve(Rows.size());
    for (const FGameplayTagRow& Row : Rows) Ordered.push_back(&Row);
    std::stable_sort(Ordered.begin(), Ordered.end(), [](const FGameplayTagRow* A, const FGameplayTagRow* B) {
        return IndexOfRow(*A) < IndexOfRow(*B);
    });

    FGameplayTagReverseLookup Reverse;
    if (!Ordered.empty()) Reverse.resize(static_cast<size_t>(IndexOfRow(*Ordered.back())) + 1);
    for (size_t First = 0; First < Ordered.size();)
    {
        size_t End = First + 1;
        while (End < Ordered.size() && IndexOfRow(*Ordered[End]) == IndexOfRow(*Ordered[First])) ++End;
        const FGameplayTagGroup Group(Ordered.data() + First, End - First);
        Reverse[static_cast<size_t>(IndexOfGroup(Group))] = NameOfGroup(Group);
        First = End;
    }
    return Reverse;
}

std::optional<std::string_view> ZorvGameplayTags::NameOf(int32_t Index)
{
    static const FGameplayTagReverseLookup Reverse = BuildReverseLookup(Rows());
    if (Index < 0 || static_cast<size_t>(Index) >= Reverse.size()) return std::nullopt;
    return Reverse[static_cast<size_t>(Index)];
}

} // namespace vorel
