// The static surface under a supply crate over small fixture bakes: hull
// shapes of felled map props placed away from their props' origins, and
// hull surfaces flying high above the landscape.

#include "TestKit/MatchTestKit.h"
#include "TestKit/QuietLog.h"

#include "Core/Log.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Loot/SupplyDrops.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Physics/CollisionTestKit.h"
#include "Physics/TerrainHeightMap.h"
#include "Physics/WorldCollision.h"
#include "World/World.h"
#include "fixtures/ChildPropBake.h"
#include "fixtures/MapBakeFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace vorel;
using namespace vorel::test;

// Named, so that its helpers keep apart from the other tests built with it in one unit.
namespace CrateSurfaceFixtures
{

using D = ZorvSupplyDrops;

// Hull boxes added to the process's collision world as an island set of
// their own for the scope, at the world positions given.
class FIslandHulls
{
public:
    explicit FIslandHulls(const FHullBakeBuilder& Bake)
    {
        WorldCollision::SetDynamic(Key, Folder.Write("surfaces.hulls.bin", Bake.Bytes()), 0.0f, 0.0f, 0.0f);
    }
    ~FIslandHulls() { WorldCollision::SetDynamic(Key, std::nullopt, 0.0f, 0.0f, 0.0f); }
    FIslandHulls(const FIslandHulls&) = delete;
    FIslandHulls& operator=(const FIslandHulls&) = delete;

private:
    static constexpr const char* Key = "crate surfaces";
    FCollisionTempFolder Folder;
};

// A slab 300 across whose top lies at Top, centred on (X, Y).
void Slab(FHullBakeBuilder& Bake, float X, float Y, float Top, float Thickness = 50.0f)
{
    Bake.Place(Bake.Box({-150, -150, -Thickness}, {150, 150, 0}), {X, Y, Top});
}

// ---- Felled props whose shapes sit away from their origins -------------------------------

// Every fixture tree: bounds from 200 under its origin to 600 over it, a
// canopy 40 to the side of its origin (so no filter takes it for the tree's
// own shape), its top 500 up, and real ground 100 under the origin, inside
// the bounds. Trees stand 1000 apart in a stack.
constexpr float TreeX = 900000.0f;
constexpr float TreeY = 900000.0f;
constexpr float TreeBase = 3000.0f;
constexpr float CanopyTop = 500.0f;
constexpr float InnerGround = -100.0f;
constexpr float TreeBelow = -200.0f;
constexpr float StackStep = 1000.0f;
// Ground under the stack, clear of every tree's bounds.
constexpr float FloorBelowStack = -500.0f;

struct FTreeCase
{
    const char* Name;
    int32_t Trees;
    bool bFelled;
    bool bShapeAtOrigin; // The canopy placed at the origin instead.
    // Where the crate's bottom stops, from the lowest tree's origin; none: no hit.
    std::optional<float> Lands;
};

const FTreeCase TreeCases[] = {
    // Stepped to just under the origin, then (the inner ground is inside
    // the bounds too) under the bounds, down to the ground under them.
    {"Tree_Off_Single", 1, true, false, FloorBelowStack + 0.1f},
    // Standing, the canopy holds the crate.
    {"Tree_Off_Standing", 1, false, false, CanopyTop + 0.1f},
    // The shape at the origin is filtered out: the ground inside the bounds holds.
    {"Tree_At_Origin", 1, true, true, InnerGround + 0.1f},
    // Two steps a tree: three trees take six of the eight tries, the ground the seventh.
    {"Tree_Off_Three", 3, true, false, FloorBelowStack + 0.1f},
    // Four trees use up all eight tries.
    {"Tree_Off_Four", 4, true, false, std::nullopt},
};

float CaseX(size_t Index) { return TreeX + 3000.0f * float(Index); }

std::string TreeName(const FTreeCase& Case, int32_t Level) { return std::string(Case.Name) + "_" + std::to_string(Level); }

FPropBakeFixture TreeBake()
{
    FPropBakeFixture Bake;
    for (size_t Index = 0; Index < std::size(TreeCases); ++Index)
        for (int32_t Level = 0; Level < TreeCases[Index].Trees; ++Level)
        {
            FPropFixtureRecord Prop;
            Prop.Name = TreeName(TreeCases[Index], Level);
            Prop.Location = FVector{CaseX(Index), TreeY, TreeBase + StackStep * float(Level)};
            Prop.RadiusXY = 150.0f;
            Prop.CenterZ = 200.0f;
            Prop.HalfZ = 400.0f;
            Bake.Records.push_back(Prop);
        }
    return Bake;
}

FHullBakeBuilder TreeHulls()
{
    FHullBakeBuilder Bake;
    const int32_t Canopy = Bake.Box({-60, -60, CanopyTop - 200.0f}, {60, 60, CanopyTop});
    for (size_t Index = 0; Index < std::size(TreeCases); ++Index)
    {
        const FTreeCase& Case = TreeCases[Index];
        const float X = CaseX(Index);
        for (int32_t Level = 0; Level < Case.Trees; ++Level)
        {
            const float Z = TreeBase + StackStep * float(Level);
            Bake.Place(Canopy, {Case.bShapeAtOrigin ? X : X + 40.0f, TreeY, Z});
            // 100 to the side: nobody's own shape.
            Slab(Bake, X + 100.0f, TreeY, Z + InnerGround);
        }
        Slab(Bake, X + 100.0f, TreeY, TreeBase + FloorBelowStack);
    }
    return Bake;
}

int32_t Failures = 0;

void Check(bool bGood, const std::string& What)
{
    if (bGood) return;
    ++Failures;
    std::fprintf(stderr, "FAILED: %s\n", What.c_str());
}

std::string Describe(const D::FStop& Stop)
{
    return Stop.bHit ? "a hit at " + std::to_string(Stop.Z) : std::string("no hit");
}

// In the child, which loaded the fixture's props: each case's trees felled
// (or left standing) for a connected client, a crate's segment dropped
// through each stack from two worlds, twice each.
[[noreturn]] void DropThroughTheFixtureTrees()
{
    FQuietLog Quiet;
    const FIslandHulls Hulls(TreeHulls());
    FLogCapture Log;
    for (int32_t Round = 0; Round < 2; ++Round)
    {
        std::unique_ptr<UWorld> World = MakeMatchTestWorld();
        AddMatchPlayer(*World, 0);
        UNetConnection* Connection = World->NetDriver->GetClientConnections().front();
        for (const ZorvMapProps::FMapProp& Prop : ZorvMapProps::All())
        {
            Connection->VisibleLevelNames.insert(Prop.Package);
            auto* Actor = World->MapActorRegistry.GetOrCreate<ABuildingActor>(Prop.CookedPath());
            Check(Actor != nullptr, "no map actor for " + Prop.Name);
            if (Actor != nullptr && Prop.Name.find("Standing") == std::string::npos) Actor->MarkDestroyed();
        }
        for (size_t Index = 0; Index < std::size(TreeCases); ++Index)
        {
            const FTreeCase& Case = TreeCases[Index];
            const float Top = TreeBase + StackStep * float(Case.Trees) + 1000.0f;
            const float Bottom = TreeBase + FloorBelowStack - 1000.0f;
            for (int32_t Again = 0; Again < 2; ++Again)
            {
                const D::FStop Stop = D::StaticSurface(*World, CaseX(Index), TreeY, Top, Bottom);
                const bool bRight = Case.Lands ? Stop.bHit && std::fabs(Stop.Z - (TreeBase + *Case.Lands)) < 0.01f
                                               : !Stop.bHit;
                Check(bRight, std::string(Case.Name) + ": " + Describe(Stop) + ", not " +
                                  (Case.Lands ? "a hit at " + std::to_string(TreeBase + *Case.Lands) : "no hit"));
            }
        }
        // A crate stepping down through the lone tree's canopy is not stopped by it.
        const float Through = TreeBase + CanopyTop + 56.0f;
        const D::FStop Step = D::FirstStop(*World, FVector{CaseX(0), TreeY, 0.0f}, Through + 5.0f, Through - 5.0f);
        Check(!Step.bHit, "a crate stepping through the felled canopy: " + Describe(Step));
    }
    // The line, once per tree whose hull the filter missed, for the process.
    for (size_t Index = 0; Index < std::size(TreeCases); ++Index)
    {
        const FTreeCase& Case = TreeCases[Index];
        for (int32_t Level = 0; Level < Case.Trees; ++Level)
        {
            const std::string Name = TreeName(Case, Level);
            char Line[400];
            std::snprintf(Line, sizeof(Line),
                          "ZorvSupplyDrops: the felled-shape filter missed %s at (%.0f, %.0f, %.0f) - its hull is not "
                          "placed at the actor's origin; skipping its bounds instead, which can skip real ground too.",
                          Name.c_str(), CaseX(Index), TreeY, TreeBase + StackStep * float(Level));
            const bool bMissed = Case.bFelled && !Case.bShapeAtOrigin;
            const std::string Text = Log.Text();
            size_t Count = 0;
            for (size_t At = Text.find(Line); At != std::string::npos; At = Text.find(Line, At + 1)) ++Count;
            Check(Count == (bMissed ? 1u : 0u), Name + ": the line " + std::to_string(Count) + " times");
            Check(bMissed || Text.find("missed " + Name + " ") == std::string::npos, Name + ": a miss line");
        }
    }
    std::_Exit(Failures == 0 ? 0 : 1);
}

TEST(SupplyDropSurfaces, AFelledPropsShapeAwayFromItsOriginIsSteppedOverOnceUnderTheOriginThenUnderItsBounds)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const FChildPropBake Child(TreeBake().Bytes());
    EXPECT_EXIT(DropThroughTheFixtureTrees(), ::testing::ExitedWithCode(0), "");
}

