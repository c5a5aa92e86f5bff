#include "TestKit/MatchTestKit.h"

#include "Abilities/DamageSystem.h"
#include "Abilities/ZorvHealthSet.h"
#include "Core/Log.h"
#include "GameModes/ClientCalls.h"
#include "GameModes/GameState.h"
#include "GameModes/Respawn.h"
#include "GameModes/SafeZoneSystem.h"
#include "GameModes/Victory.h"
#include "GameModes/ZorvSafeZoneIndicator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace
{

size_t CountCalls(UWorld& World, const UNetConnection* Connection, std::string_view Rpc)
{
    const auto& Calls = World.GetSubsystem<ZorvClientCalls::FRecord>().Calls;
    return static_cast<size_t>(std::count_if(Calls.begin(), Calls.end(), [&](const ZorvClientCalls::FRecordedCall& Call) {
        return Call.Connection == Connection && Call.Rpc == Rpc;
    }));
}

} // namespace

// Four players through a whole match in accelerated world time: warmup,
// the bus, the storm closing over them, and the one standing in the last
// circle's centre winning.
TEST(MatchFlow, FourPlayersGoFromWarmupThroughTheBusAndTheStormToOneWinner)
{
    FQuietLog Quiet;
    FMatchChannels Channels;
    auto World = MakeMatchTestWorld({{"AIRCRAFT_ENABLED", "1"},
                                 {"AIRCRAFT_YAW", "0"},
                                 {"WARMUP_SECONDS", "10"},
                                 {"SAFEZONE_ENABLED", "1"},
                                 {"SAFEZONE_SEED", "424242"},
                                 {"SAFEZONE_TIME_SCALE", "20"},
                                 {"SAFEZONE_START_DELAY", "0"}});
    World->GetSubsystem<ZorvClientCalls::FRecord>().bRecording = true;
    std::vector<APlayerController*> Players;
    for (uint32_t Index = 0; Index < 4; ++Index) Players.push_back(AddMatchPlayer(*World, Index));
    AGameModeBase& Mode = *World->GameMode;
    AGameState& GameState = *Mode.GameState;
    EXPECT_FLOAT_EQ(Mode.WarmupEndTime, 10.0f) << "the first login starts the countdown";

    std::vector<uint8_t> Phases{GameState.GamePhase};
    float SmallestRadius = 1e30f;
    bool bStormShrank = false;
    bool bWinnerPlaced = false;
    const FVector FinalCentre = ZorvSafeZoneSystem::PlanOf(*World)[9].Centre;
    for (int Tick = 0; Tick < 4 * 300 && GameState.GamePhase != static_cast<uint8_t>(EOrvaneGamePhase::EndGame); ++Tick)
    {
        Channels.OpenAll(*World);
        World->Tick(0.25f);
        if (GameState.GamePhase != Phases.back()) Phases.push_back(GameState.GamePhase);
        if (const AZorvSafeZoneIndicator* Indicator = GameState.SafeZoneIndicator.Get())
        {
            EXPECT_LE(Indicator->Radius, SmallestRadius) << "t=" << World->TimeSeconds;
            bStormShrank |= Indicator->Radius < SmallestRadius && SmallestRadius < 1e30f;
            SmallestRadius = Indicator->Radius;
        }
        // The last player walks to where the storm ends; the others stay
        // where they landed.
        if (!bWinnerPlaced && Mode.BusHandedPawns.contains(Players[3]->Pawn.Get()))
        {
            Players[3]->Pawn->SetActorLocation(FinalCentre);
            bWinnerPlaced = true;
        }
    }

    const std::vector<uint8_t> Expected{2, 3, 4, 5};
    EXPECT_EQ(Phases, Expected);
    EXPECT_TRUE(bStormShrank);
    EXPECT_EQ(Mode.BusBoarded.size(), 4u);
    EXPECT_EQ(Mode.BusHandedPawns.size(), 4u);
    EXPECT_TRUE(Mode.bDropWindowClosed);
    for (size_t Index = 0; Index < 3; ++Index)
    {
        EXPECT_TRUE(Players[Index]->PlayerState->bEliminated) << Index;
        EXPECT_FALSE(Players[Index]->bMarkedAlive) << Index;
        EXPECT_EQ(Players[Index]->PlayerState->DeathInfo.DeathCause, 0) << "the storm eliminated them";
    }
    APlayerState& Winner = *Players[3]->PlayerState;
    EXPECT_FALSE(Winner.bEliminated);
    EXPECT_EQ(Winner.Place, 1);
    EXPECT_EQ(GameState.WinningPlayerState.Get(), &Winner);
    EXPECT_EQ(GameState.WinningTeam, Winner.TeamIndex);

    // The notification goes out on a later tick, once, as two calls.
    Channels.OpenAll(*World);
    World->Tick(0.25f);
    World->Tick(0.25f);
    const UNetConnection* WinnerConnection = ZorvClientCalls::ConnectionOf(*World, Players[3]);
    EXPECT_EQ(CountCalls(*World, WinnerConnection, "ClientNotifyWon"), 1u);
    EXPECT_EQ(CountCalls(*World, WinnerConnection, "ClientNotifyTeamWon"), 1u);
    EXPECT_EQ(CountCalls(*World, ZorvClientCalls::ConnectionOf(*World, Players[0]), "ClientNotifyWon"), 0u);

    World->DisposeAsync().get();
}

