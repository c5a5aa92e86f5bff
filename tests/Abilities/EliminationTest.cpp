#include "DamageTestWorld.h"

#include "Abilities/DamageSystem.h"
#include "Abilities/GameplayAbilitySpec.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/AssetRegistry.h"
#include "GameModes/GameState.h"
#include "GameModes/Respawn.h"
#include "World/Pawn.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vorel;
using namespace vorel::test;

namespace
{

using FPendingDeath = ZorvDamageSystem::FPendingDeath;

const std::vector<FPendingDeath>& PendingOf(UWorld& World)
{
    return World.GetSubsystem<ZorvDamageSystem::FDamageState>().PendingDeaths;
}
const std::vector<ZorvDamageSystem::FDeathSpectator>& SpectatorsOf(UWorld& World)
{
    return World.GetSubsystem<ZorvDamageSystem::FDamageState>().Spectators;
}

void GrantDeathAbility(APlayerState& PlayerState, std::string_view Name)
{
    FGameplayAbilitySpec Spec;
    Spec.Handle = 900 + int32_t(PlayerState.PlayerID);
    Spec.Ability = UAssetRegistry::GetOrCreate("/Game/Test/Abilities/" + std::string(Name) + "." + std::string(Name));
    PlayerState.AbilitySystemComponent->ActivatableAbilities.Add(Spec);
}

} // namespace

TEST(Elimination, KillMarksOnceScoresTheKillerAndPlacesThePlayer)
{
    FDamageTestWorld Test({}, 3);
    AGameState& GameState = *Test.World->GameMode->GameState;
    GameState.PlayersLeft = 3;
    Test.Players[1]->Pawn->SetActorLocation(FVector{300.0f, 400.0f, 0.0f});
    Test.Players[0]->Pawn->SetActorLocation(FVector{0.0f, 0.0f, 0.0f});
    ZorvDamageSystem::Kill(&Test.State(0), EDeathCause::Rifle, &Test.State(1));
    ZorvDamageSystem::Kill(&Test.State(0), EDeathCause::Rifle, &Test.State(1));
    EXPECT_TRUE(Test.State(0).bEliminated);
    EXPECT_EQ(Test.Health(0).Health, 0.0f);
    EXPECT_EQ(Test.State(1).KillScore, 1) << "the second Kill does nothing";
    EXPECT_EQ(Test.State(1).TeamKillScore, 1);
    EXPECT_EQ(Test.State(0).Place, 3);
    EXPECT_EQ(GameState.PlayersLeft, 2);
    EXPECT_EQ(Test.State(0).DeathInfo.FinisherOrDowner.Get(), Test.Players[1]->Pawn.Get());
    EXPECT_EQ(Test.State(0).DeathInfo.Distance, 500.0f);
    EXPECT_TRUE(Test.State(0).DeathInfo.bInitialized);
    EXPECT_TRUE(Test.Players[0]->Pawn->bIsDying);
    EXPECT_FALSE(Test.Players[0]->bMarkedAlive);
    ASSERT_EQ(PendingOf(*Test.World).size(), 1u);
    EXPECT_TRUE(std::isnan(PendingOf(*Test.World)[0].ReportedAt));
    EXPECT_FALSE(PendingOf(*Test.World)[0].RespawnAt);

    // With one or none left the place is 1 and the count stays at 0.
    for (const int32_t Left : {1, 0})
    {
        FDamageTestWorld Last({}, 1);
        Last.World->GameMode->GameState->PlayersLeft = Left;
        ZorvDamageSystem::Kill(&Last.State(0), EDeathCause::OutsideSafeZone, nullptr);
        EXPECT_EQ(Last.State(0).Place, 1) << Left;
        EXPECT_EQ(Last.World->GameMode->GameState->PlayersLeft, 0) << Left;
    }
}

TEST(Elimination, ASelfEliminationScoresNothingButNamesTheKiller)
{
    FDamageTestWorld Test({}, 2);
    ZorvDamageSystem::Kill(&Test.State(0), EDeathCause::Unspecified, &Test.State(0));
    EXPECT_EQ(Test.State(0).KillScore, 0);
    ASSERT_EQ(PendingOf(*Test.World).size(), 1u);
    EXPECT_EQ(PendingOf(*Test.World)[0].Killer.Get(), &Test.State(0));
}

