// The per-world emote state: the emoji cue delay read from the world's
// settings at every call, cues queued at the pawn's world time plus the
// delay and due once that time is reached, the prediction key counter with
// its 16-bit wrap, and the cue record's equality, hash and text form.

#include "TestKit/MatchTestKit.h"
#include "TestKit/WorldTestKit.h"

#include "Core/AssetRegistry.h"
#include "Core/Class.h"
#include "Game/Cosmetics/CosmeticsSettings.h"
#include "Game/Cosmetics/EmoteState.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

using namespace vorel;
using namespace vorel::test;

namespace EmoteStateTests
{

using FEmoteState = ZorvEmoteSystem::FEmoteState;
using FCue = ZorvEmoteSystem::FPendingEmojiCue;

TEST(EmoteState, TheDelayIsTheWorldsSettingParsedAsGivenElseTheDefault)
{
    constexpr float Inf = std::numeric_limits<float>::infinity();
    struct FCase
    {
        std::optional<std::string> Text;
        float Delay;
    };
    const FCase Cases[] = {
        {std::nullopt, 0.65f}, {"", 0.65f},      {"soon", 0.65f},   {"1.5", 1.5f},  {" 2 ", 2.0f},
        {"1e1", 10.0f},        {"-1", -1.0f},    {"1,000", 1000.0f}, {"1,5", 15.0f}, {"0", 0.0f},
        {"Infinity", Inf},     {"-Infinity", -Inf}, {"1.5s", 0.65f}, {"1e40", std::numeric_limits<float>::infinity()},
    };
    for (const FCase& Case : Cases)
    {
        const auto World = Case.Text ? MakeWorldForTest({{"EMOJI_CUE_DELAY", *Case.Text}}) : MakeWorldForTest();
        const FEmoteState& State = World->GetSubsystem<FEmoteState>();
        EXPECT_EQ(State.EmojiCueDelay(), Case.Delay) << Case.Text.value_or("(unset)");
    }
    const auto NaNWorld = MakeWorldForTest({{"EMOJI_CUE_DELAY", "NaN"}});
    EXPECT_TRUE(std::isnan(NaNWorld->GetSubsystem<FEmoteState>().EmojiCueDelay()));
    EXPECT_EQ(FEmoteState{}.EmojiCueDelay(), 0.65f) << "a state outside a world";
    EXPECT_EQ(CosmeticsSettings::EmojiCueDelay.DefaultValue(), 0.65f);
}

TEST(EmoteState, AQueuedCueIsDueAtTheWorldTimePlusTheDelay)
{
    struct FCase
    {
        const char* Delay;
        float QueuedAt;
        // The cue at the tick it was queued in, and at the next one.
        bool bDueNow;
        bool bDueNextTick;
    };
    const FCase Cases[] = {
        {"0.65", 10.0f, false, false}, {"0", 10.0f, true, true},    {"-1", 10.0f, true, true},
        {"0.0166", 10.0f, false, true}, {"NaN", 10.0f, true, true}, {"Infinity", 10.0f, false, false},
    };
    for (const FCase& Case : Cases)
    {
        auto World = MakeMatchTestWorld({{"EMOJI_CUE_DELAY", Case.Delay}});
        APlayerController* Player = AddMatchPlayer(*World, 0);
        ASSERT_NE(Player->Pawn.Get(), nullptr);
        World->TimeSeconds = Case.QueuedAt;
        FEmoteState& State = World->GetSubsystem<FEmoteState>();
        UObject* Emoji = UAssetRegistry::GetOrCreate("/Game/Orvane/Emotes/Emoji/Emoji_Wave.Emoji_Wave");
        State.QueueEmojiCue(*Player->Pawn, Emoji);
        ASSERT_EQ(State.PendingEmojiCues.size(), 1u);
        const FCue& Cue = State.PendingEmojiCues.front();
        EXPECT_EQ(Cue.Pawn.Get(), Player->Pawn.Get());
        EXPECT_EQ(Cue.EmoteAsset, Emoji);
        EXPECT_EQ(Cue.IsDueAt(World->TimeSeconds), Case.bDueNow) << Case.Delay;
        EXPECT_EQ(Cue.IsDueAt(World->TimeSeconds + 1.0f / 60.0f), Case.bDueNextTick) << Case.Delay;
    }
    // Exactly at its time a cue is due.
    EXPECT_TRUE((FCue{{}, nullptr, 12.5f}).IsDueAt(12.5f));
    EXPECT_FALSE((FCue{{}, nullptr, 12.5f}).IsDueAt(std::nextafter(12.5f, 0.0f)));
}

TEST(EmoteState, APawnWithoutAWorldQueuesItsCueAtTheDelayAlone)
{
    auto World = MakeWorldForTest({{"EMOJI_CUE_DELAY", "2.5"}});
    FEmoteState& State = World->GetSubsystem<FEmoteState>();
    APawn Loose;
    State.QueueEmojiCue(Loose, nullptr);
    ASSERT_EQ(State.PendingEmojiCues.size(), 1u);
    EXPECT_EQ(State.PendingEmojiCues[0].DueAt, 2.5f);
}

TEST(EmoteState, PredictionKeysCountFromOneAndWrapAtSixteenBits)
{
    auto World = MakeWorldForTest();
    FEmoteState& State = World->GetSubsystem<FEmoteState>();
    EXPECT_EQ(&State, &World->GetSubsystem<FEmoteState>()) << "one state per world";
    EXPECT_TRUE(State.PendingEmojiCues.empty());
    EXPECT_EQ(State.TakePredictionKey(), 1);
    EXPECT_EQ(State.TakePredictionKey(), 2);
    EXPECT_EQ(State.TakePredictionKey(), 3);
    State.NextPredictionKey = 32767;
    EXPECT_EQ(State.TakePredictionKey(), 32767);
    EXPECT_EQ(State.TakePredictionKey(), -32768);
    EXPECT_EQ(State.NextPredictionKey, -32767);
    auto Other = MakeWorldForTest();
    EXPECT_EQ(Other->GetSubsystem<FEmoteState>().TakePredictionKey(), 1) << "every world counts on its own";
}

TEST(EmoteState, CuesCompareTheirObjectsByIdentityAndTheirTimeAsANumber)
{
    auto World = MakeMatchTestWorld();
    APlayerController* Player = AddMatchPlayer(*World, 0);
    APawn* Pawn = Player->Pawn.Get();
    ASSERT_NE(Pawn, nullptr);
    UObject* Wave = UAssetRegistry::GetOrCreate("/Game/Orvane/Emotes/Emoji/Emoji_Wave.Emoji_Wave");
    UObject* Grin = UAssetRegistry::GetOrCreate("/Game/Orvane/Emotes/Emoji/Emoji_Grin.Emoji_Grin");
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    const FCue A{Pawn, Wave, NaN};
    struct FCase
    {
        const char* What;
        FCue Other;
        bool bEqual;
    };
    const FCase Cases[] = {
        {"the same pawn and asset, both times NaN", {Pawn, Wave, NaN}, true},
        {"another asset", {Pawn, Grin, NaN}, false},
        {"no pawn", {{}, Wave, NaN}, false},
        {"a time", {Pawn, Wave, 1.0f}, false},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(A == Case.Other, Case.bEqual) << Case.What;
        if (Case.bEqual)
        {
            EXPECT_EQ(A.GetHashCode(), Case.Other.GetHashCode()) << Case.What;
        }
    }
    EXPECT_EQ((FCue{Pawn, Wave, 0.0f}), (FCue{Pawn, Wave, -0.0f}));
    EXPECT_EQ((FCue{Pawn, Wave, 0.0f}).GetHashCode(), (FCue{Pawn, Wave, -0.0f}).GetHashCode());

    EXPECT_EQ((FCue{{}, Wave, 1.5f}).ToString(), "FPendingEmojiCue { Pawn = , EmoteAsset = UObject, DueAt = 1.5 }");
    EXPECT_EQ(A.ToString(), "FPendingEmojiCue { Pawn = " + std::string(Pawn->Class->ServerClass->Name) +
                                ", EmoteAsset = UObject, DueAt = NaN }");
}

} // namespace EmoteStateTests
