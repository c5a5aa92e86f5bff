// Two scripted clients joined over loopback UDP, as game clients, on a world
// whose interval schedule drops a pod near them: both are told the pod's
// stages and sent its cues on its ability system, then get the mech that
// lands and the map icons' holder; the first boards it as driver by
// interacting and is handed its controls a quarter second on; the second
// boards as gunner, gets the shield that rises for it and decodes the mech's
// ShieldActor naming it; the gunner's rocket request flies rockets that both
// clients see go off; the driver's self-destruct request sends both death
// cues 4.5 s later and puts both riders out.

#include "../../Channels/Actor/WatchedActors.h"
#include "TestKit/ClientRpcEncoder.h"
#include "TestKit/SentRpcFields.h"
#include "TestKit/UdpJoinTestKit.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Channels/Actor/ActorChannelWriters.h"
#include "Core/Log.h"
#include "Game/Vehicles/BGAOstrichDrop.h"
#include "Game/Vehicles/BGAOstrichShieldBubble.h"
#include "Game/Vehicles/MechDrops.h"
#include "Game/Vehicles/MechRockets.h"
#include "Game/Vehicles/MechSystem.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "GameModes/GameModeBase.h"
#include "GameModes/GameState.h"
#include "GameModes/ZorvSpecialActorReplicationInfo.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Weapons/ZorvProjectileBase.h"
#include "Net/NetGuidCache.h"
#include "Net/ReceiveThreadRunnable.h"
#include "Replication/NativeClassNetCache.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace
{

// Open flat ground of the test map (a town's base at 1920).
constexpr FVector MechOpen{36256.0f, -25600.0f, 1920.0f};

// A joined player and what its client heard about the watched actors.
struct FMechPlayer : FUdpPlayer
{
    FWatchedActors Watched;
};

// The rockets' movement: whole units, as the server flies them.
constexpr RepTest::FMovementFormat RocketMovement{1, 24, 1, 24, false};

class MechOverUdp : public FUdpJoinTest
{
protected:
    void SetUp() override
    {
        // A pod 2000 units from a player, 8000 up: four seconds falling.
        Listen({{"NET_CONNECTION_TIMEOUT", "60"},
                {"VEHICLES_ENABLED", "0"},
                {"MECH_DROP_SCHEDULE", "interval"},
                {"MECH_DROP_FIRST", "0.2"},
                {"MECH_DROP_INTERVAL", "1000"},
                {"MECH_DROP_RADIUS", "2000"},
                {"MECH_DROP_HEIGHT", "8000"}});
        JoinPlayer(A, "Driver", FVector{MechOpen.X, MechOpen.Y, MechOpen.Z + 100.0f});
        JoinPlayer(B, "Gunner", FVector{MechOpen.X + 200.0f, MechOpen.Y, MechOpen.Z + 100.0f});
        ASSERT_FALSE(HasFailure());
    }

    // One tick; every rocket in flight is watched on both clients from the
    // tick it is launched, before its channel can open.
    void Step(float Delta = 0.01f)
    {
        StepTalking({A.Client.get(), B.Client.get()}, Delta);
        for (const ZorvMechRockets::FRocket& Rocket : World->GetSubsystem<ZorvMechRockets::FState>().Rockets)
            if (const AZorvProjectileBase* Projectile = Rocket.Projectile.Get();
                Projectile != nullptr && Rockets.insert(Projectile).second)
                for (FMechPlayer* Player : {&A, &B}) Player->Watched.Watch(*Projectile, RocketMovement);
        for (FMechPlayer* Player : {&A, &B})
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

    // One RPC from the player's client on one of its actor channels.
    void Send(FMechPlayer& Player, AActor& On, const FClassNetCache& Chain, std::string_view Rpc,
              const FClientBits& Params, const FClientBits* SubObject = nullptr)
    {
        FClientField Field{uint32_t(Chain.GetFromName(std::string(Rpc))->FieldNetIndex), Params, {}};
        FClientBits Bits;
        AppendBlock(Bits, {&Field}, uint32_t(Chain.GetMaxIndex()), SubObject);
        const std::vector<uint8_t> Bytes = Bits.Bytes();
        Player.Client->SendActorBunch(*ChannelOf(*Player.Connection, &On), Bytes.data(), Bits.Num(), true);
    }
    void Interact(FMechPlayer& Player, AActor& Target)
    {
        FClientBits Ref;
        Ref.ObjectPath(Player.Controller->Name.ToString() + ".InteractionComp");
        Send(Player, *Player.Controller, NativeClassNetCache::InteractionComponentLevel(), "ServerAttemptInteract",
             InteractionParams(World->NetDriver->GuidCache.GetNetGUID(&Target).Value), &Ref);
    }
    static const FClassNetCache& ChainOf(const AActor& Actor)
    {
        return NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(Actor));
    }

    // How often the player's client got the actor's own RPC.
    size_t ActorRpcs(FMechPlayer& Player, const AActor& Actor, std::string_view Rpc)
    {
        const std::optional<uint32_t> Channel = ChannelOf(*Player.Connection, &Actor);
        if (!Channel) return 0;
        const FClassNetCache& Chain = ChainOf(Actor);
        const uint32_t Index = uint32_t(Chain.GetFromName(std::string(Rpc))->FieldNetIndex);
        size_t Count = 0;
        for (const FSentRpcField& Field : SentRpcFieldsOn(*Player.Client, *Channel, Chain))
            Count += Field.SubObjectGuid == 0 && Field.Index == Index;
        return Count;
    }
    // How many executed cues the player's client got on the actor's ability
    // system (a sub-object of the actor's channel).
    size_t SubObjectCues(FMechPlayer& Player, const AActor& Actor)
    {
        const std::optional<uint32_t> Channel = ChannelOf(*Player.Connection, &Actor);
        if (!Channel) return 0;
        const FClassNetCache& Chain = NativeClassNetCache::ZorvAbilitySystemLevel();
        const uint32_t Index =
            uint32_t(Chain.GetFromName("NetMulticast_InvokeGameplayCueExecuted_WithParams")->FieldNetIndex);
        size_t Count = 0;
        for (const FSentRpcField& Field : SentRpcFieldsOn(*Player.Client, *Channel, Chain))
            Count += Field.SubObjectGuid != 0 && Field.Index == Index;
        return Count;
    }

    // The last value of the actor's object property the player's client
    // decoded, reading every bunch of the actor's channel from its opening.
    static std::optional<uint32_t> LastGuidOf(FMechPlayer& Player, const AActor& Actor, const std::string& Name)
    {
        FWatchedActors Watched;
        Watched.Watch(Actor);
        Watched.Collect(*Player.Connection, *Player.Client, 0.0f);
        const auto& Seen = Watched.Seen(&Actor, Name);
        if (Seen.empty()) return std::nullopt;
        return Seen.back().Value.Guid;
    }
    static bool Exploded(FMechPlayer& Player, const AActor* Rocket)
    {
        const auto& Seen = Player.Watched.Seen(Rocket, "bHasExploded");
        return !Seen.empty() && Seen.back().Value.Int == 1;
    }

    FMechPlayer A;
    FMechPlayer B;
    // The rockets launched so far, watched on both clients.
    std::set<const AActor*> Rockets;
};

TEST_F(MechOverUdp, APodBringsAMechThatTwoRideAndBlowUp)
{
    ZorvMechDrops::FState& Drops = World->GetSubsystem<ZorvMechDrops::FState>();
    ASSERT_TRUE(StepUntil(2000, [&] { return !Drops.FallingPods.empty(); }, 0.02f)) << "no pod fell";
    ABGAOstrichDrop* Pod = Drops.FallingPods[0].Pod.Get();
    ASSERT_NE(Pod, nullptr);
    ASSERT_TRUE(StepUntil(1000, [&] { return ChannelOf(*A.Connection, Pod) && ChannelOf(*B.Connection, Pod); }));

    // The fall: the spawn stage at 2.1 s, the second at 2.5 s, the landing at 4 s.
    ASSERT_TRUE(StepUntil(1000, [&] { return !ZorvMechDrops::LiveMechs(*World).empty(); }, 0.02f)) << "no mech landed";
    AZorvMechVehicle* Mech = ZorvMechDrops::LiveMechs(*World)[0];
    ASSERT_TRUE(StepUntil(500, [&] {
        return ActorRpcs(A, *Pod, "HideAndKill") == 1 && ActorRpcs(B, *Pod, "HideAndKill") == 1;
    })) << "the pod's last event";
    for (FMechPlayer* Player : {&A, &B})
    {
        for (const char* Event : {"MoveFromOffsetPosition", "StartSecondStage", "DestroyOnDrop"})
            EXPECT_EQ(ActorRpcs(*Player, *Pod, Event), 1u) << Event;
        EXPECT_EQ(SubObjectCues(*Player, *Pod), 3u) << "spawn, second stage and destroy cues on the pod's ability system";
    }

    // The mech reaches both, with its ability system, its three sets and its icon.
    ASSERT_TRUE(StepUntil(1000, [&] { return ChannelOf(*A.Connection, Mech) && ChannelOf(*B.Connection, Mech); }));
    ASSERT_NE(Mech->OverrideAbilitySystemComponent, nullptr);
    EXPECT_EQ(Mech->OverrideAbilitySystemComponent->SpawnedAttributes.size(), 3u);
    AZorvSpecialActorReplicationInfo* Icons = World->GameMode->GameState->SpecialActorData.Get();
    ASSERT_NE(Icons, nullptr);
    ASSERT_TRUE(StepUntil(500, [&] { return ChannelOf(*A.Connection, Icons) && ChannelOf(*B.Connection, Icons); }));
    for (int Round = 0; Round < 20; ++Round) Step();

    // A boards from below the mech's middle: the driver's seat, and a
    // quarter second on its client restarts onto the mech.
    A.Pawn->SetActorLocation(FVector{Mech->Location.X + 150.0f, Mech->Location.Y, Mech->Location.Z - 100.0f});
    const size_t Restarts = ActorRpcs(A, *A.Controller, "ClientRestart");
    Interact(A, *Mech);
    ASSERT_TRUE(StepUntil(500, [&] { return Mech->Driver.Get() == A.Pawn; })) << A.Connection->RpcStats.ToString();
    const float Boarded = World->TimeSeconds;
    ASSERT_TRUE(StepUntil(1000, [&] { return ActorRpcs(A, *A.Controller, "ClientRestart") > Restarts; }));
    EXPECT_GE(World->TimeSeconds, Boarded + 0.25f - 0.02f);

    // B boards from above: the gunner's seat, and its shield goes up.
    B.Pawn->SetActorLocation(FVector{Mech->Location.X - 150.0f, Mech->Location.Y, Mech->Location.Z + 100.0f});
    FLogCapture Told;
    Interact(B, *Mech);
    ASSERT_TRUE(StepUntil(500, [&] { return Mech->Gunner.Get() == B.Pawn; })) << Told.Text();
    ABGAOstrichShieldBubble* Shield = Mech->ShieldActor.Get();
    ASSERT_NE(Shield, nullptr);
    ASSERT_TRUE(StepUntil(1000, [&] { return ChannelOf(*B.Connection, Shield).has_value(); }))
        << "the gunner never got its shield";
    const uint32_t ShieldGuid = World->NetDriver->GuidCache.GetNetGUID(Shield).Value;
    ASSERT_TRUE(StepUntil(500, [&] { return LastGuidOf(B, *Mech, "ShieldActor") == ShieldGuid; }))
        << "the gunner's client never decoded the mech's ShieldActor as its shield";

    // B's seat weapon asks for three rockets: three fly; a new salvo of two
    // asked for while the launcher cools down flies too, and both clients
    // see each rocket go off.
    AZorvWeapon* Launcher = B.Pawn->CurrentWeapon.Get();
    ASSERT_NE(Launcher, nullptr) << "the gunner holds no seat weapon";
    ASSERT_EQ(Launcher->MountedWeaponInfoRepped.HostVehicleCachedActor.Get(), Mech);
    ASSERT_TRUE(StepUntil(500, [&] { return ChannelOf(*B.Connection, Launcher).has_value(); }));
    Send(B, *Launcher, ChainOf(*Launcher), "ServerSetFiringRockets", FClientBits{}.Bit(true).Bit(true).I32(3));
    ASSERT_TRUE(StepUntil(500, [&] { return Rockets.size() == 3; })) << Rockets.size() << " rocket(s) flew";
    ASSERT_TRUE(Launcher->bRocketsOnCooldown);
    Send(B, *Launcher, ChainOf(*Launcher), "ServerSetFiringRockets", FClientBits{}.Bit(true).Bit(true).I32(2));
    ASSERT_TRUE(StepUntil(500, [&] { return Rockets.size() == 5; })) << Rockets.size() << " rocket(s) flew";
    ASSERT_TRUE(StepUntil(1000, [&] {
        return std::all_of(Rockets.begin(), Rockets.end(),
                           [&](const AActor* Rocket) { return Exploded(A, Rocket) && Exploded(B, Rocket); });
    }, 0.02f)) << "not every rocket went off on both clients";
    for (FMechPlayer* Player : {&A, &B})
        for (const AActor* Rocket : Rockets)
            EXPECT_GE(Player->Watched.Bunches(Rocket), 2u) << "the flight, then the blast";

    // A asks for the self-destruct: 4.5 s on, both clients get both death
    // cues on the mech's ability system, and both riders are out.
    const size_t CuesBeforeA = SubObjectCues(A, *Mech);
    const size_t CuesBeforeB = SubObjectCues(B, *Mech);
    Send(A, *A.Controller, ChainOf(*A.Controller), "ServerNotifyOstrichSelfDestruct", FClientBits{});
    ASSERT_TRUE(StepUntil(500, [&] { return Mech->DetonationState == 2; }));
    const float Asked = World->TimeSeconds;
    ASSERT_TRUE(StepUntil(1000, [&] { return Mech->Driver.Get() == nullptr && Mech->Gunner.Get() == nullptr; }, 0.02f));
    EXPECT_GE(World->TimeSeconds, Asked + 4.5f - 0.03f);
    ASSERT_TRUE(StepUntil(500, [&] {
        return SubObjectCues(A, *Mech) >= CuesBeforeA + 2 && SubObjectCues(B, *Mech) >= CuesBeforeB + 2;
    })) << "the death cues";
    EXPECT_EQ(A.Pawn->VehicleStateRep.Vehicle.Get(), nullptr);
    EXPECT_EQ(B.Pawn->VehicleStateRep.Vehicle.Get(), nullptr);
    EXPECT_EQ(A.Client->Unreadable, 0);
    EXPECT_EQ(B.Client->Unreadable, 0);
}

} // namespace
