// A scripted client joined over loopback UDP watches a wood wall build in,
// open as a door, and a doorbell ring until it breaks and mends.

#include "../../Channels/Actor/WatchedActors.h"
#include "TestKit/UdpJoinTestKit.h"

#include "Channels/Actor/ActorChannel.h"
#include "Core/ClassArray.h"
#include "Game/Building/BuildingWall.h"
#include "Game/Building/ZorvDoorbell.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Replication/NativeRepLayouts.h"
#include "Replication/PropertyBlock.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace
{

constexpr std::string_view WoodWall = "/Game/Building/ActorBlueprints/Player/Wood/L1/PBWA_W1_Solid.PBWA_W1_Solid_C";

class BuildingOverUdp : public FUdpJoinTest
{
protected:
    void SetUp() override { Listen({{"NET_CONNECTION_TIMEOUT", "60"}}); }

    // Ticks the world, runs the ramp of the wall (structural support's
    // building tick does this once it is part of the server) and reads what
    // arrived, noting the time of every property value.
    void Step(float Delta)
    {
        TickTalking(*Client, 1, Delta, [this] {
            if (Wall != nullptr) Wall->TickConstruction(World->TimeSeconds);
        });
        Watched.Collect(*Connection, *Client, World->TimeSeconds);
    }

    const std::vector<FWatchedActors::FSeen>& Seen(const AActor* Actor, const std::string& Name)
    {
        return Watched.Seen(Actor, Name);
    }

    template <typename FDone>
    bool StepUntil(float Delta, int MaxSteps, FDone&& Done)
    {
        for (int Round = 0; Round < MaxSteps; ++Round)
        {
            Step(Delta);
            if (Done()) return true;
        }
        return false;
    }

    std::unique_ptr<FScriptedClient> Client;
    UNetConnection* Connection = nullptr;
    ABuildingWall* Wall = nullptr;
    FWatchedActors Watched;
};

TEST_F(BuildingOverUdp, AWallBuildsInOpensAsADoorAndADoorbellBreaksAndMends)
{
    Client = std::make_unique<FScriptedClient>(World->NetDriver->GetLocalAddr());
    Connection = JoinOverUdp(*Client, "Foo?Name=Builder", "Builder");
    ASSERT_NE(Connection, nullptr);
    Connection->PlayerController->bClientPawnLoaded = true;
    APawn* Pawn = Connection->PlayerController->Pawn.Get();
    ASSERT_NE(Pawn, nullptr);
    Watched.Consumed = Client->ChannelBunches.size();

    // A wood wall and a doorbell by the pawn, placed as the build handler
    // places a piece.
    UClass* WallClass = ABuildingActor::ClassForPath(WoodWall);
    Wall = World->SpawnActor<ABuildingWall>(WallClass);
    ASSERT_NE(Wall, nullptr);
    Wall->SetActorLocation(FVector{Pawn->Location.X + 300.0f, Pawn->Location.Y, Pawn->Location.Z});
    Wall->InitializeFromClass(*WallClass);
    const float Began = World->TimeSeconds;
    Wall->BeginConstruction(Began);
    Wall->SetReplicates(true);
    auto* Doorbell = World->SpawnActor<AZorvDoorbell>(GUClassArray::StaticClass<AZorvDoorbell>());
    Doorbell->SetActorLocation(FVector{Pawn->Location.X, Pawn->Location.Y + 200.0f, Pawn->Location.Z});
    Doorbell->SetReplicates(true);
    Watched.Watch(*Wall);
    Watched.Watch(*Doorbell);

    // The build-in ramp as the client sees it: 90 up to 150 over 4 s.
    ASSERT_TRUE(StepUntil(0.01f, 700, [&] {
        const auto& Health = Seen(Wall, "MinimalReplicationProxy.Health");
        return !Health.empty() && Health.back().Value.Int == 150;
    })) << "the wall's ramp never reached the client";
    EXPECT_EQ(Client->Unreadable, 0);
    ASSERT_FALSE(Seen(Wall, "MinimalReplicationProxy.MaxHealth").empty());
    EXPECT_EQ(Seen(Wall, "MinimalReplicationProxy.MaxHealth").front().Value.Int, 150);
    ASSERT_FALSE(Seen(Wall, "MinimalReplicationProxy.BuildTime").empty());
    EXPECT_EQ(Seen(Wall, "MinimalReplicationProxy.BuildTime").front().Value.Int,
              FPropertyBlock::QuantizeBuildingAttribute(4.0f));
    std::vector<int64_t> Ramp;
    for (const FWatchedActors::FSeen& Health : Seen(Wall, "MinimalReplicationProxy.Health")) Ramp.push_back(Health.Value.Int);
    // The wall's channel opens once the client's join has been acknowledged,
    // which on a loaded machine can be a few ticks into the ramp: the first
    // value seen is the ramp's at or before the moment it arrived.
    const FWatchedActors::FSeen& First = Seen(Wall, "MinimalReplicationProxy.Health").front();
    EXPECT_GE(Ramp.front(), 90);
    EXPECT_LE(float(Ramp.front()), 90.0f + 15.0f * (First.Time - Began) + 1.0f) << "first seen at " << First.Time - Began;
    EXPECT_TRUE(std::is_sorted(Ramp.begin(), Ramp.end()));
    EXPECT_GE(Ramp.size(), 5u) << "one publish every half second";

    // The door: open with its swing, collision off for 0.4 s.
    const float Opened = World->TimeSeconds;
    const ABuildingWall::FToggleResult Toggled =
        Wall->ToggleDoor(Wall->Name.ToString(), Pawn->Location, World.get(), Opened, 90.0f);
    ASSERT_TRUE(Toggled.bToggled && Toggled.bOpen);
    ASSERT_TRUE(StepUntil(0.01f, 200, [&] {
        const auto& Collision = Seen(Wall, "bDoorCollisionDisabled");
        return !Collision.empty() && Collision.back().Value.Int == 0 && Collision.size() >= 2;
    })) << "the collision window never closed on the client";
    ASSERT_FALSE(Seen(Wall, "bDoorOpen").empty());
    EXPECT_EQ(Seen(Wall, "bDoorOpen").back().Value.Int, 1);
    ASSERT_FALSE(Seen(Wall, "DoorDesiredRotOffset").empty());
    EXPECT_NEAR(Seen(Wall, "DoorDesiredRotOffset").back().Value.Rotator.Yaw, 90.0f, 0.01f);
    const auto& Collision = Seen(Wall, "bDoorCollisionDisabled");
    const FWatchedActors::FSeen& Off = Collision[Collision.size() - 2];
    EXPECT_EQ(Off.Value.Int, 1);
    EXPECT_NEAR(Collision.back().Time - Opened, 0.4f, 0.15f);

    // The doorbell: eight quick rings break it for 20 s.
    for (int Ring = 0; Ring < 8; ++Ring)
    {
        EXPECT_TRUE(Doorbell->Ring(*World, World->TimeSeconds));
        Step(0.01f);
    }
    const float Broken = World->TimeSeconds;
    ASSERT_TRUE(StepUntil(0.01f, 100, [&] {
        const auto& Rung = Seen(Doorbell, "DoorbellRungNum");
        return !Rung.empty() && Rung.back().Value.Int == 8;
    }));
    ASSERT_FALSE(Seen(Doorbell, "CanInteract").empty());
    EXPECT_EQ(Seen(Doorbell, "CanInteract").back().Value.Int, 0);
    ASSERT_TRUE(StepUntil(0.05f, 500, [&] { return Seen(Doorbell, "CanInteract").back().Value.Int == 1; }))
        << "the doorbell never mended on the client";
    EXPECT_NEAR(Seen(Doorbell, "CanInteract").back().Time - Broken, 20.0f, 0.2f);
    EXPECT_EQ(Seen(Doorbell, "DoorbellRungNum").back().Value.Int, 0);
    EXPECT_EQ(Client->Unreadable, 0);
}

} // namespace
