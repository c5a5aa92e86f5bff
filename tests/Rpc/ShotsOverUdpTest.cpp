// Two scripted clients joined over loopback UDP: the first activates a
// granted ability and reports eight pellets on the second's pawn,
// as a game client does, and reads what the server sends back.

#include "TestKit/ClientRpcEncoder.h"
#include "TestKit/SentRpcFields.h"
#include "TestKit/UdpJoinTestKit.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Abilities/ZorvHealthSet.h"
#include "Channels/Actor/ActorChannel.h"
#include "Channels/Actor/ActorChannelWriters.h"
#include "Core/AssetRegistry.h"
#include "Game/Items/ZorvItemEntry.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Weapons/WeaponStats.h"
#include "GameModes/GameModeBase.h"
#include "Net/ClassNetCache.h"
#include "Net/NetConnection.h"
#include "Net/NetGuidCache.h"
#include "Replication/NativeClassNetCache.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <optional>

using namespace vorel;
using namespace vorel::test;

namespace
{

// The ten flag bits of a NetMulticast_Orvane_BatchedDamageCues field: after
// its presence bit, the quantised location, the unit normal and the magnitude.
uint32_t CueFlags(FSentRpcField& Field)
{
    FBitReader Reader(std::span<uint8_t>(Field.Params), Field.ParamBits);
    Reader.ReadBit();
    const uint32_t N = Reader.ReadInt(24);
    for (int Component = 0; Component < 3; ++Component) Reader.ReadInt(uint32_t(1) << (N + 2));
    for (int Component = 0; Component < 3; ++Component) Reader.ReadInt(1u << 16);
    uint8_t Magnitude[4];
    Reader.Serialize(Magnitude, 4);
    uint32_t Flags = 0;
    for (int Bit = 0; Bit < 10; ++Bit) Flags |= uint32_t(Reader.ReadBit()) << Bit;
    return Flags;
}

class ShotsOverUdp : public FUdpJoinTest
{
protected:
    // A player on the match's map, with its ability system.
    void Join(FUdpPlayer& Player, const char* Name, const FVector& Where)
    {
        JoinPlayer(Player, Name, Where, "/Game/Maps/Athena");
        if (HasFatalFailure()) return;
        ASSERT_NE(Player.State->AbilitySystemComponent, nullptr);
    }

    void Pump(FUdpPlayer* Players, int Count)
    {
        World->Tick(0.01f);
        for (int Index = 0; Index < Count; ++Index)
        {
            Players[Index].Client->Poll();
            Players[Index].Client->SendKeepAlive();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }

    template <typename FDone>
    bool PumpBoth(FUdpPlayer* Players, FDone&& Done)
    {
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < Deadline)
        {
            Pump(Players, NumPlayers);
            if (Done()) return true;
        }
        return false;
    }

    // Players joined by ShootEightPellets: the shooter, the victim and, when
    // asked for, a third who only watches.
    int NumPlayers = 2;

