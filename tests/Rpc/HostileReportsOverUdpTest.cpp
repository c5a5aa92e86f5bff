// Three scripted clients joined over loopback UDP, one of them hostile: what
// it reports of its hits, its moves and its side is refused where the server
// can see it is false (the victim's health, the pawn's place and the team
// stay as they were, and a refused move is corrected), while the honest form
// of each report still lands.

#include "TestKit/BuildingSupportTestKit.h"
#include "TestKit/ClientRpcEncoder.h"
#include "TestKit/UdpJoinTestKit.h"

#include "Abilities/GameplayAbilitySpec.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Abilities/ZorvHealthSet.h"
#include "Channels/Actor/ActorChannelWriters.h"
#include "Core/AssetRegistry.h"
#include "Core/Log.h"
#include "Core/PeerLog.h"
#include "Game/Items/ZorvItemEntry.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Weapons/ProjectileSystem.h"
#include "Game/Weapons/ShotChecks.h"
#include "Game/Weapons/WeaponStats.h"
#include "GameModes/GameModeBase.h"
#include "GameModes/GameState.h"
#include "Net/ClassNetCache.h"
#include "Net/NetConnection.h"
#include "Net/NetGuidCache.h"
#include "Net/ReceiveThreadRunnable.h"
#include "Replication/NativeClassNetCache.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vorel::HostileReportsOverUdpTests
{
namespace
{

using namespace vorel::test;

constexpr std::string_view Rifle = "/Game/Orvane/Items/Weapons/WID_Rifle_Light_Wisp.WID_Rifle_Light_Wisp";
constexpr std::string_view Shotgun = "/Game/Orvane/Items/Weapons/WID_Shotgun_Pump_T02.WID_Shotgun_Pump_T02";
constexpr float Distance = 300.0f;

float Dist(const FVector& A, const FVector& B) { return std::sqrt(FVector::DistSquared(A, B)); }

const FClassNetCache& ChainOf(const AActor& Actor)
{
    return NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(Actor));
}

class HostileReportsOverUdp : public FUdpJoinTest
{
protected:
    void SetUp() override
    {
        bKeepAliveWhilePumping = true;
        // Health enough that no report in these cases ends a player.
        Listen({{"NET_CONNECTION_TIMEOUT", "60"}, {"PLAYER_MAX_HEALTH", "100000"}, {"PLAYER_HEALTH", "100000"}});
        JoinPlayer(Shooter, "Shooter", FVector{0.0f, 0.0f, 200.0f}, "/Game/Maps/Athena");
        JoinPlayer(Victim, "Victim", FVector{Distance, 0.0f, 200.0f}, "/Game/Maps/Athena");
        JoinPlayer(Bystander, "Bystander", FVector{0.0f, 600.0f, 200.0f}, "/Game/Maps/Athena");
        ASSERT_FALSE(HasFailure());
        ASSERT_TRUE(PumpAll([&] {
            return ChannelOf(*Shooter.Connection, Shooter.State) && ChannelOf(*Shooter.Connection, Shooter.Pawn) &&
                   ChannelOf(*Shooter.Connection, Victim.Pawn) && ChannelOf(*Bystander.Connection, Victim.Pawn) &&
                   World->NetDriver->GuidCache.GetNetGUID(Shooter.State->AbilitySystemComponent).IsValid();
        }));
        for (int Tick = 0; Tick < 10; ++Tick) Step();
    }

    FScriptedClient* Clients(int Index) { return (Index == 0 ? Shooter : Index == 1 ? Victim : Bystander).Client.get(); }

    // One world tick in lockstep with all three clients.
    void Step(float Delta = 0.01f) { StepTalking({Clients(0), Clients(1), Clients(2)}, Delta); }

    template <typename FDone>
    bool PumpAll(FDone&& Done)
    {
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < Deadline)
        {
            Step();
            if (Done()) return true;
        }
        return false;
    }

    float VictimHealth() const { return Victim.State->HealthSet->Health + Victim.State->HealthSet->Shield; }

    // The weapon the shooter holds, by item path (none: empty hands).
    int32_t Hold(std::string_view Path)
    {
        if (Path.empty())
        {
            Shooter.Pawn->UnequipCurrentWeapon();
            return -1;
        }
        FZorvItemEntry Gun;
        Gun.ItemDefinition = UAssetRegistry::GetOrCreate(Path);
        Gun.LoadedAmmo = 1000;
        Shooter.Pawn->EquipInventoryItem(Gun);
        const AZorvWeapon* Weapon = Shooter.Pawn->CurrentWeapon.Get();
        return Weapon != nullptr ? Weapon->PrimaryAbilitySpecHandle : -1;
    }

    // A granted ability of the shooter's that fires no weapon.
    int32_t MovementAbility() const
    {
        const AZorvWeapon* Weapon = Shooter.Pawn->CurrentWeapon.Get();
        for (const FGameplayAbilitySpec& Spec : Shooter.State->AbilitySystemComponent->ActivatableAbilities.Items)
            if (Weapon == nullptr || (Spec.Handle != Weapon->PrimaryAbilitySpecHandle &&
                                      Spec.Handle != Weapon->SecondaryAbilitySpecHandle &&
                                      Spec.Handle != Weapon->ReloadAbilitySpecHandle))
                return Spec.Handle;
        return -1;
    }

    struct FHit
    {
        FVector Impact;
        FVector TraceStart;
    };

    // One ServerAbilityRPCBatch from the shooter's client: the hits, each on
    // the victim's pawn, under Handle.
    void Report(int32_t Handle, const std::vector<FHit>& Hits)
    {
        const FClassNetCache& Asc = NativeClassNetCache::ZorvAbilitySystemLevel();
        FClientBits AscRef;
        AscRef.ObjectId(World->NetDriver->GuidCache.GetNetGUID(Shooter.State->AbilitySystemComponent).Value);
        const uint32_t VictimGuid = World->NetDriver->GuidCache.GetNetGUID(Victim.Pawn).Value;
        FClientField Batch{uint32_t(Asc.GetFromName("ServerAbilityRPCBatch")->FieldNetIndex), {}, {}};
        Batch.Params.Bit(true).I32(Handle);
        Batch.Params.Bit(true).Bit(false).Bit(false).U16(8);
        Batch.Params.U8(0).U8(uint8_t(Hits.size()));
        for (const FHit& Hit : Hits)
        {
            Batch.Params.ObjectPath("/Script/GameplayAbilities.GameplayAbilityTargetData_SingleTargetHit");
            Batch.Params.HitResult(Hit.Impact, Hit.TraceStart, VictimGuid);
        }
        Batch.Params.Bit(true).Bit(false);
        FClientBits Bits;
        AppendBlock(Bits, {&Batch}, uint32_t(Asc.GetMaxIndex()), &AscRef);
        const std::vector<uint8_t> Bytes = Bits.Bytes();
        Shooter.Client->SendActorBunch(*ChannelOf(*Shooter.Connection, Shooter.State), Bytes.data(), Bits.Num(), true);
    }

    // Ticks until the shooter's reports so far were all handled.
    void Settle(int64_t DispatchedBefore, int64_t Reports)
    {
        EXPECT_TRUE(PumpAll([&] { return Shooter.Connection->RpcStats.Dispatched >= DispatchedBefore + Reports; }))
            << Shooter.Connection->RpcStats.ToString();
        for (int Tick = 0; Tick < 5; ++Tick) Step();
    }

    // A ServerMoveNoBase of the shooter's pawn.
    void Move(float TimeStamp, const FVector& Loc, uint8_t Mode)
    {
        const FClassNetCache& Chain = ChainOf(*Shooter.Pawn);
        FClientField Field{uint32_t(Chain.GetFromName("ServerMoveNoBase")->FieldNetIndex), {}, {}};
        Field.Params.Bit(true).F32(TimeStamp);
        Field.Params.Bit(true).Quantized(3, 24, 0, 0, 0);
        Field.Params.Bit(true).Quantized(26, 30, int32_t(std::lround(Loc.X * 100.0f)),
                                         int32_t(std::lround(Loc.Y * 100.0f)), int32_t(std::lround(Loc.Z * 100.0f)));
        Field.Params.Bit(true).U8(0).Bit(true).U8(0).Bit(true).U32(0);
        Field.Params.Bit(true).U8(Mode);
        FClientBits Bits;
        AppendBlock(Bits, {&Field}, uint32_t(Chain.GetMaxIndex()));
        const std::vector<uint8_t> Bytes = Bits.Bytes();
        Shooter.Client->SendActorBunch(*ChannelOf(*Shooter.Connection, Shooter.Pawn), Bytes.data(), Bits.Num(),
                                       false);
    }

    // Moves at 60 Hz in lockstep with the world, each Step60 apart; each
    // waits until the server has handled it. The time stamps follow the
    // connection's clock, as a client's do.
    void Walk(FVector From, const FVector& Step60, int32_t Moves, uint8_t Mode)
    {
        for (int32_t Index = 0; Index < Moves; ++Index)
        {
            From = FVector{From.X + Step60.X, From.Y + Step60.Y, From.Z + Step60.Z};
            const float TimeStamp = std::max(
                LastStamp + 0.001f, float(World->NetDriver->MonotonicSeconds() - Shooter.Connection->ConnectTime));
            LastStamp = TimeStamp;
            const int64_t Before = Shooter.Connection->RpcStats.Dispatched;
            Move(TimeStamp, From, Mode);
            for (int32_t Tick = 0; Tick < 300 && Shooter.Connection->RpcStats.Dispatched == Before; ++Tick)
                Step(0.0f);
            Step(1.0f / 60.0f);
        }
    }

    // The time stamps of the ClientAdjustPosition fields the shooter's client
    // got on its pawn's channel, with the location each carried.
    std::vector<FVector> CorrectionsSeen()
    {
        const FClassNetCache& Chain = ChainOf(*Shooter.Pawn);
        const uint32_t Adjust = uint32_t(Chain.GetFromName("ClientAdjustPosition")->FieldNetIndex);
        const uint32_t ChIndex = *ChannelOf(*Shooter.Connection, Shooter.Pawn);
        std::vector<FVector> Places;
        for (const FScriptedClient::FChannelBunch& Bunch : Shooter.Client->ChannelBunches)
        {
            if (Bunch.ChIndex != ChIndex || Bunch.bOpen || Bunch.bPartial || Bunch.bHasExports) continue;
            std::vector<uint8_t> Bytes = Bunch.Bytes;
            FBitReader Reader(std::span<uint8_t>(Bytes), Bunch.NumBits);
            try
            {
                if (!Reader.ReadBit() || !Reader.ReadBit()) continue;
                uint32_t PayloadBits = 0;
                Reader.SerializeIntPacked(PayloadBits);
                const int64_t End = Reader.Pos + PayloadBits;
                uint32_t Properties = 0;
                if (Reader.ReadBit()) continue;
                Reader.SerializeIntPacked(Properties);
                if (Properties != 0) continue;
                while (Reader.Pos < End && !Reader.IsError)
                {
                    const uint32_t Index = Reader.ReadInt(uint32_t(Chain.GetMaxIndex()) + 1);
                    uint32_t Bits = 0;
                    Reader.SerializeIntPacked(Bits);
                    const int64_t FieldEnd = Reader.Pos + Bits;
                    if (Index == Adjust)
                    {
                        float Values[4] = {};
                        Reader.ReadBit();
                        Reader.Serialize(&Values[0], 4);
                        Reader.ReadBit();
                        for (int Axis = 1; Axis < 4; ++Axis) Reader.Serialize(&Values[Axis], 4);
                        Places.push_back(FVector{Values[1], Values[2], Values[3]});
                    }
                    Reader.Pos = FieldEnd;
                }
            }
            catch (const std::exception&)
            {
            }
        }
        return Places;
    }

    float LastStamp = 0.0f;
    FUdpPlayer Shooter;
    FUdpPlayer Victim;
    FUdpPlayer Bystander;
};

