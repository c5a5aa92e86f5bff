// Two scripted clients joined over loopback UDP: the first throws a frag
// grenade (the spawn as the spawn request makes it), both clients are shown
// it with its movement, it goes off on its fuse beside the second player,
// whose client decodes the lost health and the damage cue, and one kill
// delay later it is gone on both clients. A knock grenade leaves its
// victim's launch correction pending.

#include "../../Channels/Actor/AbilitySystemBlockReader.h"
#include "../../Channels/Actor/DecodedHealth.h"
#include "../../Channels/Actor/WatchedActors.h"
#include "TestKit/ClientRpcEncoder.h"
#include "TestKit/JoinedBunches.h"
#include "TestKit/UdpJoinTestKit.h"

#include "Abilities/ZorvHealthSet.h"
#include "Core/AssetRegistry.h"
#include "Game/Items/ZorvItemEntry.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Weapons/ProjectileSystem.h"
#include "GameModes/GameModeBase.h"
#include "GameModes/GameState.h"
#include "Net/Channels/Bunch.h"
#include "Net/NetGuidCache.h"
#include "Net/ReceiveThreadRunnable.h"
#include "Replication/NativeClassNetCache.h"
#include "Replication/NativeRepLayouts.h"
#include "World/Pawn.h"
#include "World/PlayerState.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

using namespace vorel;
using namespace vorel::test;

namespace
{

struct FThrowPlayer : FUdpPlayer
{
    FWatchedActors Watched;
};

class ThrownItemsOverUdp : public FUdpJoinTest
{
protected:
    void SetUp() override
    {
        // The simple integrator lands the grenade on the thrower's floor in
        // this map-less world; movement replication is asked for explicitly,
        // in the centimetre precision the watching reader decodes.
        Listen({{"NET_CONNECTION_TIMEOUT", "60"},
                {"PROJECTILE_EXACT_PHYSICS", "0"},
                {"PROJECTILE_REPLICATE_MOVEMENT", "1"},
                {"PROJECTILE_REP_SCALE", "100"}});
    }

    // One world tick in lockstep with both clients, read by their watchers
    // while they collect.
    void Step()
    {
        StepTalking({Thrower.Client.get(), Victim.Client.get()});
        if (bCollecting)
            for (FThrowPlayer* Player : {&Thrower, &Victim})
                Player->Watched.Collect(*Player->Connection, *Player->Client, World->TimeSeconds);
    }

    template <typename FDone>
    bool StepUntil(int MaxSteps, FDone&& Done)
    {
        for (int Round = 0; Round < MaxSteps; ++Round)
        {
            if (Done()) return true;
            Step();
            if (HasFailure()) return false;
        }
        return Done();
    }

    // Both players in, each seeing the other's pawn; the thrower holds the
    // item; the victim has 150 health and no shield.
    void JoinBoth(std::string_view Item)
    {
        JoinPlayer(Thrower, "Thrower", FVector{0.0f, 0.0f, 200.0f});
        JoinPlayer(Victim, "Victim", FVector{300.0f, 0.0f, 200.0f});
        ASSERT_FALSE(HasFailure());
        World->GameMode->GameState->GamePhase = uint8_t(EOrvaneGamePhase::SafeZones);
        UZorvHealthSet::Set(*Victim.State->HealthSet, UZorvHealthSet::EAttribute::MaxHealth, 150.0f);
        UZorvHealthSet::Set(*Victim.State->HealthSet, UZorvHealthSet::EAttribute::Health, 150.0f);
        UZorvHealthSet::Set(*Victim.State->HealthSet, UZorvHealthSet::EAttribute::Shield, 0.0f);
        FZorvItemEntry Held;
        Held.ItemDefinition = UAssetRegistry::GetOrCreate("/Game/Orvane/Items/Consumables/" + std::string(Item) +
                                                          "/Orvane_" + std::string(Item) + ".Orvane_" +
                                                          std::string(Item));
        Held.Count = 3;
        Thrower.Pawn->EquipInventoryItem(Held);
        ASSERT_NE(Thrower.Pawn->CurrentWeapon.Get(), nullptr);
        ASSERT_TRUE(StepUntil(3000, [&] {
            return ChannelOf(*Victim.Connection, Thrower.Pawn) && ChannelOf(*Thrower.Connection, Victim.Pawn) &&
                   ChannelOf(*Victim.Connection, Victim.Pawn) && ChannelOf(*Victim.Connection, Victim.State);
        })) << "the channels the throw is told through";
        for (int Round = 0; Round < 20; ++Round) Step();
    }

    // What the victim's client decoded last of its health.
    std::optional<float> DecodedHealth()
    {
        return DecodedHealthOn(*Victim.Client, *ChannelOf(*Victim.Connection, Victim.State),
                               World->NetDriver->GuidCache.GetNetGUID(Victim.State->HealthSet));
    }

