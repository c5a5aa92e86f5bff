#pragma once

// stand-in: subsystem 13 (loot and world loot sources)

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace vorel
{

// The loot tier groups and their weighted roll. The tables proper come with
// the loot system; until then each group the containers roll gives a short
// list of the project's own items, drawn from the caller's generator.
class ZorvLootTables
{
public:
    struct FLootDrop
    {
        // An item definition's object path.
        std::string ItemPath;
        int32_t Count = 1;

        bool operator==(const FLootDrop&) const = default;
        std::string ToString() const;
    };

    // The drops of one roll of the group; none for a group without a table.
    static std::vector<FLootDrop> Roll(std::string_view TierGroup, std::mt19937& Random);

    // The next number of the generator in [0, 1), 53 bits from two draws, so
    // that a seed gives the same sequence with every standard library.
    static double NextDouble(std::mt19937& Random);
};

} // namespace vorel
