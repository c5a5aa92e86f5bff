// A scripted client joined over loopback UDP walks ("ServerMoveNoBase") into
// the fiend zone: a rift opens and its client sees it open (visible, opening,
// one "SpawnEffects"), fiends climb out and reach the client with their kind
// and health, their swings lower the player's health, the client's hit report
// on one ("ServerSetReplicatedTargetData") lowers the health it is told, and
// once the client reports falling the fiends go 20 s later: their channels
// close.

#include "../../Channels/Actor/WatchedActors.h"
#include "FiendTestWorld.h"
#include "TestKit/ClientRpcEncoder.h"
#include "TestKit/UdpJoinTestKit.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Abilities/ZorvHealthSet.h"
#include "Core/AssetRegistry.h"
#include "Game/Items/ZorvItemEntry.h"
#include "Game/Items/ZorvWeapon.h"
#include "Net/NetGuidCache.h"
#include "Replication/NativeClassNetCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vorel
{
namespace
{

using namespace vorel::test;

constexpr std::string_view Rifle = "/Game/Orvane/Items/Weapons/WID_Rifle_Light_Wisp.WID_Rifle_Light_Wisp";

class FiendsOverUdp : public FUdpJoinTest
{
protected:
    void SetUp() override
    {
        bKeepAliveWhilePumping = true;
        // One rift site and one rift, three basic fiends at most, and health
        // enough that their swings never end the player.
        Listen({{"NET_CONNECTION_TIMEOUT", "60"}, {"PLAYER_MAX_HEALTH", "100000"}, {"PLAYER_HEALTH", "100000"},
                {"RADURI_RIFTS", "1"}, {"RADURI_RIFT_SITES", "1"}, {"RADURI_KINDS", "fiend"}, {"RADURI_MAX", "3"},
                {"RADURI_PER_INTERVAL", "3"}, {"FLOOR_LOOT_ENABLED", "0"}, {"LLAMAS_ENABLED", "0"}},
               81);
        JoinPlayer(Walker, "Walker", FVector{CX - 12900.0f, CY, ZoneFloor + PlayerLift}, "/Game/Maps/Athena");
        ASSERT_FALSE(HasFailure());
        ASSERT_TRUE(PumpUntil(*Walker.Client, [&] {
            return ChannelOf(*Walker.Connection, Walker.Pawn) && ChannelOf(*Walker.Connection, Walker.State);
        }));
    }

    ZorvRaduri::FState& Fiends() { return World->GetSubsystem<ZorvRaduri::FState>(); }

    // One tick in lockstep with the client. Every rift and fiend is watched
    // from the tick that made it, before its opening bunch can arrive.
    void Step(float Delta = 1.0f / 60.0f)
    {
        TickTalking(*Walker.Client, 1, Delta, [&] {
            if (!bWatching) return;
            for (const auto& Weak : Fiends().Rifts)
                if (const AActor* Rift = Weak.Get()) Watch.Watch(*Rift);
            for (const auto& Weak : Fiends().Fiends)
                if (const AActor* Fiend = Weak.Get()) Watch.Watch(*Fiend);
        });
        if (bWatching) Watch.Collect(*Walker.Connection, *Walker.Client, World->TimeSeconds);
    }
    template <typename FDone>
    bool StepUntil(int32_t MaxSteps, FDone&& Done, float Delta = 1.0f / 60.0f)
    {
        for (int32_t Round = 0; Round < MaxSteps; ++Round)
        {
            Step(Delta);
            if (Done()) return true;
        }
        return false;
    }

    // One ServerMoveNoBase at the connection's clock, handled before it returns.
    void Move(const FVector& At, uint8_t Mode)
    {
        const FClassNetCache& Chain = NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(*Walker.Pawn));
        FClientField Field{uint32_t(Chain.GetFromName("ServerMoveNoBase")->FieldNetIndex), {}, {}};
        const float Stamp = std::max(LastStamp + 0.001f, float(World->NetDriver->MonotonicSeconds() -
                                                               Walker.Connection->ConnectTime));
        LastStamp = Stamp;
        Field.Params.Bit(true).F32(Stamp);
        Field.Params.Bit(true).Quantized(3, 24, 0, 0, 0);
        Field.Params.Bit(true).Quantized(26, 30, int32_t(std::lround(At.X * 100.0f)),
                                         int32_t(std::lround(At.Y * 100.0f)), int32_t(std::lround(At.Z * 100.0f)));
        Field.Params.Bit(true).U8(0).Bit(true).U8(0).Bit(true).U32(0);
        Field.Params.Bit(true).U8(Mode);
        FClientBits Bits;
        AppendBlock(Bits, {&Field}, uint32_t(Chain.GetMaxIndex()));
        const std::vector<uint8_t> Bytes = Bits.Bytes();
        const int64_t Before = Walker.Connection->RpcStats.Dispatched;
        Walker.Client->SendActorBunch(*ChannelOf(*Walker.Connection, Walker.Pawn), Bytes.data(), Bits.Num(), false);
        for (int32_t Tick = 0; Tick < 300 && Walker.Connection->RpcStats.Dispatched == Before; ++Tick) Step(0.0f);
        Step();
    }
    // Walks toward To at 600 a second (10 a move) until within Within of it.
    void WalkTo(const FVector& To, float Within)
    {
        FVector At = Walker.Pawn->Location;
        while (FlatDistance(At, To) > Within && !HasFailure())
        {
            const float Left = FlatDistance(At, To);
            const float Stride = std::min(10.0f, Left - Within);
            At = FVector{At.X + (To.X - At.X) / Left * Stride, At.Y + (To.Y - At.Y) / Left * Stride, At.Z};
            Move(At, APawn::MoveWalking);
        }
    }

    // The client's weapon ability activated and confirmed, as a client fires.
    int32_t ReadyRifle()
    {
        FZorvItemEntry Gun;
        Gun.ItemDefinition = UAssetRegistry::GetOrCreate(Rifle);
        Gun.LoadedAmmo = 30;
        Walker.Pawn->EquipInventoryItem(Gun);
        const AZorvWeapon* Weapon = Walker.Pawn->CurrentWeapon.Get();
        EXPECT_NE(Weapon, nullptr);
        if (Weapon == nullptr) return -1;
        EXPECT_TRUE(StepUntil(600, [&] {
            return World->NetDriver->GuidCache.GetNetGUID(Walker.State->AbilitySystemComponent).IsValid();
        }));
        FClientField Activate{uint32_t(AbilitySystem().GetFromName("ServerTryActivateAbility")->FieldNetIndex), {}, {}};
        Activate.Params.Bit(true).I32(Weapon->PrimaryAbilitySpecHandle).Bit(true);
        Activate.Params.Bit(true).Bit(true).Bit(false).Bit(false).U16(7);
        SendToAbilitySystem(Activate);
        EXPECT_TRUE(StepUntil(600, [&] {
            const FGameplayAbilitySpec* Spec =
                Walker.State->AbilitySystemComponent->FindSpec(Weapon->PrimaryAbilitySpecHandle);
            return Spec != nullptr && Spec->ActivationPredictionKey.has_value();
        }));
        return Weapon->PrimaryAbilitySpecHandle;
    }
    // ServerSetReplicatedTargetData with one hit on the fiend, traced from the
    // client's pawn.
    void ReportHit(int32_t Handle, const AZorvRaduriPawn& Fiend)
    {
        FClientField Report{uint32_t(AbilitySystem().GetFromName("ServerSetReplicatedTargetData")->FieldNetIndex), {},
                            {}};
        Report.Params.Bit(true).I32(Handle);
        Report.Params.Bit(true).Bit(false).Bit(false);
        Report.Params.Bit(true).U8(0).U8(1);
        Report.Params.ObjectPath("/Script/GameplayAbilities.GameplayAbilityTargetData_SingleTargetHit");
        const FVector From{Walker.Pawn->Location.X, Walker.Pawn->Location.Y, Walker.Pawn->Location.Z + 40.0f};
        Report.Params.HitResult(Fiend.Location, From, World->NetDriver->GuidCache.GetNetGUID(&Fiend).Value);
        SendToAbilitySystem(Report);
    }

    const FClassNetCache& AbilitySystem() const { return NativeClassNetCache::ZorvAbilitySystemLevel(); }
    void SendToAbilitySystem(const FClientField& Field)
    {
        FClientBits Ref;
        Ref.ObjectId(World->NetDriver->GuidCache.GetNetGUID(Walker.State->AbilitySystemComponent).Value);
        FClientBits Bits;
        AppendBlock(Bits, {&Field}, uint32_t(AbilitySystem().GetMaxIndex()), &Ref);
        const std::vector<uint8_t> Bytes = Bits.Bytes();
        Walker.Client->SendActorBunch(*ChannelOf(*Walker.Connection, Walker.State), Bytes.data(), Bits.Num(), true);
    }

    int64_t Told(const AActor* Actor, const std::string& Property)
    {
        const std::vector<FWatchedActors::FSeen>& Seen = Watch.Seen(Actor, Property);
        return Seen.empty() ? -1 : Seen.back().Value.Int;
    }
    float Vitals() const { return Walker.State->HealthSet->Health + Walker.State->HealthSet->Shield; }

    FUdpPlayer Walker;
    FWatchedActors Watch;
    // The watch reads the actors it follows, so it stops before any of them goes.
    bool bWatching = true;
    float LastStamp = 0.0f;
};

TEST_F(FiendsOverUdp, AWalkerMeetsARiftItsFiendsTheirSwingsAndTheirEnd)
{
    // Outside the zone nothing opens.
    for (int32_t Tick = 0; Tick < 30; ++Tick) Move(Walker.Pawn->Location, APawn::MoveWalking);
    EXPECT_TRUE(Fiends().Rifts.empty());
    WalkTo(FVector{CX - 12500.0f, CY, Walker.Pawn->Location.Z}, 1.0f);
    ASSERT_TRUE(ZorvRaduri::InZone(Walker.Pawn->Location));

    // The survey runs in the background; the rift opens at its one site.
    ASSERT_TRUE(StepUntil(3000, [&] { return !Fiends().Rifts.empty(); }));
    AZorvRaduriRift* Rift = Fiends().Rifts.front().Get();
    ASSERT_NE(Rift, nullptr);
    ASSERT_TRUE(StepUntil(600, [&] { return Watch.Bunches(Rift) > 0; }));
    EXPECT_EQ(Told(Rift, "bRiftIsVisible"), 1);
    EXPECT_EQ(Told(Rift, "bRiftIsActive"), 1);
    EXPECT_EQ(Told(Rift, "CosmeticState"), RaduriRiftState::Opening);

    // Beside the rift (out of its site's box), its fiends climb out.
    WalkTo(Rift->Location, 1200.0f);
    ASSERT_TRUE(StepUntil(1200, [&] { return Fiends().Fiends.size() == 3; }));
    std::vector<AZorvRaduriPawn*> Spawned;
    for (const auto& Weak : Fiends().Fiends) Spawned.push_back(Weak.Get());
    ASSERT_TRUE(StepUntil(600, [&] {
        return std::all_of(Spawned.begin(), Spawned.end(), [&](const AZorvRaduriPawn* Fiend) {
            return Watch.Bunches(Fiend) > 0;
        });
    }));
    for (const AZorvRaduriPawn* Fiend : Spawned)
    {
        EXPECT_EQ(Watch.Seen(Fiend, "AIType").front().Value.Int, 5);
        EXPECT_EQ(Watch.Seen(Fiend, "AttributeReplicationProxy.Health").front().Value.Int, 50);
        EXPECT_EQ(Watch.Seen(Fiend, "AttributeReplicationProxy.MaxHealth").front().Value.Int, 50);
        EXPECT_EQ(Watch.Seen(Fiend, "SpawnRift").front().Value.Guid,
                  World->NetDriver->GuidCache.GetNetGUID(Rift).Value);
    }
    EXPECT_EQ(CountRpcs(Watch.Rpcs(Rift), RpcFieldIndex(*Rift, "SpawnEffects")), 1u);

    // They come and swing.
    const float Before = Vitals();
    ASSERT_TRUE(StepUntil(1200, [&] { return Vitals() < Before; }));

    // The client's hit on one lowers the health it is told.
    const int32_t Handle = ReadyRifle();
    AZorvRaduriPawn* Shot = nullptr;
    for (AZorvRaduriPawn* Fiend : ZorvRaduri::Living(*World))
        if (ChannelOf(*Walker.Connection, Fiend)) Shot = Fiend;
    ASSERT_NE(Shot, nullptr);
    const int64_t Dispatched = Walker.Connection->RpcStats.Dispatched;
    ReportHit(Handle, *Shot);
    ASSERT_TRUE(StepUntil(600, [&] { return Walker.Connection->RpcStats.Dispatched > Dispatched; }));
    EXPECT_LT(Shot->Health, 50.0f) << Walker.Connection->RpcStats.ToString();
    ASSERT_TRUE(StepUntil(600, [&] { return Told(Shot, "AttributeReplicationProxy.Health") < 50; }));
    EXPECT_EQ(Told(Shot, "AttributeReplicationProxy.Health"), Shot->ReplicatedHealth());

    // Falling, the client is not there: 20 s later the fiends go, and the
    // client's channels for them close.
    bWatching = false;
    Move(Walker.Pawn->Location, APawn::MoveFalling);
    const float Since = Fiends().NobodySince;
    ASSERT_FALSE(std::isnan(Since));
    // A corpse goes sooner, on its own timer: only the living wait for the clean-up.
    std::vector<uint32_t> Channels;
    for (const AZorvRaduriPawn* Fiend : Spawned)
        if (const std::optional<uint32_t> Index = ChannelOf(*Walker.Connection, Fiend); Index && !Fiend->bDead)
            Channels.push_back(*Index);
    ASSERT_FALSE(Channels.empty());
    while (World->TimeSeconds - Since < 19.8f) Step(0.1f);
    for (const uint32_t Index : Channels) EXPECT_FALSE(SawChannelClose(*Walker.Client, Index, EChannelCloseReason::Destroyed));
    ASSERT_TRUE(StepUntil(600, [&] {
        return std::all_of(Channels.begin(), Channels.end(), [&](uint32_t Index) {
            return SawChannelClose(*Walker.Client, Index, EChannelCloseReason::Destroyed);
        });
    }));
    EXPECT_TRUE(Fiends().Fiends.empty());
    EXPECT_NE(Fiends().Rifts.front().Get(), nullptr) << "the rift stays";
}

} // namespace
} // namespace vorel
