// Two scripted clients joined over loopback UDP, as game clients: the first
// boards a golf cart by interacting with it and both are told it has a
// driver; the driver's physics blocks move it and the other client is shown
// where; the driver's exit request puts it down, walking, at the cart's left;
// and a lethal hit tells both how wrecked the cart is and that it is dying,
// and removes it three seconds on. A driver leaving at speed leaves the cart
// coasting until it sleeps, as the onlooker is shown; a driver reporting its
// cart farther than it can go is refused and corrected, one driving it at
// top speed, or flying on after a blast, never is; a pilot boarding the
// biplane is sent its gun's and ammunition's inventory rows; a rider naming
// a zipline by its path gets a harness whose motor both clients read.

#include "../../Channels/Actor/WatchedActors.h"
#include "TestKit/ClientRpcEncoder.h"
#include "TestKit/UdpJoinTestKit.h"
#include "TestKit/VehicleStateBlock.h"

#include "../Items/InventoryDeltaReader.h"

#include "Channels/Actor/ActorChannelWriters.h"
#include "Core/AssetRegistry.h"
#include "Data/ZiplineRows.h"
#include "Game/Items/WeaponActorClasses.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Vehicles/VehiclePhysics.h"
#include "Game/Vehicles/ZiplineHarness.h"
#include "Game/Vehicles/ZiplineMotorComponent.h"
#include "Game/Vehicles/ZiplineSystem.h"
#include "Replication/NativeRepLayouts.h"
#include "Game/Vehicles/VehicleMoveBound.h"
#include "Game/Vehicles/VehicleSpawns.h"
#include "Game/Vehicles/VehicleSystem.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "Game/Vehicles/ZorvVehicleSeatComponent.h"
#include "Net/NetGuidCache.h"
#include "Net/ReceiveThreadRunnable.h"
#include "Physics/VectorMath.h"
#include "Replication/NativeClassNetCache.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace
{

// Open flat ground of the test map (a town's base at 1920).
constexpr FVector Open{36256.0f, -25600.0f, 1920.0f};

struct FVehiclePlayer : FUdpPlayer
{
    FWatchedActors Watched;
};

class VehiclesOverUdp : public FUdpJoinTest
{
protected:
    void SetUp() override
    {
        Listen({{"NET_CONNECTION_TIMEOUT", "60"}, {"VEHICLES_ENABLED", "0"}});
        JoinPlayer(Driver, "Driver", FVector{Open.X + 300.0f, Open.Y, Open.Z + 100.0f});
        JoinPlayer(Onlooker, "Onlooker", FVector{Open.X - 600.0f, Open.Y, Open.Z + 100.0f});
        ASSERT_FALSE(HasFailure());
        const std::string_view GolfCart = ZorvVehicleSpawns::ClassPaths()[3];
        Cart = ZorvVehicleSpawns::SpawnAt(*World, GolfCart, FVector{Open.X, Open.Y, Open.Z + 30.0f}, 0.0f);
        ASSERT_NE(Cart, nullptr);
        // Awake from the start, so each client keeps one channel for it.
        Cart->FlushNetDormancy();
        // Centimetres and 16-bit axes, as every vehicle but the ball writes them.
        for (FVehiclePlayer* Player : {&Driver, &Onlooker}) Player->Watched.Watch(*Cart, {100, 30, 100, 30, true});
        ASSERT_TRUE(StepUntil(3000, [&] {
            return ChannelOf(*Driver.Connection, Cart) && ChannelOf(*Onlooker.Connection, Cart) &&
                   ChannelOf(*Driver.Connection, Driver.Controller) && ChannelOf(*Driver.Connection, Driver.Pawn);
        })) << "the channels the ride is told through";
        for (int Round = 0; Round < 20; ++Round) Step();
    }

    void Step(float Delta = 0.01f)
    {
        StepTalking({Driver.Client.get(), Onlooker.Client.get()}, Delta);
        if (bCollecting)
            for (FVehiclePlayer* Player : {&Driver, &Onlooker})
                Player->Watched.Collect(*Player->Connection, *Player->Client, World->TimeSeconds);
    }

    template <typename FDone>
    bool StepUntil(int MaxSteps, FDone&& Done, float Delta = 0.01f)
    {
        for (int Round = 0; Round < MaxSteps; ++Round)
        {
            if (Done()) return true;
            Step(Delta);
            if (HasFailure()) return false;
        }
        return Done();
    }

    // One field on the driver's controller (or its interaction component),
    // reliable, on the controller's channel.
    void SendOnController(std::string_view Rpc, const FClientBits& Params, bool bInteraction)
    {
        const FClassNetCache& Chain = bInteraction
                                          ? NativeClassNetCache::InteractionComponentLevel()
                                          : NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(*Driver.Controller));
        FClientField Field{uint32_t(Chain.GetFromName(std::string(Rpc))->FieldNetIndex), Params, {}};
        FClientBits Ref;
        Ref.ObjectPath(Driver.Controller->Name.ToString() + ".InteractionComp");
        FClientBits Bits;
        AppendBlock(Bits, {&Field}, uint32_t(Chain.GetMaxIndex()), bInteraction ? &Ref : nullptr);
        const std::vector<uint8_t> Bytes = Bits.Bytes();
        Driver.Client->SendActorBunch(*ChannelOf(*Driver.Connection, Driver.Controller), Bytes.data(), Bits.Num(),
                                      true);
    }

    // The driver's interaction with the actor, named by its net GUID.
    void Interact(const AActor& Actor)
    {
        SendOnController("ServerAttemptInteract", InteractionParams(World->NetDriver->GuidCache.GetNetGUID(&Actor).Value),
                         true);
    }

    // The driver's physics block with the cart at Location, unreliable on
    // the cart's channel, as a driving client sends it every frame.
    void SendState(const FVector& Location, const FVector& Linear = {})
    {
        FVehicleState State;
        State.Location = Location;
        State.Linear = Linear;
        const FClientBits Block = VehicleContentBlock(VehicleBlockPayload({{17, VehicleStateBits(State)}}, 18));
        const std::vector<uint8_t> Bytes = Block.Bytes();
        Driver.Client->SendActorBunch(*ChannelOf(*Driver.Connection, Cart), Bytes.data(), Block.Num(), false);
    }

    // A move of the driver's pawn based on what it rides, in the driving
    // mode: what a driving client sends besides the cart's state, and what
    // the server answers with a correction if it has one.
    void SendDrivingMove()
    {
        const float TimeStamp = (MoveStamp += 0.0005f);
        const FClassNetCache& PawnChain = NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(*Driver.Pawn));
        FClientField Move{uint32_t(PawnChain.GetFromName("ServerMove")->FieldNetIndex), {}, {}};
        Move.Params.Bit(true).F32(TimeStamp);
        Move.Params.Bit(true).Quantized(3, 24, 0, 0, 0);
        Move.Params.Bit(true).Quantized(26, 30, 0, 0, 5000);
        Move.Params.Bit(true).U8(0).Bit(true).U8(0).Bit(true).U32(0);
        Move.Params.Bit(false).Bit(false);
        Move.Params.Bit(true).U8(Driving);
        FClientBits Bits;
        AppendBlock(Bits, {&Move}, uint32_t(PawnChain.GetMaxIndex()));
        const std::vector<uint8_t> Bytes = Bits.Bytes();
        Driver.Client->SendActorBunch(*ChannelOf(*Driver.Connection, Driver.Pawn), Bytes.data(), Bits.Num(), false);
    }

    // The places the driver's client was told to put its pawn, in order.
    std::vector<FVector> CorrectionsRead()
    {
        const int32_t AdjustIndex = RpcFieldIndex(*Driver.Pawn, "ClientAdjustPosition");
        std::vector<FVector> Out;
        for (FRpcFrame& Frame : RpcFramesOn(*Driver.Client, *Driver.Connection, *Driver.Pawn))
        {
            if (int32_t(Frame.FieldIndex) != AdjustIndex) continue;
            FBitReader P = Frame.ParameterReader();
            if (!P.ReadBit()) continue;
            ReadRpcFloat(P);
            if (P.ReadBit()) Out.push_back(ReadRpcVector(P));
        }
        return Out;
    }

    void BoardCart()
    {
        Interact(*Cart);
        ASSERT_TRUE(StepUntil(500, [&] { return Cart->Driver.Get() == Driver.Pawn; }));
        SendDrivingMove();
        ASSERT_TRUE(StepUntil(500, [&] { return Driver.Pawn->LastGoodMoveTime2 > 0.0f; }));
    }

    // One tick of a driving client: a move, then the server's tick.
    void StepDriving()
    {
        SendDrivingMove();
        Step();
    }

    template <typename FDone>
    bool StepDrivingUntil(int MaxSteps, FDone&& Done)
    {
        for (int Round = 0; Round < MaxSteps && !Done() && !HasFailure(); ++Round) StepDriving();
        return Done();
    }

    float MoveStamp = 0.5f;

    static constexpr uint8_t Driving = APawn::MoveCustomBase + 1;

    static float Dist(const FVector& A, const FVector& B) { return std::sqrt(FVector::DistSquared(A, B)); }

    static bool LastIs(FWatchedActors& Watched, const AActor* Actor, const char* Name, int64_t Value)
    {
        const auto& Seen = Watched.Seen(Actor, Name);
        return !Seen.empty() && Seen.back().Value.Int == Value;
    }

    FVehiclePlayer Driver;
    FVehiclePlayer Onlooker;
    AZorvOrvaneVehicle* Cart = nullptr;
    bool bCollecting = true;
};

