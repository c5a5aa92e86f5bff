// A pawn's ServerMove fields through the channel's reception: what the pawn
// takes from each variant, and the two replies (the good-move
// acknowledgement and the correction) that follow every such field.

#include "ActorChannelTestKit.h"
#include "TestKit/ContentBlockHeader.h"
#include "WatchedActors.h"

#include "TestKit/ClientRpcEncoder.h"
#include "../../Net/AllocationCounter.h"

#include "Channels/Actor/ActorChannelWriters.h"
#include "Core/BitReader.h"
#include "Core/PeerLog.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "Net/ClassNetCache.h"
#include "Physics/TerrainHeightMap.h"
#include "Replication/NativeClassNetCache.h"
#include "Rpc/NativeRpcHandlers.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace vorel::ServerMoveTests
{
namespace
{

using namespace vorel::test;

// One parameter's value as a client writes it: absent, a float, a byte, a
// 32-bit word, or a vector (written quantised at the kind's scale).
using FValue = std::variant<std::monostate, float, uint8_t, uint32_t, FVector>;
using FMoveValues = std::map<std::string, FValue>;

int32_t Scaled(float Value, float Scale) { return int32_t(std::lround(Value * Scale)); }

// The variant's parameters in its list's order, each present or not.
FClientBits EncodeMove(std::span<const FRpcParamDef> Params, const FMoveValues& Values)
{
    FClientBits Bits;
    for (const FRpcParamDef& Param : Params)
    {
        const auto Found = Values.find(std::string(Param.Name));
        const FValue Value = Found != Values.end() ? Found->second : FValue{};
        if (std::holds_alternative<std::monostate>(Value))
        {
            Bits.Bit(false);
            continue;
        }
        Bits.Bit(true);
        switch (Param.Kind)
        {
        case ERpcParamKind::Float: Bits.F32(std::get<float>(Value)); break;
        case ERpcParamKind::Byte: Bits.U8(std::get<uint8_t>(Value)); break;
        case ERpcParamKind::UInt32: Bits.U32(std::get<uint32_t>(Value)); break;
        case ERpcParamKind::VectorQuantize10:
        case ERpcParamKind::VectorQuantize100:
        {
            const bool bHundred = Param.Kind == ERpcParamKind::VectorQuantize100;
            const float Scale = bHundred ? 100.0f : 10.0f;
            const FVector& V = std::get<FVector>(Value);
            Bits.Quantized(22, bHundred ? 30 : 24, Scaled(V.X, Scale), Scaled(V.Y, Scale), Scaled(V.Z, Scale));
            break;
        }
        case ERpcParamKind::Object: Bits.ObjectId(std::get<uint32_t>(Value)); break;
        default: ADD_FAILURE() << "no test form for " << Param.Name;
        }
    }
    return Bits;
}

struct FReadAck
{
    float TimeStamp = 0.0f;
};

class ServerMove : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Controller = Rig.Spawn<APlayerController>();
        Rig.Pair.Server.PlayerController = Controller;
        Pawn = Rig.Spawn<APawn>();
        Pawn->Owner = Controller;
        Pawn->Location = FVector{100, 200, 300};
        Channel = Rig.Open(*Pawn);
        Rig.Take(*Channel);
    }

    const FClassNetCache& Chain() const { return NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(*Pawn)); }

    void Send(std::string_view Variant, const FMoveValues& Values)
    {
        const FRpcDef& Def = NativeRpcHandlers::PawnRpcs().at(std::string(Variant));
        FClientField Field{uint32_t(Chain().GetFromName(Variant)->FieldNetIndex), EncodeMove(Def.Params, Values), {}};
        SendFields({&Field});
    }
    void SendFields(const std::vector<const FClientField*>& Fields)
    {
        FClientBits Bits;
        AppendBlock(Bits, Fields, uint32_t(Chain().GetMaxIndex()));
        const std::vector<uint8_t> Bytes = Bits.Bytes();
        FInBunch Bunch(Rig.Pair.Server, Bytes.data(), Bits.Num());
        Channel->ReceivedBunch(Bunch);
    }

    // The acknowledgements sent since the last call, in order.
    std::vector<float> TakeAcks()
    {
        std::vector<float> Acks;
        const FFieldNetCache* Ack = Chain().GetFromName("ClientAckGoodMove");
        for (auto& Sent : Rig.Take(*Channel))
        {
            FBitReader Reader(std::span<uint8_t>(Sent.Bytes), Sent.NumBits);
            FContentBlockHeader Header;
            ReadContentBlockHeader(Reader, Header);
            std::optional<FRpcFrame> Frame = ReadRpcFrame(Reader, Chain());
            if (!Frame || int32_t(Frame->FieldIndex) != Ack->FieldNetIndex) continue;
            EXPECT_FALSE(Sent.bReliable);
            EXPECT_EQ(Frame->ParameterBits, 33u);
            FBitReader Parameters = Frame->ParameterReader();
            EXPECT_TRUE(Parameters.ReadBit());
            Acks.push_back(ReadRpcFloat(Parameters));
        }
        return Acks;
    }

    FActorChannelRig Rig;
    APlayerController* Controller = nullptr;
    APawn* Pawn = nullptr;
    FCapturingActorChannel* Channel = nullptr;
};

