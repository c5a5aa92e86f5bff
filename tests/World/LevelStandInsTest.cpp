#include "Core/ClassArray.h"
#include "Net/IpNetDriver.h"
#include "Net/IpConnection.h"
#include "World/LevelStandIns.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"

#include "TestKit/WorldTestKit.h"

#include <gtest/gtest.h>

using namespace vorel;
using namespace vorel::test;

namespace
{

class LevelStandInsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        World = MakeWorldForTest();
        World->InitializeActorsForPlay(LoopbackUrlForTest(), true);
        ASSERT_TRUE(World->Listen());
        Viewer = World->SpawnActor<APlayerController>(GUClassArray::StaticClass<APlayerController>());
    }
    void TearDown() override { World->DisposeAsync().get(); }

    UNetConnection& AddClient(uint8_t LastOctet)
    {
        auto Connection = std::make_unique<UIpConnection>();
        Connection->InitBase(*World->NetDriver, nullptr, FUrl{}, EConnectionState::Open, 1024, 28);
        Connection->RemoteAddr = FIpEndpoint::V4(127, 0, 0, LastOctet, 7000);
        return *World->NetDriver->AddClientConnection(std::move(Connection));
    }

    std::unique_ptr<UWorld> World;
    APlayerController* Viewer = nullptr;
};

TEST_F(LevelStandInsTest, NoClientNoLevel)
{
    EXPECT_FALSE(LevelStandIns::ClientHasLevel(*World, Viewer, "/Game/Maps/Sub/Level_A.Level_A"));
    EXPECT_EQ(LevelStandIns::LoadedPath(*World->NetDriver, "/Game/Maps/Sub/Level_A", "Sign_3"), std::nullopt);
}

TEST_F(LevelStandInsTest, TheViewersConnectionAnswersByPackage)
{
    UNetConnection& Other = AddClient(2);
    UNetConnection& Own = AddClient(3);
    Own.PlayerController = Viewer;
    Other.VisibleLevelNames.insert("/Game/Maps/Sub/Level_B");
    Own.VisibleLevelNames.insert("/game/maps/sub/level_a");

    EXPECT_TRUE(LevelStandIns::ClientHasLevel(*World, Viewer, "/Game/Maps/Sub/Level_A.Level_A"));
    EXPECT_FALSE(LevelStandIns::ClientHasLevel(*World, Viewer, "/Game/Maps/Sub/Level_B.Level_B"));
    EXPECT_FALSE(LevelStandIns::ClientHasLevel(*World, Viewer, "/Game/Maps/Sub/Level_A"));  // no "."
    EXPECT_FALSE(LevelStandIns::ClientHasLevel(*World, Viewer, ".Level_A"));
    EXPECT_FALSE(LevelStandIns::ClientHasLevel(*World, Viewer, std::nullopt));
    APawn* Pawn = World->SpawnActor<APawn>(GUClassArray::StaticClass<APawn>());
    EXPECT_FALSE(LevelStandIns::ClientHasLevel(*World, Pawn, "/Game/Maps/Sub/Level_A.Level_A"));
}

TEST_F(LevelStandInsTest, LoadedPathFromTheFirstClientThatKnowsTheLevel)
{
    UNetConnection& Unaware = AddClient(2);
    UNetConnection& Instanced = AddClient(3);
    UNetConnection& Visible = AddClient(4);
    (void)Unaware;
    Instanced.LatestLevelInstanceByFile["/Game/Maps/Sub/Level_A"] = "Level_A_Inst_7";
    Visible.VisibleLevelNames.insert("/Game/Maps/Sub/Level_A");
    EXPECT_EQ(LevelStandIns::LoadedPath(*World->NetDriver, "/Game/Maps/Sub/Level_A", "Sign_3"),
              "Level_A_Inst_7.Level_A:PersistentLevel.Sign_3");
    Instanced.LatestLevelInstanceByFile.clear();
    EXPECT_EQ(LevelStandIns::LoadedPath(*World->NetDriver, "/Game/Maps/Sub/Level_A", "Sign_3"),
              "/Game/Maps/Sub/Level_A.Level_A:PersistentLevel.Sign_3");
}

} // namespace
