// The island templates and the island collision a plot gets from them: the
// table and its lookups, the bake folder, and the three collision layers'
// plot sets (independent per plot, raised by a template's height, gone for a
// level without bakes).

#include "Game/Creative/CreativeIslandTemplates.h"

#include "Core/Log.h"
#include "Core/ProgramFolder.h"
#include "Game/Creative/Creative.h"
#include "Physics/LandscapeCollision.h"
#include "Physics/SweepHit.h"
#include "Physics/TestMap.h"
#include "Physics/TriangleMeshCollision.h"
#include "Physics/WorldCollision.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace vorel::test
{
namespace
{

using Templates = ZorvCreativeIslandTemplates;
using Collision = ZorvCreativeIslandCollision;

TEST(CreativeIslandTemplates, FindTakesTheLastPartOfANameOrPathIgnoringCase)
{
    struct FCase
    {
        std::optional<std::string> Text;
        const char* Found;
    };
    const FCase Cases[] = {
        {"Volcano_Large", "Volcano_Large"},
        {"volcano_large_02", "Volcano_Large_02"},
        {"Temperate_Medium", "Temperate_Medium"},
        {"TEMPERATE_MEDIUM", "Temperate_Medium"},
        {"/Game/Playgrounds/Items/Plots/Temperate_Medium.Temperate_Medium", "Temperate_Medium"},
        {"Plots:TheBlock_Season7", "TheBlock_Season7"},
        {"/Game/Playgrounds/Items/Plots/Nowhere.Nowhere", nullptr},
        {"", nullptr},
        {std::nullopt, nullptr},
    };
    for (const FCase& Case : Cases)
    {
        const Templates::FTemplate* Found = Templates::Find(Case.Text);
        if (Case.Found == nullptr)
        {
            EXPECT_EQ(Found, nullptr) << Case.Text.value_or("null");
        }
        else
        {
            ASSERT_NE(Found, nullptr) << Case.Text.value_or("null");
            EXPECT_EQ(Found->Name, Case.Found);
        }
    }
    EXPECT_EQ(Templates::Find(Templates::Default().PlotPath), &Templates::Default());
}

TEST(CreativeIslandTemplates, TheTableHoldsEveryRowsCountsAndTheDefaultsPointsExactly)
{
    const auto Rows = Templates::Rows();
    ASSERT_EQ(Rows.size(), 23u);
    const Templates::FTemplate& Default = Templates::Default();
    EXPECT_EQ(Default.Name, "Temperate_Medium");
    EXPECT_EQ(&Default, &Rows[20]);
    EXPECT_EQ(Default.ReturnPortalAt, (FVector{-6.6f, -14357.2f, 6536.7f}));
    ASSERT_EQ(Default.SkyStarts.size(), 17u);
    EXPECT_EQ(Default.SkyStarts.front(), (FVector{-7.7f, -7851.9f, 30288.0f}));
    EXPECT_EQ(Default.SkyStarts.back(), (FVector{-48.0f, -13820.0f, 6620.0f}));
    EXPECT_EQ(Default.World, "Temperate_Island_60x60_Empty");
    EXPECT_EQ(Default.PlotPath, "/Game/Playgrounds/Items/Plots/Temperate_Medium.Temperate_Medium");
    EXPECT_EQ(Rows[22].Playset, "/Game/Playsets/Plots/PID_Temp_Island_Flat_60x60_001.PID_Temp_Island_Flat_60x60_001");
    EXPECT_EQ(Rows[5].OffsetZ, 3456.0f);

    std::map<std::string, const Templates::FTemplate*> ByLevel;
    for (const Templates::FTemplate& Row : Rows)
    {
        SCOPED_TRACE(Row.Name);
        const size_t Expected = Row.Name == "Kevin_Large" ? 16 : Row.Name == "Lagoon_Large" ? 32
                                : Row.Name == "Loki_Large_02" || Row.Name == "Sandbar_Large" ? 33 : 17;
        EXPECT_EQ(Row.SkyStarts.size(), Expected);
        EXPECT_EQ(Row.ReturnPortal.has_value(), Row.ReturnPortalAt.has_value());
        EXPECT_EQ(Row.ReturnPortal.has_value(), Row.Name != "Kevin_Large" && Row.Name != "Lagoon_Large");
        const float High = Row.Level.find("/60x60/") != std::string::npos ? 30288.0f : 30080.0f;
        const size_t HighCount = Row.SkyStarts.size() - (Row.ReturnPortal ? 1 : 0);
        for (size_t Index = 0; Index < HighCount; ++Index) EXPECT_EQ(Row.SkyStarts[Index].Z, High);
        if (Row.ReturnPortalAt)
        {
            // The last start stands on the ground beside the return portal.
            EXPECT_NEAR(Row.SkyStarts.back().Z, Row.ReturnPortalAt->Z + 83.3f, 0.11f);
            EXPECT_LT(std::abs(Row.SkyStarts.back().Y - Row.ReturnPortalAt->Y), 700.0f);
        }
        const auto [Shared, bFirst] = ByLevel.emplace(Row.Level, &Row);
        if (!bFirst)
        {
            EXPECT_EQ(Row.SkyStarts, Shared->second->SkyStarts) << "rows of one level share their points";
            EXPECT_EQ(Row.ReturnPortalAt, Shared->second->ReturnPortalAt);
        }
    }
}

class CreativeIslandCollision : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WorldCollision::EnsureLoaded();
        FLandscapeCollision::EnsureLoaded();
        FTriangleMeshCollision::EnsureLoaded();
    }
    void TearDown() override
    {
        for (int32_t Plot = 0; Plot < ZorvCreative::PlotCount; ++Plot)
            Collision::Set(Plot, nullptr, ZorvCreative::Plots()[size_t(Plot)].VolumeAt);
    }
    static FVector Centre(int32_t Plot) { return ZorvCreative::Plots()[size_t(Plot)].VolumeAt; }
    static std::optional<float> GroundAt(int32_t Plot)
    {
        const FVector C = Centre(Plot);
        return FLandscapeCollision::HeightAt(C.X, C.Y, C.Z + 50000.0f);
    }
    // Whether a triangle of an island set lies within the plot box.
    static bool TrianglesOn(int32_t Plot)
    {
        const FVector C = Centre(Plot);
        FSweepHit Hit;
        FTriangleMeshCollision::SweepDynamic(Hit, C.X, C.Y, C.Z + 60000.0f, 0.0f, 0.0f, -62000.0f, 28000.0f);
        return Hit.Time <= 1.0f || Hit.bStartPenetrating;
    }
    // The island ground of a template: its return portal stands on it.
    static float Ground(const Templates::FTemplate& Template, int32_t Plot)
    {
        return Centre(Plot).Z + Template.OffsetZ + Template.ReturnPortalAt->Z;
    }
};