TEST_F(ServerMove, EachVariantGivesThePawnWhatItCarries)
{
    struct FCase
    {
        const char* Variant;
        FMoveValues Values;
        std::optional<FVector> Location; // expected; none: unchanged
        std::optional<FVector> Based;
        float Pending;
    };
    const FVector Loc{1234.5f, -250.25f, 96.0f};
    // Every case moves the pawn farther than a walk covers at once: what each
    // variant carries is the question here, the move bound has its own cases.
    Rig.World->Options = Rig.World->Options.With({{"MOVE_SPEED_SLACK", "0"}});
    const FCase Cases[] = {
        {"ServerMoveNoBase", {{"TimeStamp", 2.5f}, {"ClientLoc", Loc}, {"ClientMovementMode", uint8_t(1)}}, Loc, {}, 2.5f},
        // A based variant leaves the pawn where it is even with no base sent.
        {"ServerMove", {{"TimeStamp", 2.5f}, {"ClientLoc", Loc}, {"ClientMovementMode", uint8_t(1)}}, {}, Loc, 2.5f},
        {"ServerMoveDual", {{"TimeStamp0", 1.0f}, {"TimeStamp", 1.1f}, {"ClientLoc", Loc}}, {}, Loc, 1.1f},
        {"ServerMoveDualNoBase", {{"TimeStamp0", 1.0f}, {"TimeStamp", 1.1f}, {"ClientLoc", Loc}}, Loc, {}, 1.1f},
        {"ServerMoveDualHybridRootMotion", {{"TimeStamp0", 3.0f}, {"TimeStamp", 2.0f}, {"ClientLoc", Loc}}, {}, Loc, 3.0f},
        // No ClientLoc: time stamps only.
        {"ServerMoveOld", {{"OldTimeStamp", 0.75f}, {"OldMoveFlags", uint8_t(1)}}, {}, {}, 0.75f},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Variant);
        Pawn->Location = FVector{100, 200, 300};
        Pawn->BasedClientLocation.reset();
        Pawn->ForgetMoveTimestamps();
        Rig.World->TimeSeconds += 1.0f;
        // An acknowledgement just went: the move's time stamp stays pending,
        // to be read here.
        Pawn->SmoothedMoveTime = Rig.World->TimeSeconds;
        Send(Case.Variant, Case.Values);
        EXPECT_TRUE(TakeAcks().empty());
        if (Case.Location)
        {
            EXPECT_EQ(Pawn->Location, *Case.Location);
            EXPECT_EQ(Pawn->LastUnbasedLocationTime, Rig.World->TimeSeconds);
        }
        else
            EXPECT_EQ(Pawn->Location, (FVector{100, 200, 300}));
        EXPECT_EQ(Pawn->BasedClientLocation, Case.Based);
        EXPECT_FLOAT_EQ(Pawn->LastGoodMoveTime, Case.Pending);
        EXPECT_FLOAT_EQ(Pawn->LastGoodMoveTime2, Case.Pending);
        EXPECT_EQ(Pawn->LastMoveTime, Rig.World->TimeSeconds);
    }
}

