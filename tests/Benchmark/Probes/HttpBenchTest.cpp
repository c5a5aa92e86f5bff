#include "Benchmark/Probes/HttpBench.h"
#include "Benchmark/Probes/HttpTestBackEnd.h"
#include "Benchmark/Report.h"

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <unistd.h>

#include <set>

namespace vorel
{
namespace
{
using testing::FHttpTestBackEnd;
using testing::FLoggedRequest;
using namespace std::chrono_literals;

FHttpClientOptions HttpBenchTestClientOptions()
{
    FHttpClientOptions Options;
    Options.RequestTimeout = 5000ms;
    Options.IoThreads = 1;
    return Options;
}

FHttpUrl HttpUrlOf(std::string_view Text) { return *FHttpUrl::Parse(Text); }

// --- fixed data --------------------------------------------------------------

TEST(HttpBench, ClientAuthorizationIsBasicOfTheCredential)
{
    const std::string Default = HttpBench::ClientAuthorizationOf(HttpBench::DefaultClientCredential);
    EXPECT_EQ(Default, "basic YzdlMmE5ZDRmMWI4ZTNhNmQ5YzJmNWI4ZTFhNGQ3YzA6OWU2YjNmMGM3YTRkMWU4YjVmMmM5YTZkM2UwYjdmNGM=");
    EXPECT_EQ(Default.size(), 94u);
    // Without the setting, the configured value is the default's.
    if (!std::getenv(std::string(HttpBench::CredentialSetting).c_str()))
    {
        EXPECT_EQ(HttpBench::ClientAuthorization(), Default);
    }
    EXPECT_NE(HttpBench::ClientAuthorizationOf("00000000000000000000000000000000:11111111111111111111111111111111"), Default);
}

TEST(HttpBench, BodiesCarryTheirContentTypes)
{
    EXPECT_EQ(HttpBench::Json("{}"), (FHttpContent{"{}", "application/json; charset=utf-8"}));
    EXPECT_EQ(HttpBench::Form({{"grant_type", "password"}, {"username", "vbench0001"}, {"password", "a b&c=d/é"}}),
              (FHttpContent{"grant_type=password&username=vbench0001&password=a+b%26c%3Dd%2F%C3%A9",
                            "application/x-www-form-urlencoded"}));
}

TEST(HttpBench, AccountBodiesAreTheBackEndsForms)
{
    EXPECT_EQ(HttpBench::PasswordGrant("vbench0001", "vbp-0a1b"),
              (FHttpContent{"grant_type=password&username=vbench0001&password=vbp-0a1b", "application/x-www-form-urlencoded"}));
    EXPECT_EQ(HttpBench::AccountCreation("vbench0001", "vbp-0a1b"),
              (FHttpContent{R"({"username":"vbench0001","password":"vbp-0a1b"})", "application/json; charset=utf-8"}));
    // Whatever the text, the body stays one JSON object of two strings.
    EXPECT_EQ(HttpBench::AccountCreation("a\"b", "c\\d").Bytes, R"({"username":"a\"b","password":"c\\d"})");
    EXPECT_EQ(HttpBench::BearerAuthorization(BenchAccounts::Account{"n", "i", "tok", 0}), "bearer tok");
}

TEST(HttpBench, LoginSequenceHasFourteenRowsWithTwoPosts)
{
    const auto& Rows = HttpBench::LoginSequence();
    ASSERT_EQ(Rows.size(), 14u);
    std::vector<size_t> Posts, WithId;
    for (size_t I = 0; I < Rows.size(); ++I)
    {
        if (Rows[I].Method == "POST") Posts.push_back(I + 1);
        if (Rows[I].Path.find("{id}") != std::string_view::npos) WithId.push_back(I + 1);
    }
    EXPECT_EQ(Posts, (std::vector<size_t>{9, 10}));
    EXPECT_EQ(WithId, (std::vector<size_t>{2, 8, 9, 10, 13, 14}));
    EXPECT_EQ(Rows[10].Path, "/kelvoran/api/storefront/v2/catalog");
}

TEST(HttpBench, OutcomeAndSettingsTextForms)
{
    EXPECT_EQ((Outcome{false, 120, "HTTP 404"}).ToString(), "Outcome { Ok = False, Bytes = 120, Error = HTTP 404 }");

    HttpBench::Settings Settings;
    Settings.Server = HttpUrlOf("http://127.0.0.1:9000");
    Settings.XmppMax = 30;
    Settings.StepDuration = FTimeSpan(0.5);
    EXPECT_EQ(Settings.ToString(), "Settings { Server = http://127.0.0.1:9000/, AdminKey = , XmppMax = 30, "
                                   "StepDuration = 00:00:00.5000000, MaxConcurrency = 1024, Quick = False }");
    // The mask is one text for every key, so not even the key's length shows.
    std::set<std::string> Texts;
    for (const char* Key : {"", "Zq9", "a-much-longer-admin-key-0123456789"})
    {
        Settings.AdminKey = Key;
        const std::string Text = Settings.ToString();
        if (*Key)
        {
            EXPECT_EQ(Text.find(Key), std::string::npos);
        }
        Texts.insert(Text);
    }
    EXPECT_EQ(Texts.size(), 1u);
    EXPECT_NE(Texts.begin()->find("AdminKey = ***,"), std::string::npos);

    // Equality: the address without user information and fragment; the key exactly.
    HttpBench::Settings A, B;
    A.Server = HttpUrlOf("http://u:p@h:1/x#one");
    B.Server = HttpUrlOf("http://h:1/x#two");
    EXPECT_EQ(A, B);
    A.AdminKey = "Key";
    B.AdminKey = "key";
    EXPECT_NE(A, B);
    B.AdminKey = std::nullopt;
    A.AdminKey = "";
    EXPECT_NE(A, B);

    BenchAccounts::Account Account{"vbench0001", "id", "token-secret", 7};
    EXPECT_EQ(Account.ToString().find("token-secret"), std::string::npos);
    BenchAccounts::Result Prepared{{Account}, "password-secret", {}};
    EXPECT_EQ(Prepared.ToString().find("password-secret"), std::string::npos);
}

// --- same machine ------------------------------------------------------------

TEST(HttpBench, IsLocalKnowsLoopbackAndThisMachine)
{
    const struct
    {
        const char* Url;
        bool bLocal;
    } Cases[] = {
        {"http://localhost:8000/", true},
        {"http://LOCALHOST/", true},
        {"http://Loopback/", true},
        {"http://127.8.9.10/", true},
        {"http://[::1]:8000/", true},
        {"http://[::ffff:127.0.0.1]/", true},
        {"http://[::127.0.0.1]/", true},
        {"http://0.0.0.0/", false},
        {"http://[::]/", false},
        {"http://no-such-host.invalid/", false},
        {"http://192.0.2.1/", false}, // documentation range: no machine here has it
    };
    for (const auto& Case : Cases) EXPECT_EQ(HttpBench::IsLocal(HttpUrlOf(Case.Url)), Case.bLocal) << Case.Url;

    // This machine's own name resolves to its own addresses.
    char Name[256] = {};
    ASSERT_EQ(gethostname(Name, sizeof(Name) - 1), 0);
    EXPECT_TRUE(HttpBench::IsLocal(HttpUrlOf(std::string("http://") + Name + ":8000/")));

    // An interface address that the host name does not resolve to is another
    // machine by this rule.
    std::set<std::string> Named;
    if (addrinfo* List = nullptr; getaddrinfo(Name, nullptr, nullptr, &List) == 0)
    {
        for (const addrinfo* Each = List; Each; Each = Each->ai_next)
            if (Each->ai_family == AF_INET)
            {
                char Text[INET_ADDRSTRLEN] = {};
                inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(Each->ai_addr)->sin_addr, Text, sizeof(Text));
                Named.insert(Text);
            }
        freeaddrinfo(List);
    }
    ifaddrs* Interfaces = nullptr;
    ASSERT_EQ(getifaddrs(&Interfaces), 0);
    for (const ifaddrs* Each = Interfaces; Each; Each = Each->ifa_next)
    {
        if (!Each->ifa_addr || Each->ifa_addr->sa_family != AF_INET) continue;
        char Text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(Each->ifa_addr)->sin_addr, Text, sizeof(Text));
        if (Named.count(Text) || std::string_view(Text).starts_with("127.")) continue;
        EXPECT_FALSE(HttpBench::IsLocal(HttpUrlOf(std::string("http://") + Text + "/"))) << Text;
    }
    freeifaddrs(Interfaces);
}