TEST_F(VehiclesOverUdp, ADriverBoardsDrivesLeavesAndTheCartIsWrecked)
{
    // Boarding: the interaction names the cart by its net GUID.
    Interact(*Cart);
    ASSERT_TRUE(StepUntil(500, [&] {
        return LastIs(Driver.Watched, Cart, "bHasDriver", 1) && LastIs(Onlooker.Watched, Cart, "bHasDriver", 1);
    })) << Driver.Connection->RpcStats.ToString();
    EXPECT_EQ(Cart->Driver.Get(), Driver.Pawn);
    ASSERT_NE(Cart->SeatComponent, nullptr);
    EXPECT_EQ(Cart->SeatComponent->Seats[0].Player.Get(), Driver.Pawn);
    EXPECT_EQ(Driver.Pawn->VehicleStateRep.Vehicle.Get(), Cart);

    // Driving: the driver's client reports the cart 800 units on, turned to
    // face +Y; the onlooker is shown it there.
    FVehicleState State;
    State.Location = FVector{Open.X + 800.0f, Open.Y, Open.Z + 30.0f};
    State.Rotation = ZorvZiplineSystem::ToQuat(FRotator{0.0f, 90.0f, 0.0f});
    State.Linear = FVector{0.0f, 500.0f, 0.0f};
    const FClientBits Block = VehicleContentBlock(VehicleBlockPayload({{17, VehicleStateBits(State)}}, 18));
    const std::vector<uint8_t> BlockBytes = Block.Bytes();
    const uint32_t CartChannel = *ChannelOf(*Driver.Connection, Cart);
    ASSERT_TRUE(StepUntil(500, [&] {
        Driver.Client->SendActorBunch(CartChannel, BlockBytes.data(), Block.Num(), false);
        const auto& Seen = Onlooker.Watched.Seen(Cart, "ReplicatedMovement");
        return !Seen.empty() && Seen.back().Value.Movement.Location == State.Location;
    })) << "the onlooker never saw the cart where its driver put it";
    EXPECT_GE(Cart->StateCount, 1);
    EXPECT_EQ(Cart->Location, State.Location);
    EXPECT_NEAR(Cart->Rotation.Yaw, 90.0f, 1e-3f);
    const FRepMovement Shown = Onlooker.Watched.Seen(Cart, "ReplicatedMovement").back().Value.Movement;
    EXPECT_EQ(Shown.LinearVelocity, State.Linear);
    EXPECT_NEAR(Shown.Rotation.Yaw, 90.0f, 0.01f);

    // Leaving: the next move the driver's client sends is answered by a
    // walking correction at the cart's left (yaw 90: towards +X).
    for (int Round = 0; Round < 60; ++Round) Step();
    SendOnController("ServerAttemptExitVehicle", FClientBits{}, false);
    ASSERT_TRUE(StepUntil(500, [&] { return Cart->Driver.Get() == nullptr; }));
    ASSERT_TRUE(Driver.Pawn->bMovementModeCorrectionPending);
    ASSERT_TRUE(Driver.Pawn->CorrectionLocation.has_value());
    const FVector Left = *Driver.Pawn->CorrectionLocation;
    EXPECT_NEAR(Left.X, State.Location.X + 190.0f, 0.01f);
    EXPECT_NEAR(Left.Y, State.Location.Y, 0.01f);
    EXPECT_EQ(Driver.Pawn->CorrectionMovementMode, APawn::MoveWalking);
    ASSERT_TRUE(StepUntil(500, [&] { return LastIs(Onlooker.Watched, Cart, "bHasDriver", 0); }));

    const FClassNetCache& PawnChain = NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(*Driver.Pawn));
    const uint32_t PawnChannel = *ChannelOf(*Driver.Connection, Driver.Pawn);
    FClientField Move{uint32_t(PawnChain.GetFromName("ServerMoveNoBase")->FieldNetIndex), {}, {}};
    const float Stamp = 1.0f;
    Move.Params.Bit(true).F32(Stamp);
    Move.Params.Bit(true).Quantized(3, 24, 0, 0, 0);
    Move.Params.Bit(true).Quantized(26, 30, int32_t(std::lround(Left.X * 100.0f)), int32_t(std::lround(Left.Y * 100.0f)),
                                    int32_t(std::lround(Left.Z * 100.0f)));
    Move.Params.Bit(true).U8(0).Bit(true).U8(0).Bit(true).U32(0).Bit(true).U8(APawn::MoveWalking);
    FClientBits MoveBits;
    AppendBlock(MoveBits, {&Move}, uint32_t(PawnChain.GetMaxIndex()));
    const std::vector<uint8_t> MoveBytes = MoveBits.Bytes();
    Driver.Client->SendActorBunch(PawnChannel, MoveBytes.data(), MoveBits.Num(), false);
    const int32_t AdjustIndex = RpcFieldIndex(*Driver.Pawn, "ClientAdjustPosition");
    std::optional<FRpcFrame> Adjust;
    ASSERT_TRUE(StepUntil(500, [&] {
        for (FRpcFrame& Frame : RpcFramesOn(*Driver.Client, *Driver.Connection, *Driver.Pawn))
            if (int32_t(Frame.FieldIndex) == AdjustIndex) Adjust = Frame;
        return Adjust.has_value();
    })) << "no correction came";
    FBitReader P = Adjust->ParameterReader();
    ASSERT_TRUE(P.ReadBit());
    ReadRpcFloat(P);
    ASSERT_TRUE(P.ReadBit());
    const FVector Corrected = ReadRpcVector(P);
    EXPECT_NEAR(Corrected.X, Left.X, 0.01f);
    EXPECT_NEAR(Corrected.Y, Left.Y, 0.01f);
    ASSERT_TRUE(P.ReadBit());
    ReadRpcVector(P);
    for (int Flag = 0; Flag < 4; ++Flag) P.ReadBit();
    ASSERT_TRUE(P.ReadBit());
    uint8_t Mode = 0;
    P.Serialize(&Mode, 1);
    EXPECT_EQ(Mode, APawn::MoveWalking);

    // A lethal hit: both clients are told the cart is wrecked and dying.
    const float HitAt = World->TimeSeconds;
    ZorvVehicleSystem::Damage(*Cart, nullptr, "a test", 10000.0f);
    EXPECT_TRUE(Cart->bPendingDeath);
    const int32_t DamageIndex = RpcFieldIndex(*Cart, "Update Damage State");
    ASSERT_GE(DamageIndex, 0);
    const auto ToldWrecked = [&](FVehiclePlayer& Player) {
        for (const FRpcFrame& Frame : Player.Watched.Rpcs(Cart))
        {
            if (int32_t(Frame.FieldIndex) != DamageIndex) continue;
            FRpcFrame Copy = Frame;
            FBitReader Params = Copy.ParameterReader();
            if (Params.ReadBit() && ReadRpcFloat(Params) == 1.0f) return true;
        }
        return false;
    };
    ASSERT_TRUE(StepUntil(500, [&] {
        return ToldWrecked(Driver) && ToldWrecked(Onlooker) && LastIs(Driver.Watched, Cart, "bPendingDeath", 1) &&
               LastIs(Onlooker.Watched, Cart, "bPendingDeath", 1);
    }));

    // Removed three seconds after the hit, not before.
    const TWeakObjectPtr<AZorvOrvaneVehicle> Weak(Cart);
    ASSERT_TRUE(StepUntil(600, [&] { return World->TimeSeconds >= HitAt + 2.9f; }, 0.05f));
    EXPECT_NE(Weak.Get(), nullptr);
    EXPECT_FALSE(Cart->bActorIsBeingDestroyed);
    bCollecting = false;
    ASSERT_TRUE(StepUntil(600, [&] { return Weak.Get() == nullptr || Weak.Get()->bActorIsBeingDestroyed; }, 0.05f));
    EXPECT_GE(World->TimeSeconds, HitAt + 3.0f);
    EXPECT_EQ(Driver.Client->Unreadable, 0);
    EXPECT_EQ(Onlooker.Client->Unreadable, 0);
}

