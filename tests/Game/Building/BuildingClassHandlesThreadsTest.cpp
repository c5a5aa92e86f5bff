// Build handlers of many worlds ask for classes while the operator rewrites
// the table: every answer is a class of the old or of the new table.

#include "BuildingClassHandlesTestKit.h"

#include "Core/Class.h"
#include "Core/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace vorel
{
namespace
{

TEST_F(FBuildingClassHandleFile, EightThreadsAskWhileTheFileIsRewritten)
{
    Log::SetSilenced(true);
    const std::string Wall = "/Game/Building/ActorBlueprints/Player/Wood/L1/PBWA_W1_Solid.PBWA_W1_Solid_C";
    const std::string Floor = "/Game/Building/ActorBlueprints/Player/Stone/L1/PBWA_S1_Floor.PBWA_S1_Floor_C";
    Write(First, "12 = Wood:Wall\n");
    FBuildingClassHandleTable Table({First.string()});
    ASSERT_NE(Table.ClassFor(12), nullptr);

    std::atomic<bool> bDone{false};
    std::atomic<int> Wrong{0};
    std::atomic<int64_t> Asked{0};
    std::vector<std::jthread> Readers;
    for (int Thread = 0; Thread < 8; ++Thread)
        Readers.emplace_back([&] {
            while (!bDone.load())
            {
                const UClass* Class = Table.ClassFor(12);
                if (Class == nullptr || !Class->ClassPath || (*Class->ClassPath != Wall && *Class->ClassPath != Floor))
                    ++Wrong;
                ++Asked;
            }
        });
    // Each new table is written beside and moved over the old one, as an
    // editor that saves safely does.
    const std::filesystem::path Next = Folder / "next.txt";
    for (int Round = 0; Round < 200; ++Round)
    {
        Write(Next, Round % 2 == 0 ? "12 = Stone:Floor\n" : "# wall again\n12 = Wood:Wall\n");
        std::filesystem::rename(Next, First);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    bDone = true;
    Readers.clear();
    Log::SetSilenced(false);
    EXPECT_EQ(Wrong.load(), 0);
    EXPECT_GT(Asked.load(), 200);
}

} // namespace
} // namespace vorel
