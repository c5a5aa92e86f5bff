#include "ActorChannelTestKit.h"

#include "TestKit/ClientRpcEncoder.h"
#include "TestKit/VehicleStateBlock.h"

#include "Channels/Actor/ActorChannelWriters.h"
#include "Core/PeerLog.h"
#include "../../Net/AllocationCounter.h"
#include "Game/Vehicles/VehicleSystem.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "Net/ClassNetCache.h"
#include "Replication/NativeClassNetCache.h"
#include "Rpc/NativeRpcHandlers.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace vorel::test
{
namespace
{

class FLogLines
{
public:
    FLogLines()
    {
        FPeerLog::Reset();
        Log::SetSink([this](std::string_view Line) { Lines.emplace_back(Line); });
    }
    ~FLogLines() { Log::SetSink(nullptr); }
    bool Has(std::string_view Text) const
    {
        for (const std::string& Line : Lines)
            if (Line.find(Text) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> Lines;
};

const FClassNetCache& ChainOf(const AActor& Actor)
{
    return NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(Actor));
}

uint32_t IndexOf(const FClassNetCache& Chain, std::string_view Name)
{
    const FFieldNetCache* Field = Chain.GetFromName(Name);
    EXPECT_NE(Field, nullptr) << Name;
    return Field != nullptr ? uint32_t(Field->FieldNetIndex) : 0;
}

void Receive(UActorChannel& Channel, UNetConnection& Connection, const FClientBits& Bits)
{
    const std::vector<uint8_t> Bytes = Bits.Bytes();
    FInBunch Bunch(Connection, Bytes.data(), Bits.Num());
    Channel.ReceivedBunch(Bunch);
    // Whatever the bits, the connection is not asked to close.
    EXPECT_FALSE(Bunch.IsError);
}

// A controller owned by the rig's server connection, on a channel of its own.
struct FControllerRig : FActorChannelRig
{
    FControllerRig(std::initializer_list<FSettingPair> Settings = {}) : FActorChannelRig(Settings)
    {
        Controller = Spawn<APlayerController>();
        Pair.Server.PlayerController = Controller;
        Channel = Open(*Controller);
        Chain = &ChainOf(*Controller);
    }
    APlayerController* Controller = nullptr;
    FCapturingActorChannel* Channel = nullptr;
    const FClassNetCache* Chain = nullptr;
    const FRpcReceptionStats& Stats() const { return Pair.Server.RpcStats; }
};

TEST(ActorChannelReceiveTest, FieldsDispatchAndABadFieldAbandonsOnlyItsBlock)
{
    FControllerRig Rig;
    FLogLines Log;
    const uint32_t Max = uint32_t(Rig.Chain->GetMaxIndex());
    FClientField Possession{IndexOf(*Rig.Chain, "ServerCheckClientPossession"), {}, {}};
    FClientField Unknown{Max, {}, {}};
    FClientField OverLong{IndexOf(*Rig.Chain, "ServerPause"), {}, 500};
    FClientBits Bits;
    AppendBlock(Bits, {&Possession, &Unknown, &OverLong}, Max);
    AppendBlock(Bits, {&Possession}, Max);
    Receive(*Rig.Channel, Rig.Pair.Server, Bits);
    EXPECT_EQ(Rig.Stats().Dispatched, 2);
    EXPECT_EQ(Rig.Stats().WithoutEntry, 1);
    EXPECT_EQ(Rig.Stats().BlocksAbandoned, 1);
    EXPECT_TRUE(Log.Has("field[" + std::to_string(Max) + "]=? on ChIndex="));
    EXPECT_TRUE(Log.Has("claims 500 bits but only 0 remain"));
}

TEST(ActorChannelReceiveTest, AFailedReferenceDropsTheRestOfTheBunch)
{
    FControllerRig Rig;
    FLogLines Log;
    const uint32_t Max = uint32_t(Rig.Chain->GetMaxIndex());
    FClientField Possession{IndexOf(*Rig.Chain, "ServerCheckClientPossession"), {}, {}};
    FClientBits Bits;
    // A sub-object exported with a name longer than any string may be.
    Bits.Bit(false).Bit(false).Packed(1).U8(1).Packed(0).I32(5000);
    AppendBlock(Bits, {&Possession}, Max);
    Receive(*Rig.Channel, Rig.Pair.Server, Bits);
    EXPECT_EQ(Rig.Stats().Dispatched, 0);
    EXPECT_EQ(Rig.Stats().BlocksAbandoned, 1);
    EXPECT_TRUE(Log.Has("content block header decode failed"));
}

TEST(ActorChannelReceiveTest, SubObjectBlocksByNameAndTruncated)
{
    FControllerRig Rig;
    Rig.Controller->CreateInteractionComponent();
    FLogLines Log;
    const FClassNetCache& Interaction = NativeClassNetCache::InteractionComponentLevel();
    FClientField Attempt{IndexOf(Interaction, "ServerAttemptInteract"), {}, {}};
    Attempt.Params.Bit(false).Bit(false).Bit(false).Bit(false);
    FClientBits Ref;
    Ref.ObjectPath("PersistentLevel.PlayerController_0.InteractionComp");
    FClientBits Bits;
    AppendBlock(Bits, {&Attempt}, uint32_t(Interaction.GetMaxIndex()), &Ref);
    Receive(*Rig.Channel, Rig.Pair.Server, Bits);
    EXPECT_EQ(Rig.Stats().Dispatched, 1);
    EXPECT_TRUE(Log.Has("resolved=InteractionComp"));

    FClientBits Truncated;
    AppendBlock(Truncated, {&Attempt}, uint32_t(Interaction.GetMaxIndex()), &Ref, 4000);
    Receive(*Rig.Channel, Rig.Pair.Server, Truncated);
    EXPECT_TRUE(Log.Has("  *** TRUNCATED - payload exceeds the bunch ***"));
}

TEST(ActorChannelReceiveTest, AnotherPlayersActorIsRefused)
{
    FControllerRig Rig;
    FLogLines Log;
    auto* Other = Rig.Spawn<APlayerController>();
    FCapturingActorChannel* OtherChannel = Rig.Open(*Other);
    const FClassNetCache& Chain = ChainOf(*Other);
    FClientField Possession{IndexOf(Chain, "ServerCheckClientPossession"), {}, {}};
    FClientBits Bits;
    AppendBlock(Bits, {&Possession}, uint32_t(Chain.GetMaxIndex()));
    Receive(*OtherChannel, Rig.Pair.Server, Bits);
    EXPECT_EQ(Rig.Stats().Dispatched, 0);
    EXPECT_EQ(Rig.Stats().Refused, 1);
    EXPECT_TRUE(Log.Has("does not own the actor"));

    // The player's own pawn is taken.
    auto* Pawn = Rig.Spawn<APawn>();
    Pawn->Owner = Rig.Controller;
    FCapturingActorChannel* PawnChannel = Rig.Open(*Pawn);
    const FClassNetCache& PawnChain = ChainOf(*Pawn);
    FClientField Montage{IndexOf(PawnChain, "ServerPlayUnableToPerformActionMontage"), {}, {}};
    FClientBits Own;
    AppendBlock(Own, {&Montage}, uint32_t(PawnChain.GetMaxIndex()));
    Receive(*PawnChannel, Rig.Pair.Server, Own);
    EXPECT_EQ(Rig.Stats().Dispatched, 1);
}

TEST(ActorChannelReceiveTest, CheckConsumedReportsLeftOverBitsAndStillDispatches)
{
    FControllerRig Rig;
    FLogLines Log;
    auto* Pawn = Rig.Spawn<APawn>();
    Pawn->Owner = Rig.Controller;
    FCapturingActorChannel* PawnChannel = Rig.Open(*Pawn);
    const FClassNetCache& Chain = ChainOf(*Pawn);
    const std::string_view Name = "ServerSendZiplineState";
    if (Chain.GetFromName(Name) == nullptr) GTEST_SKIP() << "the pawn's chain does not carry " << Name;
    FClientField Input{IndexOf(Chain, Name), {}, {}};
    Input.Params.Bit(true).ObjectId(0).Bit(true).Bit(false).I32(1).Vector(0, 0, 0).Bits(0, 5);
    FClientBits Bits;
    AppendBlock(Bits, {&Input}, uint32_t(Chain.GetMaxIndex()));
    Receive(*PawnChannel, Rig.Pair.Server, Bits);
    EXPECT_EQ(Rig.Stats().Dispatched, 1);
    EXPECT_TRUE(Log.Has("ServerSendZiplineState decoded 139 of 144 bits - 5 left over"));
}

TEST(ActorChannelReceiveTest, ReliableVehicleInputByte)
{
    FControllerRig Rig;
    auto* Pawn = Rig.Spawn<APawn>();
    Pawn->Owner = Rig.Controller;
    FCapturingActorChannel* PawnChannel = Rig.Open(*Pawn);
    const FClassNetCache& Chain = ChainOf(*Pawn);
    if (Chain.GetFromName("ServerUpdateVehicleInputStateReliable") == nullptr)
        GTEST_SKIP() << "the pawn's chain does not carry the reliable vehicle input";
    FLogLines Log;
    const auto Send = [&](const FClientBits& Params) {
        FClientField Field{IndexOf(Chain, "ServerUpdateVehicleInputStateReliable"), Params, {}};
        FClientBits Bits;
        AppendBlock(Bits, {&Field}, uint32_t(Chain.GetMaxIndex()));
        Receive(*PawnChannel, Rig.Pair.Server, Bits);
    };
    FClientBits Nine;
    Nine.Bit(true).U8(0x41);
    Send(Nine);
    EXPECT_EQ(ZorvVehicleSystem::ReliableInputOf(*Pawn), 0x41);
    EXPECT_FALSE(Log.Has("expected 9 bits"));
    FClientBits Absent;
    Absent.Bit(false).U8(0xFF);
    Send(Absent);
    EXPECT_EQ(ZorvVehicleSystem::ReliableInputOf(*Pawn), 0);
    FClientBits Eight;
    Eight.U8(0x03);
    Send(Eight);
    EXPECT_EQ(ZorvVehicleSystem::ReliableInputOf(*Pawn), 0x03);
    EXPECT_TRUE(Log.Has("expected 9 bits (presence + 8 bools)"));
}

TEST(ActorChannelReceiveTest, VehicleInputTimestamps)
{
    FControllerRig Rig;
    auto* Pawn = Rig.Spawn<APawn>();
    Pawn->Owner = Rig.Controller;
    FCapturingActorChannel* PawnChannel = Rig.Open(*Pawn);
    FActorChannelRig::Take(*PawnChannel);
    struct FCase
    {
        int32_t LeadingBits;
        bool bPresent;
        float TimeStamp;
        bool bAcknowledged;
    };
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    const float Infinity = std::numeric_limits<float>::infinity();
    const FCase Cases[] = {{40, true, 12.5f, true}, {0, true, 0.0f, true},      {0, true, -0.5f, false},
                           {0, true, NaN, false},   {0, true, Infinity, false}, {7, false, 3.0f, false}};
    for (const FCase& Case : Cases)
    {
        FClientBits Bits;
        Bits.Bits(0, Case.LeadingBits).Bit(Case.bPresent).F32(Case.TimeStamp);
        FBitReader Reader(Bits.Bytes(), Bits.Num());
        Reader.Pos = 3;
        const int64_t Before = Rig.Stats().VehicleInputsAcknowledged;
        PawnChannel->AcknowledgeVehicleInput(Reader, 0, Bits.Num());
        EXPECT_EQ(Reader.Pos, 3);
        EXPECT_EQ(Rig.Stats().VehicleInputsAcknowledged - Before, Case.bAcknowledged ? 1 : 0) << Case.TimeStamp;
        EXPECT_EQ(FActorChannelRig::Take(*PawnChannel).size(), Case.bAcknowledged ? 1u : 0u) << Case.TimeStamp;
    }
    // Too short to hold a time stamp: nothing at all.
    FClientBits Short;
    Short.U32(0);
    FBitReader Reader(Short.Bytes(), Short.Num());
    PawnChannel->AcknowledgeVehicleInput(Reader, 0, 32);
    EXPECT_TRUE(FActorChannelRig::Take(*PawnChannel).empty());
}

TEST(ActorChannelReceiveTest, CalibrationOfABlockThatParsesUnderEveryBound)
{
    FControllerRig Rig;
    FLogLines Log;
    FClientBits Empty;
    Empty.U8(0);
    FBitReader Reader(Empty.Bytes(), Empty.Num());
    Rig.Channel->CalibrateFieldIndexBound(Reader, 0, 0, "Car");
    EXPECT_TRUE(Log.Has("UActorChannel.Calibrate: Car block is consistent with bounds [2, 3, 4, 5, 6, 7, 8, 9, 10] - "
                        "too short to tell them apart."));
    EXPECT_EQ(Reader.Pos, 0);
}

TEST(ActorChannelReceiveTest, HexAndPrintableRuns)
{
    FClientBits Twelve;
    Twelve.Bit(true).Bits(0, 10).Bit(true);
    FBitReader Reader(Twelve.Bytes(), Twelve.Num());
    EXPECT_EQ(UActorChannel::HexDumpBits(Reader, 0, 12), "0108");
    EXPECT_EQ(UActorChannel::HexDumpBits(Reader, 5, 2), "");

    FClientBits Text;
    Text.Bits(0, 3);
    for (const char Character : std::string("abcdef")) Text.U8(uint8_t(Character));
    const std::vector<uint8_t> Image = Text.Bytes();
    EXPECT_EQ(UActorChannel::FindPrintableRuns(Image, Text.Num(), 6),
              (std::vector<std::string>{"bit    3: \"abcdef\""}));
    FClientBits Five;
    for (const char Character : std::string("abcde")) Five.U8(uint8_t(Character));
    Five.U8(1);
    EXPECT_TRUE(UActorChannel::FindPrintableRuns(Five.Bytes(), Five.Num(), 6).empty());
}

TEST(ActorChannelReceiveTest, DumpsByListOnceAndByReasonFourTimes)
{
    FControllerRig Rig;
    Rig.Pair.ServerDriver.Options = RErederIzuravi({{"RPC_DUMP", " ServerDumpedByList,,serverdumpedbylist"}});
    FLogLines Log;
    FClientBits Bits;
    Bits.U32(0x12345678);
    FBitReader Reader(Bits.Bytes(), Bits.Num());
    const auto Dumps = [&] {
        int32_t Count = 0;
        for (const std::string& Line : Log.Lines)
            if (Line.starts_with("UActorChannel.DumpRawRpcPayload: ")) ++Count;
        return Count;
    };
    Rig.Channel->DumpRawRpcPayload(Reader, "ServerDumpedByList", 0, 32, std::nullopt);
    Rig.Channel->DumpRawRpcPayload(Reader, "ServerDumpedByList", 0, 32, std::nullopt);
    Rig.Channel->DumpRawRpcPayload(Reader, "ServerNotListed", 0, 32, std::nullopt);
    EXPECT_EQ(Dumps(), 1);
    EXPECT_TRUE(Log.Has("UActorChannel.DumpRawRpcPayload: ServerDumpedByList on ChIndex="));
    EXPECT_TRUE(Log.Has("    LSB-first hex=78563412"));
    for (int32_t Index = 0; Index < 5; ++Index)
        Rig.Channel->DumpRawRpcPayload(Reader, "ServerDumpedByList", 0, 32, "suspicious");
    EXPECT_EQ(Dumps(), 4);
    Rig.Channel->DumpRawRpcPayload(Reader, "ServerDumpedBackwards", 9, 3, "reversed");
    EXPECT_TRUE(Log.Has("ServerDumpedBackwards on ChIndex=" + std::to_string(Rig.Channel->ChIndex) +
                        " - 0 bits (reversed)"));
    EXPECT_EQ(Reader.Pos, 0);
}

} // namespace
} // namespace vorel::test

namespace vorel::test
{
namespace
{

TEST(ActorChannelReceiveTest, AMoveFieldAllocatesNothing)
{
    FControllerRig Rig;
    auto* Pawn = Rig.Spawn<APawn>();
    Pawn->Owner = Rig.Controller;
    FCapturingActorChannel* PawnChannel = Rig.Open(*Pawn);
    PawnChannel->bCaptureBunches = false;
    const FClassNetCache& Chain = ChainOf(*Pawn);
    FClientField Move{IndexOf(Chain, "ServerMoveDual"), {}, {}};
    Move.Params.Bit(true).F32(1.0f).Bit(true).Quantized(3, 24, 1, 2, 3).Bit(true).U8(0).Bit(true).U32(7);
    Move.Params.Bit(true).F32(1.1f).Bit(true).Quantized(3, 24, 1, 2, 3).Bit(true).Quantized(12, 30, 100, 200, 300);
    Move.Params.Bit(true).U8(1).Bit(true).U8(0).Bit(true).U32(9).Bit(false).Bit(false).Bit(true).U8(1);
    // Two fields a bunch; the bunches are made before counting (a bunch takes
    // a copy of its bits), so what is counted is the reception alone.
    FClientBits Bits;
    AppendBlock(Bits, {&Move, &Move}, uint32_t(Chain.GetMaxIndex()));
    const std::vector<uint8_t> Bytes = Bits.Bytes();
    std::vector<std::unique_ptr<FInBunch>> Bunches;
    for (int32_t Round = 0; Round < 11; ++Round)
        Bunches.push_back(std::make_unique<FInBunch>(Rig.Pair.Server, Bytes.data(), Bits.Num()));
    PawnChannel->ReceivedBunch(*Bunches[0]);
    Log::SetSilenced(true);
    FAllocationScope Scope;
    for (int32_t Round = 1; Round < 11; ++Round) PawnChannel->ReceivedBunch(*Bunches[size_t(Round)]);
    EXPECT_EQ(Scope.Allocations(), 0);
    Log::SetSilenced(false);
    EXPECT_EQ(Rig.Stats().Dispatched, 22);
    EXPECT_EQ(Rig.Stats().Failed, 0);
}

} // namespace
} // namespace vorel::test

namespace vorel::test
{
namespace
{

TEST(ActorChannelReceiveTest, VehicleBlocksComeOnlyFromTheDriverAndAreReportedOncePerClass)
{
    FControllerRig Rig;
    FLogLines Log;
    auto* Vehicle = Rig.Spawn<AZorvOrvaneVehicle>();
    FCapturingActorChannel* VehicleChannel = Rig.Open(*Vehicle);
    FVehicleState State;
    State.Location = FVector{100.0f, 200.0f, 300.0f};
    const FClientBits Bits = VehicleContentBlock(VehicleBlockPayload({{17, VehicleStateBits(State)}}, 18));
    Receive(*VehicleChannel, Rig.Pair.Server, Bits);
    EXPECT_EQ(Rig.Stats().Refused, 1);
    EXPECT_EQ(Vehicle->StateCount, 0);

    auto* Pawn = Rig.Spawn<APawn>();
    Pawn->Controller = Rig.Controller;
    Vehicle->Driver = Pawn;
    Receive(*VehicleChannel, Rig.Pair.Server, Bits);
    Receive(*VehicleChannel, Rig.Pair.Server, Bits);
    EXPECT_EQ(Vehicle->StateCount, 2);
    EXPECT_EQ(Vehicle->ReportedLocation, State.Location);
    int32_t Reports = 0;
    for (const std::string& Line : Log.Lines)
        if (Line.find("skipping content blocks on") != std::string::npos) ++Reports;
    EXPECT_LE(Reports, 1); // once per class in the process: an earlier test may have had it
}

} // namespace
} // namespace vorel::test

namespace vorel::test
{
namespace
{

TEST(ActorChannelReceiveTest, TheUnreliableVehicleInputIsAcknowledgedUnlessSwitchedOff)
{
    for (const bool bOff : {false, true})
    {
        FControllerRig Rig;
        if (bOff) Rig.Pair.ServerDriver.Options = RErederIzuravi({{"VEHICLE_INPUT_ACK", "0"}});
        auto* Pawn = Rig.Spawn<APawn>();
        Pawn->Owner = Rig.Controller;
        FCapturingActorChannel* PawnChannel = Rig.Open(*Pawn);
        FActorChannelRig::Take(*PawnChannel);
        const FClassNetCache& Chain = ChainOf(*Pawn);
        FClientField Input{IndexOf(Chain, "ServerUpdateVehicleInputStateUnreliable"), {}, {}};
        Input.Params.Bits(0, 20).Bit(true).F32(4.25f);
        FClientBits Bits;
        AppendBlock(Bits, {&Input}, uint32_t(Chain.GetMaxIndex()));
        Receive(*PawnChannel, Rig.Pair.Server, Bits);
        EXPECT_EQ(Rig.Stats().VehicleInputsAcknowledged, bOff ? 0 : 1);
        EXPECT_EQ(FActorChannelRig::Take(*PawnChannel).size(), bOff ? 0u : 1u);
        // The name has no table entry and is quiet; it is still counted.
        EXPECT_EQ(Rig.Stats().WithoutEntry, 1);
    }
}

} // namespace
} // namespace vorel::test