TEST_F(VehiclesOverUdp, ADriverCannotTeleportItsCartNorItsPawnWithIt)
{
    BoardCart();
    const FVector Boarded = Driver.Pawn->Location;
    const FVector Place = Cart->Location;
    const size_t ShownBefore = Onlooker.Watched.Seen(Cart, "ReplicatedMovement").size();

    // One block 50000 units on: the cart stays, and the driver is told where
    // its pawn is (in its cart, where the server has it).
    SendState(FVector{Place.X + 50000.0f, Place.Y, Place.Z});
    ASSERT_TRUE(StepDrivingUntil(500, [&] { return !CorrectionsRead().empty(); }))
        << Driver.Connection->RpcStats.ToString();
    for (int Round = 0; Round < 20; ++Round) StepDriving();
    EXPECT_EQ(Cart->Location, Place);
    EXPECT_LT(Dist(CorrectionsRead().back(), Place), 0.1f);
    EXPECT_LT(Dist(Driver.Pawn->Location, Boarded), 1000.0f);
    EXPECT_GE(Driver.Connection->RpcStats.MovesRefused, 1);
    const auto& Shown = Onlooker.Watched.Seen(Cart, "ReplicatedMovement");
    for (size_t Index = ShownBefore; Index < Shown.size(); ++Index)
        EXPECT_LT(Dist(Shown[Index].Value.Movement.Location, Place), 1.0f) << "the onlooker saw it jump";

    // 20000 units a second, a block every tick for a second: the cart goes
    // no farther than its class may in that time.
    const float Top = ZorvVehicleMoveBound::TopSpeedOf("GolfCartVehicleSK_C");
    const float Allowed = Top * 1.5f * (FPawnMoveBound::CreditSeconds + 1.0f) + FPawnMoveBound::StepMargin;
    const size_t CorrectedBefore = CorrectionsRead().size();
    const float From = World->TimeSeconds;
    float Farthest = 0.0f;
    for (int Round = 0; Round < 100; ++Round)
    {
        const float Along = 20000.0f * (World->TimeSeconds - From + 0.01f);
        SendState(FVector{Place.X, Place.Y + Along, Place.Z}, FVector{0.0f, 20000.0f, 0.0f});
        StepDriving();
        Farthest = std::max(Farthest, Dist(Cart->Location, Place));
    }
    for (int Round = 0; Round < 30; ++Round) StepDriving();
    EXPECT_LT(Farthest, 20000.0f * 0.5f);
    EXPECT_LT(Farthest, Allowed);
    EXPECT_GT(CorrectionsRead().size(), CorrectedBefore) << "the driver was corrected again";
    EXPECT_LE(VectorMath::Length(Cart->ReplicatedMovement.LinearVelocity), Top * 1.5f + 1.0f);

    // Leaving puts the rider down beside its cart, where the server has it.
    const FVector Kept = Cart->Location;
    const size_t CorrectedThen = CorrectionsRead().size();
    SendOnController("ServerAttemptExitVehicle", FClientBits{}, false);
    ASSERT_TRUE(StepDrivingUntil(
        500, [&] { return Cart->Driver.Get() == nullptr && CorrectionsRead().size() > CorrectedThen; }));
    const FVector PutDown = CorrectionsRead().back();
    EXPECT_LT(Dist(PutDown, Kept), 400.0f);
    EXPECT_LT(Dist(PutDown, Boarded), Allowed + 400.0f);
    EXPECT_EQ(Driver.Client->Unreadable, 0);
}

