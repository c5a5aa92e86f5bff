#include "Benchmark/Probes/HttpBench.h"
#include "Benchmark/Probes/HttpTestBackEnd.h"
#include "Benchmark/Report.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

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

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Some shared hosts limit a process's address space. The whole command, run
// as a user runs it under such a limit, measures the XMPP ramp to its end
// and writes its results file. (A sanitizer's shadow memory alone is larger
// than the limit, so the instrumented trees leave this out.)
TEST(HttpRun, UnderAFourGigabyteAddressSpaceLimitTheWholeCommandEndsWithItsResults)
{
    VOREL_NEED_HTTP_TEST_BACK_END();
    if (std::system("prlimit --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "prlimit (util-linux) is not installed";
    testing::FHttpTestBackEnd BackEnd({.Tls = std::nullopt, .AdminKey = "right"});
    const std::filesystem::path Folder = std::filesystem::temp_directory_path() / fmt::format("vorel-http-as-{}", getpid());
    std::filesystem::create_directories(Folder);
    const std::filesystem::path Results = Folder / "results.json";
    const std::filesystem::path Executable = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "vorel-benchmark";
    // The ramp's first step is its heaviest in threads: 32 connecting, then a
    // ping worker for each of its 50 connections.
    const std::string Command = fmt::format(
        "prlimit --as=4000000000 '{}' http {} --admin-key right --quick --xmpp-max 50 --duration 1 --json '{}' 2>&1",
        Executable.string(), BackEnd.Url().ToString(), Results.string());
    FILE* Pipe = popen(Command.c_str(), "r");
    ASSERT_NE(Pipe, nullptr);
    std::string Output;
    std::array<char, 4096> Buffer;
    while (const size_t Read = std::fread(Buffer.data(), 1, Buffer.size(), Pipe)) Output.append(Buffer.data(), Read);
    const int Status = pclose(Pipe);
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Output;
    EXPECT_EQ(Output.find("terminate called"), std::string::npos) << Output;
    ASSERT_TRUE(std::filesystem::exists(Results)) << Output;
    std::ifstream In(Results);
    const std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    rapidjson::Document Document;
    Document.Parse(Text.c_str());
    ASSERT_FALSE(Document.HasParseError()) << Text;
    for (const auto& Section : Document["sections"].GetObject())
    {
        if (!Section.value.HasMember("notes")) continue;
        for (const auto& Note : Section.value["notes"].GetArray())
        {
            EXPECT_EQ(std::string_view(Note.GetString()).find("stopped by an error"), std::string_view::npos)
                << Note.GetString();
        }
    }
    ASSERT_TRUE(Document["sections"].HasMember("xmpp")) << Text;
    const auto& Xmpp = Document["sections"]["xmpp"];
    ASSERT_TRUE(Xmpp.HasMember("connectionsHeld")) << Text;
    EXPECT_EQ(Xmpp["connectionsHeld"].GetInt(), 50) << Text;
    std::filesystem::remove_all(Folder);
}
#endif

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
