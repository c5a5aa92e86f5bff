// The size at which a falling map structure is held as too large to fall at
// once: a chain of 3,000 unsupported pillars falls when the one it hangs on
// goes, a chain of 3,001 stands. The props come from a fixture bake, far
// from any landscape or shape, read by a fresh copy of the test binary (the
// process loads its one prop bake once).

#include "TestKit/QuietLog.h"
#include "TestKit/WorldTestKit.h"

#include "Core/Log.h"
#include "Game/Building/Map/MapStructures.h"
#include "Game/Building/MapProps.h"
#include "Physics/CollisionTestKit.h"
#include "World/World.h"
#include "fixtures/MapBakeFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace vorel
{
namespace
{

// The pillar that goes, then Count pillars in a row along X, each touching
// the next: 48 wide, 40 apart.
std::vector<uint8_t> PillarChain(int32_t Count)
{
    test::FPropBakeFixture Bake;
    for (int32_t I = 0; I <= Count; ++I)
    {
        test::FPropFixtureRecord R;
        R.Name = "Pillar_" + std::to_string(I);
        R.Location = FVector{900000.0f + 40.0f * float(I), 900000.0f, 50000.0f};
        R.RadiusXY = 24.0f;
        R.CenterZ = 192.0f;
        R.HalfZ = 192.0f;
        R.Kind = 5;
        Bake.Records.push_back(R);
    }
    return Bake.Bytes();
}

// In the child: the first pillar goes; how many pieces are scheduled to fall.
[[noreturn]] void CollapseTheChain()
{
    test::FQuietLog Quiet;
    const auto All = ZorvMapProps::All();
    size_t Scheduled = 0;
    if (!All.empty())
    {
        auto World = test::MakeWorldForTest();
        ZorvMapStructures& State = World->GetSubsystem<ZorvMapStructures>();
        State.Destroyed.insert(All[0].Index);
        const std::string Package = All[0].Package;
        State.Collapse(All[0], &Package, nullptr);
        Scheduled = State.PendingBreaks.size();
    }
    std::fprintf(stderr, "PROPS %zu SCHEDULED %zu\n", All.size(), Scheduled);
    std::_Exit(0);
}

TEST(MapStructureCap, AChainOf3000PiecesFallsAndOneOf3001Stands)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct
    {
        int32_t Count;
        const char* Expected;
    } Cases[] = {{3000, "PROPS 3001 SCHEDULED 3000"}, {3001, "PROPS 3002 SCHEDULED 0"}};
    const char* Key = "TERRAIN_HEIGHTMAP_PROPS";
    const char* Kept = std::getenv(Key);
    const std::optional<std::string> Before = Kept != nullptr ? std::optional<std::string>(Kept) : std::nullopt;
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Count);
        test::FCollisionTempFolder Folder;
        const std::string Path = Folder.Write("TerrainHeightMap.props.bin", PillarChain(Case.Count));
        // The child copy of the binary reads its settings afresh.
        ::setenv(Key, Path.c_str(), 1);
        EXPECT_EXIT(CollapseTheChain(), ::testing::ExitedWithCode(0), Case.Expected);
    }
    if (Before)
        ::setenv(Key, Before->c_str(), 1);
    else
        ::unsetenv(Key);
}

} // namespace
} // namespace vorel
