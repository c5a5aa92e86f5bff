// Server-side emotes on a match world: refusals that leave a running emote
// alone (the pawn's state, a toy, paths the server will not take), a dance
// played twice, moving emotes, emoji cues with their delay and interruption,
// sprays, the folder rule and ported montages, the prediction keys with
// their wrap, ability ends, and the mech's dance; each player's budget of
// paths no table knows and the process's pool that bounds them all.

#include "TestKit/MatchTestKit.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/AssetRegistry.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Core/ObjectGlobals.h"
#include "Game/Cosmetics/EmoteState.h"
#include "Game/Cosmetics/EmoteSystem.h"
#include "Game/Cosmetics/SpraySystem.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "GameModes/ClientCalls.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace EmoteSystemTests
{

using E = ZorvEmoteSystem;

constexpr const char* Hop = "/Game/Orvane/Items/Cosmetics/Dances/EID_Hop.EID_Hop";
constexpr const char* Mover = "/Game/Orvane/Items/Cosmetics/Dances/EID_Bow2.EID_Bow2";
constexpr const char* Emoji = "/Game/Orvane/Items/Cosmetics/Emoji/Emoji_Angry.Emoji_Angry";
constexpr const char* OtherEmoji = "/Game/Orvane/Items/Cosmetics/Emoji/Emoji_Angry4.Emoji_Angry4";
constexpr const char* Spray = "/Game/Orvane/Items/Cosmetics/Sprays/SPID_Badge.SPID_Badge";
constexpr const char* Partner = "/Game/Orvane/Items/Cosmetics/Dances/EID_Salute.EID_Salute";
constexpr const char* Unlisted = "/Game/Orvane/Items/Cosmetics/Dances/EID_Zorbit.EID_Zorbit";

class EmoteSystem : public ::testing::Test
{
protected:
    void Start(const std::vector<FSettingPair>& Settings = {})
    {
        World = MakeMatchTestWorld(Settings);
        Controller = AddMatchPlayer(*World, 0);
        Pawn = AGameModeBase::SpawnAndPossessPawn(*World, *Controller, FVector{900000, 0, 0});
        ASSERT_NE(Pawn, nullptr);
        Abilities = Controller->PlayerState->AbilitySystemComponent;
        ASSERT_NE(Abilities, nullptr);
    }
    void SetUp() override { Start(); }
    void TearDown() override
    {
        if (World) World->DisposeAsync().get();
    }
    E::FEmoteState& State() { return World->GetSubsystem<E::FEmoteState>(); }
    bool Granted(int32_t Handle) const { return Abilities->FindSpec(Handle) != nullptr; }

    std::unique_ptr<UWorld> World;
    APlayerController* Controller = nullptr;
    APawn* Pawn = nullptr;
    UZorvAbilitySystemComponent* Abilities = nullptr;
};

TEST_F(EmoteSystem, ADanceGrantsItsAbilityConfirmsAKeyAndSetsTheMontage)
{
    FLogCapture Log;
    E::PlayEmoteItem(*Controller, Hop);
    const int32_t Handle = Pawn->EmoteSpecHandle;
    ASSERT_NE(Handle, 0);
    ASSERT_TRUE(Granted(Handle));
    EXPECT_EQ(Abilities->FindSpec(Handle)->Ability, UAssetRegistry::GetOrCreate(E::GenericEmoteAbility));
    EXPECT_EQ(Abilities->FindSpec(Handle)->SourceObject.Get(), UAssetRegistry::GetOrCreate(Hop));
    EXPECT_EQ(Pawn->LastReplicatedEmoteExecuted, UAssetRegistry::GetOrCreate(Hop));
    EXPECT_TRUE(Pawn->bWeaponHolstered);
    EXPECT_EQ(Pawn->RepAnimMontageInfo.AnimMontage->Name.ToString(), "Hop_Montage");
    EXPECT_FALSE(Pawn->RepAnimMontageInfo.IsStopped);
    EXPECT_TRUE(Pawn->RepAnimMontageInfo.SkipPositionCorrection);
    EXPECT_EQ(Pawn->RepAnimMontageInfo.BlendTime, 0.25f);
    EXPECT_TRUE(Pawn->RepAnimMontageInfo.ForcePlayBit);
    EXPECT_TRUE(Log.Contains("ZorvEmoteSystem: onlookers get montage Hop_Montage (ForcePlayBit now True)"));
    EXPECT_TRUE(Log.Contains("ZorvEmoteSystem.PlayEmoteItem: " + Controller->PlayerState->Name.ToString() + " plays '" +
                             Hop + "' via Default__GAB_Emote_Generic_C as spec handle " + std::to_string(Handle) +
                             " (server prediction key 1)"));

    // The same dance again: the emptied emote goes out on its own, the old
    // spec goes, a new one comes, and the bit flips again.
    FLogCapture Again;
    E::PlayEmoteItem(*Controller, Hop);
    EXPECT_FALSE(Granted(Handle));
    EXPECT_NE(Pawn->EmoteSpecHandle, Handle);
    EXPECT_TRUE(Granted(Pawn->EmoteSpecHandle));
    EXPECT_FALSE(Pawn->RepAnimMontageInfo.ForcePlayBit);
    EXPECT_TRUE(Again.Contains("ZorvEmoteSystem.StopEmote: emote spec handle " + std::to_string(Handle) +
                               " cleared (a new emote started)"));
    EXPECT_TRUE(Again.Contains("ZorvEmoteSystem: the same emote again - pushed handle 70's null on its own"));
    EXPECT_TRUE(Again.Contains("(server prediction key 2)"));
}

TEST_F(EmoteSystem, RefusalsLogAndLeaveARunningEmoteAlone)
{
    E::PlayEmoteItem(*Controller, Hop);
    const int32_t Running = Pawn->EmoteSpecHandle;
    struct FCase
    {
        const char* What;
        std::string Path;
        std::string Line;
    };
    const FCase Cases[] = {
        {"a toy by the folder rule", "/Game/Orvane/Items/Cosmetics/Toys/TOY_Nowhere.TOY_Nowhere",
         "' is a toy - its ability is ToySpawnAbility inside the asset, which this server cannot read. Ignoring."},
        {"an empty path", "", "refused the emote path"},
        {"no dot", "EID_Hop", "it names no object"},
        {"nothing after the dot", "/Game/Dances/EID_Hop.", "it names no object"},
        {"white space", "/Game/Dances/EID Hop.EID Hop", "white space or a control character"},
        {"a control character", std::string("/Game/Dances/EID_Hop.EID\x01Hop"), "white space or a control character"},
        {"too long", "/Game/" + std::string(300, 'a') + ".EID_Hop", "it is over 256 characters"},
    };
    for (const FCase& Case : Cases)
    {
        FLogCapture Log;
        E::PlayEmoteItem(*Controller, Case.Path);
        EXPECT_TRUE(Log.Contains(Case.Line)) << Case.What << "\n" << Log.Text();
        EXPECT_EQ(Pawn->EmoteSpecHandle, Running) << Case.What;
        EXPECT_TRUE(Granted(Running)) << Case.What;
        EXPECT_EQ(Pawn->LastReplicatedEmoteExecuted, UAssetRegistry::GetOrCreate(Hop)) << Case.What;
    }
    EXPECT_EQ(State().NextPredictionKey, 2) << "no refusal takes a key";

    FLogCapture Log;
    Pawn->bIsDying = true;
    E::PlayEmoteItem(*Controller, Mover);
    EXPECT_TRUE(Log.Contains("ZorvEmoteSystem.PlayEmoteItem: the pawn is dead, ignoring"));
    Pawn->bIsDying = false;
    Controller->PlayerState->AbilitySystemComponent = nullptr;
    E::PlayEmoteItem(*Controller, Mover);
    Controller->PlayerState->AbilitySystemComponent = Abilities;
    EXPECT_TRUE(Log.Contains("ZorvEmoteSystem.PlayEmoteItem: the player has no AbilitySystemComponent, ignoring"));
    EXPECT_EQ(Pawn->EmoteSpecHandle, Running);
    APlayerController* Bodiless = AddMatchPlayer(*World, 1);
    Bodiless->Pawn = nullptr;
    E::PlayEmoteItem(*Bodiless, Hop);
    EXPECT_TRUE(Log.Contains("ZorvEmoteSystem.PlayEmoteItem: no pawn to emote on, ignoring"));
}

TEST_F(EmoteSystem, MovingEmotesAndCustomAbilitiesComeFromTheTable)
{
    FLogCapture Log;
    E::PlayEmoteItem(*Controller, Mover);
    EXPECT_TRUE(Pawn->bMovingEmote && Pawn->bMovingEmoteForwardOnly);
    EXPECT_EQ(Pawn->EmoteWalkSpeed, 500.0f);
    EXPECT_TRUE(Log.Contains("ZorvEmoteSystem: 'Bow2' is a MOVING emote (forwardOnly=True, speed=500) - handles 52/53/71 "
                             "go out with it."));
    E::PlayEmoteItem(*Controller, Partner);
    EXPECT_FALSE(Pawn->bMovingEmote || Pawn->bMovingEmoteForwardOnly);
    EXPECT_EQ(Pawn->EmoteWalkSpeed, 0.0f) << "a speed on a dance that does not move still reads NaN as 0 only";
    EXPECT_EQ(Abilities->FindSpec(Pawn->EmoteSpecHandle)->Ability->Name.ToString(), "Default__GA_Emote_Partner_C");
    EXPECT_EQ(E::AbilityPathFor(Partner), "/Game/Orvane/Abilities/Emotes/GA_Emote_Partner.Default__GA_Emote_Partner_C");
}

TEST_F(EmoteSystem, TheFolderRuleAndPortedMontagesServeEmotesNoTableLists)
{
    struct FCase
    {
        const char* Path;
        std::optional<std::string> Ability;
        std::optional<std::string> Montage;
    };
    const FCase Cases[] = {
        {Unlisted, std::string(E::GenericEmoteAbility),
         "/Game/Animation/Game/MainPlayer/Emotes/Zorbit/Emote_Zorbit_m.Emote_Zorbit_m"},
        {"/Game/x/dances/eid_Zorbit2.eid_Zorbit2", std::string(E::GenericEmoteAbility),
         "/Game/Animation/Game/MainPlayer/Emotes/Zorbit2/Emote_Zorbit2_m.Emote_Zorbit2_m"},
        {"/Game/x/Dances/EID_.EID_", std::string(E::GenericEmoteAbility), std::nullopt},
        {"/Game/x/Dances/Twirl.Twirl", std::string(E::GenericEmoteAbility),
         "/Game/Animation/Game/MainPlayer/Emotes/Twirl/Emote_Twirl_m.Emote_Twirl_m"},
        {"/Game/x/Other/EID_Zorbit.EID_Zorbit", std::string(E::GenericEmoteAbility), std::nullopt},
        {"/Game/x/SPRAYS/SPID_None.SPID_None", std::string(E::SprayAbility), std::nullopt},
        {"/Game/x/Toys/TOY_None.TOY_None", std::nullopt, std::nullopt},
        // A listed dance has its own montage, never a ported one.
        {"/Game/x/Dances/EID_Hop.EID_Hop", std::string(E::GenericEmoteAbility), std::nullopt},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(E::AbilityPathFor(Case.Path), Case.Ability) << Case.Path;
        EXPECT_EQ(E::PortedMontagePath(Case.Path, E::EmoteIdOf(Case.Path)), Case.Montage) << Case.Path;
    }
    FLogCapture Log;
    E::PlayEmoteItem(*Controller, Unlisted);
    EXPECT_TRUE(Log.Contains("ZorvEmoteSystem: 'EID_Zorbit' is not in ZorvEmoteAssets.Generated - falling back to the "
                             "folder rule."));
    EXPECT_EQ(Pawn->RepAnimMontageInfo.AnimMontage->Name.ToString(), "Emote_Zorbit_m");
    EXPECT_FALSE(Pawn->bMovingEmote);
}

TEST_F(EmoteSystem, AnEmojiCueFollowsItsDelayUnlessTheEmoteIsInterrupted)
{
    struct FCase
    {
        const char* What;
        std::vector<FSettingPair> Settings;
        float Delay;
    };
    const FCase Cases[] = {
        {"the default", {}, 0.65f},
        {"a non-number", {{"EMOJI_CUE_DELAY", "soon"}}, 0.65f},
        {"a number", {{"EMOJI_CUE_DELAY", "2"}}, 2.0f},
    };
    for (const FCase& Case : Cases)
    {
        World->DisposeAsync().get();
        Start(Case.Settings);
        E::PlayEmoteItem(*Controller, Emoji);
        EXPECT_FALSE(Pawn->bWeaponHolstered) << Case.What;
        ASSERT_EQ(State().PendingEmojiCues.size(), 1u) << Case.What;
        EXPECT_FLOAT_EQ(State().PendingEmojiCues[0].DueAt, World->TimeSeconds + Case.Delay) << Case.What;
        FLogCapture Log;
        E::Tick(*World, World->TimeSeconds + Case.Delay - 0.01f);
        EXPECT_EQ(State().PendingEmojiCues.size(), 1u) << Case.What;
        E::Tick(*World, World->TimeSeconds + Case.Delay);
        EXPECT_TRUE(State().PendingEmojiCues.empty()) << Case.What;
        EXPECT_TRUE(Log.Contains("ZorvEmoteSystem: emoji cue GameplayCue.Abilities.Emotes.DisplayEmoji -> 0 client(s), "
                                 "SourceObject=Emoji_Angry (nobody has the pawn's channel open - nothing will be seen)"))
            << Case.What << "\n"
            << Log.Text();
    }

    // A new emote before the cue is due drops it; the same emoji thrown
    // again lets the first cue go out.
    E::PlayEmoteItem(*Controller, Emoji);
    E::PlayEmoteItem(*Controller, Hop);
    E::PlayEmoteItem(*Controller, OtherEmoji);
    E::PlayEmoteItem(*Controller, OtherEmoji);
    FLogCapture Log;
    E::Tick(*World, World->TimeSeconds + 10.0f);
    EXPECT_EQ(Log.CountOf("the emoji throw was interrupted before it left the hand - cue dropped"), 1u);
    EXPECT_EQ(Log.CountOf("SourceObject=Emoji_Angry4"), 2u);
}

TEST_F(EmoteSystem, CuesDueInOneTickGoNewestFirst)
{
    APlayerController* Other = AddMatchPlayer(*World, 1);
    ASSERT_NE(AGameModeBase::SpawnAndPossessPawn(*World, *Other, FVector{900500, 0, 0}), nullptr);
    E::PlayEmoteItem(*Controller, Emoji);
    E::PlayEmoteItem(*Other, OtherEmoji);
    FLogCapture Log;
    E::Tick(*World, World->TimeSeconds + 1.0f);
    const std::string Text = Log.Text();
    ASSERT_NE(Text.find("SourceObject=Emoji_Angry4"), std::string::npos);
    ASSERT_NE(Text.find("SourceObject=Emoji_Angry "), std::string::npos);
    EXPECT_LT(Text.find("SourceObject=Emoji_Angry4"), Text.find("SourceObject=Emoji_Angry "));
}

TEST_F(EmoteSystem, ASprayGrantsTheSprayAbilityAndPaints)
{
    FLogCapture Log;
    E::PlayEmoteItem(*Controller, Spray);
    EXPECT_FALSE(Pawn->bWeaponHolstered);
    EXPECT_EQ(Abilities->FindSpec(Pawn->EmoteSpecHandle)->Ability, UAssetRegistry::GetOrCreate(E::SprayAbility));
    EXPECT_EQ(Pawn->RepAnimMontageInfo.AnimMontage, nullptr) << "the table names no spray montage";
    EXPECT_TRUE(Pawn->RepAnimMontageInfo.IsStopped);
    // Far out in the air: the spray system looked and found nothing.
    EXPECT_TRUE(Log.Contains("ZorvSpraySystem: nothing within 600 units - no decal.")) << Log.Text();
}

TEST_F(EmoteSystem, KeysCountPerWorldSharedWithTheMechAndWrap)
{
    auto* Mech = World->SpawnActor<AZorvMechVehicle>(GUClassArray::StaticClass<AZorvMechVehicle>());
    Mech->OverrideAbilitySystemComponent = UObjectGlobals::NewObject<UZorvAbilitySystemComponent>(
        Mech, GUClassArray::StaticClass<UZorvAbilitySystemComponent>(), FName("MechAbilities"), EObjectFlags(0x40040));
    Mech->OverrideAbilitySystemComponent->OwnerActor = Mech;
    FLogCapture Log;
    E::PlayEmoteItem(*Controller, Hop);
    E::PlayMechEmote(*Controller, *Mech, Hop);
    const int32_t FirstMechSpec = Mech->EmoteAbilityHandle;
    ASSERT_GE(FirstMechSpec, 0);
    E::PlayMechEmote(*Controller, *Mech, E::MechSpinEmote);
    EXPECT_EQ(Mech->OverrideAbilitySystemComponent->FindSpec(FirstMechSpec), nullptr) << "the first spec is cleared";
    ASSERT_NE(Mech->OverrideAbilitySystemComponent->FindSpec(Mech->EmoteAbilityHandle), nullptr);
    EXPECT_EQ(Mech->OverrideAbilitySystemComponent->FindSpec(Mech->EmoteAbilityHandle)->ActivationPredictionKey->Current, 3);
    E::PlayEmoteItem(*Controller, Mover);
    EXPECT_TRUE(Log.Contains("(server prediction key 4)"));
    EXPECT_EQ(State().NextPredictionKey, 5);

    State().NextPredictionKey = 32767;
    E::PlayEmoteItem(*Controller, Hop);
    E::PlayEmoteItem(*Controller, Mover);
    EXPECT_TRUE(Log.Contains("(server prediction key 32767)"));
    EXPECT_TRUE(Log.Contains("(server prediction key -32768)"));
    EXPECT_EQ(State().NextPredictionKey, -32767);
}

TEST_F(EmoteSystem, AnAbilityEndStopsOnlyTheRunningEmote)
{
    E::PlayEmoteItem(*Controller, Hop);
    const int32_t Handle = Pawn->EmoteSpecHandle;
    EXPECT_FALSE(E::OnAbilityEnded(*Controller, 0, "the client sent ServerEndAbility"));
    EXPECT_FALSE(E::OnAbilityEnded(*Controller, Handle + 1000, "the client sent ServerEndAbility"));
    EXPECT_EQ(Pawn->EmoteSpecHandle, Handle);
    FLogCapture Log;
    EXPECT_TRUE(E::OnAbilityEnded(*Controller, Handle, "the client sent ServerCancelAbility"));
    EXPECT_EQ(Pawn->EmoteSpecHandle, 0);
    EXPECT_EQ(Pawn->LastReplicatedEmoteExecuted, nullptr);
    EXPECT_TRUE(Pawn->RepAnimMontageInfo.IsStopped);
    EXPECT_NE(Pawn->RepAnimMontageInfo.AnimMontage, nullptr) << "the montage reference stays";
    EXPECT_FALSE(Granted(Handle));
    EXPECT_TRUE(Log.Contains("cleared (the client sent ServerCancelAbility)"));
    EXPECT_FALSE(E::OnAbilityEnded(*Controller, 0, "again")) << "an idle pawn's handle 0 is never an emote's";
}

TEST_F(EmoteSystem, TheMechDancesItsMontageAndStopsOnce)
{
    World->DisposeAsync().get();
    Start({{"MECH_EMOTE_ON_MECH", "0"}});
    auto* Mech = World->SpawnActor<AZorvMechVehicle>(GUClassArray::StaticClass<AZorvMechVehicle>());
    Mech->OverrideAbilitySystemComponent = UObjectGlobals::NewObject<UZorvAbilitySystemComponent>(
        Mech, GUClassArray::StaticClass<UZorvAbilitySystemComponent>(), FName("MechAbilities"), EObjectFlags(0x40040));
    EXPECT_EQ(Mech->EmoteAbilityHandle, -1);
    struct FCase
    {
        std::string Path;
        const char* Montage;
    };
    const FCase Cases[] = {
        {std::string(E::MechSpinEmote), "Emote_Mech"},
        {Hop, "Hop_Montage"},
        {Unlisted, "Emote_Mech"},
        {"/Game/x/Toys/TOY_None.TOY_None", "Emote_Mech"},
    };
    bool bBit = Mech->RepAnimMontageInfo.ForcePlayBit;
    for (const FCase& Case : Cases)
    {
        E::PlayMechEmote(*Controller, *Mech, Case.Path);
        EXPECT_EQ(Mech->RepAnimMontageInfo.AnimMontage->Name.ToString(), Case.Montage) << Case.Path;
        EXPECT_EQ(Mech->LastReplicatedEmoteExecuted, UAssetRegistry::GetOrCreate(Case.Path));
        EXPECT_NE(Mech->RepAnimMontageInfo.ForcePlayBit, bBit);
        bBit = Mech->RepAnimMontageInfo.ForcePlayBit;
    }
    EXPECT_EQ(Mech->EmoteAbilityHandle, -1) << "MECH_EMOTE_ON_MECH=0 grants nothing";
    EXPECT_TRUE(Mech->OverrideAbilitySystemComponent->ActivatableAbilities.Items.empty());
    EXPECT_EQ(State().NextPredictionKey, 1) << "nor takes a key";
    EXPECT_EQ(Pawn->LastReplicatedEmoteExecuted, nullptr) << "the driver's own pawn is not touched";

    FLogCapture Log;
    E::StopMechEmote(*Mech, "its driver left - it got out");
    E::StopMechEmote(*Mech, "again");
    EXPECT_EQ(Log.CountOf("ZorvEmoteSystem: " + Mech->Name.ToString() + " stopped dancing - its driver left - it got out."), 1u);
    EXPECT_EQ(Log.CountOf("stopped dancing"), 1u);
    EXPECT_TRUE(Mech->RepAnimMontageInfo.IsStopped);
    EXPECT_EQ(E::MechEmoteHandle(*Mech), std::nullopt);
}

TEST_F(EmoteSystem, DamageStopsTheEmote)
{
    E::PlayEmoteItem(*Controller, Hop);
    E::StopEmote(*Controller, "took damage");
    EXPECT_EQ(Pawn->EmoteSpecHandle, 0);
    EXPECT_FALSE(Pawn->bWeaponHolstered);
    FLogCapture Log;
    E::StopEmote(*Controller, "took damage");
    EXPECT_TRUE(Log.Text().empty()) << "nothing runs, nothing to stop";
}

// The process-wide settings and the path bound: each check runs in a
// re-executed copy of the test binary that reads them afresh.
class EmoteSystemFreshProcess : public ::testing::Test
{
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(EmoteSystemFreshProcess, PathsNoTableKnowsAreBoundedAndKnownOnesStillPlay)
{
    ::setenv("EMOTE_UNKNOWN_PATH_LIMIT", "2", 1);
    ::setenv("EMOTE_PORTED_MONTAGE", "0", 1);
    const auto Child = [&] {
            auto World = MakeMatchTestWorld();
            APlayerController* Controller = AddMatchPlayer(*World, 0);
            APawn* Pawn = AGameModeBase::SpawnAndPossessPawn(*World, *Controller, FVector{900000, 0, 0});
            FLogCapture Log;
            E::PlayEmoteItem(*Controller, "/Game/a/Dances/EID_One.EID_One");
            const bool bNoPorted = Pawn->RepAnimMontageInfo.AnimMontage == nullptr && Pawn->RepAnimMontageInfo.IsStopped;
            E::PlayEmoteItem(*Controller, "/Game/a/Dances/EID_Two.EID_Two");
            const int32_t Running = Pawn->EmoteSpecHandle;
            E::PlayEmoteItem(*Controller, "/Game/a/Dances/EID_Three.EID_Three");
            const bool bRefused = Pawn->EmoteSpecHandle == Running && Log.Contains("(EMOTE_UNKNOWN_PATH_LIMIT)");
            // Paths already taken, and a listed emote, still play.
            E::PlayEmoteItem(*Controller, "/Game/a/Dances/EID_One.EID_One");
            const bool bAgain = Pawn->EmoteSpecHandle != Running;
            E::PlayEmoteItem(*Controller, Hop);
            const bool bListed = Pawn->LastReplicatedEmoteExecuted == UAssetRegistry::GetOrCreate(Hop);
            // A listed id under a second path counts like an unknown one.
            const int32_t Before = Pawn->EmoteSpecHandle;
            E::PlayEmoteItem(*Controller, "/Game/b/EID_Hop.EID_Hop");
            const bool bSecondPath = Pawn->EmoteSpecHandle == Before;
            std::_Exit(bNoPorted && bRefused && bAgain && bListed && bSecondPath ? 0 : 1);
    };
    EXPECT_EXIT(Child(), ::testing::ExitedWithCode(0), "");
    ::unsetenv("EMOTE_UNKNOWN_PATH_LIMIT");
    ::unsetenv("EMOTE_PORTED_MONTAGE");
}

// Each player brings paths into the process's pool against a budget of its
// own, which ends with it; the pool bounds every player of every world of
// the process together, and what it holds plays for anyone.
TEST_F(EmoteSystemFreshProcess, EachPlayerBringsUnknownPathsOnItsOwnBudgetAndThePoolBoundsThemAll)
{
    ::setenv("EMOTE_UNKNOWN_PATH_LIMIT", "2", 1);
    ::setenv("EMOTE_UNKNOWN_PATH_POOL", "5", 1);
    const auto Child = [&] {
            std::vector<std::string> Failed;
            const auto Check = [&](bool bHolds, std::string What) {
                if (!bHolds) Failed.push_back(std::move(What));
            };
            const auto Dance = [](std::string_view Name) {
                return fmt::format("/Game/Junk/Dances/EID_{}.EID_{}", Name, Name);
            };
            const auto Join = [](UWorld& In, uint32_t Index) {
                APlayerController* Player = AddMatchPlayer(In, Index);
                AGameModeBase::SpawnAndPossessPawn(In, *Player, FVector{900000.0f, 1000.0f * float(Index), 0.0f});
                return Player;
            };
            // Played: a new spec was granted (a refusal leaves the running one).
            const auto Plays = [](APlayerController& Player, const std::string& Path) {
                const int32_t Before = Player.Pawn->EmoteSpecHandle;
                E::PlayEmoteItem(Player, Path);
                return Player.Pawn->EmoteSpecHandle != Before;
            };
            auto World = MakeMatchTestWorld();
            auto& Brought = World->GetSubsystem<E::FEmoteState>().UnknownPathsBrought;
            APlayerController* A = Join(*World, 0);
            APlayerController* B = Join(*World, 1);
            const TWeakObjectPtr<APlayerController> Departed(A);
            FLogCapture Log;
            Check(Plays(*A, Dance("A1")) && Plays(*A, Dance("A2")), "A brings two");
            Check(!Plays(*A, Dance("A3")) && Log.Contains("this player already brought 2 emote paths that no table "
                                                           "knows (EMOTE_UNKNOWN_PATH_LIMIT)"),
                  "A's third is refused");
            Check(Plays(*B, Dance("B1")), "B still brings its own");
            Check(Plays(*A, Dance("B1")) && Plays(*B, Dance("A1")), "a path in the pool is free to anyone");
            Check(Brought.size() == 2 && Brought[Departed] == 2 && Brought[TWeakObjectPtr<APlayerController>(B)] == 1,
                  "A counts 2, B 1");

            // A leaves: its count goes; a newcomer starts afresh.
            World->GameMode->Logout(*A, ZorvClientCalls::ConnectionOf(*World, A));
            Check(!Brought.contains(Departed) && Brought.size() == 1, "A's count went with it");
            APlayerController* C = Join(*World, 2);
            Check(Plays(*C, Dance("C1")) && Plays(*C, Dance("C2")), "the newcomer has a budget of its own");
            Check(!Brought.contains(Departed), "nor took A's");

            // The pool holds five now; a player of another match of the
            // process, its budget untouched (and its address's: the match
            // kit numbers a player's address by its index), brings nothing
            // more, but what the pool holds and a listed emote still play.
            auto Other = MakeMatchTestWorld();
            APlayerController* D = Join(*Other, 3);
            Check(!Plays(*D, Dance("D1")) && Log.Contains("the process already keeps 5 emote paths that no table "
                                                           "knows (EMOTE_UNKNOWN_PATH_POOL)"),
                  "the full pool refuses a new path");
            Check(Plays(*D, Dance("C1")) && Plays(*D, Dance("A2")) && Plays(*D, Hop), "the pool's paths still play");
            Check(Other->GetSubsystem<E::FEmoteState>().UnknownPathsBrought.empty(), "D brought nothing");
            for (const std::string& What : Failed) std::fprintf(stderr, "FAILED: %s\n", What.c_str());
            Other->DisposeAsync().get();
            World->DisposeAsync().get();
            std::_Exit(Failed.empty() ? 0 : 1);
    };
    EXPECT_EXIT(Child(), ::testing::ExitedWithCode(0), "");
    ::unsetenv("EMOTE_UNKNOWN_PATH_LIMIT");
    ::unsetenv("EMOTE_UNKNOWN_PATH_POOL");
}

TEST_F(EmoteSystemFreshProcess, AnEmoteOnlyTheExtraCosmeticsKnowMovesByItsFile)
{
    const std::string File = (std::filesystem::temp_directory_path() /
                              ("vorel-extra-emotes-" + std::to_string(::getpid()) + ".json"))
                                 .string();
    std::ofstream(File) << R"([{"BackendType": "OrvaneDance", "Id": "EID_ExtraStroll", "Moving": true, "ForwardOnly": true}])";
    ::setenv("VOREL_EXTRA_COSMETICS", File.c_str(), 1);
    const auto Child = [&] {
            auto World = MakeMatchTestWorld();
            APlayerController* Controller = AddMatchPlayer(*World, 0);
            APawn* Pawn = AGameModeBase::SpawnAndPossessPawn(*World, *Controller, FVector{900000, 0, 0});
            FLogCapture Log;
            E::PlayEmoteItem(*Controller, "/Game/x/Dances/EID_ExtraStroll.EID_ExtraStroll");
            const bool bOk = Pawn->bMovingEmote && Pawn->bMovingEmoteForwardOnly && Pawn->EmoteWalkSpeed == 0.0f &&
                             Log.Contains("'EID_ExtraStroll' is not in ZorvEmoteAssets.Generated") &&
                             Log.Contains("'EID_ExtraStroll' is a MOVING emote (forwardOnly=True, speed=0)");
            std::_Exit(bOk ? 0 : 1);
    };
    EXPECT_EXIT(Child(), ::testing::ExitedWithCode(0), "");
    ::unsetenv("VOREL_EXTRA_COSMETICS");
    std::filesystem::remove(File);
}

} // namespace EmoteSystemTests
