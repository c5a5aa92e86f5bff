#include "Core/ClassArray.h"
#include "Core/Level.h"
#include "Core/Log.h"
#include "Core/ObjectArray.h"
#include "GameModes/GameModeBase.h"
#include "Net/IpNetDriver.h"
#include "Physics/TestMap.h"
#include "World/Actor.h"
#include "World/WorldSubsystem.h"

#include "TestKit/SpinUntil.h"
#include "TestKit/WorldTestKit.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <future>
#include <iterator>
#include <set>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace
{

// The ids of this process's threads, from /proc.
std::set<int> LifecycleThreadIds()
{
    std::set<int> Ids;
    if (DIR* Tasks = opendir("/proc/self/task"))
    {
        while (const dirent* Entry = readdir(Tasks))
            if (Entry->d_name[0] != '.') Ids.insert(std::atoi(Entry->d_name));
        closedir(Tasks);
    }
    return Ids;
}

struct FLifecycleCounterState : FWorldSubsystem
{
    int Ticks = 0;
};

// Counts InitGame calls.
class ALifecycleCountingGameMode : public AGameModeBase
{
    VOREL_CLASS(ALifecycleCountingGameMode)
    void InitGame(const std::string& MapName, const std::string& OptionsText, std::string&) override
    {
        ++InitGames;
        SeenMap = MapName;
        SeenOptions = OptionsText;
    }
    int InitGames = 0;
    std::string SeenMap;
    std::string SeenOptions;
};

class ULifecycleCountingInstance : public UGameInstance
{
public:
    AGameModeBase* CreateGameModeForURL(const FUrl&, UWorld& World) override
    {
        return World.SpawnActor<AGameModeBase>(GUClassArray::StaticClass<ALifecycleCountingGameMode>());
    }
};

TEST(WorldLifecycle, TheGameModeIsInitialisedOnceTheActorsAreInPlay)
{
    UWorld World;
    World.SetGameInstance(std::make_unique<ULifecycleCountingInstance>());
    EXPECT_FALSE(World.AreActorsInitialized());
    ASSERT_TRUE(World.SetGameMode(FUrl{}));
    auto* Mode = static_cast<ALifecycleCountingGameMode*>(World.GameMode);
    EXPECT_EQ(World.PersistentLevel->Actors, std::vector<AActor*>{Mode});
    World.InitializeActorsForPlay(FUrl::FromString("Arena?Name=Player?Bots"), true);
    EXPECT_TRUE(World.AreActorsInitialized());
    World.InitializeActorsForPlay(FUrl::FromString("Arena"), true);
    EXPECT_EQ(Mode->InitGames, 1);
    EXPECT_EQ(Mode->SeenMap, "Arena");
    EXPECT_EQ(Mode->SeenOptions, "?Name=Player?Bots");
}

TEST(WorldLifecycle, FreshWorldHasOnePersistentLevelThatIsCurrent)
{
    UWorld World;
    ASSERT_EQ(World.Levels.size(), 1u);
    EXPECT_EQ(World.Levels[0], World.PersistentLevel);
    EXPECT_EQ(World.CurrentLevel, World.PersistentLevel);
    EXPECT_EQ(World.PersistentLevel->Name, FName(EName::PersistentLevel));
    EXPECT_EQ(World.PersistentLevel->Outer, nullptr);
    EXPECT_EQ(World.PersistentLevel->OwningWorld, &World);
    EXPECT_EQ(World.TimeSeconds, 0.0f);
    EXPECT_EQ(World.GameMode, nullptr);
    EXPECT_EQ(World.NetDriver, nullptr);
    EXPECT_EQ(World.URL, FUrl{});
}

TEST(WorldLifecycle, SetGameModeNeedsAGameInstanceAndHappensOnce)
{
    UWorld Bare;
    EXPECT_THROW(
        {
            try
            {
                Bare.SetGameMode(FUrl{});
            }
            catch (const std::runtime_error& Error)
            {
                EXPECT_STREQ(Error.what(), "Attempted to retrieve null UGameInstance");
                throw;
            }
        },
        std::runtime_error);

    auto World = MakeWorldForTest();
    ASSERT_TRUE(World->SetGameMode(FUrl{}));
    AGameModeBase* First = World->GameMode;
    ASSERT_NE(First, nullptr);
    EXPECT_TRUE(First->HasAnyFlags(EObjectFlags::Transient));
    EXPECT_EQ(First->SpawnCollisionHandlingMethod, ESpawnActorCollisionHandlingMethod::AlwaysSpawn);
    EXPECT_EQ(First->GetWorld(), World.get());
    EXPECT_FALSE(World->SetGameMode(FUrl{}));
    EXPECT_EQ(World->GameMode, First);
}

TEST(WorldLifecycle, InitializeActorsForPlayTakesTheUrlUnlessItLoadsAnotherMap)
{
    auto World = MakeWorldForTest();
    const FUrl First = FUrl::FromString("Arena?Name=Player");
    World->InitializeActorsForPlay(First, false);
    EXPECT_EQ(World->URL, First);
    EXPECT_TRUE(World->bActorsInitialized);

    World->InitializeActorsForPlay(FUrl::FromString("Other?load=1"), false);
    EXPECT_EQ(World->URL, First);

    const FUrl Bare = FUrl::FromString("Third?load");
    World->InitializeActorsForPlay(Bare, false);
    EXPECT_EQ(World->URL, Bare);
}

TEST(WorldLifecycle, InitializeActorsForPlayPrintsTheCollisionLineAndResetsClocksOnlyWhenAsked)
{
    auto World = MakeWorldForTest();
    World->Tick(0.5f);
    {
        FLogCapture Capture;
        World->InitializeActorsForPlay(FUrl{}, false);
        EXPECT_TRUE(Capture.Contains("World collision: hulls "));
    }
    EXPECT_EQ(World->TimeSeconds, 0.5f);
    EXPECT_EQ(World->RealTimeSeconds, 0.5f);
    World->InitializeActorsForPlay(FUrl{}, true);
    EXPECT_EQ(World->TimeSeconds, 0.0f);
    EXPECT_EQ(World->RealTimeSeconds, 0.0f);
    EXPECT_EQ(World->AudioTimeSeconds, 0.0f);
    EXPECT_EQ(World->UnpausedTimeSeconds, 0.0f);
}

TEST(WorldLifecycle, ListenTwiceKeepsTheFirstDriver)
{
    auto World = MakeWorldForTest();
    World->InitializeActorsForPlay(LoopbackUrlForTest(), true);
    ASSERT_TRUE(World->Listen());
    UIpNetDriver* Driver = World->NetDriver.get();
    ASSERT_NE(Driver, nullptr);
    EXPECT_NE(Driver->GetLocalAddr().Port, 0);
    EXPECT_EQ(Driver->Notify, World.get());
    EXPECT_EQ(Driver->World, World.get());
    EXPECT_EQ(&Driver->WorldOptions(), &World->Options);
    EXPECT_FALSE(World->Listen());
    EXPECT_EQ(World->NetDriver.get(), Driver);
    World->DisposeAsync().get();
}

TEST(WorldLifecycle, AListeningWorldOnTheGeneratedMapPrintsItsCollisionCounts)
{
    FLogCapture Capture;
    auto World = MakeWorldForTest();
    World->InitializeActorsForPlay(LoopbackUrlForTest(), true);
    ASSERT_TRUE(World->Listen());
    // The test binaries load the small generated map and its hub.
    EXPECT_TRUE(Capture.Contains("World collision: hulls " +
                                 std::to_string(test::TestMapShapes + test::TestMapHubShapes) + " shape(s) x " +
                                 std::to_string(test::TestMapPlacements + test::TestMapHubPlacements) +
                                 " placement(s), voxel walls " + std::to_string(test::TestMapWallSpans) +
                                 " span(s), placed-mesh heights loaded."));
    EXPECT_TRUE(Capture.Contains("(landscape=True, placed-mesh grid=True, world hulls=True, "));
    World->DisposeAsync().get();
}

TEST(WorldLifecycle, ABindFailureThrowsFromListenAndLeavesNoDriver)
{
    auto First = MakeWorldForTest();
    First->InitializeActorsForPlay(LoopbackUrlForTest(), true);
    ASSERT_TRUE(First->Listen());
    FUrl Taken = LoopbackUrlForTest();
    Taken.Port = First->NetDriver->GetLocalAddr().Port;
    auto Second = MakeWorldForTest();
    Second->InitializeActorsForPlay(Taken, true);
    EXPECT_ANY_THROW(Second->Listen());
    EXPECT_EQ(Second->NetDriver, nullptr);
    Second->Tick(0.1f); // ticks without network work
    First->DisposeAsync().get();
}

TEST(WorldLifecycle, DisposeWithoutListeningCompletesAtOnce)
{
    auto World = MakeWorldForTest();
    std::future<void> Done = World->DisposeAsync();
    EXPECT_EQ(Done.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    Done.get();
    EXPECT_TRUE(World->IsDisposed());
    EXPECT_TRUE(World->Levels.empty());
    World->Tick(0.1f); // a disposed world ticks nothing
}

TEST(WorldLifecycle, HundredWorldsListenTickAndLeaveNoThreadOrObjectBehind)
{
    Log::SetSilenced(true);
    std::set<int> ThreadsBefore;
    int32_t ObjectsBefore = 0;
    // Round 0 makes the process-wide class, default and asset objects the
    // rounds share; the count starts after it. Every round stocks its vending
    // machines from one seed: the asset registry keeps each item a machine
    // shows until the process ends, so rounds seeded from the clock would
    // each add the items that no earlier round happened to draw, which is no
    // object a world left behind.
    for (int Round = 0; Round <= 100; ++Round)
    {
        if (Round == 1)
        {
            ThreadsBefore = LifecycleThreadIds();
            ObjectsBefore = FUObjectArray::NumLive();
        }
        auto World = MakeWorldForTest({{"VENDING_SEED", "7"}});
        ASSERT_TRUE(World->SetGameMode(FUrl{}));
        World->InitializeActorsForPlay(LoopbackUrlForTest(), true);
        ASSERT_TRUE(World->Listen());
        World->SpawnActor(GUClassArray::StaticClass<AActor>())->SetReplicates(true);
        World->GetSubsystem<FLifecycleCounterState>().Ticks++;
        for (int Tick = 0; Tick < 3; ++Tick) World->Tick(1.0f / 30.0f);
        World->DisposeAsync().get();
        EXPECT_EQ(World->NetDriver, nullptr);
        EXPECT_EQ(World->NumLiveObjects(), 0u);
    }
    Log::SetSilenced(false);
    // No thread started since round 1 is left. A thread that a round joined
    // can still be listed for a moment after the join (the kernel wakes the
    // joiner before it has taken the thread away), and one an earlier test
    // left winding down may end meanwhile: neither is a thread a world left
    // behind, so the check waits for the joined ones to go.
    std::vector<int> Left;
    const bool bNoneLeft = SpinUntil([&] {
        const std::set<int> ThreadsAfter = LifecycleThreadIds();
        Left.clear();
        std::set_difference(ThreadsAfter.begin(), ThreadsAfter.end(), ThreadsBefore.begin(), ThreadsBefore.end(),
                            std::back_inserter(Left));
        return Left.empty();
    });
    EXPECT_TRUE(bNoneLeft) << Left.size() << " thread(s) started by the rounds are still running";
    EXPECT_EQ(FUObjectArray::NumLive(), ObjectsBefore);
}

TEST(WorldLifecycle, TwoWorldsInOneProcessAreIndependent)
{
    auto First = MakeWorldForTest({{"NET_CULL", "0"}});
    auto Second = MakeWorldForTest();
    First->InitializeActorsForPlay(LoopbackUrlForTest(), true);
    Second->InitializeActorsForPlay(LoopbackUrlForTest(), true);
    ASSERT_TRUE(First->Listen());
    ASSERT_TRUE(Second->Listen());
    EXPECT_NE(First->NetDriver->GetLocalAddr().Port, Second->NetDriver->GetLocalAddr().Port);

    AActor* A = First->SpawnActor(GUClassArray::StaticClass<AActor>());
    AActor* B = Second->SpawnActor(GUClassArray::StaticClass<AActor>());
    EXPECT_EQ(A->GetWorld(), First.get());
    EXPECT_EQ(B->GetWorld(), Second.get());
    EXPECT_EQ(First->NetDriver->GetNetworkObjects().Num(), 1u);
    EXPECT_EQ(Second->NetDriver->GetNetworkObjects().Num(), 1u);
    EXPECT_FALSE(A->UseDistanceBasedRelevancy());
    EXPECT_TRUE(B->UseDistanceBasedRelevancy());

    First->GetSubsystem<FLifecycleCounterState>().Ticks = 7;
    EXPECT_EQ(Second->GetSubsystem<FLifecycleCounterState>().Ticks, 0);

    First->Tick(0.25f);
    EXPECT_EQ(Second->TimeSeconds, 0.0f);
    First->DisposeAsync().get();
    // The second goes on after the first is gone.
    Second->Tick(0.25f);
    EXPECT_EQ(Second->TimeSeconds, 0.25f);
    EXPECT_TRUE(B->IsNetRelevantFor(nullptr, std::nullopt));
    Second->DisposeAsync().get();
}

} // namespace
