#include "TestKit/UdpJoinTestKit.h"

#include "Core/Log.h"
#include "Game/Items/ZorvInventory.h"
#include "GameModes/GameModeBase.h"
#include "GameModes/GameState.h"
#include "Net/IpConnection.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "World/MatchWorld.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/ZorvBroadcastRemoteClientInfo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fmt/format.h>
#include <thread>

using namespace vorel;
using namespace vorel::test;

// A listening match world and a scripted client speaking to it over
// loopback UDP, ticked together.
class PlayerJoinOverUdp : public FUdpJoinTest
{
protected:
    // Default timeouts while joining: a short one would race a slow
    // (sanitized, loaded) machine; the timeout test shortens it later.
    void SetUp() override { Listen(); }
};

TEST_F(PlayerJoinOverUdp, HelloChallengeLoginWelcomeJoinMakeThePlayer)
{
    FScriptedClient Client(World->NetDriver->GetLocalAddr());
    UNetConnection* Connection = JoinOverUdp(Client, "Foo?Name=Bob?SplitscreenCount=4#P2", "Bob");
    ASSERT_NE(Connection, nullptr);
    EXPECT_EQ(Client.Welcomes.front().Map, World->URL.Map);
    // The client's map is never used and it cannot set the split-screen count.
    EXPECT_EQ(Connection->RequestURL, World->URL.Map + "?Name=Bob?SplitscreenCount=1#P2");
    EXPECT_EQ(Connection->ClientLoginState, LoginStateWelcomed);

    APlayerController* Controller = Connection->PlayerController.Get();
    EXPECT_EQ(Controller->NetConnection, Connection);
    EXPECT_EQ(Controller->RemoteRole, ENetRole::AutonomousProxy);
    ASSERT_TRUE(Controller->PlayerState.IsValid());
    EXPECT_EQ(Controller->PlayerState->PlayerNamePrivate, "Bob");
    EXPECT_TRUE(Controller->Pawn.IsValid());
    EXPECT_EQ(Client.Unreadable, 0);

    // A second Join changes nothing. The client keeps talking, as a real one
    // does, so that a slow tree (sanitizers) never looks silent.
    Client.SendJoin();
    TickTalking(Client, 20);
    EXPECT_EQ(Connection->PlayerController.Get(), Controller);
    EXPECT_EQ(World->GameMode->NumJoined, 1);
}

TEST_F(PlayerJoinOverUdp, UniqueIdsOfTypesNewToTheProcessAreWelcomedAndAddNoNames)
{
    // The text form every client writes (type hash 31, the type name as text),
    // with types this process has never named.
    const std::pair<const char*, const char*> Ids[] = {{"ZqServiceNeverSeen", "0123456789abcdef"},
                                                       {"ZqAnother_7", "Account-7"}};
    for (const auto& [Type, Contents] : Ids)
    {
        FScriptedClient Client(World->NetDriver->GetLocalAddr());
        UNetConnection* Connection = JoinOverUdp(Client, "?Name=Visitor", "Visitor", FScriptedClient::FLoginId{Type, Contents});
        ASSERT_NE(Connection, nullptr) << Type;
        EXPECT_EQ(Client.Welcomes.size(), 1u) << Type;
        EXPECT_EQ(Connection->PlayerId.ToDebugString(), std::string(Type) + ":" + Contents);
        EXPECT_EQ(Connection->PlayerController->PlayerState->UniqueId, Connection->PlayerId);
        EXPECT_FALSE(FNameHelper::FindExistingDetectNumber(Type)) << "the type is held as text, not as a name";
    }
}

TEST_F(PlayerJoinOverUdp, ATimedOutPlayerLeavesNothingBehind)
{
    FScriptedClient Client(World->NetDriver->GetLocalAddr());
    UNetConnection* Connection = JoinOverUdp(Client, "?Name=Gone", "Bob");
    ASSERT_NE(Connection, nullptr);
    APlayerController* Controller = Connection->PlayerController.Get();
    const std::vector<TWeakObjectPtr<AActor>> Owned{
        Controller, Controller->Pawn.Get(), Controller->PlayerState.Get(), Controller->WorldInventory.Get(),
        Controller->BroadcastRemoteClientInfo.Get()};
    for (const TWeakObjectPtr<AActor>& Actor : Owned) ASSERT_TRUE(Actor.IsValid());
    ASSERT_EQ(World->GameMode->GameState->GameMemberInfoArray.Items.size(), 1u);

    // Silence from the client for longer than NET_CONNECTION_TIMEOUT: the
    // connection's tick closes it, the next dispatch cleans it up.
    World->Options = RErederIzuravi({{"NET_CONNECTION_TIMEOUT", "0.4"}});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    World->Tick(0.01f);
    World->Tick(0.01f);
    World->Tick(0.01f);
    for (const TWeakObjectPtr<AActor>& Actor : Owned) EXPECT_FALSE(Actor.IsValid());
    EXPECT_TRUE(World->GameMode->GameState->GameMemberInfoArray.Items.empty());
    EXPECT_TRUE(World->NetDriver->GetClientConnections().empty());
}

