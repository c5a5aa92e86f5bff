// A scripted client joined over loopback UDP moves its pawn at 60 Hz, as a
// game client does, and reads the server's answers: the good-move
// acknowledgements and a correction placed on the small map's baked ground.
// Its level and team reports over the same connection change the server's
// state.

#include "TestKit/ClientRpcEncoder.h"
#include "TestKit/UdpJoinTestKit.h"

#include "Channels/Actor/ActorChannel.h"
#include "Channels/Actor/ActorChannelWriters.h"
#include "GameModes/GameModeBase.h"
#include "GameModes/GameState.h"
#include "Net/ClassNetCache.h"
#include "Net/NetConnection.h"
#include "Physics/TerrainHeightMap.h"
#include "Replication/NativeClassNetCache.h"
#include "Rpc/NativeRpcHandlers.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace vorel::ClientMoveOverUdpTests
{
namespace
{

using namespace vorel::test;

const FClassNetCache& ChainOf(const AActor& Actor)
{
    return NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(Actor));
}

// One RPC field of a server bunch: its index and parameter bits.
struct FServerField
{
    uint32_t Index = 0;
    FBitReader Parameters;
};

// The RPC fields of a bunch the server sent on an actor channel: one actor
// content block, an empty property block, then fields.
std::vector<FServerField> FieldsOf(const FScriptedClient::FChannelBunch& Bunch, uint32_t MaxIndex,
                                   std::vector<std::vector<uint8_t>>& Keep)
{
    std::vector<FServerField> Fields;
    if (Bunch.bOpen || Bunch.bPartial || Bunch.bHasExports) return Fields;
    std::vector<uint8_t>& Bytes = Keep.emplace_back(Bunch.Bytes);
    FBitReader Reader(std::span<uint8_t>(Bytes), Bunch.NumBits);
    try
    {
        if (!Reader.ReadBit() || !Reader.ReadBit()) return Fields;
        uint32_t PayloadBits = 0;
        Reader.SerializeIntPacked(PayloadBits);
        const int64_t End = Reader.Pos + PayloadBits;
        if (Reader.ReadBit()) return Fields;
        uint32_t Properties = 0;
        Reader.SerializeIntPacked(Properties);
        if (Properties != 0) return Fields;
        while (Reader.Pos < End && !Reader.IsError)
        {
            const uint32_t Index = Reader.ReadInt(MaxIndex + 1);
            uint32_t Bits = 0;
            Reader.SerializeIntPacked(Bits);
            std::vector<uint8_t> Field((Bits + 7) / 8 + 1, 0);
            Reader.SerializeBits(Field.data(), Bits);
            std::vector<uint8_t>& Kept = Keep.emplace_back(std::move(Field));
            Fields.push_back({Index, FBitReader(std::span<uint8_t>(Kept), Bits)});
        }
    }
    catch (const std::exception&)
    {
    }
    return Fields;
}

float ReadFloat(FBitReader& Reader)
{
    uint8_t Raw[4];
    Reader.Serialize(Raw, 4);
    float Value = 0.0f;
    std::memcpy(&Value, Raw, 4);
    return Value;
}

class ClientMoveOverUdp : public FUdpJoinTest
{
protected:
    void SetUp() override
    {
        bKeepAliveWhilePumping = true;
        Listen({{"NET_CONNECTION_TIMEOUT", "60"}});
    }

    // One 60 Hz tick in lockstep with the client: the server has taken every
    // datagram the client sent before it ticks.
    void Step(FScriptedClient& Client)
    {
        if (!AwaitDatagramsTaken()) return;
        World->Tick(1.0f / 60.0f);
        Client.Poll();
    }

    static void SendFields(FScriptedClient& Client, uint32_t ChIndex, const FClassNetCache& Chain,
                           const std::vector<const FClientField*>& Fields, bool bReliable)
    {
        FClientBits Bits;
        AppendBlock(Bits, Fields, uint32_t(Chain.GetMaxIndex()));
        const std::vector<uint8_t> Bytes = Bits.Bytes();
        Client.SendActorBunch(ChIndex, Bytes.data(), Bits.Num(), bReliable);
    }
};

TEST_F(ClientMoveOverUdp, MovesAreTakenAcknowledgedAndCorrectedOntoBakedGround)
{
    FScriptedClient Client(World->NetDriver->GetLocalAddr());
    UNetConnection* Connection = JoinOverUdp(Client, "/Game/Maps/Athena?Name=Mover", "Mover");
    ASSERT_NE(Connection, nullptr);
    APlayerController* Controller = Connection->PlayerController.Get();
    ASSERT_NE(Controller, nullptr);
    Controller->bClientPawnLoaded = true;
    APawn* Pawn = Controller->Pawn.Get();
    if (Pawn == nullptr) Pawn = AGameModeBase::SpawnAndPossessPawn(*World, *Controller, FVector{0, 0, 300});
    ASSERT_NE(Pawn, nullptr);
    ASSERT_TRUE(PumpUntil(Client, [&] {
        return ChannelOf(*Connection, Controller).has_value() && ChannelOf(*Connection, Pawn).has_value();
    }));
    const uint32_t ControllerChannel = *ChannelOf(*Connection, Controller);
    const uint32_t PawnChannel = *ChannelOf(*Connection, Pawn);
    const FClassNetCache& ControllerChain = ChainOf(*Controller);
    const FClassNetCache& PawnChain = ChainOf(*Pawn);

    // An open spot of the small map to stand on.
    float MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
    ASSERT_TRUE(TerrainHeightMap::Landscape().Extent(MinX, MinY, MaxX, MaxY));
    std::optional<FVector> Spot;
    for (int32_t Step = 1; Step < 20 && !Spot; ++Step)
    {
        const float X = std::round(MinX + (MaxX - MinX) * float(Step) / 20.0f);
        const float Y = std::round(MinY + (MaxY - MinY) * float(Step) / 20.0f);
        const std::optional<float> Ground = TerrainHeightMap::LandscapeAt(X, Y);
        if (!Ground || !UActorChannel::GroundUnder(FVector{X, Y, *Ground + 800.0f}, *Ground + 800.0f)) continue;
        Spot = FVector{X, Y, std::round(*Ground + 100.0f)};
    }
    ASSERT_TRUE(Spot) << "no landscape on the small map's diagonal";

    // The camera first (on the controller's channel), 600 above the pawn and
    // looking straight down (pitch 270 in the low half, yaw 0 in the high).
    Pawn->SetActorLocation(*Spot);
    Pawn->LastUnbasedLocationTime = World->TimeSeconds;
    const FVector Camera{Spot->X, Spot->Y, Spot->Z + 600.0f};
    FClientField CameraField{uint32_t(ControllerChain.GetFromName("ServerUpdateCamera")->FieldNetIndex), {}, {}};
    CameraField.Params.Bit(true).Quantized(18, 20, int32_t(Camera.X), int32_t(Camera.Y), int32_t(Camera.Z));
    CameraField.Params.Bit(true).I32(49152);

    // Then moves on the pawn's channel at 60 Hz: unbased ones walk the pawn
    // along +Y, a based one in between leaves it where it is.
    const uint32_t NoBase = uint32_t(PawnChain.GetFromName("ServerMoveNoBase")->FieldNetIndex);
    const uint32_t Based = uint32_t(PawnChain.GetFromName("ServerMove")->FieldNetIndex);
    const auto MoveField = [&](uint32_t Index, float TimeStamp, const FVector& Loc) {
        FClientField Field{Index, {}, {}};
        Field.Params.Bit(true).F32(TimeStamp);                                          // TimeStamp
        Field.Params.Bit(true).Quantized(3, 24, 0, 0, 0);                              // InAccel
        Field.Params.Bit(true).Quantized(26, 30, int32_t(std::lround(Loc.X * 100.0f)), // ClientLoc
                                        int32_t(std::lround(Loc.Y * 100.0f)), int32_t(std::lround(Loc.Z * 100.0f)));
        Field.Params.Bit(true).U8(0);                                                  // CompressedMoveFlags
        Field.Params.Bit(true).U8(0);                                                  // ClientRoll
        Field.Params.Bit(true).U32(0);                                                 // View
        if (Index == Based) Field.Params.Bit(false).Bit(false);                        // no base, no bone
        Field.Params.Bit(true).U8(APawn::MoveWalking);                                 // ClientMovementMode
        return Field;
    };

    SendFields(Client, ControllerChannel, ControllerChain, {&CameraField}, false);
    for (int32_t Tick = 0; Tick < 300 && !Controller->CameraLocation; ++Tick) Step(Client);
    ASSERT_TRUE(Controller->CameraLocation) << "the camera report was kept";

    const uint32_t AckIndex = uint32_t(PawnChain.GetFromName("ClientAckGoodMove")->FieldNetIndex);
    const uint32_t AdjustIndex = uint32_t(PawnChain.GetFromName("ClientAdjustPosition")->FieldNetIndex);
    std::vector<float> AckSentAt;     // world times, from the server's side
    std::vector<float> AckedNewest;   // the newest time stamp sent by then
    float LastAck = Pawn->SmoothedMoveTime;
    float Newest = 0.0f;
    constexpr int32_t Moves = 40;
    for (int32_t Move = 1; Move <= Moves; ++Move)
    {
        const float TimeStamp = float(Move) / 60.0f;
        const FVector Loc{Spot->X, Spot->Y + float(Move), Spot->Z};
        const bool bBased = Move == 20;
        const FVector Before = Pawn->Location;
        FClientField Field = MoveField(bBased ? Based : NoBase, TimeStamp, Loc);
        SendFields(Client, PawnChannel, PawnChain, {&Field}, false);
        Newest = TimeStamp;
        // A loaded machine may hand the datagram to the tick after next.
        for (int32_t Tick = 0; Tick < 300 && Pawn->LastGoodMoveTime2 < TimeStamp; ++Tick) Step(Client);
        ASSERT_EQ(Pawn->LastGoodMoveTime2, TimeStamp) << "move " << Move << " never reached the pawn";
        if (bBased)
        {
            EXPECT_EQ(Pawn->Location, Before) << "a based move keeps the server's location";
            EXPECT_EQ(Pawn->BasedClientLocation, Loc);
        }
        else
            EXPECT_EQ(Pawn->Location, Loc) << Move;
        if (Pawn->SmoothedMoveTime != LastAck)
        {
            LastAck = Pawn->SmoothedMoveTime;
            AckSentAt.push_back(LastAck);
            AckedNewest.push_back(Newest);
        }
    }
    ASSERT_GE(AckSentAt.size(), 4u);
    for (size_t Index = 1; Index < AckSentAt.size(); ++Index)
        EXPECT_GT(AckSentAt[Index] - AckSentAt[Index - 1], 0.1f);

    // A correction the server asks for, with no place of its own: the next
    // move brings it, placed under the camera's boom on the baked ground.
    Pawn->RequestMovementModeCorrection(APawn::MoveFalling, std::nullopt);
    Pawn->LastUnbasedLocationTime = -1000.0f;
    const float CorrectionStamp = float(Moves + 1) / 60.0f;
    FClientField Last = MoveField(NoBase, CorrectionStamp, FVector{Spot->X, Spot->Y + 50.0f, Spot->Z});
    SendFields(Client, PawnChannel, PawnChain, {&Last}, false);
    for (int32_t Tick = 0; Tick < 300 && Pawn->LastGoodMoveTime2 < CorrectionStamp; ++Tick) Step(Client);
    ASSERT_TRUE(Pawn->bCameraBoomSeen) << "the camera report measured the boom";
    EXPECT_FLOAT_EQ(Pawn->CameraBoomLength, 600.0f);
    ASSERT_TRUE(Controller->CameraRotation);
    const FVector Down = Controller->CameraRotation->GetForwardVector();
    const FVector BoomEnd{Camera.X + Down.X * 600.0f, Camera.Y + Down.Y * 600.0f, Camera.Z + Down.Z * 600.0f};
    const std::optional<float> Ground = UActorChannel::GroundUnder(BoomEnd, Camera.Z);
    ASSERT_TRUE(Ground);

    std::vector<float> Acks;
    std::optional<std::vector<float>> Adjust; // time stamp, location, velocity, mode
    bool bAdjustReliable = false;
    std::vector<std::vector<uint8_t>> Keep;
    ASSERT_TRUE(PumpUntil(Client, [&] {
        Acks.clear();
        for (const FScriptedClient::FChannelBunch& Bunch : Client.ChannelBunches)
        {
            if (Bunch.ChIndex != PawnChannel) continue;
            for (FServerField& Field : FieldsOf(Bunch, uint32_t(PawnChain.GetMaxIndex()), Keep))
            {
                FBitReader& P = Field.Parameters;
                if (Field.Index == AckIndex && P.ReadBit()) Acks.push_back(ReadFloat(P));
                if (Field.Index != AdjustIndex || Adjust) continue;
                std::vector<float> Values;
                EXPECT_TRUE(P.ReadBit());
                Values.push_back(ReadFloat(P));
                for (int Vector = 0; Vector < 2; ++Vector)
                {
                    EXPECT_TRUE(P.ReadBit());
                    for (int Axis = 0; Axis < 3; ++Axis) Values.push_back(ReadFloat(P));
                }
                for (int Flag = 0; Flag < 4; ++Flag) EXPECT_FALSE(P.ReadBit()) << "no base, flag " << Flag;
                EXPECT_TRUE(P.ReadBit());
                uint8_t Mode = 0;
                P.Serialize(&Mode, 1);
                Values.push_back(float(Mode));
                EXPECT_EQ(P.GetBitsLeft(), 0);
                Adjust = Values;
                bAdjustReliable = Bunch.bReliable;
            }
        }
        return Adjust.has_value() && Acks.size() >= AckedNewest.size();
    })) << Acks.size() << " of " << AckedNewest.size() << " acknowledgements";
    EXPECT_EQ(Acks, AckedNewest) << "each acknowledgement carries the newest time stamp";
    EXPECT_TRUE(bAdjustReliable);
    ASSERT_EQ(Adjust->size(), 8u);
    EXPECT_EQ((*Adjust)[0], CorrectionStamp);
    EXPECT_EQ((*Adjust)[1], BoomEnd.X);
    EXPECT_EQ((*Adjust)[2], BoomEnd.Y);
    EXPECT_EQ((*Adjust)[3], *Ground + 96.0f);
    EXPECT_EQ((*Adjust)[4], 0.0f);
    EXPECT_EQ((*Adjust)[5], 0.0f);
    EXPECT_EQ((*Adjust)[6], 0.0f);
    EXPECT_EQ((*Adjust)[7], float(APawn::MoveFalling));
    EXPECT_EQ(Pawn->Location, (FVector{(*Adjust)[1], (*Adjust)[2], (*Adjust)[3]}));

    // Level visibility and team over the same connection.
    FClientField LevelField{uint32_t(ControllerChain.GetFromName("ServerUpdateLevelVisibility")->FieldNetIndex), {}, {}};
    LevelField.Params.Bit(true).Bit(true).Bit(true).NameText("/Game/Maps/Streamed_Town");
    // A second team in the match, so that there is one to change to.
    World->GameMode->GameState->TeamCount = 2;
    FClientField TeamField{uint32_t(ControllerChain.GetFromName("ServerSetTeam")->FieldNetIndex), {}, {}};
    APlayerState* State = Controller->PlayerState.Get();
    ASSERT_NE(State, nullptr);
    const uint8_t Wanted = State->TeamIndex == 3 ? 4 : 3;
    TeamField.Params.Bit(true).U8(Wanted);
    SendFields(Client, ControllerChannel, ControllerChain, {&LevelField, &TeamField}, true);
    ASSERT_TRUE(PumpUntil(Client, [&] {
        return Connection->VisibleLevelNames.contains("/Game/Maps/Streamed_Town") && State->TeamIndex == Wanted;
    })) << Connection->RpcStats.ToString();
}

} // namespace
} // namespace vorel::ClientMoveOverUdpTests
