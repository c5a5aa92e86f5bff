#pragma once

#include "MapDescription.h"

#include <optional>
#include <string>
#include <vector>

namespace vorel::mapgen
{

// The map's dynamic foundations: the places whose content a match switches
// (shown, hidden, another variant, a level streamed in at a place and a
// rotation). The server compiles their table in, so the generator writes it
// as C++ source; its places come from the same description as every bake, on
// open land away from the towns, on the building grid and the storey grid.

struct FFoundationRow
{
    std::string Name;
    FMapVec Location;
    double Yaw = 0.0;
    bool bEnabled = false;
    std::optional<std::string> Level;
};

struct FFoundationSet
{
    // The object path of the foundations level's persistent level, up to and
    // including ":PersistentLevel.".
    std::string LevelPrefix;
    std::vector<FFoundationRow> Rows;
};

// Throws std::logic_error when the rows break a rule the server relies on
// (ten rows, six enabled, two without a level, the two slabs at one place).
FFoundationSet LayOutFoundations(const FMapDescription& Map);
// The server's source file of the table.
std::string FoundationRowsSource(const FFoundationSet& Set);

} // namespace vorel::mapgen
