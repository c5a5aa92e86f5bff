// An airstrike marker lands beside a scripted client joined over loopback
// UDP. The strike it calls drops its first rockets on it, and it stands
// through them; the client then shoots it with a gun, as a game client
// reports shots, and the marker breaks.

#include "TestKit/ClientRpcEncoder.h"
#include "TestKit/UdpJoinTestKit.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/AssetRegistry.h"
#include "Game/Gadgets/Airstrike.h"
#include "Game/Items/ZorvItemEntry.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Weapons/ProjectileSystem.h"
#include "Game/Weapons/ZorvDeployedActor.h"
#include "Net/NetConnection.h"
#include "Net/NetGuidCache.h"
#include "Replication/NativeClassNetCache.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace AirstrikeMarkerOverUdpTests
{

constexpr std::string_view GrenadeClass =
    "/Game/Orvane/Items/Consumables/Grenade/B_Prj_Orvane_Grenade.B_Prj_Orvane_Grenade_C";

class AirstrikeMarkerOverUdp : public FUdpJoinTest
{
protected:
    template <typename FDone>
    bool StepUntil(int MaxSteps, float Delta, FDone&& Done)
    {
        for (int Round = 0; Round < MaxSteps; ++Round)
        {
            TickTalking(*Player.Client, 1, Delta, [] {});
            if (Done()) return true;
        }
        return false;
    }
    void SendOnAbilities(std::string_view Rpc, const FClientBits& Params)
    {
        const FClassNetCache& Asc = NativeClassNetCache::ZorvAbilitySystemLevel();
        FClientField Field{uint32_t(Asc.GetFromName(std::string(Rpc))->FieldNetIndex), Params, {}};
        FClientBits Ref;
        Ref.ObjectId(World->NetDriver->GuidCache.GetNetGUID(Player.State->AbilitySystemComponent).Value);
        FClientBits Bits;
        AppendBlock(Bits, {&Field}, uint32_t(Asc.GetMaxIndex()), &Ref);
        const std::vector<uint8_t> Bytes = Bits.Bytes();
        Player.Client->SendActorBunch(*ChannelOf(*Player.Connection, Player.State), Bytes.data(), Bits.Num(), true);
    }
    // The deployed markers standing in the world.
    std::vector<AZorvDeployedActor*> Markers() const
    {
        std::vector<AActor*> All;
        World->NetDriver->GetNetworkObjects().Snapshot(All);
        std::vector<AZorvDeployedActor*> Out;
        for (AActor* Actor : All)
            if (auto* Deployed = Cast<AZorvDeployedActor>(Actor); Deployed != nullptr && !Actor->bActorIsBeingDestroyed)
                Out.push_back(Deployed);
        return Out;
    }

    FUdpPlayer Player;
};

TEST_F(AirstrikeMarkerOverUdp, ItsOwnRocketsSpareTheMarkerAndAPlayersShotsBreakIt)
{
    Listen({{"NET_CONNECTION_TIMEOUT", "60"}, {"FORAGED_ITEMS", "0"}, {"LLAMAS_ENABLED", "0"}});
    JoinPlayer(Player, "Gunner", FVector{0.0f, 0.0f, 200.0f});
    ASSERT_FALSE(HasFailure());

    // The marker goes off 2,000 units away: out of its rockets' reach of the
    // gunner, within the reach of the gunner's channels.
    const FVector Landing{2000.0f, 0.0f, 200.0f};
    AZorvProjectileBase* Thrown =
        ZorvProjectileSystem::LaunchWeaponGrenade(*Player.Pawn, "Orvane_AppleSauce", GrenadeClass, Landing, FVector{},
                                                  nullptr, 100.0f);
    ASSERT_NE(Thrown, nullptr);
    Thrown->Velocity = FVector{};
    Thrown->bHasExploded = true;
    ZorvProjectileSystem::Explode(*World, *Thrown);
    ASSERT_EQ(Markers().size(), 1u);
    AZorvDeployedActor* Marker = Markers()[0];
    const TWeakObjectPtr<AZorvDeployedActor> Kept(Marker);
    const int32_t Full = Marker->Health;
    ASSERT_GT(Full, 0);
    // The strike aims rockets at the marker's own cell, each within one blast
    // of it, in its first two seconds.
    const auto& Strike = ZorvAirstrike::StateOf(*World);
    ASSERT_EQ(Strike.Impacts.size(), 60u);
    const float Begun = World->TimeSeconds;
    size_t OnTheMarker = 0;
    for (const ZorvAirstrike::FPendingRocket& Rocket : Strike.Impacts)
        OnTheMarker += Rocket.At < Begun + 2.5f &&
                       std::hypot(Rocket.Where.X - Marker->Location.X, Rocket.Where.Y - Marker->Location.Y) < 396.0f;
    ASSERT_GE(OnTheMarker, 1u);

    // 2.5 s of the strike: its first rockets have landed and the marker took
    // nothing from them.
    ASSERT_TRUE(StepUntil(1000, 0.05f, [&] { return World->TimeSeconds >= Begun + 2.5f; }));
    EXPECT_LT(Strike.Impacts.size(), 60u - OnTheMarker);
    ASSERT_TRUE(Kept.IsValid());
    EXPECT_FALSE(Marker->bDestroyed);
    EXPECT_EQ(Marker->Health, Full);

    // The gunner's client holds the marker's channel and its ability system.
    ASSERT_TRUE(StepUntil(300, 0.01f, [&] {
        return ChannelOf(*Player.Connection, Marker) && ChannelOf(*Player.Connection, Player.State) &&
               World->NetDriver->GuidCache.GetNetGUID(Player.State->AbilitySystemComponent).IsValid();
    }));
    TickTalking(*Player.Client, 10);

    // A gun without a stats row, whose every hit on a build does the flat
    // structure damage; its fire ability activated, as the client does.
    FZorvItemEntry Gun;
    Gun.ItemDefinition = UAssetRegistry::GetOrCreate("/Game/Orvane/Items/Weapons/WID_Bow_Scoped_Timber.WID_Bow_Scoped_Timber");
    Gun.LoadedAmmo = 30;
    Player.Pawn->EquipInventoryItem(Gun);
    const AZorvWeapon* Weapon = Player.Pawn->CurrentWeapon.Get();
    ASSERT_NE(Weapon, nullptr);
    const int32_t Fire = Weapon->PrimaryAbilitySpecHandle;
    ASSERT_NE(Fire, -1);
    FClientBits Activate;
    Activate.Bit(true).I32(Fire).Bit(true);
    Activate.Bit(true).Bit(true).Bit(false).Bit(false).U16(7);
    SendOnAbilities("ServerTryActivateAbility", Activate);
    TickTalking(*Player.Client, 20);

    // Eight hits on the marker by its net GUID in one batch.
    const uint32_t MarkerGuid = World->NetDriver->GuidCache.GetNetGUID(Marker).Value;
    ASSERT_NE(MarkerGuid, 0u);
    FClientBits Batch;
    Batch.Bit(true).I32(Fire);
    Batch.Bit(true).Bit(false).Bit(false).U16(8);
    Batch.U8(0).U8(8);
    for (int Hit = 0; Hit < 8; ++Hit)
    {
        Batch.ObjectPath("/Script/GameplayAbilities.GameplayAbilityTargetData_SingleTargetHit");
        const FVector& At = Marker->Location;
        Batch.HitResult(FVector{At.X - 20.0f, At.Y + float(Hit), At.Z + 30.0f}, Player.Pawn->Location, MarkerGuid);
    }
    Batch.Bit(true).Bit(false);
    SendOnAbilities("ServerAbilityRPCBatch", Batch);
    ASSERT_TRUE(StepUntil(300, 0.01f, [&] { return !Kept.IsValid() || Kept->bDestroyed; }))
        << "the marker still has " << (Kept.IsValid() ? Kept->Health : 0) << " of " << Full << "; "
        << Player.Connection->RpcStats.ToString();
    EXPECT_EQ(Player.Client->Unreadable, 0);
}

} // namespace AirstrikeMarkerOverUdpTests