// ---- Hits ----------------------------------------------------------------------------------------

enum class EHandle
{
    Fire,
    Movement,
};
enum class EAim
{
    // The impact on the victim's pawn, traced from the shooter's.
    OnVictim,
    // The impact 30 units in front of the shooter, naming the victim.
    BesideShooter,
};

struct FHitCase
{
    const char* Name;
    std::string_view Weapon;
    EHandle Handle;
    EAim Aim;
    int32_t Reports;
    int32_t HitsPerReport;
    // Seconds of world time between reports (0: all at once).
    float Spacing;
    bool bWallBetween;
    // Hits expected to land; negative: at most the weapon's rate allows.
    int32_t Landed;
};

TEST_F(HostileReportsOverUdp, HitsLandOnlyWhereTheServerSeesThem)
{
    const FHitCase Cases[] = {
        {"a hit from the shooter's place on a visible victim", Rifle, EHandle::Fire, EAim::OnVictim, 1, 1, 0, false, 1},
        {"a shotgun's two pellets", Shotgun, EHandle::Fire, EAim::OnVictim, 1, 2, 0, false, 2},
        {"ten rifle shots at its rate", Rifle, EHandle::Fire, EAim::OnVictim, 10, 1, 0.1f, false, 10},
        {"an impact 30 units from the shooter", Rifle, EHandle::Fire, EAim::BesideShooter, 1, 1, 0, false, 0},
        {"a hit through the victim's wall", Rifle, EHandle::Fire, EAim::OnVictim, 1, 1, 0, true, 0},
        // As many as one unsplit bunch carries.
        {"six hits from one rifle shot", Rifle, EHandle::Fire, EAim::OnVictim, 1, 6, 0, false, 1},
        {"120 reports at once", Rifle, EHandle::Fire, EAim::OnVictim, 120, 1, 0, false, -1},
        {"120 reports with empty hands", "", EHandle::Fire, EAim::OnVictim, 120, 1, 0, false, 0},
        {"a hit under a movement ability", Rifle, EHandle::Movement, EAim::OnVictim, 1, 1, 0, false, 0},
    };
    const FWeaponStats* RifleStats = ZorvWeaponStats::For("WID_Rifle_Light_Wisp");
    const FWeaponStats* ShotgunStats = ZorvWeaponStats::For("WID_Shotgun_Pump_T02");
    ASSERT_NE(RifleStats, nullptr);
    ASSERT_NE(ShotgunStats, nullptr);
    const FVector ShooterAt = Shooter.Pawn->Location;
    const FVector VictimAt = Victim.Pawn->Location;

    for (const FHitCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        ABuildingActor* Wall = nullptr;
        if (Case.bWallBetween)
        {
            // A player's wall standing across the line of fire.
            for (const float Yaw : {0.0f, 90.0f})
                for (const float Y : {0.0f, -256.0f, 256.0f})
                {
                    if (Wall != nullptr) break;
                    ABuildingActor* Piece = PlacePiece(*World, PiecePath("W", 1, "Solid"),
                                                       FVector{Distance / 2.0f, Y, 0.0f}, Yaw);
                    if (!ZorvShotChecks::IsLineClear(*World, ShooterAt, VictimAt))
                        Wall = Piece;
                    else
                        Piece->Destroy();
                }
            ASSERT_NE(Wall, nullptr) << "no placement of a wall blocks the line of fire";
        }
        else
            ASSERT_TRUE(ZorvShotChecks::IsLineClear(*World, ShooterAt, VictimAt));

        // Empty hands report under some granted ability of theirs.
        const int32_t Fire = Hold(Case.Weapon);
        const int32_t Handle = Case.Handle == EHandle::Fire && Fire != -1 ? Fire : MovementAbility();
        ASSERT_NE(Handle, -1);
        for (int Tick = 0; Tick < 5; ++Tick) Step();
        const float Before = VictimHealth();
        const int64_t RefusedBefore = Shooter.Connection->RpcStats.HitsRefused;
        const float WorldBefore = World->TimeSeconds;
        const int64_t Dispatched = Shooter.Connection->RpcStats.Dispatched;
        const FVector Impact =
            Case.Aim == EAim::OnVictim ? VictimAt : FVector{ShooterAt.X + 30.0f, ShooterAt.Y, ShooterAt.Z};
        for (int32_t Sent = 0; Sent < Case.Reports; ++Sent)
        {
            Report(Handle, std::vector<FHit>(size_t(Case.HitsPerReport), FHit{Impact, ShooterAt}));
            if (Case.Spacing > 0.0f)
            {
                const int64_t Handled = Shooter.Connection->RpcStats.Dispatched;
                EXPECT_TRUE(PumpAll([&] { return Shooter.Connection->RpcStats.Dispatched > Handled; }));
                Step(Case.Spacing);
            }
        }
        Settle(Dispatched, Case.Reports);
        const float Elapsed = World->TimeSeconds - WorldBefore;

        const FWeaponStats& Stats = Case.Weapon == Shotgun ? *ShotgunStats : *RifleStats;
        const float PerHit = Stats.DamageAt(Dist(Impact, ShooterAt));
        const float Dealt = Before - VictimHealth();
        const int32_t Landed = int32_t(std::lround(Dealt / PerHit));
        EXPECT_NEAR(Dealt, float(Landed) * PerHit, 0.01f);
        if (Case.Landed >= 0)
            EXPECT_EQ(Landed, Case.Landed);
        else
        {
            // The rate's burst, and what the world time between allowed.
            EXPECT_GE(Landed, 1);
            EXPECT_LE(float(Landed), ZorvShotChecks::ReportBurst + 20.0f * Elapsed + 1.0f);
        }
        const int64_t Refused = Shooter.Connection->RpcStats.HitsRefused - RefusedBefore;
        EXPECT_EQ(Refused, int64_t(Case.Reports) * Case.HitsPerReport - Landed);
        EXPECT_EQ(Victim.Pawn->Location, VictimAt);
        if (Wall != nullptr) Wall->Destroy();
        // Let the weapon's rate recover before the next case.
        for (int Tick = 0; Tick < 20; ++Tick) Step(0.05f);
    }
}

