#include "ActorChannelTestKit.h"

#include "Abilities/DamageRpcs.h"
#include "Abilities/PredictionKey.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/BitReader.h"
#include "Game/Building/BuildingRpcs.h"
#include "Game/Items/ItemRpcs.h"
#include "Net/ClassNetCache.h"
#include "Replication/NativeClassNetCache.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vorel;
using namespace vorel::test;

namespace
{
struct FRpcCase
{
    const char* Name;
    std::function<bool(UActorChannel&, APawn&)> Send;
    const char* ExpectedHex;
};
} // namespace

class ActorChannelRpc : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Log::SetSilenced(true);
        Controller = Rig.Spawn<APlayerController>();
        Pawn = Rig.Spawn<APawn>();
        Channel = Rig.Open(*Controller);
        Rig.Take(*Channel);
    }
    void TearDown() override { Log::SetSilenced(false); }

    FActorChannelRig Rig;
    APlayerController* Controller = nullptr;
    APawn* Pawn = nullptr;
    FCapturingActorChannel* Channel = nullptr;
};



// The whole bunch the client gets for each typed sender: the content block of
// the channel's actor (bit 1, bit 1, packed payload size), the empty
// property block (bit 0, packed 0), the field index below the chain's count
// + 1, the packed parameter size and the parameters.
TEST_F(ActorChannelRpc, TypedSendersWriteTheirParametersBitForBit)
{
    const FRpcCase Cases[] = {
        {"parameterless", [](UActorChannel& C, APawn&) { return C.SendParameterlessRpc("ClientRegisterWithParty"); }, "D300380400"},
        {"object", [](UActorChannel& C, APawn& P) { return C.SendObjectRpc("ClientSetHUD", &P); }, "1B0180211101"},
        {"object none", [](UActorChannel& C, APawn&) { return C.SendObjectRpc("ClientSetHUD", nullptr); }, "1B0180211100"},
        {"bool false", [](UActorChannel& C, APawn&) { return C.SendBoolRpc("ClientEnableNetworkVoice", false); }, "DB00982000"},
        {"bool true", [](UActorChannel& C, APawn&) { return C.SendBoolRpc("ClientEnableNetworkVoice", true); }, "DB00982010"},
        {"int", [](UActorChannel& C, APawn&) { return C.SendIntRpc("ClientCapBandwidth", 0x01020304); }, "DB0180209460402000"},
        {"restart", [](UActorChannel& C, APawn& P) { return C.SendClientRestart(&P); }, "1B0138211101"},
        {"activate slot", [](UActorChannel& C, APawn&) { return C.SendClientActivateSlot(); }, "FB0068A30000"},
        {"set rotation", [](UActorChannel& C, APawn&) { return C.SendClientSetRotation(FRotator{0.0f, 90.0f, 0.0f}, true); }, "7B0158A052002001"},
        {"spectator camera",
         [](UActorChannel& C, APawn&) { return C.SendClientSetSpectatorCamera(FVector{1.0f, 2.0f, 3.0f}, FRotator{}); }, "FB0370A41C0000F007000000080000082800"},
        {"view target", [](UActorChannel& C, APawn& P) { return C.SendClientSetViewTarget(&P); }, "430390C11921000000400000008000"},
        {"camera mode", [](UActorChannel& C, APawn&) { return C.SendClientSetCameraMode(EName::Actor); }, "230168413133"},
        {"goto state", [](UActorChannel& C, APawn&) { return C.SendClientGotoState(EName::Actor); }, "2301C0403133"},
        {"send message", [](UActorChannel& C, APawn&) { return C.SendClientSendMessage("Hi"); }, "271900585460100000000000000000600300002048EB4DCEEEC98D2DCDAD4CA82C6CECCDEDCBE6A64888864628086000000000290D2000"},
        {"team message", [](UActorChannel& C, APawn&) { return C.SendClientTeamMessage(nullptr, "Hi"); }, "3F0800C0A11DE000000000521AC0000100000000"},
        {"notify won", [](UActorChannel& C, APawn& P) { return C.SendClientNotifyWon(&P, nullptr, 5); }, "5B01202A12C102"},
        {"notify team won", [](UActorChannel& C, APawn&) { return C.SendClientNotifyTeamWon(nullptr, nullptr, 0); }, "EB00186A00"},
        {"return to menu", [](UActorChannel& C, APawn&) { return C.SendClientReturnToMainMenuWithTextReason("Bye"); }, "1F1900503160100000000000000000600300002048EB4DCEEEC98D2DCDAD4CA82C6CECCDED8BC8C6082708066606800000004028AF0C00"},
        {"kill notification", [](UActorChannel& C, APawn& P) { return SendClientReceiveKillNotification(C, &P, nullptr); }, "63015049122100"},
        {"pawn died", [](UActorChannel& C, APawn& P) { return SendClientOnPawnDied(C, &P, nullptr, nullptr, true, 1.0f, 2.0f); }, "B7080098881F00000008000000000000F0070100C0"},
        {"damaged resource",
         [](UActorChannel& C, APawn& P) { return SendClientReportDamagedResourceBuilding(C, &P, 2, 7, true, false); }, "5302400416A11E00000004"},
        {"weak spot",
         [](UActorChannel& C, APawn& P) {
             return SendClientSpawnWeakSpotOnBuildingActor(C, &P, FVector{0.5f, 0.0f, -0.5f}, FVector{10.0f, 20.0f, 30.0f});
         }, "AB0378641B01001800100008C9449665"},
        {"equip item",
         [](UActorChannel& C, APawn&) {
             const int32_t Guid[4] = {1, 2, 3, 4};
             return SendClientEquipItem(C, Guid, true);
         }, "270900A853203000000040000000600000008000000020"},
        {"pawn spawned", [](UActorChannel& C, APawn&) { return C.SendClientOnPawnSpawned(); }, "D300A80800"},
    };
    for (const FRpcCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        EXPECT_TRUE(Case.Send(*Channel, *Pawn));
        const std::vector<std::string> Received = Rig.TakeHex(*Channel);
        ASSERT_EQ(Received.size(), 1u);
        EXPECT_EQ(Received[0], Case.ExpectedHex);
    }
}