// ---- Surfaces high above the landscape -----------------------------------------------------

// A point of the synthetic map with land under it.
FVector LandPoint()
{
    float MinX = 0.0f, MinY = 0.0f, MaxX = 0.0f, MaxY = 0.0f;
    EXPECT_TRUE(TerrainHeightMap::Landscape().Extent(MinX, MinY, MaxX, MaxY));
    const float CX = (MinX + MaxX) * 0.5f;
    const float CY = (MinY + MaxY) * 0.5f;
    for (float Step = 0.0f; Step < (MaxX - MinX) * 0.5f; Step += 1000.0f)
        for (const float DX : {Step, -Step})
            if (const std::optional<float> Land = TerrainHeightMap::LandscapeAt(CX + DX, CY + Step * 0.5f);
                Land && *Land > 100.0f)
                return FVector{CX + DX, CY + Step * 0.5f, *Land};
    ADD_FAILURE() << "the map has no land";
    return {};
}

TEST(SupplyDropSurfaces, HullSurfacesMoreThan5000AboveTheLandscapeArePassedThrough)
{
    FQuietLog Quiet;
    std::unique_ptr<UWorld> World = MakeMatchTestWorld();
    const FVector Land = LandPoint();
    const float L = Land.Z;
    // Something low to land on under the high slabs, well above the landscape.
    const float Catch = L + 1000.0f;
    const float Top = L + 9000.0f;
    const float Bottom = L + 500.0f;
    ASSERT_FALSE(D::StaticSurface(*World, Land.X, Land.Y, Top, Bottom).bHit) << "the map has something there already";
    const struct
    {
        std::vector<float> High; // Slab tops above the landscape.
        bool bCatch;
        std::optional<float> Lands; // Above the landscape.
    } Cases[] = {
        {{4000.0f}, true, 4000.1f},
        {{4990.0f}, true, 4990.1f},
        {{5010.0f}, true, 1000.1f},
        {{7000.0f, 6000.0f, 5200.0f}, true, 1000.1f},
        {{7000.0f, 4500.0f}, true, 4500.1f},
        {{6000.0f}, false, std::nullopt},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(::testing::Message() << Case.High.front() << " and " << Case.High.size() - 1 << " more"
                                          << (Case.bCatch ? ", caught" : ""));
        FHullBakeBuilder Bake;
        // Flying sheets thinner than the 1 unit the trace resumes under a
        // passed surface, so that it resumes below them.
        for (const float High : Case.High) Slab(Bake, Land.X, Land.Y, L + High, 0.5f);
        if (Case.bCatch) Slab(Bake, Land.X, Land.Y, Catch);
        const FIslandHulls Hulls(Bake);
        const D::FStop Stop = D::StaticSurface(*World, Land.X, Land.Y, Top, Bottom);
        EXPECT_EQ(Stop.bHit, Case.Lands.has_value()) << Stop.Z;
        if (Case.Lands && Stop.bHit) { EXPECT_NEAR(Stop.Z, L + *Case.Lands, 0.01f); }
    }
    // A crate's step across a solid flying slab does not stop on it; one
    // just low enough does. A crate falling past it lands on the landscape.
    const float Ground = *TerrainHeightMap::Highest(TerrainHeightMap::Landscape(), Land.X, Land.Y, 56.0f,
                                                    std::numeric_limits<float>::max());
    for (const auto& [High, bStops] : {std::pair{5010.0f, false}, std::pair{4990.0f, true}})
    {
        SCOPED_TRACE(High);
        FHullBakeBuilder Bake;
        Slab(Bake, Land.X, Land.Y, L + High, 300.0f);
        const FIslandHulls Hulls(Bake);
        const float Crate = L + High + 56.0f;
        const D::FStop Step = D::FirstStop(*World, Land, Crate + 5.0f, Crate - 5.0f);
        EXPECT_EQ(Step.bHit, bStops);
        if (bStops && Step.bHit) { EXPECT_NEAR(Step.Z, Crate + 0.1f, 0.01f); }
        const D::FStop Fall = D::FirstStop(*World, Land, Crate + 5.0f, Ground - 100.0f);
        ASSERT_TRUE(Fall.bHit);
        EXPECT_NEAR(Fall.Z, bStops ? Crate + 0.1f : Ground + 56.0f, 0.01f);
    }
}

} // namespace CrateSurfaceFixtures