TEST(HttpBench, CleartextWarningOnlyForPlainHttpElsewhere)
{
    EXPECT_TRUE(HttpBench::CleartextWarning(HttpUrlOf("http://backend.example/"), false).has_value());
    EXPECT_FALSE(HttpBench::CleartextWarning(HttpUrlOf("http://backend.example/"), true).has_value());
    EXPECT_FALSE(HttpBench::CleartextWarning(HttpUrlOf("https://backend.example/"), false).has_value());
}

TEST(HttpBench, FailureAndProblemTexts)
{
    EXPECT_EQ(HttpBench::FailureText(FHttpRequestException("could not connect to h:1", "Connection refused")),
              "Connection refused");
    EXPECT_EQ(HttpBench::FailureText(FHttpIoException("broke off", "")), "broke off");
    EXPECT_EQ(HttpBench::FailureText(FHttpTimeoutException("no answer")), "no answer");
    EXPECT_EQ(HttpBench::FailureText(FOperationCanceled()), "the operation was canceled");

    EXPECT_EQ(HttpBench::ProblemText("short\r\nbody\x1b[31m"), "short  body [31m");
    const std::string Long = HttpBench::ProblemText(std::string(5000, 'e'));
    EXPECT_EQ(Long, std::string(HttpBench::MaxProblemChars, 'e') + "...");
    // A cut never splits a character.
    const std::string Wide = HttpBench::ProblemText(std::string(HttpBench::MaxProblemChars - 1, 'a') + "\xc3\xa9\xc3\xa9");
    EXPECT_EQ(Wide, std::string(HttpBench::MaxProblemChars - 1, 'a') + "\xc3\xa9...");
}