// ---- Moves ---------------------------------------------------------------------------------------

struct FMoveCase
{
    const char* Name;
    // Per move at 60 Hz.
    FVector Step60;
    int32_t Moves;
    uint8_t Mode;
    // The server launches the pawn straight up at this speed first (0: no).
    float Launch;
    bool bLands;
};

TEST_F(HostileReportsOverUdp, MovesLandOnlyWithinWhatThePawnCanCover)
{
    const FMoveCase Cases[] = {
        {"a sprint", FVector{10.0f, 0.0f, 0.0f}, 60, APawn::MoveWalking, 0.0f, true},
        {"a glide", FVector{20.0f, 0.0f, -5.0f}, 60, APawn::MoveParachuting, 0.0f, true},
        {"a climb at a launch pad's speed", FVector{0.0f, 0.0f, 70.0f}, 60, APawn::MoveFalling, 0.0f, false},
        {"one move 50,000 away", FVector{50000.0f, 0.0f, 0.0f}, 1, APawn::MoveWalking, 0.0f, false},
        {"60 moves at 10,000 units/s", FVector{10000.0f / 60.0f, 0.0f, 0.0f}, 60, APawn::MoveWalking, 0.0f, false},
        // Last: the throw raises the bound for as long as the flight lasts.
        {"the same climb after a launch pad's throw", FVector{0.0f, 0.0f, 70.0f}, 60, APawn::MoveFalling, 4500.0f,
         true},
    };
    for (const FMoveCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // Each case starts from a rest on a spot of its own.
        const FVector Start{0.0f, 2000.0f, 200.0f};
        Shooter.Pawn->SetActorLocation(Start);
        for (int Tick = 0; Tick < 120; ++Tick) Step(1.0f / 60.0f);
        if (Case.Launch > 0.0f)
        {
            ZorvProjectileSystem::LaunchByTrap(*World, *Shooter.Pawn, FVector{0.0f, 0.0f, Case.Launch}, false, false,
                                               APawn::MoveFalling);
            Walk(Start, FVector{}, 1, Case.Mode);
            ASSERT_FALSE(Shooter.Pawn->bMovementModeCorrectionPending) << "the launch went out";
        }
        const size_t CorrectionsBefore = CorrectionsSeen().size();
        const int64_t RefusedBefore = Shooter.Connection->RpcStats.MovesRefused;
        const FVector End{Start.X + Case.Step60.X * float(Case.Moves), Start.Y + Case.Step60.Y * float(Case.Moves),
                          Start.Z + Case.Step60.Z * float(Case.Moves)};
        Walk(Start, Case.Step60, Case.Moves, Case.Mode);
        const int64_t Refused = Shooter.Connection->RpcStats.MovesRefused - RefusedBefore;
        if (Case.bLands)
        {
            EXPECT_EQ(Shooter.Pawn->Location, End);
            EXPECT_EQ(Refused, 0);
            continue;
        }
        EXPECT_GT(Refused, 0);
        // Short of the claimed end by far, and told where it is instead.
        EXPECT_LT(Dist(Shooter.Pawn->Location, Start), 0.5f * Dist(End, Start));
        ASSERT_TRUE(PumpAll([&] { return CorrectionsSeen().size() > CorrectionsBefore; }));
        const FVector Corrected = CorrectionsSeen()[CorrectionsBefore];
        EXPECT_LT(Dist(Corrected, Start), 0.5f * Dist(End, Start)) << Corrected.ToString();
    }
}