namespace
{

// The benchmark's kind of connection: no socket, every packet counted. It
// has no control channel, so the welcome is not sent on it.
class UJoinTestConnection final : public UIpConnection
{
public:
    void LowLevelSend(std::span<const uint8_t>, int64_t CountBits, FOutPacketTraits&) override
    {
        if (CountBits > 0) ++PacketsSent;
    }
    int PacketsSent = 0;
};

UNetConnection& AddSyntheticConnection(UWorld& World, uint32_t Index)
{
    auto Connection = std::make_unique<UJoinTestConnection>();
    Connection->InitSequence(100, 200);
    Connection->InitBase(*World.NetDriver, nullptr, World.URL, EConnectionState::Open, 1024, 28);
    Connection->RemoteAddr = FIpEndpoint::V4(10, 0, static_cast<uint8_t>(Index >> 8), static_cast<uint8_t>(Index), 40000);
    Connection->InitSendBuffer();
    Connection->ClientLoginState = LoginStateLoggingIn;
    Connection->ExpectedClientLoginMsgType = 0;
    return *World.NetDriver->AddClientConnection(std::move(Connection));
}

std::unique_ptr<UWorld> MakeSyntheticWorld()
{
    auto World = std::make_unique<UWorld>();
    EXPECT_TRUE(StartMatchWorld(*World, RErederIzuravi{}, LoopbackUrlForTest(), true));
    return World;
}

} // namespace

TEST(SyntheticJoin, HundredPlayersJoinOneWorldAndASecondWorldIsIndependent)
{
    Log::SetSilenced(true);
    auto First = MakeSyntheticWorld();
    auto Second = MakeSyntheticWorld();
    for (uint32_t Index = 0; Index < 100; ++Index)
    {
        UNetConnection& Connection = AddSyntheticConnection(*First, Index);
        const FUniqueNetIdRepl Id(FName("QUAR"), fmt::format("{:08x}000000000000000000000000", Index));
        APlayerController* Controller = First->LoginSyntheticPlayer(Connection, Id, fmt::format("?Name=Bench{}", Index));
        ASSERT_NE(Controller, nullptr) << Index;
        EXPECT_EQ(Connection.PlayerController.Get(), Controller);
        EXPECT_EQ(Connection.ClientLoginState, LoginStateWelcomed);
        EXPECT_EQ(Controller->PlayerState->PlayerNamePrivate, fmt::format("Bench{}", Index));
        EXPECT_TRUE(Controller->Pawn.IsValid());
    }
    First->Tick(0.03f);
    EXPECT_EQ(First->GameMode->NumJoined, 100);
    EXPECT_EQ(First->GameMode->GameState->GameMemberInfoArray.Items.size(), 100u);
    EXPECT_EQ(First->GameMode->GameState->PlayersLeft, 100);
    EXPECT_EQ(First->NetDriver->GetClientConnections().size(), 100u);

    UNetConnection& Other = AddSyntheticConnection(*Second, 0);
    APlayerController* Lone = Second->LoginSyntheticPlayer(Other, FUniqueNetIdRepl(FName("QUAR"), "ff"), "");
    ASSERT_NE(Lone, nullptr);
    EXPECT_EQ(Lone->PlayerState->TeamIndex, 3) << "team numbers are per world";
    EXPECT_EQ(Lone->PlayerState->PlayerNamePrivate, "Player1");
    EXPECT_EQ(Second->GameMode->NumJoined, 1);
    EXPECT_EQ(Second->GameMode->GameState->PlayersLeft, 1);
    EXPECT_EQ(First->GameMode->NumJoined, 100);

    First->DisposeAsync().get();
    Second->DisposeAsync().get();
    Log::SetSilenced(false);
}

TEST_F(PlayerJoinOverUdp, ALoginUrlWithoutOptionsKeepsOnlyTheWorldsMap)
{
    FScriptedClient Client(World->NetDriver->GetLocalAddr());
    UNetConnection* Connection = JoinOverUdp(Client, "SomeOtherMap", "Bob");
    ASSERT_NE(Connection, nullptr);
    EXPECT_EQ(Connection->RequestURL, World->URL.Map + "?SplitscreenCount=1");
    EXPECT_EQ(Connection->PlayerController->PlayerState->PlayerNamePrivate, "Player1");
}

TEST(PlayerJoinSettings, ClientInitRpcsAreTrimmedAndParsedOnce)
{
    struct RpcCase
    {
        std::initializer_list<FSettingPair> Settings;
        std::vector<std::string> Expected;
    };
    const RpcCase Cases[] = {
        {{}, {"ClientOnGenericPlayerInitialization"}},
        {{{"CLIENT_INIT_RPCS", " A, ,B "}}, {"A", "B"}},
        {{{"CLIENT_INIT_RPCS", ""}}, {}},
    };
    for (const RpcCase& Case : Cases)
    {
        auto World = MakeWorldForTest(Case.Settings);
        EXPECT_EQ(World->GetClientInitRpcs(), Case.Expected);
        World->Options = RErederIzuravi({{"CLIENT_INIT_RPCS", "Later"}});
        EXPECT_EQ(World->GetClientInitRpcs(), Case.Expected) << "kept for the world's life";
    }
    EXPECT_EQ(MakeWorldForTest()->HudClassPath(), "/Script/KelvoranGame.ZorvUIPvP");
    EXPECT_EQ(MakeWorldForTest({{"HUD_CLASS", ""}})->HudClassPath(), "");
}