TEST_F(VehiclesOverUdp, AnHonestDriverAtTopSpeedAndAfterABlastIsNeverCorrected)
{
    BoardCart();
    const int64_t RefusedBefore = Driver.Connection->RpcStats.MovesRefused;
    const size_t CorrectedBefore = CorrectionsRead().size();

    // The golf cart at its top speed for a second and a half, a block each
    // tick, one tick in seven held back and sent with the next.
    const float Top = ZorvVehicleMoveBound::TopSpeedOf("GolfCartVehicleSK_C");
    FVector At = Cart->Location;
    std::vector<FVector> Held;
    for (int Round = 1; Round <= 150; ++Round)
    {
        At.X += Top * 0.01f;
        Held.push_back(At);
        if (Round % 7 != 0)
        {
            for (const FVector& Place : Held) SendState(Place, FVector{Top, 0.0f, 0.0f});
            Held.clear();
        }
        StepDriving();
    }
    for (int Round = 0; Round < 10; ++Round) StepDriving();
    EXPECT_EQ(Cart->Location, At);
    EXPECT_EQ(Driver.Connection->RpcStats.MovesRefused, RefusedBefore);
    EXPECT_EQ(CorrectionsRead().size(), CorrectedBefore);
    const auto& Shown = Onlooker.Watched.Seen(Cart, "ReplicatedMovement");
    ASSERT_FALSE(Shown.empty());
    EXPECT_NEAR(Shown.back().Value.Movement.Location.X, At.X, 1.0f) << "the onlooker saw it get there";

    // Out, a blast throws the empty cart at three times its top speed, and
    // the driver gets back in while it flies and reports the flight, which
    // outruns a second's travel at top speed.
    const size_t CorrectedOut = CorrectionsRead().size();
    SendOnController("ServerAttemptExitVehicle", FClientBits{}, false);
    ASSERT_TRUE(StepDrivingUntil(
        500, [&] { return Cart->Driver.Get() == nullptr && CorrectionsRead().size() > CorrectedOut; }));
    for (int Round = 0; Round < 20; ++Round) StepDriving();
    Driver.Pawn->SetActorLocation(FVector{Cart->Location.X - 200.0f, Cart->Location.Y, Cart->Location.Z});
    const FVector Knock{Top * 3.0f, 0.0f, 1500.0f};
    ZorvVehiclePhysics::Launch(*Cart, "a test blast", Knock.X, Knock.Y, Knock.Z);
    Interact(*Cart);
    ASSERT_TRUE(StepUntil(500, [&] { return Cart->Driver.Get() == Driver.Pawn; }));
    const int64_t RefusedThen = Driver.Connection->RpcStats.MovesRefused;
    const size_t CorrectedThen = CorrectionsRead().size();
    FVector Flying = Cart->Location;
    for (int Round = 1; Round <= 150; ++Round)
    {
        Flying.X += Knock.X * 0.01f;
        SendState(Flying, FVector{Knock.X, 0.0f, 0.0f});
        StepDriving();
    }
    for (int Round = 0; Round < 10; ++Round) StepDriving();
    EXPECT_GT(Knock.X * 1.5f, Top * 1.5f * (FPawnMoveBound::CreditSeconds + 1.5f)) << "the flight needs the raise";
    EXPECT_EQ(Cart->Location, Flying);
    EXPECT_EQ(Driver.Connection->RpcStats.MovesRefused, RefusedThen);
    EXPECT_EQ(CorrectionsRead().size(), CorrectedThen);
    EXPECT_EQ(Driver.Client->Unreadable, 0);
}