TEST_F(ServerMove, AcknowledgementsComeAtMostEveryTenthOfASecondWithTheNewestTimeStamp)
{
    Rig.World->TimeSeconds = 10.0f;
    Send("ServerMoveDualNoBase", {{"TimeStamp0", 1.0f}, {"TimeStamp", 1.1f}, {"ClientLoc", FVector{0, 0, 0}}});
    EXPECT_EQ(TakeAcks(), (std::vector<float>{1.1f}));

    // Within 0.1 s: nothing goes; the time stamps wait for the next one.
    Rig.World->TimeSeconds = 10.0625f;
    Send("ServerMoveNoBase", {{"TimeStamp", 1.2f}, {"ClientLoc", FVector{0, 0, 0}}});
    EXPECT_TRUE(TakeAcks().empty());
    Rig.World->TimeSeconds = 10.09375f;
    Send("ServerMoveNoBase", {{"TimeStamp", 1.25f}, {"ClientLoc", FVector{0, 0, 0}}});
    EXPECT_TRUE(TakeAcks().empty());
    Rig.World->TimeSeconds = 10.125f;
    Send("ServerMoveNoBase", {{"TimeStamp", 1.3f}, {"ClientLoc", FVector{0, 0, 0}}});
    EXPECT_EQ(TakeAcks(), (std::vector<float>{1.3f}));
    EXPECT_EQ(Pawn->LastGoodMoveTime, 0.0f);
}

TEST_F(ServerMove, TheRepliesFollowAMoveWhoseParametersCannotBeRead)
{
    Rig.World->TimeSeconds = 5.0f;
    Pawn->MarkGoodMove(4.0f);
    // A ServerMoveNoBase cut after its time stamp's presence bit: the read
    // runs past the end of the bunch and throws.
    FClientField Cut{uint32_t(Chain().GetFromName("ServerMoveNoBase")->FieldNetIndex), {}, {}};
    Cut.Params.Bit(true);
    SendFields({&Cut});
    EXPECT_EQ(Rig.Pair.Server.RpcStats.Failed, 1);
    EXPECT_EQ(TakeAcks(), (std::vector<float>{4.0f}));
}

TEST_F(ServerMove, ACorrectionGoesFirstAndHoldsTheAcknowledgement)
{
    Rig.World->TimeSeconds = 3.0f;
    Pawn->RequestMovementModeCorrection(APawn::MoveWalking, FVector{7, 8, 9});
    Send("ServerMoveNoBase", {{"TimeStamp", 0.5f}, {"ClientLoc", FVector{1, 2, 3}}});
    const auto Sent = Rig.Take(*Channel);
    ASSERT_EQ(Sent.size(), 1u);
    EXPECT_TRUE(Sent[0].bReliable);
    EXPECT_EQ(Pawn->Location, (FVector{7, 8, 9}));
    EXPECT_EQ(Pawn->LastGoodMoveTime, 0.0f) << "the correction answered the move";
}

TEST_F(ServerMove, TheViewTurnsTheActorByYawAndPacksPitchHighAndYawLow)
{
    struct FCase
    {
        uint32_t View;
        float Yaw;
        float Pitch;
        int32_t Packed;
    };
    const FCase Cases[] = {
        {16384u << 16, 90.0f, 0.0f, 16384},
        {16384u, 0.0f, 90.0f, 16384 << 16},
        {(32768u << 16) | 8192u, 180.0f, 45.0f, (8192 << 16) | 32768},
    };
    for (const FCase& Case : Cases)
    {
        Send("ServerMoveNoBase", {{"TimeStamp", 1.0f}, {"View", Case.View}, {"ClientLoc", FVector{0, 0, 0}}});
        EXPECT_FLOAT_EQ(Pawn->ViewRotation->Yaw, Case.Yaw);
        EXPECT_FLOAT_EQ(Pawn->ViewRotation->Pitch, Case.Pitch);
        EXPECT_EQ(Pawn->Rotation, (FRotator{0.0f, Case.Yaw, 0.0f}));
        EXPECT_EQ(Pawn->RemoteViewData32, Case.Packed) << Case.View;
    }
}