// --- request kinds: account picks ---------------------------------------------

TEST(HttpBench, AccountPicksFollowWorkerAndCall)
{
    const struct
    {
        int32_t Worker;
        int64_t Call;
        size_t Accounts;
        size_t Password;
        size_t Profile;
    } Cases[] = {
        {0, 0, 64, 0, 0},     {0, 2, 64, 2, 2},      {1, 0, 64, 47, 1},   {1, 1, 64, 48, 2},
        {2, 0, 64, 30, 2},    {3, 0, 64, 13, 3},     {1, 0, 100, 19, 1},  {2, 0, 100, 38, 2},
        {0, 99, 100, 99, 99}, {0, 100, 100, 0, 0},   {5, 0, 3, 7919 * 5 % 3, 2}, {63, 0, 7919, 0, 63},
        {0, 0, 1, 0, 0},      {40, 1000000, 1, 0, 0},
    };
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(HttpBench::PasswordLoginAccount(Case.Worker, Case.Call, Case.Accounts), Case.Password);
        EXPECT_EQ(HttpBench::ProfileAccount(Case.Worker, Case.Call, Case.Accounts), Case.Profile);
    }
    std::set<size_t> Starts;
    for (int32_t W = 0; W < 64; ++W) Starts.insert(HttpBench::PasswordLoginAccount(W, 0, 64));
    EXPECT_EQ(Starts.size(), 64u);
}

TEST(HttpBench, ProfilePathsPutTheAccountInAsItIs)
{
    BenchAccounts::Account Account{"vbench0001", "", "t", 0};
    EXPECT_EQ(HttpBench::FullProfilePath(Account),
              "/kelvoran/api/game/v2/profile//client/QueryProfile?profileId=orvane&rvn=-1");
    EXPECT_EQ(HttpBench::UnchangedProfilePath(Account),
              "/kelvoran/api/game/v2/profile//client/QueryProfile?profileId=orvane&rvn=0");
    Account.AccountId = "a/b";
    Account.OrvaneRevision = -1234;
    EXPECT_EQ(HttpBench::UnchangedProfilePath(Account),
              "/kelvoran/api/game/v2/profile/a/b/client/QueryProfile?profileId=orvane&rvn=-1234");
}

