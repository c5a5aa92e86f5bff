// The fiends' path search over fixture geometry far from the map: its goal
// test, the step band (60 up, 150 down), walls, the walkable test, the
// diagonal's cost, and the floor probes it caches by cell and height bucket.

#include "FiendTestWorld.h"

#include "Game/Ai/RaduriNav.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace vorel
{
namespace
{

using namespace vorel::test;
using Nav = ZorvRaduriNav;

// The fixture's origin: cell (7000, 7000), nowhere near the map.
constexpr int32_t Origin = 7000;
constexpr float Ground = 500.0f;

float CellX(int32_t X) { return float(Origin + X) * 100.0f; }

struct FCell
{
    int32_t X = 0;
    int32_t Y = 0;
    float Z = 0.0f;
};

// A slab over cells [X0, X1] x [Y0, Y1] (relative to the origin) with its top at Top.
struct FSlabCells
{
    int32_t X0, Y0, X1, Y1;
    float Top;
};

struct FPathCase
{
    const char* Name;
    std::vector<FSlabCells> Slabs;
    FCell Start;
    FCell Goal;
    // Cells a step may enter (relative): none means every cell.
    std::optional<FSlabCells> Corridor;
    // The waypoints' cells and heights; empty: no path.
    std::vector<FCell> Path;
};

std::optional<FSlabCells> GCorridor;

bool InCorridor(float X, float Y)
{
    if (!GCorridor) return true;
    const int32_t CX = int32_t(std::floor(X / 100.0f)) - Origin;
    const int32_t CY = int32_t(std::floor(Y / 100.0f)) - Origin;
    return CX >= GCorridor->X0 && CX <= GCorridor->X1 && CY >= GCorridor->Y0 && CY <= GCorridor->Y1;
}

FVector At(const FCell& Cell)
{
    return FVector{CellX(Cell.X) + 50.0f, float(Origin + Cell.Y) * 100.0f + 50.0f, Cell.Z};
}

TEST(FiendPath, TheSearchStepsWithinItsBandAroundWhatBlocksIt)
{
    const FSlabCells Floor{-10, -10, 10, 10, Ground};
    const FSlabCells Row{0, 0, 4, 0, 0.0f};
    const FPathCase Cases[] = {
        {"the goal's own cell", {Floor}, {0, 0, Ground}, {0, 0, Ground}, std::nullopt, {}},
        {"the next cell, 150 higher", {Floor}, {0, 0, Ground}, {1, 0, Ground + 150.0f}, std::nullopt, {}},
        {"190 above two cells on is reached beside it", {Floor}, {0, 0, Ground}, {2, 0, Ground + 190.0f}, Row,
         {{1, 0, Ground}}},
        {"210 above is never reached", {Floor}, {0, 0, Ground}, {2, 0, Ground + 210.0f}, Row,
         {{1, 0, Ground}, {2, 0, Ground}}},
        {"a step of 50 is climbed", {Floor, {2, -1, 10, 1, Ground + 50.0f}}, {0, 0, Ground}, {4, 0, Ground + 50.0f}, Row,
         {{1, 0, Ground}, {2, 0, Ground + 50.0f}, {3, 0, Ground + 50.0f}}},
        {"a ledge of 70 is not", {Floor, {2, -1, 10, 1, Ground + 70.0f}}, {0, 0, Ground}, {4, 0, Ground + 70.0f}, Row,
         {{1, 0, Ground}}},
        {"a drop of 140 is walked down", {Floor, {-10, -1, 1, 1, Ground + 140.0f}}, {0, 0, Ground + 140.0f},
         {4, 0, Ground}, Row, {{1, 0, Ground + 140.0f}, {2, 0, Ground}, {3, 0, Ground}}},
        {"a drop of 160 is not", {Floor, {-10, -1, 1, 1, Ground + 160.0f}}, {0, 0, Ground + 160.0f}, {4, 0, Ground},
         Row, {{1, 0, Ground + 160.0f}}},
        {"a wall across the way", {Floor, {2, -3, 2, 3, Ground + 400.0f}}, {0, 0, Ground}, {4, 0, Ground},
         FSlabCells{0, -1, 4, 1, 0.0f}, {{1, 0, Ground}}},
        {"two diagonal steps, not four straight ones", {Floor}, {0, 0, Ground}, {4, 4, Ground}, std::nullopt,
         {{1, 1, Ground}, {2, 2, Ground}, {3, 3, Ground}}},
        {"nowhere walkable", {Floor}, {0, 0, Ground}, {4, 0, Ground}, FSlabCells{20, 20, 20, 20, 0.0f}, {}},
    };
    for (const FPathCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FFiendHulls Hulls;
        for (const FSlabCells& Slab : Case.Slabs)
            Hulls.Slab(CellX(Slab.X0), float(Origin + Slab.Y0) * 100.0f, CellX(Slab.X1 + 1),
                       float(Origin + Slab.Y1 + 1) * 100.0f, Slab.Top, Slab.Top - Ground + 50.0f);
        Hulls.Load();
        GCorridor = Case.Corridor;
        const std::optional<Nav::FPath> Path = Nav::FindPath(At(Case.Start), At(Case.Goal), &InCorridor, nullptr, true);
        GCorridor.reset();
        if (Case.Path.empty())
        {
            EXPECT_FALSE(Path.has_value());
            continue;
        }
        ASSERT_TRUE(Path.has_value());
        ASSERT_EQ(Path->size(), Case.Path.size());
        for (size_t Index = 0; Index < Case.Path.size(); ++Index)
        {
            const FVector Expected = At(Case.Path[Index]);
            EXPECT_EQ((*Path)[Index].X, Expected.X) << Index;
            EXPECT_EQ((*Path)[Index].Y, Expected.Y) << Index;
            EXPECT_NEAR((*Path)[Index].Z, Expected.Z, 0.05f) << Index;
        }
    }
}

// With no way to the goal the search stops after 900 expansions and walks
// toward the explored cell nearest the goal, one neighbouring cell a step.
TEST(FiendPath, AnUnreachableGoalEndsAtTheNearestExploredCell)
{
    FFiendHulls Hulls;
    Hulls.Slab(CellX(-60), float(Origin - 60) * 100.0f, CellX(60), float(Origin + 60) * 100.0f, Ground);
    Hulls.Load();
    const FCell Goal{50, 20, Ground + 1000.0f};
    const std::optional<Nav::FPath> Path =
        Nav::FindPath(At({0, 0, Ground}), At(Goal), [](float, float) { return true; }, nullptr, true);
    ASSERT_TRUE(Path.has_value());
    ASSERT_FALSE(Path->empty());
    FVector Previous = At({0, 0, Ground});
    for (const FVector& Step : *Path)
    {
        EXPECT_LE(std::fabs(Step.X - Previous.X), 100.0f);
        EXPECT_LE(std::fabs(Step.Y - Previous.Y), 100.0f);
        Previous = Step;
    }
    const FVector GoalAt = At(Goal);
    EXPECT_LT(std::hypot(Previous.X - GoalAt.X, Previous.Y - GoalAt.Y), std::hypot(50.0f * 100.0f, 20.0f * 100.0f));
    // Within the expansions' reach: no farther than 900 cells of walking.
    EXPECT_LE(Path->size(), 900u);
}

// A cell's floor is probed once per 200-unit bucket of the height it was
// asked from: the first probe answers for every later query in the bucket,
// found or not.
TEST(FiendPath, FloorProbesAreSharedWithinAHeightBucket)
{
    FFiendHulls Hulls;
    // A floor at -40: a probe from 150 reaches it, one from 180 stops 20 short.
    Hulls.Slab(CellX(30), float(Origin + 30) * 100.0f, CellX(31), float(Origin + 31) * 100.0f, -40.0f);
    Hulls.Load();
    const int32_t X = Origin + 30;
    const int32_t Y = Origin + 30;
    EXPECT_EQ(Nav::FloorNear(X, Y, 150.0f), std::optional<float>(-40.0f));
    EXPECT_EQ(Nav::FloorNear(X, Y, 180.0f), std::optional<float>(-40.0f)) << "the bucket's first answer";
    EXPECT_EQ(Nav::FloorNear(X, Y, 200.0f), std::nullopt) << "bucket 1 probes for itself";
    Nav::ForgetFloors();
    EXPECT_EQ(Nav::FloorNear(X, Y, 180.0f), std::nullopt);
    EXPECT_EQ(Nav::FloorNear(X, Y, 150.0f), std::nullopt) << "a bucket without a floor stays without one";
    EXPECT_EQ(Nav::FloorNear(X, Y, -50.0f), std::optional<float>(-40.0f)) << "bucket -1 probes for itself";
}

TEST(FiendPath, TheHeuristicIsTheCellsDistanceTimes100)
{
    EXPECT_FLOAT_EQ(Nav::Heuristic(0, 0, 3, 4), 500.0f);
    EXPECT_FLOAT_EQ(Nav::Heuristic(-2, -2, 0, 0), 282.842712f);
    EXPECT_FLOAT_EQ(Nav::Heuristic(5, 5, 5, 5), 0.0f);
}

} // namespace
} // namespace vorel
