// Two scripted clients joined over loopback UDP: the first fires a
// proximity grenade launcher at the second, reporting the shot as a game
// client does; the server takes the report over, flies the grenade, senses
// the second pawn, sets the grenade off and broadcasts the explosion, which
// both clients decode, and the victim's client decodes its lost health.

#include "../../Channels/Actor/AbilitySystemBlockReader.h"
#include "../../Channels/Actor/DecodedHealth.h"
#include "../../Channels/Actor/WatchedActors.h"
#include "TestKit/ClientRpcEncoder.h"
#include "TestKit/JoinedBunches.h"
#include "TestKit/UdpJoinTestKit.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Abilities/ZorvHealthSet.h"
#include "Core/AssetRegistry.h"
#include "Game/Items/ZorvItemEntry.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Weapons/ProjectileSystem.h"
#include "Game/Weapons/WeaponProjectiles.h"
#include "Game/Weapons/ZorvProjectileBase.h"
#include "GameModes/GameModeBase.h"
#include "GameModes/GameState.h"
#include "Net/ClassNetCache.h"
#include "Net/NetGuidCache.h"
#include "Net/ReceiveThreadRunnable.h"
#include "Physics/HitResult.h"
#include "Replication/NativeClassNetCache.h"
#include "Replication/NativeRepLayouts.h"
#include "World/Pawn.h"
#include "World/PlayerState.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <thread>

using namespace vorel;
using namespace vorel::test;

namespace
{

class WeaponProjectilesOverUdp : public FUdpJoinTest
{
protected:
    void SetUp() override
    {
        // The simple integrator keeps the grenade above the shooter's floor
        // in this map-less world.
        Listen({{"NET_CONNECTION_TIMEOUT", "60"}, {"PROJECTILE_EXACT_PHYSICS", "0"}});
    }

    void Step() { StepTalking({Thrower.Client.get(), Victim.Client.get()}); }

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

    // Both players in, 3000 units apart and each seeing the other's pawn;
    // the shooter holds the launcher; the victim has 150 health and no
    // shield.
    void JoinBoth()
    {
        JoinPlayer(Thrower, "Shooter", FVector{0.0f, 0.0f, 200.0f});
        JoinPlayer(Victim, "Victim", FVector{3000.0f, 0.0f, 200.0f});
        ASSERT_FALSE(HasFailure());
        World->GameMode->GameState->GamePhase = uint8_t(EOrvaneGamePhase::SafeZones);
        UZorvHealthSet::Set(*Victim.State->HealthSet, UZorvHealthSet::EAttribute::MaxHealth, 150.0f);
        UZorvHealthSet::Set(*Victim.State->HealthSet, UZorvHealthSet::EAttribute::Health, 150.0f);
        UZorvHealthSet::Set(*Victim.State->HealthSet, UZorvHealthSet::EAttribute::Shield, 0.0f);
        FZorvItemEntry Launcher;
        Launcher.ItemDefinition = UAssetRegistry::GetOrCreate(
            "/Game/Orvane/Items/Weapons/WID_Launcher_Light_Bloom.WID_Launcher_Light_Bloom");
        Launcher.LoadedAmmo = 5;
        Thrower.Pawn->EquipInventoryItem(Launcher);
        ASSERT_NE(Thrower.Pawn->CurrentWeapon.Get(), nullptr);
        ASSERT_TRUE(StepUntil(3000, [&] {
            return ChannelOf(*Victim.Connection, Thrower.Pawn) && ChannelOf(*Thrower.Connection, Victim.Pawn) &&
                   ChannelOf(*Victim.Connection, Victim.Pawn) && ChannelOf(*Victim.Connection, Victim.State) &&
                   ChannelOf(*Thrower.Connection, Thrower.State) &&
                   World->NetDriver->GuidCache.GetNetGUID(Thrower.State->AbilitySystemComponent).IsValid() &&
                   World->NetDriver->GuidCache.GetNetGUID(Victim.Pawn).IsValid();
        })) << "the channels the shot is told through";
        for (int Round = 0; Round < 20; ++Round) Step();
    }

    // A field on the shooter's ability system component, as its client sends it.
    void SendOnAbilitySystem(std::string_view Rpc, const FClientBits& Params)
    {
        const FClassNetCache& Asc = NativeClassNetCache::ZorvAbilitySystemLevel();
        FClientBits Ref;
        Ref.ObjectId(World->NetDriver->GuidCache.GetNetGUID(Thrower.State->AbilitySystemComponent).Value);
        FClientField Field{uint32_t(Asc.GetFromName(Rpc)->FieldNetIndex), Params, {}};
        FClientBits Bits;
        AppendBlock(Bits, {&Field}, uint32_t(Asc.GetMaxIndex()), &Ref);
        const std::vector<uint8_t> Bytes = Bits.Bytes();
        Thrower.Client->SendActorBunch(*ChannelOf(*Thrower.Connection, Thrower.State), Bytes.data(), Bits.Num(), true);
    }

    // The fire grant activated (InputPressed, key 7), then one shot whose hit
    // is the victim's pawn, in one ability batch.
    void FireAtVictim()
    {
        const int32_t Fire = Thrower.Pawn->CurrentWeapon->PrimaryAbilitySpecHandle;
        SendOnAbilitySystem("ServerTryActivateAbility", FireActivationParams(Fire));
        for (int Round = 0; Round < 5; ++Round) Step();
        SendOnAbilitySystem("ServerAbilityRPCBatch",
                            SingleHitBatchParams(Fire, Victim.Pawn->Location, Thrower.Pawn->Location,
                                                 World->NetDriver->GuidCache.GetNetGUID(Victim.Pawn).Value));
    }