// The frame read back field by field: the index is the chain's, the
// parameter size counts the presence bit and the value, and the value is
// four little-endian bytes.
TEST_F(ActorChannelRpc, AnRpcFrameReadsBackAsBlockPropertyBlockAndField)
{
    ASSERT_TRUE(Channel->SendIntRpc("ClientCapBandwidth", 0x01020304));
    const auto Sent = Rig.Take(*Channel);
    ASSERT_EQ(Sent.size(), 1u);
    EXPECT_TRUE(Sent[0].bReliable);

    std::vector<uint8_t> Bytes = Sent[0].Bytes;
    FBitReader Reader(std::span<uint8_t>(Bytes), Sent[0].NumBits);
    EXPECT_TRUE(Reader.ReadBit());
    EXPECT_TRUE(Reader.ReadBit());
    uint32_t PayloadBits = 0;
    Reader.SerializeIntPacked(PayloadBits);
    EXPECT_EQ(int64_t(PayloadBits), Reader.GetBitsLeft());
    EXPECT_FALSE(Reader.ReadBit());
    uint32_t Terminator = 1;
    Reader.SerializeIntPacked(Terminator);
    EXPECT_EQ(Terminator, 0u);

    FNetCacheActorFacts Facts;
    Facts.ServerClass = "APlayerController";
    Facts.bIsController = true;
    const FClassNetCache& Cache = NativeClassNetCache::Get(Facts);
    uint32_t FieldIndex = 0;
    Reader.SerializeInt(FieldIndex, uint32_t(Cache.GetMaxIndex()) + 1);
    ASSERT_NE(Cache.GetFromName("ClientCapBandwidth"), nullptr);
    EXPECT_EQ(int32_t(FieldIndex), Cache.GetFromName("ClientCapBandwidth")->FieldNetIndex);
    uint32_t ParameterBits = 0;
    Reader.SerializeIntPacked(ParameterBits);
    EXPECT_EQ(ParameterBits, 33u);
    EXPECT_TRUE(Reader.ReadBit());
    uint8_t Value[4] = {};
    Reader.Serialize(Value, 4);
    EXPECT_EQ(Value[0], 0x04);
    EXPECT_EQ(Value[3], 0x01);
    EXPECT_EQ(Reader.GetBitsLeft(), 0);
    EXPECT_FALSE(Reader.IsError);
}

TEST_F(ActorChannelRpc, AnUnknownNameOrAChannelWithoutActorSendsNothing)
{
    EXPECT_FALSE(Channel->SendParameterlessRpc("ClientNoSuchRpc"));
    EXPECT_TRUE(Rig.Take(*Channel).empty());

    FCapturingActorChannel* Unbound = Rig.Bind(*Rig.Spawn<APawn>());
    Unbound->Actor = nullptr;
    EXPECT_FALSE(Unbound->SendClientOnPawnSpawned());
    EXPECT_TRUE(Rig.Take(*Unbound).empty());
}
