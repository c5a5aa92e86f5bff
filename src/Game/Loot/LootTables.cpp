#include "Game/Loot/LootTables.h"

#include "Core/Log.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <limits>

namespace vorel
{

namespace
{

// A chain of calls reaches its item within this many calls.
constexpr int32_t LootMaxCallDepth = 8;
// The categories a roll counts on the stack; a package with more (none in
// the content) counts in a vector.
constexpr size_t LootInlineCategories = 16;

std::string LootIntsText(const std::vector<int32_t>& Values)
{
    std::string Text = "[";
    for (size_t Index = 0; Index < Values.size(); ++Index)
        Text += (Index == 0 ? "" : ", ") + std::to_string(Values[Index]);
    return Text + "]";
}

// The entry of a per-category array, or Fallback beyond it.
int32_t LootCategoryEntry(const std::vector<int32_t>& Values, int32_t Category, int32_t Fallback)
{
    return Category >= 0 && static_cast<size_t>(Category) < Values.size() ? Values[static_cast<size_t>(Category)]
                                                                           : Fallback;
}

// The drop count of a tier row: nearest integer, ties to even, at least 1.
int32_t LootDropCountOf(float Drops)
{
    if (std::isnan(Drops)) return 1;
    const double Rounded = std::nearbyint(static_cast<double>(Drops));
    if (Rounded <= 1.0) return 1;
    if (Rounded >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(Rounded);
}

ZorvLootTables::FPackage MakeLootPackage(std::vector<ZorvLootTables::FLootPackageRow> Rows)
{
    ZorvLootTables::FPackage Package;
    Package.Rows = std::move(Rows);
    for (const ZorvLootTables::FLootPackageRow& Row : Package.Rows)
        if (std::find(Package.Categories.begin(), Package.Categories.end(), Row.Category) == Package.Categories.end())
            Package.Categories.push_back(Row.Category);
    std::sort(Package.Categories.begin(), Package.Categories.end());
    Package.RowsByCategory.resize(Package.Categories.size());
    for (uint32_t Index = 0; Index < Package.Rows.size(); ++Index)
    {
        const auto Slot = std::lower_bound(Package.Categories.begin(), Package.Categories.end(),
                                           Package.Rows[Index].Category);
        Package.RowsByCategory[static_cast<size_t>(Slot - Package.Categories.begin())].push_back(Index);
    }
    return Package;
}

} // namespace

std::string ZorvLootTables::FLootTierRow::ToString() const
{
    return fmt::format("FLootTierRow {{ Weight = {}, LootPackage = {}, NumLootPackageDrops = {}, CategoryWeights = {}, "
                       "CategoryMin = {}, CategoryMax = {} }}",
                       Weight, LootPackage, NumLootPackageDrops, LootIntsText(CategoryWeights), LootIntsText(CategoryMin),
                       LootIntsText(CategoryMax));
}

std::string ZorvLootTables::FLootPackageRow::ToString() const
{
    return fmt::format("FLootPackageRow {{ Weight = {}, Count = {}, Category = {}, Call = {}, ItemPath = {} }}", Weight,
                       Count, Category, Call, ItemPath);
}

std::string ZorvLootTables::FLootDrop::ToString() const
{
    return "FLootDrop { ItemPath = " + ItemPath + ", Count = " + std::to_string(Count) + " }";
}

std::span<const uint32_t> ZorvLootTables::FPackage::RowsOf(int32_t Category) const
{
    const auto Slot = std::lower_bound(Categories.begin(), Categories.end(), Category);
    if (Slot == Categories.end() || *Slot != Category) return {};
    return RowsByCategory[static_cast<size_t>(Slot - Categories.begin())];
}

// ---- Tables -----------------------------------------------------------------------------

ZorvLootTables::FTables ZorvLootTables::FTables::Build(std::span<const FLootTierRowData> TierRows,
                                                       std::span<const FLootPackageRowData> PackageRows)
{
    FTables Tables;
    for (size_t Start = 0; Start < TierRows.size();)
    {
        size_t End = Start;
        std::vector<FLootTierRow> Rows;
        for (; End < TierRows.size() && TierRows[End].Group == TierRows[Start].Group; ++End)
        {
            const FLootTierRowData& Data = TierRows[End];
            Rows.push_back(FLootTierRow{Data.Weight, std::string(Data.LootPackage), Data.NumLootPackageDrops,
                                        std::vector<int32_t>(std::begin(Data.CategoryWeights), std::end(Data.CategoryWeights)),
                                        std::vector<int32_t>(std::begin(Data.CategoryMin), std::end(Data.CategoryMin)),
                                        std::vector<int32_t>(std::begin(Data.CategoryMax), std::end(Data.CategoryMax))});
        }
        Tables.TierGroups.insert_or_assign(std::string(TierRows[Start].Group), std::move(Rows));
        Start = End;
    }
    for (size_t Start = 0; Start < PackageRows.size();)
    {
        size_t End = Start;
        std::vector<FLootPackageRow> Rows;
        for (; End < PackageRows.size() && PackageRows[End].Package == PackageRows[Start].Package; ++End)
        {
            const FLootPackageRowData& Data = PackageRows[End];
            Rows.push_back(FLootPackageRow{Data.Weight, Data.Count, Data.Category, std::string(Data.Call),
                                           std::string(Data.ItemPath)});
        }
        Tables.Packages.insert_or_assign(std::string(PackageRows[Start].Package), MakeLootPackage(std::move(Rows)));
        Start = End;
    }
    return Tables;
}

const std::vector<ZorvLootTables::FLootTierRow>* ZorvLootTables::FTables::FindTierGroup(std::string_view Key) const
{
    const auto Found = TierGroups.find(Key);
    return Found == TierGroups.end() ? nullptr : &Found->second;
}

const ZorvLootTables::FPackage* ZorvLootTables::FTables::FindPackage(std::string_view Key) const
{
    const auto Found = Packages.find(Key);
    return Found == Packages.end() ? nullptr : &Found->second;
}

const ZorvLootTables::FTables& ZorvLootTables::Tables()
{
    static const FTables Content = FTables::Build(std::span(GLootTierRows, GLootTierRowCount),
                                                  std::span(GLootPackageRows, GLootPackageRowCount));
    return Content;
}

// ---- The roll ---------------------------------------------------------------------------

std::vector<ZorvLootTables::FLootDrop> ZorvLootTables::Roll(std::string_view TierGroup, FLootRandom Rng)
{
    return Roll(Tables(), TierGroup, Rng);
}

std::vector<ZorvLootTables::FLootDrop> ZorvLootTables::Roll(const FTables& In, std::string_view TierGroup,
                                                            FLootRandom Rng)
{
    std::vector<FLootDrop> Result;
    const std::vector<FLootTierRow>* Group = In.FindTierGroup(TierGroup);
    if (Group == nullptr || Group->empty())
    {
        Log::Format("ZorvLootTables: no tier group '{}' - nothing to drop", TierGroup);
        return Result;
    }
    const FLootTierRow& Row =
        PickWeighted(std::span<const FLootTierRow>(*Group), [](const FLootTierRow& R) { return R.Weight; }, Rng);
    const FPackage* Package = In.FindPackage(Row.LootPackage);
    if (Package == nullptr || Package->Rows.empty())
    {
        Log::Format("ZorvLootTables: tier row names package '{}' which is not in the table", Row.LootPackage);
        return Result;
    }

    const std::span<const int32_t> Categories = Package->Categories;
    std::array<int32_t, LootInlineCategories> InlineTaken{};
    std::vector<int32_t> ManyTaken;
    int32_t* Taken = InlineTaken.data();
    if (Categories.size() > LootInlineCategories)
    {
        ManyTaken.assign(Categories.size(), 0);
        Taken = ManyTaken.data();
    }
    int32_t Remaining = LootDropCountOf(Row.NumLootPackageDrops);
    Result.reserve(static_cast<size_t>(std::min(Remaining, 64)));

    // Minimum pass: the guaranteed drops of each category, caps not looked at.
    for (size_t Slot = 0; Slot < Categories.size() && Remaining > 0; ++Slot)
    {
        const int32_t Min = LootCategoryEntry(Row.CategoryMin, Categories[Slot], 0);
        for (int32_t Drawn = 0; Drawn < Min && Remaining > 0; ++Drawn)
        {
            if (!DrawFromCategory(In, *Package, Categories[Slot], Rng, Result)) break;
            ++Taken[Slot];
            --Remaining;
        }
    }

    // Weighted pass over the categories still under their caps.
    std::array<uint32_t, LootInlineCategories> InlineEligible{};
    std::vector<uint32_t> ManyEligible(Categories.size() > LootInlineCategories ? Categories.size() : 0);
    uint32_t* Eligible = Categories.size() > LootInlineCategories ? ManyEligible.data() : InlineEligible.data();
    while (Remaining > 0)
    {
        size_t Count = 0;
        for (uint32_t Slot = 0; Slot < Categories.size(); ++Slot)
        {
            const int32_t Cap = LootCategoryEntry(Row.CategoryMax, Categories[Slot], -1);
            if (Cap < 0 || Cap > Taken[Slot]) Eligible[Count++] = Slot;
        }
        if (Count == 0) return Result;
        const uint32_t Chosen = PickWeighted(
            std::span<const uint32_t>(Eligible, Count),
            [&](uint32_t Slot) { return static_cast<float>(LootCategoryEntry(Row.CategoryWeights, Categories[Slot], 0)); }, Rng);
        if (!DrawFromCategory(In, *Package, Categories[Chosen], Rng, Result)) return Result;
        ++Taken[Chosen];
        --Remaining;
    }
    return Result;
}

bool ZorvLootTables::DrawFromCategory(const FTables& In, const FPackage& Package, int32_t Category, FLootRandom Rng,
                                      std::vector<FLootDrop>& Result)
{
    const std::span<const uint32_t> Rows = Package.RowsOf(Category);
    if (Rows.empty()) return false;
    const uint32_t Chosen =
        PickWeighted(Rows, [&](uint32_t Index) { return Package.Rows[Index].Weight; }, Rng);
    return Resolve(In, Package.Rows[Chosen], Rng, Result, 0);
}

bool ZorvLootTables::Resolve(const FTables& In, const FLootPackageRow& Row, FLootRandom Rng,
                             std::vector<FLootDrop>& Result, int32_t Depth)
{
    if (Depth > LootMaxCallDepth) return false;
    if (!Row.ItemPath.empty())
    {
        Result.push_back(FLootDrop{Row.ItemPath, std::max(Row.Count, 1)});
        return true;
    }
    if (Row.Call.empty()) return false;
    const FPackage* Called = In.FindPackage(Row.Call);
    if (Called == nullptr || Called->Rows.empty()) return false;
    const FLootPackageRow& Chosen =
        PickWeighted(std::span<const FLootPackageRow>(Called->Rows), [](const FLootPackageRow& R) { return R.Weight; },
                     Rng);
    return Resolve(In, Chosen, Rng, Result, Depth + 1);
}

} // namespace vorel
