// A scripted client joined over loopback UDP: a floor bouncer the client
// places with its held trap tool (after one send with a bad attachment byte,
// which places nothing) opens its channel to the client with its item, its
// surface and its arm cooldown; the pawn stepping on it hears the bounce in
// the movement correction and the pad's activation cue on the pad's ability
// component.

#include "../../../Channels/Actor/WatchedActors.h"
#include "TestKit/BuildingSupportTestKit.h"
#include "TestKit/UdpJoinTestKit.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Channels/Actor/ActorChannel.h"
#include "Channels/Actor/ActorChannelWriters.h"
#include "Core/AssetRegistry.h"
#include "Data/GameplayTags.h"
#include "Game/Building/BuildingTrap.h"
#include "Game/Building/Traps/TrapSystem.h"
#include "Game/Building/Traps/Traps.h"
#include "Game/Items/ZorvItemEntry.h"
#include "Game/Items/ZorvWeapon.h"
#include "Net/NetGuidCache.h"
#include "TestKit/ClientRpcEncoder.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Replication/NativeClassNetCache.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"

#include <gtest/gtest.h>

namespace vorel::TrapsOverUdpTests
{
namespace
{

using namespace vorel::test;

class TrapsOverUdp : public FUdpJoinTest
{
protected:
    void SetUp() override { Listen({{"NET_CONNECTION_TIMEOUT", "60"}, {"TRAP_SERVER_LAUNCH", "server"}}); }

    void Step()
    {
        TickTalking(*Client, 1, 0.01f, [] {});
        Watched.Collect(*Connection, *Client, World->TimeSeconds);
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

    // The RPC frames sent on sub-objects of the actor's channel, as the
    // ability component's chain reads them.
    std::vector<FRpcFrame> SubObjectRpcs(uint32_t ChIndex)
    {
        // From the channel's last opening on: an index can serve an earlier channel.
        std::vector<FScriptedClient::FChannelBunch> Pieces;
        for (const auto& Piece : Client->ChannelBunches)
        {
            if (Piece.ChIndex != ChIndex) continue;
            if (Piece.bOpen) Pieces.clear();
            Pieces.push_back(Piece);
        }
        std::vector<FRpcFrame> Frames;
        const FClassNetCache& Cache = NativeClassNetCache::ZorvAbilitySystemLevel();
        bool bFirst = true;
        for (const FJoinedChannelBunch& Bunch : JoinChannelBunches(Pieces))
        {
            if (bFirst)
            {
                bFirst = false;  // the opening bunch carries the actor's properties
                continue;
            }
            std::vector<uint8_t> Bytes = Bunch.Bytes;
            FBitReader Reader(std::span<uint8_t>(Bytes), Bunch.NumBits);
            while (Reader.GetBitsLeft() > 0 && !Reader.IsError)
            {
                FContentBlockHeader Header;
                ReadContentBlockHeader(Reader, Header);
                FBitReader Payload;
                Payload.SetData(Reader, Header.PayloadBits);
                if (Header.bIsActor || !Header.bHasRepLayout) continue;
                if (std::optional<FRpcFrame> Frame = ReadRpcFrame(Payload, Cache)) Frames.push_back(std::move(*Frame));
            }
        }
        return Frames;
    }

    // ServerSpawnDeco on the held tool's channel, each parameter present: the
    // location, no turn, the surface by network id and the attachment byte.
    void SendSpawnDeco(const AActor& Tool, uint32_t ToolChannel, const FVector& At, uint32_t SurfaceGuid,
                       uint8_t Attachment)
    {
        const FClassNetCache& Chain = NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(Tool));
        const FFieldNetCache* Rpc = Chain.GetFromName("ServerSpawnDeco");
        ASSERT_NE(Rpc, nullptr);
        FClientBits Params;
        Params.Bit(true).Vector(At.X, At.Y, At.Z).Bit(true).Rotator({}, {}, {}).Bit(true).ObjectId(SurfaceGuid);
        Params.Bit(true).Bits(Attachment, 4);
        FClientField Field{uint32_t(Rpc->FieldNetIndex), Params, {}};
        FClientBits Bits;
        AppendBlock(Bits, {&Field}, uint32_t(Chain.GetMaxIndex()), nullptr);
        const std::vector<uint8_t> Bytes = Bits.Bytes();
        Client->SendActorBunch(ToolChannel, Bytes.data(), Bits.Num(), true);
    }

