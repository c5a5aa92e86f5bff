#include "TestKit/JoinedBunches.h"
#include "TestKit/UdpJoinTestKit.h"
#include "ActorChannelTestKit.h"

#include "Channels/Actor/ActorChannel.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvWeapon.h"
#include "GameModes/GameModeBase.h"
#include "GameModes/GameState.h"
#include "GameModes/ZorvClientAnnouncementManager.h"
#include "GameModes/ZorvPoiManager.h"
#include "GameModes/ZorvPropertyOverrideReplShared.h"
#include "GameModes/ZorvSpecialActorReplicationInfo.h"
#include "GameModes/ZorvTeamPrivateInfo.h"
#include "GameModes/ZorvTimeOfDayManager.h"
#include "GameModes/ZorvVolumeManager.h"
#include "Net/ClassNetCache.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Replication/NativeClassNetCache.h"
#include "Replication/NativeRepLayouts.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/ZorvBroadcastRemoteClientInfo.h"

#include <gtest/gtest.h>

#include <map>

using namespace vorel;
using namespace vorel::test;

namespace
{
// The name of an RPC bunch on a channel of an actor with this chain, or ""
// for a bunch that carries properties.
std::string RpcNameOf(const FJoinedChannelBunch& Bunch, const FClassNetCache& Cache)
{
    std::vector<uint8_t> Bytes = Bunch.Bytes;
    FBitReader Reader(std::span<uint8_t>(Bytes), Bunch.NumBits);
    if (!Reader.ReadBit() || !Reader.ReadBit()) return {};
    uint32_t PayloadBits = 0;
    Reader.SerializeIntPacked(PayloadBits);
    if (Reader.ReadBit()) return {};
    uint32_t FirstHandle = 0;
    Reader.SerializeIntPacked(FirstHandle);
    if (FirstHandle != 0) return {};
    uint32_t FieldIndex = 0;
    Reader.SerializeInt(FieldIndex, uint32_t(Cache.GetMaxIndex()) + 1);
    const FFieldNetCache* Field = Cache.GetFromIndex(int32_t(FieldIndex));
    return Field != nullptr && !Reader.IsError ? Field->Name : std::string("?");
}
} // namespace

class ActorChannelJoinOverUdp : public FUdpJoinTest
{
protected:
    void SetUp() override { Listen({{"NET_CONNECTION_TIMEOUT", "60"}}); }
};

