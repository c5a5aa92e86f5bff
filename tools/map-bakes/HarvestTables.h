#pragma once

#include "MapDescription.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vorel::mapgen
{

// The harvest tables the server compiles in: which resource, tier and curve
// a struck map actor's stem yields, and the max health of each stem. Every
// stem that the map's harvestable actors have (trees, rocks, the towns'
// props and floor props, the camp's props, the palms and the building kit's
// pieces, on both map sizes) gets a row chosen by what the actor is; the rest
// are generated stems of a vocabulary of their own, up to the tables' fixed
// shape (row counts, resources, tiers, curves, keys ending in digits, the
// overlap of the two tables and the max health values). Nothing is drawn
// from a real game.

struct FHarvestTables
{
    // Stem to "Resource|Tier|Curve", in the order the server inserts them.
    std::vector<std::pair<std::string, std::string>> Rows;
    // Stem to max health, in insert order.
    std::vector<std::pair<std::string, int32_t>> MaxHealth;
};

// The stem the server keys the tables by: the name's text after its last
// '.', less the digits that end it (with one '_' before them) and then any
// trailing '_'.
std::string HarvestStem(const std::string& ActorName);

// Throws std::logic_error when the tables break their shape, or when the map
// has a harvestable actor the rules below do not know.
FHarvestTables LayOutHarvestTables(const FMapDescription& Full, const FMapDescription& Small);
// The server's source file of both tables.
std::string HarvestRowsSource(const FHarvestTables& Tables);

} // namespace vorel::mapgen
