#pragma once

#include "MapDescription.h"

#include <string>
#include <vector>

namespace vorel::mapgen
{

// The map's 68 ziplines: each a named line between two ends above the
// ground. The server compiles their table in, so the generator writes it as
// C++ source. Two rows are fixed (the server's tests name them); the others
// span open land of the full map, each end a few storeys over the ground.

struct FZiplineRow
{
    std::string Name;
    FMapVec Start;
    FMapVec End;
};

// In ordinal order of the names. Throws std::logic_error when a rule the
// server relies on breaks (68 rows, unique names of the zipline shape, the
// fixed rows as given, every end above the ground).
std::vector<FZiplineRow> LayOutZiplines(const FMapDescription& Map);
// The server's source file of the table.
std::string ZiplineRowsSource(const std::vector<FZiplineRow>& Rows);

} // namespace vorel::mapgen