TEST(Elimination, TheReportGoesOutOnceThenTheBodyOneLingerLaterAndTheVictimSpectates)
{
    FDamageTestWorld Test({}, 3);
    GrantDeathAbility(Test.State(0), "gA_DefaultPlayer_DEATH_C");
    APawn* Body = Test.Players[0]->Pawn.Get();
    APawn* KillerPawn = Test.Players[1]->Pawn.Get();
    Test.OpenEverywhere(KillerPawn);
    Test.OpenEverywhere(&Test.State(1));
    ZorvDamageSystem::Kill(&Test.State(0), EDeathCause::Rifle, &Test.State(1));
    Test.Tick();
    EXPECT_EQ(Test.Calls(0),
              (std::vector<std::string>{"ClientOnPawnDied/1", "ClientReceiveKillNotification"}))
        << "no-respawn flag set";
    ASSERT_EQ(PendingOf(*Test.World).size(), 1u);
    EXPECT_EQ(PendingOf(*Test.World)[0].ReportedAt, Test.World->TimeSeconds);
    EXPECT_EQ(Test.World->GetSubsystem<ZorvDamageSystem::FDamageState>().NextDeathAbilityKey, 2)
        << "the death ability found by a fragment in any letter case, keys from 1";
    EXPECT_FALSE(Body->bTearOff) << "the body waits one linger";

    Test.ClearCalls();
    Test.Tick();
    EXPECT_TRUE(PendingOf(*Test.World).empty());
    EXPECT_TRUE(Body->bTearOff);
    EXPECT_FALSE(Test.Players[0]->Pawn.IsValid()) << "unpossessed";
    EXPECT_EQ(Test.Calls(0), std::vector<std::string>{"ClientSetViewTarget"}) << "watching the killer";
    ASSERT_EQ(SpectatorsOf(*Test.World).size(), 1u);
    EXPECT_EQ(SpectatorsOf(*Test.World)[0].PreferredTarget.Get(), KillerPawn);

    // Five seconds on, spectating starts on the killer; when the killer dies
    // too the spectator moves to the nearest living pawn at the next check.
    Test.ClearCalls();
    for (int Tick = 0; Tick < 51; ++Tick) Test.Tick();
    EXPECT_EQ(Test.Calls(0), (std::vector<std::string>{"ClientGotoState/322", "ClientSetViewTarget"}));
    EXPECT_EQ(Test.Players[0]->SpectatingTarget.Get(), KillerPawn);
    Test.OpenEverywhere(Test.Players[2]->Pawn.Get());
    ZorvDamageSystem::Kill(&Test.State(1), EDeathCause::Rifle, nullptr);
    Test.ClearCalls();
    for (int Tick = 0; Tick < 21; ++Tick) Test.Tick();
    EXPECT_EQ(Test.Calls(0), std::vector<std::string>{"ClientSetViewTarget"});
    EXPECT_EQ(Test.Players[0]->SpectatingTarget.Get(), Test.Players[2]->Pawn.Get());
}

TEST(Elimination, WithRespawnTheBodyGoesAndTheRespawnIsScheduledWithoutSpectating)
{
    FDamageTestWorld Test({{"RESPAWN", "1"}, {"RESPAWN_DELAY", "2"}}, 2);
    const float Now = Test.World->TimeSeconds;
    ZorvDamageSystem::Kill(&Test.State(0), EDeathCause::Unspecified, nullptr);
    ASSERT_EQ(PendingOf(*Test.World).size(), 1u);
    EXPECT_EQ(PendingOf(*Test.World)[0].RespawnAt, Now + 2.0f);
    EXPECT_TRUE(Test.Players[0]->bMarkedAlive);
    Test.Tick();
    EXPECT_EQ(Test.Calls(0), (std::vector<std::string>{"ClientOnPawnDied", "ClientReceiveKillNotification"}))
        << "no-respawn flag clear";
    EXPECT_FALSE(ZorvRespawn::IsPending(*Test.World, *Test.Players[0])) << "handed over one linger later";
    Test.Tick();
    EXPECT_TRUE(ZorvRespawn::IsPending(*Test.World, *Test.Players[0]));
    EXPECT_EQ(Test.CountCalls(0, "ClientSetViewTarget"), 0u);
    EXPECT_TRUE(SpectatorsOf(*Test.World).empty());
}