TEST(MatchFlow, WithRespawnOnAnEliminatedPlayerComesBackWhereTheyFell)
{
    FQuietLog Quiet;
    FMatchChannels Channels;
    auto World = MakeMatchTestWorld({{"RESPAWN", "1"}});
    World->GetSubsystem<ZorvClientCalls::FRecord>().bRecording = true;
    APlayerController* Fallen = AddMatchPlayer(*World, 0);
    AddMatchPlayer(*World, 1);
    Channels.OpenAll(*World);
    World->Tick(0.1f);
    const FVector Where{1000.0f, 2000.0f, 3000.0f};
    Fallen->Pawn->SetActorLocation(Where);
    const FName OldPawn = Fallen->Pawn->Name;

    ZorvDamageSystem::Kill(Fallen->PlayerState.Get(), EDeathCause::Unspecified, nullptr);
    EXPECT_TRUE(Fallen->PlayerState->bEliminated);
    EXPECT_TRUE(Fallen->bMarkedAlive) << "a player who comes back stays in the match";
    World->Tick(0.1f);
    EXPECT_EQ(CountCalls(*World, ZorvClientCalls::ConnectionOf(*World, Fallen), "ClientOnPawnDied"), 1u)
        << "reported at the first tick";
    World->Tick(0.1f);
    EXPECT_FALSE(Fallen->Pawn.IsValid()) << "the dead pawn goes one linger later";
    EXPECT_TRUE(ZorvRespawn::IsPending(*World, *Fallen));

    const UNetConnection* Connection = ZorvClientCalls::ConnectionOf(*World, Fallen);
    for (int Tick = 0; Tick < 40 && ZorvRespawn::IsPending(*World, *Fallen); ++Tick)
    {
        Channels.OpenAll(*World);
        World->Tick(0.1f);
        if (World->TimeSeconds < 3.1f)
        {
            EXPECT_FALSE(Fallen->Pawn.IsValid()) << "back only after the delay";
        }
    }
    ASSERT_TRUE(Fallen->Pawn.IsValid());
    EXPECT_NE(Fallen->Pawn->Name, OldPawn);
    EXPECT_EQ(Fallen->Pawn->Location, Where);
    EXPECT_FALSE(Fallen->PlayerState->bEliminated);
    EXPECT_FALSE(ZorvRespawn::IsPending(*World, *Fallen));
    EXPECT_EQ(CountCalls(*World, Connection, "ClientOnPawnRevived"), 1u);
    EXPECT_EQ(CountCalls(*World, Connection, "ClientRestart"), 1u);
    EXPECT_EQ(CountCalls(*World, Connection, "ClientOnPawnSpawned"), 1u);
    EXPECT_FALSE(World->GetSubsystem<ZorvVictory::FVictoryState>().bDecided) << "no winner while players come back";
    World->DisposeAsync().get();
}
