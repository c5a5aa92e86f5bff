#include "Net/NetGuidCache.h"

#include "Core/ErederIzuravi.h"
#include "Net/NetTestObjects.h"

#include <gtest/gtest.h>

#include <set>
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

} // namespace
} // namespace vorel
