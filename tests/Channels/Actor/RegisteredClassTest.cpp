// A replicated class from outside the declaration tables, with one component
// block: its class record and its block row, both declared and registered in
// this file, are all the actor channel needs; a client reads the block.

#include "ActorChannelTestKit.h"
#include "TestKit/ContentBlockHeader.h"

#include "Channels/Actor/ComponentBlock.h"
#include "Core/ObjectGlobals.h"
#include "Core/ServerClass.h"
#include "Net/NetGuidCache.h"
#include "Replication/RepLayout.h"
#include "Replication/RepNameSet.h"
#include "Replication/RepPropertyDef.h"
#include "Replication/RepShadow.h"
#include "Replication/ReplicatedClass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorel::test
{

// A lamp on a beacon: a sub-object the client knows by reference.
class UTestBeaconLamp : public UObject
{
    VOREL_CLASS(UTestBeaconLamp)

    bool IsSupportedForNetworking() const override { return true; }

    int32_t Brightness = 0;
    float Hue = 0.0f;
};

class ATestBeacon : public AActor
{
    VOREL_CLASS(ATestBeacon)

    UTestBeaconLamp* Lamp = nullptr;
};

namespace
{

// ---- The class's declarations: everything a new replicated class adds ----------------------

const FRepLayout& TestBeaconLampLayout()
{
    static const std::vector<FRepPropertyDef> Defs = [] {
        FRepPropertyDef Brightness("Brightness", ERepPropertyKind::Int);
        Brightness.GetIntValue = RepGetter<UTestBeaconLamp, [](const UTestBeaconLamp& Lamp) { return Lamp.Brightness; }>();
        FRepPropertyDef Hue("Hue", ERepPropertyKind::Float);
        Hue.GetFloatValue = RepGetter<UTestBeaconLamp, [](const UTestBeaconLamp& Lamp) { return Lamp.Hue; }>();
        return std::vector<FRepPropertyDef>{Brightness, Hue};
    }();
    static const FRepLayout Layout(Defs);
    return Layout;
}

// The record: the actor's layout and initial set are its parent's; the beacon
// is updated at most twice a second.
const FReplicatedClassRegistrar TestBeaconClass(ReplicatedClassDecl<ATestBeacon, AActor>(
    {.FrequencyCap = [](const AActor&) { return 2.0f; }}));

// The lamp's block: both properties, compared with the channel's shadow.
struct FTestBeaconLampState
{
    FRepShadow Shadow;
};

bool ReplicateTestBeaconLamp(UActorChannel& Channel, AActor& Actor, void* State)
{
    UTestBeaconLamp* Lamp = static_cast<ATestBeacon&>(Actor).Lamp;
    if (Lamp == nullptr) return false;
    static const FRepNameSet Names{"Brightness", "Hue"};
    return Channel.ReplicateComponentBlock(*Lamp, TestBeaconLampLayout(), Names,
                                           static_cast<FTestBeaconLampState*>(State)->Shadow);
}

constexpr FComponentBlockRow TestBeaconLampRow{
    .Name = "TestBeaconLamp",
    .Order = 950,
    .Applies = &IsExactly<ATestBeacon>,
    .StateSize = TComponentBlockState<FTestBeaconLampState>::Size,
    .StateAlign = TComponentBlockState<FTestBeaconLampState>::Align,
    .Construct = &TComponentBlockState<FTestBeaconLampState>::Construct,
    .Destroy = &TComponentBlockState<FTestBeaconLampState>::Destroy,
    .Replicate = &ReplicateTestBeaconLamp,
};
const FComponentBlockRegistrar TestBeaconLampRegistrar(TestBeaconLampRow);

// ---- The client's side ----------------------------------------------------------------------

// The lamp's blocks of one forced update, as the client decodes them.
std::vector<std::vector<RepTest::FDecodedCommand>> LampBlocksOf(FActorChannelRig& Rig,
                                                                FCapturingActorChannel& Channel,
                                                                const UTestBeaconLamp& Lamp)
{
    Channel.ReplicateActorUpdate(true);
    const FNetworkGUID LampGuid = Rig.Pair.Server.PackageMap->GetGuidCache()->GetNetGUID(&Lamp);
    EXPECT_TRUE(LampGuid.IsValid());
    std::vector<std::vector<RepTest::FDecodedCommand>> Blocks;
    for (auto& Sent : FActorChannelRig::Take(Channel))
    {
        FBitReader Reader(std::span<uint8_t>(Sent.Bytes), Sent.NumBits);
        FContentBlockHeader Header;
        ReadContentBlockHeader(Reader, Header);
        if (Header.bIsActor || !(Header.Guid == LampGuid)) continue;
        EXPECT_TRUE(Sent.bReliable);
        EXPECT_TRUE(Header.bHasRepLayout);
        FBitReader Payload;
        Payload.SetData(Reader, Header.PayloadBits);
        Blocks.push_back(RepTest::FRepBlockReader(TestBeaconLampLayout()).ReadPropertyBlock(Payload));
        EXPECT_FALSE(Payload.IsError || Reader.IsError);
    }
    return Blocks;
}

} // namespace

class RegisteredClass : public ::testing::Test
{
protected:
    void SetUp() override { Log::SetSilenced(true); }
    void TearDown() override { Log::SetSilenced(false); }

    FActorChannelRig Rig;
};

TEST_F(RegisteredClass, ATestClassRegisteredInOneFileHasItsRecordAndItsBlock)
{
    auto* Beacon = Rig.Spawn<ATestBeacon>();
    Beacon->Lamp = UObjectGlobals::NewObject<UTestBeaconLamp>(Beacon, GUClassArray::StaticClass<UTestBeaconLamp>());
    Beacon->Lamp->Brightness = 7;
    Beacon->Lamp->Hue = 0.25f;

    const FReplicatedClass& Record = ReplicatedClassOf(*Beacon);
    EXPECT_EQ(Record.Name, "ATestBeacon");
    EXPECT_TRUE(Record.bRegistered);
    ASSERT_NE(Record.FrequencyCap, nullptr);
    EXPECT_EQ(Record.FrequencyCap(*Beacon), 2.0f);
    EXPECT_EQ(&Record.LayoutFor(*Beacon), Record.Parent->Layout);

    FCapturingActorChannel* Channel = Rig.Open(*Beacon);
    FActorChannelRig::Take(*Channel);
    EXPECT_EQ(Channel->BoundClassRecord(), &Record);
    EXPECT_NE(Channel->ComponentBlockState(TestBeaconLampRow), nullptr);

    // The first look sends both properties, a change only what changed, and
    // an unchanged lamp nothing.
    auto Blocks = LampBlocksOf(Rig, *Channel, *Beacon->Lamp);
    ASSERT_EQ(Blocks.size(), 1u);
    ASSERT_EQ(Blocks[0].size(), 2u);
    EXPECT_EQ(Blocks[0][0].Name, "Brightness");
    EXPECT_EQ(Blocks[0][0].Value.Int, 7);
    EXPECT_EQ(Blocks[0][1].Name, "Hue");
    EXPECT_EQ(Blocks[0][1].Value.Float, 0.25f);

    Beacon->Lamp->Hue = 0.5f;
    Blocks = LampBlocksOf(Rig, *Channel, *Beacon->Lamp);
    ASSERT_EQ(Blocks.size(), 1u);
    ASSERT_EQ(Blocks[0].size(), 1u);
    EXPECT_EQ(Blocks[0][0].Name, "Hue");
    EXPECT_EQ(Blocks[0][0].Value.Float, 0.5f);

    EXPECT_TRUE(LampBlocksOf(Rig, *Channel, *Beacon->Lamp).empty());
}

// Another class does not take the row: its channels keep no state for it.
TEST_F(RegisteredClass, AClassThatDoesNotTakeTheRowKeepsNothingForIt)
{
    FCapturingActorChannel* Channel = Rig.Open(*Rig.Spawn<AActor>());
    EXPECT_EQ(Channel->ComponentBlockState(TestBeaconLampRow), nullptr);
    EXPECT_FALSE(Channel->ReplicateComponentBlock(TestBeaconLampRow));
}

} // namespace vorel::test
