// Floor loot: the map's points, the once-a-second sweep around the viewers
// with its one budget, and the pickups it puts on the ground.

#include "TestKit/MatchTestKit.h"
#include "TestKit/WorldTestKit.h"

#include "Core/ClassArray.h"
#include "Core/Level.h"
#include "Game/Building/Map/DynamicFoundations.h"
#include "Game/Building/ZorvDynamicFoundation.h"
#include "Game/Items/ZorvPickup.h"
#include "Game/Loot/FloorLoot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <tuple>

using namespace vorel;
using namespace vorel::test;

namespace
{

using F = ZorvFloorLoot;

TEST(FloorLootPoints, TheMapHasItsPointsInTheirRanges)
{
    const std::span<const float> Points = F::Points();
    ASSERT_EQ(Points.size(), 2895u * 3u) << "the map generator writes FloorLootPoints.bin beside the program";
    std::map<std::tuple<float, float, float>, int> Seen;
    size_t Repeats = 0;
    for (size_t Index = 0; Index < 2895; ++Index)
    {
        const float X = Points[Index * 3];
        const float Y = Points[Index * 3 + 1];
        const float Z = Points[Index * 3 + 2];
        EXPECT_EQ(X, std::round(X));
        EXPECT_EQ(Y, std::round(Y));
        EXPECT_EQ(Z, std::round(Z));
        EXPECT_GE(X, -143568.0f);
        EXPECT_LE(X, 146716.0f);
        EXPECT_GE(Y, -139744.0f);
        EXPECT_LE(Y, 93696.0f);
        EXPECT_GE(Z, -3451.0f);
        EXPECT_LE(Z, 13452.0f);
        Repeats += Seen[{X, Y, Z}]++ > 0;
    }
    EXPECT_EQ(Repeats, 26u);
}

TEST(FloorLootPoints, OnlyTheExactSizeIsRead)
{
    std::vector<uint8_t> Bytes(34740, 0);
    // Point 0 at (1, -2, 0.5), little-endian.
    const float First[3] = {1.0f, -2.0f, 0.5f};
    for (size_t Index = 0; Index < 3; ++Index)
    {
        const uint32_t Bits = std::bit_cast<uint32_t>(First[Index]);
        for (size_t Byte = 0; Byte < 4; ++Byte) Bytes[Index * 4 + Byte] = uint8_t(Bits >> (8 * Byte));
    }
    const std::vector<float> Points = F::ParsePoints(Bytes);
    ASSERT_EQ(Points.size(), 8685u);
    EXPECT_EQ(Points[0], 1.0f);
    EXPECT_EQ(Points[1], -2.0f);
    EXPECT_EQ(Points[2], 0.5f);
    Bytes.pop_back();
    EXPECT_TRUE(F::ParsePoints(Bytes).empty());
    Bytes.resize(34752);
    EXPECT_TRUE(F::ParsePoints(Bytes).empty());
}

class FloorLootSweep : public ::testing::Test
{
protected:
    void Start(const std::vector<FSettingPair>& Settings = {}) { World = MakeMatchTestWorld(Settings); }
    APlayerController* Viewer(const FVector& At)
    {
        APlayerController* Player = AddMatchPlayer(*World, uint32_t(Players++));
        Player->Pawn->SetActorLocation(At);
        return Player;
    }
    // The points (as indices into Points) that got pickups, by where the pickups rest.
    std::multiset<size_t> SpawnedPoints(const std::vector<float>& Points) const
    {
        std::multiset<size_t> Out;
        for (const ULevel* Level : World->Levels)
            for (const AActor* Actor : Level->Actors)
            {
                const auto* Pickup = dynamic_cast<const AZorvPickup*>(Actor);
                if (Pickup == nullptr || Pickup->bActorIsBeingDestroyed) continue;
                for (size_t Index = 0; Index < Points.size() / 3; ++Index)
                    if (Pickup->Location == FVector{Points[Index * 3], Points[Index * 3 + 1], Points[Index * 3 + 2] + 40.0f})
                    {
                        Out.insert(Index);
                        break;
                    }
            }
        return Out;
    }
    // Each point once, however many pickups its roll gave.
    std::set<size_t> PointsWithLoot(const std::vector<float>& Points) const
    {
        const std::multiset<size_t> All = SpawnedPoints(Points);
        return {All.begin(), All.end()};
    }
    // The last map foundation that can hold a point back (disabled, streamed
    // with a level, not a slab), or null when the map has none.
    static const ZorvDynamicFoundations::FFoundation* DisabledFoundation()
    {
        const ZorvDynamicFoundations::FFoundation* Disabled = nullptr;
        for (const auto& Row : ZorvDynamicFoundations::Rows())
            if (!Row.Enabled && Row.Level && !ZorvDynamicFoundations::IsSlab(Row.Name)) Disabled = &Row;
        return Disabled;
    }