    // The shooter activates its weapon's fire ability (confirmed to it
    // alone), then reports eight pellets on the victim's pawn in one batch.
    // The weapon is one the item universe makes without a stats row, so that
    // every pellet takes the flat WEAPON_DAMAGE and the victim outlives all
    // eight.
    // A watcher's client gets the shot's cue as the victim's does (a
    // multicast, whose parameters the server writes once for both).
    void ShootEightPellets(size_t ExpectedHitCues, bool bWatcher = false)
    {
        FUdpPlayer Players[3];
        NumPlayers = bWatcher ? 3 : 2;
        Join(Players[0], "Shooter", FVector{0.0f, 0.0f, 200.0f});
        Join(Players[1], "Victim", FVector{300.0f, 0.0f, 200.0f});
        if (bWatcher) Join(Players[2], "Watcher", FVector{0.0f, 300.0f, 200.0f});
        ASSERT_FALSE(HasFailure());
        FUdpPlayer& Shooter = Players[0];
        FUdpPlayer& Victim = Players[1];

        ASSERT_EQ(ZorvWeaponStats::For("WID_Sniper_Heavy_Crag"), nullptr);
        FZorvItemEntry Gun;
        Gun.ItemDefinition =
            UAssetRegistry::GetOrCreate("/Game/Orvane/Items/Weapons/WID_Sniper_Heavy_Crag.WID_Sniper_Heavy_Crag");
        Gun.LoadedAmmo = 5;
        Shooter.Pawn->EquipInventoryItem(Gun);
        const AZorvWeapon* Weapon = Shooter.Pawn->CurrentWeapon.Get();
        ASSERT_NE(Weapon, nullptr);
        const int32_t Fire = Weapon->PrimaryAbilitySpecHandle;
        ASSERT_NE(Fire, -1);

        // The shooter's client has its player state (and the component in
        // it), the victim's client has the shooter's pawn.
        ASSERT_TRUE(PumpBoth(Players, [&] {
            return ChannelOf(*Shooter.Connection, Shooter.State) && ChannelOf(*Victim.Connection, Shooter.Pawn) &&
                   ChannelOf(*Shooter.Connection, Victim.Pawn) &&
                   (!bWatcher || ChannelOf(*Players[2].Connection, Shooter.Pawn)) &&
                   World->NetDriver->GuidCache.GetNetGUID(Shooter.State->AbilitySystemComponent).IsValid();
        }));
        for (int Tick = 0; Tick < 20; ++Tick) Pump(Players, NumPlayers);

        const FClassNetCache& Asc = NativeClassNetCache::ZorvAbilitySystemLevel();
        const uint32_t AscMax = uint32_t(Asc.GetMaxIndex());
        FClientBits AscRef;
        AscRef.ObjectId(World->NetDriver->GuidCache.GetNetGUID(Shooter.State->AbilitySystemComponent).Value);
        const uint32_t StateChannel = *ChannelOf(*Shooter.Connection, Shooter.State);

        // ServerTryActivateAbility: the grant handle, InputPressed, key 7.
        FClientField Activate{uint32_t(Asc.GetFromName("ServerTryActivateAbility")->FieldNetIndex), {}, {}};
        Activate.Params.Bit(true).I32(Fire).Bit(true);
        Activate.Params.Bit(true).Bit(true).Bit(false).Bit(false).U16(7);
        FClientBits ActivateBits;
        AppendBlock(ActivateBits, {&Activate}, AscMax, &AscRef);
        const std::vector<uint8_t> ActivateBytes = ActivateBits.Bytes();
        Shooter.Client->SendActorBunch(StateChannel, ActivateBytes.data(), ActivateBits.Num(), true);
        const uint32_t Succeed = uint32_t(Asc.GetFromName("ClientActivateAbilitySucceed")->FieldNetIndex);
        const uint32_t AscGuid = World->NetDriver->GuidCache.GetNetGUID(Shooter.State->AbilitySystemComponent).Value;
        const auto Succeeded = [&](const FUdpPlayer& Player, uint32_t ChIndex) {
            size_t Count = 0;
            for (const FSentRpcField& Field : SentRpcFieldsOn(*Player.Client, ChIndex, Asc))
                Count += Field.SubObjectGuid == AscGuid && Field.Index == Succeed;
            return Count;
        };
        ASSERT_TRUE(PumpBoth(Players, [&] { return Succeeded(Shooter, StateChannel) == 1; }))
            << Shooter.Connection->RpcStats.ToString();
        ASSERT_NE(Shooter.State->AbilitySystemComponent->FindSpec(Fire), nullptr);
        EXPECT_EQ(Shooter.State->AbilitySystemComponent->FindSpec(Fire)->ActivationPredictionKey,
                  std::optional<FPredictionKey>(FPredictionKey{7, 0, false, true}));
        if (const std::optional<uint32_t> Seen = ChannelOf(*Victim.Connection, Shooter.State))
        {
            EXPECT_EQ(Succeeded(Victim, *Seen), 0u) << "the answer goes to the owner only";
        }

        // ServerAbilityRPCBatch: eight plain hits on the victim's pawn.
        const uint32_t VictimGuid = World->NetDriver->GuidCache.GetNetGUID(Victim.Pawn).Value;
        ASSERT_NE(VictimGuid, 0u);
        FClientField Batch{uint32_t(Asc.GetFromName("ServerAbilityRPCBatch")->FieldNetIndex), {}, {}};
        Batch.Params.Bit(true).I32(Fire);
        Batch.Params.Bit(true).Bit(false).Bit(false).U16(8);
        Batch.Params.U8(0).U8(8);
        for (int Pellet = 0; Pellet < 8; ++Pellet)
        {
            Batch.Params.ObjectPath("/Script/GameplayAbilities.GameplayAbilityTargetData_SingleTargetHit");
            const FVector& At = Victim.Pawn->Location;
            Batch.Params.HitResult(FVector{At.X + float(Pellet), At.Y, At.Z}, Shooter.Pawn->Location, VictimGuid);
        }
        Batch.Params.Bit(true).Bit(false);
        FClientBits BatchBits;
        AppendBlock(BatchBits, {&Batch}, AscMax, &AscRef);
        const std::vector<uint8_t> BatchBytes = BatchBits.Bytes();
        const float HealthBefore = Victim.State->HealthSet->Health + Victim.State->HealthSet->Shield;
        Shooter.Client->SendActorBunch(StateChannel, BatchBytes.data(), BatchBits.Num(), true);

        const FClassNetCache& PawnChain = NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(*Shooter.Pawn));
        const uint32_t Cue = uint32_t(PawnChain.GetFromName("NetMulticast_Orvane_BatchedDamageCues")->FieldNetIndex);
        ASSERT_TRUE(ChannelOf(*Victim.Connection, Shooter.Pawn));
        // The cue fields a player's client got on the shooter's pawn. Flag 1
        // marks the shot cue seen from the muzzle; the hit cues carry the
        // victim's pawn and leave it clear.
        const auto CueFields = [&](FUdpPlayer& Player, bool bShotCue) {
            std::vector<FSentRpcField> Fields;
            const std::optional<uint32_t> Channel = ChannelOf(*Player.Connection, Shooter.Pawn);
            if (!Channel) return Fields;
            for (FSentRpcField& Field : SentRpcFieldsOn(*Player.Client, *Channel, PawnChain))
                if (Field.SubObjectGuid == 0 && Field.Index == Cue && ((CueFlags(Field) & 1u) != 0) == bShotCue)
                    Fields.push_back(Field);
            return Fields;
        };
        const auto CuesSeen = [&](bool bShotCue) { return CueFields(Victim, bShotCue).size(); };
        ASSERT_TRUE(PumpBoth(Players, [&] {
            return CuesSeen(false) >= ExpectedHitCues && CuesSeen(true) >= 1 &&
                   (!bWatcher || !CueFields(Players[2], true).empty());
        })) << "hit cues " << CuesSeen(false) << ", shot cues " << CuesSeen(true) << "; "
            << Shooter.Connection->RpcStats.ToString();
        for (int Tick = 0; Tick < 20; ++Tick) Pump(Players, NumPlayers);
        EXPECT_EQ(CuesSeen(false), ExpectedHitCues);
        EXPECT_EQ(CuesSeen(true), 1u);
        if (bWatcher)
        {
            const std::vector<FSentRpcField> Seen = CueFields(Players[2], true);
            ASSERT_EQ(Seen.size(), 1u);
            const std::vector<FSentRpcField> VictimSeen = CueFields(Victim, true);
            ASSERT_EQ(VictimSeen.size(), 1u);
            EXPECT_EQ(Seen[0].ParamBits, VictimSeen[0].ParamBits);
            EXPECT_EQ(Seen[0].Params, VictimSeen[0].Params);
        }
        // The flat damage of a weapon without stats, eight times.
        EXPECT_FLOAT_EQ(HealthBefore - (Victim.State->HealthSet->Health + Victim.State->HealthSet->Shield), 8 * 5.0f);
        EXPECT_EQ(Weapon->AmmoCount, 3) << "one on activation, one for the reported shot";
    }
};

TEST_F(ShotsOverUdp, EightPelletsOnOnePlayerAreOneDamageEventWithOneCue)
{
    Listen({{"NET_CONNECTION_TIMEOUT", "60"}, {"WEAPON_DAMAGE", "5"}});
    ShootEightPellets(1);
}

TEST_F(ShotsOverUdp, AThirdPlayerSeesTheShotsCueAsTheVictimDoes)
{
    Listen({{"NET_CONNECTION_TIMEOUT", "60"}, {"WEAPON_DAMAGE", "5"}});
    ShootEightPellets(1, true);
}

TEST_F(ShotsOverUdp, WithoutBatchingEveryPelletIsItsOwnEvent)
{
    Listen({{"NET_CONNECTION_TIMEOUT", "60"}, {"WEAPON_DAMAGE", "5"}, {"SHOT_BATCH", "0"}});
    ShootEightPellets(8);
}

} // namespace
