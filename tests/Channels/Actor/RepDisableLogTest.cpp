#include "TestKit/WorldTestKit.h"

#include "Channels/Actor/ActorChannel.h"
#include "Channels/Actor/RepDisableLog.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Game/Items/ZorvPickup.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <unistd.h>

using namespace vorel;
using namespace vorel::test;

// The filter's lines are written by the log's own thread; the test waits for
// it. Each test writes a file of its own: test processes share a directory.
namespace
{
std::filesystem::path RepDisableTestPath(std::string_view Test)
{
    std::filesystem::path Path = std::filesystem::temp_directory_path() /
                                 ("vorel-" + std::to_string(::getpid()) + "-" + std::string(Test) + "-REP_DISABLE.log");
    FRepDisableLog::SetPathForTests(Path.string());
    return Path;
}
} // namespace

TEST(RepDisableLog, RepDisableDropsByNameOrByClassAndNameAndLogsIt)
{
    const std::filesystem::path File = RepDisableTestPath(::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::error_code Ignored;
    std::filesystem::remove(File, Ignored);
    std::vector<std::string> Lines;
    Log::SetSink([&](std::string_view Line) { Lines.emplace_back(Line); });
    {
        auto World = MakeWorldForTest({{"REP_DISABLE", "  Owner , ,AZorvPickup:bPickedUp,bpickedup,AZorvPickup:bTossedFromContainer"}});
        auto* Pickup = World->SpawnActor<AZorvPickup>(GUClassArray::StaticClass<AZorvPickup>());
        const FReplicatedPropertySet Set = UActorChannel::GetInitialReplicatedProperties(*Pickup);
        EXPECT_FALSE(Set.Contains("bPickedUp"));
        EXPECT_FALSE(Set.Contains("bTossedFromContainer"));
        EXPECT_TRUE(Set.Contains("bServerStoppedSimulation"));
        // Owner is dropped from every class that has it, bPickedUp only from pickups.
        auto* Pawn = World->SpawnActor<APawn>(GUClassArray::StaticClass<APawn>());
        EXPECT_FALSE(UActorChannel::GetInitialReplicatedProperties(*Pawn).Contains("Owner"));
        // A set that loses nothing prints nothing.
        UActorChannel::GetInitialReplicatedProperties(*World->SpawnActor<APlayerController>(GUClassArray::StaticClass<APlayerController>()));
    }
    Log::SetSink(nullptr);
    FRepDisableLog::Flush();

    std::vector<std::string> Drops;
    std::copy_if(Lines.begin(), Lines.end(), std::back_inserter(Drops),
                 [](const std::string& Line) { return Line.starts_with("GetInitialReplicatedProperties:"); });
    ASSERT_EQ(Drops.size(), 2u);
    EXPECT_EQ(Drops[0], "GetInitialReplicatedProperties: REP_DISABLE dropped [bTossedFromContainer, bPickedUp] from "
                        "AZorvPickup");
    EXPECT_EQ(Drops[1], "GetInitialReplicatedProperties: REP_DISABLE dropped [Owner] from APawn");

    std::ifstream In(File);
    std::vector<std::string> Written;
    for (std::string Line; std::getline(In, Line);) Written.push_back(Line);
    ASSERT_EQ(Written.size(), 2u);
    EXPECT_TRUE(Written[0].ends_with("] AZorvPickup dropped [bTossedFromContainer, bPickedUp]")) << Written[0];
    EXPECT_EQ(Written[0].front(), '[');
    EXPECT_EQ(Written[0].size(), std::string("[2026-01-01 00:00:00] ").size() +
                                     std::string("AZorvPickup dropped [bTossedFromContainer, bPickedUp]").size());
    std::filesystem::remove(File, Ignored);
}

// However many channels open an affected actor, one run writes a bounded
// number of lines (kept last: it uses up this process's allowance).
TEST(RepDisableLog, ARunWritesABoundedNumberOfLines)
{
    const std::filesystem::path File = RepDisableTestPath(::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::error_code Ignored;
    std::filesystem::remove(File, Ignored);
    for (size_t Line = 0; Line < FRepDisableLog::MaxLinesPerRun + 100; ++Line) FRepDisableLog::Append("APawn", "Owner");
    FRepDisableLog::Flush();
    std::ifstream In(File);
    size_t Count = 0;
    std::string Last;
    for (std::string Line; std::getline(In, Line); ++Count) Last = Line;
    EXPECT_LE(Count, FRepDisableLog::MaxLinesPerRun);
    EXPECT_GE(Count, FRepDisableLog::MaxLinesPerRun - 10);
    EXPECT_TRUE(Last.starts_with("REP_DISABLE.log is full for this run")) << Last;
    std::filesystem::remove(File, Ignored);
}