    FQuietLog Quiet;
    std::unique_ptr<UWorld> World;
    int Players = 0;
};

TEST_F(FloorLootSweep, SpawnsTheSixLowestOpenPointsInReach)
{
    Start();
    Viewer(FVector{0.0f, 0.0f, 1000.0f});
    const std::vector<float> Points = {
        13000.0f, 0.0f, 1000.0f, // 0: beyond the radius
        100.0f, 0.0f, 1000.0f,   // 1
        200.0f, 0.0f, -1501.0f,  // 2: 2,501 below
        300.0f, 0.0f, 4000.0f,   // 3: 3,000 above
        12000.0f, 0.0f, 1000.0f, // 4: exactly at the radius
        0.0f, 8485.0f, -1500.0f, // 5: 2,500 below, still in
        0.0f, 500.0f, 1000.0f,   // 6
        0.0f, 600.0f, 1000.0f,   // 7
        0.0f, 700.0f, 1000.0f,   // 8: the budget is spent
    };
    F::Sweep(*World, 0.0f, Points);
    EXPECT_EQ(PointsWithLoot(Points), (std::set<size_t>{1, 3, 4, 5, 6, 7}));
    const F::FFloorLootState& State = World->GetSubsystem<F::FFloorLootState>();
    EXPECT_EQ(State.NextSweepAt, 1.0f);
    EXPECT_FALSE(State.Spawned[0]);
    EXPECT_FALSE(State.Spawned[2]);
    EXPECT_FALSE(State.Spawned[8]);

    SCOPED_TRACE("within the second nothing happens; the next sweep takes the rest");
    F::Sweep(*World, 0.9f, Points);
    EXPECT_EQ(PointsWithLoot(Points).size(), 6u);
    F::Sweep(*World, 1.0f, Points);
    EXPECT_EQ(PointsWithLoot(Points), (std::set<size_t>{1, 3, 4, 5, 6, 7, 8}));
}

TEST_F(FloorLootSweep, TheBudgetGoesToViewersInConnectionOrder)
{
    Start();
    Viewer(FVector{0.0f, 0.0f, 0.0f});
    Viewer(FVector{50000.0f, 0.0f, 0.0f});
    std::vector<float> Points;
    for (const float X : {50000.0f, 50100.0f, 50200.0f, 0.0f, 100.0f, 200.0f, 300.0f, 50300.0f})
        Points.insert(Points.end(), {X, 0.0f, 0.0f});
    F::Sweep(*World, 0.0f, Points);
    // The first viewer's four, then the second's two lowest.
    EXPECT_EQ(PointsWithLoot(Points), (std::set<size_t>{0, 1, 3, 4, 5, 6}));
}

TEST_F(FloorLootSweep, ViewersInTheAircraftOrWithoutAPawnSpawnNothing)
{
    Start();
    APlayerController* Flying = Viewer(FVector{0.0f, 0.0f, 0.0f});
    Flying->PlayerState->bInAircraft = true;
    APlayerController* Unpossessed = Viewer(FVector{0.0f, 0.0f, 0.0f});
    Unpossessed->UnPossess();
    const std::vector<float> Points = {0.0f, 0.0f, 0.0f};
    F::Sweep(*World, 0.0f, Points);
    EXPECT_TRUE(PointsWithLoot(Points).empty());
}

TEST_F(FloorLootSweep, SettingsShapeTheSweep)
{
    const std::vector<float> Points = {0.0f, 0.0f, 0.0f, 11000.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    const struct
    {
        std::vector<FSettingPair> Settings;
        std::set<size_t> Expected;
    } Cases[] = {
        {{{"FLOOR_LOOT_PER_SWEEP", "0"}}, {}},
        {{{"FLOOR_LOOT_PER_SWEEP", "-3"}}, {}},
        {{{"FLOOR_LOOT_PER_SWEEP", "2"}}, {0, 1}},
        {{{"FLOOR_LOOT_RADIUS", "-12000"}}, {0, 1, 2}},
        {{{"FLOOR_LOOT_RADIUS", "10000"}}, {0, 2}},
        {{{"FLOOR_LOOT_ENABLED", "0"}}, {}},
        {{{"FLOOR_LOOT_ENABLED", "false"}}, {0, 1, 2}},
        // Two points at one place: two rolls there.
        {{}, {0, 1, 2}},
    };
    for (const auto& Case : Cases)
    {
        Players = 0;
        Start(Case.Settings);
        Viewer(FVector{0.0f, 0.0f, 0.0f});
        F::Sweep(*World, 0.0f, Points);
        const std::multiset<size_t> Spawned = SpawnedPoints(Points);
        // Points 0 and 2 rest in the same place, so their pickups count under 0.
        std::set<size_t> Seen(Spawned.begin(), Spawned.end());
        const F::FFloorLootState& State = World->GetSubsystem<F::FFloorLootState>();
        std::set<size_t> Done;
        for (size_t Index = 0; Index < State.Spawned.size(); ++Index)
            if (State.Spawned[Index]) Done.insert(Index);
        EXPECT_EQ(Done, Case.Expected) << (Case.Settings.empty() ? "defaults" : Case.Settings[0].first + "=" + Case.Settings[0].second);
        if (Case.Settings.empty())
        {
            EXPECT_TRUE(Seen.contains(0) && Seen.contains(1));
        }
        if (Case.Settings.size() == 1 && Case.Settings[0].second == "0" && Case.Settings[0].first == "FLOOR_LOOT_ENABLED")
        {
            EXPECT_EQ(State.NextSweepAt, 0.0f) << "switched off, the clock stays";
        }
    }
}

TEST_F(FloorLootSweep, APointInADisabledFoundationIsRetiredForGood)
{
    Start();
    const ZorvDynamicFoundations::FFoundation* Disabled = DisabledFoundation();
    ASSERT_NE(Disabled, nullptr) << "the map has a disabled foundation";
    // Point 0 is 7,000 from the foundation's centre, point 1 is 7,001 away
    // (on the side away from the map's other foundations).
    const float Side = Disabled->X > 0.0f ? 1.0f : -1.0f;
    const std::vector<float> Points = {Disabled->X + Side * 7000.0f, Disabled->Y, Disabled->Z,
                                       Disabled->X + Side * 7001.0f, Disabled->Y, Disabled->Z};
    Viewer(FVector{Points[0], Points[1], Points[2]});
    F::Sweep(*World, 0.0f, Points);
    EXPECT_EQ(PointsWithLoot(Points), (std::set<size_t>{1}));
    EXPECT_TRUE(World->GetSubsystem<F::FFloorLootState>().Spawned[0]) << "done without loot";
    World->TimeSeconds = 1.0f;
    F::Sweep(*World, 1.0f, Points);
    EXPECT_EQ(PointsWithLoot(Points), (std::set<size_t>{1})) << "a retired point is never looked at again";
}

// Streaming the disabled foundations turned on or off between sweeps counts
// from the next sweep: a point the first sweep could not retire (because
// they streamed) is retired by a later one once they no longer do.
TEST_F(FloorLootSweep, StreamedFoundationsGivenMidMatchCountFromTheNextSweep)
{
    Start();
    const ZorvDynamicFoundations::FFoundation* Disabled = DisabledFoundation();
    ASSERT_NE(Disabled, nullptr) << "the map has a disabled foundation";
    // Both inside the foundation's reach; only point 0 is in the viewer's.
    const std::vector<float> Points = {Disabled->X, Disabled->Y, Disabled->Z,
                                       Disabled->X + 10.0f, Disabled->Y, Disabled->Z};
    Viewer(FVector{Points[0], Points[1], Points[2]});
    World->Options = World->Options.With({{"STREAM_DISABLED_FOUNDATIONS", "1"}, {"FLOOR_LOOT_RADIUS", "5"}});
    F::Sweep(*World, 0.0f, Points);
    EXPECT_EQ(PointsWithLoot(Points), (std::set<size_t>{0})) << "streamed: nothing held back";
    EXPECT_FALSE(World->GetSubsystem<F::FFloorLootState>().Spawned[1]);
    World->Options = World->Options.With({{"STREAM_DISABLED_FOUNDATIONS", std::nullopt}});
    World->TimeSeconds = 1.0f;
    F::Sweep(*World, 1.0f, Points);
    EXPECT_TRUE(World->GetSubsystem<F::FFloorLootState>().Spawned[1]) << "retired without loot";
    EXPECT_EQ(PointsWithLoot(Points), (std::set<size_t>{0}));
}

TEST_F(FloorLootSweep, AWorldWithoutADriverOnlyAdvancesItsClock)
{
    auto Quiet = MakeWorldForTest();
    const std::vector<float> Points = {0.0f, 0.0f, 0.0f};
    F::Sweep(*Quiet, 5.0f, Points);
    EXPECT_EQ(Quiet->GetSubsystem<F::FFloorLootState>().NextSweepAt, 6.0f);
}

TEST_F(FloorLootSweep, SpawnAtLiftsThePickupAndReplicatesIt)
{
    Start();
    F::SpawnAt(*World, "/Game/Orvane/Items/Ammo/AmmoDataShells.AmmoDataShells", 12, 10.0f, 20.0f, 100.0f);
    const AZorvPickup* Found = nullptr;
    for (const ULevel* Level : World->Levels)
        for (const AActor* Actor : Level->Actors)
            if (const auto* Pickup = dynamic_cast<const AZorvPickup*>(Actor)) Found = Pickup;
    ASSERT_NE(Found, nullptr);
    EXPECT_EQ(Found->Location, (FVector{10.0f, 20.0f, 140.0f}));
    EXPECT_EQ(Found->FinalTossRestLocation, Found->Location);
    EXPECT_FALSE(Found->LootInitialPosition.has_value());
    EXPECT_TRUE(Found->bReplicates);
    EXPECT_EQ(Found->RemoteRole, ENetRole::SimulatedProxy);
    ASSERT_TRUE(Found->PrimaryPickupItemEntry);
    EXPECT_EQ(Found->PrimaryPickupItemEntry->Count, 12);
    EXPECT_EQ(Found->PrimaryPickupItemEntry->ItemDefinition->Name.ToString(), "AmmoDataShells");
    EXPECT_TRUE(World->NetDriver->GetNetworkObjects().Contains(Found));
}

} // namespace
