#include "ActorChannelTestKit.h"
#include "TestKit/ContentBlockHeader.h"

#include "Data/GameplayTags.h"
#include "Game/Building/BuildingTrap.h"
#include "Game/Building/BuildingWall.h"
#include "Core/ClassArray.h"
#include "Game/Creative/Creative.h"
#include "Game/Creative/CreativeDevices.h"
#include "Game/Creative/CreativeMinigame.h"
#include "Game/Creative/CreativeMessages.h"
#include "Game/Creative/CreativeOptions.h"
#include "TestKit/CreativeOptionsTestKit.h"
#include "Game/Creative/PlaysetLevelStreamComponent.h"
#include "Game/Creative/ZorvActorOptionsComponent.h"
#include "Game/Creative/ZorvGameplayMessageComponent.h"
#include "Game/Creative/ZorvMinigame.h"
#include "Game/Creative/ZorvLevelSaveComponent.h"
#include "Game/Creative/ZorvMinigameComponents.h"
#include "Game/Creative/ZorvVolume.h"
#include "Core/ObjectGlobals.h"
#include "Net/NetGuidCache.h"
#include "Replication/NativeRepLayouts.h"
#include "Replication/RepLayout.h"
#include "Replication/SharedCompareFrame.h"
#include "World/Pawn.h"
#include "World/World.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>

