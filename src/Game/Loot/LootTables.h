#pragma once

#include "Core/TransparentStringHash.h"
#include "Data/LootTableRows.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vorel
{

// The random source a roll draws from: the caller's generator, seen through
// its two operations. A non-owning reference, so that every world source
// passes its own generator (and a test its scripted one) without a copy.
class FLootRandom
{
public:
    template <typename TGenerator>
    FLootRandom(TGenerator& Generator) // NOLINT: converts from any generator on purpose
        : Self(&Generator), IntFn([](void* G, int32_t N) { return static_cast<TGenerator*>(G)->NextInt(N); }),
          DoubleFn([](void* G) { return static_cast<TGenerator*>(G)->NextDouble(); })
    {
    }

    // A uniform integer in [0, N).
    int32_t NextInt(int32_t N) const { return IntFn(Self, N); }
    // A uniform double in [0, 1).
    double NextDouble() const { return DoubleFn(Self); }

private:
    void* Self;
    int32_t (*IntFn)(void*, int32_t);
    double (*DoubleFn)(void*);
};

// The loot tier groups and packages, and the weighted roll that turns a tier
// group's key into drops. The tables are built once per process from the
// compiled-in rows and only read afterwards, so worlds on several threads
// roll from them at once; every random decision comes from the caller.
class ZorvLootTables
{
public:
    struct FLootTierRow
    {
        float Weight = 0.0f;
        std::string LootPackage;
        float NumLootPackageDrops = 1.0f;
        std::vector<int32_t> CategoryWeights;
        std::vector<int32_t> CategoryMin;
        std::vector<int32_t> CategoryMax;

        bool operator==(const FLootTierRow&) const = default;
        std::string ToString() const;
    };

    struct FLootPackageRow
    {
        float Weight = 0.0f;
        int32_t Count = 1;
        int32_t Category = 0;
        std::string Call;
        std::string ItemPath;

        bool operator==(const FLootPackageRow&) const = default;
        std::string ToString() const;
    };

    struct FLootDrop
    {
        // An item definition's object path, never empty.
        std::string ItemPath;
        int32_t Count = 1;

        bool operator==(const FLootDrop&) const = default;
        std::string ToString() const;
    };

    // A package's rows with what a draw needs worked out once: its distinct
    // categories in ascending order and, per category, the indices of its
    // rows in package order, so that a draw allocates nothing.
    struct FPackage
    {
        std::vector<FLootPackageRow> Rows;
        std::vector<int32_t> Categories;
        std::vector<std::vector<uint32_t>> RowsByCategory;

        // The rows of a category (indices into Rows); empty for one the
        // package lacks.
        std::span<const uint32_t> RowsOf(int32_t Category) const;
    };

    // Both tables: tier groups and packages by key, compared ignoring case.
    // A key given twice keeps its later rows.
    struct FTables
    {
        std::unordered_map<std::string, std::vector<FLootTierRow>, FCaseFoldHash, FCaseFoldEqual> TierGroups;
        std::unordered_map<std::string, FPackage, FCaseFoldHash, FCaseFoldEqual> Packages;

        // Each key's rows one after the other; a key that comes back later
        // starts its array again.
        static FTables Build(std::span<const FLootTierRowData> TierRows, std::span<const FLootPackageRowData> PackageRows);
        // The tier group's rows or the package, or null.
        const std::vector<FLootTierRow>* FindTierGroup(std::string_view Key) const;
        const FPackage* FindPackage(std::string_view Key) const;
    };

    // The tables of the compiled-in content, built once on first use.
    static const FTables& Tables();

    // The drops of one roll of the tier group, in the order drawn; empty (and
    // a line logged) for a group that is absent or empty, or whose chosen row
    // names an absent or empty package. The first form rolls the content.
    static std::vector<FLootDrop> Roll(std::string_view TierGroup, FLootRandom Rng);
    static std::vector<FLootDrop> Roll(const FTables& In, std::string_view TierGroup, FLootRandom Rng);

    // Draws one row of the category and resolves it into Result.
    static bool DrawFromCategory(const FTables& In, const FPackage& Package, int32_t Category, FLootRandom Rng,
                                 std::vector<FLootDrop>& Result);
    // Resolves a drawn row into one appended drop: its item, or a row of the
    // package it calls, at most 8 calls deep.
    static bool Resolve(const FTables& In, const FLootPackageRow& Row, FLootRandom Rng,
                        std::vector<FLootDrop>& Result, int32_t Depth);

    // The weighted choice over Items in order: weights below 0 count as 0, the
    // total and the remainder in float; uniform when the total is 0. Items is
    // never empty.
    template <typename T, typename TWeight>
    static const T& PickWeighted(std::span<const T> Items, TWeight Weight, FLootRandom Rng)
    {
        float Total = 0.0f;
        for (const T& Item : Items) Total += std::max(static_cast<float>(Weight(Item)), 0.0f);
        if (Total <= 0.0f) return Items[static_cast<size_t>(Rng.NextInt(static_cast<int32_t>(Items.size())))];
        float R = static_cast<float>(Rng.NextDouble()) * Total;
        for (const T& Item : Items)
        {
            R -= std::max(static_cast<float>(Weight(Item)), 0.0f);
            if (R <= 0.0f) return Item;
        }
        return Items.back();
    }
};

} // namespace vorel
