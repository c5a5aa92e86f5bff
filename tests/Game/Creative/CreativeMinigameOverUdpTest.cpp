// A scripted client over loopback UDP on its own island: its option update
// for a trigger brings the plot's pool items first and the trigger's option
// ids 0.75 s later; an update for another player's trigger, or with a key of
// the server's own, changes nothing; its start request walks the replicated
// game state from setting up to play, with the client among the players.

#include "Channels/Actor/WatchedActors.h"
#include "Game/Creative/CreativeWorldTestKit.h"
#include "TestKit/ClientRpcEncoder.h"
#include "TestKit/UdpJoinTestKit.h"

#include "Core/ClassArray.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Creative/Creative.h"
#include "Game/Creative/CreativeIslandTemplates.h"
#include "Game/Creative/CreativeMinigame.h"
#include "Game/Creative/CreativeOptions.h"
#include "Game/Creative/ZorvActorOptionsComponent.h"
#include "Game/Creative/ZorvMinigame.h"
#include "GameModes/ZorvPropertyOverrideReplShared.h"
#include "Net/PackageMapClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace vorel::test
{
namespace
{

constexpr std::string_view UdpTriggerPath = "/Game/Creative/Devices/BP_Creative_Trigger.BP_Creative_Trigger_C";

const FClassNetCache& UdpNetCacheOf(const AActor& Actor)
{
    return NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(Actor));
}

// Whether a bunch on the channel carries a content block for the object.
bool UdpBlockArrived(const FScriptedClient& Client, uint32_t ChIndex, FNetworkGUID Guid)
{
    bool bOpening = true;
    for (FJoinedChannelBunch& Bunch : JoinedBunchesOn(ChIndex, Client.ChannelBunches))
    {
        FBitReader Reader(std::span<uint8_t>(Bunch.Bytes), Bunch.NumBits);
        if (std::exchange(bOpening, false))
        {
            FNetworkGUID Actor, Archetype;
            ReadNewActorHeader(Reader, Actor, Archetype);
        }
        while (Reader.GetBitsLeft() > 0 && !Reader.IsError)
        {
            FContentBlockHeader Header;
            ReadContentBlockHeader(Reader, Header);
            FBitReader Payload;
            Payload.SetData(Reader, Header.PayloadBits);
            if (!Header.bIsActor && Header.Guid == Guid) return true;
        }
    }
    return false;
}

class CreativeMinigameOverUdp : public FUdpJoinTest
{
protected:
    void TearDown() override
    {
        FUdpJoinTest::TearDown();
        ClearCreativeIslandCollision();
    }
    void Step()
    {
        StepTalking({Player.Client.get()});
        if (Watched) Watched->Collect(*Player.Connection, *Player.Client, World->TimeSeconds);
    }
    template <typename FDone>
    bool StepUntil(int MaxSteps, FDone&& Done)
    {
        for (int Round = 0; Round < MaxSteps; ++Round)
        {
            Step();
            if (Done()) return true;
        }
        return false;
    }
    void SendOnController(const FClientField& Field)
    {
        APlayerController& Controller = *Player.Controller;
        FClientBits Bits;
        AppendBlock(Bits, {&Field}, uint32_t(UdpNetCacheOf(Controller).GetMaxIndex()));
        const std::vector<uint8_t> Bytes = Bits.Bytes();
        Player.Client->SendActorBunch(*ChannelOf(*Player.Connection, &Controller), Bytes.data(), Bits.Num(), true);
    }
    void UpdateOptions(const AActor& Target, const std::vector<std::string>& Keys, const std::vector<std::string>& Values)
    {
        FClientField Field{uint32_t(UdpNetCacheOf(*Player.Controller).GetFromName("ServerUpdateActorOptions")->FieldNetIndex), {}, {}};
        Field.Params.Bit(true).ObjectId(Player.Connection->PackageMap->GetGuidCache()->GetNetGUID(&Target).Value);
        for (const auto* List : {&Keys, &Values})
        {
            Field.Params.Bit(true).U16(uint16_t(List->size()));
            for (const std::string& Text : *List) Field.Params.String(Text);
        }
        SendOnController(Field);
    }
    AActor* Trigger(int32_t Plot)
    {
        AActor* Made = World->SpawnActor(GUClassArray::StaticClassForPath<ABuildingActor>(UdpTriggerPath));
        const FVector C = ZorvCreative::Plots()[size_t(Plot)].VolumeAt;
        Made->SetActorLocation(FVector{C.X + 400.0f, C.Y, C.Z + 100.0f});
        Made->SetReplicates(true);
        // Another plot lies beyond the cull distance; the client is shown it anyway.
        Made->bAlwaysRelevant = Plot != 0;
        return Made;
    }

    FUdpPlayer Player;
    std::optional<FWatchedActors> Watched;
};

TEST_F(CreativeMinigameOverUdp, OptionsReachTheClientPoolFirstAndAStartWalksTheGame)
{
    bKeepAliveWhilePumping = true;
    Listen({{"NET_CONNECTION_TIMEOUT", "60"}, {"CREATIVE_SAVES", "0"},
            {"ADDITIONAL_LEVELS", std::string(ZorvCreative::GroupMasterPath)},
            {"CREATIVE_ASSUME_LEVEL", "1"}});
    JoinPlayer(Player, "Builder", ZorvCreative::HubSpawn(*World), "Foo",
               FScriptedClient::FLoginId{"QUAR", "0123456789abcdef0123456789abcdef"});
    ASSERT_NE(Player.State, nullptr);
    APlayerController& Controller = *Player.Controller;
    ASSERT_TRUE(StepUntil(300, [&] { return Controller.OwnedPortal.IsValid(); })) << "no plot was given";
    // The game actor is made with the claim; its channel is read from its
    // opening bunch on (an index may have served a closed channel before).
    ZorvCreativeMinigame::FGame* Game = ZorvCreativeMinigame::GameOf(*World, Controller);
    ASSERT_NE(Game, nullptr);
    AZorvMinigame& Minigame = *Game->Minigame.Get();
    ASSERT_FALSE(ChannelOf(*Player.Connection, &Minigame).has_value());
    Watched.emplace();
    Watched->Consumed = Player.Client->ChannelBunches.size();
    Watched->Watch(Minigame);
    ZorvCreative::FPlotState& Plot = World->GetSubsystem<ZorvCreative::FState>().Plots[0];
    APawn& Pawn = *Player.Pawn;
    const FVector Centre = ZorvCreative::Plots()[0].VolumeAt;
    Pawn.SetActorLocation(FVector{Centre.X, Centre.Y, Centre.Z + 200.0f});
    ZorvCreative::EnterIsland(*World, Pawn, Plot);
    ASSERT_TRUE(Controller.bIsCreativeModeEnabled);
    ASSERT_TRUE(StepUntil(300, [&] { return ChannelOf(*Player.Connection, &Controller).has_value(); }));

    AActor* Mine = Trigger(0);
    AActor* Theirs = Trigger(1);
    ASSERT_TRUE(StepUntil(500, [&] {
        return ChannelOf(*Player.Connection, Mine).has_value() && ChannelOf(*Player.Connection, Theirs).has_value();
    })) << "the triggers never reached the client";
    // Both were published with their class defaults when first replicated.
    auto& Options = World->GetSubsystem<ZorvCreativeOptions::FState>();
    ASSERT_TRUE(StepUntil(300, [&] { return Options.Components.contains(TWeakObjectPtr<AActor>(Mine)); }));
    UZorvActorOptionsComponent* Component = Options.Components.at(TWeakObjectPtr<AActor>(Mine));
    const AZorvPropertyOverrideReplShared* Pool = Options.Pools.at(TWeakObjectPtr<AActor>(Plot.Volume.Get())).Actor.Get();
    ASSERT_NE(Pool, nullptr);
    const size_t PoolItems = Pool->ReplOverrides.Items.size();
    ASSERT_TRUE(StepUntil(500, [&] { return ChannelOf(*Player.Connection, Pool).has_value(); }));
    const uint32_t PoolChannel = *ChannelOf(*Player.Connection, Pool);
    const auto PoolBunchesNow = [&] { return JoinedBunchesOn(PoolChannel, Player.Client->ChannelBunches).size(); };
    ASSERT_TRUE(StepUntil(300, [&] { return PoolBunchesNow() > 0; }));
    const size_t PoolBunches = PoolBunchesNow();

    // The update: the pool's new item first, the trigger's ids 0.75 s later.
    const float Sent = World->TimeSeconds;
    UpdateOptions(*Mine, {"TriggerDelay"}, {"1second"});
    ASSERT_TRUE(StepUntil(300, [&] { return ZorvCreativeOptions::OptionText(*World, *Mine, "TriggerDelay").has_value(); }));
    EXPECT_EQ(Pool->ReplOverrides.Items.size(), PoolItems + 1);
    EXPECT_EQ(Pool->ReplOverrides.Items.back().OptionName, "TriggerDelay");
    EXPECT_EQ(Pool->ReplOverrides.Items.back().OptionValue, "1.0");
    ASSERT_TRUE(StepUntil(300, [&] { return PoolBunchesNow() > PoolBunches; })) << "the pool item never arrived";
    const float PoolAt = World->TimeSeconds;
    const uint32_t MineChannel = *ChannelOf(*Player.Connection, Mine);
    const size_t BunchesBefore = Player.Client->ChannelBunches.size();
    FNetworkGUID ComponentGuid;
    ASSERT_TRUE(StepUntil(600, [&] {
        ComponentGuid = Player.Connection->PackageMap->GetGuidCache()->GetNetGUID(Component);
        return ComponentGuid.IsValid() && Component->HoldUntil == 0.0f &&
               std::any_of(Player.Client->ChannelBunches.begin() + std::ptrdiff_t(BunchesBefore),
                           Player.Client->ChannelBunches.end(),
                           [&](const auto& Piece) { return Piece.ChIndex == MineChannel; }) &&
               UdpBlockArrived(*Player.Client, MineChannel, ComponentGuid);
    })) << "the trigger's ids never arrived: guid " << ComponentGuid.Value << " hold " << Component->HoldUntil << " now "
        << World->TimeSeconds << " bunches " << JoinedBunchesOn(MineChannel, Player.Client->ChannelBunches).size();
    EXPECT_GE(World->TimeSeconds, Sent + ZorvCreativeOptions::HoldSeconds);
    EXPECT_LE(PoolAt, World->TimeSeconds);
    EXPECT_NE(std::find(Component->OptionIds.begin(), Component->OptionIds.end(), ZorvCreativeOptions::IdOf("TriggerDelay", "1.0")),
              Component->OptionIds.end());

    // Another player's trigger and a key of the server's own change nothing.
    FLogCapture Capture;
    UpdateOptions(*Theirs, {"TriggerDelay"}, {"None"});
    UpdateOptions(*Mine, {"__VorelItems"}, {"/Game/Items/Thing.Thing:3"});
    ASSERT_TRUE(StepUntil(300, [&] { return Capture.Contains("keys starting with \"__\" are the server's own - refused."); }))
        << Capture.Text();
    EXPECT_TRUE(Capture.Contains("may not change " + Theirs->Name.ToString() + "'s options (not on their own island) - refused."));
    EXPECT_EQ(ZorvCreativeOptions::OptionsOf(*World, *Theirs), nullptr);
    EXPECT_EQ(ZorvCreativeOptions::OptionText(*World, *Mine, "__VorelItems"), std::nullopt);

    // The start: the replicated state walks from setting up to play.
    ASSERT_TRUE(StepUntil(300, [&] { return ChannelOf(*Player.Connection, &Minigame).has_value(); }));
    SendOnController(FClientField{uint32_t(UdpNetCacheOf(Controller).GetFromName("ServerStartMinigame")->FieldNetIndex), {}, {}});
    ASSERT_TRUE(StepUntil(600, [&] { return Minigame.CurrentState == ZorvCreativeMinigame::InProgress; }))
        << "state " << int(Minigame.CurrentState);
    ASSERT_TRUE(StepUntil(60, [&] {
        const auto& Seen = Watched->Seen(&Minigame, "CurrentState");
        return !Seen.empty() && Seen.back().Value.Int == 5;
    }));
    std::vector<int64_t> States;
    for (const auto& Seen : Watched->Seen(&Minigame, "CurrentState"))
        if (Seen.Value.Int != 0 && (States.empty() || States.back() != Seen.Value.Int)) States.push_back(Seen.Value.Int);
    EXPECT_EQ(States, (std::vector<int64_t>{1, 2, 3, 4, 5}));
    ASSERT_EQ(Minigame.PlayerArray.Items.size(), 1u);
    EXPECT_EQ(Minigame.PlayerArray.Items[0].UniquePlayerId, Player.State->UniqueId);
    EXPECT_TRUE(Player.Connection->ActorChannels.contains(TWeakObjectPtr<UObject>(&Minigame)));
    EXPECT_EQ(Player.Client->Unreadable, 0);
}

} // namespace
} // namespace vorel::test
