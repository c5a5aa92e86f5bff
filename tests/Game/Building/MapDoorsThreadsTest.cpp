// Door sweeps without a world (as the AI path search makes them, on
// background tasks) while the tick thread opens and shuts the door: the
// first sweeps build the placed leaves once between them, and every sweep
// sees the door either open or shut.

#include "TestKit/WorldTestKit.h"

#include "Core/Log.h"
#include "Data/DoorPlacements.h"
#include "Game/Building/BuildingWall.h"
#include "Game/Building/MapDoors.h"
#include "World/World.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <map>
#include <thread>
#include <vector>

namespace vorel::MapDoorsThreadsTests
{
namespace
{

constexpr int SweepThreads = 4;

TEST(MapDoorsThreads, FourSweepsWithoutAWorldRunWhileTheDoorOpensAndShuts)
{
    Log::SetSilenced(true);
    auto World = test::MakeWorldForTest();
    ZorvMapDoors::FOpenDoors& Open = World->GetSubsystem<ZorvMapDoors::FOpenDoors>();
    // A door row of its own name, its wall made live as the interaction makes it.
    std::map<std::string_view, int> RowsOf;
    for (const ZorvDoorPlacements::FWallRow& Row : ZorvDoorPlacements::Rows()) ++RowsOf[Row.Name];
    const ZorvMapDoors::FPlaced* Leaf = nullptr;
    std::latch Ready(SweepThreads + 1);
    std::atomic<bool> bStop{false};
    std::atomic<int> Shut{0}, Passed{0}, Wrong{0};
    std::vector<std::jthread> Sweepers;
    std::atomic<const ZorvMapDoors::FPlaced*> Target{nullptr};
    for (int T = 0; T < SweepThreads; ++T)
        Sweepers.emplace_back([&] {
            Ready.arrive_and_wait();
            // The first sweeps of the process may build the index together.
            const ZorvMapDoors::FPlacedLeaves& Leaves = ZorvMapDoors::PlacedLeaves();
            (void)Leaves;
            while (!bStop.load())
            {
                const ZorvMapDoors::FPlaced* P = Target.load();
                if (P == nullptr) continue;
                const FVector Across = P->Transform.Rotation.Rotate(FVector{0.0f, 1.0f, 0.0f});
                const FVector Mid{(P->Min.X + P->Max.X) / 2, (P->Min.Y + P->Max.Y) / 2, (P->Min.Z + P->Max.Z) / 2};
                FSweepHit Hit;
                const bool bHit = ZorvMapDoors::SweepSphere(nullptr, &Open, Hit, Mid.X - 200 * Across.X,
                                                            Mid.Y - 200 * Across.Y, Mid.Z, 400 * Across.X,
                                                            400 * Across.Y, 0.0f, 5.0f);
                if (bHit && Hit.Name.View() == "a shut map door")
                    ++Shut;
                else if (!bHit && Hit == FSweepHit{})
                    ++Passed;
                else
                    ++Wrong;
            }
        });
    Ready.arrive_and_wait();
    for (const ZorvMapDoors::FPlaced& Each : ZorvMapDoors::PlacedLeaves().All())
        if (RowsOf[Each.Name] == 1)
        {
            Leaf = &Each;
            break;
        }
    ASSERT_NE(Leaf, nullptr);
    Target.store(Leaf);
    auto* Wall = World->MapActorRegistry.GetOrCreate<ABuildingWall>("/Game/Maps/Walls/Level_Walls.Level_Walls:PersistentLevel." +
                                                                    Leaf->Name);
    ASSERT_NE(Wall, nullptr);
    Wall->bPlayerPlaced = false;
    float Now = 10.0f;
    for (int Toggle = 0; Toggle < 200; ++Toggle)
    {
        Now += 1.0f;
        const ABuildingWall::FToggleResult Result = Wall->ToggleDoor(Leaf->Name, Leaf->Location, World.get(), Now, 0.0f);
        ASSERT_TRUE(Result.bToggled);
        EXPECT_EQ(Open.Contains(Leaf->Key), Result.bOpen);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    bStop.store(true);
    Sweepers.clear();
    EXPECT_EQ(Wrong.load(), 0);
    EXPECT_GT(Shut.load() + Passed.load(), 0);
}

} // namespace
} // namespace vorel::MapDoorsThreadsTests
