// Message channels: the editor's update, the tables and their order, the
// channels text of the saves, and transmissions within a plot.

#include "CreativeWorldTestKit.h"

#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Core/PeerLog.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Creative/CreativeBarrels.h"
#include "Game/Creative/CreativeMessages.h"
#include "Game/Creative/ZorvGameplayMessageComponent.h"
#include "Game/Weapons/ZorvDeployedActor.h"

#include <gtest/gtest.h>

namespace vorel::test
{
namespace
{

using FChannels = std::vector<std::string>;
using FTags = std::vector<FRpcTagName>;

class CreativeMessages : public FCreativeWorldTest
{
protected:
    // Without saves: the devices here must not reach another test's island.
    void StartOnPlot()
    {
        StartWithOwner({{"CREATIVE_SAVES", "0"}});
        Owner->Pawn->SetActorLocation(OnPlot(0));
        ZorvCreative::EnterIsland(*World, *Owner->Pawn.Get(), PlotState(0));
        Tick();
        ASSERT_TRUE(Owner->bIsCreativeModeEnabled);
    }
    ABuildingActor* Spawn(const FVector& At, std::string_view Path = "/Game/Creative/Devices/Thing.Thing_C")
    {
        auto* Actor = dynamic_cast<ABuildingActor*>(
            World->SpawnActor(GUClassArray::StaticClassForPath<ABuildingActor>(Path)));
        Actor->SetActorLocation(At);
        return Actor;
    }
    UZorvGameplayMessageComponent* Component(const AActor& Device, std::string_view Name)
    {
        return ZorvCreativeMessages::Find(*World, Device, Name);
    }
    FChannels ChannelsOf(const AActor& Device, std::string_view Name)
    {
        const UZorvGameplayMessageComponent* Found = Component(Device, Name);
        return Found != nullptr ? Found->Channels : FChannels{};
    }
    void Update(std::vector<FRpcObjectOrPath> References, std::vector<std::vector<std::string>> Lists)
    {
        std::vector<FTags> Tags;
        for (const auto& List : Lists)
        {
            FTags& Row = Tags.emplace_back();
            for (const std::string& Name : List) Row.emplace_back(std::string_view(Name));
        }
        ZorvCreativeMessages::Update(*Owner, &References, &Tags);
    }
    static std::string PathOf(const AActor& Device, std::string_view Name)
    {
        return "/Game/Creative/Hub:PersistentLevel." + Device.Name.ToString() + "." + std::string(Name);
    }
};

TEST_F(CreativeMessages, TheEditorSetsChannelsOnItsOwnIslandOnly)
{
    StartOnPlot();
    ABuildingActor* Mine = Spawn(OnPlot(0, 100.0f));
    ABuildingActor* Theirs = Spawn(OnPlot(1, 100.0f));
    {
        FLogCapture Capture;
        Update({PathOf(*Mine, "TriggerWhenReceived"), PathOf(*Theirs, "TriggerWhenReceived")}, {{"A", "", "A", "b"}, {"x"}});
        EXPECT_TRUE(Capture.Contains("ZorvCreativeMessages: ServerUpdateMessageComponents from " +
                                     Owner->Name.ToString() + " - 2 component(s) ["));
        EXPECT_TRUE(Capture.Contains("], channels [A,,A,b | x]."));
        EXPECT_TRUE(Capture.Contains(Mine->Name.ToString() + ".TriggerWhenReceived is on [A, A, b]."));
        EXPECT_TRUE(Capture.Contains(Owner->Name.ToString() + " may not change " + Theirs->Name.ToString() +
                                     "'s channels (not on their own island) - refused."));
    }
    EXPECT_EQ(ChannelsOf(*Mine, "TriggerWhenReceived"), (FChannels{"A", "A", "b"}));
    EXPECT_EQ(Component(*Theirs, "TriggerWhenReceived"), nullptr);

    // Arrays of different lengths change nothing; out of creative mode
    // nothing either.
    {
        FLogCapture Capture;
        Update({PathOf(*Mine, "TriggerWhenReceived"), PathOf(*Mine, "ChannelTrigger")}, {{"z"}});
        EXPECT_TRUE(Capture.Contains("ServerUpdateMessageComponents from"));
        EXPECT_FALSE(Capture.Contains(" is on ["));
    }
    Owner->bIsCreativeModeEnabled = false;
    Update({PathOf(*Mine, "TriggerWhenReceived")}, {{"z"}});
    EXPECT_EQ(ChannelsOf(*Mine, "TriggerWhenReceived"), (FChannels{"A", "A", "b"}));

    // The component itself names it too.
    Owner->bIsCreativeModeEnabled = true;
    Update({Component(*Mine, "TriggerWhenReceived")}, {{"c"}});
    EXPECT_EQ(ChannelsOf(*Mine, "TriggerWhenReceived"), (FChannels{"c"}));
}

TEST_F(CreativeMessages, PathsResolveToTheDeviceAndComponentTheyName)
{
    StartOnPlot();
    ABuildingActor* Device = Spawn(OnPlot(0));
    const std::string Name = Device->Name.ToString();
    std::string Upper = Name;
    for (char& C : Upper) C = char(std::toupper(static_cast<unsigned char>(C)));
    const struct
    {
        std::string Path;
        std::optional<std::string> Component;
    } Cases[] = {
        {Name + ".Comp", "Comp"},
        {Upper + ".Comp", "Comp"},
        {"/Game/Maps/Hub.Hub:PersistentLevel." + Name + ".TriggerWhenReceived", "TriggerWhenReceived"},
        {".Comp", std::nullopt},
        {Name + ".", std::nullopt},
        {"NoDot", std::nullopt},
        {"NoSuchActor_9.Comp", std::nullopt},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Path);
        const auto Resolved = ZorvCreativeMessages::Resolve(*World, FRpcObjectOrPath(Case.Path));
        ASSERT_EQ(Resolved.has_value(), Case.Component.has_value());
        if (!Resolved) continue;
        EXPECT_EQ(Resolved->Device, Device);
        EXPECT_EQ(Resolved->Name, *Case.Component);
    }
    FLogCapture Capture;
    Update({std::string(".Comp")}, {{"x"}});
    EXPECT_TRUE(Capture.Contains("ZorvCreativeMessages: .Comp names no component of a device this server has."));
    EXPECT_FALSE(ZorvCreativeMessages::Resolve(*World, FRpcObjectOrPath()).has_value());
    EXPECT_EQ(ZorvCreativeMessages::Describe(FRpcObjectOrPath()), "nothing");
}

TEST_F(CreativeMessages, ComponentsKeepTheirFirstNameAndTheChannelsTextRoundTrips)
{
    StartOnPlot();
    ABuildingActor* Device = Spawn(OnPlot(0));
    EXPECT_EQ(ZorvCreativeMessages::Encode(*World, *Device), std::nullopt);
    UZorvGameplayMessageComponent* Made = ZorvCreativeMessages::Set(*World, *Device, "TriggerWhenReceived", {});
    ASSERT_NE(Made, nullptr);
    EXPECT_EQ(Made->Outer, Device);
    EXPECT_EQ(Made->Name.ToString(), "TriggerWhenReceived");
    EXPECT_EQ(ZorvCreativeMessages::Encode(*World, *Device), std::nullopt);
    {
        FLogCapture Capture;
        EXPECT_EQ(ZorvCreativeMessages::Set(*World, *Device, "triggerwhenreceived", {"Red", "Blue"}), Made);
        EXPECT_TRUE(Capture.Contains(Device->Name.ToString() + ".triggerwhenreceived is on [Red, Blue]."));
    }
    ZorvCreativeMessages::Set(*World, *Device, "ChannelTrigger", {"Green"});
    EXPECT_EQ(ZorvCreativeMessages::Encode(*World, *Device), "TriggerWhenReceived=Red,Blue;ChannelTrigger=Green");
    EXPECT_EQ(ZorvCreativeMessages::ComponentsOf(*World, *Device).size(), 2u);

    // A trailing number becomes the object name's number.
    UZorvGameplayMessageComponent* Numbered = ZorvCreativeMessages::Set(*World, *Device, "Relay_3", {});
    ASSERT_NE(Numbered, nullptr);
    EXPECT_EQ(Numbered->Name.Number(), 4);

    ABuildingActor* Restored = Spawn(OnPlot(0, 300.0f));
    {
        FLogCapture Capture;
        ZorvCreativeMessages::Restore(*World, *Restored, std::string_view("A=x,,y;;B=;=c;D"));
        EXPECT_TRUE(Capture.Contains(Restored->Name.ToString() + ".B is on []."));
    }
    EXPECT_EQ(ChannelsOf(*Restored, "A"), (FChannels{"x", "y"}));
    ASSERT_NE(Component(*Restored, "B"), nullptr);
    EXPECT_TRUE(Component(*Restored, "B")->Channels.empty());
    EXPECT_EQ(ZorvCreativeMessages::ComponentsOf(*World, *Restored).size(), 2u);
    EXPECT_EQ(ZorvCreativeMessages::Encode(*World, *Restored), "A=x,y");
    ZorvCreativeMessages::Restore(*World, *Restored, std::nullopt);
    EXPECT_EQ(ZorvCreativeMessages::ComponentsOf(*World, *Restored).size(), 2u);
}

TEST_F(CreativeMessages, AClientsComponentsAndChannelsAreBounded)
{
    StartOnPlot();
    ABuildingActor* Device = Spawn(OnPlot(0));
    for (size_t Index = 0; Index < ZorvCreativeMessages::MaxComponentsPerDevice; ++Index)
        ASSERT_NE(ZorvCreativeMessages::Set(*World, *Device, "Comp" + std::to_string(Index) + "x", {}), nullptr);
    FLogCapture Capture;
    EXPECT_EQ(ZorvCreativeMessages::Set(*World, *Device, "OneTooMany", {}), nullptr);
    EXPECT_TRUE(Capture.Contains("message components already - OneTooMany refused."));
    // An existing one is still set.
    FChannels Many;
    for (int Index = 0; Index < 70; ++Index) Many.push_back("C" + std::to_string(Index));
    ASSERT_NE(ZorvCreativeMessages::Set(*World, *Device, "comp0X", Many), nullptr);
    EXPECT_EQ(ChannelsOf(*Device, "Comp0x").size(), ZorvCreativeMessages::MaxChannelsPerComponent);
    EXPECT_TRUE(Capture.Contains("keeps its first 64 of 70 channels - the rest refused."));
}

TEST_F(CreativeMessages, ATransmissionReachesMatchingComponentsOnTheSamePlotOnly)
{
    StartOnPlot();
    ABuildingActor* Sender = Spawn(OnPlot(0));
    ABuildingActor* Near = Spawn(OnPlot(0, 500.0f));
    ABuildingActor* Other = Spawn(OnPlot(1));
    ABuildingActor* Off = Spawn(FVector{0.0f, 0.0f, -100000.0f});
    ZorvCreativeMessages::Set(*World, *Sender, "ChannelTrigger", {"Red"});
    ZorvCreativeMessages::Set(*World, *Sender, "ResetWhenReceived", {"red"});
    ZorvCreativeMessages::Set(*World, *Near, "ResetWhenReceived", {"Blue", "RED"});
    ZorvCreativeMessages::Set(*World, *Near, "Display", {"Red"});
    ZorvCreativeMessages::Set(*World, *Near, "AlsoReceiver", {"Green"});
    ZorvCreativeMessages::Set(*World, *Other, "ResetWhenReceived", {"Red"});
    ZorvCreativeMessages::Set(*World, *Off, "ResetWhenReceived", {"Red"});
    ZorvCreativeMessages::Set(*World, *Off, "ChannelTrigger", {"Red"});

    FLogCapture Capture;
    ZorvCreativeMessages::Send(*World, *Sender, "channeltrigger", nullptr);
    EXPECT_TRUE(Capture.Contains(Sender->Name.ToString() + ".channeltrigger transmits on [Red]."));
    const std::string NotModelled = ".ResetWhenReceived heard the message - not modelled, nothing done.";
    // The sender's other component takes part; the sending one never hears itself.
    EXPECT_EQ(Capture.CountOf(Sender->Name.ToString() + NotModelled), 1u);
    EXPECT_EQ(Capture.CountOf(Near->Name.ToString() + NotModelled), 1u);
    EXPECT_FALSE(Capture.Contains("Display heard"));
    EXPECT_FALSE(Capture.Contains("AlsoReceiver heard"));
    EXPECT_FALSE(Capture.Contains(Other->Name.ToString() + "."));
    // Off the plots nothing transmits; unknown and empty components neither.
    ZorvCreativeMessages::Send(*World, *Off, "ChannelTrigger", nullptr);
    ZorvCreativeMessages::Send(*World, *Sender, "NoSuch", nullptr);
    ZorvCreativeMessages::Set(*World, *Near, "Silent", {});
    ZorvCreativeMessages::Send(*World, *Near, "Silent", nullptr);
    EXPECT_EQ(Capture.CountOf(" transmits on ["), 1u);
    EXPECT_EQ(World->GetSubsystem<ZorvCreativeMessages::FState>().Depth, 0);
}

TEST_F(CreativeMessages, AChainAPlayerSetsOffLogsWithinThatPlayersBudget)
{
    StartOnPlot();
    ABuildingActor* Sender = Spawn(OnPlot(0));
    ZorvCreativeMessages::Set(*World, *Sender, "ChannelTrigger", {"Red"});
    constexpr int32_t Receivers = 3 * FPeerLog::PerSourceLines;
    for (int32_t Index = 0; Index < Receivers; ++Index)
        ZorvCreativeMessages::Set(*World, *Spawn(OnPlot(0, float(Index))), "ResetWhenReceived", {"Red"});

    FPeerLog::Reset();
    FLogCapture Capture;
    {
        FPeerLog::FSourceScope Peer(7);
        ZorvCreativeMessages::Send(*World, *Sender, "ChannelTrigger", Owner);
    }
    const size_t Lines = Capture.CountOf("heard the message - not modelled");
    EXPECT_GT(Lines, 0u);
    EXPECT_LE(Lines, size_t(FPeerLog::PerSourceLines));
    // Of its own accord (no player's datagram) every receiver is logged.
    ZorvCreativeMessages::Send(*World, *Sender, "ChannelTrigger", nullptr);
    EXPECT_EQ(Capture.CountOf("heard the message - not modelled"), Lines + size_t(Receivers));
    FPeerLog::Reset();
}

TEST_F(CreativeMessages, ABarrelExplodesOnItsOwnChannelNameOnly)
{
    StartOnPlot();
    ABuildingActor* Sender = Spawn(OnPlot(0));
    auto* Barrel = dynamic_cast<ABuildingActor*>(World->SpawnActor(GUClassArray::StaticClassForPath<AZorvDeployedActor>(
        "/Game/Creative/Props/B_ExplosiveBarrel_GBA.b_explosivebarrel_gba_c")));
    ASSERT_NE(Barrel, nullptr);
    Barrel->SetActorLocation(OnPlot(0, 200.0f));
    ASSERT_TRUE(ZorvCreativeBarrels::IsBarrel(*Barrel));
    EXPECT_FALSE(ZorvCreativeBarrels::IsBarrel(*Sender));
    ZorvCreativeMessages::Set(*World, *Sender, "ChannelTrigger", {"Boom"});
    ZorvCreativeMessages::Set(*World, *Barrel, "ResetWhenReceived", {"Boom"});
    {
        FLogCapture Capture;
        ZorvCreativeMessages::Send(*World, *Sender, "ChannelTrigger", nullptr);
        EXPECT_FALSE(Capture.Contains(Barrel->Name.ToString()));
        EXPECT_GT(Barrel->Health, 0);
    }
    ZorvCreativeMessages::Set(*World, *Barrel, "explodewhenreceivedon", {"Boom"});
    for (int Round = 0; Round < 2; ++Round)
    {
        FLogCapture Capture;
        ZorvCreativeMessages::Send(*World, *Sender, "ChannelTrigger", nullptr);
        EXPECT_EQ(Capture.CountOf(Barrel->Name.ToString() + " is told to explode."), 1u);
        EXPECT_EQ(Barrel->Health, 0);
    }
}

TEST_F(CreativeMessages, PruneForgetsDestroyedDevicesAndANewOneTakesTheirPlace)
{
    StartOnPlot();
    ABuildingActor* First = Spawn(OnPlot(0));
    ABuildingActor* Second = Spawn(OnPlot(0, 100.0f));
    ABuildingActor* Third = Spawn(OnPlot(0, 200.0f));
    for (ABuildingActor* Device : {First, Second, Third}) ZorvCreativeMessages::Set(*World, *Device, "ResetWhenReceived", {"x"});
    Second->Destroy();
    ZorvCreativeMessages::Prune(*World);
    EXPECT_TRUE(ZorvCreativeMessages::ComponentsOf(*World, *Second).empty());
    ABuildingActor* Fourth = Spawn(OnPlot(0, 300.0f));
    ZorvCreativeMessages::Set(*World, *Fourth, "ResetWhenReceived", {"x"});
    ZorvCreativeMessages::Set(*World, *First, "ChannelTrigger", {"x"});

    FLogCapture Capture;
    ZorvCreativeMessages::Send(*World, *First, "ChannelTrigger", nullptr);
    const std::string Text = Capture.Text();
    const size_t AtFirst = Text.find(First->Name.ToString() + ".ResetWhenReceived heard");
    const size_t AtFourth = Text.find(Fourth->Name.ToString() + ".ResetWhenReceived heard");
    const size_t AtThird = Text.find(Third->Name.ToString() + ".ResetWhenReceived heard");
    ASSERT_NE(AtFourth, std::string::npos);
    EXPECT_LT(AtFirst, AtFourth);
    EXPECT_LT(AtFourth, AtThird);
}

} // namespace
} // namespace vorel::test
