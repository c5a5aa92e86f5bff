// Two scripted clients joined over loopback UDP in the safe-zone phase; the
// storm eliminates the one standing outside. Its client decodes the zeroed
// health, the health-change cue, ClientOnPawnDied and the kill notification;
// one linger later both clients see the body torn off, and the victim is
// handed to the respawn or to spectating.

#include "TestKit/JoinedBunches.h"
#include "TestKit/UdpJoinTestKit.h"
#include "AbilitySystemBlockReader.h"
#include "WatchedActors.h"

#include "Abilities/DamageSystem.h"
#include "Abilities/ZorvHealthSet.h"
#include "GameModes/GameModeBase.h"
#include "GameModes/GameState.h"
#include "GameModes/Respawn.h"
#include "GameModes/SafeZoneSystem.h"
#include "Net/Channels/Bunch.h"
#include "Net/NetGuidCache.h"
#include "Replication/NativeRepLayouts.h"
#include "World/Pawn.h"
#include "World/PlayerState.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

using namespace vorel;
using namespace vorel::test;

namespace
{

struct FStormPlayer
{
    std::unique_ptr<FScriptedClient> Client;
    UNetConnection* Connection = nullptr;
    APlayerController* Controller = nullptr;
};

class EliminationOverUdp : public FUdpJoinTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        if (GetParam())
            Listen({{"NET_CONNECTION_TIMEOUT", "5"}, {"SAFEZONE_ENABLED", "1"}, {"SAFEZONE_SEED", "20261217"},
                    {"SAFEZONE_START_RADIUS", "1000"}, {"PLAYER_HEALTH", "1"}, {"RESPAWN", "1"}});
        else
            Listen({{"NET_CONNECTION_TIMEOUT", "5"}, {"SAFEZONE_ENABLED", "1"}, {"SAFEZONE_SEED", "20261217"},
                    {"SAFEZONE_START_RADIUS", "1000"}, {"PLAYER_HEALTH", "1"}});
    }

    void Join(FStormPlayer& Player, const char* Name)
    {
        Player.Client = std::make_unique<FScriptedClient>(World->NetDriver->GetLocalAddr());
        Player.Connection = JoinOverUdp(*Player.Client, std::string("Foo?Name=") + Name, Name);
        ASSERT_NE(Player.Connection, nullptr);
        Player.Controller = Player.Connection->PlayerController.Get();
        Player.Controller->bClientPawnLoaded = true;
    }

    template <typename FDone>
    bool PumpBoth(FDone&& Done)
    {
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!Done())
        {
            World->Tick(0.05f);
            for (FStormPlayer* Player : {&Victim, &Survivor})
            {
                Player->Client->Poll();
                Player->Client->SendKeepAlive();
            }
            if (std::chrono::steady_clock::now() > Deadline) return false;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return true;
    }

    FStormPlayer Victim;
    FStormPlayer Survivor;
};