// The motor rotations a client read from the sub-object blocks of the
// harness's channel.
std::vector<FRotator> MotorRotationsRead(const FScriptedClient& Client, uint32_t ChIndex)
{
    const FRepLayout* Layout = NativeRepLayouts::Find("ZiplineMotorComponent");
    EXPECT_NE(Layout, nullptr);
    std::vector<FRotator> Out;
    if (Layout == nullptr) return Out;
    bool bOpening = true;
    for (FJoinedChannelBunch& Bunch : JoinedBunchesOn(ChIndex, Client.ChannelBunches))
    {
        FBitReader Reader(std::span<uint8_t>(Bunch.Bytes), Bunch.NumBits);
        if (std::exchange(bOpening, false))
        {
            FNetworkGUID ActorGuid, ArchetypeGuid;
            ReadNewActorHeader(Reader, ActorGuid, ArchetypeGuid);
        }
        while (Reader.GetBitsLeft() > 0 && !Reader.IsError)
        {
            FContentBlockHeader Header;
            ReadContentBlockHeader(Reader, Header);
            FBitReader Payload;
            Payload.SetData(Reader, Header.PayloadBits);
            if (Header.bIsActor || !Header.bHasRepLayout) continue;
            for (const RepTest::FDecodedCommand& Command : RepTest::FRepBlockReader(*Layout).ReadPropertyBlock(Payload))
                if (Command.Name == "RelativeRotation") Out.push_back(Command.Value.Rotator);
        }
    }
    return Out;
}

