// Eight worlds rechecking and collapsing their builds at once, each on its
// own thread, over the process's shared terrain, collision world and
// connectivity caches: every world ends as one world alone does.

#include "TestKit/BuildingSupportTestKit.h"

#include "TestKit/WorldTestKit.h"

#include "Core/Log.h"
#include "Physics/LandscapeCollision.h"

#include <gtest/gtest.h>

#include <latch>
#include <optional>
#include <thread>
#include <vector>

namespace vorel::BuildingSupportThreadsTests
{
namespace
{

constexpr int ThreadCount = 8;

// How a world's build ended: its seeds before the break, the pieces still
// registered after the collapse, and the collapse's length in ticks.
struct FOutcome
{
    int32_t Seeds = 0;
    size_t Left = 0;
    int32_t Ticks = 0;

    bool operator==(const FOutcome&) const = default;
};

// Walls and floors three storeys up from the ground of the test map's
// middle, with the slot test and the patterns on; the ground walls break
// and the ticks run until nothing is pending.
FOutcome BuildAndBreak(float X0, float Y0)
{
    auto World = test::MakeWorldForTest();
    auto& Support = World->GetSubsystem<BuildingStructuralSupportSystem>();
    std::vector<ABuildingActor*> GroundWalls;
    for (int32_t X = 0; X < 4; ++X)
        for (int32_t Y = 0; Y < 4; ++Y)
        {
            const float PX = X0 + 512.0f * float(X);
            const float PY = Y0 + 512.0f * float(Y);
            const float Ground = FLandscapeCollision::HeightAt(PX, PY, 100000.0f).value_or(0.0f);
            for (int32_t Storey = 0; Storey < 3; ++Storey)
            {
                ABuildingActor* Wall = test::SpawnPiece(*World, test::PiecePath("W", 1, "Solid"),
                                                        {PX, PY, Ground + 384.0f * float(Storey)});
                Support.Register(*Wall, false, false);
                if (Storey == 0) GroundWalls.push_back(Wall);
                ABuildingActor* Floor = test::SpawnPiece(*World, test::PiecePath("W", 1, "Floor"),
                                                         {PX, PY, Ground + 384.0f * float(Storey + 1)});
                Support.Register(*Floor, false, false);
            }
        }
    FOutcome Outcome;
    float Now = 1.0f;
    Support.Tick(Now);
    Support.RecheckSupport();
    Outcome.Seeds = Support.LastSeeds;
    for (ABuildingActor* Wall : GroundWalls) Support.ApplyDamage(*Wall, 1000000);
    for (; Outcome.Ticks < 30 * 60 && (Support.SupportDirty || !Support.PendingCollapses.empty()); ++Outcome.Ticks)
        Support.Tick(Now += 1.0f / 30.0f);
    Outcome.Left = Support.Registered.Num();
    return Outcome;
}

TEST(BuildingSupportThreads, EightWorldsCollapseAtOnceAsOneAlone)
{
    Log::SetSilenced(true);
    const std::vector<std::pair<float, float>> Places = {{0.0f, 0.0f},       {2048.0f, 0.0f}, {0.0f, 2048.0f},
                                                         {2048.0f, 2048.0f}, {-2048.0f, 0.0f}, {0.0f, -2048.0f},
                                                         {-2048.0f, -2048.0f}, {4096.0f, 0.0f}};
    // Alone first, each place on its own; then all at once.
    std::vector<FOutcome> Alone;
    for (const auto& [X, Y] : Places) Alone.push_back(BuildAndBreak(X, Y));
    std::vector<FOutcome> Together(ThreadCount);
    std::latch Start(ThreadCount);
    {
        std::vector<std::jthread> Threads;
        for (int Thread = 0; Thread < ThreadCount; ++Thread)
            Threads.emplace_back([&, Thread] {
                Start.arrive_and_wait();
                Together[size_t(Thread)] = BuildAndBreak(Places[size_t(Thread)].first, Places[size_t(Thread)].second);
            });
    }
    Log::SetSilenced(false);
    for (int Thread = 0; Thread < ThreadCount; ++Thread)
    {
        SCOPED_TRACE(Thread);
        EXPECT_EQ(Together[size_t(Thread)], Alone[size_t(Thread)]);
        EXPECT_GT(Alone[size_t(Thread)].Ticks, 0);
    }
}

} // namespace
} // namespace vorel::BuildingSupportThreadsTests
