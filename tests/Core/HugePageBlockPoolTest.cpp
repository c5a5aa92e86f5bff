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

// Sizes below, at and across the 2 MiB page: each buffer is zeroed, aligned,
// writable to its last byte, and a move leaves one owner of the bytes.
TEST(HugePageBuffer, ZeroedAlignedWritableAndMovedWhole)
{
    constexpr size_t Page = size_t{2} << 20;
    for (const size_t Bytes : {size_t{1}, size_t{4096}, Page - 1, Page, Page + 1, 3 * Page + 12345})
    {
        FHugePageBuffer Buffer(Bytes);
        ASSERT_NE(Buffer.Data(), nullptr) << Bytes;
        EXPECT_EQ(Buffer.Size(), Bytes);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(Buffer.Data()) % 64, 0u) << Bytes;
        if (FHugePageBlockPool::Pooling())
        {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(Buffer.Data()) % Page, 0u) << Bytes;
        }
        size_t NonZero = 0;
        for (size_t I = 0; I < Bytes; I += 61) NonZero += Buffer.Data()[I] != 0;
        EXPECT_EQ(NonZero + (Buffer.Data()[Bytes - 1] != 0), 0u) << Bytes;
        Buffer.Data()[0] = 1;
        Buffer.Data()[Bytes - 1] = 2;

        uint8_t* const Address = Buffer.Data();
        FHugePageBuffer Moved(std::move(Buffer));
        EXPECT_EQ(Buffer.Data(), nullptr);
        EXPECT_EQ(Buffer.Size(), 0u);
        EXPECT_EQ(Moved.Data(), Address);
        EXPECT_EQ(Moved.Data()[Bytes - 1], 2);
        FHugePageBuffer Other(100);
        Other = std::move(Moved);
        EXPECT_EQ(Other.Data(), Address);
        EXPECT_EQ(Other.Size(), Bytes);
        EXPECT_EQ(Moved.Data(), nullptr);
    }
    EXPECT_EQ(FHugePageBuffer(0).Data(), nullptr);
}

} // namespace