TEST_P(EliminationOverUdp, TheStormEliminatesAndTheClientsSeeTheReportAndTheBody)
{
    const bool bRespawn = GetParam();
    Join(Victim, "Outside");
    Join(Survivor, "Inside");
    APawn* VictimPawn = Victim.Controller->Pawn.Get();
    APawn* SurvivorPawn = Survivor.Controller->Pawn.Get();
    APlayerState* VictimState = Victim.Controller->PlayerState.Get();
    ASSERT_NE(VictimPawn, nullptr);
    ASSERT_NE(SurvivorPawn, nullptr);
    const FVector Centre = ZorvSafeZoneSystem::DefaultCentre;
    VictimPawn->SetActorLocation(FVector{Centre.X + 3000.0f, Centre.Y, Centre.Z});
    SurvivorPawn->SetActorLocation(FVector{Centre.X + 100.0f, Centre.Y, Centre.Z});
    ASSERT_TRUE(PumpBoth([&] {
        return ChannelOf(*Victim.Connection, Victim.Controller) &&
               ChannelOf(*Victim.Connection, VictimPawn) && ChannelOf(*Victim.Connection, VictimState) &&
               ChannelOf(*Survivor.Connection, VictimPawn);
    })) << "the channels the elimination is told through";
    const uint32_t VictimPawnOnVictim = *ChannelOf(*Victim.Connection, VictimPawn);
    const uint32_t VictimPawnOnSurvivor = *ChannelOf(*Survivor.Connection, VictimPawn);

    World->GameMode->GameState->GamePhase = uint8_t(EOrvaneGamePhase::SafeZones);
    ASSERT_TRUE(PumpBoth([&] { return VictimState->bEliminated; })) << "the storm's first pass";
    EXPECT_EQ(VictimState->DeathInfo.DeathCause, uint8_t(EDeathCause::OutsideSafeZone));
    const auto& Pending = World->GetSubsystem<ZorvDamageSystem::FDamageState>().PendingDeaths;
    ASSERT_TRUE(PumpBoth([&] {
        return Pending.empty() && SawChannelClose(*Victim.Client, VictimPawnOnVictim, EChannelCloseReason::TearOff) &&
               SawChannelClose(*Survivor.Client, VictimPawnOnSurvivor, EChannelCloseReason::TearOff);
    })) << "reported, then the body torn off for both clients";

    const std::vector<FRpcFrame> OnPawn = RpcFramesOn(*Victim.Client, *Victim.Connection, *VictimPawn);
    const std::vector<FRpcFrame> OnController = RpcFramesOn(*Victim.Client, *Victim.Connection, *Victim.Controller);
    EXPECT_EQ(CountRpcs(OnPawn, RpcFieldIndex(*VictimPawn, "NetMulticast_InvokeGameplayCueExecuted_FromSpec")),
              1u)
        << "the health-change cue, and no batched cue for the storm";
    EXPECT_EQ(CountRpcs(OnPawn, RpcFieldIndex(*VictimPawn, "NetMulticast_Orvane_BatchedDamageCues")), 0u);
    EXPECT_EQ(CountRpcs(OnController, RpcFieldIndex(*Victim.Controller, "ClientOnPawnDied")), 1u);
    EXPECT_EQ(CountRpcs(OnController, RpcFieldIndex(*Victim.Controller, "ClientReceiveKillNotification")),
              1u);
    for (const FRpcFrame& Frame : OnController)
        if (int32_t(Frame.FieldIndex) == RpcFieldIndex(*Victim.Controller, "ClientOnPawnDied"))
        {
            FRpcFrame Copy = Frame;
            FBitReader Reader = Copy.ParameterReader();
            EXPECT_TRUE(Reader.ReadBit());
            const float RespawnAt = ReadRpcFloat(Reader);
            if (bRespawn)
                EXPECT_GT(RespawnAt, 0.0f) << "the world time of the respawn";
            else
                EXPECT_EQ(RespawnAt, 0.0f);
        }

    // The zeroed health as the client decodes the health set's block.
    const FNetworkGUID SetGuid = World->NetDriver->GuidCache.GetNetGUID(VictimState->HealthSet);
    const FRepLayout* SetLayout = NativeRepLayouts::Find("HealthSet");
    ASSERT_NE(SetLayout, nullptr);
    std::optional<float> LastHealth;
    bool bOpening = true;
    for (const FJoinedChannelBunch& Bunch :
         JoinedBunchesOn(*ChannelOf(*Victim.Connection, VictimState), Victim.Client->ChannelBunches))
    {
        if (std::exchange(bOpening, false)) continue;
        const FAbilityBlockRead Read = ReadAbilityBlock(Bunch.Bytes, Bunch.NumBits, *SetLayout, SetGuid);
        if (Read.bIsActor || Read.Guid != SetGuid || !Read.bHasRepLayout) continue;
        if (const RepTest::FDecodedCommand* Health = FindDecodedCommand(Read, "Health.CurrentValue"))
            LastHealth = Health->Value.Float;
    }
    ASSERT_TRUE(LastHealth) << "the health set's change reached the victim's client";
    EXPECT_EQ(*LastHealth, 0.0f);

    if (bRespawn)
        EXPECT_TRUE(ZorvRespawn::IsPending(*World, *Victim.Controller) || Victim.Controller->Pawn.IsValid());
    else
    {
        const auto& Spectators = World->GetSubsystem<ZorvDamageSystem::FDamageState>().Spectators;
        ASSERT_EQ(Spectators.size(), 1u);
        EXPECT_EQ(Spectators[0].PreferredTarget.Get(), SurvivorPawn);
    }
    Victim.Client->SendLeave();
    Survivor.Client->SendLeave();
}

INSTANTIATE_TEST_SUITE_P(RespawnOrSpectate, EliminationOverUdp, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& Info) { return Info.param ? "Respawn" : "Spectate"; });

} // namespace