namespace vorel::test
{
namespace
{

// How a client decodes the payload of a creative block.
enum class ECreativePayload
{
    // A property block of the component's layout.
    Layout,
    // The options component's hand-made block: the id array, a 2-bit 1, the device.
    Options,
    // A message component's hand-made block: its channel tag container.
    Message,
    // Not decoded.
    Skipped,
};

// What a client reads of one creative component block.
struct FCreativeBlockRead : FContentBlockHeader
{
    // Layout payloads.
    std::vector<std::string> Names;
    std::vector<RepTest::FDecodedCommand> Properties;
    // Options payloads.
    std::vector<uint64_t> OptionIds;
    uint32_t OptionsFlag = 0;
    FNetworkGUID OptionsDevice;
    // Message payloads: the tags, none for the empty container.
    std::vector<uint32_t> Tags;
    bool bEmptyContainer = false;
    bool bReadError = false;
};

void CreativeReadOptions(FBitReader& Payload, FCreativeBlockRead& Out)
{
    uint32_t Handle = 0;
    const bool bStart = Payload.ReadBit();
    Payload.SerializeIntPacked(Handle);
    uint8_t CountBytes[2] = {};
    Payload.Serialize(CountBytes, 2);
    const uint32_t Count = uint32_t(CountBytes[0]) | (uint32_t(CountBytes[1]) << 8);
    for (uint32_t Index = 0; Index < Count && !Payload.IsError; ++Index)
    {
        uint32_t Position = 0;
        Payload.SerializeIntPacked(Position);
        uint8_t Bytes[8] = {};
        Payload.Serialize(Bytes, 8);
        uint64_t Id = 0;
        for (int Byte = 7; Byte >= 0; --Byte) Id = (Id << 8) | Bytes[Byte];
        Out.OptionIds.push_back(Id);
        Out.bReadError |= Position != Index + 1;
    }
    uint32_t End = 1;
    uint32_t Four = 0;
    uint32_t Five = 0;
    uint32_t Final = 1;
    Payload.SerializeIntPacked(End);
    Payload.SerializeIntPacked(Four);
    Payload.SerializeInt(Out.OptionsFlag, 4);
    Payload.SerializeIntPacked(Five);
    std::string Path;
    UPackageMapClient::ReadObjectReference(Payload, nullptr, Out.OptionsDevice, Path, 0);
    Payload.SerializeIntPacked(Final);
    Out.bReadError |= bStart || Handle != 3 || End != 0 || Four != 4 || Five != 5 || Final != 0;
}

void CreativeReadMessage(FBitReader& Payload, FCreativeBlockRead& Out)
{
    uint32_t Handle = 0;
    const bool bStart = Payload.ReadBit();
    Payload.SerializeIntPacked(Handle);
    Out.bEmptyContainer = Payload.ReadBit();
    if (!Out.bEmptyContainer)
    {
        const uint32_t Count = Payload.ReadInt(128);
        for (uint32_t Index = 0; Index < Count && !Payload.IsError; ++Index) Out.Tags.push_back(Payload.ReadInt(16384));
    }
    uint32_t End = 1;
    Payload.SerializeIntPacked(End);
    Out.bReadError |= bStart || Handle != 3 || End != 0;
}

// One content block (header, payload bit count, payload) from where the
// reader stands.
FCreativeBlockRead CreativeReadBlock(FBitReader& Reader, ECreativePayload Kind, const FRepLayout* Layout)
{
    FCreativeBlockRead Out;
    ReadContentBlockHeader(Reader, Out);
    FBitReader Payload;
    Payload.SetData(Reader, Out.PayloadBits);
    switch (Kind)
    {
    case ECreativePayload::Layout:
        if (Layout != nullptr) Out.Properties = RepTest::FRepBlockReader(*Layout).ReadPropertyBlock(Payload);
        for (const auto& Command : Out.Properties) Out.Names.push_back(Command.Name);
        break;
    case ECreativePayload::Options: CreativeReadOptions(Payload, Out); break;
    case ECreativePayload::Message: CreativeReadMessage(Payload, Out); break;
    case ECreativePayload::Skipped: return Out;
    }
    Out.bReadError = Out.bReadError || Payload.IsError || Payload.GetBitsLeft() != 0 || Reader.IsError;
    return Out;
}

FCreativeBlockRead CreativeReadBunch(const FCapturingActorChannel::FSentBunch& Sent, ECreativePayload Kind,
                                     const FRepLayout* Layout)
{
    std::vector<uint8_t> Bytes = Sent.Bytes;
    FBitReader Reader(std::span<uint8_t>(Bytes), Sent.NumBits);
    FCreativeBlockRead Out = CreativeReadBlock(Reader, Kind, Layout);
    Out.bReadError = Out.bReadError || Reader.GetBitsLeft() != 0;
    return Out;
}

FNetworkGUID CreativeGuidOf(FActorChannelRig& Rig, const UObject* Object)
{
    return Rig.Pair.Server.PackageMap->GetGuidCache()->GetNetGUID(Object);
}

// The blocks of Object among the reliable bunches the channel sent since the
// last call.
std::vector<FCreativeBlockRead> CreativeBlocksSent(FActorChannelRig& Rig, FCapturingActorChannel& Channel,
                                                   const UObject* Object, ECreativePayload Kind,
                                                   const FRepLayout* Layout)
{
    std::vector<FCreativeBlockRead> Out;
    const FNetworkGUID Guid = CreativeGuidOf(Rig, Object);
    for (const auto& Sent : FActorChannelRig::Take(Channel))
    {
        if (!Sent.bReliable) continue;
        FCreativeBlockRead Read = CreativeReadBunch(Sent, Kind, Layout);
        if (Guid.IsValid() && !Read.bIsActor && Read.Guid == Guid) Out.push_back(std::move(Read));
    }
    return Out;
}

// One forced update, then the object's blocks.
std::vector<FCreativeBlockRead> CreativeUpdate(FActorChannelRig& Rig, FCapturingActorChannel& Channel,
                                               const UObject* Object, ECreativePayload Kind,
                                               const FRepLayout* Layout = nullptr)
{
    Channel.ReplicateActorUpdate(true);
    return CreativeBlocksSent(Rig, Channel, Object, Kind, Layout);
}

FCapturingActorChannel* CreativeOpen(FActorChannelRig& Rig, AActor& Actor, bool bAcked = true)
{
    FCapturingActorChannel* Channel = Rig.Open(Actor, bAcked);
    FActorChannelRig::Take(*Channel);
    return Channel;
}

// The setting that makes a rig's world the creative hub, whose devices get
// their components.
const std::string CreativeHub(ZorvCreative::GroupMasterPath);

class CreativeDeviceBlocks : public ::testing::Test
{
protected:
    void SetUp() override { Log::SetSilenced(true); }
    void TearDown() override { Log::SetSilenced(false); }
};

// ---- Options ---------------------------------------------------------------------------------

// Which actors get the options block, and when the block goes out again.
TEST_F(CreativeDeviceBlocks, OptionsGoOutWhenTheIdsChangeAndNotBeforeTheirTime)
{
    enum class EActor
    {
        Wall,
        SettingsBuilding,
        Pawn,
    };
    struct FStep
    {
        // Applied before the update.
        std::function<void(UWorld&, UZorvActorOptionsComponent&)> Change;
        // The ids of the block sent, or none for no block.
        std::optional<std::vector<uint64_t>> Sent;
    };
    const auto Ids = [](std::vector<uint64_t> Values) {
        return [=](UWorld&, UZorvActorOptionsComponent& Options) { Options.OptionIds = Values; };
    };
    const auto Nothing = [](UWorld&, UZorvActorOptionsComponent&) {};
    using FIds = std::vector<uint64_t>;
    const struct
    {
        const char* Name;
        EActor Actor;
        std::vector<FStep> Steps;
    } Cases[] = {
        {"a device wall: sent, then only changes",
         EActor::Wall,
         {{Ids({1, 255}), FIds{1, 255}},
          {Nothing, std::nullopt},
          {Ids({1, 255}), std::nullopt},
          {Ids({255, 1}), FIds{255, 1}},
          {Ids({}), FIds{}},
          {Ids({0xFFFFFFFFFFFFFFFFull}), FIds{0xFFFFFFFFFFFFFFFFull}}}},
        {"the minigame settings building", EActor::SettingsBuilding, {{Ids({7}), FIds{7}}}},
        {"an empty list is sent once", EActor::Wall, {{Nothing, FIds{}}, {Nothing, std::nullopt}}},
        {"not before the hold ends",
         EActor::Wall,
         {{[](UWorld& World, UZorvActorOptionsComponent& Options) {
               Options.OptionIds = {3};
               World.TimeSeconds = 0.0f;
               Options.HoldUntil = 5.0f;
           },
           std::nullopt},
          {[](UWorld& World, UZorvActorOptionsComponent&) { World.TimeSeconds = 4.5f; }, std::nullopt},
          {[](UWorld& World, UZorvActorOptionsComponent&) { World.TimeSeconds = 5.0f; }, FIds{3}}}},
        {"a pawn is no device", EActor::Pawn, {{Ids({1}), std::nullopt}}},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FActorChannelRig Rig;
        AActor* Device = nullptr;
        switch (Case.Actor)
        {
        case EActor::Wall: Device = Rig.Spawn<ABuildingWall>(); break;
        case EActor::SettingsBuilding: Device = Rig.Spawn<AZorvMinigameSettingsBuilding>(); break;
        case EActor::Pawn: Device = Rig.Spawn<APawn>(); break;
        }
        UZorvActorOptionsComponent& Options = TestKit::PublishedOptionsComponent(*Rig.World, *Device);
        FCapturingActorChannel* Channel = CreativeOpen(Rig, *Device);
        for (size_t Step = 0; Step < Case.Steps.size(); ++Step)
        {
            SCOPED_TRACE(Step);
            Case.Steps[Step].Change(*Rig.World, Options);
            const auto Blocks = CreativeUpdate(Rig, *Channel, &Options, ECreativePayload::Options);
            if (!Case.Steps[Step].Sent)
            {
                EXPECT_TRUE(Blocks.empty());
                continue;
            }
            ASSERT_EQ(Blocks.size(), 1u);
            EXPECT_TRUE(Blocks[0].bHasRepLayout);
            EXPECT_FALSE(Blocks[0].bReadError);
            EXPECT_EQ(Blocks[0].OptionIds, *Case.Steps[Step].Sent);
            EXPECT_EQ(Blocks[0].OptionsFlag, 1u);
            EXPECT_EQ(Blocks[0].OptionsDevice, CreativeGuidOf(Rig, Device));
        }
    }
}

TEST_F(CreativeDeviceBlocks, TheOptionsLineCountsTheIdsAndPrintsThemInHex)
{
    FActorChannelRig Rig;
    auto* Device = Rig.Spawn<ABuildingWall>();
    UZorvActorOptionsComponent& Options = TestKit::PublishedOptionsComponent(*Rig.World, *Device);
    Options.OptionIds = {1, 255};
    FCapturingActorChannel* Channel = CreativeOpen(Rig, *Device);
    FLogCapture Capture;
    Channel->ReplicateActorUpdate(true);
    EXPECT_TRUE(Capture.Contains("ReplicateOptionsComponent: ChIndex=" + std::to_string(Channel->ChIndex) + " " +
                                 Device->Name.ToString() + "." + Options.Name.ToString() +
                                 " 2 option id(s) [1, ff]"))
        << Capture.Text();
}

// ---- Minigame logic ----------------------------------------------------------------------------

struct FCreativeMinigameDevice
{
    ABuildingActor* Device = nullptr;
    AZorvMinigame* Minigame = nullptr;
    UZorvMinigameLogicComponent* Logic = nullptr;
};

// A device on plot 1 of a creative rig, whose game is made for it; without
// a minigame the component is made and then loses its game.
FCreativeMinigameDevice CreativeMinigameDevice(FActorChannelRig& Rig, bool bWithMinigame = true)
{
    FCreativeMinigameDevice Made;
    // The world's first phase tick settles that its devices run.
    ZorvCreativeDevices::Tick(*Rig.World, 0.0f);
    auto* Volume = Rig.Spawn<AZorvVolume>();
    ZorvCreativeMinigame::EnsurePlot(*Rig.World, 0, *Volume);
    const ZorvCreativeMinigame::FGame* Game = ZorvCreativeMinigame::GameOfPlot(*Rig.World, 0);
    EXPECT_NE(Game, nullptr);
    if (Game == nullptr) return Made;
    Made.Minigame = Game->Minigame.Get();
    Made.Device = dynamic_cast<ABuildingActor*>(Rig.World->SpawnActor(GUClassArray::StaticClassForPath<ABuildingActor>(
        "/Game/Creative/Devices/PG_Cube_ColorChanging.PG_Cube_ColorChanging_C")));
    const FVector Centre = ZorvCreative::Plots()[0].VolumeAt;
    Made.Device->SetActorLocation(FVector{Centre.X + 300.0f, Centre.Y, Centre.Z + 100.0f});
    Made.Logic = ZorvCreativeDevices::ComponentOf(*Rig.World, *Made.Device);
    EXPECT_NE(Made.Logic, nullptr);
    if (Made.Logic != nullptr && !bWithMinigame) Made.Logic->CurrentMinigame = nullptr;
    return Made;
}

const FRepLayout* CreativeLogicLayout() { return NativeRepLayouts::Find("MinigameLogicComponent"); }

// The update pass's minigame block: once per channel, and only once the
// minigame has a channel on the connection.
TEST_F(CreativeDeviceBlocks, TheMinigameBlockWaitsForTheMinigamesChannelAndGoesOnce)
{
    FActorChannelRig Rig({{"ADDITIONAL_LEVELS", CreativeHub}});
    const FCreativeMinigameDevice Made = CreativeMinigameDevice(Rig);
    FCapturingActorChannel* Channel = CreativeOpen(Rig, *Made.Device);
    const FRepLayout* Layout = CreativeLogicLayout();
    ASSERT_NE(Layout, nullptr);

    EXPECT_TRUE(CreativeUpdate(Rig, *Channel, Made.Logic, ECreativePayload::Layout, Layout).empty());
    // Any channel of the minigame will do, acknowledged or not.
    Rig.Open(*Made.Minigame, false);
    const auto Blocks = CreativeUpdate(Rig, *Channel, Made.Logic, ECreativePayload::Layout, Layout);
    ASSERT_EQ(Blocks.size(), 1u);
    EXPECT_FALSE(Blocks[0].bReadError);
    ASSERT_EQ(Blocks[0].Names, std::vector<std::string>{"CurrentMinigame"});
    EXPECT_EQ(Blocks[0].Properties[0].Handle, 4u);
    EXPECT_EQ(Blocks[0].Properties[0].Value.Guid, CreativeGuidOf(Rig, Made.Minigame).Value);

    // A later change of minigame is not sent on this channel.
    Made.Logic->CurrentMinigame = Rig.Spawn<AZorvMinigame>();
    Rig.Open(*Made.Logic->CurrentMinigame.Get());
    EXPECT_TRUE(CreativeUpdate(Rig, *Channel, Made.Logic, ECreativePayload::Layout, Layout).empty());
}

TEST_F(CreativeDeviceBlocks, NoMinigameBlockWithoutAMinigameOrForANonBuilding)
{
    {
        SCOPED_TRACE("no current minigame");
        FActorChannelRig Rig({{"ADDITIONAL_LEVELS", CreativeHub}});
        const FCreativeMinigameDevice Made = CreativeMinigameDevice(Rig, false);
        Rig.Open(*Made.Minigame);
        FCapturingActorChannel* Channel = CreativeOpen(Rig, *Made.Device);
        EXPECT_TRUE(CreativeUpdate(Rig, *Channel, Made.Logic, ECreativePayload::Layout, CreativeLogicLayout()).empty());
    }
    {
        SCOPED_TRACE("a pawn on a plot with a game");
        FActorChannelRig Rig({{"ADDITIONAL_LEVELS", CreativeHub}});
        const FCreativeMinigameDevice Made = CreativeMinigameDevice(Rig);
        auto* Pawn = Rig.Spawn<APawn>();
        Pawn->SetActorLocation(Made.Device->Location);
        // Only pieces of the listed classes get a component.
        EXPECT_EQ(ZorvCreativeDevices::ComponentOf(*Rig.World, *Pawn), nullptr);
    }
}

// What follows the actor's own content block in an opening bunch: nothing,
// or the minigame component's block.
std::optional<FCreativeBlockRead> CreativeOpeningTail(const FCapturingActorChannel::FSentBunch& Sent,
                                                      bool& bReadError)
{
    std::vector<uint8_t> Bytes = Sent.Bytes;
    FBitReader Reader(std::span<uint8_t>(Bytes), Sent.NumBits);
    FNetworkGUID ActorGuid;
    FNetworkGUID Archetype;
    ReadNewActorHeader(Reader, ActorGuid, Archetype);
    FContentBlockHeader Actor;
    ReadContentBlockHeader(Reader, Actor);
    FBitReader Skipped;
    Skipped.SetData(Reader, Actor.PayloadBits);
    bReadError = !Actor.bHasRepLayout || !Actor.bIsActor || Reader.IsError;
    if (Reader.GetBitsLeft() == 0) return std::nullopt;
    FCreativeBlockRead Tail = CreativeReadBlock(Reader, ECreativePayload::Layout, CreativeLogicLayout());
    bReadError = bReadError || Tail.bReadError || Reader.GetBitsLeft() != 0;
    return Tail;
}

// The minigame component at channel open: it rides the opening bunch only
// when the client has acknowledged the minigame's own channel; otherwise the
// first due update sends it.
TEST_F(CreativeDeviceBlocks, TheMinigameBlockRidesTheOpeningBunchOnceTheMinigamesChannelIsAcknowledged)
{
    const struct
    {
        const char* Name;
        std::optional<bool> MinigameChannelAcked;
        bool bOnOpen;
        bool bOnFirstUpdate;
    } Cases[] = {
        {"acknowledged", true, true, false},
        {"open, not acknowledged", false, false, true},
        {"no minigame channel", std::nullopt, false, false},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FActorChannelRig Rig({{"ADDITIONAL_LEVELS", CreativeHub}});
        const FCreativeMinigameDevice Made = CreativeMinigameDevice(Rig);
        if (Case.MinigameChannelAcked) Rig.Open(*Made.Minigame, *Case.MinigameChannelAcked);

        FLogCapture Capture;
        FCapturingActorChannel* Channel = Rig.Open(*Made.Device);
        const auto Opening = FActorChannelRig::Take(*Channel);
        ASSERT_EQ(Opening.size(), 1u);
        bool bReadError = false;
        const std::optional<FCreativeBlockRead> Tail = CreativeOpeningTail(Opening[0], bReadError);
        EXPECT_FALSE(bReadError);
        EXPECT_EQ(Tail.has_value(), Case.bOnOpen);
        const std::string Line = "WriteMinigameComponentOnOpen: ChIndex=" + std::to_string(Channel->ChIndex) + " " +
                                 Made.Device->Name.ToString() + "." + Made.Logic->Name.ToString() +
                                 " rides the opening bunch.";
        EXPECT_EQ(Capture.Contains(Line), Case.bOnOpen) << Capture.Text();
        if (Tail)
        {
            EXPECT_EQ(Tail->Guid, CreativeGuidOf(Rig, Made.Logic));
            EXPECT_TRUE(Tail->bHasRepLayout);
            ASSERT_EQ(Tail->Names, std::vector<std::string>{"CurrentMinigame"});
            EXPECT_EQ(Tail->Properties[0].Value.Guid, CreativeGuidOf(Rig, Made.Minigame).Value);
        }
        const auto Update = CreativeUpdate(Rig, *Channel, Made.Logic, ECreativePayload::Layout, CreativeLogicLayout());
        EXPECT_EQ(Update.size(), Case.bOnFirstUpdate ? 1u : 0u);
        EXPECT_TRUE(CreativeUpdate(Rig, *Channel, Made.Logic, ECreativePayload::Layout, CreativeLogicLayout()).empty());
    }
}

// ---- Item spawner ------------------------------------------------------------------------------

struct FCreativeSpawner
{
    ABuildingTrap* Trap = nullptr;
    UZorvMinigameSpawnerComponent* Spawner = nullptr;
};

// A trap whose item list has Entries items, and its spawner component; with
// no items, the component made for one item and emptied again.
FCreativeSpawner CreativeSpawner(FActorChannelRig& Rig, size_t Entries, ETrapKind Kind = ETrapKind::ItemSpawner)
{
    FCreativeSpawner Made;
    Made.Trap = dynamic_cast<ABuildingTrap*>(Rig.World->SpawnActor(GUClassArray::StaticClassForPath<ABuildingTrap>(
        "/Game/Orvane/Creative/Devices/Trap_Floor_Minigame_Spawner/Trap_Floor_Minigame_Spawner.Trap_Floor_Minigame_Spawner_C")));
    Made.Trap->TrapKind = Kind;
    auto& Items = ZorvCreativeDevices::ItemsOf(Rig.World->GetSubsystem<ZorvCreativeDevices::FState>(), *Made.Trap);
    for (size_t Index = 0; Index < std::max<size_t>(Entries, 1); ++Index)
        Items.push_back({"Pickup_" + std::to_string(Index), int32_t(Index + 1)});
    Made.Spawner = ZorvCreativeDevices::SpawnerComponentOf(*Rig.World, *Made.Trap);
    EXPECT_NE(Made.Spawner, nullptr);
    if (Entries == 0)
    {
        Items.clear();
        EXPECT_EQ(ZorvCreativeDevices::SpawnerComponentOf(*Rig.World, *Made.Trap), Made.Spawner);
        EXPECT_TRUE(Made.Spawner->ToSpawnList.empty());
    }
    return Made;
}

const FRepLayout* CreativeSpawnerLayout() { return NativeRepLayouts::Find("MinigameSpawnerComponent"); }

// The number of entries of the spawner block the update at the driver's
// current time sent, or none without a block.
std::optional<size_t> CreativeSpawnerUpdate(FActorChannelRig& Rig, FCapturingActorChannel& Channel,
                                            const FCreativeSpawner& Made)
{
    const auto Blocks = CreativeUpdate(Rig, Channel, Made.Spawner, ECreativePayload::Layout, CreativeSpawnerLayout());
    EXPECT_LE(Blocks.size(), 1u);
    // The cap holds only while the block is written.
    EXPECT_EQ(Made.Spawner->VisibleLength(), std::numeric_limits<int32_t>::max());
    if (Blocks.empty()) return std::nullopt;
    EXPECT_FALSE(Blocks[0].bReadError);
    EXPECT_EQ(Blocks[0].Names, std::vector<std::string>{"ToSpawnList"});
    if (Blocks[0].Properties.empty()) return std::nullopt;
    return Blocks[0].Properties[0].Value.Elements.size();
}

// The spawner's list over time: the first entry one preview delay after the
// channel first looked, then at most one more per step.
TEST_F(CreativeDeviceBlocks, TheSpawnerShowsItsListOneEntryPerStep)
{
    struct FLook
    {
        float Time;
        std::optional<size_t> Entries;
    };
    const struct
    {
        const char* Name;
        std::initializer_list<FSettingPair> Settings;
        size_t ListLength;
        std::vector<FLook> Looks;
    } Cases[] = {
        {"defaults: 10 s delay, 4 s step",
         {{"ADDITIONAL_LEVELS", CreativeHub}},
         5,
         {{100.0f, std::nullopt},
          {109.9f, std::nullopt},
          {110.0f, 1},
          {111.0f, std::nullopt},
          {113.9f, std::nullopt},
          {114.0f, 2},
          {119.0f, 3},
          // Long after: still one more entry per block, and the step counts
          // from the last block.
          {140.0f, 4},
          {141.0f, std::nullopt},
          {144.0f, 5},
          {200.0f, std::nullopt}}},
        {"a step below half a second counts as half a second",
         {{"ADDITIONAL_LEVELS", CreativeHub}, {"CREATIVE_SPAWNER_PREVIEW_STEP", "0.1"}},
         4,
         {{0.0f, std::nullopt},
          {10.0f, 1},
          {10.2f, std::nullopt},
          {10.5f, 2},
          {10.6f, std::nullopt},
          {11.0f, 3},
          {11.5f, 4}}},
        {"settings that are not numbers take the defaults",
         {{"ADDITIONAL_LEVELS", CreativeHub}, {"CREATIVE_SPAWNER_PREVIEW_DELAY", "soon"}, {"CREATIVE_SPAWNER_PREVIEW_STEP", "NaN"}},
         3,
         {{50.0f, std::nullopt}, {60.0f, 1}, {63.0f, std::nullopt}, {64.0f, 2}}},
        // The first look works out a start of exactly 0: the preview still
        // goes on (a start of 0 is not taken for "not yet looked").
        {"no delay at driver time 0",
         {{"ADDITIONAL_LEVELS", CreativeHub}, {"CREATIVE_SPAWNER_PREVIEW_DELAY", "0"}},
         3,
         {{0.0f, 1}, {1.0f, std::nullopt}, {4.0f, 2}, {8.0f, 3}}},
        {"an empty list is sent once, empty", {{"ADDITIONAL_LEVELS", CreativeHub}}, 0, {{10.0f, std::nullopt}, {20.0f, 0}, {30.0f, std::nullopt}}},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FActorChannelRig Rig(Case.Settings);
        const FCreativeSpawner Made = CreativeSpawner(Rig, Case.ListLength);
        Rig.Pair.ServerDriver.Time = Case.Looks.front().Time;
        FCapturingActorChannel* Channel = CreativeOpen(Rig, *Made.Trap);
        for (const FLook& Look : Case.Looks)
        {
            SCOPED_TRACE(Look.Time);
            Rig.Pair.ServerDriver.Time = Look.Time;
            EXPECT_EQ(CreativeSpawnerUpdate(Rig, *Channel, Made), Look.Entries);
        }
    }
}

TEST_F(CreativeDeviceBlocks, OnlyAnItemSpawnerTrapGetsTheSpawnerBlock)
{
    const struct
    {
        const char* Name;
        ETrapKind Kind;
        bool bBlock;
    } Cases[] = {{"item spawner", ETrapKind::ItemSpawner, true}, {"launch pad", ETrapKind::LaunchPad, false}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FActorChannelRig Rig({{"ADDITIONAL_LEVELS", CreativeHub}, {"CREATIVE_SPAWNER_PREVIEW_DELAY", "0"}});
        const FCreativeSpawner Made = CreativeSpawner(Rig, 2, Case.Kind);
        Rig.Pair.ServerDriver.Time = 5.0f;
        FCapturingActorChannel* Channel = CreativeOpen(Rig, *Made.Trap);
        EXPECT_EQ(CreativeSpawnerUpdate(Rig, *Channel, Made).has_value(), Case.bBlock);
    }
}

// Two clients of one spawner, one far into the preview and one just arrived,
// in one shared compare frame: each is shown its own part of the list.
TEST_F(CreativeDeviceBlocks, EachClientSeesItsOwnPartOfTheSpawnerListInASharedPass)
{
    FActorChannelRig Rig({{"ADDITIONAL_LEVELS", CreativeHub}, {"CREATIVE_SPAWNER_PREVIEW_DELAY", "0"}});
    const FCreativeSpawner Made = CreativeSpawner(Rig, 5);
    FCapturingActorChannel* Early = CreativeOpen(Rig, *Made.Trap);
    for (float Time : {0.0f, 4.0f, 8.0f})
    {
        Rig.Pair.ServerDriver.Time = Time;
        CreativeSpawnerUpdate(Rig, *Early, Made);
    }
    Rig.Pair.ServerDriver.Time = 12.0f;
    FCapturingActorChannel* Late = CreativeOpen(Rig, *Made.Trap);
    {
        FSharedPassScope Pass(FRepLayout::NewSharedFrame());
        EXPECT_EQ(CreativeSpawnerUpdate(Rig, *Early, Made), std::optional<size_t>(4));
        EXPECT_EQ(CreativeSpawnerUpdate(Rig, *Late, Made), std::optional<size_t>(1));
    }
    // Before either's next step nothing has changed for either client, in
    // whichever order they are compared.
    Rig.Pair.ServerDriver.Time = 12.5f;
    FSharedPassScope Pass(FRepLayout::NewSharedFrame());
    EXPECT_EQ(CreativeSpawnerUpdate(Rig, *Late, Made), std::nullopt);
    EXPECT_EQ(CreativeSpawnerUpdate(Rig, *Early, Made), std::nullopt);
}

// ---- Message components ----------------------------------------------------------------------

// The channel names of the generated tag table at two net indices, and one
// that has no tag.
struct FCreativeChannelNames
{
    std::string First;
    std::string Second;
    int32_t FirstIndex = 0;
    int32_t SecondIndex = 0;
    std::string Untagged = "Creative.NoSuchMessageChannel";
};

FCreativeChannelNames CreativeChannelNames()
{
    FCreativeChannelNames Names;
    Names.FirstIndex = 5;
    Names.SecondIndex = 300;
    Names.First = std::string(ZorvGameplayTags::NameOf(Names.FirstIndex).value_or(""));
    Names.Second = std::string(ZorvGameplayTags::NameOf(Names.SecondIndex).value_or(""));
    return Names;
}

TEST_F(CreativeDeviceBlocks, MessageComponentsSendTheirTagsWhenTheyChange)
{
    const FCreativeChannelNames Names = CreativeChannelNames();
    ASSERT_FALSE(Names.First.empty());
    ASSERT_FALSE(Names.Second.empty());
    ASSERT_FALSE(ZorvGameplayTags::IndexOf(Names.Untagged).has_value());
    using FTags = std::vector<uint32_t>;
    const struct
    {
        const char* Name;
        std::vector<std::string> Channels;
        // The tags of the block sent, or none for no block.
        std::optional<FTags> Sent;
    } Steps[] = {
        {"a name without a tag is left out", {Names.Untagged, Names.Second}, FTags{300}},
        {"unchanged", {Names.Untagged, Names.Second}, std::nullopt},
        {"only an untagged name more: the same tags", {Names.Untagged, Names.Second, "Also.NoTag"}, std::nullopt},
        {"a tag more", {Names.First, Names.Second}, FTags{5, 300}},
        {"reordered", {Names.Second, Names.First}, FTags{300, 5}},
        {"emptied: the empty container", {}, FTags{}},
        {"still empty", {}, std::nullopt},
    };
    FActorChannelRig Rig;
    auto* Device = Rig.Spawn<ABuildingWall>();
    UZorvGameplayMessageComponent& Component = *ZorvCreativeMessages::Set(*Rig.World, *Device, "TriggerWhenReceived", {});
    FCapturingActorChannel* Channel = CreativeOpen(Rig, *Device);
    for (const auto& Step : Steps)
    {
        SCOPED_TRACE(Step.Name);
        ASSERT_EQ(ZorvCreativeMessages::Set(*Rig.World, *Device, "TriggerWhenReceived", Step.Channels), &Component);
        const auto Blocks = CreativeUpdate(Rig, *Channel, &Component, ECreativePayload::Message);
        if (!Step.Sent)
        {
            EXPECT_TRUE(Blocks.empty());
            continue;
        }
        ASSERT_EQ(Blocks.size(), 1u);
        EXPECT_TRUE(Blocks[0].bHasRepLayout);
        EXPECT_FALSE(Blocks[0].bReadError);
        EXPECT_EQ(Blocks[0].bEmptyContainer, Step.Sent->empty());
        EXPECT_EQ(Blocks[0].Tags, *Step.Sent);
    }
}

TEST_F(CreativeDeviceBlocks, EachMessageComponentOfADeviceHasItsOwnBlockAndLine)
{
    const FCreativeChannelNames Names = CreativeChannelNames();
    FActorChannelRig Rig;
    auto* Device = Rig.Spawn<ABuildingWall>();
    UZorvGameplayMessageComponent& Silent = *ZorvCreativeMessages::Set(*Rig.World, *Device, "Display", {});
    ASSERT_NE(ZorvCreativeMessages::Set(*Rig.World, *Device, "TriggerWhenReceived", {Names.Untagged}), nullptr);
    UZorvGameplayMessageComponent& Tagged =
        *ZorvCreativeMessages::Set(*Rig.World, *Device, "ChannelTrigger", {Names.Untagged, Names.Second});
    FCapturingActorChannel* Channel = CreativeOpen(Rig, *Device);

    FLogCapture Capture;
    Channel->ReplicateActorUpdate(true);
    const auto Sent = FActorChannelRig::Take(*Channel);
    std::vector<FNetworkGUID> Guids;
    for (const auto& Bunch : Sent)
        if (Bunch.bReliable) Guids.push_back(CreativeReadBunch(Bunch, ECreativePayload::Message, nullptr).Guid);
    // A component whose list never had a tag is never sent.
    EXPECT_EQ(Guids, std::vector<FNetworkGUID>{CreativeGuidOf(Rig, &Tagged)});
    EXPECT_TRUE(Capture.Contains("ReplicateMessageComponents: ChIndex=" + std::to_string(Channel->ChIndex) + " " +
                                 Device->Name.ToString() + "." + Tagged.Name.ToString() + " channels [" +
                                 Names.Untagged + ", " + Names.Second + "]"))
        << Capture.Text();
    EXPECT_EQ(Capture.CountOf("ReplicateMessageComponents: "), 1u);
    (void)Silent;
}

// ---- Plot volume ------------------------------------------------------------------------------

// The plot's three components over a plot's life: each block goes out once
// there is something to show, then only changes.
TEST_F(CreativeDeviceBlocks, APlotVolumeSendsItsComponentsOnceTheyHoldSomething)
{
    using FNames = std::vector<std::string>;
    struct FStep
    {
        const char* Name;
        std::function<void(AZorvVolume&, AZorvMinigame&)> Change;
        // The names of each component's block, none for no block.
        std::optional<FNames> LevelSave;
        std::optional<FNames> PlaysetStream;
        std::optional<FNames> MinigameVolume;
    };
    const FNames Stream = {"ClientPlaysetData.PackageName", "ClientPlaysetData.UniquePackageName",
                           "ClientPlaysetData.Location", "ClientPlaysetData.Rotation", "ClientPlaysetData.bValid"};
    const FStep Steps[] = {
        {"an empty plot: nothing", [](AZorvVolume&, AZorvMinigame&) {}, std::nullopt, std::nullopt, std::nullopt},
        {"a stream that is not valid yet: still nothing",
         [](AZorvVolume& Volume, AZorvMinigame&) {
             Volume.PlaysetLevelStreamComponent->PackageName = FName("/Game/Plots/Bench_Island");
         },
         std::nullopt, std::nullopt, std::nullopt},
        {"an owner",
         [](AZorvVolume& Volume, AZorvMinigame&) {
             Volume.LevelSaveComponent->AccountIdOfOwner = FUniqueNetIdRepl(FName("QTL"), "0123456789abcdef");
         },
         FNames{"AccountIdOfOwner", "bIsLoaded"}, std::nullopt, std::nullopt},
        {"the island loads and its stream becomes valid",
         [](AZorvVolume& Volume, AZorvMinigame&) {
             Volume.LevelSaveComponent->bIsLoaded = true;
             Volume.PlaysetLevelStreamComponent->bValid = true;
         },
         FNames{"bIsLoaded"}, Stream, std::nullopt},
        {"a minigame runs on it",
         [](AZorvVolume& Volume, AZorvMinigame& Minigame) { Volume.MinigameVolumeComponent->CurrentMinigame = &Minigame; },
         std::nullopt, std::nullopt, FNames{"CurrentMinigame"}},
        {"the stream becomes invalid: sent, once",
         [](AZorvVolume& Volume, AZorvMinigame&) { Volume.PlaysetLevelStreamComponent->bValid = false; },
         std::nullopt, FNames{"ClientPlaysetData.bValid"}, std::nullopt},
        {"unchanged", [](AZorvVolume&, AZorvMinigame&) {}, std::nullopt, std::nullopt, std::nullopt},
    };
    FActorChannelRig Rig;
    auto* Volume = Rig.Spawn<AZorvVolume>();
    auto* Minigame = Rig.Spawn<AZorvMinigame>();
    const auto Make = [&]<typename T>(T*& Slot) {
        Slot = UObjectGlobals::NewObject<T>(Volume, GUClassArray::StaticClass<T>());
    };
    Make(Volume->LevelSaveComponent);
    Make(Volume->PlaysetLevelStreamComponent);
    Make(Volume->MinigameVolumeComponent);
    FCapturingActorChannel* Channel = CreativeOpen(Rig, *Volume);
    for (const FStep& Step : Steps)
    {
        SCOPED_TRACE(Step.Name);
        Step.Change(*Volume, *Minigame);
        Channel->ReplicateActorUpdate(true);
        const auto Sent = FActorChannelRig::Take(*Channel);
        const auto Check = [&](const UObject* Component, const char* LayoutName, const std::optional<FNames>& Expected) {
            SCOPED_TRACE(LayoutName);
            std::vector<FCreativeBlockRead> Blocks;
            for (const auto& Bunch : Sent)
            {
                if (!Bunch.bReliable) continue;
                const FCreativeBlockRead Header = CreativeReadBunch(Bunch, ECreativePayload::Skipped, nullptr);
                if (Header.bIsActor || Header.Guid != CreativeGuidOf(Rig, Component)) continue;
                Blocks.push_back(CreativeReadBunch(Bunch, ECreativePayload::Layout, NativeRepLayouts::Find(LayoutName)));
            }
            if (!Expected)
            {
                EXPECT_TRUE(Blocks.empty());
                return;
            }
            ASSERT_EQ(Blocks.size(), 1u);
            EXPECT_FALSE(Blocks[0].bReadError);
            EXPECT_EQ(Blocks[0].Names, *Expected);
        };
        Check(Volume->LevelSaveComponent, "LevelSaveComponent", Step.LevelSave);
        Check(Volume->PlaysetLevelStreamComponent, "PlaysetLevelStreamComponent", Step.PlaysetStream);
        Check(Volume->MinigameVolumeComponent, "MinigameVolumeComponent", Step.MinigameVolume);
    }
}

// ---- Order ----------------------------------------------------------------------------------

// A trap that is an item spawner and a device with options, a minigame and
// a message component: its blocks go out in the writers' order, before the
// trap's own update.
TEST_F(CreativeDeviceBlocks, ADeviceTrapsBlocksGoOutInTheWritersOrder)
{
    const FCreativeChannelNames Names = CreativeChannelNames();
    FActorChannelRig Rig({{"ADDITIONAL_LEVELS", CreativeHub}, {"CREATIVE_SPAWNER_PREVIEW_DELAY", "0"}});
    const FCreativeSpawner Made = CreativeSpawner(Rig, 2);
    UZorvActorOptionsComponent& Options = TestKit::PublishedOptionsComponent(*Rig.World, *Made.Trap);
    Options.OptionIds = {9};
    ZorvCreativeDevices::Tick(*Rig.World, 0.0f);
    auto* Volume = Rig.Spawn<AZorvVolume>();
    ZorvCreativeMinigame::EnsurePlot(*Rig.World, 0, *Volume);
    AZorvMinigame* Minigame = ZorvCreativeMinigame::GameOfPlot(*Rig.World, 0)->Minigame.Get();
    const FVector Centre = ZorvCreative::Plots()[0].VolumeAt;
    Made.Trap->SetActorLocation(FVector{Centre.X, Centre.Y + 300.0f, Centre.Z});
    UZorvMinigameLogicComponent* LogicMade = ZorvCreativeDevices::ComponentOf(*Rig.World, *Made.Trap);
    ASSERT_NE(LogicMade, nullptr);
    UZorvMinigameLogicComponent& Logic = *LogicMade;
    Rig.Open(*Minigame, false);
    UZorvGameplayMessageComponent& Message =
        *ZorvCreativeMessages::Set(*Rig.World, *Made.Trap, "TriggerOnPickedUpItem", {Names.First});
    FCapturingActorChannel* Channel = CreativeOpen(Rig, *Made.Trap);

    Made.Trap->TrapLevel = 2;
    Channel->ReplicateActorUpdate(true);
    std::vector<FNetworkGUID> Order;
    bool bActorLast = false;
    for (const auto& Sent : FActorChannelRig::Take(*Channel))
    {
        const FCreativeBlockRead Read = CreativeReadBunch(Sent, ECreativePayload::Skipped, nullptr);
        bActorLast = Read.bIsActor;
        if (!Read.bIsActor) Order.push_back(Read.Guid);
    }
    EXPECT_EQ(Order, (std::vector<FNetworkGUID>{CreativeGuidOf(Rig, &Options), CreativeGuidOf(Rig, &Logic),
                                                CreativeGuidOf(Rig, Made.Spawner), CreativeGuidOf(Rig, &Message)}));
    EXPECT_TRUE(bActorLast);
}

} // namespace
} // namespace vorel::test
