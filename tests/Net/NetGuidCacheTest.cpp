#include "Net/NetGuidCache.h"

#include "Core/ErederIzuravi.h"
#include "Net/NamingOrder.h"
#include "Net/NetTestObjects.h"
#include "Replication/Pass/ReplicationWorkers.h"

#include "TestKit/SpinUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <thread>
#include <unordered_set>

namespace vorel
{
namespace
{

TEST(NetGuidCache, ActorAndItsOutersGetTwoThreeFiveSeven)
{
    NetTest::FObjects Objects;
    UObject* Package = Objects.Package("/Game/Maps/Arena");
    UObject* World = Objects.Stable(Package, "Arena");
    UObject* Level = Objects.Stable(World, "PersistentLevel");
    UObject* Actor = Objects.Actor(Level, "Pawn_3");

    FNetGUIDCache Cache(RErederIzuravi{});
    EXPECT_EQ(Cache.GetOrAssignNetGUID(Actor), FNetworkGUID(2));
    EXPECT_EQ(Cache.GetNetGUID(Level), FNetworkGUID(3));
    EXPECT_EQ(Cache.GetNetGUID(World), FNetworkGUID(5));
    EXPECT_EQ(Cache.GetNetGUID(Package), FNetworkGUID(7));
    EXPECT_EQ(Cache.NumEntries(), 4u);

    const auto ActorEntry = Cache.FindEntry(FNetworkGUID(2));
    ASSERT_TRUE(ActorEntry);
    EXPECT_EQ(ActorEntry->OuterGUID, FNetworkGUID(3));
    EXPECT_EQ(ActorEntry->PathName, FName("Pawn_3"));
    EXPECT_TRUE(ActorEntry->bNoLoad); // dynamic: the client cannot load it
    const auto PackageEntry = Cache.FindEntry(FNetworkGUID(7));
    EXPECT_EQ(PackageEntry->OuterGUID, FNetworkGUID(0));
    EXPECT_FALSE(PackageEntry->bNoLoad);

    // Asking again changes nothing; the next objects continue the counters.
    EXPECT_EQ(Cache.GetOrAssignNetGUID(Actor), FNetworkGUID(2));
    EXPECT_EQ(Cache.GetOrAssignNetGUID(Objects.Actor(Level, "Pawn_4")), FNetworkGUID(4));
    EXPECT_EQ(Cache.GetOrAssignNetGUID(Objects.Stable(Level, "Wall")), FNetworkGUID(9));
    EXPECT_EQ(Cache.GetObjectFromNetGUID(FNetworkGUID(2)), Actor);
}

TEST(NetGuidCache, DestroyedObjectsLeaveTheCacheOnTheSweepAfterANote)
{
    NetTest::FObjects Objects;
    UObject* Level = Objects.Stable(Objects.Package("/Game/Maps/Arena"), "PersistentLevel");
    UObject* Kept = Objects.Actor(Level, "Kept");
    UObject* Gone = Objects.Actor(Level, "Gone");
    UObject* GoneComponent = Objects.Actor(Gone, "Component");
    FNetGUIDCache Cache(RErederIzuravi{});
    const FNetworkGUID KeptGuid = Cache.GetOrAssignNetGUID(Kept);
    const FNetworkGUID GoneGuid = Cache.GetOrAssignNetGUID(Gone);
    const FNetworkGUID ComponentGuid = Cache.GetOrAssignNetGUID(GoneComponent);
    ASSERT_EQ(Cache.NumEntries(), 5u);
    auto FullRound = [&] {
        for (int Step = 0; Step < 64; ++Step) Cache.SweepDestroyedStep();
    };

    Objects.Arena.MarkForRelease(Gone);
    Objects.Arena.MarkForRelease(GoneComponent);
    FullRound();
    EXPECT_EQ(Cache.NumEntries(), 5u) << "no note, no sweep";

    Cache.NoteObjectsDestroyed();
    Cache.SweepDestroyedStep();
    Cache.NoteObjectsDestroyed(); // mid-round: another round follows this one
    for (int Step = 1; Step < 64; ++Step) Cache.SweepDestroyedStep();
    EXPECT_EQ(Cache.NumEntries(), 3u);
    EXPECT_FALSE(Cache.FindEntry(GoneGuid));
    EXPECT_FALSE(Cache.FindEntry(ComponentGuid));
    EXPECT_EQ(Cache.GetObjectFromNetGUID(KeptGuid), Kept);
    EXPECT_EQ(Cache.GetOrAssignNetGUID(Kept), KeptGuid);

    // A new object, maybe at a freed address, gets a GUID never handed out before.
    Objects.Arena.ReleasePending();
    UObject* Next = Objects.Actor(Level, "Next");
    const FNetworkGUID NextGuid = Cache.GetOrAssignNetGUID(Next);
    EXPECT_GT(NextGuid.Value, ComponentGuid.Value);
    FullRound(); // the round asked for mid-round keeps what lives
    EXPECT_EQ(Cache.GetOrAssignNetGUID(Next), NextGuid);
    EXPECT_EQ(Cache.NumEntries(), 4u);
}

TEST(NetGuidCache, NullUnsupportedAndUnknown)
{
    NetTest::FObjects Objects;
    FNetGUIDCache Cache(RErederIzuravi{});
    EXPECT_EQ(Cache.GetOrAssignNetGUID(nullptr), FNetworkGUID(0));
    EXPECT_EQ(Cache.GetOrAssignNetGUID(Objects.Plain(nullptr, "Loose")), FNetworkGUID(0));
    EXPECT_EQ(Cache.NumEntries(), 0u);
    EXPECT_EQ(Cache.GetObjectFromNetGUID(FNetworkGUID(2)), nullptr);
    EXPECT_EQ(Cache.GetNetGUID(nullptr), FNetworkGUID(0));
    EXPECT_TRUE(Cache.SupportsObject(nullptr));
    EXPECT_FALSE(Cache.IsGUIDNoLoad(FNetworkGUID(3)));
}

TEST(NetGuidCache, GuidValueSemantics)
{
    EXPECT_EQ(FNetworkGUID(5), FNetworkGUID(5));
    EXPECT_EQ(std::hash<FNetworkGUID>{}(FNetworkGUID(5)), 5u);
    EXPECT_EQ(FNetworkGUID::Make(1, false).Value, 2u);
    EXPECT_EQ(FNetworkGUID::Make(1, true).Value, 3u);
    EXPECT_EQ(FNetworkGUID::Make(40, true).Value, 81u);
    EXPECT_TRUE(FNetworkGUID(3).IsStatic());
    EXPECT_TRUE(FNetworkGUID(2).IsDynamic());
    EXPECT_FALSE(FNetworkGUID(0).IsDynamic());
    EXPECT_EQ(FNetworkGUID(4294967295u).ToString(), "4294967295");
}

TEST(NetGuidCache, ClientLoadRules)
{
    NetTest::FObjects Objects;
    FNetGUIDCache Cache(RErederIzuravi{});
    UObject* Static = Objects.Stable(Objects.Package("/Game/A"), "A");
    UObject* Dynamic = Objects.Actor(nullptr, "Actor");
    const FNetworkGUID StaticGuid = Cache.GetOrAssignNetGUID(Static);
    const FNetworkGUID DynamicGuid = Cache.GetOrAssignNetGUID(Dynamic);
    EXPECT_TRUE(Cache.CanClientLoadObject(Static, StaticGuid));
    EXPECT_TRUE(Cache.CanClientLoadObject(nullptr, StaticGuid)); // no entry says no-load
    EXPECT_FALSE(Cache.CanClientLoadObject(Dynamic, DynamicGuid));
    EXPECT_FALSE(Cache.CanClientLoadObject(Static, FNetworkGUID(0)));
    EXPECT_FALSE(Cache.CanClientLoadObject(nullptr, FNetworkGUID(8)));
    EXPECT_TRUE(Cache.IsGUIDNoLoad(DynamicGuid));
}

TEST(NetGuidCache, AsyncLoadSettingIsReadFromTheSettings)
{
    EXPECT_TRUE(FNetGUIDCache(RErederIzuravi{}).ShouldAsyncLoad());
    EXPECT_TRUE(FNetGUIDCache(RErederIzuravi{{"NET_ASYNC_LOAD", "false"}}).ShouldAsyncLoad());
    EXPECT_FALSE(FNetGUIDCache(RErederIzuravi{{"NET_ASYNC_LOAD", "0"}}).ShouldAsyncLoad());
}

TEST(NetGuidCache, ConcurrentAssignmentGivesOneGuidPerObject)
{
    NetTest::FObjects Objects;
    UObject* Package = Objects.Package("/Game/Maps/Arena");
    std::vector<UObject*> Targets;
    for (int32_t I = 0; I < 500; ++I)
    {
        UObject* Level = Objects.Stable(Package, "Level_" + std::to_string(I));
        Targets.push_back(Level);
        Targets.push_back(Objects.Actor(Level, "Actor_" + std::to_string(I)));
    }
    FNetGUIDCache Cache(RErederIzuravi{});
    std::vector<std::vector<FNetworkGUID>> Seen(8);
    {
        std::vector<std::jthread> Threads;
        for (int32_t T = 0; T < 8; ++T)
        {
            Threads.emplace_back([&, T] {
                // Each thread walks the objects in its own order.
                for (size_t I = 0; I < Targets.size(); ++I)
                {
                    const size_t Index = (I * 7 + static_cast<size_t>(T) * 131) % Targets.size();
                    Seen[static_cast<size_t>(T)].push_back(Cache.GetOrAssignNetGUID(Targets[Index]));
                }
            });
        }
    }
    std::unordered_set<uint32_t> Values;
    for (UObject* Target : Targets) Values.insert(Cache.GetNetGUID(Target).Value);
    EXPECT_EQ(Values.size(), Targets.size()); // distinct
    EXPECT_EQ(Cache.NumEntries(), Targets.size() + 1);
    for (int32_t T = 0; T < 8; ++T)
    {
        for (size_t I = 0; I < Targets.size(); ++I)
        {
            const size_t Index = (I * 7 + static_cast<size_t>(T) * 131) % Targets.size();
            ASSERT_EQ(Seen[static_cast<size_t>(T)][I], Cache.GetNetGUID(Targets[Index]));
        }
    }
    // 500 dynamic actors took 2..1000, the 501 static objects 3..1003.
    std::set<uint32_t> Sorted(Values.begin(), Values.end());
    Sorted.insert(Cache.GetNetGUID(Package).Value);
    EXPECT_EQ(*Sorted.rbegin(), 1003u);
}

// Job 1 of a batch asks for names before job 0 has finished: it waits, and
// gets what it would get after job 0 ran whole on one thread. An object that
// already has its GUID is looked up without waiting, and a thread outside
// any job never waits.
TEST(NetGuidCache, ALaterJobNamesObjectsOnlyOnceTheEarlierJobsHaveFinished)
{
    struct FCase
    {
        const char* Name;
        bool bFirstJobNamesTheSharedOne; // job 0 also refers to the object job 1 asks for
        bool bFirstJobThrows;            // job 0 ends by an exception, after its names
    };
    const FCase Cases[] = {
        {"own objects", false, false},
        {"an object both refer to", true, false},
        {"the first job throws", false, true},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        NetTest::FObjects Objects;
        UObject* Level = Objects.Stable(Objects.Package("/Game/Maps/Arena"), "PersistentLevel");
        UObject* Named = Objects.Actor(Level, "AlreadyNamed");
        UObject* First = Objects.Actor(Level, "First");
        UObject* Shared = Objects.Actor(Level, "Shared");
        FNetGUIDCache Cache(RErederIzuravi{});
        const FNetworkGUID NamedGuid = Cache.GetOrAssignNetGUID(Named); // 2; its outers take 3 and 5
        FNamingOrder Order;
        Order.Begin(2);

        std::atomic<bool> bOutsideNamed{false};
        std::atomic<bool> bFirstMayFinish{false};
        FNetworkGUID SharedSeenBySecond;
        FNetworkGUID NamedSeenBySecond;
        const int64_t WaitsBefore = FNamingOrder::NumWaits();
        std::jthread FirstJob([&] {
            try
            {
                const FNamingOrder::FJobScope Turn(Order, 0);
                // The later job is already waiting when this one names.
                ASSERT_TRUE(test::SpinUntil([&] { return bOutsideNamed.load(); }));
                Cache.GetOrAssignNetGUID(First);
                if (Case.bFirstJobNamesTheSharedOne) Cache.GetOrAssignNetGUID(Shared);
                ASSERT_TRUE(test::SpinUntil([&] { return bFirstMayFinish.load(); }));
                if (Case.bFirstJobThrows) throw std::runtime_error("the job failed");
            }
            catch (const std::runtime_error&)
            {
            }
        });
        std::jthread SecondJob([&] {
            const FNamingOrder::FJobScope Turn(Order, 1);
            // Already named: found at once, though job 0 is still running.
            NamedSeenBySecond = Cache.GetOrAssignNetGUID(Named);
            EXPECT_EQ(Order.FinishedPrefix(), 0);
            SharedSeenBySecond = Cache.GetOrAssignNetGUID(Shared);
            EXPECT_EQ(Order.FinishedPrefix(), 1);
        });
        // A thread in no job names at once, whatever the batch's jobs do.
        ASSERT_TRUE(test::SpinUntil([&] { return FNamingOrder::NumWaits() > WaitsBefore; }));
        UObject* Outside = Objects.Actor(Level, "Outside");
        const FNetworkGUID OutsideGuid = Cache.GetOrAssignNetGUID(Outside);
        EXPECT_EQ(OutsideGuid, FNetworkGUID(4));
        bOutsideNamed = true;
        bFirstMayFinish = true;
        FirstJob.join();
        SecondJob.join();

        EXPECT_EQ(NamedSeenBySecond, NamedGuid);
        EXPECT_EQ(Cache.GetNetGUID(First), FNetworkGUID(6));
        // Job 1 asked first, and still comes after everything job 0 named.
        EXPECT_EQ(SharedSeenBySecond, FNetworkGUID(8));
        EXPECT_EQ(Cache.GetNetGUID(Shared), FNetworkGUID(8));
        EXPECT_EQ(Order.FinishedPrefix(), 2);
    }
}

// Jobs that each name their own objects and some they share with other jobs,
// run over a pool of threads in whatever order the threads take them, give
// every object the GUID it gets when the jobs run one after another on one
// thread; batch after batch, on the same order object.
TEST(NetGuidCache, TheJobsOfABatchOnManyThreadsNameObjectsAsOneThreadRunningThemInOrder)
{
    constexpr int32_t Jobs = 24;
    constexpr int32_t SharedObjects = 12;
    constexpr int32_t OwnObjects = 3;
    NetTest::FObjects Objects;
    UObject* Package = Objects.Package("/Game/Maps/Arena");
    std::vector<UObject*> Shared;
    for (int32_t Index = 0; Index < SharedObjects; ++Index)
    {
        // Half of them static, with an outer of their own that naming them names too.
        UObject* Outer = Objects.Stable(Package, "Level_" + std::to_string(Index));
        Shared.push_back(Index % 2 == 0 ? Objects.Stable(Outer, "Prop") : Objects.Actor(Outer, "Pawn"));
    }
    std::vector<std::vector<UObject*>> Own(Jobs);
    for (int32_t Job = 0; Job < Jobs; ++Job)
        for (int32_t Index = 0; Index < OwnObjects; ++Index)
            Own[size_t(Job)].push_back(Objects.Actor(Shared[size_t(Job % SharedObjects)],
                                                     "Own_" + std::to_string(Job) + "_" + std::to_string(Index)));
    // What job J refers to, in its order: own and shared objects interleaved.
    const auto Refers = [&](int32_t Job) {
        std::vector<UObject*> List;
        for (int32_t Index = 0; Index < OwnObjects; ++Index)
        {
            List.push_back(Shared[size_t((Job * 5 + Index * 7) % SharedObjects)]);
            List.push_back(Own[size_t(Job)][size_t(Index)]);
        }
        return List;
    };
    const auto GuidsOf = [&](const FNetGUIDCache& Cache) {
        std::map<std::string, uint32_t> Guids;
        for (size_t Index = 0; Index < Shared.size(); ++Index)
            Guids["shared " + std::to_string(Index)] = Cache.GetNetGUID(Shared[Index]).Value;
        for (int32_t Job = 0; Job < Jobs; ++Job)
            for (int32_t Index = 0; Index < OwnObjects; ++Index)
                Guids["own " + std::to_string(Job) + "/" + std::to_string(Index)] =
                    Cache.GetNetGUID(Own[size_t(Job)][size_t(Index)]).Value;
        return Guids;
    };

    FNetGUIDCache InOrder(RErederIzuravi{});
    for (int32_t Job = 0; Job < Jobs; ++Job)
        for (UObject* Object : Refers(Job)) InOrder.GetOrAssignNetGUID(Object);
    const std::map<std::string, uint32_t> Expected = GuidsOf(InOrder);

    FReplicationWorkers Pool(5);
    FNamingOrder Order;
    std::mt19937 Random(42);
    for (int32_t Batch = 0; Batch < 20; ++Batch)
    {
        FNetGUIDCache Cache(RErederIzuravi{});
        std::vector<int32_t> Delays(Jobs);
        for (int32_t& Delay : Delays) Delay = int32_t(Random() % 200);
        Order.Begin(Jobs);
        Pool.Run(Jobs, 5, [&](int32_t Job) {
            const FNamingOrder::FJobScope Turn(Order, Job);
            // Jobs of different lengths, so the threads run them out of step.
            std::this_thread::sleep_for(std::chrono::microseconds(Delays[size_t(Job)]));
            for (UObject* Object : Refers(Job)) Cache.GetOrAssignNetGUID(Object);
        });
        EXPECT_EQ(Order.FinishedPrefix(), Jobs);
        ASSERT_EQ(GuidsOf(Cache), Expected) << "batch " << Batch;
    }
}

} // namespace
} // namespace vorel