TEST_F(ServerMove, AMechTakesItsLocationButNotTheWalkersBookkeeping)
{
    auto* Mech = Rig.Spawn<AZorvMechVehicle>();
    Mech->Owner = Controller;
    FCapturingActorChannel* MechChannel = Rig.Open(*Mech);
    const FClassNetCache& MechChain = NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(*Mech));
    const FRpcDef& Def = NativeRpcHandlers::PawnRpcs().at("ServerMoveNoBase");
    const FMoveValues Walk{{"TimeStamp", 1.0f}, {"ClientLoc", FVector{50, 60, 70}}, {"ClientMovementMode", uint8_t(1)}};
    for (APawn* Mover : {static_cast<APawn*>(Mech), Pawn})
    {
        FCapturingActorChannel* On = Mover == Pawn ? Channel : MechChannel;
        const FClassNetCache& OnChain = Mover == Pawn ? Chain() : MechChain;
        FClientField Field{uint32_t(OnChain.GetFromName("ServerMoveNoBase")->FieldNetIndex), EncodeMove(Def.Params, Walk),
                           {}};
        FClientBits Bits;
        AppendBlock(Bits, {&Field}, uint32_t(OnChain.GetMaxIndex()));
        const std::vector<uint8_t> Bytes = Bits.Bytes();
        FInBunch Bunch(Rig.Pair.Server, Bytes.data(), Bits.Num());
        On->ReceivedBunch(Bunch);
        EXPECT_EQ(Mover->Location, (FVector{50, 60, 70}));
    }
    // A walking move arms fall damage for a player, never for the mech.
    EXPECT_TRUE(Pawn->bFallTrackingArmed);
    EXPECT_FALSE(Mech->bFallTrackingArmed);
}

TEST_F(ServerMove, AMoveAndItsAcknowledgementAllocateNothing)
{
    Channel->bCaptureBunches = false;
    const FRpcDef& Def = NativeRpcHandlers::PawnRpcs().at("ServerMoveNoBase");
    FClientField Field{uint32_t(Chain().GetFromName("ServerMoveNoBase")->FieldNetIndex),
                       EncodeMove(Def.Params, {{"TimeStamp", 2.0f},
                                               {"InAccel", FVector{10, 0, 0}},
                                               {"ClientLoc", FVector{500, 600, 700}},
                                               {"View", uint32_t(0x40000010)},
                                               {"ClientMovementMode", uint8_t(1)}}),
                       {}};
    FClientBits Bits;
    AppendBlock(Bits, {&Field}, uint32_t(Chain().GetMaxIndex()));
    const std::vector<uint8_t> Bytes = Bits.Bytes();
    std::vector<std::unique_ptr<FInBunch>> Bunches;
    for (int32_t Round = 0; Round < 12; ++Round)
        Bunches.push_back(std::make_unique<FInBunch>(Rig.Pair.Server, Bytes.data(), Bits.Num()));
    // The first rounds make what is made once (the pawn's samples, the
    // writer pools); after them every round sends an acknowledgement.
    for (int32_t Round = 0; Round < 2; ++Round)
    {
        Rig.World->TimeSeconds += 0.25f;
        Channel->ReceivedBunch(*Bunches[size_t(Round)]);
    }
    Log::SetSilenced(true);
    int64_t Acks = 0;
    int64_t Allocations = 0;
    {
        FAllocationScope Scope;
        for (int32_t Round = 2; Round < 12; ++Round)
        {
            Rig.World->TimeSeconds += 0.25f;
            const float Before = Pawn->SmoothedMoveTime;
            Channel->ReceivedBunch(*Bunches[size_t(Round)]);
            if (Pawn->SmoothedMoveTime != Before) ++Acks;
        }
        Allocations = Scope.Allocations();
    }
    Log::SetSilenced(false);
    EXPECT_EQ(Acks, 10);
    EXPECT_EQ(Allocations, 0);
    EXPECT_EQ(Pawn->Location, (FVector{500, 600, 700}));
}

// ---- Placement of a correction without a location -----------------------------------------

