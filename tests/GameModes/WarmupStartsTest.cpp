#include "Data/WarmupStartPoints.h"
#include "GameModes/WarmupStarts.h"
#include "TestKit/WorldTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace vorel;

TEST(WarmupStarts, TheTableHas121PointsOnTheIslandAtIslandHeights)
{
    ASSERT_EQ(WarmupStartPoints.size(), 121u);
    const FVector Anchor = ZorvWarmupStarts::Anchor();
    EXPECT_EQ(Anchor, ZorvWarmupStarts::At(0));
    for (const FVector& Point : WarmupStartPoints)
    {
        EXPECT_GE(Point.Z, 3900.0f);
        EXPECT_LE(Point.Z, 5150.0f);
        EXPECT_LE(std::hypot(Point.X - Anchor.X, Point.Y - Anchor.Y), 9000.0f);
    }
    EXPECT_THROW(ZorvWarmupStarts::At(121), std::out_of_range);
    EXPECT_THROW(ZorvWarmupStarts::At(-1), std::out_of_range);
    const FVector Centroid = ZorvWarmupStarts::Centroid();
    EXPECT_GE(Centroid.Z, 3900.0f);
    EXPECT_LE(Centroid.Z, 5150.0f);
}

TEST(WarmupStarts, NextGoesRoundPerWorld)
{
    auto First = test::MakeWorldForTest();
    auto Second = test::MakeWorldForTest();
    for (int32_t Index = 0; Index < 121; ++Index) EXPECT_EQ(ZorvWarmupStarts::Next(*First), ZorvWarmupStarts::At(Index));
    EXPECT_EQ(ZorvWarmupStarts::Next(*First), ZorvWarmupStarts::At(0));
    EXPECT_EQ(ZorvWarmupStarts::Next(*First), ZorvWarmupStarts::At(1));
    EXPECT_EQ(ZorvWarmupStarts::Next(*Second), ZorvWarmupStarts::At(0));
}