TEST_F(CreativeIslandCollision, TheFolderIsBesideTheLandscapeBake)
{
    EXPECT_EQ(Collision::Folder(), TestMapPath("CreativeIslands"));
}

TEST_F(CreativeIslandCollision, TwoPlotsOfOneTemplateHaveTwoSetsEachAtItsPlot)
{
    const Templates::FTemplate& Default = Templates::Default();
    const int32_t Instances = WorldCollision::InstanceCount();
    FLogCapture Log;
    Collision::Set(0, &Default, Centre(0));
    Collision::Set(1, &Default, Centre(1));
    EXPECT_TRUE(Log.Contains("ZorvCreativeIslandCollision: plot 1 is Temperate_Island_60x60_Empty (landscape, hulls, tris)."));
    EXPECT_TRUE(Log.Contains("ZorvCreativeIslandCollision: plot 2 is Temperate_Island_60x60_Empty (landscape, hulls, tris)."));
    for (const int32_t Plot : {0, 1})
    {
        ASSERT_TRUE(GroundAt(Plot)) << Plot;
        EXPECT_NEAR(*GroundAt(Plot), Ground(Default, Plot), 0.5f);
        EXPECT_TRUE(TrianglesOn(Plot));
    }
    EXPECT_EQ(WorldCollision::InstanceCount(), Instances + 2);
    // The same template again on plot 1 changes nothing; clearing plot 1 leaves plot 2.
    Collision::Set(0, &Default, Centre(0));
    EXPECT_EQ(WorldCollision::InstanceCount(), Instances + 2);
    Collision::Set(0, nullptr, Centre(0));
    EXPECT_FALSE(GroundAt(0));
    EXPECT_FALSE(TrianglesOn(0));
    EXPECT_TRUE(GroundAt(1));
    EXPECT_EQ(WorldCollision::InstanceCount(), Instances + 1);
}

TEST_F(CreativeIslandCollision, ALevelWithoutBakesTakesAllThreeAwayAndSaysSo)
{
    const int32_t Instances = WorldCollision::InstanceCount();
    Collision::Set(1, &Templates::Default(), Centre(1));
    ASSERT_TRUE(GroundAt(1));
    const Templates::FTemplate* Floating = Templates::Find("Kevin_Large");
    ASSERT_NE(Floating, nullptr);
    FLogCapture Log;
    Collision::Set(1, Floating, Centre(1));
    EXPECT_FALSE(GroundAt(1));
    EXPECT_FALSE(TrianglesOn(1));
    EXPECT_EQ(WorldCollision::InstanceCount(), Instances);
    EXPECT_TRUE(Log.Contains("ZorvCreativeIslandCollision: no bake for Empty_Island_105x105 in " +
                             TestMapPath("CreativeIslands") + " - plot 2's island blocks nothing on this server."));
}

TEST_F(CreativeIslandCollision, ATemplatesHeightRaisesItsCollision)
{
    const Templates::FTemplate* Caldera = Templates::Find("Volcano_Large_02");
    ASSERT_NE(Caldera, nullptr);
    Collision::Set(5, Caldera, Centre(5));
    ASSERT_TRUE(GroundAt(5));
    EXPECT_NEAR(*GroundAt(5), Centre(5).Z + 3456.0f + Caldera->ReturnPortalAt->Z, 0.5f);
}

} // namespace
} // namespace vorel::test