// The joining client sees its world's actors first, then its game state,
// player state, inventory, broadcast info and controller, then the weapon
// and the pawn; each channel's opening bunch decodes completely, and the
// start RPCs arrive on the controller's channel in their order.
TEST_F(ActorChannelJoinOverUdp, TheClientGetsItsChannelsInOrderAndTheStartRpcs)
{
    FScriptedClient Client(World->NetDriver->GetLocalAddr());
    UNetConnection* Connection = JoinOverUdp(Client, "Foo?Name=Bob", "Bob");
    ASSERT_NE(Connection, nullptr);
    TickTalking(Client, 20);
    EXPECT_EQ(Client.Unreadable, 0);

    APlayerController* Controller = Connection->PlayerController.Get();
    APawn* Pawn = Controller->Pawn.Get();
    APlayerState* State = Controller->PlayerState.Get();
    AGameState* GameState = World->GameMode->GameState;
    ASSERT_NE(Pawn, nullptr);
    ASSERT_NE(State, nullptr);
    ASSERT_NE(GameState, nullptr);

    std::vector<AActor*> Expected;
    const auto Expect = [&](AActor* Actor) {
        if (Actor != nullptr) Expected.push_back(Actor);
    };
    Expect(GameState->ZorvTimeOfDayManager.Get());
    Expect(GameState->PoiManager.Get());
    Expect(GameState->AnnouncementManager.Get());
    Expect(GameState->SpecialActorData.Get());
    Expect(GameState->ReplOverrideData.Get());
    Expect(GameState->VolumeManager.Get());
    for (const auto& Always : World->GameMode->AlwaysOpenActors) Expect(Always.Get());
    Expect(GameState);
    Expect(State->PlayerTeamPrivate.Get());
    Expect(State);
    Expect(Controller->WorldInventory.Get());
    Expect(Controller->BroadcastRemoteClientInfo.Get());
    Expect(Controller);
    Expect(Pawn->CurrentWeapon.Get());
    Expect(Pawn);

    // The channels in the order their first bunch arrived, by index and actor.
    const std::vector<FJoinedChannelBunch> Bunches = JoinChannelBunches(Client.ChannelBunches);
    std::vector<uint32_t> Order;
    std::map<uint32_t, const FJoinedChannelBunch*> Opening;
    for (const FJoinedChannelBunch& Bunch : Bunches)
    {
        if (Opening.contains(Bunch.ChIndex)) continue;
        Opening[Bunch.ChIndex] = &Bunch;
        Order.push_back(Bunch.ChIndex);
    }
    std::vector<AActor*> Seen;
    for (uint32_t Index : Order)
    {
        UChannel* Channel = Connection->Channels.Get(int32_t(Index));
        ASSERT_NE(Channel, nullptr) << Index;
        Seen.push_back(static_cast<AActor*>(Channel->ChannelActor()));
    }
    ASSERT_EQ(Seen.size(), Expected.size());
    for (size_t At = 0; At < Seen.size(); ++At)
    {
        EXPECT_EQ(Seen[At], Expected[At]) << "channel " << Order[At] << " at " << At << ": "
                                          << (Seen[At] ? Seen[At]->Name.ToString() : "none");
        if (At > 0)
        {
            EXPECT_GT(Order[At], Order[At - 1]) << "each join channel takes the next free index";
        }
    }

    // Complete actors from their opening bunches.
    const auto Decode = [&](AActor* Actor, bool bExtraByte) {
        UActorChannel* Channel = dynamic_cast<UActorChannel*>(Connection->ActorChannels.at(Actor));
        const FJoinedChannelBunch* Bunch = Opening.at(uint32_t(Channel->ChIndex));
        FOpeningRead Read = ReadOpeningBunch(Bunch->Bytes, Bunch->NumBits, bExtraByte, NativeRepLayouts::Get(Actor));
        EXPECT_FALSE(Read.bReadError) << Actor->Name.ToString();
        EXPECT_TRUE(Read.bIsActor);
        EXPECT_EQ(Read.ActorGuid, Channel->ActorNetGUID);
        // Every property the channel meant to send and the layout has came through.
        Channel->InitiallySentProperties().ForEach([&](const std::string& Name) {
            const FRepLayout& Layout = NativeRepLayouts::Get(Actor);
            const int32_t At = Layout.IndexOf(Name);
            if (At < 0 || !Layout.Cmds[size_t(At)].Def || !Layout.Cmds[size_t(At)].Def->HasGetter()) return;
            EXPECT_NE(FindDecoded(Read.Properties, Name), nullptr) << Actor->Name.ToString() << " " << Name;
        });
        return Read;
    };
    const FNetGUIDCache& Guids = World->NetDriver->GuidCache;
    const FOpeningRead PawnRead = Decode(Pawn, false);
    EXPECT_EQ(FindDecoded(PawnRead.Properties, "PlayerState")->Value.Guid, Guids.GetNetGUID(State).Value);
    EXPECT_EQ(FindDecoded(PawnRead.Properties, "RemoteRole")->Value.Int, int64_t(ENetRole::AutonomousProxy));
    const FOpeningRead StateRead = Decode(State, false);
    EXPECT_EQ(FindDecoded(StateRead.Properties, "PlayerNamePrivate")->Value.Text, "Bob");
    const FOpeningRead ControllerRead = Decode(Controller, true);
    EXPECT_EQ(FindDecoded(ControllerRead.Properties, "Pawn")->Value.Guid, Guids.GetNetGUID(Pawn).Value);
    const FOpeningRead GameStateRead = Decode(GameState, false);
    EXPECT_NE(FindDecoded(GameStateRead.Properties, "MatchState"), nullptr);

    // The start RPCs, on the controller's channel after its opening bunch.
    FNetCacheActorFacts Facts;
    Facts.ServerClass = "APlayerController";
    Facts.bIsController = true;
    const FClassNetCache& Cache = NativeClassNetCache::Get(Facts);
    const uint32_t ControllerIndex = uint32_t(Connection->ActorChannels.at(Controller)->ChIndex);
    std::vector<std::string> Rpcs;
    for (const FJoinedChannelBunch& Bunch : Bunches)
    {
        if (Bunch.ChIndex != ControllerIndex || &Bunch == Opening.at(ControllerIndex)) continue;
        const std::string Name = RpcNameOf(Bunch, Cache);
        if (!Name.empty()) Rpcs.push_back(Name);
    }
    const std::vector<std::string> ExpectedRpcs = {
        "ClientRegisterWithParty",  "ClientSetHUD",         "ClientEnableNetworkVoice",
        "ClientFlushLevelStreaming", "ClientOnGenericPlayerInitialization", "ClientCapBandwidth",
        "ClientSetSpectatorCamera", "ClientRestart",        "ClientForceWorldInventoryUpdate",
        "ClientSetRotation",        "ClientActivateSlot",
    };
    EXPECT_EQ(Rpcs, ExpectedRpcs);
}
