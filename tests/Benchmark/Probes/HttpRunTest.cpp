#include "Benchmark/Probes/HttpBench.h"
#include "Benchmark/Probes/HttpTestBackEnd.h"
#include "Benchmark/Report.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace vorel
{
namespace
{
using namespace std::chrono_literals;

class FHttpRunConsole
{
public:
    FHttpRunConsole() : Previous(Report::Out()) { Report::SetOut(&Writer); }
    ~FHttpRunConsole() { Report::SetOut(Previous); }
    std::string Text() const { return Writer.Text(); }

private:
    FConsoleWriter* Previous;
    FStringConsoleWriter Writer;
};

HttpBench::Settings HttpRunSettings(const FHttpUrl& Server, std::optional<std::string> AdminKey)
{
    HttpBench::Settings Settings;
    Settings.Server = Server;
    Settings.AdminKey = std::move(AdminKey);
    Settings.XmppMax = 5;
    Settings.StepDuration = FTimeSpan(0.05);
    Settings.MaxConcurrency = 2;
    Settings.Quick = true;
    return Settings;
}

std::vector<std::string> HttpRunSectionKeys(const Report& Results)
{
    std::vector<std::string> Keys;
    for (const Report::Section& Each : Results.Sections()) Keys.push_back(Each.Key());
    return Keys;
}

std::vector<std::string> HttpRunTableNames(const Report::Section& Section)
{
    std::vector<std::string> Names;
    for (const Report::FTable& Each : Section.Tables()) Names.push_back(Each.Name);
    return Names;
}

const std::string HttpRunPassNote =
    "Pass --admin-key (or set VOREL_ADMIN_KEY) to also measure sign-in, profiles, the login sequence and XMPP.";
const std::string HttpRunSharedNote = "Server and load generator share this machine's CPU, so every figure is a floor.";

TEST(HttpRun, UnreachableOrWrongServerEndsAfterOneNote)
{
    FHttpRunConsole Console;
    {
        Report Results;
        HttpBench::RunAsync(Results, HttpRunSettings(*FHttpUrl::Parse("http://127.0.0.1:1/"), "k"), {});
        ASSERT_EQ(HttpRunSectionKeys(Results), std::vector<std::string>{"http"});
        const Report::Section& Section = Results.Sections()[0];
        ASSERT_EQ(Section.Metrics().size(), 1u);
        EXPECT_EQ(Section.Metrics()[0].Value, FReportValue("http://127.0.0.1:1/"));
        ASSERT_EQ(Section.Notes().size(), 1u);
        EXPECT_EQ(Section.Notes()[0].rfind("Could not reach http://127.0.0.1:1/: ", 0), 0u) << Section.Notes()[0];
    }
    VOREL_NEED_HTTP_TEST_BACK_END();
    testing::FHttpTestBackEnd BackEnd;
    for (int32_t Status : {404, 300})
    {
        BackEnd.Fault(fmt::format(R"("path": "/kelvoran/api/v2/versioncheck/Windows", "times": 1, "status": {})", Status));
        Report Results;
        HttpBench::RunAsync(Results, HttpRunSettings(BackEnd.Url(), std::nullopt), {});
        EXPECT_EQ(Results.Sections()[0].Notes(),
                  std::vector<std::string>{fmt::format(
                      "The server answered {} to a version check - is this Vorel.Server.Http?", Status)});
    }
}

TEST(HttpRun, WithoutAWorkingKeyOnlyTheOpenRampsRun)
{
    VOREL_NEED_HTTP_TEST_BACK_END();
    testing::FHttpTestBackEnd BackEnd({.Tls = std::nullopt, .AdminKey = "right"});
    FHttpRunConsole Console;
    {
        Report Results;
        HttpBench::RunAsync(Results, HttpRunSettings(BackEnd.Url(), std::nullopt), {});
        ASSERT_EQ(HttpRunSectionKeys(Results), std::vector<std::string>{"http"});
        const Report::Section& Section = Results.Sections()[0];
        EXPECT_EQ(HttpRunTableNames(Section), (std::vector<std::string>{"staticPage", "lightApi"}));
        EXPECT_EQ(Section.Notes(), (std::vector<std::string>{HttpRunSharedNote, HttpRunPassNote}));
        for (const testing::FLoggedRequest& Each : BackEnd.Requests())
            EXPECT_EQ(Each.Target.rfind("/admin/", 0), std::string::npos) << Each.Target;
    }
    {
        Report Results;
        HttpBench::RunAsync(Results, HttpRunSettings(BackEnd.Url(), "wrong"), {});
        ASSERT_EQ(HttpRunSectionKeys(Results), std::vector<std::string>{"http"});
        EXPECT_EQ(Results.Sections()[0].Notes(),
                  (std::vector<std::string>{HttpRunSharedNote,
                                            "The admin key was not accepted (or the server is too old to report process "
                                            "stats) - server CPU and memory are not measured.",
                                            HttpRunPassNote}));
    }
}

TEST(HttpRun, NoAccountReadyEndsAfterTheProblems)
{
    VOREL_NEED_HTTP_TEST_BACK_END();
    testing::FHttpTestBackEnd BackEnd({.Tls = std::nullopt, .AdminKey = "right"});
    BackEnd.Fault(R"("path": "/admin/api/users", "method": "POST", "times": 1000, "status": 503, "body": "later")");
    FHttpRunConsole Console;
    Report Results;
    HttpBench::RunAsync(Results, HttpRunSettings(BackEnd.Url(), "right"), {});
    ASSERT_EQ(HttpRunSectionKeys(Results), std::vector<std::string>{"http"});
    const Report::Section& Section = Results.Sections()[0];
    EXPECT_EQ(Section.Metrics().back().Name, "benchAccounts");
    EXPECT_EQ(Section.Metrics().back().Value, FReportValue(0));
    // Eight accounts are in flight, so any of the first may be the first refused.
    const std::string& Problem = Section.Notes().back();
    EXPECT_EQ(Problem.rfind("64 benchmark accounts could not be created - first: creating vbench00", 0), 0u) << Problem;
    EXPECT_TRUE(Problem.ends_with(": 503 later")) << Problem;
    EXPECT_NE(Console.Text().find("  preparing 64 benchmark accounts (vbench0001...) ...\n"), std::string::npos);
}

TEST(HttpRun, AWholeRunWritesHttpXmppAndHttpEnd)
{
    VOREL_NEED_HTTP_TEST_BACK_END();
    testing::FHttpTestBackEnd BackEnd({.Tls = std::nullopt, .AdminKey = "right"});
    FHttpRunConsole Console;
    Report Results;
    HttpBench::RunAsync(Results, HttpRunSettings(BackEnd.Url(), "right"), {});
    ASSERT_EQ(HttpRunSectionKeys(Results), (std::vector<std::string>{"http", "xmpp", "httpEnd"}));
    const Report::Section& Section = Results.Sections()[0];
    EXPECT_EQ(HttpRunTableNames(Section), (std::vector<std::string>{"staticPage", "lightApi", "passwordLogin",
                                                                     "queryProfileFull", "queryProfileUnchanged",
                                                                     "loginSequence"}));
    std::vector<std::string> Metrics;
    for (const Report::FMetric& Each : Section.Metrics()) Metrics.push_back(Each.Name);
    for (const char* Name : {"server", "sameMachine", "serverWorkingSetAtStart", "serverProcessors", "benchAccounts"})
        EXPECT_NE(std::find(Metrics.begin(), Metrics.end(), Name), Metrics.end()) << Name;
    // Fourteen requests in a row, or one password hash, may take over a
    // second on a busy machine, and so may a step of the lighter kinds while
    // the machine's other cores are all taken: then the ramp says so instead
    // of giving its best step.
    const std::vector<std::string>& Notes = Section.Notes();
    for (const auto& [Metric, Key] : {std::pair{"staticPageMaxPerSecond", "staticPage"},
                                      std::pair{"lightApiP99AtMax", "lightApi"},
                                      std::pair{"passwordLoginMaxPerSecond", "passwordLogin"},
                                      std::pair{"loginSequenceP99AtMax", "loginSequence"}})
        EXPECT_TRUE(std::find(Metrics.begin(), Metrics.end(), Metric) != Metrics.end() ||
                    std::find(Notes.begin(), Notes.end(),
                              std::string(Key) + ": even one request at a time failed or took over a second.") !=
                        Notes.end())
            << Metric;
    EXPECT_EQ(Section.Notes().back(), "A step is kept while errors stay under 1% and the 99th percentile under 1 s; the "
                                      "ramp stops when two steps in a row add under 10% throughput.");
    // The XMPP ramp is the last measurement: one step up to --xmpp-max, every
    // connection closed again.
    const Report::Section& Xmpp = Results.Sections()[1];
    ASSERT_EQ(Xmpp.Tables().size(), 1u);
    ASSERT_EQ(Xmpp.Tables()[0].Rows.size(), 1u);
    EXPECT_EQ(Xmpp.Tables()[0].Rows[0][0], FReportValue(5));
    ASSERT_FALSE(Xmpp.Metrics().empty());
    EXPECT_EQ(Xmpp.Metrics()[0].Name, "connectionsHeld");
    EXPECT_NE(Console.Text().find("  closing 5 XMPP connections ...\n"), std::string::npos);
    const Report::Section& End = Results.Sections()[2];
    ASSERT_EQ(End.Metrics().size(), 2u);
    EXPECT_EQ(End.Metrics()[0].Name, "serverWorkingSet");
    EXPECT_EQ(End.Metrics()[1].Name, "serverGcHeap");
    EXPECT_EQ(Console.Text().find("right"), std::string::npos);
}

TEST(HttpRun, AFailureOutsideTheCountedKindsEndsOnlyItsPart)
{
    VOREL_NEED_HTTP_TEST_BACK_END();
    testing::FHttpTestBackEnd BackEnd({.Tls = std::nullopt, .AdminKey = "right"});
    // The sign-in answers without a token: the preparation fails, the run
    // notes it and ends without the account part.
    BackEnd.Fault(R"("path": "/account/api/oauth/token", "times": 1, "no_access_token": true)");
    FHttpRunConsole Console;
    Report Results;
    HttpBench::RunAsync(Results, HttpRunSettings(BackEnd.Url(), "right"), {});
    const Report::Section& Section = Results.Sections()[0];
    EXPECT_EQ(HttpRunTableNames(Section), (std::vector<std::string>{"staticPage", "lightApi"}));
    EXPECT_EQ(Section.Notes().back().rfind("Preparing the benchmark accounts stopped by an error: ", 0), 0u)
        << Section.Notes().back();

    std::stop_source Stop;
    Stop.request_stop();
    Report Cancelled;
    EXPECT_THROW(HttpBench::RunAsync(Cancelled, HttpRunSettings(BackEnd.Url(), "right"), Stop.get_token()),
                 FOperationCanceled);
}

} // namespace
} // namespace vorel