// --- against the test back end ------------------------------------------------

TEST(HttpBench, LoginReplaySendsTheRowsInOrder)
{
    VOREL_NEED_HTTP_TEST_BACK_END();
    FHttpTestBackEnd BackEnd;
    const BenchAccounts::Account Account = BackEnd.AddAccount("vbench0001", "pw");
    FHttpClient Client(BackEnd.Url(), HttpBenchTestClientOptions());

    const Outcome Whole = HttpBench::RunLoginSequence(Client, Account, {});
    const std::vector<FLoggedRequest> Log = BackEnd.Requests();
    ASSERT_EQ(Log.size(), 14u);
    int64_t Sum = 0;
    for (size_t I = 0; I < 14; ++I)
    {
        const HttpBench::LoginRow& Row = HttpBench::LoginSequence()[I];
        SCOPED_TRACE(Row.Path);
        std::string Expected(Row.Path);
        if (const size_t At = Expected.find("{id}"); At != std::string::npos) Expected.replace(At, 4, Account.AccountId);
        EXPECT_EQ(Log[I].Method, Row.Method);
        EXPECT_EQ(Log[I].Target, Expected);
        EXPECT_EQ(Log[I].Header("Authorization"), "bearer " + Account.Token);
        EXPECT_EQ(Log[I].Header("Accept-Encoding"), "gzip");
        if (Row.Method == "POST")
        {
            EXPECT_EQ(Log[I].Body, "{}");
            EXPECT_EQ(Log[I].Header("Content-Type"), "application/json; charset=utf-8");
        }
        else
        {
            EXPECT_EQ(Log[I].Body, "");
            EXPECT_EQ(Log[I].Header("Content-Length"), std::nullopt);
            EXPECT_EQ(Log[I].Header("Content-Type"), std::nullopt);
        }
        EXPECT_EQ(Log[I].Status, 200);
        Sum += Log[I].AnswerBytes;
    }
    EXPECT_EQ(Whole, (Outcome{true, Sum, std::nullopt}));

    // A failing row ends the replay there, with the row's template in the error.
    const struct
    {
        size_t Row; // 1-based
        int32_t Status;
        const char* Error;
    } Failures[] = {
        {11, 500, "GET /kelvoran/api/storefront/v2/catalog: HTTP 500"},
        {1, 401, "GET /account/api/oauth/verify: HTTP 401"},
        {2, 500, "GET /account/api/public/account/{id}: HTTP 500"},
        {9, 503, "POST /kelvoran/api/game/v2/profile/{id}/client/QueryProfile?profileId=common_core&rvn=-1: HTTP 503"},
    };
    for (const auto& Failure : Failures)
    {
        SCOPED_TRACE(Failure.Error);
        BackEnd.Clear();
        std::string Path(HttpBench::LoginSequence()[Failure.Row - 1].Path);
        if (const size_t At = Path.find("{id}"); At != std::string::npos) Path.replace(At, 4, Account.AccountId);
        Path = Path.substr(0, Path.find('?'));
        BackEnd.Fault("\"path\": \"" + Path + "\", \"status\": " + std::to_string(Failure.Status) + ", \"body_bytes\": 33");
        const Outcome Stopped = HttpBench::RunLoginSequence(Client, Account, {});
        const std::vector<FLoggedRequest> Sent = BackEnd.Requests();
        ASSERT_EQ(Sent.size(), Failure.Row);
        int64_t Before = 0;
        for (size_t I = 0; I + 1 < Failure.Row; ++I) Before += Sent[I].AnswerBytes;
        EXPECT_EQ(Stopped, (Outcome{false, Before, Failure.Error}));
    }

    // A request that gets no answer ends the replay with its failure.
    BackEnd.Clear();
    BackEnd.Fault(R"("path": "/kelvoran/api/cloudstorage/system", "status": 200, "body_bytes": 90000, "reset_after": 10)");
    EXPECT_THROW(HttpBench::RunLoginSequence(Client, Account, {}), FHttpIoException);
    EXPECT_EQ(BackEnd.Requests().size(), 7u);
}

