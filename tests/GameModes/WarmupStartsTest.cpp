#include "Data/WarmupStartPoints.h"
#include "GameModes/WarmupRing.h"
#include "GameModes/WarmupStarts.h"
#include "Physics/TerrainHeightMap.h"
#include "Physics/TerrainWalls.h"
#include "Physics/WorldCollision.h"
#include "TestKit/WorldTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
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

namespace
{

// A point of the synthetic map where only the landscape is ground: no hull
// and no wall span anywhere in the search band above or below it.
std::optional<FVector> LandscapeOnlyPoint()
{
    float MinX = 0.0f, MinY = 0.0f, MaxX = 0.0f, MaxY = 0.0f;
    if (!TerrainHeightMap::Landscape().Extent(MinX, MinY, MaxX, MaxY)) return std::nullopt;
    for (int32_t Step = 1; Step < 40; ++Step)
    {
        const float X = std::round(MinX + (MaxX - MinX) * float(Step) / 40.0f);
        const float Y = std::round(MaxY - (MaxY - MinY) * float(Step) / 40.0f);
        const std::optional<float> Land = TerrainHeightMap::LandscapeAt(X, Y);
        if (!Land) continue;
        const FVector From{X, Y, *Land + 6000.0f};
        const FVector To{X, Y, *Land - 6000.0f};
        const WorldCollision::FTraceHit Hull = WorldCollision::Sweep(From, To);
        if ((Hull.bHit && Hull.Location.Z > *Land + 1.0f) || TerrainWalls::Sweep(From, To, 0.0f).bHit) continue;
        return FVector{X, Y, *Land};
    }
    return std::nullopt;
}

} // namespace

TEST(WarmupRing, GroundOnALandscapeOnlyPatchIsTheLandscapeWhereverItLiesInTheBand)
{
    const std::optional<FVector> Point = LandscapeOnlyPoint();
    ASSERT_TRUE(Point) << "the synthetic map has open landscape";
    const float Land = Point->Z;
    // The band runs from 3000 below the asked height to 1500 above it.
    struct FCase
    {
        const char* What;
        float AskedAbove;
        bool bFindsLand;
    };
    const FCase Cases[] = {
        {"above the ground", 1000.0f, true},
        {"at the ground", 0.0f, true},
        {"below the ground, within reach", -1500.0f, true},
        {"at the band's lower edge", 3000.0f, true},
        {"too high above it", 3001.0f, false},
        {"too far below it", -1501.0f, false},
    };
    for (const FCase& Case : Cases)
    {
        const float Asked = Land + Case.AskedAbove;
        EXPECT_EQ(ZorvWarmupRing::GroundAt(Point->X, Point->Y, Asked), Case.bFindsLand ? Land : Asked) << Case.What;
    }
}

TEST(WarmupRing, ARoofHighOverKnownLandscapeIsNotGround)
{
    // A roof of the synthetic map's town, well above the ground around it.
    constexpr float RoofX = 35100.0f;
    constexpr float RoofY = -23500.0f;
    const std::optional<float> Land = TerrainHeightMap::LandscapeAt(RoofX, RoofY);
    ASSERT_TRUE(Land);
    const float Asked = *Land + 600.0f;
    const WorldCollision::FTraceHit Hull =
        WorldCollision::Sweep(FVector{RoofX, RoofY, Asked + 1500.0f}, FVector{RoofX, RoofY, Asked - 3000.0f});
    ASSERT_TRUE(Hull.bHit);
    ASSERT_GT(Hull.Location.Z, *Land + 250.0f) << "the sweep stops on the roof";
    EXPECT_EQ(ZorvWarmupRing::GroundAt(RoofX, RoofY, Asked), *Land);
}
