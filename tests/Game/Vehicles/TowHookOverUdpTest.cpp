// Two scripted clients joined over loopback UDP beside a ball and a cart: the
// first boards the ball, is handed its tow hook and reports a shot at the
// cart as a game client does; the server flies the hook to the cart, and
// when it arrives the hook holds: both clients decode the ball's attach state
// naming the cart's mesh.

#include "../../Channels/Actor/WatchedActors.h"
#include "TestKit/ClientRpcEncoder.h"
#include "TestKit/UdpJoinTestKit.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Channels/Actor/ActorChannelWriters.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Vehicles/VehicleShots.h"
#include "Game/Vehicles/VehicleSpawns.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "Game/Vehicles/ZorvVehicleSkelMeshComponent.h"
#include "Net/NetGuidCache.h"
#include "Net/ReceiveThreadRunnable.h"
#include "Replication/NativeClassNetCache.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace
{

// Open flat ground of the test map (a town's base at 1920).
constexpr FVector HookOpen{36256.0f, -25600.0f, 1920.0f};
// The ball writes centimetres, whole-unit velocity and byte axes.
constexpr RepTest::FMovementFormat BallMovement{100, 30, 1, 24, false};

struct FHookPlayer : FUdpPlayer
{
    FWatchedActors Watched;
};

class TowHookOverUdp : public FUdpJoinTest
{
protected:
    void SetUp() override
    {
        Listen({{"NET_CONNECTION_TIMEOUT", "60"}, {"VEHICLES_ENABLED", "0"}});
        JoinPlayer(Driver, "Driver", FVector{HookOpen.X + 300.0f, HookOpen.Y + 800.0f, HookOpen.Z + 100.0f});
        JoinPlayer(Onlooker, "Onlooker", FVector{HookOpen.X - 600.0f, HookOpen.Y, HookOpen.Z + 100.0f});
        ASSERT_FALSE(HasFailure());
        const auto& Paths = ZorvVehicleSpawns::ClassPaths();
        Ball = ZorvVehicleSpawns::SpawnAt(*World, Paths[4],
                                          FVector{HookOpen.X, HookOpen.Y + 800.0f, HookOpen.Z + 30.0f}, 0.0f);
        Cart = ZorvVehicleSpawns::SpawnAt(*World, Paths[3], FVector{HookOpen.X, HookOpen.Y, HookOpen.Z + 30.0f}, 0.0f);
        ASSERT_NE(Ball, nullptr);
        ASSERT_NE(Cart, nullptr);
        ASSERT_TRUE(AZorvOrvaneVehicle::IsOctopus(*Ball));
        for (AZorvOrvaneVehicle* Vehicle : {Ball, Cart}) Vehicle->FlushNetDormancy();
        for (FHookPlayer* Player : {&Driver, &Onlooker}) Player->Watched.Watch(*Ball, BallMovement);
        ASSERT_TRUE(StepUntil(3000, [&] {
            return ChannelOf(*Driver.Connection, Ball) && ChannelOf(*Onlooker.Connection, Ball) &&
                   ChannelOf(*Driver.Connection, Cart) && ChannelOf(*Driver.Connection, Driver.Controller) &&
                   ChannelOf(*Driver.Connection, Driver.State);
        })) << "the channels the hook is told through";
        for (int Round = 0; Round < 20; ++Round) Step();
    }

    void Step(float Delta = 0.01f)
    {
        StepTalking({Driver.Client.get(), Onlooker.Client.get()}, Delta);
        for (FHookPlayer* Player : {&Driver, &Onlooker})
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

    // One field from the driver's client, reliable, on the channel of the
    // actor it names (or of the sub-object Ref names on it).
    void Send(const AActor& On, const FClassNetCache& Chain, std::string_view Rpc, const FClientBits& Params,
              const FClientBits* Ref = nullptr)
    {
        FClientField Field{uint32_t(Chain.GetFromName(std::string(Rpc))->FieldNetIndex), Params, {}};
        FClientBits Bits;
        AppendBlock(Bits, {&Field}, uint32_t(Chain.GetMaxIndex()), Ref);
        const std::vector<uint8_t> Bytes = Bits.Bytes();
        Driver.Client->SendActorBunch(*ChannelOf(*Driver.Connection, &On), Bytes.data(), Bits.Num(), true);
    }

    void Interact(const AActor& Target)
    {
        FClientBits Ref;
        Ref.ObjectPath(Driver.Controller->Name.ToString() + ".InteractionComp");
        Send(*Driver.Controller, NativeClassNetCache::InteractionComponentLevel(), "ServerAttemptInteract",
             InteractionParams(World->NetDriver->GuidCache.GetNetGUID(&Target).Value), &Ref);
    }

    void SendOnAbilitySystem(std::string_view Rpc, const FClientBits& Params)
    {
        FClientBits Ref;
        Ref.ObjectId(World->NetDriver->GuidCache.GetNetGUID(Driver.State->AbilitySystemComponent).Value);
        Send(*Driver.State, NativeClassNetCache::ZorvAbilitySystemLevel(), Rpc, Params, &Ref);
    }

    // The held weapon's fire grant activated, then one shot whose hit is the
    // cart, in one ability batch, as a game client reports it.
    void FireAt(const AZorvOrvaneVehicle& Target)
    {
        const int32_t Fire = Driver.Pawn->CurrentWeapon->PrimaryAbilitySpecHandle;
        SendOnAbilitySystem("ServerTryActivateAbility", FireActivationParams(Fire));
        for (int Round = 0; Round < 5; ++Round) Step();
        SendOnAbilitySystem("ServerAbilityRPCBatch",
                            SingleHitBatchParams(Fire, Target.Location, Ball->Location,
                                                 World->NetDriver->GuidCache.GetNetGUID(&Target).Value));
    }

    static bool LastGuidIs(FHookPlayer& Player, const AActor* Actor, const char* Name, uint32_t Guid)
    {
        const auto& Seen = Player.Watched.Seen(Actor, Name);
        return !Seen.empty() && Seen.back().Value.Guid == Guid;
    }

    FHookPlayer Driver;
    FHookPlayer Onlooker;
    AZorvOrvaneVehicle* Ball = nullptr;
    AZorvOrvaneVehicle* Cart = nullptr;
};

TEST_F(TowHookOverUdp, TheBallsHookFliesToTheCartAndHoldsAsBothClientsRead)
{
    Interact(*Ball);
    ASSERT_TRUE(StepUntil(500, [&] { return Ball->Driver.Get() == Driver.Pawn; }));
    AZorvWeapon* Hook = Driver.Pawn->CurrentWeapon.Get();
    ASSERT_NE(Hook, nullptr) << "the ball's driver holds no tow hook";
    ASSERT_EQ(Hook->MountedWeaponInfoRepped.HostVehicleCachedActor.Get(), Ball);
    ASSERT_TRUE(StepUntil(500, [&] {
        return World->NetDriver->GuidCache.GetNetGUID(Driver.State->AbilitySystemComponent).IsValid() &&
               Hook->PrimaryAbilitySpecHandle != -1;
    })) << "the hook's fire grant";
    for (int Round = 0; Round < 20; ++Round) Step();

    FireAt(*Cart);
    const std::vector<ZorvVehicleShots::FShot>& Shots = ZorvVehicleShots::StateOf(*World).Shots;
    ASSERT_TRUE(StepUntil(100, [&] { return !Shots.empty(); })) << "the report flies a hook";
    EXPECT_EQ(Shots.back().Vehicle.Get(), Ball);
    ASSERT_TRUE(StepUntil(200, [&] { return Ball->ReplicatedAttachState.Component.IsValid(); })) << "the hook holds";
    const UObject* Held = Ball->ReplicatedAttachState.Component.Get();
    EXPECT_EQ(Held, &AZorvOrvaneVehicle::GetOrCreateMeshComponent(*Cart));
    EXPECT_NE(Ball->HookProjectile.Get(), nullptr) << "the hook stays where it took hold";

    const uint32_t HeldGuid = World->NetDriver->GuidCache.GetNetGUID(Held).Value;
    ASSERT_NE(HeldGuid, 0u);
    ASSERT_TRUE(StepUntil(500, [&] {
        return LastGuidIs(Driver, Ball, "ReplicatedAttachState.Component", HeldGuid) &&
               LastGuidIs(Onlooker, Ball, "ReplicatedAttachState.Component", HeldGuid);
    })) << "both clients decode the hold on the cart's mesh";
    for (FHookPlayer* Player : {&Driver, &Onlooker})
    {
        const auto& Local = Player->Watched.Seen(Ball, "ReplicatedAttachState.LocalLocation");
        ASSERT_FALSE(Local.empty());
        EXPECT_NEAR(Local.back().Value.Vector.X, Ball->ReplicatedAttachState.LocalLocation.X, 1.0f);
        EXPECT_NEAR(Local.back().Value.Vector.Y, Ball->ReplicatedAttachState.LocalLocation.Y, 1.0f);
    }
    EXPECT_EQ(Driver.Client->Unreadable, 0);
    EXPECT_EQ(Onlooker.Client->Unreadable, 0);
}

} // namespace
