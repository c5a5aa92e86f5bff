#include "TestKit/MatchTestKit.h"

#include "Abilities/DamageSystem.h"
#include "Core/AssetRegistry.h"
#include "Core/ClassArray.h"
#include "Game/Items/ZorvWeapon.h"
#include "GameModes/ClientCalls.h"
#include "GameModes/GameState.h"
#include "GameModes/Victory.h"

#include <gtest/gtest.h>

using namespace vorel;
using namespace vorel::test;

namespace
{

std::unique_ptr<UWorld> MakeVictoryWorld(std::initializer_list<FSettingPair> Extra, int Players,
                                          std::vector<APlayerController*>& Out)
{
    auto World = MakeMatchTestWorld(Extra);
    for (int Index = 0; Index < Players; ++Index) Out.push_back(AddMatchPlayer(*World, static_cast<uint32_t>(Index)));
    World->GetSubsystem<ZorvClientCalls::FRecord>().bRecording = true;
    return World;
}

void SetPhase(UWorld& World, EOrvaneGamePhase Phase)
{
    World.GameMode->GameState->GamePhase = static_cast<uint8_t>(Phase);
}

} // namespace

TEST(Victory, TheLastEliminationDecidesTheWinnerWithTheFinishingWeapon)
{
    FLogCapture Capture;
    FMatchChannels Channels;
    std::vector<APlayerController*> Players;
    auto World = MakeVictoryWorld({}, 2, Players);
    SetPhase(*World, EOrvaneGamePhase::SafeZones);
    APawn& WinnerPawn = *Players[0]->Pawn;
    auto* Weapon = World->SpawnActor<AZorvWeapon>(GUClassArray::StaticClass<AZorvWeapon>());
    Weapon->WeaponData = UAssetRegistry::GetOrCreate("/Game/Orvane/Items/Weapons/WID_Pistol_Vorel.WID_Pistol_Vorel");
    WinnerPawn.CurrentWeapon = Weapon;

    ZorvDamageSystem::Kill(Players[1]->PlayerState.Get(), EDeathCause::FallDamage, Players[0]->PlayerState.Get());
    const auto& State = World->GetSubsystem<ZorvVictory::FVictoryState>();
    ASSERT_TRUE(State.bDecided);
    EXPECT_EQ(State.WinnerController.Get(), Players[0]);
    EXPECT_EQ(State.LastCause, 1);
    AGameState& GameState = *World->GameMode->GameState;
    EXPECT_EQ(GameState.GamePhase, static_cast<uint8_t>(EOrvaneGamePhase::EndGame));
    EXPECT_EQ(Players[0]->PlayerState->Place, 1);
    EXPECT_EQ(GameState.WinningScore, 1);
    EXPECT_NE(Capture.Text().find("elimination(s)), last elimination with WID_Pistol_Vorel"), std::string::npos);

    // The client has no channel for its controller yet: nothing is sent,
    // and it is retried.
    UNetConnection& WinnerConnection = *ZorvClientCalls::ConnectionOf(*World, Players[0]);
    WinnerConnection.ActorChannels.erase(TWeakObjectPtr<UObject>(Players[0]));
    World->Tick(0.1f);
    EXPECT_FALSE(State.bNotified);
    Channels.OpenAll(*World);
    World->Tick(0.1f);
    EXPECT_TRUE(State.bNotified);
    const auto& Calls = World->GetSubsystem<ZorvClientCalls::FRecord>().Calls;
    ASSERT_EQ(Calls.size(), 2u);
    EXPECT_EQ(Calls[0].Rpc, "ClientNotifyWon");
    EXPECT_EQ(Calls[1].Rpc, "ClientNotifyTeamWon");
    EXPECT_EQ(Calls[0].Argument.Get(), &WinnerPawn);
    EXPECT_EQ(Calls[0].Number, 1);

    // A later drop-out changes nothing.
    ZorvDamageSystem::Kill(Players[0]->PlayerState.Get(), EDeathCause::Unspecified, nullptr);
    EXPECT_EQ(State.WinnerController.Get(), Players[0]);
    World->DisposeAsync().get();
}

TEST(Victory, NoWinnerBeforeTheBusWhileRespawningOrWithTheSwitchOff)
{
    FQuietLog Quiet;
    struct FCase
    {
        std::initializer_list<FSettingPair> Settings;
        EOrvaneGamePhase Phase;
        bool bDecided;
    };
    const FCase Cases[] = {
        {{}, EOrvaneGamePhase::Warmup, false},
        {{}, EOrvaneGamePhase::Aircraft, true},
        {{{"RESPAWN", "1"}}, EOrvaneGamePhase::SafeZones, false},
        {{{"VICTORY", "0"}}, EOrvaneGamePhase::SafeZones, false},
    };
    for (const FCase& Case : Cases)
    {
        std::vector<APlayerController*> Players;
        auto World = MakeVictoryWorld(Case.Settings, 2, Players);
        SetPhase(*World, Case.Phase);
        ZorvDamageSystem::Kill(Players[1]->PlayerState.Get(), EDeathCause::Unspecified, nullptr);
        EXPECT_EQ(World->GetSubsystem<ZorvVictory::FVictoryState>().bDecided, Case.bDecided)
            << static_cast<int>(Case.Phase);
        World->DisposeAsync().get();
    }
}

TEST(Victory, TheSecondToLastLeavingHandsTheSurvivorTheWinWithoutAnElimination)
{
    FLogCapture Capture;
    std::vector<APlayerController*> Players;
    auto World = MakeVictoryWorld({}, 2, Players);
    SetPhase(*World, EOrvaneGamePhase::SafeZones);
    UNetConnection* Leaver = ZorvClientCalls::ConnectionOf(*World, Players[1]);
    World->GameMode->Logout(*Players[1], Leaver);
    const auto& State = World->GetSubsystem<ZorvVictory::FVictoryState>();
    ASSERT_TRUE(State.bDecided);
    EXPECT_EQ(State.WinnerController.Get(), Players[0]);
    EXPECT_EQ(State.LastCause, 0);
    const std::string Text = Capture.Text();
    EXPECT_NE(Text.find("ZorvVictory: VICTORY ROYALE - Flow0"), std::string::npos);
    EXPECT_EQ(Text.find("last elimination"), std::string::npos);
    World->DisposeAsync().get();
}

TEST(Victory, ASoloMatchEndsAfterItsCountdownOnlyWithTheSoloSwitch)
{
    FQuietLog Quiet;
    for (const bool bSolo : {true, false})
    {
        std::vector<APlayerController*> Players;
        auto World = bSolo ? MakeVictoryWorld({{"VICTORY_SOLO", "1"}}, 1, Players) : MakeVictoryWorld({}, 1, Players);
        World->Tick(1.0f);
        SetPhase(*World, EOrvaneGamePhase::SafeZones);
        for (int Tick = 0; Tick < 19; ++Tick) World->Tick(1.0f);
        EXPECT_FALSE(World->GetSubsystem<ZorvVictory::FVictoryState>().bDecided) << "19 s in";
        World->Tick(1.0f);
        World->Tick(1.0f);
        EXPECT_EQ(World->GetSubsystem<ZorvVictory::FVictoryState>().bDecided, bSolo);
        World->DisposeAsync().get();
    }
}
