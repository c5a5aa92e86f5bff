// Eight worlds placing weak spots at once, each on its own thread with its
// own table and cone generator: every world finds its own entries and none
// of another's, round after round of worlds that come and go.

#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Weapons/WeakSpots.h"
#include "Physics/HitResult.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"

#include "TestKit/BuildingSupportTestKit.h"
#include "TestKit/WorldTestKit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

namespace vorel::WeakSpotsThreadsTests
{
namespace
{

constexpr int ThreadCount = 8;
constexpr int Rounds = 4;
constexpr int WallsPerWorld = 24;

// One world's round: walls in a row in front of one player, each struck
// twice; returns how many walls ended with a placed spot of this player.
int StrikeRound(int Thread, int Round)
{
    // Every other world places at the hit, the rest search with the cone.
    const bool bNative = (Thread + Round) % 2 == 0;
    auto World = test::MakeWorldForTest({{"WEAKSPOT_NATIVE", bNative ? "1" : "0"}});
    auto* Controller = World->SpawnActor<APlayerController>(GUClassArray::StaticClass<APlayerController>());
    auto* State = World->SpawnActor<APlayerState>(GUClassArray::StaticClass<APlayerState>());
    Controller->PlayerState = State;
    State->Owner = Controller;
    auto* Pawn = World->SpawnActor<APawn>(GUClassArray::StaticClass<APawn>());
    Controller->Possess(Pawn);
    Pawn->SetActorLocation(FVector{0.0f, 0.0f, 0.0f});
    Pawn->ViewRotation = FRotator{};
    std::vector<ABuildingActor*> Walls;
    for (int Index = 0; Index < WallsPerWorld; ++Index)
        Walls.push_back(test::SpawnPiece(*World, test::PiecePath("W", 1, "Solid"), {200.0f, 35.0f, 0.0f}, 90.0f));
    for (int Pass = 0; Pass < 2; ++Pass)
        for (ABuildingActor* Wall : Walls)
        {
            World->TimeSeconds = float(Pass) * 10.0f;
            FHitResult Hit;
            Hit.ImpactPoint = {192.0f, 35.0f, 60.0f};
            Hit.ImpactNormal = {-1.0f, 0.0f, 0.0f};
            ZorvWeakSpots::OnMeleeHit(*World, *State, *Wall, Hit, Pass == 1, std::nullopt);
        }
    int Placed = 0;
    for (ABuildingActor* Wall : Walls)
    {
        const std::optional<ZorvWeakSpots::FEntry> Entry = ZorvWeakSpots::EntryFor(*Wall, *State);
        Placed += Entry && Entry->Placed == bNative && Entry->ExpiresAt == 16.0f;
    }
    // The world holds what its own walls were given, nothing of the others'.
    EXPECT_EQ(ZorvWeakSpots::TrackedObjects(*World), size_t(WallsPerWorld));
    return Placed;
}

TEST(WeakSpotsThreads, WorldsOnManyThreadsKeepTheirOwnSpots)
{
    Log::SetSilenced(true);
    std::latch Start(ThreadCount);
    std::vector<int> Placed(ThreadCount, 0);
    {
        std::vector<std::jthread> Threads;
        for (int Thread = 0; Thread < ThreadCount; ++Thread)
            Threads.emplace_back([&, Thread] {
                Start.arrive_and_wait();
                for (int Round = 0; Round < Rounds; ++Round) Placed[size_t(Thread)] += StrikeRound(Thread, Round);
            });
    }
    Log::SetSilenced(false);
    for (int Thread = 0; Thread < ThreadCount; ++Thread)
        EXPECT_EQ(Placed[size_t(Thread)], Rounds * WallsPerWorld) << "thread " << Thread;
}

} // namespace
} // namespace vorel::WeakSpotsThreadsTests