    std::unique_ptr<FScriptedClient> Client;
    UNetConnection* Connection = nullptr;
    FWatchedActors Watched;
};

TEST_F(TrapsOverUdp, AFloorBouncerTheClientPlacesOpensItsChannelAndBouncesThePawn)
{
    Client = std::make_unique<FScriptedClient>(World->NetDriver->GetLocalAddr());
    Connection = JoinOverUdp(*Client, "Foo?Name=Jumper", "Jumper");
    ASSERT_NE(Connection, nullptr);
    Connection->PlayerController->bClientPawnLoaded = true;
    APawn* Pawn = Connection->PlayerController->Pawn.Get();
    ASSERT_NE(Pawn, nullptr);
    Watched.Watch(*Pawn);
    ASSERT_TRUE(StepUntil(300, [&] { return Watched.Bunches(Pawn) > 0; })) << "the pawn's channel never opened";
    auto* PawnChannel = dynamic_cast<UActorChannel*>(Connection->ActorChannels.at(TWeakObjectPtr<UObject>(Pawn)));
    ASSERT_NE(PawnChannel, nullptr);

    // The bouncer's trap tool in hand, its channel open on the client.
    FZorvItemEntry Entry;
    Entry.ItemDefinition = UAssetRegistry::GetOrCreate(ZorvTraps::ForPath("TID_Floor_Bouncer")->ItemPath);
    Pawn->EquipInventoryItem(Entry);
    AZorvWeapon* Tool = Pawn->CurrentWeapon.Get();
    ASSERT_NE(Tool, nullptr);
    ASSERT_TRUE(StepUntil(300, [&] { return Connection->ActorChannels.contains(TWeakObjectPtr<UObject>(Tool)); }))
        << "the tool's channel never opened";
    const uint32_t ToolChannel = uint32_t(Connection->ActorChannels.at(TWeakObjectPtr<UObject>(Tool))->ChIndex);

    // A wood floor beside the pawn, known to the client, the pawn not yet in
    // the pad's box.
    const FVector Start = Pawn->Location;
    const FVector PadAt{Start.X + 1000.0f, Start.Y, Start.Z - 61.0f};
    ABuildingActor* Floor = PlacePiece(*World, PiecePath("W", 1, "Floor"), PadAt);
    Floor->SetReplicates(true);
    Watched.Watch(*Floor);
    ASSERT_TRUE(StepUntil(300, [&] { return Watched.Bunches(Floor) > 0; })) << "the floor's channel never opened";
    const uint32_t FloorGuid = World->NetDriver->GuidCache.GetNetGUID(Floor).Value;
    ASSERT_NE(FloorGuid, 0u);

    // A byte past the last attachment kind places nothing; the good send
    // after it, on the same reliable channel, places the pad on the floor.
    ZorvTrapSystem::FState& Traps = World->GetSubsystem<ZorvTrapSystem::FState>();
    FLogCapture Capture;
    const int64_t DispatchedBefore = Connection->RpcStats.Dispatched;
    SendSpawnDeco(*Tool, ToolChannel, PadAt, FloorGuid, 15);
    ASSERT_TRUE(StepUntil(300, [&] { return Connection->RpcStats.Dispatched > DispatchedBefore; }))
        << Connection->RpcStats.ToString();
    EXPECT_TRUE(Traps.Traps.empty()) << "a bad attachment byte placed a trap";
    EXPECT_TRUE(Capture.Contains("NativeRpcHandlers: trap attachment 15 is not a kind - nothing placed"))
        << Capture.Text();
    SendSpawnDeco(*Tool, ToolChannel, PadAt, FloorGuid, uint8_t(EBuildingAttachmentType::ATTACH_Floor));
    // Watched from the tick that places it, before its opening bunch is read.
    ABuildingTrap* Pad = nullptr;
    for (int Round = 0; Round < 300 && Pad == nullptr; ++Round)
    {
        TickTalking(*Client, 1, 0.01f, [] {});
        if (!Traps.Traps.empty() && (Pad = Traps.Traps[0]->Actor.Get()) != nullptr) Watched.Watch(*Pad);
        Watched.Collect(*Connection, *Client, World->TimeSeconds);
    }
    ASSERT_NE(Pad, nullptr) << Connection->RpcStats.ToString() << "\n" << Capture.Text();
    ASSERT_EQ(Traps.Traps.size(), 1u);
    EXPECT_EQ(Pad->Location, PadAt);
    EXPECT_EQ(Pad->AttachedTo.Get(), Floor);
    EXPECT_EQ(*Pad->Class->ClassPath, ZorvTraps::ForPath("TID_Floor_Bouncer")->ActorClass);
    ASSERT_NE(Pad->AbilitySystem, nullptr);
    EXPECT_FALSE(Pad->AbilitySystem->ActiveGameplayEffects.Items.empty()) << "the arm cooldown";
    ASSERT_TRUE(StepUntil(300, [&] { return !Watched.Seen(Pad, "TrapData").empty(); }))
        << "the pad's channel never opened on the client";
    EXPECT_NE(Watched.Seen(Pad, "TrapData").back().Value.Guid, 0u);
    ASSERT_FALSE(Watched.Seen(Pad, "AttachedTo").empty());
    EXPECT_NE(Watched.Seen(Pad, "AttachedTo").back().Value.Guid, 0u);
    const uint32_t PadChannel = uint32_t(Connection->ActorChannels.at(TWeakObjectPtr<UObject>(Pad))->ChIndex);

    // The pawn falls onto the pad: the server bounces it at once.
    Pawn->SetActorLocation(FVector{PadAt.X, PadAt.Y + 256.0f, PadAt.Z + 61.0f});
    Pawn->EstimatedVelocity = FVector{0.0f, 0.0f, -500.0f};
    ASSERT_TRUE(StepUntil(100, [&] { return Pawn->bMovementModeCorrectionPending; })) << "the pad never launched";
    EXPECT_EQ(Pawn->CorrectionMovementMode, APawn::MoveFalling);

    // The cue reaches the client on the pad's ability component.
    const int32_t CueField =
        NativeClassNetCache::ZorvAbilitySystemLevel().GetFromName("NetMulticast_InvokeGameplayCueExecuted_WithParams")
            ->FieldNetIndex;
    ASSERT_TRUE(StepUntil(300, [&] {
        for (const FRpcFrame& Frame : SubObjectRpcs(PadChannel))
            if (int32_t(Frame.FieldIndex) == CueField) return true;
        return false;
    })) << "the activation cue never reached the client";

    // The client's next move is answered with the bounce.
    Pawn->MarkGoodMove(7.5f);
    Pawn->LastUnbasedLocationTime = World->TimeSeconds;
    const size_t RpcsBefore = Watched.Rpcs(Pawn).size();
    ASSERT_TRUE(PawnChannel->SendMovementCorrection());
    ASSERT_TRUE(StepUntil(300, [&] { return Watched.Rpcs(Pawn).size() > RpcsBefore; }))
        << "the correction never reached the client";
    const FClassNetCache& Cache = NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(*Pawn));
    FRpcFrame Frame = Watched.Rpcs(Pawn).back();
    EXPECT_EQ(int32_t(Frame.FieldIndex), Cache.GetFromName("ClientAdjustPosition")->FieldNetIndex);
    FBitReader Parameters = Frame.ParameterReader();
    EXPECT_TRUE(Parameters.ReadBit());
    EXPECT_EQ(ReadRpcFloat(Parameters), 7.5f);
    EXPECT_TRUE(Parameters.ReadBit());
    ReadRpcVector(Parameters);
    EXPECT_TRUE(Parameters.ReadBit());
    const FVector Launch = ReadRpcVector(Parameters);
    EXPECT_NEAR(Launch.X, 0.0f, 0.01f);
    EXPECT_NEAR(Launch.Y, 0.0f, 0.01f);
    EXPECT_NEAR(Launch.Z, 1600.0f, 0.01f);
    for (int Flag = 0; Flag < 4; ++Flag) EXPECT_FALSE(Parameters.ReadBit());
    EXPECT_TRUE(Parameters.ReadBit());
    uint8_t Mode = 0xFF;
    Parameters.Serialize(&Mode, 1);
    EXPECT_EQ(Mode, APawn::MoveFalling);
    EXPECT_FALSE(Parameters.IsError);
    EXPECT_EQ(Client->Unreadable, 0);
}

} // namespace
} // namespace vorel::TrapsOverUdpTests