TEST(HttpBench, ProfileSizeAddsBothSizesOrANote)
{
    VOREL_NEED_HTTP_TEST_BACK_END();
    FHttpTestBackEnd BackEnd;
    const BenchAccounts::Account Account = BackEnd.AddAccount("vbench0001", "pw");
    FHttpClient Client(BackEnd.Url(), HttpBenchTestClientOptions());
    {
        Report::Section Section("http");
        HttpBench::ProfileSize(Section, Client, Account, {});
        const std::vector<FLoggedRequest> Log = BackEnd.Requests();
        ASSERT_EQ(Log.size(), 2u);
        EXPECT_EQ(Log[0].Header("Accept-Encoding"), std::nullopt);
        EXPECT_EQ(Log[1].Header("Accept-Encoding"), "gzip");
        EXPECT_EQ(Log[0].Target, HttpBench::FullProfilePath(Account));
        ASSERT_EQ(Section.Metrics().size(), 2u);
        EXPECT_EQ(Section.Metrics()[0],
                  (Report::FMetric{"orvaneProfileSize", static_cast<double>(Log[0].AnswerBytes) / 1024, "KiB"}));
        EXPECT_EQ(Section.Metrics()[1],
                  (Report::FMetric{"orvaneProfileGzip", static_cast<double>(Log[1].AnswerBytes) / 1024, "KiB"}));
        EXPECT_LT(Log[1].AnswerBytes, Log[0].AnswerBytes);
        EXPECT_TRUE(Section.Notes().empty());
    }
    const std::string Path = HttpBench::FullProfilePath(Account).substr(0, HttpBench::FullProfilePath(Account).find('?'));
    // 401 then a good answer; a good answer then 500: both sent, only the note.
    const std::vector<std::vector<std::string>> FaultSets = {
        {R"("status": 401, "times": 1)"},
        {R"("status": 200, "times": 1)", R"("status": 500)"},
    };
    for (const auto& Faults : FaultSets)
    {
        SCOPED_TRACE(Faults[0]);
        BackEnd.Clear();
        for (const std::string& Fault : Faults) BackEnd.Fault("\"path\": \"" + Path + "\", " + Fault);
        Report::Section Section("http");
        HttpBench::ProfileSize(Section, Client, Account, {});
        EXPECT_EQ(BackEnd.Requests().size(), 2u);
        EXPECT_TRUE(Section.Metrics().empty());
        EXPECT_EQ(Section.Notes(), (std::vector<std::string>{
                                       "QueryProfile failed for a benchmark account; the profile tests below will show errors."}));
    }

    // A request that got no answer fails the measurement: nothing is added.
    BackEnd.Clear();
    BackEnd.Fault("\"path\": \"" + Path + "\", \"status\": 200, \"body_bytes\": 90000, \"reset_after\": 10");
    Report::Section Broken("http");
    EXPECT_THROW(HttpBench::ProfileSize(Broken, Client, Account, {}), FHttpIoException);
    EXPECT_EQ(BackEnd.Requests().size(), 1u);
    EXPECT_TRUE(Broken.Metrics().empty());
    EXPECT_TRUE(Broken.Notes().empty());
}