    // ServerAttemptInteract from the player's client on its interaction
    // component, naming the actor by the net GUID the server gave it: no
    // component, type 0, no data.
    void Interact(FThrowPlayer& Player, const AActor& Target)
    {
        const FClassNetCache& Chain = NativeClassNetCache::InteractionComponentLevel();
        const FClientBits Params = InteractionParams(World->NetDriver->GuidCache.GetNetGUID(&Target).Value);
        FClientField Field{uint32_t(Chain.GetFromName("ServerAttemptInteract")->FieldNetIndex), Params, {}};
        FClientBits Ref;
        Ref.ObjectPath(Player.Controller->Name.ToString() + ".InteractionComp");
        FClientBits Bits;
        AppendBlock(Bits, {&Field}, uint32_t(Chain.GetMaxIndex()), &Ref);
        const std::vector<uint8_t> Bytes = Bits.Bytes();
        Player.Client->SendActorBunch(*ChannelOf(*Player.Connection, Player.Controller), Bytes.data(), Bits.Num(),
                                      true);
    }

    FThrowPlayer Thrower;
    FThrowPlayer Victim;
    // The watched actors are read while they live: off before one goes.
    bool bCollecting = true;
};

TEST_F(ThrownItemsOverUdp, AFragGrenadeFliesGoesOffOnItsFuseAndDamagesThePlayerBesideIt)
{
    JoinBoth("Grenade");
    ASSERT_FALSE(HasFailure());

    // Straight down at the thrower's feet, 300 units from the victim.
    const float ThrownAt = World->TimeSeconds;
    AZorvProjectileBase* Grenade = ZorvProjectileSystem::SpawnFor(
        Thrower.Pawn, Thrower.Pawn->Location, FRotator{-90.0f, 0.0f, 0.0f}, false);
    ASSERT_NE(Grenade, nullptr);
    EXPECT_TRUE(Grenade->ReplicatesMovement());
    const TWeakObjectPtr<AZorvProjectileBase> Weak(Grenade);
    Thrower.Watched.Watch(*Grenade);
    Victim.Watched.Watch(*Grenade);

    ASSERT_TRUE(StepUntil(200, [&] {
        return ChannelOf(*Thrower.Connection, Grenade) && ChannelOf(*Victim.Connection, Grenade) &&
               !Thrower.Watched.Seen(Grenade, "ReplicatedMovement").empty() &&
               !Victim.Watched.Seen(Grenade, "ReplicatedMovement").empty();
    })) << "the grenade's channel opens to both clients with its movement";
    // Where the thrower's client first sees it: at the throw.
    const FVector FirstSeen = Thrower.Watched.Seen(Grenade, "ReplicatedMovement").front().Value.Movement.Location;
    EXPECT_NEAR(FirstSeen.X, Thrower.Pawn->Location.X, 1.0f);
    EXPECT_NEAR(FirstSeen.Y, Thrower.Pawn->Location.Y, 1.0f);
    const uint32_t OnThrower = *ChannelOf(*Thrower.Connection, Grenade);
    const uint32_t OnVictim = *ChannelOf(*Victim.Connection, Grenade);

    ASSERT_TRUE(StepUntil(400, [&] { return World->TimeSeconds - ThrownAt >= 2.7f; }));
    EXPECT_FALSE(Grenade->bHasExploded);
    EXPECT_FLOAT_EQ(Victim.State->HealthSet->Health, 150.0f);
    ASSERT_TRUE(StepUntil(20, [&] { return Grenade->bHasExploded; }));
    EXPECT_NEAR(World->TimeSeconds - ThrownAt, 2.75f, 0.02f);
    EXPECT_FLOAT_EQ(Victim.State->HealthSet->Health, 50.0f);

    // Known on both clients as exploded, for the kill delay.
    ASSERT_TRUE(StepUntil(50, [&] {
        const auto& OnThrowerSeen = Thrower.Watched.Seen(Grenade, "bHasExploded");
        const auto& OnVictimSeen = Victim.Watched.Seen(Grenade, "bHasExploded");
        return !OnThrowerSeen.empty() && OnThrowerSeen.back().Value.Int != 0 && !OnVictimSeen.empty() &&
               OnVictimSeen.back().Value.Int != 0;
    })) << "bHasExploded reaches both clients";
    bCollecting = false;
    ASSERT_TRUE(StepUntil(50, [&] { return DecodedHealth() == std::optional<float>(50.0f); }))
        << "the victim's client decodes its health";
    for (int Round = 0; Round < 10; ++Round) Step();
    const std::vector<FRpcFrame> OnPawn = RpcFramesOn(*Victim.Client, *Victim.Connection, *Victim.Pawn);
    const size_t Cues = CountRpcs(OnPawn, RpcFieldIndex(*Victim.Pawn, "NetMulticast_InvokeGameplayCueExecuted_FromSpec")) +
                        CountRpcs(OnPawn, RpcFieldIndex(*Victim.Pawn, "NetMulticast_Orvane_BatchedDamageCues"));
    EXPECT_GE(Cues, 1u) << "the damage cue on the victim's pawn";

    EXPECT_TRUE(Weak.IsValid());
    ASSERT_TRUE(StepUntil(150, [&] {
        return SawChannelClose(*Thrower.Client, OnThrower, EChannelCloseReason::Destroyed) &&
               SawChannelClose(*Victim.Client, OnVictim, EChannelCloseReason::Destroyed);
    }))
        << "destroyed on both clients";
    EXPECT_NEAR(World->TimeSeconds - ThrownAt, 3.75f, 0.3f);
    EXPECT_TRUE(World->GetSubsystem<ZorvProjectileSystem::FProjectileState>().Flights.empty());
}

TEST_F(ThrownItemsOverUdp, AKnockGrenadeLeavesItsVictimsLaunchCorrectionPending)
{
    JoinBoth("DriftOrb");
    ASSERT_FALSE(HasFailure());
    AZorvProjectileBase* Orb = ZorvProjectileSystem::SpawnFor(Thrower.Pawn, Thrower.Pawn->Location,
                                                              FRotator{-90.0f, 0.0f, 0.0f}, false);
    ASSERT_NE(Orb, nullptr);
    ASSERT_TRUE(StepUntil(400, [&] { return Orb->bHasExploded; }));
    EXPECT_FLOAT_EQ(Victim.State->HealthSet->Health, 150.0f) << "the knock grenade deals no damage";
    EXPECT_TRUE(Victim.Pawn->bMovementModeCorrectionPending);
    ASSERT_TRUE(Victim.Pawn->CorrectionVelocity.has_value());
    EXPECT_GT(Victim.Pawn->CorrectionVelocity->X, 0.0f) << "away from the blast";
    EXPECT_GE(Victim.Pawn->CorrectionVelocity->Z, 500.0f);
    for (int Round = 0; Round < 20; ++Round) Step();
    EXPECT_TRUE(Victim.Pawn->bMovementModeCorrectionPending) << "until the victim's client moves";
}

// The second player's client interacts with the lit stick lying at the
// thrower's feet: from beyond the interaction reach nothing happens; from
// beside it the stick is held above its pawn, and a third of a second later
// the server starts the rethrow for it.
TEST_F(ThrownItemsOverUdp, ALitStickIsPickedUpByTheClientThatInteractsWithItWithinReach)
{
    JoinBoth("TNT");
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(StepUntil(300, [&] { return ChannelOf(*Victim.Connection, Victim.Controller).has_value(); }));
    AZorvProjectileBase* Stick = ZorvProjectileSystem::SpawnFor(Thrower.Pawn, Thrower.Pawn->Location,
                                                                FRotator{-90.0f, 0.0f, 0.0f}, false);
    ASSERT_NE(Stick, nullptr);
    ASSERT_TRUE(Stick->IsTnt());
    ASSERT_TRUE(StepUntil(200, [&] { return ChannelOf(*Victim.Connection, Stick).has_value(); }));
    const auto& Held = World->GetSubsystem<ZorvProjectileSystem::FProjectileState>().HeldProjectiles;

    const FVector Beside = Victim.Pawn->Location;
    Victim.Pawn->SetActorLocation(FVector{Stick->Location.X + 4000.0f, Stick->Location.Y, Beside.Z});
    const int64_t DispatchedBefore = Victim.Connection->RpcStats.Dispatched;
    Interact(Victim, *Stick);
    ASSERT_TRUE(StepUntil(200, [&] { return Victim.Connection->RpcStats.Dispatched > DispatchedBefore; }))
        << Victim.Connection->RpcStats.ToString();
    EXPECT_TRUE(Held.empty()) << "out of reach";
    EXPECT_FALSE(Stick->HeldBy.IsValid());

    Victim.Pawn->SetActorLocation(Beside);
    Interact(Victim, *Stick);
    ASSERT_TRUE(StepUntil(200, [&] { return Stick->HeldBy.Get() == Victim.Pawn; }))
        << Victim.Connection->RpcStats.ToString();
    ASSERT_EQ(Held.size(), 1u);
    EXPECT_EQ(Held[0].first.Get(), Victim.Pawn);
    const float PickedUpAt = Held[0].second.PickedUpAt;
    ASSERT_TRUE(StepUntil(100, [&] { return !Held.empty() && Held[0].second.ServerActivated; }));
    EXPECT_GE(World->TimeSeconds - PickedUpAt, 0.3f - 1e-4f);
    EXPECT_EQ(Held[0].second.ActivationKey.Current, 8192);
    Step();
    EXPECT_NEAR(Stick->FlightPosition.Z, Victim.Pawn->Location.Z + 40.0f, 0.01f) << "it rides above its new holder";
    EXPECT_EQ(Victim.Client->Unreadable, 0);
}

} // namespace
