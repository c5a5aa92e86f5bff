// The map's vehicle spawners: the seeded choice of each class's share, the
// sweeps that wake spawners near players within a shared budget, the warmup
// island's row, and where a spawned vehicle is set down.

#include "VehicleTestWorld.h"

#include "Channels/Actor/ActorChannel.h"
#include "Core/Log.h"
#include "Game/Building/Map/DynamicFoundations.h"
#include "GameModes/WarmupStarts.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace vorel::test
{
namespace
{

using Spawns = ZorvVehicleSpawns;

std::array<int32_t, Spawns::ClassCount> ActivePerClass(const std::vector<bool>& Done)
{
    std::array<int32_t, Spawns::ClassCount> Active{};
    for (size_t J = 0; J < Done.size(); ++J)
        if (!Done[J]) ++Active[Spawns::Spawners()[J].Class];
    return Active;
}

class VehicleSpawns : public FVehicleWorld
{
};

TEST_F(VehicleSpawns, TheTableHasItsClassesAndItsFirstHoverboard)
{
    std::array<int32_t, Spawns::ClassCount> PerClass{};
    for (const Spawns::FSpawner& Spawner : Spawns::Spawners())
    {
        ++PerClass.at(Spawner.Class);
        EXPECT_GE(Spawner.Yaw, -180.0f);
        EXPECT_LE(Spawner.Yaw, 180.0f);
    }
    EXPECT_EQ(Spawns::Spawners().size(), 325u);
    EXPECT_EQ(PerClass, (std::array<int32_t, Spawns::ClassCount>{102, 56, 53, 17, 47, 18, 32}));
    const Spawns::FSpawner& First = Spawns::Spawners().front();
    EXPECT_EQ(First.Class, 0);
    EXPECT_EQ((FVector{First.X, First.Y, First.Z}), (FVector{-69792.0f, -7952.0f, 1324.0f}));
    EXPECT_EQ(First.Yaw, 90.0f);
}

TEST_F(VehicleSpawns, EachClassKeepsItsShareRoundedHalfToEven)
{
    const struct
    {
        size_t Count;
        float Share;
        int32_t Keep;
    } Cases[] = {{4, 12.5f, 0}, {12, 12.5f, 2}, {102, 50.0f, 51}, {56, 20.0f, 11}, {17, 20.0f, 3}, {18, 20.0f, 4},
                 {0, 50.0f, 0}, {325, 100.0f, 325}};
    for (const auto& Case : Cases)
        EXPECT_EQ(Spawns::KeepCount(Case.Count, Case.Share), Case.Keep) << Case.Count << " at " << Case.Share;

    Start();
    FLogCapture Log;
    const std::vector<bool> Default = Spawns::ChooseActiveSpawners(*World);
    EXPECT_EQ(ActivePerClass(Default), (std::array<int32_t, Spawns::ClassCount>{51, 11, 11, 3, 9, 4, 6}));
    EXPECT_TRUE(Log.Contains("ZorvVehicleSpawns: JackalVehicle_Orvane_C 51/102 spawners active (50%)"));
    EXPECT_TRUE(Log.Contains("ZorvVehicleSpawns: GolfCartVehicleSK_C 3/17 spawners active (20%)"));
    EXPECT_EQ(&Spawns::ChooseActiveSpawners(*World), &Spawns::ChooseActiveSpawners(*World)) << "chosen once";

    // One seed, one choice; another seed, another.
    Start();
    EXPECT_EQ(Spawns::ChooseActiveSpawners(*World), Default);
    Start({{"VEHICLE_SEED", "7"}});
    EXPECT_NE(Spawns::ChooseActiveSpawners(*World), Default);
    Start({{"VEHICLE_SEED", "seven"}});
    EXPECT_EQ(Spawns::ChooseActiveSpawners(*World), Default) << "no integer: the default seed";

    const struct
    {
        const char* Override;
        int32_t Active;
    } Overrides[] = {{"100", 325}, {"0", 0}, {"150", 325}, {"-5", 0}};
    for (const auto& Case : Overrides)
    {
        Start({{"VEHICLE_PERCENT_OVERRIDE", Case.Override}});
        const std::vector<bool>& Done = Spawns::ChooseActiveSpawners(*World);
        EXPECT_EQ(int32_t(std::count(Done.begin(), Done.end(), false)), Case.Active) << Case.Override;
    }
}

TEST_F(VehicleSpawns, ASweepSpendsOneBudgetOverEveryPlayerAndSkipsDisabledFoundations)
{
    Start({{"VEHICLE_PERCENT_OVERRIDE", "100"}, {"SPAWN_AT_WARMUP", "0"}, {"VEHICLE_RADIUS", "1000000"},
           {"VEHICLE_MAX_HEIGHT", "1000000"}});
    for (uint32_t Player = 1; Player <= 5; ++Player)
        AddPlayer(Player, FVector{float(Player) * 1000.0f, 0.0f, 500.0f});
    std::vector<size_t> Skipped;
    for (size_t J = 0; J < Spawns::Spawners().size(); ++J)
        if (const Spawns::FSpawner& S = Spawns::Spawners()[J];
            ZorvDynamicFoundations::InDisabledFoundation(*World, S.X, S.Y, S.Z))
            Skipped.push_back(J);
    ASSERT_FALSE(Skipped.empty()) << "a spawner stands in a disabled foundation";

    // Every spawner is in reach of every player: the first player's first
    // spawners take the whole budget, and the next second the next ones.
    Spawns::Tick(*World, 0.0f);
    EXPECT_EQ(Vehicles().size(), 3u);
    Spawns::Tick(*World, 0.5f);
    EXPECT_EQ(Vehicles().size(), 3u) << "once a second";
    Spawns::Tick(*World, 1.0f);
    const std::vector<AZorvOrvaneVehicle*> Spawned = Vehicles();
    ASSERT_EQ(Spawned.size(), 6u);
    std::vector<size_t> Taken;
    for (size_t J = 0; Taken.size() < 6; ++J)
        if (std::find(Skipped.begin(), Skipped.end(), J) == Skipped.end()) Taken.push_back(J);
    for (size_t Index = 0; Index < 6; ++Index)
    {
        const Spawns::FSpawner& S = Spawns::Spawners()[Taken[Index]];
        EXPECT_EQ(Spawned[Index]->Location.X, S.X) << Index;
        EXPECT_EQ(Spawned[Index]->Location.Y, S.Y) << Index;
        EXPECT_EQ(Spawned[Index]->Rotation.Yaw, S.Yaw) << Index;
        EXPECT_EQ(AZorvOrvaneVehicle::VehicleClassPath(*Spawned[Index]), VehicleClassPath(S.Class));
        EXPECT_TRUE(Spawned[Index]->bReplicates);
        EXPECT_EQ(Spawned[Index]->RemoteRole, ENetRole::SimulatedProxy);
    }
    const std::vector<bool>& Done = *World->GetSubsystem<Spawns::FVehicleSpawnState>().Spawned;
    EXPECT_TRUE(Done[Skipped.front()]) << "a disabled foundation's spawner is done without a vehicle";
}

TEST_F(VehicleSpawns, ASpawnerFarBelowAPlayerSleepsAndOneAboveWakes)
{
    const Spawns::FSpawner& First = Spawns::Spawners().front();
    const struct
    {
        float PlayerAbove;
        size_t Vehicles;
    } Cases[] = {{3000.0f, 0}, {-3000.0f, 1}, {2400.0f, 1}};
    for (const auto& Case : Cases)
    {
        Start({{"VEHICLE_PERCENT_OVERRIDE", "100"}, {"SPAWN_AT_WARMUP", "0"}, {"VEHICLE_RADIUS", "10"}});
        AddPlayer(1, FVector{First.X, First.Y, First.Z + Case.PlayerAbove});
        Spawns::Tick(*World, 0.0f);
        EXPECT_EQ(Vehicles().size(), Case.Vehicles) << Case.PlayerAbove;
    }
}

TEST_F(VehicleSpawns, NoBudgetSpawnsNothingButTheWarmupRowStands)
{
    for (const char* Budget : {"0", "-2"})
    {
        Start({{"VEHICLE_PERCENT_OVERRIDE", "100"}, {"VEHICLES_PER_SWEEP", Budget}, {"VEHICLE_RADIUS", "1000000"}});
        AddPlayer(1, FVector{0.0f, 0.0f, 500.0f});
        FLogCapture Log;
        Spawns::Tick(*World, 0.0f);
        Spawns::Tick(*World, 1.0f);
        const std::vector<AZorvOrvaneVehicle*> Row = Vehicles();
        ASSERT_EQ(Row.size(), Spawns::ClassCount) << Budget << ": the row, once, and nothing else";
        const FVector Anchor = ZorvWarmupStarts::Anchor();
        for (size_t Class = 0; Class < Row.size(); ++Class)
        {
            EXPECT_EQ(AZorvOrvaneVehicle::VehicleClassPath(*Row[Class]), VehicleClassPath(Class));
            EXPECT_EQ(Row[Class]->Location.X, Anchor.X + 2000.0f);
            EXPECT_EQ(Row[Class]->Location.Y, Anchor.Y + (float(Class) - 3.0f) * 700.0f);
        }
        EXPECT_EQ(Row[3]->Location.Y, Anchor.Y) << "the middle one stands at the anchor's y";
        EXPECT_TRUE(Log.Contains("ZorvVehicleSpawns: SPAWN_AT_WARMUP - placing one of each of the 7 vehicle types"));
    }
    Start({{"VEHICLES_ENABLED", "0"}});
    Spawns::Tick(*World, 0.0f);
    EXPECT_TRUE(Vehicles().empty()) << "no spawner works, the row included";
}

TEST_F(VehicleSpawns, AMapVehicleRestsOnTheGroundOrAboveItsSpawnerOverACliff)
{
    Start();
    // Flat ground of the test map (a town's base at 1920), and nothing at
    // all far off the map.
    const FVector Land{36256.0f, -25600.0f, 0.0f};
    const std::optional<float> Ground = UActorChannel::GroundUnder(FVector{Land.X, Land.Y, 2500.0f}, 2500.0f);
    ASSERT_TRUE(Ground.has_value());
    EXPECT_NEAR(*Ground, 1920.0f, 1.0f);
    const float SpawnerZ = 2400.0f;
    FLogCapture Log;
    Spawns::SpawnClass(*World, VehicleClassPath(Quad), Land.X, Land.Y, SpawnerZ, 45.0f);
    Spawns::SpawnClass(*World, VehicleClassPath(Ball), 900000.0f, 900000.0f, 1200.0f, -30.0f);
    const std::vector<AZorvOrvaneVehicle*> Made = Vehicles();
    ASSERT_EQ(Made.size(), 2u);
    EXPECT_NEAR(Made[0]->Location.Z, *Ground + 30.0f, 2.0f);
    EXPECT_EQ(Made[0]->Rotation, (FRotator{0.0f, 45.0f, 0.0f}));
    EXPECT_EQ(Made[1]->Location, (FVector{900000.0f, 900000.0f, 1250.0f}));
    EXPECT_EQ(Made[1]->Role, ENetRole::Authority);
    EXPECT_TRUE(Log.Contains("ZorvVehicleSpawns: spawned AntelopeVehicle_C at (36256, -25600, 2400) yaw 45"))
        << Log.Text();
    // The floor spawner's vehicle stands exactly where it is put.
    AZorvOrvaneVehicle* Placed = Vehicle(GolfCart, FVector{1.0f, 2.0f, 3.0f}, 10.0f);
    EXPECT_EQ(Placed->Location, (FVector{1.0f, 2.0f, 3.0f}));
}

} // namespace
} // namespace vorel::test
