#include "Benchmark/Probes/BenchAccounts.h"
#include "Benchmark/Probes/HttpTestBackEnd.h"
#include "Benchmark/Probes/ServerStats.h"
#include "Benchmark/Report.h"

#include <gtest/gtest.h>

namespace vorel
{
namespace
{
using namespace std::chrono_literals;

constexpr const char* AccountsTestKey = "accounts-key";

FHttpClientOptions AccountsTestClientOptions()
{
    FHttpClientOptions Options;
    Options.RequestTimeout = 5000ms;
    Options.IoThreads = 1;
    return Options;
}

std::vector<std::string> AccountsReadyNames(const BenchAccounts::Result& Prepared)
{
    std::vector<std::string> Names;
    for (const BenchAccounts::Account& Each : Prepared.Ready) Names.push_back(Each.Name);
    return Names;
}

// Captures the report's console for one test.
class FAccountsConsole
{
public:
    FAccountsConsole() : Previous(Report::Out()) { Report::SetOut(&Writer); }
    ~FAccountsConsole() { Report::SetOut(Previous); }
    std::string Text() const { return Writer.Text(); }

private:
    FConsoleWriter* Previous;
    FStringConsoleWriter Writer;
};

TEST(BenchAccounts, NamesAndPassword)
{
    EXPECT_EQ(BenchAccounts::AccountName(1), "vbench0001");
    EXPECT_EQ(BenchAccounts::AccountName(9999), "vbench9999");
    EXPECT_EQ(BenchAccounts::AccountName(10000), "vbench10000");

    const std::string Password = BenchAccounts::DerivePassword("key-a");
    ASSERT_EQ(Password.size(), 27u);
    EXPECT_EQ(Password.substr(0, 3), "vb-");
    EXPECT_EQ(Password.find_first_not_of("0123456789abcdef", 3), std::string::npos);
    // Fixed for good: the accounts on back ends were made with it.
    EXPECT_EQ(Password, BenchAccounts::DerivePassword("key-a"));
    EXPECT_NE(Password, BenchAccounts::DerivePassword("key-b"));
    EXPECT_EQ(BenchAccounts::DerivePassword(""), "vb-" + BenchAccounts::DerivePassword("").substr(3));

    BenchAccounts::Account Account{"vbench0001", "id-1", "secret-token", 4};
    EXPECT_EQ(Account.ToString(), "Account { Name = vbench0001, AccountId = id-1, OrvaneRevision = 4 }");
    BenchAccounts::Result Prepared{{Account}, Password, {"problem"}};
    EXPECT_EQ(Prepared.ToString(), "Result { Ready = List, Problems = List }");
}

TEST(BenchAccounts, ZeroAccountsSendNothing)
{
    VOREL_NEED_HTTP_TEST_BACK_END();
    testing::FHttpTestBackEnd BackEnd({.Tls = std::nullopt, .AdminKey = AccountsTestKey});
    FHttpClient Client(BackEnd.Url(), AccountsTestClientOptions());
    FAccountsConsole Console;
    const BenchAccounts::Result Prepared = BenchAccounts::PrepareAsync(Client, AccountsTestKey, 0, {});
    EXPECT_TRUE(Prepared.Ready.empty());
    EXPECT_TRUE(Prepared.Problems.empty());
    EXPECT_EQ(Prepared.Password, BenchAccounts::DerivePassword(AccountsTestKey));
    EXPECT_TRUE(BackEnd.Requests().empty());
    EXPECT_EQ(Console.Text(), "");
}

TEST(BenchAccounts, ReadyInAccountOrderWithCountersAndProblems)
{
    VOREL_NEED_HTTP_TEST_BACK_END();
    testing::FHttpTestBackEnd BackEnd({.Tls = std::nullopt, .AdminKey = AccountsTestKey});
    FHttpClient Client(BackEnd.Url(), AccountsTestClientOptions());
    const std::string Password = BenchAccounts::DerivePassword(AccountsTestKey);
    // Account 2 was made with another admin key (409, then a refused sign-in);
    // account 4 by an earlier run with this key (409, counted nowhere).
    BackEnd.AddAccount("vbench0002", BenchAccounts::DerivePassword("another-key"));
    BackEnd.AddAccount("vbench0004", Password);
    // Account 5 answers first, so the ready list is sorted, not arrival order.
    BackEnd.Fault(R"("path": "/account/api/oauth/token", "times": 1, "delay": 0.3)");

    FAccountsConsole Console;
    const BenchAccounts::Result Prepared = BenchAccounts::PrepareAsync(Client, AccountsTestKey, 5, {});
    EXPECT_EQ(AccountsReadyNames(Prepared),
              (std::vector<std::string>{"vbench0001", "vbench0003", "vbench0004", "vbench0005"}));
    for (const BenchAccounts::Account& Each : Prepared.Ready)
    {
        EXPECT_FALSE(Each.AccountId.empty());
        EXPECT_FALSE(Each.Token.empty());
    }
    ASSERT_EQ(Prepared.Problems.size(), 1u);
    EXPECT_EQ(Prepared.Problems[0].rfind("1 benchmark accounts could not sign in (VOREL_PASSWORD_LOGIN=false, or they "
                                         "were made with another admin key) - first: signing in vbench0002: 400 ",
                                         0),
              0u)
        << Prepared.Problems[0];
    EXPECT_EQ(Console.Text(), "  created 3 new benchmark accounts\n");

    // A second run with the same key finds them all: no line, every account ready but 2.
    FAccountsConsole Again;
    const BenchAccounts::Result Second = BenchAccounts::PrepareAsync(Client, AccountsTestKey, 5, {});
    EXPECT_EQ(Second.Ready.size(), 4u);
    EXPECT_EQ(Again.Text(), "");
    EXPECT_EQ(Console.Text().find(Password), std::string::npos);
}

TEST(BenchAccounts, BothProblemLinesShareTheFirstText)
{
    VOREL_NEED_HTTP_TEST_BACK_END();
    testing::FHttpTestBackEnd BackEnd({.Tls = std::nullopt, .AdminKey = AccountsTestKey});
    FHttpClient Client(BackEnd.Url(), AccountsTestClientOptions());
    BackEnd.AddAccount("vbench0003", BenchAccounts::DerivePassword("another-key"));
    BackEnd.Fault(R"("path": "/admin/api/users", "method": "POST", "times": 1, "status": 500, "body": "disk full")");
    // Revision answers: one without the member gives 0.
    FAccountsConsole Console;
    const BenchAccounts::Result Prepared = BenchAccounts::PrepareAsync(Client, AccountsTestKey, 3, {}, 1);
    EXPECT_EQ(AccountsReadyNames(Prepared), (std::vector<std::string>{"vbench0002"}));
    EXPECT_EQ(Prepared.Problems,
              (std::vector<std::string>{
                  "1 benchmark accounts could not be created - first: creating vbench0001: 500 disk full",
                  "1 benchmark accounts could not sign in (VOREL_PASSWORD_LOGIN=false, or they were made with another "
                  "admin key) - first: creating vbench0001: 500 disk full"}));
    EXPECT_EQ(Console.Text(), "  created 1 new benchmark accounts\n");
}

TEST(BenchAccounts, ProfileRevisionOrZero)
{
    VOREL_NEED_HTTP_TEST_BACK_END();
    testing::FHttpTestBackEnd BackEnd({.Tls = std::nullopt, .AdminKey = AccountsTestKey});
    FHttpClient Client(BackEnd.Url(), AccountsTestClientOptions());
    const std::string Password = BenchAccounts::DerivePassword(AccountsTestKey);
    const BenchAccounts::Account First = BackEnd.AddAccount("vbench0001", Password);
    const BenchAccounts::Account Second = BackEnd.AddAccount("vbench0002", Password);
    const std::string FirstProfile = HttpBench::FullProfilePath(First);
    BackEnd.Fault("\"path\": \"" + FirstProfile.substr(0, FirstProfile.find('?')) + "\", \"times\": 1, \"status\": 500");
    const BenchAccounts::Result Prepared = BenchAccounts::PrepareAsync(Client, AccountsTestKey, 2, {});
    ASSERT_EQ(Prepared.Ready.size(), 2u);
    EXPECT_EQ(Prepared.Ready[0].OrvaneRevision, 0);
    EXPECT_EQ(Prepared.Ready[1].OrvaneRevision, Second.OrvaneRevision);
    EXPECT_EQ(Prepared.Ready[1].AccountId, Second.AccountId);
    EXPECT_TRUE(Prepared.Problems.empty());

    // A revision written with a fraction is a format failure, as a count of
    // the back end's process figures is.
    const std::string SecondProfile = HttpBench::FullProfilePath(Second);
    BackEnd.Fault("\"path\": \"" + SecondProfile.substr(0, SecondProfile.find('?')) + "\", \"times\": 1, \"revision_float\": 7");
    EXPECT_THROW(BenchAccounts::PrepareAsync(Client, AccountsTestKey, 2, {}), FFormatException);
}

TEST(BenchAccounts, BrokenAnswersAndCancellationEndThePreparation)
{
    VOREL_NEED_HTTP_TEST_BACK_END();
    testing::FHttpTestBackEnd BackEnd({.Tls = std::nullopt, .AdminKey = AccountsTestKey});
    FHttpClient Client(BackEnd.Url(), AccountsTestClientOptions());
    {
        BackEnd.Fault(R"("path": "/account/api/oauth/token", "times": 1, "no_access_token": true)");
        FAccountsConsole Console;
        EXPECT_THROW(BenchAccounts::PrepareAsync(Client, AccountsTestKey, 3, {}), std::runtime_error);
        EXPECT_EQ(Console.Text(), "");
    }
    {
        std::stop_source Stop;
        Stop.request_stop();
        EXPECT_THROW(BenchAccounts::PrepareAsync(Client, AccountsTestKey, 3, Stop.get_token()), FOperationCanceled);
    }
    {
        FHttpClient Nowhere(*FHttpUrl::Parse("http://127.0.0.1:1/"), AccountsTestClientOptions());
        EXPECT_THROW(BenchAccounts::PrepareAsync(Nowhere, AccountsTestKey, 3, {}), FHttpRequestException);
    }
}

} // namespace
} // namespace vorel
