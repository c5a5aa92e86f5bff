// A scripted client over loopback UDP on its own island: its option update
// for a trigger brings the plot's pool items first and the trigger's option
// ids 0.75 s later; an update for another player's trigger, or with a key of
// the server's own, changes nothing; its start request walks the replicated
// game state from setting up to play, with the client among the players; and
// during a game its press of a button fires it and scores, and sets off the
// barrel on the button's channel.

#include "Channels/Actor/WatchedActors.h"
#include "Game/Creative/CreativeWorldTestKit.h"
#include "TestKit/ClientRpcEncoder.h"
#include "TestKit/CreativeDeviceTestKit.h"
#include "TestKit/UdpJoinTestKit.h"

#include "Core/ClassArray.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Creative/Creative.h"
#include "Game/Creative/CreativeBarrels.h"
#include "Game/Creative/CreativeIslandTemplates.h"
#include "Game/Creative/CreativeMessages.h"
#include "Game/Creative/CreativeMinigame.h"
#include "Game/Creative/CreativeScoreManagers.h"
#include "Game/Creative/CreativeSignals.h"
#include "Game/Creative/ZorvGameplayMessageComponent.h"
#include "Data/GameplayTags.h"
#include "Game/Creative/CreativeOptions.h"
#include "Game/Creative/ZorvActorOptionsComponent.h"
#include "Game/Creative/ZorvMinigame.h"
#include "GameModes/ZorvPropertyOverrideReplShared.h"
#include "Net/PackageMapClient.h"
#include "Rpc/RpcGates.h"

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
constexpr std::string_view UdpButtonPath = "/Game/Creative/Devices/BP_Creative_Button.BP_Creative_Button_C";
constexpr std::string_view UdpManagerPath =
    "/Game/Creative/Devices/BP_Creative_ScoreManager.BP_Creative_ScoreManager_C";