TEST_F(VehiclesOverUdp, ADriverLeavingAtSpeedLeavesTheCartCoastingUntilItSleeps)
{
    Interact(*Cart);
    ASSERT_TRUE(StepUntil(500, [&] { return Cart->Driver.Get() == Driver.Pawn; }));

    // Driving at 900 across the town's base, still reporting when it leaves.
    FVehicleState State;
    State.Location = FVector{Open.X, Open.Y, Open.Z + 30.0f};
    State.Linear = FVector{900.0f, 0.0f, 0.0f};
    const FClientBits Block = VehicleContentBlock(VehicleBlockPayload({{17, VehicleStateBits(State)}}, 18));
    const std::vector<uint8_t> BlockBytes = Block.Bytes();
    const uint32_t CartChannel = *ChannelOf(*Driver.Connection, Cart);
    ASSERT_TRUE(StepUntil(500, [&] {
        Driver.Client->SendActorBunch(CartChannel, BlockBytes.data(), Block.Num(), false);
        return Cart->StateCount > 0;
    }));
    SendOnController("ServerAttemptExitVehicle", FClientBits{}, false);
    ASSERT_TRUE(StepUntil(500, [&] {
        if (Cart->Driver.IsValid()) Driver.Client->SendActorBunch(CartChannel, BlockBytes.data(), Block.Num(), false);
        return !Cart->Driver.IsValid();
    }));
    ASSERT_NE(ZorvVehiclePhysics::BodyOf(*World, *Cart), nullptr) << "the cart coasts on";

    // The onlooker is shown it roll on as a rigid body, slower and slower,
    // until it sleeps.
    ASSERT_TRUE(StepUntil(
        2000,
        [&] {
            const auto& Seen = Onlooker.Watched.Seen(Cart, "ReplicatedMovement");
            return !Seen.empty() && Seen.back().Value.Movement.bSimulatedPhysicSleep;
        },
        0.05f))
        << "the onlooker never saw the cart come to rest";
    const auto& Seen = Onlooker.Watched.Seen(Cart, "ReplicatedMovement");
    bool bRolled = false;
    for (const auto& One : Seen)
    {
        const FRepMovement& Movement = One.Value.Movement;
        if (Movement.bRepPhysics && Movement.LinearVelocity.X > 100.0f && Movement.Location.X > Open.X + 50.0f)
            bRolled = true;
    }
    EXPECT_TRUE(bRolled) << "the onlooker saw it move on as a rigid body";
    EXPECT_GT(Cart->Location.X, Open.X + 100.0f);
    EXPECT_EQ(Seen.back().Value.Movement.LinearVelocity, FVector{});
    EXPECT_EQ(Driver.Client->Unreadable, 0);
    EXPECT_EQ(Onlooker.Client->Unreadable, 0);
}