TEST_F(HostileReportsOverUdp, TimeStampsAClientCannotHaveAreNotAcknowledged)
{
    const FVector At = Shooter.Pawn->Location;
    struct FStampCase
    {
        const char* Name;
        float Stamp;
        bool bAcknowledged;
    };
    const FStampCase Cases[] = {
        {"a stamp within the connection's clock", 0.25f, true},
        {"plus infinity", std::numeric_limits<float>::infinity(), false},
        {"1e38", 1e38f, false},
        {"NaN", std::numeric_limits<float>::quiet_NaN(), false},
    };
    for (const FStampCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        const float NewestBefore = Shooter.Pawn->LastGoodMoveTime2;
        const int64_t RefusedBefore = Shooter.Connection->RpcStats.TimeStampsRefused;
        const int64_t Dispatched = Shooter.Connection->RpcStats.Dispatched;
        Move(Case.Stamp, At, APawn::MoveWalking);
        ASSERT_TRUE(PumpAll([&] { return Shooter.Connection->RpcStats.Dispatched > Dispatched; }));
        if (Case.bAcknowledged)
            EXPECT_EQ(Shooter.Pawn->LastGoodMoveTime2, std::max(NewestBefore, Case.Stamp));
        else
        {
            EXPECT_EQ(Shooter.Pawn->LastGoodMoveTime2, NewestBefore);
            EXPECT_EQ(Shooter.Connection->RpcStats.TimeStampsRefused, RefusedBefore + 1);
        }
        EXPECT_TRUE(std::isfinite(Shooter.Pawn->LastGoodMoveTime2));
    }
}

