// Account island lists: the list file, titles, the island requests and their
// refusals, the replicated list, the bound on deleted islands, and lists
// that cannot be read.

#include "Game/Creative/CreativeIslands.h"

#include "Game/Creative/CreativeFilesTestKit.h"
#include "Game/Creative/CreativeWorldTestKit.h"

#include "Core/Log.h"
#include "Core/PeerLog.h"
#include "Game/Creative/CreativeIslandTemplates.h"
#include "Game/Creative/CreativeSaves.h"
#include "Rpc/RpcHandlerCall.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vorel::test
{
namespace
{

namespace fs = std::filesystem;
using FIsland = ZorvCreativeIslands::FIsland;


TEST(CreativeIslandList, TicksCountFromYearOneInUtc)
{
    using namespace std::chrono;
    EXPECT_EQ(ZorvCreativeIslands::TicksOf(sys_days{year{2020} / January / 1}), 637134336000000000);
    EXPECT_EQ(ZorvCreativeIslands::TicksOf(sys_days{year{1970} / January / 1}), 621355968000000000);
}

TEST(CreativeIslandList, TheReaderSkipsShortAndCommentLinesAndFailsOnABadTickCount)
{
    constexpr std::string_view Max = "3155378975999999999";
    struct FCase
    {
        const char* What;
        std::string Text;
        size_t Islands;
        std::string Current;
        bool bFails;
    };
    const std::string A = "aaaa\tTemperate_Medium\tOne\t637134336000000000\t0\t0\n";
    const std::string B = "bbbb\tTemperate_Medium\tTwo\t637134336000000001\t0\t1\n";
    const FCase Cases[] = {
        {"a header and two islands", "# header\n" + A + B, 2, "bbbb", false},
        {"five fields are skipped", "cccc\tT\tT\t1\t0\n" + A, 1, "", false},
        {"two current lines: the later wins", "\xEF\xBB\xBF" + B + "cccc\tT\tThree\t5\t0\t1\r\n", 2, "cccc", false},
        {"a negative deletion is live", "dddd\tT\tT\t5\t-5\t0\n", 1, "", false},
        {"blanks and a sign", "eeee\tT\tT\t +5 \t0\t0\textra\n", 1, "", false},
        {"the last tick there is", "ffff\tT\tT\t" + std::string(Max) + "\t" + std::string(Max) + "\t0\n", 1, "", false},
        {"last loaded not a number", A + "gggg\tT\tT\tsoon\t0\t0\n", 0, "", true},
        {"last loaded past the year 9999", "hhhh\tT\tT\t3155378976000000000\t0\t0\n", 0, "", true},
        {"last loaded negative", "iiii\tT\tT\t-1\t0\t0\n", 0, "", true},
        {"deleted at past the year 9999", "jjjj\tT\tT\t1\t3155378976000000000\t0\n", 0, "", true},
        {"beyond 64 bits", "kkkk\tT\tT\t99999999999999999999\t0\t0\n", 0, "", true},
    };
    for (const FCase& Case : Cases)
    {
        const ZorvCreativeIslands::FListRead Read = ZorvCreativeIslands::ReadList(Case.Text);
        EXPECT_EQ(Read.Islands.size(), Case.Islands) << Case.What;
        EXPECT_EQ(Read.CurrentId, Case.Current) << Case.What;
        EXPECT_EQ(Read.Error.has_value(), Case.bFails) << Case.What;
    }
    const auto Live = ZorvCreativeIslands::ReadList("dddd\tT\tT\t5\t-5\t0\nzzzz\tT\tT\t5\t7\t0\n");
    EXPECT_FALSE(Live.Islands[0].DeletedAt.has_value());
    EXPECT_EQ(Live.Islands[1].DeletedAt, std::optional<int64_t>(7));
}

TEST(CreativeIslandList, TitlesLoseControlsAndSpacesAndStopAt64UnitsBeforeAPair)
{
    const std::string Seventy(70, 'x');
    const std::string Emoji = "\xF0\x9F\x8F\x9D"; // beyond the basic plane: two units
    const std::pair<std::string, std::string> Cases[] = {
        {"  My Island  ", "My Island"},
        {"Tab\there\nand\x01" "bell\x7F", "Tabhereandbell"},
        {"\xC2\x85" "Next line", "Next line"},
        {"\xC2\xA0 wide \xE3\x80\x80", "wide"},
        {Seventy, std::string(64, 'x')},
        {std::string(63, 'a') + Emoji, std::string(63, 'a')},
        {std::string(62, 'a') + Emoji + "b", std::string(62, 'a') + Emoji},
        {"   \x01 ", ""},
        {"bad \xFF byte", "bad  byte"},
    };
    for (const auto& [Text, Cleaned] : Cases) EXPECT_EQ(ZorvCreativeIslands::Clean(Text), Cleaned) << Text;
}

TEST(CreativeIslandList, ANewIslandCountsItsTemplatesIslandsDeletedOnesToo)
{
    const ZorvCreativeIslandTemplates::FTemplate& Template = ZorvCreativeIslandTemplates::Default();
    ZorvCreativeIslands::FAccount Account{"QUAR:a", {}, "", false};
    Account.Islands.push_back({"one", Template.Name, "x", 1, std::nullopt});
    Account.Islands.push_back({"two", Template.Name, "y", 1, 5});
    Account.Islands.push_back({"other", "Not_This_One", "z", 1, std::nullopt});
    const FIsland Made = ZorvCreativeIslands::NewIsland(Account, Template, std::string("   "));
    std::string Expected = Template.Title;
    if (const size_t At = Expected.find("{islandIndex}"); At != std::string::npos) Expected.replace(At, 13, "3");
    EXPECT_EQ(Made.Title, Expected);
    EXPECT_EQ(Made.Id.size(), 32u);
    EXPECT_EQ(Made.Id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(ZorvCreativeIslands::NewIsland(Account, Template, std::nullopt).Id, Made.Id);
    EXPECT_EQ(ZorvCreativeIslands::NewIsland(Account, Template, std::string(" Named\t")).Title, "Named");
}

// ---- The requests in a creative world -------------------------------------------------------

class CreativeIslands : public FCreativeFilesTest
{
protected:
    ZorvCreativeIslands::FAccount& AccountOf(const APlayerController* Controller)
    {
        return ZorvCreativeIslands::Of(*World, IdOf(Controller));
    }
    void Make(const std::string& Title, std::string Type = "")
    {
        if (Type.empty()) Type = ZorvCreativeIslandTemplates::Default().Name;
        ZorvCreativeIslands::MakeNew(*Owner, FRpcObjectOrPathRef{nullptr, &Type}, Title);
    }
    fs::path ListFile(const APlayerController* Controller) const
    {
        return ZorvCreativeIslands::ListPath(*World, IdOf(Controller));
    }
};

TEST_F(CreativeIslands, AFirstTimeAccountGetsOneIslandAndNoFileUntilItChanges)
{
    StartIn();
    ZorvCreativeIslands::FAccount& Account = AccountOf(Owner);
    ASSERT_EQ(Account.Islands.size(), 1u);
    const ZorvCreativeIslandTemplates::FTemplate& Template = ZorvCreativeIslandTemplates::Default();
    EXPECT_EQ(Account.Islands[0].Template, Template.Name);
    EXPECT_EQ(Account.Islands[0].Title.find("{islandIndex}"), std::string::npos);
    EXPECT_NE(Account.Islands[0].Title.find('1'), std::string::npos);
    EXPECT_EQ(Account.CurrentId, Account.Islands[0].Id);
    EXPECT_FALSE(fs::exists(ListFile(Owner)));
    EXPECT_FALSE(Account.Persisted);

    Make("Second");
    ASSERT_TRUE(fs::exists(ListFile(Owner)));
    const std::string Text = FileText(ListFile(Owner));
    EXPECT_TRUE(Text.starts_with(std::string(ZorvCreativeIslands::Header) + "\n"));
    EXPECT_NE(Text.find("\tSecond\t"), std::string::npos);
    EXPECT_TRUE(Text.ends_with("\t0\n"));
    EXPECT_EQ(Text.find('\r'), std::string::npos);
    EXPECT_EQ(Owner->CreativeIslands.size(), 2u);
}

TEST_F(CreativeIslands, MakingRefusesAnUnknownTypeAndTheFiftyFirstIsland)
{
    StartIn();
    FLogCapture Log;
    Make("Nope", "No_Such_Template");
    EXPECT_TRUE(Log.Contains("ZorvCreativeIslands: 'No_Such_Template' is not an island template this build offers - refused."));
    EXPECT_EQ(AccountOf(Owner).Islands.size(), 1u);
    for (int I = 0; I < 49; ++I) Make("Island " + std::to_string(I));
    EXPECT_EQ(ZorvCreativeIslands::LiveCount(AccountOf(Owner)), 50);
    Make("One too many");
    EXPECT_EQ(ZorvCreativeIslands::LiveCount(AccountOf(Owner)), 50);
    // Deleting one makes room for a restore of another, not for both.
    ZorvCreativeIslands::FAccount& Account = AccountOf(Owner);
    const std::string First = Account.Islands[1].Id;
    const std::string Second = Account.Islands[2].Id;
    ZorvCreativeIslands::Destroy(*Owner, First);
    Make("Refill");
    EXPECT_EQ(ZorvCreativeIslands::LiveCount(Account), 50);
    ZorvCreativeIslands::Restore(*Owner, First);
    EXPECT_TRUE(Account.Islands[1].DeletedAt.has_value()) << "no room";
    ZorvCreativeIslands::Destroy(*Owner, Second);
    ZorvCreativeIslands::Restore(*Owner, First);
    EXPECT_FALSE(Account.Islands[1].DeletedAt.has_value());
    ZorvCreativeIslands::Duplicate(*Owner, First, std::string("Copy"));
    EXPECT_EQ(ZorvCreativeIslands::LiveCount(Account), 50) << "a duplicate is refused at 50 too";
}

TEST_F(CreativeIslands, DeletingTheCurrentIslandLoadsTheLatestAndTheLastOneIsKept)
{
    StartIn();
    ZorvCreativeIslands::FAccount& Account = AccountOf(Owner);
    const std::string Only = Account.Islands[0].Id;
    ZorvCreativeIslands::Destroy(*Owner, Only);
    EXPECT_FALSE(Account.Islands[0].DeletedAt.has_value()) << "the only island stays";
    Make("Older");
    Make("Newer");
    Account.Islands[1].LastLoaded = 100;
    Account.Islands[2].LastLoaded = 200;
    ZorvCreativeIslands::Destroy(*Owner, Only);
    EXPECT_TRUE(Account.Islands[0].DeletedAt.has_value());
    EXPECT_EQ(Account.CurrentId, Account.Islands[2].Id);
    EXPECT_EQ(PlotState(0).IslandId, std::optional(Account.Islands[2].Id));
    // The replicated list: every island, deleted ones too, newest first.
    ASSERT_EQ(Owner->CreativeIslands.size(), 3u);
    EXPECT_EQ(Owner->CreativeIslands[0].QtlId, Account.Islands[2].Id);
    EXPECT_TRUE(std::any_of(Owner->CreativeIslands.begin(), Owner->CreativeIslands.end(),
                            [&](const auto& Entry) { return Entry.QtlId == Only && Entry.bIsDeleted && Entry.DeletedAt > 0; }));
    FLogCapture Log;
    ZorvCreativeIslands::Destroy(*Owner, std::string("not-an-island"));
    ZorvCreativeIslands::Restore(*Owner, Account.Islands[1].Id);
    EXPECT_TRUE(Log.Contains("delete island not-an-island"));
    EXPECT_FALSE(Account.Islands[1].DeletedAt.has_value());
}

TEST_F(CreativeIslands, RenamingCleansTheTitleAndRefusesAnEmptyOne)
{
    StartIn();
    ZorvCreativeIslands::FAccount& Account = AccountOf(Owner);
    const std::string Id = Account.Islands[0].Id;
    const std::string Before = Account.Islands[0].Title;
    ZorvCreativeIslands::Rename(*Owner, Id, std::string("   \x01\x02  "));
    EXPECT_EQ(Account.Islands[0].Title, Before);
    ZorvCreativeIslands::Rename(*Owner, std::string("missing"), std::string("Fine"));
    ZorvCreativeIslands::Rename(*Owner, Id, std::string(70, 'r'));
    EXPECT_EQ(Account.Islands[0].Title, std::string(64, 'r'));
    // Through the request's handler: the id and the title, never the locale.
    FLogCapture Log;
    CallControllerRpc("UpdateCreativePlotName", *Owner, {Id, std::string("fr-FR"), std::string("Handled")});
    EXPECT_EQ(Account.Islands[0].Title, "Handled");
    EXPECT_FALSE(Log.Contains("fr-FR"));
    CallControllerRpc("DuplicateCreativePlot", *Owner, {Id, std::string("fr-FR"), std::string()});
    ASSERT_EQ(Account.Islands.size(), 2u);
    EXPECT_EQ(Account.Islands[1].Title, "Handled (copy)");
}

TEST_F(CreativeIslands, APortalThatIsNotTheCallersLoadsNothing)
{
    StartIn();
    Make("Wanted");
    ZorvCreativeIslands::FAccount& Account = AccountOf(Owner);
    const std::string Wanted = Account.Islands[1].Id;
    FLogCapture Log;
    AActor* Theirs = Visitor->OwnedPortal.Get();
    ASSERT_NE(Theirs, nullptr);
    ZorvCreativeIslands::LoadForPortal(*Owner, FRpcObjectOrPathRef{Theirs, nullptr}, Wanted);
    EXPECT_TRUE(Log.Contains("asked through a portal that is not theirs - refused."));
    EXPECT_NE(Account.CurrentId, Wanted);
    ZorvCreativeIslands::LoadForPortal(*Owner, FRpcObjectOrPathRef{Owner->OwnedPortal.Get(), nullptr},
                                       std::string("nowhere"));
    EXPECT_TRUE(Log.Contains("has no island nowhere - nothing loaded."));
    ZorvCreativeIslands::LoadForPortal(*Owner, FRpcObjectOrPathRef{Owner->OwnedPortal.Get(), nullptr}, Wanted);
    EXPECT_EQ(Account.CurrentId, Wanted);
    EXPECT_EQ(PlotState(0).IslandId, std::optional(Wanted));
}

TEST_F(CreativeIslands, DeletedIslandsBeyondTheBoundArePurgedOldestFirstWithTheirSaves)
{
    StartIn({{"CREATIVE_MAX_DELETED_ISLANDS", "2"}});
    for (int I = 0; I < 4; ++I) Make("Spare " + std::to_string(I));
    ZorvCreativeIslands::FAccount& Account = AccountOf(Owner);
    const std::string Oldest = Account.Islands[1].Id;
    const fs::path OldestSave = ZorvCreativeSaves::FileFor(*World, Account.Account, Oldest);
    ASSERT_FALSE(ZorvCreativeSaves::WriteWhole(OldestSave.string(), "x\n").has_value());
    const std::string Next = Account.Islands[2].Id;
    const std::string Last = Account.Islands[3].Id;
    ZorvCreativeIslands::Destroy(*Owner, Oldest);
    ZorvCreativeIslands::Destroy(*Owner, Next);
    // Whatever the clock's grain, the first deletion is the oldest.
    Account.Islands[1].DeletedAt = 1;
    Account.Islands[2].DeletedAt = 2;
    FLogCapture Log;
    ZorvCreativeIslands::Destroy(*Owner, Last);
    size_t Deleted = 0;
    for (const FIsland& Island : Account.Islands)
    {
        Deleted += Island.DeletedAt.has_value();
        EXPECT_NE(Island.Id, Oldest);
    }
    EXPECT_EQ(Deleted, 2u);
    EXPECT_EQ(Log.CountOf("and its save are purged"), 1u);
    EXPECT_FALSE(fs::exists(OldestSave));
}

TEST_F(CreativeIslands, AnUnreadableListIsKeptAsideAndTheAccountStartsAfresh)
{
    FPeerLog::Reset();
    const std::string Account = "QUAR:00000001000000000000000000000000";
    const fs::path List = Folder / (ZorvCreativeSaves::Safe(Account) + ".islands.tsv");
    const std::string Broken = "# list\nabcd\tTemperate_Medium\tKept\tnot-a-number\t0\t1\n";
    ASSERT_FALSE(ZorvCreativeSaves::WriteWhole(List.string(), Broken).has_value());
    FLogCapture Log;
    StartIn();
    ASSERT_EQ(IdOf(Owner), Account);
    EXPECT_TRUE(Log.Contains("could not read"));
    EXPECT_TRUE(Log.Contains("afresh in memory"));
    size_t Aside = 0;
    for (const fs::directory_entry& Entry : fs::directory_iterator(Folder))
        if (Entry.path().filename().string().find(".islands.tsv.unreadable-") != std::string::npos)
        {
            ++Aside;
            EXPECT_EQ(FileText(Entry.path()), Broken);
        }
    EXPECT_EQ(Aside, 1u);
    EXPECT_EQ(AccountOf(Owner).Islands.size(), 1u);
    EXPECT_NE(AccountOf(Owner).Islands[0].Id, "abcd");
}

TEST_F(CreativeIslands, AStoredListComesBackWithItsCurrentIsland)
{
    FPeerLog::Reset();
    const std::string Account = "QUAR:00000001000000000000000000000000";
    const fs::path List = Folder / (ZorvCreativeSaves::Safe(Account) + ".islands.tsv");
    const std::string Default = ZorvCreativeIslandTemplates::Default().Name;
    const std::string Text = "# list\n"
                             "0123456789abcdef0123456789abcdef\t" + Default + "\tFirst\t637134336000000000\t0\t0\n"
                             "fedcba9876543210fedcba9876543210\t" + Default + "\tSecond\t637134336000000001\t0\t1\n";
    ASSERT_FALSE(ZorvCreativeSaves::WriteWhole(List.string(), Text).has_value());
    StartIn();
    ZorvCreativeIslands::FAccount& Stored = AccountOf(Owner);
    ASSERT_EQ(Stored.Islands.size(), 2u);
    EXPECT_TRUE(Stored.Persisted);
    EXPECT_EQ(Stored.CurrentId, "fedcba9876543210fedcba9876543210");
    EXPECT_EQ(PlotState(0).IslandId, std::optional<std::string>("fedcba9876543210fedcba9876543210"));
}

// The self-test walks each plot owner through every request: nothing in
// the first 10 s, then a new island, a rename, a copy and a load; after 20 s
// a delete and a restore of the renamed island, a load and one line each.
TEST_F(CreativeIslands, TheSwitchTestMakesRenamesCopiesThenDeletesAndRestores)
{
    const std::string Default = ZorvCreativeIslandTemplates::Default().Name;
    StartIn({{"CREATIVE_TEST_SWITCH", Default}});
    ZorvCreativeIslands::FAccount& Account = AccountOf(Owner);
    const std::string FirstTitle = Account.Islands[0].Title;
    Tick(9.8f);
    EXPECT_EQ(Account.Islands.size(), 1u) << "10 s have not passed since it was first seen";

    FLogCapture Log;
    Tick(0.3f);
    ASSERT_EQ(Account.Islands.size(), 3u);
    EXPECT_EQ(Account.Islands[1].Title, "switch test (renamed)");
    EXPECT_EQ(Account.Islands[1].Template, Default);
    EXPECT_EQ(Account.Islands[2].Title, FirstTitle + " (copy)");
    EXPECT_EQ(Account.CurrentId, Account.Islands[0].Id) << "the first island of the template is loaded";
    EXPECT_TRUE(Log.Contains("ZorvCreativeIslands: " + IdOf(Owner) + " - new island from " + Default +
                             " titled 'switch test'"));
    EXPECT_EQ(AccountOf(Visitor).Islands.size(), 3u) << "every plot owner takes the test";
    Tick(5.0f);
    EXPECT_EQ(Account.Islands.size(), 3u) << "stage one runs once";
    EXPECT_FALSE(Log.Contains("switch test done"));

    Tick(5.0f);
    EXPECT_TRUE(Log.Contains("ZorvCreativeIslands: " + IdOf(Owner) + " - delete island " + Account.Islands[1].Id));
    EXPECT_TRUE(Log.Contains("ZorvCreativeIslands: " + IdOf(Owner) + " - restore island " + Account.Islands[1].Id));
    EXPECT_FALSE(Account.Islands[1].DeletedAt.has_value()) << "deleted and restored";
    EXPECT_TRUE(Log.Contains("ZorvCreativeIslands: switch test done for " + IdOf(Owner) + " - 3 island(s) listed."));
    EXPECT_EQ(Owner->CreativeIslands.size(), 3u);
    EXPECT_TRUE(fs::exists(ListFile(Owner)));
    Tick(30.0f);
    EXPECT_EQ(Account.Islands.size(), 3u);
    EXPECT_EQ(Log.CountOf("switch test done for " + IdOf(Owner)), 1u) << "the test ends after stage two";
}

TEST_F(CreativeIslands, WithoutTheSwitchNoTestRuns)
{
    for (const char* Value : std::initializer_list<const char*>{"", nullptr})
    {
        std::vector<FSettingPair> Settings;
        if (Value != nullptr) Settings.push_back({"CREATIVE_TEST_SWITCH", Value});
        StartIn(Settings);
        Tick(30.0f);
        Tick(30.0f);
        EXPECT_EQ(AccountOf(Owner).Islands.size(), 1u) << (Value ? "empty" : "unset");
        EXPECT_TRUE(World->GetSubsystem<ZorvCreativeIslands::FState>().TestFirstSeen.empty());
        Channels.Clear(*World);
        World->DisposeAsync().get();
        World.reset();
        ClearCreativeIslandCollision();
    }
}

} // namespace
} // namespace vorel::test
