// The control channel's message loop, and what the connection keeps for other
// subsystems: its package map's exports and must-be-mapped GUIDs in front of a
// bunch, and the learned level instances.

#include "TestKit/ConnectionTestHarness.h"

#include "Core/Log.h"
#include "Net/NetTestObjects.h"
#include "Net/NetTestUtil.h"
#include "Net/PackageMapClient.h"

#include <gtest/gtest.h>

namespace vorel::test
{
namespace
{

// One reliable control bunch from the client holding Payload (message type bytes
// and their payloads).
void SendControl(FConnectionPair& Pair, std::vector<uint8_t> Payload)
{
    FOutBunch Bunch(*Pair.ClientControl, false);
    Bunch.bReliable = true;
    Bunch.Serialize(Payload.data(), static_cast<int64_t>(Payload.size()));
    Pair.ClientControl->SendBunch(Bunch, false);
    Pair.Client.FlushNet();
    Pair.Pump();
}

struct FControlCase
{
    const char* Name;
    std::vector<uint8_t> Payload;
    // The world sets the bunch in error when it is handed this type (-1: never).
    int FailOnType;
    std::vector<uint8_t> HandedToWorld;
    const char* ExpectedLine; // nullptr: no close is requested
};

TEST(ControlChannel, MessagesOfOneBunchAreHandedOverInTurn)
{
    const std::vector<FControlCase> Cases = {
        {"two messages", {4, 0x10, 0x27, 0, 0, 17, 3, 0, 0, 0, 'h', 'i', 0}, -1, {4, 17}, nullptr},
        {"the world's error on the first ends the bunch", {4, 0x10, 0x27, 0, 0, 9}, 4, {4},
         "UNetConnection.Close IGNORED: requested by ControlChannel.cpp"},
        // NMT_Join carries nothing: skipping it reads nothing, and the next message follows.
        {"NMT_Join left unread", {9, 4, 1, 0, 0, 0}, -1, {9, 4}, nullptr},
        {"type 7 after a handled message", {9, 7, 9}, -1, {9, 7},
         "UNetConnection.Close IGNORED: requested by ControlChannel.cpp"},
    };
    for (const FControlCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FLogCapture Capture;
        FConnectionPair Pair;
        Pair.ServerDriver.OnControlMessage = [&](UNetConnection&, uint8_t Type, FInBunch& Bunch) {
            if (Type == Case.FailOnType) Bunch.IsError = true;
        };
        SendControl(Pair, Case.Payload);
        EXPECT_EQ(Pair.ServerDriver.ControlMessages, Case.HandedToWorld);
        if (Case.ExpectedLine)
            EXPECT_TRUE(Capture.Contains(Case.ExpectedLine)) << Capture.Text();
        else
            EXPECT_EQ(Capture.CountOf("UNetConnection.Close"), 0u) << Capture.Text();
        EXPECT_EQ(Pair.Server.State, EConnectionState::Open);
    }
}

TEST(ControlChannel, ActorChannelFailureForAnEmptySlotIsOnlyLogged)
{
    FLogCapture Capture;
    FConnectionPair Pair;
    SendControl(Pair, {16, 0x88, 0x13, 0, 0, 9}); // 5000, then NMT_Join
    EXPECT_TRUE(Capture.Contains("NMT_ActorChannelFailure: client failed to resolve actor on ChIndex=5000: no actor on "
                                 "that channel here (already closed?)"))
        << Capture.Text();
    // Answered by the channel itself; the next message still reaches the world.
    EXPECT_EQ(Pair.ServerDriver.ControlMessages, (std::vector<uint8_t>{9}));
    EXPECT_EQ(Capture.CountOf("UNetConnection.Close"), 0u);
}

TEST(ControlChannel, PathOfJoinsTheOuterChain)
{
    NetTest::FObjects Objects;
    UObject* Package = Objects.Package("A");
    UObject* World = Objects.Plain(Package, "B");
    UObject* Level = Objects.Plain(World, "C");
    UObject* Actor = Objects.Plain(Level, "D");
    EXPECT_EQ(UControlChannel::PathOf(*Package), "A");
    EXPECT_EQ(UControlChannel::PathOf(*World), "A.B");
    EXPECT_EQ(UControlChannel::PathOf(*Actor), "A.B:C.D");
}

TEST(ConnectionPackageMap, PendingExportsAndMustBeMappedGuidsGoInFrontOfTheNextBunch)
{
    FLogCapture Quiet;
    NetTest::FObjects Objects;
    UObject* Rifle = Objects.Stable(Objects.Package("/Game/Items/Rifle"), "Rifle");

    FConnectionPair Pair;
    Pair.OpenControl();
    ASSERT_NE(Pair.Server.PackageMap, nullptr);
    EXPECT_EQ(Pair.Server.PackageMap->GetConnection(), &Pair.Server);
    EXPECT_EQ(Pair.Server.PackageMap->GetGuidCache(), &Pair.ServerDriver.GuidCache);
    UChannel* Channel =
        Pair.Server.CreateChannelByName(FName(EName::Actor), EChannelCreateFlags::OpenedLocally, ActorIndex);

    FOutBunch Bunch(*Channel, false);
    Bunch.bReliable = true;
    const FNetworkGUID Guid = Pair.Server.PackageMap->SerializeObject(Bunch, Rifle);
    ASSERT_TRUE(Guid.IsStatic());
    const std::string Reference = NetTest::Bits(Bunch);
    ASSERT_EQ(Pair.Server.PackageMap->GetMustBeMappedGuids().size(), 1u);

    const FPacketIdRange Range = Channel->SendBunch(Bunch, true);
    EXPECT_NE(Range.First, -1);
    EXPECT_TRUE(Pair.Server.PackageMap->GetMustBeMappedGuids().empty());
    EXPECT_EQ(Pair.Server.PackageMap->NumPendingExportBunches(), 0u);

    // The export bunch, then the bunch itself, as the two pieces of one send.
    ASSERT_EQ(Channel->NumOutRec, 2);
    const FOutBunch& Export = *Channel->OutRec;
    const FOutBunch& Own = *Channel->OutRec->Next;
    EXPECT_TRUE(Export.bHasPackageMapExports && Export.bPartial && Export.bPartialInitial && Export.bOpen);
    EXPECT_FALSE(Export.bHasMustBeMappedGUIDs);
    EXPECT_TRUE(Own.bHasMustBeMappedGUIDs && Own.bPartial && Own.bPartialFinal && !Own.bOpen);
    EXPECT_FALSE(Own.bHasPackageMapExports);

    // The own bunch: a 16-bit count, the GUID packed, then what was written before.
    FBitWriter Expected(64, true, false);
    const uint8_t Count[2] = {1, 0};
    Expected.Serialize(Count, 2);
    Expected.WriteIntPacked(Guid.Value);
    EXPECT_EQ(NetTest::Bits(Own), NetTest::Bits(Expected) + Reference);
    EXPECT_TRUE(Channel->LoggedMustBeMappedGuids.contains(std::to_string(Guid.Value)));
}

TEST(ConnectionLevelInstances, LearningAnInstanceReplacesTheOneOfTheSameNameIgnoringCase)
{
    FPipeConnection Connection;
    Connection.LearnLevelInstance("/Temp/Island_A.Island_A", "Island_A", FVector{1, 2, 3});
    Connection.LearnLevelInstance("/Temp/Island_B.Island_B", "Island_B", FVector{4, 5, 6});
    Connection.LearnLevelInstance("/Temp/Island_A2.Island_A", "ISLAND_a", FVector{7, 8, 9});
    EXPECT_EQ(Connection.LearnedLevelInstances,
              (std::vector<FLearnedLevelInstance>{{"/Temp/Island_B.Island_B", "Island_B", FVector{4, 5, 6}},
                                                  {"/Temp/Island_A2.Island_A", "ISLAND_a", FVector{7, 8, 9}}}));
    EXPECT_TRUE(Connection.VisibleLevelNames.empty());
    Connection.VisibleLevelNames.insert("/Game/Maps/Island");
    EXPECT_TRUE(Connection.VisibleLevelNames.contains("/game/maps/ISLAND"));
}

} // namespace
} // namespace vorel::test