    // What the victim's client decoded last of its health.
    std::optional<float> DecodedHealth()
    {
        return DecodedHealthOn(*Victim.Client, *ChannelOf(*Victim.Connection, Victim.State),
                               World->NetDriver->GuidCache.GetNetGUID(Victim.State->HealthSet));
    }

    FUdpPlayer Thrower;
    FUdpPlayer Victim;
};

TEST_F(WeaponProjectilesOverUdp, AProximityGrenadeSensesThePawnAheadAndBothClientsHearTheExplosion)
{
    JoinBoth();
    ASSERT_FALSE(HasFailure());
    FireAtVictim();
    std::vector<FTrackedGrenade>& Tracked = ZorvWeaponProjectiles::StateOf(*World).TrackedGrenades;
    ASSERT_TRUE(StepUntil(100, [&] { return !Tracked.empty(); })) << "the report is taken over and launches";
    AZorvProjectileBase* Grenade = Tracked.back().Projectile.Get();
    ASSERT_NE(Grenade, nullptr);
    EXPECT_EQ(Tracked.back().Shooter.Get(), Thrower.Pawn);
    const float FiredAt = World->TimeSeconds;

    ASSERT_TRUE(StepUntil(300, [&] { return Grenade->bHasExploded; })) << "sensed and set off";
    EXPECT_TRUE(Tracked.empty());
    // 3200 units per second, sensed 250 units short of the victim.
    EXPECT_NEAR(World->TimeSeconds - FiredAt, 2750.0f / 3200.0f, 0.05f);
    EXPECT_LE(std::sqrt(ZorvWeaponProjectiles::Dist2(Grenade->FlightPosition, Victim.Pawn->Location)), 250.0f);
    EXPECT_LT(Victim.State->HealthSet->Health, 150.0f) << "inside the blast";
    const float Health = Victim.State->HealthSet->Health;

    // The grenade goes one kill delay after it went off: what is read of it
    // later is read now.
    const std::optional<uint32_t> OnThrower = ChannelOf(*Thrower.Connection, Grenade);
    const std::optional<uint32_t> OnVictim = ChannelOf(*Victim.Connection, Grenade);
    ASSERT_TRUE(OnThrower && OnVictim) << "both clients have the grenade open";
    const FClassNetCache& Cache = NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(*Grenade));
    const int32_t Explosion = RpcFieldIndex(*Grenade, "BroadcastExplosion");
    ASSERT_NE(Explosion, -1);
    const auto Broadcasts = [&](const FUdpPlayer& Player) {
        const uint32_t ChIndex = &Player == &Thrower ? *OnThrower : *OnVictim;
        return CountRpcs(RpcFramesOn(*Player.Client, ChIndex, Cache), Explosion);
    };
    ASSERT_TRUE(StepUntil(100, [&] { return Broadcasts(Thrower) == 1 && Broadcasts(Victim) == 1; }))
        << "both clients decode the explosion";
    // What each client decodes: no context, and one blocking hit at the
    // grenade's place, seen from above, that started and ended there.
    for (const FUdpPlayer* Player : {&Thrower, &Victim})
        for (FRpcFrame& Frame : RpcFramesOn(*Player->Client, Player == &Thrower ? *OnThrower : *OnVictim, Cache))
        {
            if (int32_t(Frame.FieldIndex) != Explosion) continue;
            FBitReader Parameters = Frame.ParameterReader();
            EXPECT_FALSE(Parameters.ReadBit()) << "no explosion context";
            ASSERT_TRUE(Parameters.ReadBit()) << "the hits are sent";
            uint16_t Count = 0;
            Parameters.SerializeBits(&Count, 16);
            ASSERT_EQ(Count, 1u);
            const FHitResult Hit = FHitResult::NetSerializeRead(Parameters, nullptr, {});
            EXPECT_FALSE(Parameters.IsError);
            EXPECT_EQ(Parameters.GetBitsLeft(), 0);
            EXPECT_TRUE(Hit.bBlockingHit);
            EXPECT_EQ(Hit.Time, 1.0f);
            EXPECT_EQ(Hit.Normal, (FVector{0.0f, 0.0f, 1.0f}));
            EXPECT_EQ(Hit.ImpactNormal, Hit.Normal);
            EXPECT_EQ(Hit.ImpactPoint, Hit.Location);
            EXPECT_EQ(Hit.TraceStart, Hit.Location);
            EXPECT_EQ(Hit.TraceEnd, Hit.Location);
            EXPECT_EQ(Hit.Actor, nullptr);
            // Sensed within 250 units of the victim (the location travels in
            // tenths of a unit).
            EXPECT_LE(std::sqrt(ZorvWeaponProjectiles::Dist2(Hit.Location, Victim.Pawn->Location)), 250.1f);
        }
    ASSERT_TRUE(StepUntil(100, [&] { return DecodedHealth() == std::optional<float>(Health); }))
        << "the victim's client decodes its health";
    for (int Round = 0; Round < 10; ++Round) Step();
    EXPECT_EQ(Broadcasts(Thrower), 1u);
    EXPECT_EQ(Broadcasts(Victim), 1u);
}

} // namespace
