#include "Game/Building/Support/BuildingSupportCellIndex.h"

#include <fmt/format.h>

namespace vorel
{

std::string FBuildingSupportCellIndex::ToString() const
{
    return fmt::format("FBuildingSupportCellIndex {{ X = {}, Y = {}, Z = {} }}", X, Y, Z);
}

} // namespace vorel
