#include "Data/GameplayTags.h"

#include "Core/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <latch>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vorel
{
namespace
{

constexpr std::string_view TagLoadLine = "ZorvGameplayTags: 13502 tag net indices loaded (14 bits each, empty tag = 13503)";

std::string NoIndexWarning(std::string_view Name)
{
    return "ZorvGameplayTags: '" + std::string(Name) +
           "' has no derivable net index (it is one of the slots Tools/GameplayTags could not force, or it is not a "
           "tag at all). Sending the empty tag instead - whatever needed it will do nothing.";
}

std::string SwapTagCase(std::string_view Text)
{
    std::string Out(Text);
    for (char& C : Out)
    {
        if (C >= 'a' && C <= 'z') C = static_cast<char>(C - ('a' - 'A'));
        else if (C >= 'A' && C <= 'Z') C = static_cast<char>(C + ('a' - 'A'));
    }
    return Out;
}

TEST(GameplayTags, NameOfAnswersTheFirstAndLastRowAndNothingPastThem)
{
    const auto Rows = ZorvGameplayTags::Rows();
    EXPECT_EQ(ZorvGameplayTags::NameOf(0), Rows.front().Name);
    EXPECT_EQ(ZorvGameplayTags::NameOf(13501), Rows.back().Name);
    for (const int32_t Index : {13502, 13503, 16383, 65535, -1, INT32_MIN, INT32_MAX})
        EXPECT_EQ(ZorvGameplayTags::NameOf(Index), std::nullopt) << Index;
    for (size_t Index = 0; Index < Rows.size(); Index += 997)
        EXPECT_EQ(ZorvGameplayTags::NameOf(static_cast<int32_t>(Index)), Rows[Index].Name);
}

TEST(GameplayTags, IndexOfIgnoresLetterCaseAndNameOfKeepsTheRowsSpelling)
{
    const auto Rows = ZorvGameplayTags::Rows();
    // Known rows, among them the ones with a space and a question mark.
    for (const char* Name : {"GameplayCue.Orvane.Ostrich.Death", "Cosmetics.Variant.Channel.JerseyColor",
                             "Test.Placeholder.New Tag", "Test.Debug.IsThisUsed?"})
    {
        const std::optional<int32_t> Index = ZorvGameplayTags::IndexOf(Name);
        ASSERT_TRUE(Index.has_value()) << Name;
        EXPECT_EQ(ZorvGameplayTags::IndexOf(SwapTagCase(Name)), Index) << Name;
        EXPECT_EQ(ZorvGameplayTags::NameOf(*Index), Name);
    }
    // A row that spells a parent segment in another letter case is found
    // whichever way the caller spells it, and NameOf gives the row's own spelling.
    for (const FGameplayTagRow& Row : Rows)
    {
        const std::string Asked = SwapTagCase(Row.Name);
        ASSERT_EQ(ZorvGameplayTags::IndexOf(Asked), Row.NetIndex) << Row.Name;
        EXPECT_EQ(ZorvGameplayTags::IndexOf(Row.Name), Row.NetIndex) << Row.Name;
        EXPECT_EQ(ZorvGameplayTags::NameOf(Row.NetIndex), Row.Name);
    }
}

TEST(GameplayTags, IndexOfMissesSilentlyAndLeavesTheWarningToIndexOrWarn)
{
    (void)ZorvGameplayTags::Lookup();
    FLogCapture Capture;
    for (int Round = 0; Round < 3; ++Round)
        EXPECT_EQ(ZorvGameplayTags::IndexOf("GameplayTagsTest.Silent.NoRow"), std::nullopt);
    EXPECT_EQ(Capture.Text(), "");
    EXPECT_EQ(ZorvGameplayTags::IndexOrWarn("GameplayTagsTest.Silent.NoRow"), ZorvGameplayTags::EmptyTag);
    EXPECT_EQ(Capture.CountOf(NoIndexWarning("GameplayTagsTest.Silent.NoRow")), 1u) << Capture.Text();
}

TEST(GameplayTags, IndexOrWarnWarnsOncePerNameIgnoringCase)
{
    (void)ZorvGameplayTags::Lookup();
    FLogCapture Capture;
    EXPECT_EQ(ZorvGameplayTags::IndexOrWarn("GameplayTagsTest.Once.NoRow"), 13503);
    EXPECT_EQ(ZorvGameplayTags::IndexOrWarn("GAMEPLAYTAGSTEST.ONCE.NOROW"), 13503);
    EXPECT_EQ(ZorvGameplayTags::IndexOrWarn("GameplayTagsTest.Once.NoRow"), 13503);
    // One line, showing the name as the first call spelt it.
    EXPECT_EQ(Capture.Text(), NoIndexWarning("GameplayTagsTest.Once.NoRow") + "\n");

    // A known name never warns and gives what IndexOf gives.
    const std::optional<int32_t> Known = ZorvGameplayTags::IndexOf("Abilities.Traps.Cooldown");
    ASSERT_TRUE(Known.has_value());
    EXPECT_EQ(ZorvGameplayTags::IndexOrWarn("abilities.traps.COOLDOWN"), *Known);
    EXPECT_EQ(Capture.CountOf("ZorvGameplayTags"), 1u);
}

TEST(GameplayTags, MissingNameIsRejectedAndTheEmptyNameIsWarnedAbout)
{
    (void)ZorvGameplayTags::Lookup();
    FLogCapture Capture;
    EXPECT_THROW((void)ZorvGameplayTags::IndexOf(std::string_view{}), std::invalid_argument);
    EXPECT_THROW((void)ZorvGameplayTags::IndexOrWarn(std::string_view{}), std::invalid_argument);
    EXPECT_EQ(Capture.Text(), "");

    // The rejected missing name added nothing, so the empty name still warns, once.
    EXPECT_EQ(ZorvGameplayTags::IndexOf(""), std::nullopt);
    EXPECT_EQ(ZorvGameplayTags::IndexOrWarn(""), 13503);
    EXPECT_EQ(ZorvGameplayTags::IndexOrWarn(std::string()), 13503);
    EXPECT_EQ(Capture.Text(), NoIndexWarning("") + "\n");
}

TEST(GameplayTags, ConcurrentMissesOfOneNameWarnOnce)
{
    (void)ZorvGameplayTags::Lookup();
    FLogCapture Capture;
    constexpr int ThreadCount = 8;
    std::latch Start(ThreadCount);
    std::atomic<int> WrongResults{0};
    std::vector<std::jthread> Threads;
    for (int Thread = 0; Thread < ThreadCount; ++Thread)
    {
        Threads.emplace_back([&, Thread] {
            const std::string Name = Thread % 2 ? "gameplaytagstest.concurrent.norow" : "GameplayTagsTest.Concurrent.NoRow";
            Start.arrive_and_wait();
            for (int Round = 0; Round < 200; ++Round)
                if (ZorvGameplayTags::IndexOrWarn(Name) != ZorvGameplayTags::EmptyTag) ++WrongResults;
        });
    }
    Threads.clear();
    EXPECT_EQ(WrongResults.load(), 0);
    EXPECT_EQ(Capture.CountOf("' has no derivable net index"), 1u) << Capture.Text();
}

TEST(GameplayTags, LookupDictionaryHoldsEveryRowAndTheLoadLineCountsIt)
{
    FLogCapture Capture;
    const FGameplayTagLookup Built = ZorvGameplayTags::BuildLookup();
    EXPECT_EQ(Built.Num(), 13502u);
    EXPECT_EQ(Capture.Text(), std::string(TagLoadLine) + "\n");
    EXPECT_EQ(ZorvGameplayTags::Lookup().Num(), 13502u);
}

TEST(GameplayTags, BuildLookupLetsTheLaterOfTwoCaseVariantsWin)
{
    const std::vector<FGameplayTagRow> Rows = {{"A.B", 0}, {"A.C", 1}, {"a.b", 2}};
    FLogCapture Capture;
    const FGameplayTagLookup Built = ZorvGameplayTags::BuildLookup(Rows);
    EXPECT_EQ(Built.Num(), 2u);
    EXPECT_EQ(Built.Find("A.B"), 2);
    EXPECT_EQ(Built.Find("a.c"), 1);
    EXPECT_EQ(Capture.Text(), "ZorvGameplayTags: 2 tag net indices loaded (14 bits each, empty tag = 13503)\n");
}

TEST(GameplayTags, ReverseLookupGivesTheFirstRowOfAnIndex)
{
    struct FReverseCase
    {
        const char* What;
        std::vector<FGameplayTagRow> Rows;
        std::vector<std::pair<int32_t, std::optional<std::string_view>>> Expected;
    };
    const std::vector<FReverseCase> Cases = {
        {"shared index: the earlier row wins",
         {{"First", 3}, {"Other", 1}, {"Second", 3}},
         {{3, "First"}, {1, "Other"}, {0, std::nullopt}, {2, std::nullopt}, {4, std::nullopt}}},
        {"empty table", {}, {{0, std::nullopt}}},
        {"spelling kept", {{"Mixed.CASE", 0}}, {{0, "Mixed.CASE"}}},
    };
    for (const FReverseCase& Case : Cases)
    {
        const FGameplayTagReverseLookup Reverse = ZorvGameplayTags::BuildReverseLookup(Case.Rows);
        for (const auto& [Index, Name] : Case.Expected)
        {
            const std::optional<std::string_view> Got =
                static_cast<size_t>(Index) < Reverse.size() ? Reverse[static_cast<size_t>(Index)] : std::nullopt;
            EXPECT_EQ(Got, Name) << Case.What << ", index " << Index;
        }
    }
}

// What a fresh process prints: NameOf alone builds only the reverse lookup
// and prints nothing; the first name lookup prints the load line before its
// warning. Each check runs in a re-executed copy of the test binary, so the
// dictionaries are unset when it starts.
class GameplayTagsFreshProcess : public ::testing::Test
{
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(GameplayTagsFreshProcess, NameOfAlonePrintsNothing)
{
    EXPECT_EXIT(
        {
            FLogCapture Capture;
            const bool bNamed = ZorvGameplayTags::NameOf(0).has_value() && !ZorvGameplayTags::NameOf(13503);
            std::_Exit(bNamed && Capture.Text().empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(GameplayTagsFreshProcess, FirstLookupPrintsTheLoadLineFirst)
{
    EXPECT_EXIT(
        {
            FLogCapture Capture;
            (void)ZorvGameplayTags::IndexOrWarn("GameplayTagsTest.Fresh.NoRow");
            (void)ZorvGameplayTags::IndexOf("GameplayCue.Orvane.Ostrich.Death");
            const std::string Expected = std::string(TagLoadLine) + "\n" + NoIndexWarning("GameplayTagsTest.Fresh.NoRow") + "\n";
            std::_Exit(Capture.Text() == Expected ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace vorel
