#pragma once

#include <cstdint>
#include <string>

namespace vorel
{

// A cell of the structural-support grid (512 by 512 by 384 units): the cell a
// piece is registered under. Structural support gives it its geometry.
struct FBuildingSupportCellIndex
{
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Z = 0;

    bool operator==(const FBuildingSupportCellIndex&) const = default;
    std::string ToString() const;
};

} // namespace vorel