class CorrectionPlacement : public ServerMove
{
protected:
    // An open spot of the small map: landscape under it, nothing baked up to
    // 4200 above it.
    void SetUp() override
    {
        ServerMove::SetUp();
        Pawn->Controller = Controller;
        Controller->Pawn = Pawn;
        float MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
        ASSERT_TRUE(TerrainHeightMap::Landscape().Extent(MinX, MinY, MaxX, MaxY)) << "the small map's landscape grid";
        for (int32_t Step = 1; Step < 20 && !bFound; ++Step)
        {
            const float X = MinX + (MaxX - MinX) * float(Step) / 20.0f;
            const float Y = MinY + (MaxY - MinY) * float(Step) / 20.0f;
            const std::optional<float> Ground = TerrainHeightMap::LandscapeAt(X, Y);
            if (!Ground) continue;
            const std::optional<float> Near = UActorChannel::GroundUnder(FVector{X, Y, *Ground + 10.0f}, *Ground + 10.0f);
            const std::optional<float> Above = UActorChannel::GroundUnder(FVector{X, Y, *Ground + 4200.0f}, *Ground + 4200.0f);
            if (!Near || std::fabs(*Near - *Ground) > 2.0f || Above) continue;
            Spot = FVector{X, Y, 0.0f};
            GroundZ = *Near;
            bFound = true;
        }
        ASSERT_TRUE(bFound) << "no open landscape spot on the small map's diagonal";
    }
    FVector Spot;
    float GroundZ = 0.0f;
    bool bFound = false;
};

TEST_F(CorrectionPlacement, TheGroundWindowReachesFiftyAboveAndFourThousandBelowTheCamera)
{
    struct FCase
    {
        float CameraAboveGround;
        bool bFound;
    };
    // Camera 800 above the ground (1000 over 200), the ground 60 above the
    // camera (1060 over 1000) and 4100 below it (-3100 under 1000).
    const FCase Cases[] = {{800.0f, true}, {-60.0f, false}, {4100.0f, false}, {40.0f, true}};
    for (const FCase& Case : Cases)
    {
        const float CameraZ = GroundZ + Case.CameraAboveGround;
        const std::optional<float> Found = UActorChannel::GroundUnder(FVector{Spot.X, Spot.Y, CameraZ}, CameraZ);
        EXPECT_EQ(Found.has_value(), Case.bFound) << Case.CameraAboveGround;
        if (Found && Case.CameraAboveGround > 0)
        {
            EXPECT_NEAR(*Found, GroundZ, 1.0f);
        }

        Controller->CameraLocation = FVector{Spot.X, Spot.Y, CameraZ};
        Controller->CameraRotation = FRotator{};
        Pawn->bCameraBoomSeen = false;
        const std::optional<FVector> Placed = Channel->ResolveCorrectionLocation(*Pawn);
        ASSERT_TRUE(Placed);
        EXPECT_FLOAT_EQ(Placed->Z, Case.bFound ? *Found + 96.0f : CameraZ) << Case.CameraAboveGround;
    }
}

TEST_F(CorrectionPlacement, TheBoomCarriesTheCameraAlongItsViewToThePlayer)
{
    Controller->CameraLocation = FVector{Spot.X - 300.0f, Spot.Y, GroundZ + 800.0f};
    Controller->CameraRotation = FRotator{0.0f, 0.0f, 0.0f};
    Pawn->ObserveCameraBoom(300.0f, Rig.World->TimeSeconds);
    const std::optional<FVector> Placed = Channel->ResolveCorrectionLocation(*Pawn);
    ASSERT_TRUE(Placed);
    EXPECT_NEAR(Placed->X, Spot.X, 0.01f);
    EXPECT_NEAR(Placed->Y, Spot.Y, 0.01f);
    EXPECT_NEAR(Placed->Z, GroundZ + 96.0f, 1.0f);
}

TEST_F(CorrectionPlacement, WithoutACameraReportNothingIsSent)
{
    Pawn->MarkGoodMove(1.0f);
    Pawn->RequestMovementModeCorrection(APawn::MoveFalling, std::nullopt);
    EXPECT_FALSE(Channel->SendMovementCorrection());
    EXPECT_FALSE(Pawn->bMovementModeCorrectionPending);
    EXPECT_EQ(Pawn->Location, (FVector{100, 200, 300}));
}

TEST_F(CorrectionPlacement, ALaunchOfAFreshMoverSaysItsVelocity)
{
    FLogCapture Log;
    Pawn->LastUnbasedLocationTime = Rig.World->TimeSeconds;
    Pawn->MarkGoodMove(1.5f);
    Pawn->RequestMovementModeCorrection(APawn::MoveFalling, std::nullopt);
    Pawn->CorrectionVelocity = FVector{30.4f, -40.0f, 495.0f};
    EXPECT_TRUE(Channel->SendMovementCorrection());
    EXPECT_TRUE(Log.Contains(", LAUNCHED at (30, -40, 495). If the client ignores this"));
}

} // namespace
} // namespace vorel::ServerMoveTests