TEST(Elimination, TheBodySettingsDecideItsFate)
{
    struct FCase
    {
        std::vector<FSettingPair> Settings;
        bool bPossessed;
        bool bTornOff;
        bool bDestroyed;
        std::vector<std::string> Calls;
    };
    const FCase Cases[] = {
        {{{"DEATH_KEEP_BODY", "1"}}, true, false, false, {}},
        {{{"DEATH_TEAR_OFF", "0"}}, false, false, true, {"ClientSetViewTarget"}},
        {{{"DEATH_GOTO_STATE", "1"}}, false, true, false, {"ClientGotoState/322", "ClientSetViewTarget"}},
        {{{"DEATH_SPECTATE", "0"}}, false, true, false, {"ClientSetViewTarget"}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Settings[0].first);
        FDamageTestWorld Test(Case.Settings, 2);
        Test.OpenEverywhere(Test.Players[1]->Pawn.Get());
        // A destroyed body is freed at the end of the tick: held weakly.
        const TWeakObjectPtr<APawn> Body = Test.Players[0]->Pawn;
        ZorvDamageSystem::Kill(&Test.State(0), EDeathCause::Rifle, nullptr);
        Test.Tick();
        Test.ClearCalls();
        Test.Tick();
        EXPECT_EQ(Test.Players[0]->Pawn.IsValid(), Case.bPossessed);
        EXPECT_EQ(!Body.IsValid(), Case.bDestroyed);
        if (!Case.bDestroyed) { EXPECT_EQ(Body->bTearOff, Case.bTornOff); }
        EXPECT_EQ(Test.Calls(0), Case.Calls);
        EXPECT_EQ(SpectatorsOf(*Test.World).size(), Case.Settings[0].first == "DEATH_TEAR_OFF" || Case.Settings[0].first == "DEATH_GOTO_STATE" ? 1u : 0u);
    }
}

TEST(Elimination, AReportWaitsForTheKillerToBeKnownButNotForEver)
{
    FDamageTestWorld Test({}, 2);
    Test.OpenEverywhere(&Test.State(1));
    ZorvDamageSystem::Kill(&Test.State(0), EDeathCause::Rifle, &Test.State(1));
    for (int Tick = 0; Tick < 20; ++Tick) Test.Tick();
    EXPECT_EQ(Test.CountCalls(0, "ClientOnPawnDied"), 0u) << "the victim's client has no channel for the killer's pawn";
    FLogCapture Log;
    for (int Tick = 0; Tick < 15; ++Tick) Test.Tick();
    EXPECT_EQ(Test.CountCalls(0, "ClientOnPawnDied"), 1u) << "after DEATH_REPORT_KILLER_WAIT it goes out";
    EXPECT_TRUE(Log.Contains("killer left the match before the death was reported - reporting it with no killer"));
    EXPECT_TRUE(Log.Contains("(killer=none)"));

    // A killer whose pawn becomes known in time is named.
    FDamageTestWorld Known({}, 2);
    Known.OpenEverywhere(&Known.State(1));
    ZorvDamageSystem::Kill(&Known.State(0), EDeathCause::Rifle, &Known.State(1));
    Known.Tick();
    EXPECT_EQ(Known.CountCalls(0, "ClientOnPawnDied"), 0u);
    Known.OpenEverywhere(Known.Players[1]->Pawn.Get());
    Known.Tick();
    ASSERT_EQ(Known.CountCalls(0, "ClientOnPawnDied"), 1u);
    EXPECT_EQ(PendingOf(*Known.World)[0].Killer.Get(), &Known.State(1));

    // A killer who leaves meanwhile is reported as none at once.
    FDamageTestWorld Leaving({}, 2);
    ZorvDamageSystem::Kill(&Leaving.State(0), EDeathCause::Rifle, &Leaving.State(1));
    Leaving.Tick();
    Leaving.Players[1]->Pawn->Destroy();
    Leaving.Tick();
    EXPECT_EQ(Leaving.CountCalls(0, "ClientOnPawnDied"), 1u);
}

