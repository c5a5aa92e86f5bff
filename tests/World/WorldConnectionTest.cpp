#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "GameModes/GameModeBase.h"
#include "Net/Channels/Channel.h"
#include "Net/IpConnection.h"
#include "Net/IpNetDriver.h"
#include "World/PlayerController.h"

#include "TestKit/WorldTestKit.h"

#include <gtest/gtest.h>

using namespace vorel;
using namespace vorel::test;

namespace
{

class AConnectionTestGameMode : public AGameModeBase
{
    VOREL_CLASS(AConnectionTestGameMode)
    void Logout(UObject& PlayerController, const UNetConnection*) override { LoggedOut.push_back(&PlayerController); }
    std::vector<UObject*> LoggedOut;
};

class UConnectionTestInstance : public UGameInstance
{
public:
    AGameModeBase* CreateGameModeForURL(const FUrl&, UWorld& World) override
    {
        return World.SpawnActor<AGameModeBase>(GUClassArray::StaticClass<AConnectionTestGameMode>());
    }
};

// A channel that only carries a name for the accept question.
class UConnectionTestChannel final : public UChannel
{
public:
    void ReceivedBunch(FInBunch&) override {}
};

class WorldConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        World = MakeWorldForTest();
        World->SetGameInstance(std::make_unique<UConnectionTestInstance>());
        ASSERT_TRUE(World->SetGameMode(FUrl{}));
        World->InitializeActorsForPlay(LoopbackUrlForTest(), true);
        ASSERT_TRUE(World->Listen());
        Mode = static_cast<AConnectionTestGameMode*>(World->GameMode);
    }
    void TearDown() override { World->DisposeAsync().get(); }

    UNetConnection& AddClient()
    {
        auto Connection = std::make_unique<UIpConnection>();
        Connection->InitBase(*World->NetDriver, nullptr, World->URL, EConnectionState::Open, 1024, 28);
        Connection->RemoteAddr = FIpEndpoint::V4(127, 0, 0, 9, 7000);
        return *World->NetDriver->AddClientConnection(std::move(Connection));
    }

    std::unique_ptr<UWorld> World;
    AConnectionTestGameMode* Mode = nullptr;
};

TEST_F(WorldConnectionTest, CleanUpLogsTheLiveControllerOutThroughTheGameMode)
{
    UNetConnection& Connection = AddClient();
    auto* Controller = World->SpawnActor<APlayerController>(GUClassArray::StaticClass<APlayerController>());
    Connection.PlayerController = Controller;
    Controller->NetConnection = &Connection;
    Log::SetSilenced(true);
    Connection.CleanUp();
    Log::SetSilenced(false);
    EXPECT_EQ(Mode->LoggedOut, std::vector<UObject*>{Controller});
    EXPECT_FALSE(Connection.PlayerController.IsValid());
}

TEST_F(WorldConnectionTest, ADestroyedControllerIsNotLoggedOutThroughADanglingPointer)
{
    UNetConnection& Connection = AddClient();
    auto* Controller = World->SpawnActor<APlayerController>(GUClassArray::StaticClass<APlayerController>());
    Connection.PlayerController = Controller;
    Controller->Destroy();
    World->Tick(0.01f); // the controller's memory goes here
    FLogCapture Capture;
    Connection.CleanUp();
    EXPECT_TRUE(Mode->LoggedOut.empty());
    EXPECT_TRUE(Capture.Contains("left before joining (no PlayerController)"));
}

TEST_F(WorldConnectionTest, OnlyControlAndVoiceChannelsMayBeOpenedByAClient)
{
    UNetConnection& Connection = AddClient();
    struct FCase
    {
        FName Name;
        bool bAccepted;
    };
    const FCase Cases[] = {{FName(EName::Control), true}, {FName(EName::Voice), true}, {FName(EName::Actor), false}};
    for (const FCase& Case : Cases)
    {
        UConnectionTestChannel Channel;
        Channel.Connection = &Connection;
        Channel.ChName = Case.Name;
        EXPECT_EQ(World->NotifyAcceptingChannel(Channel), Case.bAccepted) << Case.Name.ToString();
    }
    UConnectionTestChannel Unknown;
    Unknown.Connection = &Connection;
    Unknown.ChName = FName("Mystery");
    EXPECT_THROW(World->NotifyAcceptingChannel(Unknown), std::out_of_range);
    UConnectionTestChannel Detached;
    EXPECT_THROW(World->NotifyAcceptingChannel(Detached), std::invalid_argument);
}

} // namespace