TEST(HttpBench, RequestKindsSendTheirRequests)
{
    VOREL_NEED_HTTP_TEST_BACK_END();
    FHttpTestBackEnd BackEnd;
    HttpBench::LoadContext Context;
    FHttpClient Client(BackEnd.Url("127.0.0.1", "/base/"), HttpBenchTestClientOptions());
    Context.Client = &Client;
    Context.Preparation = BenchAccounts::Result{{}, "shared-Password-1", {}};
    for (const char* Name : {"vbench0001", "vbench0002", "vbench0003"})
        Context.Accounts.push_back(BackEnd.AddAccount(Name, Context.Preparation->Password));

    const std::vector<HttpBench::RequestKind> Kinds = HttpBench::RequestKinds(Context);
    std::vector<std::string> Keys;
    for (const auto& Kind : Kinds) Keys.push_back(Kind.Key);
    ASSERT_EQ(Keys, (std::vector<std::string>{"staticPage", "lightApi", "passwordLogin", "queryProfileFull",
                                              "queryProfileUnchanged", "loginSequence"}));
    EXPECT_EQ(Kinds[2].Ceiling, 64);
    EXPECT_EQ(Kinds[0].Ceiling, 2147483647);
    EXPECT_EQ(Kinds[5].Title, "a game client's sign-in: 14 requests after the token (row = logins/s)");

    const struct
    {
        size_t Kind;
        int32_t Worker;
        int64_t Call;
        size_t Account;
        const char* Method;
        std::string Target;
        std::optional<std::string> Authorization;
        std::optional<std::string> Gzip;
        std::string Body;
    } Cases[] = {
        {0, 3, 9, 0, "GET", "/", std::nullopt, std::nullopt, ""},
        {1, 0, 0, 0, "GET", "/kelvoran/api/v2/versioncheck/Windows", std::nullopt, std::nullopt, ""},
        {2, 1, 0, 7919 % 3, "POST", "/account/api/oauth/token", HttpBench::ClientAuthorization(), std::nullopt,
         "grant_type=password&username=vbench0003&password=shared-Password-1"},
        {3, 1, 1, 2, "POST", HttpBench::FullProfilePath(Context.Accounts[2]), "bearer " + Context.Accounts[2].Token, "gzip", "{}"},
        {4, 5, 0, 2, "POST", HttpBench::UnchangedProfilePath(Context.Accounts[2]), "bearer " + Context.Accounts[2].Token, "gzip", "{}"},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Kinds[Case.Kind].Key);
        BackEnd.Clear();
        const Outcome Result = Kinds[Case.Kind].Operation(Case.Worker, Case.Call, {});
        const std::vector<FLoggedRequest> Log = BackEnd.Requests();
        ASSERT_EQ(Log.size(), 1u);
        EXPECT_EQ(Result, (Outcome{true, Log[0].AnswerBytes, std::nullopt}));
        EXPECT_EQ(Log[0].Method, Case.Method);
        EXPECT_EQ(Log[0].Target, Case.Target);
        EXPECT_EQ(Log[0].Header("Authorization"), Case.Authorization);
        EXPECT_EQ(Log[0].Header("Accept-Encoding"), Case.Gzip);
        EXPECT_EQ(Log[0].Body, Case.Body);
    }
    // The unchanged-profile answer is the short one: the revision matched.
    BackEnd.Clear();
    Kinds[3].Operation(0, 0, {});
    Kinds[4].Operation(0, 0, {});
    const std::vector<FLoggedRequest> Both = BackEnd.Requests();
    ASSERT_EQ(Both.size(), 2u);
    EXPECT_LT(Both[1].AnswerBytes * 4, Both[0].AnswerBytes);

    BackEnd.Clear();
    const Outcome Login = Kinds[5].Operation(2, 2, {});
    EXPECT_TRUE(Login.Ok);
    const std::vector<FLoggedRequest> Replay = BackEnd.Requests();
    ASSERT_EQ(Replay.size(), 14u);
    EXPECT_EQ(Replay[0].Header("Authorization"), "bearer " + Context.Accounts[1].Token);

    // Workers call the kinds at once through the one client.
    BackEnd.Clear();
    std::atomic<int32_t> Oks{0};
    {
        std::vector<std::jthread> Workers;
        for (int32_t W = 0; W < 6; ++W)
            Workers.emplace_back([&, W] {
                for (int64_t N = 0; N < 3; ++N)
                    for (size_t K : {0, 2, 3, 4}) Oks += Kinds[K].Operation(W, N, {}).Ok ? 1 : 0;
            });
    }
    EXPECT_EQ(Oks.load(), 6 * 3 * 4);
}

} // namespace
} // namespace vorel
