#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

namespace vorel
{

// A grid index over X and Y: each cell key (floor(x × Scale), floor(y ×
// Scale)) maps to the ascending list of the items that touch the cell.
// Z takes no part.
class FCellGrid
{
public:
    // floor(V × Scale) of the float32 product, as int32; a coordinate beyond
    // the int32 range saturates, and NaN goes to the lowest cell.
    static int32_t CellOf(float V, float Scale)
    {
        const float Cell = std::floor(V * Scale);
        if (!(Cell >= -2147483648.0f)) return std::numeric_limits<int32_t>::min();
        if (Cell >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
        return static_cast<int32_t>(Cell);
    }
    static uint64_t KeyOf(int32_t CellX, int32_t CellY)
    {
        return uint64_t(uint32_t(CellX)) << 32 | uint64_t(uint32_t(CellY));
    }
    static int32_t CellXOf(uint64_t Key) { return int32_t(uint32_t(Key >> 32)); }
    static int32_t CellYOf(uint64_t Key) { return int32_t(uint32_t(Key)); }

    // Whether the cells from (X0, Y0) to (X1, Y1), both ends included, are
    // at most Limit, counted without overflow however wide the range.
    static bool CellCountAtMost(int32_t X0, int32_t Y0, int32_t X1, int32_t Y1, uint64_t Limit)
    {
        if (X1 < X0 || Y1 < Y0) return true;
        const uint64_t Width = uint64_t(int64_t(X1) - X0 + 1);
        const uint64_t Height = uint64_t(int64_t(Y1) - Y0 + 1);
        return Width <= Limit && Height <= Limit / Width;
    }

    struct FKeyHash
    {
        size_t operator()(uint64_t Key) const noexcept
        {
            // Both halves mixed, so that neighbouring cells spread.
            Key ^= Key >> 29;
            Key *= 0xBF58476D1CE4E5B9ull;
            return size_t(Key ^ (Key >> 32));
        }
    };
    using FCells = std::unordered_map<uint64_t, std::vector<int32_t>, FKeyHash>;

    FCells Cells;

    const std::vector<int32_t>* Find(int32_t CellX, int32_t CellY) const
    {
        const auto Found = Cells.find(KeyOf(CellX, CellY));
        return Found != Cells.end() ? &Found->second : nullptr;
    }
    void Add(int32_t CellX, int32_t CellY, int32_t Item) { Cells[KeyOf(CellX, CellY)].push_back(Item); }
};

} // namespace vorel