TEST_F(VehiclesOverUdp, APilotIsSentItsGunsAndAmmunitionsRows)
{
    AZorvOrvaneVehicle* Plane = ZorvVehicleSpawns::SpawnAt(*World, ZorvVehicleSpawns::ClassPaths()[5],
                                                          FVector{Open.X + 200.0f, Open.Y + 600.0f, Open.Z + 30.0f}, 0.0f);
    ASSERT_NE(Plane, nullptr);
    Plane->FlushNetDormancy();
    AZorvInventory* Inventory = Driver.Controller->WorldInventory.Get();
    ASSERT_NE(Inventory, nullptr);
    const UObject* Gun = UAssetRegistry::GetOrCreate("/Game/Orvane/Items/Weapons/Ferret_Weapon.Ferret_Weapon");
    const UObject* Ammo = ZorvWeaponActorClasses::AmmoItemFor(Gun);
    ASSERT_NE(Ammo, nullptr);
    // The pilot carries none of the gun's rounds.
    std::erase_if(Inventory->Inventory.Items, [&](const FZorvItemEntry& Row) { return Row.ItemDefinition == Ammo; });
    Inventory->Inventory.MarkArrayDirty();
    ASSERT_TRUE(StepUntil(3000, [&] {
        return ChannelOf(*Driver.Connection, Plane) && ChannelOf(*Driver.Connection, Inventory);
    }));
    for (int Round = 0; Round < 20; ++Round) Step();
    const uint32_t InventoryChannel = *ChannelOf(*Driver.Connection, Inventory);
    const size_t Before = JoinedBunchesOn(InventoryChannel, Driver.Client->ChannelBunches).size();

    Interact(*Plane);
    ASSERT_TRUE(StepUntil(500, [&] { return Plane->Driver.Get() == Driver.Pawn; }));
    const FZorvItemEntry* GunRow = nullptr;
    const FZorvItemEntry* AmmoRow = nullptr;
    for (const FZorvItemEntry& Row : Inventory->Inventory.Items)
    {
        if (Row.ItemDefinition == Gun) GunRow = &Row;
        if (Row.ItemDefinition == Ammo) AmmoRow = &Row;
    }
    ASSERT_NE(GunRow, nullptr);
    ASSERT_NE(AmmoRow, nullptr);
    const int32_t GunId = GunRow->ReplicationId, AmmoId = AmmoRow->ReplicationId;
    const int32_t Magazine = GunRow->LoadedAmmo;

    std::optional<int64_t> GunAmmoRead, AmmoCountRead;
    ASSERT_TRUE(StepUntil(500, [&] {
        const std::vector<FJoinedChannelBunch> Bunches = JoinedBunchesOn(InventoryChannel, Driver.Client->ChannelBunches);
        for (size_t Index = Before; Index < Bunches.size(); ++Index)
            for (const RepTest::FDecodedItem& Item : InventoryRowsOf(Bunches[Index], *Inventory))
                for (const RepTest::FDecodedCommand& Command : Item.Commands)
                {
                    if (Item.ReplicationId == GunId && Command.Name == "LoadedAmmo") GunAmmoRead = Command.Value.Int;
                    if (Item.ReplicationId == AmmoId && Command.Name == "Count") AmmoCountRead = Command.Value.Int;
                }
        return GunAmmoRead && AmmoCountRead;
    })) << "the pilot's client never read both rows";
    EXPECT_EQ(*GunAmmoRead, Magazine);
    EXPECT_EQ(*AmmoCountRead, 999);
    EXPECT_EQ(Driver.Client->Unreadable, 0);
}