// Whether a decoded value holds a "Count" of Count at any depth.
bool UdpHoldsCount(const RepTest::FDecodedValue& Value, int64_t Count)
{
    for (const auto& Element : Value.Elements)
        for (const RepTest::FDecodedCommand& Command : Element)
            if ((Command.Name == "Count" && Command.Value.Int == Count) || UdpHoldsCount(Command.Value, Count)) return true;
    return false;
}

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
    // A creative hub without saves, the player joined and editing on its
    // own plot 1, at its centre.
    void JoinOnOwnPlot()
    {
        bKeepAliveWhilePumping = true;
        Listen({{"NET_CONNECTION_TIMEOUT", "60"},
                {"ADDITIONAL_LEVELS", std::string(ZorvCreative::GroupMasterPath)},
                {"CREATIVE_ASSUME_LEVEL", "1"},
                {"CREATIVE_SAVES", "0"}});
        JoinPlayer(Player, "Builder", ZorvCreative::HubSpawn(*World), "Foo",
                   FScriptedClient::FLoginId{"QUAR", "0123456789abcdef0123456789abcdef"});
        ASSERT_NE(Player.State, nullptr);
        APlayerController& Controller = *Player.Controller;
        ASSERT_TRUE(StepUntil(300, [&] { return Controller.OwnedPortal.IsValid(); })) << "no plot was given";
        APawn& Pawn = *Player.Pawn;
        const FVector Centre = ZorvCreative::Plots()[0].VolumeAt;
        Pawn.SetActorLocation(FVector{Centre.X, Centre.Y, Centre.Z + 200.0f});
        ZorvCreative::EnterIsland(*World, Pawn, World->GetSubsystem<ZorvCreative::FState>().Plots[0]);
        ASSERT_TRUE(Controller.bIsCreativeModeEnabled);
        ASSERT_TRUE(StepUntil(300, [&] { return ChannelOf(*Player.Connection, &Controller).has_value(); }));
    }
    // ServerAttemptInteract on the controller's interaction component: the
    // actor by its GUID, no component, type 0, no data.
    void Interact(const AActor& Target)
    {
        const FClassNetCache& Chain = NativeClassNetCache::InteractionComponentLevel();
        FClientField Field{uint32_t(Chain.GetFromName("ServerAttemptInteract")->FieldNetIndex), {}, {}};
        Field.Params.Bit(true)
            .ObjectId(Player.Connection->PackageMap->GetGuidCache()->GetNetGUID(&Target).Value)
            .Bit(true)
            .ObjectId(0)
            .Bit(true)
            .U8(0)
            .Bit(true)
            .ObjectId(0);
        FClientBits Ref;
        Ref.ObjectPath(Player.Controller->Name.ToString() + ".InteractionComp");
        FClientBits Bits;
        AppendBlock(Bits, {&Field}, uint32_t(Chain.GetMaxIndex()), &Ref);
        const std::vector<uint8_t> Bytes = Bits.Bytes();
        Player.Client->SendActorBunch(*ChannelOf(*Player.Connection, Player.Controller), Bytes.data(), Bits.Num(), true);
    }
    ABuildingActor* Device(std::string_view Path, const FVector& At)
    {
        ABuildingActor* Made = PlaceCreativeDevice(*World, Path, At);
        Made->SetReplicates(true);
        return Made;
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

    // 200 above the centre of plot 1.
    static FVector NearCentre()
    {
        const FVector Centre = ZorvCreative::Plots()[0].VolumeAt;
        return {Centre.X, Centre.Y, Centre.Z + 200.0f};
    }
    // JoinOnOwnPlot, and the plot's game.
    void JoinOnOwnPlotWithGame(ZorvCreativeMinigame::FGame*& Game)
    {
        ASSERT_NO_FATAL_FAILURE(JoinOnOwnPlot());
        Game = ZorvCreativeMinigame::GameOf(*World, *Player.Controller);
        ASSERT_NE(Game, nullptr);
    }
    // The client's start request, until the game is in progress.
    void StartGame(const AZorvMinigame& Minigame)
    {
        SendOnController(
            FClientField{uint32_t(UdpNetCacheOf(*Player.Controller).GetFromName("ServerStartMinigame")->FieldNetIndex), {}, {}});
        ASSERT_TRUE(StepUntil(900, [&] { return Minigame.CurrentState == ZorvCreativeMinigame::InProgress; }))
            << "state " << int(Minigame.CurrentState);
        // The start may have moved the player: back near the centre, and a
        // second for the devices' ticks to take the game in.
        Player.Pawn->SetActorLocation(NearCentre());
        for (int Round = 0; Round < 120; ++Round) Step();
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

// The editor's channel update names a trigger's component by path: the
// component is made with the channel's tag, and its block reaches the client.
TEST_F(CreativeMinigameOverUdp, AChannelUpdateMakesTheComponentAndItsTagsReachTheClient)
{
    JoinOnOwnPlot();
    if (HasFatalFailure()) return;
    APlayerController& Controller = *Player.Controller;
    AActor* Mine = Trigger(0);
    ASSERT_TRUE(StepUntil(500, [&] { return ChannelOf(*Player.Connection, Mine).has_value(); }));

    const std::optional<std::string_view> Tag = ZorvGameplayTags::NameOf(5);
    ASSERT_TRUE(Tag.has_value());
    FClientField Field{uint32_t(UdpNetCacheOf(Controller).GetFromName("ServerUpdateMessageComponents")->FieldNetIndex), {}, {}};
    Field.Params.Bit(true).U16(1).ObjectPath("/Game/Creative/Hub:PersistentLevel." + Mine->Name.ToString() +
                                             ".TriggerWhenReceived");
    Field.Params.Bit(true).U16(1).Bit(false).Bits(2, 7).Int(5, 16384).Int(13503, 16384);
    SendOnController(Field);
    UZorvGameplayMessageComponent* Component = nullptr;
    ASSERT_TRUE(StepUntil(300, [&] {
        Component = ZorvCreativeMessages::Find(*World, *Mine, "TriggerWhenReceived");
        return Component != nullptr;
    }));
    // A tag the server does not know is no channel.
    EXPECT_EQ(Component->Channels, std::vector<std::string>{std::string(*Tag)});
    const uint32_t MineChannel = *ChannelOf(*Player.Connection, Mine);
    FNetworkGUID Guid;
    ASSERT_TRUE(StepUntil(300, [&] {
        Guid = Player.Connection->PackageMap->GetGuidCache()->GetNetGUID(Component);
        return Guid.IsValid() && UdpBlockArrived(*Player.Client, MineChannel, Guid);
    })) << "the component's block never arrived";
    EXPECT_EQ(Player.Client->Unreadable, 0);
}

// During a game on its plot the client presses a button: Hit and the
// button's new state reach it, a score manager on the button's channel
// raises its score in the replicated stats, and a trigger on it tells with
// its Hit which firings transmitted. A press from beyond the reach of its
// pawn changes nothing.
TEST_F(CreativeMinigameOverUdp, APressedButtonFiresAndAScoreManagerScores)
{
    ZorvCreativeMinigame::FGame* Game = nullptr;
    ASSERT_NO_FATAL_FAILURE(JoinOnOwnPlotWithGame(Game));
    AZorvMinigame& Minigame = *Game->Minigame.Get();
    APawn& Pawn = *Player.Pawn;
    const FVector Centre = ZorvCreative::Plots()[0].VolumeAt;

    ABuildingActor* Button = Device(UdpButtonPath, FVector{Centre.X + 300.0f, Centre.Y, Centre.Z + 100.0f});
    ABuildingActor* Manager = Device(UdpManagerPath, FVector{Centre.X - 300.0f, Centre.Y, Centre.Z + 100.0f});
    ZorvCreativeOptions::Set(*World, *Button, std::vector<ZorvCreativeOptions::FPair>{{"TriggerResetDelay", "1second"}});
    ZorvCreativeOptions::Set(*World, *Manager, std::vector<ZorvCreativeOptions::FPair>{{"ScoreValueSetting", "7"}});
    ZorvCreativeMessages::Set(*World, *Button, "WhenInteractedWithTrigger", {"Press"});
    ZorvCreativeMessages::Set(*World, *Manager, "ScoreWhenReceivedFrom", {"press"});
    // A trigger set off by the button's message, transmitting every third time.
    ABuildingActor* Trigger = Device(UdpTriggerPath, FVector{Centre.X, Centre.Y + 1200.0f, Centre.Z + 100.0f});
    ZorvCreativeOptions::Set(*World, *Trigger, std::vector<ZorvCreativeOptions::FPair>{{"TransmitEveryXTriggers", "3"}});
    ZorvCreativeMessages::Set(*World, *Trigger, "TriggerWhenReceived", {"press"});
    Watched.emplace();
    Watched->Consumed = Player.Client->ChannelBunches.size();
    Watched->Watch(*Button);
    Watched->Watch(*Trigger);
    Watched->Watch(Minigame);
    ASSERT_TRUE(StepUntil(500, [&] {
        return ChannelOf(*Player.Connection, Button).has_value() && ChannelOf(*Player.Connection, Trigger).has_value();
    }));

    ASSERT_NO_FATAL_FAILURE(StartGame(Minigame));
    ASSERT_EQ(Button->DeviceCurrentState, ZorvCreativeSignals::Ready);
    ASSERT_EQ(Manager->ScoreManagerEnabled, 1);

    const int32_t HitIndex = UdpNetCacheOf(*Button).GetFromName("Hit")->FieldNetIndex;
    Interact(*Button);
    ASSERT_TRUE(StepUntil(300, [&] { return CountRpcs(Watched->Rpcs(Button), HitIndex) == 1; })) << "no Hit arrived";
    for (const FRpcFrame& Frame : Watched->Rpcs(Button))
        if (int32_t(Frame.FieldIndex) == HitIndex)
        {
            EXPECT_EQ(Frame.ParameterBits, 0u) << "a button's Hit carries nothing";
        }
    ASSERT_TRUE(StepUntil(100, [&] {
        const auto& Seen = Watched->Seen(Button, "DeviceCurrentState");
        return !Seen.empty() && Seen.back().Value.Int == ZorvCreativeSignals::NotReady;
    })) << "the state after the press never arrived";
    const FUniqueNetIdRepl& Id = Player.State->UniqueId;
    EXPECT_EQ(ZorvCreativeMinigame::PlayerStat(Minigame, Id, AZorvMinigame::ScoreFilter()).Count, 7);
    ASSERT_TRUE(StepUntil(200, [&] {
        const auto& Seen = Watched->Seen(&Minigame, "GameStats.PlayerStats");
        return !Seen.empty() && UdpHoldsCount(Seen.back().Value, 7);
    })) << "the score never reached the client";
    ASSERT_TRUE(StepUntil(200, [&] {
        const auto& Seen = Watched->Seen(Button, "DeviceCurrentState");
        return !Seen.empty() && Seen.back().Value.Int == ZorvCreativeSignals::Ready;
    })) << "the button never became ready again";

    // Two presses more: the trigger's Hit tells whether its firing transmitted.
    for (int32_t Press = 2; Press <= 3; ++Press)
    {
        SCOPED_TRACE(Press);
        Interact(*Button);
        ASSERT_TRUE(StepUntil(300, [&] { return CountRpcs(Watched->Rpcs(Button), HitIndex) == size_t(Press); }));
        ASSERT_TRUE(StepUntil(200, [&] { return Button->DeviceCurrentState == ZorvCreativeSignals::Ready; }));
    }
    const int32_t TriggerHit = UdpNetCacheOf(*Trigger).GetFromName("Hit")->FieldNetIndex;
    ASSERT_TRUE(StepUntil(100, [&] { return CountRpcs(Watched->Rpcs(Trigger), TriggerHit) == 3; }));
    std::vector<bool> Transmitted;
    for (FRpcFrame Frame : Watched->Rpcs(Trigger))
    {
        if (int32_t(Frame.FieldIndex) != TriggerHit) continue;
        EXPECT_EQ(Frame.ParameterBits, 1u);
        FBitReader Reader = Frame.ParameterReader();
        Transmitted.push_back(Reader.ReadBit());
    }
    EXPECT_EQ(Transmitted, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(ZorvCreativeMinigame::PlayerStat(Minigame, Id, AZorvMinigame::ScoreFilter()).Count, 21);

    // From beyond the reach bound: refused before it reaches the button.
    Pawn.SetActorLocation(FVector{Button->Location.X + RpcGates::InteractReach + 500.0f, Centre.Y, Centre.Z + 200.0f});
    FLogCapture Capture;
    Interact(*Button);
    ASSERT_TRUE(StepUntil(300, [&] { return Capture.Contains("NativeRpcHandlers: ServerAttemptInteract - "); }));
    for (int Round = 0; Round < 60; ++Round) Step();
    EXPECT_EQ(CountRpcs(Watched->Rpcs(Button), HitIndex), 3u);
    EXPECT_EQ(Button->DeviceCurrentState, ZorvCreativeSignals::Ready);
    EXPECT_EQ(ZorvCreativeScoreManagers::Of(*World, *Manager).TriggerCount, 3);
    EXPECT_EQ(ZorvCreativeMinigame::PlayerStat(Minigame, Id, AZorvMinigame::ScoreFilter()).Count, 21);
    EXPECT_FALSE(Capture.Contains(" is set off"));
    EXPECT_EQ(Player.Client->Unreadable, 0);
}

// A button's press sets off the barrel on its channel: during a game the
// client hears "PlayBarrelFX" once, its pawn is launched, and the barrel goes
// half a second after it was marked. Before the game the button does not
// fire, so the barrel hears nothing and stays.
TEST_F(CreativeMinigameOverUdp, APressedButtonBlowsUpTheBarrelOnItsChannel)
{
    ZorvCreativeMinigame::FGame* Game = nullptr;
    ASSERT_NO_FATAL_FAILURE(JoinOnOwnPlotWithGame(Game));
    AZorvMinigame& Minigame = *Game->Minigame.Get();
    APawn& Pawn = *Player.Pawn;
    const FVector Near = NearCentre();
    ABuildingActor* Button = Device(UdpButtonPath, FVector{Near.X, Near.Y + 300.0f, Near.Z - 100.0f});
    ABuildingActor* Barrel = ZorvCreativeBarrels::Spawn(*World, "/Game/Playset/Props/ExplosiveBarrel_GBA.ExplosiveBarrel_GBA_C",
                                                        FVector{Near.X + 300.0f, Near.Y, Near.Z}, {}, Player.State);
    ASSERT_NE(Barrel, nullptr);
    ZorvCreativeMessages::Set(*World, *Button, "WhenInteractedWithTrigger", {"Boom"});
    ZorvCreativeMessages::Set(*World, *Barrel, "ExplodeWhenReceivedOn", {"boom"});
    Watched.emplace();
    Watched->Consumed = Player.Client->ChannelBunches.size();
    Watched->Watch(*Barrel);
    ASSERT_TRUE(StepUntil(500, [&] {
        return ChannelOf(*Player.Connection, Button).has_value() && ChannelOf(*Player.Connection, Barrel).has_value();
    }));
    const int32_t EffectIndex = UdpNetCacheOf(*Barrel).GetFromName("PlayBarrelFX")->FieldNetIndex;
    const auto Effects = [&] { return CountRpcs(Watched->Rpcs(Barrel), EffectIndex); };

    Interact(*Button);
    for (int Round = 0; Round < 60; ++Round) Step();
    EXPECT_FALSE(Barrel->bDestroyed) << "a button outside a game does not fire";
    EXPECT_EQ(Effects(), 0u);

    ASSERT_NO_FATAL_FAILURE(StartGame(Minigame));
    Pawn.CorrectionVelocity.reset();
    Interact(*Button);
    ASSERT_TRUE(StepUntil(300, [&] { return Barrel->bDestroyed; })) << "the barrel never heard the button";
    const float Marked = World->TimeSeconds;
    ASSERT_TRUE(Pawn.CorrectionVelocity.has_value()) << "the pawn was not launched";
    EXPECT_LT(Pawn.CorrectionVelocity->X, 0.0f) << "away from the barrel";
    EXPECT_GT(Pawn.CorrectionVelocity->Z, 0.0f);
    ASSERT_TRUE(StepUntil(300, [&] { return Effects() > 0; })) << "the client never heard PlayBarrelFX";
    // The barrel's memory goes at the end of the tick that destroys it.
    const TWeakObjectPtr<ABuildingActor> Kept(Barrel);
    ASSERT_TRUE(StepUntil(300, [&] { return !Kept.IsValid() || Kept->bActorIsBeingDestroyed; }));
    EXPECT_GE(World->TimeSeconds, Marked + 0.5f);
    for (int Round = 0; Round < 30; ++Round) Step();
    EXPECT_EQ(Effects(), 1u);
    EXPECT_EQ(Player.Client->Unreadable, 0);
}

} // namespace
} // namespace vorel::test
