#include "Physics/LoadOnce.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>

namespace vorel
{
namespace
{

TEST(LoadOnce, ALoadRunsOnceAndALoadThatThrowsIsNeverRunAgain)
{
    for (const bool bThrows : {false, true})
    {
        FLoadOnce Once;
        int32_t Runs = 0;
        const auto Load = [&] {
            ++Runs;
            if (bThrows) throw std::runtime_error("unreadable");
        };
        EXPECT_FALSE(Once.IsDone());
        if (bThrows)
            EXPECT_THROW(Once.Run(Load), std::runtime_error);
        else
            Once.Run(Load);
        EXPECT_TRUE(Once.IsDone()) << bThrows;
        Once.Run(Load);
        EXPECT_EQ(Runs, 1) << bThrows;
    }
}

} // namespace
} // namespace vorel
