// The fiends' background work on the process's task pool: at most four path
// searches in flight, a world that goes while its searches and survey are
// still queued waits for every one of them, searches read their own copy of
// the open doors while the tick toggles the world's, and a task that throws
// or is stopped ends without a result and with what it held released.

#include "FiendTestWorld.h"

#include "Core/TaskPool.h"
#include "Game/Ai/RaduriNav.h"
#include "Game/Building/MapDoors.h"
#include "TestKit/SpinUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vorel
{
namespace
{

using namespace vorel::test;
using Nav = ZorvRaduriNav;

bool Anywhere(float, float) { return true; }

// Every thread of the shared pool held until Release: work started meanwhile
// waits in the queue.
class FPoolHold
{
public:
    FPoolHold()
    {
        FTaskPool& Pool = FTaskPool::Shared();
        for (int32_t Index = 0; Index < Pool.ThreadCount(); ++Index)
            Holds.push_back(Pool.Start([this](std::stop_token) {
                ++Holding;
                while (!bReleased.load()) std::this_thread::sleep_for(std::chrono::microseconds(200));
                return 0;
            }));
        EXPECT_TRUE(SpinUntil([&] { return Holding.load() == Pool.ThreadCount(); }));
    }
    ~FPoolHold() { Release(); }
    void Release()
    {
        bReleased = true;
        for (const auto& Hold : Holds) Hold->Join();
    }

private:
    std::atomic<int32_t> Holding{0};
    std::atomic<bool> bReleased{false};
    std::vector<std::shared_ptr<FTaskPool::TTask<int>>> Holds;
};

FVector Zone(float DX, float DY)
{
    return FVector{ZorvRaduri::ZoneCentre.X + DX, ZorvRaduri::ZoneCentre.Y + DY, ZoneFloor};
}

TEST(FiendSearches, AFifthSearchIsRefusedWhileFourAreInFlight)
{
    ASSERT_EQ(Nav::InFlight(), 0);
    std::vector<std::shared_ptr<Nav::FPathTask>> Searches;
    {
        FPoolHold Hold;
        for (int32_t Index = 0; Index < 4; ++Index)
        {
            Searches.push_back(Nav::FindPathAsync(Zone(0, 0), Zone(1500.0f, 300.0f * float(Index)), &Anywhere, nullptr));
            ASSERT_NE(Searches.back(), nullptr);
        }
        EXPECT_EQ(Nav::InFlight(), 4);
        EXPECT_EQ(Nav::FindPathAsync(Zone(0, 0), Zone(500, 0), &Anywhere, nullptr), nullptr);
        EXPECT_EQ(Nav::InFlight(), 4);
    }
    for (const auto& Search : Searches)
    {
        Search->Join();
        ASSERT_TRUE(Search->Succeeded());
        ASSERT_TRUE(Search->Result()->has_value());
        EXPECT_FALSE((*Search->Result())->empty());
    }
    EXPECT_EQ(Nav::InFlight(), 0);
    EXPECT_NE(Nav::FindPathAsync(Zone(0, 0), Zone(500, 0), &Anywhere, nullptr), nullptr);
    ASSERT_TRUE(SpinUntil([] { return Nav::InFlight() == 0; }));
}

// Disposal stops the state's survey and searches and waits for them: it
// cannot end while the pool holds them, and when it ends every one is over
// and none is counted in flight.
TEST(FiendSearches, AWorldGoesOnlyOnceItsSearchesAndSurveyAreJoined)
{
    auto Hold = std::make_unique<FPoolHold>();
    FQuietLog Quiet;
    std::unique_ptr<UWorld> World = MakeMatchTestWorld();
    ZorvRaduri::FState& State = World->GetSubsystem<ZorvRaduri::FState>();
    EXPECT_EQ(ZorvRaduri::RiftSites(*World, State), nullptr);
    const std::shared_ptr<ZorvRaduri::FSitesTask> Survey = State.RiftSitesTask;
    ASSERT_NE(Survey, nullptr);
    std::vector<std::shared_ptr<Nav::FPathTask>> Searches;
    for (int32_t Index = 0; Index < 4; ++Index)
    {
        Searches.push_back(Nav::FindPathAsync(Zone(0, 0), Zone(-1500.0f, 200.0f * float(Index)), &Anywhere, nullptr));
        ASSERT_NE(Searches.back(), nullptr);
        State.Searches.push_back(Searches.back());
    }
    ASSERT_EQ(Nav::InFlight(), 4);

    std::atomic<bool> bDisposed{false};
    std::thread Disposer([&] {
        World->DisposeAsync().get();
        bDisposed = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(bDisposed.load()) << "the world went with its work still queued";
    Hold->Release();
    Disposer.join();
    EXPECT_TRUE(Survey->IsDone());
    for (const auto& Search : Searches) EXPECT_TRUE(Search->IsDone());
    EXPECT_EQ(Nav::InFlight(), 0);
}

// Searches sweep the shut map doors through a copy of the world's open
// doors taken when they were asked for, while the tick opens and shuts the
// world's own.
TEST(FiendSearches, DoorsToggledDuringSearchesAreTheWorldsAlone)
{
    const std::span<const ZorvMapDoors::FPlaced> Leaves = ZorvMapDoors::PlacedLeaves().All();
    ASSERT_FALSE(Leaves.empty());
    const ZorvMapDoors::FPlaced& Door = Leaves.front();
    FFiendHulls Hulls;
    Hulls.Slab(Door.Location.X - 1500.0f, Door.Location.Y - 1500.0f, Door.Location.X + 1500.0f,
               Door.Location.Y + 1500.0f, Door.Location.Z);
    Hulls.Load();
    FQuietLog Quiet;
    std::unique_ptr<UWorld> World = MakeMatchTestWorld();
    ZorvMapDoors::FOpenDoors& Open = World->GetSubsystem<ZorvMapDoors::FOpenDoors>();
    const FVector From{Door.Location.X - 600.0f, Door.Location.Y - 600.0f, Door.Location.Z};
    std::vector<std::shared_ptr<Nav::FPathTask>> Searches;
    for (int32_t Round = 0; Round < 3; ++Round)
        for (int32_t Index = 0; Index < 4; ++Index)
        {
            const FVector To{Door.Location.X + 600.0f * float(Index % 2 * 2 - 1),
                             Door.Location.Y + 600.0f * float(Index / 2 * 2 - 1), Door.Location.Z};
            std::shared_ptr<Nav::FPathTask> Search;
            ASSERT_TRUE(SpinUntil([&] {
                Search = Nav::FindPathAsync(From, To, &Anywhere, Open.Copy());
                if (Search == nullptr) (Round % 2 == 0 ? Open.Add(Door.Key) : Open.Remove(Door.Key));
                return Search != nullptr;
            }));
            Searches.push_back(Search);
            for (int32_t Toggle = 0; Toggle < 50; ++Toggle)
                Toggle % 2 == 0 ? Open.Add(Door.Key) : Open.Remove(Door.Key);
        }
    for (const auto& Search : Searches)
    {
        Search->Join();
        EXPECT_TRUE(Search->Succeeded());
    }
    EXPECT_EQ(Nav::InFlight(), 0);
    World->DisposeAsync().get();
}

// What a task held goes before it is done, whether its work returned, threw
// or never ran.
TEST(FiendSearches, ATaskThatThrowsOrIsStoppedReleasesWhatItHeld)
{
    struct FHeld
    {
        explicit FHeld(std::atomic<int32_t>& InReleased) : Released(&InReleased) {}
        FHeld(FHeld&& Other) noexcept : Released(std::exchange(Other.Released, nullptr)) {}
        FHeld(const FHeld&) = delete;
        ~FHeld()
        {
            if (Released != nullptr) ++*Released;
        }
        std::atomic<int32_t>* Released;
    };
    std::atomic<int32_t> Released{0};
    auto Thrown = FTaskPool::Shared().Start([Held = FHeld(Released)](std::stop_token) -> int {
        throw std::runtime_error("the collision query failed");
    });
    Thrown->Join();
    EXPECT_FALSE(Thrown->Succeeded());
    EXPECT_EQ(Released.load(), 1);

    std::atomic<bool> bRan{false};
    std::shared_ptr<FTaskPool::TTask<int>> Stopped;
    {
        FPoolHold Hold;
        Stopped = FTaskPool::Shared().Start([&bRan, Held = FHeld(Released)](std::stop_token) {
            bRan = true;
            return 1;
        });
        Stopped->RequestStop();
    }
    Stopped->Join();
    EXPECT_FALSE(bRan.load());
    EXPECT_FALSE(Stopped->Succeeded());
    EXPECT_EQ(Released.load(), 2);

    auto Ran = FTaskPool::Shared().Start([Held = FHeld(Released)](std::stop_token) { return 7; });
    Ran->Join();
    ASSERT_TRUE(Ran->Succeeded());
    EXPECT_EQ(*Ran->Result(), 7);
    EXPECT_EQ(Released.load(), 3);
}

} // namespace
} // namespace vorel
