#include "TestKit/MatchTestKit.h"

#include "Abilities/DamageSystem.h"
#include "GameModes/ClientCalls.h"
#include "GameModes/GameState.h"
#include "GameModes/Respawn.h"

#include <gtest/gtest.h>

using namespace vorel;
using namespace vorel::test;

TEST(Respawn, AllowedAndDelayFollowTheirSettings)
{
    FQuietLog Quiet;
    struct FCase
    {
        std::initializer_list<FSettingPair> Settings;
        bool bAllowed;
        float Delay;
    };
    const FCase Cases[] = {
        {{}, false, 3.0f},
        {{{"RESPAWN", "1"}}, true, 3.0f},
        {{{"RESPAWN", "yes"}}, false, 3.0f},
        {{{"RESPAWN", "1"}, {"RESPAWN_DELAY", "-5"}}, true, 0.0f},
        {{{"RESPAWN_DELAY", "7.5"}}, false, 7.5f},
        {{{"RESPAWN_DELAY", "soon"}}, false, 3.0f},
        // A creative world comes back unless told otherwise.
        {{{"ADDITIONAL_LEVELS", "/Game/Playgrounds/Maps/Test/Islands/pg_island_groupmaster"}}, true, 3.0f},
        {{{"ADDITIONAL_LEVELS", "/Game/Playgrounds/Maps/Test/Islands/PG_Island_GroupMaster"}, {"RESPAWN", "0"}}, false, 3.0f},
    };
    for (const FCase& Case : Cases)
    {
        auto World = test::MakeWorldForTest(Case.Settings);
        EXPECT_EQ(ZorvRespawn::Allowed(*World), Case.bAllowed);
        EXPECT_EQ(ZorvRespawn::Delay(*World, FVector{}), Case.Delay);
    }
}

TEST(Respawn, ASecondScheduleIsIgnoredAndTheOldPawnMustGoFirst)
{
    FQuietLog Quiet;
    FMatchChannels Channels;
    auto World = MakeMatchTestWorld({{"RESPAWN", "1"}});
    APlayerController* Player = AddMatchPlayer(*World, 0);
    ZorvRespawn::Schedule(*World, *Player, FVector{1.0f, 2.0f, 3.0f}, 0.5f);
    ZorvRespawn::Schedule(*World, *Player, FVector{9.0f, 9.0f, 9.0f}, 0.1f);
    auto& State = World->GetSubsystem<ZorvRespawn::FRespawnState>();
    ASSERT_EQ(State.Pending.size(), 1u);
    EXPECT_EQ(State.Pending[0].At, 0.5f);
    const FName Warmup = Player->Pawn->Name;
    for (int Tick = 0; Tick < 10; ++Tick) World->Tick(0.1f);
    EXPECT_EQ(Player->Pawn->Name, Warmup) << "still the old pawn: the respawn waits";
    EXPECT_TRUE(ZorvRespawn::IsPending(*World, *Player));
    Player->Pawn->Destroy();
    World->Tick(0.1f);
    ASSERT_TRUE(Player->Pawn.IsValid());
    EXPECT_EQ(Player->Pawn->Location, (FVector{1.0f, 2.0f, 3.0f}));
    EXPECT_TRUE(ZorvRespawn::IsPending(*World, *Player)) << "handed over only once the client has the channels";
    Channels.OpenAll(*World);
    World->Tick(0.1f);
    EXPECT_FALSE(ZorvRespawn::IsPending(*World, *Player));
    World->DisposeAsync().get();
}

TEST(Respawn, TheTestKillEliminatesEveryLivingPlayerAtItsInterval)
{
    FQuietLog Quiet;
    auto World = MakeMatchTestWorld({{"RESPAWN_TEST_KILL", "30"}});
    APlayerController* First = AddMatchPlayer(*World, 0);
    APlayerController* Second = AddMatchPlayer(*World, 1);
    World->Tick(1.0f);
    EXPECT_TRUE(First->PlayerState->bEliminated) << "the first pass is at once";
    EXPECT_TRUE(Second->PlayerState->bEliminated);
    EXPECT_EQ(First->PlayerState->DeathInfo.DeathCause, 48);
    EXPECT_FALSE(First->bMarkedAlive) << "without RESPAWN nobody comes back";
    EXPECT_EQ(World->GetSubsystem<ZorvRespawn::FRespawnState>().NextTestKillTime, 31.0f);
    World->DisposeAsync().get();
}

TEST(Respawn, APlayerWaitingToComeBackLeavesAsAlive)
{
    FLogCapture Capture;
    FMatchChannels Channels;
    auto World = MakeMatchTestWorld({{"RESPAWN", "1"}});
    APlayerController* Waiting = AddMatchPlayer(*World, 0);
    AddMatchPlayer(*World, 1);
    Channels.OpenAll(*World);
    ZorvDamageSystem::Kill(Waiting->PlayerState.Get(), EDeathCause::Unspecified, nullptr);
    // Reported at the first tick, handed to the respawn one linger later.
    World->Tick(0.1f);
    World->Tick(0.1f);
    ASSERT_TRUE(ZorvRespawn::IsPending(*World, *Waiting));
    Waiting->bMarkedAlive = false; // only the queued respawn keeps them in the match
    World->GameMode->Logout(*Waiting, ZorvClientCalls::ConnectionOf(*World, Waiting));
    EXPECT_NE(Capture.Text().find("left the match (alive)"), std::string::npos);
    EXPECT_EQ(World->GameMode->GameState->PlayersLeft, 1);
    Channels.Clear(*World);
    World->DisposeAsync().get();
}