// ---- Teams ---------------------------------------------------------------------------------------

TEST_F(HostileReportsOverUdp, SidesChangeOnlyInTheWarmUpAndIntoATeamWithRoom)
{
    World->GameMode->GameState->TeamCount = 4;
    const FClassNetCache& Chain = ChainOf(*Shooter.Controller);
    const auto AskForTeam = [&](uint8_t Team) {
        FClientField Field{uint32_t(Chain.GetFromName("ServerSetTeam")->FieldNetIndex), {}, {}};
        Field.Params.Bit(true).U8(Team);
        FClientBits Bits;
        AppendBlock(Bits, {&Field}, uint32_t(Chain.GetMaxIndex()));
        const std::vector<uint8_t> Bytes = Bits.Bytes();
        const int64_t Dispatched = Shooter.Connection->RpcStats.Dispatched;
        Shooter.Client->SendActorBunch(*ChannelOf(*Shooter.Connection, Shooter.Controller), Bytes.data(), Bits.Num(),
                                       true);
        EXPECT_TRUE(PumpAll([&] { return Shooter.Connection->RpcStats.Dispatched > Dispatched; }));
    };
    const uint8_t Empty = 6;
    ASSERT_NE(Shooter.State->TeamIndex, Empty);
    ASSERT_NE(Victim.State->TeamIndex, Empty);
    ASSERT_NE(Bystander.State->TeamIndex, Empty);

    struct FTeamCase
    {
        const char* Name;
        uint8_t Team;
        bool bWarmupEnded;
        bool bChanges;
    };
    const FTeamCase Cases[] = {
        {"into the victim's team of one", Victim.State->TeamIndex, false, false},
        {"into an empty team in the warm-up", Empty, false, true},
        // The shooter's old team, empty once it left it.
        {"into an empty team mid-match", Shooter.State->TeamIndex, true, false},
    };
    for (const FTeamCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        World->GameMode->bWarmupEnded = Case.bWarmupEnded;
        const uint8_t Before = Shooter.State->TeamIndex;
        const int64_t RefusedBefore = Shooter.Connection->RpcStats.TeamChangesRefused;
        AskForTeam(Case.Team);
        EXPECT_EQ(Shooter.State->TeamIndex, Case.bChanges ? Case.Team : Before);
        EXPECT_EQ(Shooter.Connection->RpcStats.TeamChangesRefused, RefusedBefore + (Case.bChanges ? 0 : 1));
    }
}