TEST_F(VehiclesOverUdp, AZiplineNamedByItsPathGivesAHarnessWhoseMotorBothClientsRead)
{
    // The line whose start lies nearest the town, and both players at it.
    const FZiplineRow* Line = nullptr;
    for (const FZiplineRow& Row : ZiplineRows())
        if (Line == nullptr || FVector::DistSquared(Row.Start, Open) < FVector::DistSquared(Line->Start, Open))
            Line = &Row;
    ASSERT_NE(Line, nullptr);
    Driver.Pawn->SetActorLocation(Line->Start);
    Onlooker.Pawn->SetActorLocation(FVector{Line->Start.X + 400.0f, Line->Start.Y, Line->Start.Z});
    for (int Round = 0; Round < 20; ++Round) Step();

    const FClassNetCache& PawnChain = NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(*Driver.Pawn));
    const auto Send = [&](bool bRiding) {
        FClientField Report{uint32_t(PawnChain.GetFromName("ServerSendZiplineState")->FieldNetIndex), {}, {}};
        Report.Params.Bit(true)
            .ObjectPath(std::string(ZorvZiplineSystem::LevelPrefix) + std::string(Line->Name))
            .Bit(bRiding)
            .Bit(false)
            .I32(1)
            .Vector(0, 0, 0);
        FClientBits Bits;
        AppendBlock(Bits, {&Report}, uint32_t(PawnChain.GetMaxIndex()));
        const std::vector<uint8_t> Bytes = Bits.Bytes();
        Driver.Client->SendActorBunch(*ChannelOf(*Driver.Connection, Driver.Pawn), Bytes.data(), Bits.Num(), true);
    };
    Send(true);
    const auto& Harnesses = World->GetSubsystem<ZorvZiplineSystem::FState>().Harnesses;
    ASSERT_TRUE(StepUntil(500, [&] { return !Harnesses.empty(); })) << "no harness came";
    AZiplineHarness* Harness = Harnesses.begin()->second.Get();
    ASSERT_NE(Harness, nullptr);
    ASSERT_NE(Harness->Motor, nullptr);
    EXPECT_EQ(Driver.Pawn->ZiplineState.Zipline.Get(),
              World->MapActorRegistry.Find(std::string(ZorvZiplineSystem::LevelPrefix) + std::string(Line->Name)));
    const FRotator Turned = Harness->Motor->RelativeRotation;
    const auto Read = [&](FVehiclePlayer& Player) {
        const std::optional<uint32_t> Channel = ChannelOf(*Player.Connection, Harness);
        if (!Channel) return std::vector<FRotator>{};
        return MotorRotationsRead(*Player.Client, *Channel);
    };
    ASSERT_TRUE(StepUntil(500, [&] { return !Read(Driver).empty() && !Read(Onlooker).empty(); }))
        << "a client never read the harness's motor";
    for (FVehiclePlayer* Player : {&Driver, &Onlooker})
    {
        const FRotator Seen = Read(*Player).back();
        EXPECT_NEAR(FRotator::NormalizeAxis(Seen.Pitch - Turned.Pitch), 0.0f, 0.01f);
        EXPECT_NEAR(FRotator::NormalizeAxis(Seen.Yaw - Turned.Yaw), 0.0f, 0.01f);
        EXPECT_NEAR(FRotator::NormalizeAxis(Seen.Roll - Turned.Roll), 0.0f, 0.01f);
    }

    // Leaving the line takes the harness away on both clients.
    const uint32_t DriverHarnessChannel = *ChannelOf(*Driver.Connection, Harness);
    const TWeakObjectPtr<AZiplineHarness> Gone(Harness);
    Send(false);
    ASSERT_TRUE(StepUntil(500, [&] { return Harnesses.empty(); })) << "the report never took the harness away";
    const size_t BunchesThen = Driver.Client->ChannelBunches.size();
    ASSERT_TRUE(StepUntil(500, [&] {
        const auto& Bunches = Driver.Client->ChannelBunches;
        for (size_t Index = BunchesThen; Index < Bunches.size(); ++Index)
            if (Bunches[Index].bClose && Bunches[Index].ChIndex == DriverHarnessChannel) return true;
        return !ChannelOf(*Driver.Connection, Gone.Get()).has_value();
    })) << "the rider's client never saw the harness go";
    EXPECT_TRUE(Gone.Get() == nullptr || Gone.Get()->bActorIsBeingDestroyed);
    EXPECT_EQ(Driver.Client->Unreadable, 0);
    EXPECT_EQ(Onlooker.Client->Unreadable, 0);
}

} // namespace