TEST(Elimination, APlayerWhoDisconnectsBeforeTheReportLosesTheEntryQuietly)
{
    FDamageTestWorld Test({}, 2);
    ZorvDamageSystem::Kill(&Test.State(0), EDeathCause::Rifle, nullptr);
    UNetConnection& Gone = Test.Connection(0);
    Gone.PlayerController = nullptr;
    Test.Tick();
    EXPECT_TRUE(PendingOf(*Test.World).empty());
    for (const ZorvClientCalls::FRecordedCall& Call : Test.World->GetSubsystem<ZorvClientCalls::FRecord>().Calls)
        EXPECT_NE(Call.Connection, &Gone) << Call.Rpc;
}

TEST(Elimination, DeathAbilityKeysCountFromOneAndWrapBeforeTurningNegative)
{
    FDamageTestWorld Test({}, 1);
    GrantDeathAbility(Test.State(0), "GA_DefaultPlayer_Death_C");
    auto& State = Test.World->GetSubsystem<ZorvDamageSystem::FDamageState>();
    EXPECT_EQ(State.NextDeathAbilityKey, 1);
    ZorvDamageSystem::ActivateDeathAbility(*Test.World, *Test.Players[0]);
    EXPECT_EQ(State.NextDeathAbilityKey, 2);
    State.NextDeathAbilityKey = 32767;
    ZorvDamageSystem::ActivateDeathAbility(*Test.World, *Test.Players[0]);
    EXPECT_EQ(State.NextDeathAbilityKey, 1);

    FDamageTestWorld Without({}, 1);
    std::erase_if(Without.State(0).AbilitySystemComponent->ActivatableAbilities.Items, [](const FGameplayAbilitySpec& Spec) {
        return Spec.Ability != nullptr && Spec.Ability->Name.ToString().find("Death") != std::string::npos;
    });
    FLogCapture Log;
    ZorvDamageSystem::ActivateDeathAbility(*Without.World, *Without.Players[0]);
    EXPECT_TRUE(Log.Contains("no GA_DefaultPlayer_Death spec granted"));
    EXPECT_EQ(Without.World->GetSubsystem<ZorvDamageSystem::FDamageState>().NextDeathAbilityKey, 1);
}

TEST(Elimination, SpectatorsWatchOnlyLivingPlayersAndRetryUntilTheTargetHasAChannel)
{
    FDamageTestWorld Test({}, 3);
    EXPECT_EQ(ZorvDamageSystem::NearestLivingPawn(*Test.World, Test.Players[0], std::nullopt),
              Test.Players[1]->Pawn.Get())
        << "without a point the first in connection order";
    Test.Players[2]->Pawn->SetActorLocation(FVector{10, 0, 0});
    Test.Players[1]->Pawn->SetActorLocation(FVector{1000, 0, 0});
    EXPECT_EQ(ZorvDamageSystem::NearestLivingPawn(*Test.World, Test.Players[0], FVector{}), Test.Players[2]->Pawn.Get());
    EXPECT_FALSE(ZorvDamageSystem::IsSpectatable(Test.Players[0]->Pawn.Get(), Test.Players[0])) << "not oneself";
    EXPECT_EQ(ZorvDamageSystem::DistanceBetween(Test.Players[1]->Pawn.Get(), nullptr), 0.0f);

    Test.Players[0]->Pawn->Destroy();
    Test.Tick();
    ZorvDamageSystem::BeginSpectating(*Test.World, *Test.Players[0], Test.World->TimeSeconds);
    for (int Tick = 0; Tick < 3; ++Tick) Test.Tick();
    EXPECT_EQ(Test.CountCalls(0, "ClientSetViewTarget"), 0u) << "no channel for any target yet";
    EXPECT_EQ(SpectatorsOf(*Test.World)[0].NextCheckAt, Test.World->TimeSeconds) << "looks again every tick";
    Test.OpenEverywhere(Test.Players[1]->Pawn.Get());
    Test.Tick();
    EXPECT_EQ(Test.Calls(0), (std::vector<std::string>{"ClientGotoState/322", "ClientSetViewTarget"}));
}
