#pragma once

#include <string>
#include <vector>

namespace vorel
{

// The outfits and moving emotes of the extra-cosmetics JSON files.
class ExtraCosmeticLoadout
{
public:
    // The order the files found by listing the extra-cosmetics folder are
    // read in: by the whole path, ordinally with letters compared after
    // simple upper-casing, paths that compare equal keeping their listing
    // order. Files named by VOREL_EXTRA_COSMETICS are read as listed there.
    static void OrderListedFiles(std::vector<std::string>& Paths);
};

} // namespace vorel
