#include "Core/HugePageBlockPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

using namespace vorel;

namespace
{

// Enough blocks of a channel's size to fill several 2 MiB regions; each is
// filled with its own byte, so any two blocks that overlap show up.
TEST(HugePageBlockPool, BlocksAreAlignedDisjointAndSurviveManyRegions)
{
    FHugePageBlockPool Pool(2600);
    EXPECT_EQ(Pool.BlockSize() % 64, 0u);
    EXPECT_GE(Pool.BlockSize(), 2600u);

    std::vector<unsigned char*> Blocks;
    for (int Index = 0; Index < 2500; ++Index)
    {
        auto* Block = static_cast<unsigned char*>(Pool.Allocate());
        EXPECT_EQ(reinterpret_cast<uintptr_t>(Block) % 64, 0u);
        std::memset(Block, Index & 0xff, Pool.BlockSize());
        Blocks.push_back(Block);
    }
    for (size_t Index = 0; Index < Blocks.size(); ++Index)
    {
        const unsigned char Expected = static_cast<unsigned char>(Index & 0xff);
        ASSERT_EQ(Blocks[Index][0], Expected) << Index;
        ASSERT_EQ(Blocks[Index][Pool.BlockSize() - 1], Expected) << Index;
    }
    const std::set<unsigned char*> Distinct(Blocks.begin(), Blocks.end());
    EXPECT_EQ(Distinct.size(), Blocks.size());
    for (unsigned char* Block : Blocks) Pool.Free(Block);
}

TEST(HugePageBlockPool, AFreedBlockIsHandedOutAgain)
{
    if (!FHugePageBlockPool::Pooling()) GTEST_SKIP() << "this build takes blocks from the general allocator";
    FHugePageBlockPool Pool(100);
    void* First = Pool.Allocate();
    void* Second = Pool.Allocate();
    Pool.Free(First);
    EXPECT_EQ(Pool.Allocate(), First);
    Pool.Free(Second);
    Pool.Free(First);
}

} // namespace