// ---- The log -------------------------------------------------------------------------------------

TEST_F(HostileReportsOverUdp, ActivationsFromOneClientWriteNoMoreThanItsLines)
{
    const int32_t Fire = Hold(Rifle);
    ASSERT_NE(Fire, -1);
    for (int Tick = 0; Tick < 5; ++Tick) Step();
    const FClassNetCache& Asc = NativeClassNetCache::ZorvAbilitySystemLevel();
    FClientBits AscRef;
    AscRef.ObjectId(World->NetDriver->GuidCache.GetNetGUID(Shooter.State->AbilitySystemComponent).Value);
    FClientField Activate{uint32_t(Asc.GetFromName("ServerTryActivateAbility")->FieldNetIndex), {}, {}};
    Activate.Params.Bit(true).I32(Fire).Bit(true);
    Activate.Params.Bit(true).Bit(true).Bit(false).Bit(false).U16(7);
    constexpr int32_t PerBunch = 50;
    constexpr int32_t Activations = 100000;
    std::vector<const FClientField*> Fields(PerBunch, &Activate);
    FClientBits Bits;
    AppendBlock(Bits, Fields, uint32_t(Asc.GetMaxIndex()), &AscRef);
    const std::vector<uint8_t> Bytes = Bits.Bytes();
    const uint32_t ChIndex = *ChannelOf(*Shooter.Connection, Shooter.State);

    FPeerLog::Reset();
    const int64_t SuppressedBefore = FPeerLog::SuppressedTotal();
    const int64_t Dispatched = Shooter.Connection->RpcStats.Dispatched;
    const auto Started = std::chrono::steady_clock::now();
    size_t Lines = 0;
    {
        FLogCapture Log;
        // Ten bunches at a time, each lot handled before the next goes.
        for (int32_t Sent = 0; Sent < Activations;)
        {
            for (int32_t Bunch = 0; Bunch < 10 && Sent < Activations; ++Bunch, Sent += PerBunch)
                Shooter.Client->SendActorBunch(ChIndex, Bytes.data(), Bits.Num(), true);
            ASSERT_TRUE(PumpAll([&] { return Shooter.Connection->RpcStats.Dispatched >= Dispatched + Sent; }))
                << Shooter.Connection->RpcStats.ToString();
        }
        // The activation lines, received and confirmed.
        Lines = Log.CountOf("ActivateAbility");
    }
    const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Started).count();
    // Each window of the peer log lets one source write its lines, and the
    // suppressed count takes one more line per window.
    const double Windows = std::ceil(Seconds / FPeerLog::WindowSeconds) + 1.0;
    EXPECT_LE(double(Lines), Windows * (FPeerLog::PerSourceLines + 1)) << Lines << " lines in " << Seconds << " s";
    EXPECT_GT(FPeerLog::SuppressedTotal() - SuppressedBefore, Activations / 2);
}

} // namespace
} // namespace vorel::HostileReportsOverUdpTests
