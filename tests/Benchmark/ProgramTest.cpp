#include "Benchmark/Program.h"

#include "Benchmark/BenchMatch.h"
#include "Benchmark/Probes/UdpBench.h"
#include "Benchmark/Report.h"
#include "Benchmark/SyntheticConnection.h"
#include "Benchmark/SystemInfo.h"
#include "Benchmark/ZenthBench.h"

#include <algorithm>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace vorel
{
namespace
{

namespace fs = std::filesystem;

const std::vector<std::string> UsageLines = {
    "Vorel.Benchmark [command] [options]",
    "",
    "commands (default: all, which runs every one below in this order):",
    "  system                 CPU, memory, OS, and whether Zenth loads here",
    "  matches                how many matches x players fit at 60 Hz, bandwidth per player, memory per match",
    "                           --players 100  --max-matches 64  --warmup 10  --measure 15  --budget 16.67",
    "                           --port-base 31000  --full-match (run the real match flow instead of warmup)",
    "                           --idle (players stand still: what merely being connected costs)",
    "                           --spread (players spread over the whole map, as after a real drop)",
    "                           --tick-rate 60 (Hz; the budget follows unless --budget is given; real 10.40 = 30)",
    "  zenth                  Zenth packet compression speed and ratio on real match packets   --duration 3",
    "  udp                    UDP packets/s ceiling and round trip   --target host:port (else loopback)",
    "                           --size <bytes>  --streams <n>  --step 3",
    "  udp listen             echo server for `udp --target` from another machine   --port 7788",
    "  relay                  players a hub proxy could relay   --max-players 5000  --step 3",
    "  nat                    public address, NAT type (hole punching), hub ports free/open",
    "                           --ports 20000-20019,22222  --reflector host:port  --stun host:port,...",
    "                           (without --stun: VOREL_STUN_HOSTS=host,host,host, ports 3478, 19302, 19302)",
    "  nat reflect            the far end of `nat --reflector`, on a machine on the internet   --port 3479",
    "  http [url]             a RUNNING Vorel.Server.Http (default http://127.0.0.1:8000): requests/s and latency per",
    "                         kind of request, sign-ins/s, and how many XMPP connections it holds",
    "                           --admin-key <key> (or VOREL_ADMIN_KEY): also sign-in, profiles, the login sequence,",
    "                             XMPP and the server's CPU/memory - CREATES accounts vbench0001.. on that server,",
    "                             so give it a throwaway database (VOREL_MONGO_DATABASE)",
    "                           --xmpp-max 1000 (also the number of accounts)  --concurrency 1024  --duration 8",
    "                         `all` runs it too when given --http <url>.",
    "",
    "options for every command:",
    "  --quick                shorter steps and ramps (a first look in a couple of minutes)",
    "  --json <path>          where to write the results (default vorel-benchmark-<machine>-<time>.json)",
    "  --verbose              let the server's own log through (very loud during `matches`)",
    "",
    "`matches` reads the same beacon settings as Vorel.Server.Hub (environment / beacon.jsonc), so run it with the",
    "settings the hub will use. Its players are synthetic: the server does all its real work for them, but",
    "nothing is read from a client or sent through a socket.",
};

std::string ExpectedUsage()
{
    std::string Text;
    for (const std::string& Line : UsageLines) Text += Line + "\n";
    return Text;
}

class FTempFolder
{
public:
    FTempFolder()
    {
        static int Counter = 0;
        Path = fs::temp_directory_path() /
               ("vorel-program-" + std::to_string(getpid()) + "-" + std::to_string(++Counter));
        fs::create_directories(Path);
    }
    ~FTempFolder()
    {
        std::error_code Ignored;
        fs::remove_all(Path, Ignored);
    }
    fs::path Path;
};

std::string ReadFile(const fs::path& Path)
{
    std::ifstream File(Path, std::ios::binary);
    std::stringstream Text;
    Text << File.rdbuf();
    return Text.str();
}

rapidjson::Document ParseJson(const std::string& Text)
{
    rapidjson::Document Document;
    Document.Parse(Text.c_str(), Text.size());
    EXPECT_FALSE(Document.HasParseError()) << Text;
    return Document;
}

FEnvironment EnvironmentOf(const std::map<std::string, std::string>& Values)
{
    return FEnvironment(Values.begin(), Values.end());
}

struct FRunResult
{
    int ExitCode;
    std::string Console;
};

// In-process runs measure no real UDP traffic: every probe step reports its
// target rate as sent and received, so the ramp runs through at once.
UdpBench::StepResult CleanUdpStep(std::span<const FIpEndpoint>, const UdpBench::Settings&, int32_t Rate, FTimeSpan)
{
    return UdpBench::StepResult{double(Rate), double(Rate), 0, 0.05, 0.1};
}

// Likewise every relay step delivers all its pairs are due, at once.
RelayBench::StepResult CleanRelayStep(const RelayBench::Settings& Options, int32_t Pairs)
{
    const double Due = double(Pairs) * (Options.DownPps + Options.UpPps);
    return RelayBench::StepResult{Pairs, Due, 0, 0, 0.1, 0.2, 5, Due};
}

// Every match step is healthy at once and sends nothing, so the ramp runs
// through without a world and leaves the per-player profile alone.
MatchBench::StepResult HealthyMatchStep(const MatchBench::Settings& Options, int32_t Matches, int32_t Players)
{
    MatchBench::StepResult Step;
    Step.Matches = Matches;
    Step.PlayersPerMatch = Players;
    Step.Joined = Matches * Players;
    Step.TickP50 = Step.TickP95 = Step.TickP99 = Step.TickMax = 1.0;
    Step.TickRate = 1.0 / static_cast<double>(Options.TickSeconds);
    return Step;
}

// The compression benchmark only notes what it was asked to do.
void ZenthNote(Report& Target, FTimeSpan Duration, int32_t PortBase)
{
    Target.Begin("zenth", "Zenth packet compression")
        .Note(fmt::format("The test would run for {} per measurement with port base {}.", RecordText::TimeSpan(Duration),
                          PortBase));
}

// Runs the program in this process with its own console and environment;
// real match worlds and compression only when asked for. Adjust may change
// the run's context last (other pretend steps).
FRunResult RunInProcess(std::vector<std::string> Arguments, std::map<std::string, std::string> Environment = {},
                        std::stop_source* Cancel = nullptr, bool bRealMatches = false,
                        const std::function<void(FProgramContext&)>& Adjust = {})
{
    FStringConsoleWriter Console;
    FProgramContext Context;
    Context.Console = &Console;
    Context.Environment = EnvironmentOf(Environment);
    std::stop_source Quiet; // leaves the test process's Ctrl+C alone
    Context.Cancel = Cancel ? Cancel : &Quiet;
    Context.UdpSteps = CleanUdpStep;
    Context.RelaySteps = CleanRelayStep;
    if (!bRealMatches)
    {
        Context.MatchSteps = [](const MatchBench::Settings& Options, const RErederIzuravi&, int32_t Matches,
                                int32_t Players) { return HealthyMatchStep(Options, Matches, Players); };
        Context.Zenth = ZenthNote;
    }
    if (Adjust) Adjust(Context);
    const int ExitCode = Program::Run(std::move(Arguments), Context);
    return {ExitCode, Console.Text()};
}

// Runs the real executable, which sits beside the test binary, in Folder.
FRunResult RunExecutable(const std::string& Arguments, const fs::path& Folder)
{
    const fs::path Executable = fs::read_symlink("/proc/self/exe").parent_path() / "vorel-benchmark";
    EXPECT_TRUE(fs::exists(Executable)) << Executable;
    const std::string Command = "cd '" + Folder.string() + "' && '" + Executable.string() + "' " + Arguments;
    FILE* Pipe = popen(Command.c_str(), "r");
    std::string Output;
    std::array<char, 4096> Buffer;
    while (size_t Read = std::fread(Buffer.data(), 1, Buffer.size(), Pipe)) Output.append(Buffer.data(), Read);
    const int Status = pclose(Pipe);
    return {WIFEXITED(Status) ? WEXITSTATUS(Status) : -1, Output};
}

std::vector<std::string> SectionKeys(const rapidjson::Document& Document)
{
    std::vector<std::string> Keys;
    for (const auto& Member : Document["sections"].GetObject()) Keys.emplace_back(Member.name.GetString());
    return Keys;
}

std::string NotesOf(const rapidjson::Document& Document, const char* Section)
{
    std::string Text;
    const auto& Notes = Document["sections"][Section]["notes"];
    for (const auto& Note : Notes.GetArray()) Text += std::string(Note.GetString()) + "\n";
    return Text;
}

// --- usage, unknown commands, the results file (the real executable) -------

TEST(Program, UsageTextIsTheDocumentedText) { EXPECT_EQ(Program::UsageText(), ExpectedUsage()); }

TEST(Program, HelpAnywherePrintsOnlyTheUsage)
{
    FTempFolder Folder;
    for (const char* Arguments : {"--help", "-h", "matches --players 5 --help", "nat -h --quick"})
    {
        const FRunResult Result = RunExecutable(Arguments, Folder.Path);
        EXPECT_EQ(Result.ExitCode, 0) << Arguments;
        EXPECT_EQ(Result.Console, ExpectedUsage()) << Arguments;
    }
    EXPECT_TRUE(fs::is_empty(Folder.Path));
}

TEST(Program, UnknownCommandPrintsTheUsageAndExitsWithTwo)
{
    FTempFolder Folder;
    const FRunResult Result = RunExecutable("System --quick", Folder.Path);
    EXPECT_EQ(Result.ExitCode, 2);
    EXPECT_EQ(Result.Console, "unknown command 'System'\n" + ExpectedUsage());
    EXPECT_TRUE(fs::is_empty(Folder.Path)) << "no results file for an unknown command";
}

TEST(Program, ANumericOptionOutOfItsRangeIsAUsageErrorBeforeAnythingRuns)
{
    const struct
    {
        const char* Arguments;
        const char* Message;
    } Cases[] = {
        {"matches --port-base 2147483648", "--port-base must be a whole number from 1 to 63536, not 2147483648"},
        {"matches --port-base 63537", "--port-base must be a whole number from 1 to 63536, not 63537"},
        {"matches --warmup 1e308", "--warmup must be a number from 0 to 86400, not 1e308"},
        {"matches --warmup 2147483648", "--warmup must be a number from 0 to 86400, not 2147483648"},
        {"matches --measure -1", "--measure must be a number from 0 to 86400, not -1"},
        {"matches --players -3.7", "--players must be a whole number from 1 to 10000, not -3.7"},
        {"matches --players 1e12", "--players must be a whole number from 1 to 10000, not 1e12"},
        {"matches --max-matches 0", "--max-matches must be a whole number from 1 to 10000, not 0"},
        {"matches --budget 0", "--budget must be a number above 0 and at most 60000, not 0"},
        {"udp --step 0", "--step must be a number above 0 and at most 86400, not 0"},
        {"udp --size 70000", "--size must be a whole number from 0 to 65507, not 70000"},
        {"udp --streams 0", "--streams must be a whole number from 1 to 1024, not 0"},
        {"relay --max-players 0", "--max-players must be a whole number from 1 to 1000000, not 0"},
        {"http --duration 1e300", "--duration must be a number above 0 and at most 86400, not 1e300"},
        {"zenth --duration -3", "--duration must be a number above 0 and at most 86400, not -3"},
        {"http --xmpp-max 0", "--xmpp-max must be a whole number from 1 to 1000000, not 0"},
        {"http --concurrency -20", "--concurrency must be a whole number from 1 to 1000000, not -20"},
        {"udp listen --port 70000", "--port must be a whole number from 0 to 65535, not 70000"},
        {"nat reflect --port 65535", "--port must be a whole number from 1 to 65534, not 65535"},
    };
    for (const auto& Case : Cases)
    {
        FTempFolder Folder;
        const FRunResult Result = RunExecutable(Case.Arguments, Folder.Path);
        EXPECT_EQ(Result.ExitCode, 2) << Case.Arguments;
        EXPECT_EQ(Result.Console, std::string(Case.Message) + "\n" + ExpectedUsage()) << Case.Arguments;
        EXPECT_TRUE(fs::is_empty(Folder.Path)) << Case.Arguments << ": no results file";
    }
}

TEST(Program, SystemWritesItsSectionToTheNamedResultsFile)
{
    FTempFolder Folder;
    const FRunResult Result = RunExecutable("system --json out.json", Folder.Path);
    EXPECT_EQ(Result.ExitCode, 0);
    EXPECT_TRUE(Result.Console.starts_with("Vorel.Benchmark - system\n\n== This machine ==\n  cpu ")) << Result.Console;
    const fs::path Path = fs::canonical(Folder.Path / "out.json");
    EXPECT_TRUE(Result.Console.ends_with("\n\nresults written to " + Path.string() + "\n")) << Result.Console;

    const rapidjson::Document Document = ParseJson(ReadFile(Path));
    EXPECT_STREQ(Document["tool"].GetString(), "Vorel.Benchmark");
    EXPECT_TRUE(Document["startedAt"].IsString());
    EXPECT_TRUE(Document["finishedAt"].IsString());
    EXPECT_EQ(SectionKeys(Document), std::vector<std::string>{"system"});
    const auto& System = Document["sections"]["system"];
    EXPECT_TRUE(System["cpu"].IsString());
    EXPECT_EQ(System["logicalCores"].GetInt(), SystemInfo::LogicalCores());
    EXPECT_TRUE(System["memoryAvailable"]["value"].IsNumber());
    EXPECT_STREQ(System["memoryAvailable"]["unit"].GetString(), "GiB");
    EXPECT_TRUE(System["zenthDictionaries"].IsBool());
    // The build puts the native-library stand-in and the trained files beside
    // the executable, so the native coder is the one that loads.
    EXPECT_STREQ(System["zenthDecoder"].GetString(), "native");
    EXPECT_FALSE(System.HasMember("tables"));
}

TEST(Program, ResultsFileIsNamedAfterTheMachineAndTheTimeByDefault)
{
    FTempFolder Folder;
    EXPECT_EQ(RunExecutable("system", Folder.Path).ExitCode, 0);
    std::vector<std::string> Names;
    for (const auto& Entry : fs::directory_iterator(Folder.Path)) Names.push_back(Entry.path().filename().string());
    ASSERT_EQ(Names.size(), 1u);
    const std::string& Name = Names[0];
    // vorel-benchmark-<machine>-yyyyMMdd-HHmmss.json
    EXPECT_TRUE(Name.starts_with("vorel-benchmark-")) << Name;
    ASSERT_GT(Name.size(), 37u);
    const std::string Stamp = Name.substr(Name.size() - 20, 15);
    EXPECT_EQ(Name.substr(Name.size() - 21, 1), "-") << Name;
    EXPECT_EQ(Stamp[8], '-') << Name;
    EXPECT_EQ(Name.substr(Name.size() - 5), ".json");

    const FLocalDateTime Time{std::chrono::system_clock::time_point(std::chrono::seconds(1'709'647'629)), 3600};
    EXPECT_EQ(Program::DefaultResultsName("box", Time), "vorel-benchmark-box-20240305-150709.json");
}

// --- reading the command line ------------------------------------------------

TEST(Program, TheOrderOfTheWordsDecidesTheCommand)
{
    const struct
    {
        std::vector<std::string> Arguments;
        std::string Command;
        std::optional<std::string> SubArgument;
        int32_t Players;
        int32_t MaxMatches;
        bool bQuick;
    } Cases[] = {
        {{}, "all", std::nullopt, 100, 64, false},
        {{"--quick"}, "all", std::nullopt, 100, 64, true},
        {{"--players", "50", "matches"}, "all", std::nullopt, 50, 64, false},
        {{"matches", "--players", "50"}, "matches", std::nullopt, 50, 64, false},
        {{"--quick", "--json", "x.json", "matches", "--players", "7"}, "matches", std::nullopt, 7, 64, true},
        {{"all"}, "all", std::nullopt, 100, 64, false},
        {{"all", "system"}, "all", "system", 100, 64, false},
        {{"http", "example.org:8000", "--xmpp-max", "5"}, "http", "example.org:8000", 100, 64, false},
        {{"udp", "listen", "--port", "9"}, "udp", "listen", 100, 64, false},
        {{"matches", "--tick-rate", "30", "extra"}, "matches", "extra", 100, 64, false},
        // An option's value is the next word, whatever it is.
        {{"matches", "--players", "--max-matches", "5"}, "matches", std::nullopt, 100, 64, false},
        // The last word has no value; it stays behind, unread.
        {{"matches", "--max-matches"}, "matches", std::nullopt, 100, 64, false},
        {{"matches", "--players", "1,000"}, "matches", std::nullopt, 100, 64, false},
        {{"matches", "--players", " 12.9 "}, "matches", std::nullopt, 12, 64, false},
        {{"matches", "--players", "NaN"}, "matches", std::nullopt, 100, 64, false},
    };
    for (const auto& Case : Cases)
    {
        FCommandLine Line = Program::ParseCommandLine(Case.Arguments);
        Program::ReadRunOptions(Line.Rest, Line.Options, EnvironmentOf({}));
        const std::string Words = ::testing::PrintToString(Case.Arguments);
        EXPECT_FALSE(Line.bHelp) << Words;
        EXPECT_EQ(Line.Options.Command, Case.Command) << Words;
        EXPECT_EQ(Line.Options.SubArgument, Case.SubArgument) << Words;
        EXPECT_EQ(Line.Options.Match.PlayersPerMatch, Case.Players) << Words;
        EXPECT_EQ(Line.Options.Match.MaxMatches, Case.MaxMatches) << Words;
        EXPECT_EQ(Line.Options.bQuick, Case.bQuick) << Words;
    }
}

TEST(Program, OptionsHaveTheirDefaultsAndQuickDefaults)
{
    FCommandLine Line = Program::ParseCommandLine({});
    Program::ReadRunOptions(Line.Rest, Line.Options, EnvironmentOf({}));
    const FRunOptions& Normal = Line.Options;
    EXPECT_EQ(Normal.Match.Warmup, FTimeSpan(10));
    EXPECT_EQ(Normal.Match.Measure, FTimeSpan(15));
    EXPECT_EQ(Normal.Step, FTimeSpan(3));
    EXPECT_EQ(Normal.XmppMax, 1000);
    EXPECT_EQ(Normal.Match.PortBase, 31000);
    EXPECT_EQ(Normal.MaxPlayers, 5000);
    EXPECT_EQ(Normal.Concurrency, 1024);
    EXPECT_FALSE(Normal.Match.FullMatch);

    FCommandLine Quick = Program::ParseCommandLine({"--quick", "--full-match", "--step", "0.5"});
    Program::ReadRunOptions(Quick.Rest, Quick.Options, EnvironmentOf({}));
    EXPECT_EQ(Quick.Options.Match.Warmup, FTimeSpan(6));
    EXPECT_EQ(Quick.Options.Match.Measure, FTimeSpan(5));
    EXPECT_EQ(Quick.Options.XmppMax, 200);
    EXPECT_EQ(Quick.Options.Step, FTimeSpan(0.5));
    EXPECT_TRUE(Quick.Options.Match.FullMatch);
    EXPECT_TRUE(Quick.Options.Match.Quick);
    EXPECT_EQ(Quick.Options.Match.ToString(),
              "Settings { PlayersPerMatch = 100, MaxMatches = 64, Warmup = 00:00:06, Measure = 00:00:05, "
              "BudgetMs = 16.666666666666668, PortBase = 31000, FullMatch = True, Quick = True, "
              "TickSeconds = 0.01666666753590107, Idle = False, Spread = False }");
}

TEST(Program, TickRateIsHeldToTenToOneHundredTwentyAndSetsTheBudget)
{
    const struct
    {
        std::vector<std::string> Arguments;
        double Rate;
        double BudgetMs;
    } Cases[] = {
        {{}, 60, 1000.0 / 60},
        {{"--tick-rate", "5"}, 10, 100},
        {{"--tick-rate", "500"}, 120, 1000.0 / 120},
        {{"--tick-rate", "fast"}, 60, 1000.0 / 60},
        {{"--tick-rate", "30"}, 30, 1000.0 / 30},
        {{"--tick-rate", "-40"}, 10, 100},
        {{"--tick-rate", "30", "--budget", "20"}, 30, 20},
        {{"--budget", "5", "--tick-rate", "120"}, 120, 5},
    };
    for (const auto& Case : Cases)
    {
        FCommandLine Line = Program::ParseCommandLine(Case.Arguments);
        Program::ReadRunOptions(Line.Rest, Line.Options, EnvironmentOf({}));
        EXPECT_EQ(Line.Options.TickRate, Case.Rate) << ::testing::PrintToString(Case.Arguments);
        EXPECT_DOUBLE_EQ(Line.Options.Match.BudgetMs, Case.BudgetMs) << ::testing::PrintToString(Case.Arguments);
    }

    // The matches of a run tick at its rate.
    FTempFolder Folder;
    std::vector<float> TickSeconds;
    const auto Record = [&](FProgramContext& Context)
    {
        Context.MatchSteps = [&](const MatchBench::Settings& Options, const RErederIzuravi&, int32_t Matches,
                                 int32_t Players)
        {
            TickSeconds.push_back(Options.TickSeconds);
            return HealthyMatchStep(Options, Matches, Players);
        };
    };
    EXPECT_EQ(RunInProcess({"matches", "--quick", "--max-matches", "1", "--tick-rate", "5", "--json",
                            (Folder.Path / "r.json").string()},
                           {}, nullptr, false, Record)
                  .ExitCode,
              0);
    ASSERT_FALSE(TickSeconds.empty());
    for (const float Seconds : TickSeconds) EXPECT_EQ(Seconds, 0.1f);
}

TEST(Program, HubPortsExpandRangesAndAddTheQosPortOnlyByDefault)
{
    auto Range = [](int32_t From, int32_t To)
    {
        std::vector<int32_t> Ports;
        for (int32_t Port = From; Port <= To; ++Port) Ports.push_back(Port);
        return Ports;
    };
    auto With = [](std::vector<int32_t> Ports, int32_t Extra)
    {
        Ports.push_back(Extra);
        return Ports;
    };
    const struct
    {
        std::optional<std::string> Text;
        std::map<std::string, std::string> Environment;
        std::vector<int32_t> Expected;
    } Cases[] = {
        {std::nullopt, {}, With(Range(20000, 20019), 22222)},
        {std::nullopt, {{"VOREL_HUB_PORTS", ""}}, With(Range(20000, 20019), 22222)},
        {"22222,22222-22223", {}, {22222, 22223}},
        {std::nullopt, {{"VOREL_HUB_PORTS", "7000-7002"}, {"VOREL_HUB_QOS_PORT", "7001"}}, {7000, 7001, 7002}},
        {std::nullopt, {{"VOREL_HUB_PORTS", "7000"}, {"VOREL_HUB_QOS_PORT", "0"}}, {7000}},
        {std::nullopt, {{"VOREL_HUB_PORTS", "7000"}, {"VOREL_HUB_QOS_PORT", "qos"}}, {7000, 22222}},
        {" 10 - 12 ,, x-5, 9", {}, {10, 11, 12, 9}},
        {"65534-70000", {}, {65534, 65535}},
        {"5-3", {}, {}},
        {"8-x", {}, {8}},
        {"-5", {}, {}},
        {"", {{"VOREL_HUB_QOS_PORT", "1"}}, {}},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(Program::HubPorts(Case.Text, EnvironmentOf(Case.Environment)), Case.Expected)
            << Case.Text.value_or("(none)");
}

TEST(Program, ProbeSettingsComeFromTheTrafficProfile)
{
    const struct
    {
        std::vector<std::string> Arguments;
        FPlayerTraffic Traffic;
        int32_t PacketSize;
        int32_t DownPps;
        int32_t DownBytes;
    } Cases[] = {
        {{}, {60, 400}, 400, 60, 400},
        {{"--size", "1"}, {60, 400}, 1, 60, 400},
        {{"--size", "0.9"}, {60, 400}, 400, 60, 400},
        {{"--size", "9000"}, {60, 400}, 9000, 60, 400}, // an explicit size is used unchanged
        {{}, {30.5, 10}, 21, 30, 21},
        {{}, {31.5, 5000}, 1400, 32, 1400},
        {{}, {60.4, 250.9}, 250, 60, 250},
    };
    for (const auto& Case : Cases)
    {
        FCommandLine Line = Program::ParseCommandLine(Case.Arguments);
        Program::ReadRunOptions(Line.Rest, Line.Options, EnvironmentOf({}));
        const UdpBench::Settings Udp = Program::UdpSettings(Line.Options, Case.Traffic, Line.Rest);
        const RelayBench::Settings Relay = Program::RelaySettings(Line.Options, Case.Traffic);
        EXPECT_EQ(Udp.PacketSize, Case.PacketSize) << Case.Traffic.ToString();
        EXPECT_EQ(Udp.PlayerPacketsPerSecond, Case.Traffic.PacketsPerSecond);
        EXPECT_EQ(Relay.DownPps, Case.DownPps) << Case.Traffic.ToString();
        EXPECT_EQ(Relay.DownBytes, Case.DownBytes) << Case.Traffic.ToString();
        EXPECT_EQ(Relay.UpPps, 30);
        EXPECT_EQ(Relay.UpBytes, 80);
    }
}

TEST(Program, UdpStreamsAndTargetAreReadWhenTheProbeRuns)
{
    const int32_t DefaultStreams = std::clamp(SystemInfo::LogicalCores() / 4, 1, 4);
    const struct
    {
        std::vector<std::string> Arguments;
        int32_t Streams;
        std::optional<FIpEndpoint> Target;
    } Cases[] = {
        {{}, DefaultStreams, std::nullopt},
        {{"--streams", "2.9"}, 2, std::nullopt},
        {{"--streams", "many"}, DefaultStreams, std::nullopt},
        {{"--target", "9000"}, DefaultStreams, FIpEndpoint::V4(127, 0, 0, 1, 9000)},
        {{"--target", "10.0.0.2"}, DefaultStreams, FIpEndpoint::V4(10, 0, 0, 2, 7788)},
    };
    for (const auto& Case : Cases)
    {
        FCommandLine Line = Program::ParseCommandLine(Case.Arguments);
        Program::ReadRunOptions(Line.Rest, Line.Options, EnvironmentOf({}));
        const UdpBench::Settings Udp = Program::UdpSettings(Line.Options, FPlayerTraffic{}, Line.Rest);
        EXPECT_EQ(Udp.Streams, Case.Streams) << ::testing::PrintToString(Case.Arguments);
        EXPECT_EQ(Udp.Target, Case.Target) << ::testing::PrintToString(Case.Arguments);
    }
}

TEST(Program, NatSettingsSplitTheStunListAndParseTheReflector)
{
    FCommandLine Line =
        Program::ParseCommandLine({"nat", "--stun", " a.example:3478 ,, b.example ,", "--reflector", "10.1.2.3",
                                   "--ports", "5000-5001"});
    Program::ReadRunOptions(Line.Rest, Line.Options, EnvironmentOf({}));
    const NatBench::Settings Nat = Program::NatSettings(Line.Options, EnvironmentOf({}));
    EXPECT_EQ(Nat.StunServers, (std::vector<std::string>{"a.example:3478", "b.example"}));
    EXPECT_EQ(Nat.Reflector, FIpEndpoint::V4(10, 1, 2, 3, 3479));
    EXPECT_EQ(Nat.Ports, (std::vector<int32_t>{5000, 5001}));

    FCommandLine Plain = Program::ParseCommandLine({"nat"});
    Program::ReadRunOptions(Plain.Rest, Plain.Options, EnvironmentOf({}));
    const NatBench::Settings Defaults = Program::NatSettings(Plain.Options, EnvironmentOf({}));
    EXPECT_EQ(Defaults.StunServers, std::vector<std::string>{}); // no public server is built in
    EXPECT_EQ(Defaults.Reflector, std::nullopt);
    EXPECT_EQ(Defaults.Ports.size(), 21u);

    // The default servers' hosts are a setting; their ports are the services'.
    const NatBench::Settings FromSetting =
        Program::NatSettings(Plain.Options, EnvironmentOf({{"VOREL_STUN_HOSTS", " one.example, two.example,,three.example,four.example"}}));
    EXPECT_EQ(FromSetting.StunServers,
              (std::vector<std::string>{"one.example:3478", "two.example:19302", "three.example:19302"}));
    // --stun replaces the defaults, even when it names nobody.
    FCommandLine Blank = Program::ParseCommandLine({"nat", "--stun", " , "});
    Program::ReadRunOptions(Blank.Rest, Blank.Options, EnvironmentOf({}));
    EXPECT_EQ(Program::NatSettings(Blank.Options, EnvironmentOf({{"VOREL_STUN_HOSTS", "one.example"}})).StunServers,
              std::vector<std::string>{});
}

TEST(Program, HttpUrlsGetASchemeAndDefaults)
{
    const struct
    {
        std::vector<std::string> Arguments;
        std::string Server;
        FTimeSpan Step;
    } Cases[] = {
        {{"http"}, "http://127.0.0.1:8000/", FTimeSpan(8)},
        {{"http", "--quick"}, "http://127.0.0.1:8000/", FTimeSpan(3)},
        {{"http", "localhost:9000", "--duration", "2.5"}, "http://localhost:9000/", FTimeSpan(2.5)},
        {{"http", "https://api.example"}, "https://api.example/", FTimeSpan(8)},
        {{"http", "--http", "backend:1"}, "http://backend:1/", FTimeSpan(8)},
        {{"http", "first:1", "--http", "second:2"}, "http://first:1/", FTimeSpan(8)},
        {{"--http", "all.example", "--quick"}, "http://all.example/", FTimeSpan(3)},
    };
    for (const auto& Case : Cases)
    {
        // The settings as the run gets them; the run itself would reach out.
        FCommandLine Line = Program::ParseCommandLine(Case.Arguments);
        Program::ReadRunOptions(Line.Rest, Line.Options, EnvironmentOf({}));
        const std::string Url = Line.Options.Command == "http" && Line.Options.SubArgument ? *Line.Options.SubArgument
                                : Line.Options.Http                                     ? *Line.Options.Http
                                                                                        : "http://127.0.0.1:8000";
        const HttpBench::Settings Settings = Program::HttpSettings(Url, Line.Options, Line.Rest);
        EXPECT_EQ(Settings.Server.ToString(), Case.Server) << ::testing::PrintToString(Case.Arguments);
        EXPECT_EQ(Settings.StepDuration, Case.Step) << ::testing::PrintToString(Case.Arguments);
    }
}

TEST(Program, HttpRefusesAnAddressOrDurationItCannotUse)
{
    const struct
    {
        std::vector<std::string> Arguments;
        std::string Message;
    } Cases[] = {
        {{"http", "http://[oops"}, "failed: the server address is not an absolute http or https address"},
        {{"http", "ftp://host/"}, "failed: the server address is not an absolute http or https address"},
    };
    for (const auto& Case : Cases)
    {
        FTempFolder Folder;
        std::vector<std::string> Arguments = Case.Arguments;
        Arguments.insert(Arguments.end(), {"--json", (Folder.Path / "r.json").string()});
        const FRunResult Result = RunInProcess(Arguments);
        EXPECT_EQ(Result.ExitCode, 1);
        EXPECT_NE(Result.Console.find(Case.Message), std::string::npos) << Result.Console;
        EXPECT_EQ(Result.Console.find("== Vorel.Server.Http capacity =="), std::string::npos) << Result.Console;
    }
    // Durations are whole 100 ns ticks, truncated.
    FCommandLine Line = Program::ParseCommandLine({"http", "--duration", "0.00000019"});
    Program::ReadRunOptions(Line.Rest, Line.Options, EnvironmentOf({}));
    EXPECT_EQ(Program::HttpSettings("h", Line.Options, Line.Rest).StepDuration, FTimeSpan(1e-7));
}

// --- run order ---------------------------------------------------------------

TEST(Program, EachCommandRunsItsSectionsInOrder)
{
    const struct
    {
        std::vector<std::string> Arguments;
        std::vector<std::string> Sections;
        std::string Header;
    } Cases[] = {
        {{}, {"system", "matches", "zenth", "udp", "relay", "nat"}, "Vorel.Benchmark - all\n"},
        {{"--quick", "--http", "127.0.0.1:1"}, {"system", "matches", "zenth", "udp", "relay", "nat", "http"},
         "Vorel.Benchmark - all (quick)\n"},
        {{"system"}, {"system"}, "Vorel.Benchmark - system\n"},
        {{"matches"}, {"system", "matches"}, "Vorel.Benchmark - matches\n"},
        {{"zenth", "--duration", "2"}, {"zenth"}, "Vorel.Benchmark - zenth\n"},
        {{"udp"}, {"udp"}, "Vorel.Benchmark - udp\n"},
        {{"relay"}, {"relay"}, "Vorel.Benchmark - relay\n"},
        {{"nat"}, {"nat"}, "Vorel.Benchmark - nat\n"},
        {{"http", "127.0.0.1:1"}, {"http"}, "Vorel.Benchmark - http\n"},
    };
    for (const auto& Case : Cases)
    {
        FTempFolder Folder;
        std::vector<std::string> Arguments = Case.Arguments;
        Arguments.insert(Arguments.end(), {"--json", (Folder.Path / "r.json").string()});
        const FRunResult Result = RunInProcess(Arguments);
        EXPECT_EQ(Result.ExitCode, 0) << Result.Console;
        EXPECT_TRUE(Result.Console.starts_with(Case.Header)) << Result.Console;
        EXPECT_EQ(SectionKeys(ParseJson(ReadFile(Folder.Path / "r.json"))), Case.Sections)
            << ::testing::PrintToString(Case.Arguments);
    }
}

TEST(Program, ZenthRunsForItsDurationAloneAndForAFixedOneInAll)
{
    const struct
    {
        std::vector<std::string> Arguments;
        const char* Duration;
    } Cases[] = {
        {{"zenth"}, "00:00:03"},
        {{"zenth", "--quick"}, "00:00:01"},
        {{"zenth", "--duration", "7"}, "00:00:07"},
        {{"all", "--duration", "7"}, "00:00:03"},
        {{"all", "--duration", "7", "--quick"}, "00:00:01"},
    };
    for (const auto& Case : Cases)
    {
        FTempFolder Folder;
        std::vector<std::string> Arguments = Case.Arguments;
        Arguments.insert(Arguments.end(), {"--port-base", "32000", "--json", (Folder.Path / "r.json").string()});
        ASSERT_EQ(RunInProcess(Arguments).ExitCode, 0);
        const std::string Notes = NotesOf(ParseJson(ReadFile(Folder.Path / "r.json")), "zenth");
        EXPECT_NE(Notes.find(std::string("run for ") + Case.Duration + " per measurement with port base 32000"),
                  std::string::npos)
            << Notes;
    }
}

TEST(Program, MatchesAndZenthMeasureRealMatches)
{
    FTempFolder Folder;
    const std::string MatchesPath = (Folder.Path / "matches.json").string();
    const std::string ZenthPath = (Folder.Path / "zenth.json").string();
    const std::string PortBase = std::to_string(UdpBench::FreeUdpPort());
    SyntheticConnection::Captured().Clear();
    // The warm-up holds the match's start and the players' joins, which a
    // loaded machine under the sanitizers stretches past half a second.
    const FRunResult Matches =
        RunInProcess({"matches", "--quick", "--players", "2", "--max-matches", "1", "--warmup", "2", "--measure",
                      "1", "--port-base", PortBase, "--json", MatchesPath},
                     {}, nullptr, true);
    ASSERT_EQ(Matches.ExitCode, 0) << Matches.Console;
    EXPECT_NE(Matches.Console.find("\n  one match, growing:\n      1 x   2 players: tick p50 "), std::string::npos)
        << Matches.Console;
    const rapidjson::Document Ramp = ParseJson(ReadFile(MatchesPath));
    const rapidjson::Value& Section = Ramp["sections"]["matches"];
    for (const char* Metric : {"tickBudget", "bandwidthPerPlayer", "packetsPerPlayer", "matchStartup",
                               "maxPlayersInOneMatch", "tickP99With2Players"})
        EXPECT_TRUE(Section.HasMember(Metric)) << Metric << "\n" << Matches.Console;
    EXPECT_GT(SyntheticConnection::Captured().Size(), 0u);

    // Run after the ramp, the compression benchmark uses its packets.
    const FRunResult Zenth =
        RunInProcess({"zenth", "--duration", "0.05", "--port-base", PortBase, "--json", ZenthPath}, {}, nullptr, true);
    ASSERT_EQ(Zenth.ExitCode, 0) << Zenth.Console;
    EXPECT_EQ(Zenth.Console.find("collecting real packets"), std::string::npos) << Zenth.Console;
    const rapidjson::Document Compression = ParseJson(ReadFile(ZenthPath));
    const rapidjson::Value& ZenthSection = Compression["sections"]["zenth"];
    for (const char* Metric : {"samplePackets", "averagePacket", "compressedShare", "sizeAfterZenth", "encodePerCore",
                               "encodePerCoreThroughput", "encodeAllCores"})
        EXPECT_TRUE(ZenthSection.HasMember(Metric)) << Metric << "\n" << Zenth.Console;
}

TEST(Program, ProbesUseWhatTheMatchRampMeasuredOnlyAfterItRan)
{
    // Each player of the ramp's steps receives 30 packets of 250.5 bytes a second.
    const auto Measuring = [](FProgramContext& Context)
    {
        Context.MatchSteps = [](const MatchBench::Settings& Options, const RErederIzuravi&, int32_t Matches,
                                int32_t Players)
        {
            MatchBench::StepResult Step = HealthyMatchStep(Options, Matches, Players);
            Step.PacketsPerPlayer = 30;
            Step.KbpsPerPlayer = 30 * 250.5 * 8 / 1000.0;
            return Step;
        };
    };
    FTempFolder Folder;
    const std::string AllPath = (Folder.Path / "all.json").string();
    const std::string RelayPath = (Folder.Path / "relay.json").string();
    EXPECT_EQ(RunInProcess({"all", "--quick", "--json", AllPath}, {}, nullptr, false, Measuring).ExitCode, 0);
    EXPECT_EQ(RunInProcess({"relay", "--json", RelayPath}, {}, nullptr, false, Measuring).ExitCode, 0);

    const rapidjson::Document All = ParseJson(ReadFile(AllPath));
    EXPECT_EQ(All["sections"]["udp"]["packetSize"]["value"].GetInt(), 250);
    EXPECT_NE(NotesOf(All, "udp").find("playersBySendRate assumes 30 packets/s per player"), std::string::npos)
        << NotesOf(All, "udp");
    EXPECT_STREQ(All["sections"]["relay"]["perPlayerDown"].GetString(), "30 pkt/s x 250 B");
    const rapidjson::Document Relay = ParseJson(ReadFile(RelayPath));
    EXPECT_STREQ(Relay["sections"]["relay"]["perPlayerDown"].GetString(), "60 pkt/s x 400 B");
}

TEST(Program, ListeningServersWriteNoReport)
{
    FTempFolder Folder;
    const fs::path Path = Folder.Path / "r.json";
    std::stop_source Cancel;
    Cancel.request_stop();
    const FRunResult Udp = RunInProcess({"udp", "listen", "--port", "0", "--json", Path.string()}, {}, &Cancel);
    EXPECT_EQ(Udp.ExitCode, 0);
    EXPECT_TRUE(Udp.Console.starts_with("udp echo server on UDP 0.0.0.0:")) << Udp.Console;
    EXPECT_TRUE(Udp.Console.ends_with(" - Ctrl+C to stop\n")) << Udp.Console;
    const int32_t ReflectorPort = UdpBench::FreeUdpPort();
    const FRunResult Nat =
        RunInProcess({"nat", "reflect", "--port", std::to_string(ReflectorPort), "--json", Path.string()}, {}, &Cancel);
    EXPECT_EQ(Nat.ExitCode, 0);
    EXPECT_EQ(Nat.Console, fmt::format("nat reflector on UDP {} (answers from {}) - open both in any firewall; Ctrl+C "
                                       "to stop\n",
                                       ReflectorPort, ReflectorPort + 1));
    EXPECT_FALSE(fs::exists(Path));
}

// --- failures, cancellation and secrets --------------------------------------

TEST(Program, AFailedCommandStillWritesEverythingBeforeItAndExitsNonZero)
{
    FTempFolder Folder;
    const fs::path Path = Folder.Path / "r.json";
    const FRunResult Result = RunInProcess({"--target", "10.0.0.1:99999", "--json", Path.string()});
    EXPECT_EQ(Result.ExitCode, 1);
    EXPECT_NE(Result.Console.find("\nfailed: '10.0.0.1:99999': port 99999 is outside 0 to 65535\n"), std::string::npos)
        << Result.Console;
    EXPECT_NE(Result.Console.find("results written to "), std::string::npos);
    EXPECT_EQ(SectionKeys(ParseJson(ReadFile(Path))), (std::vector<std::string>{"system", "matches", "zenth"}));
}

TEST(Program, AResultsFileThatCannotBeWrittenIsAnErrorNotACrash)
{
    FTempFolder Folder;
    const FRunResult Result = RunInProcess({"system", "--json", (Folder.Path / "no" / "such" / "r.json").string()});
    EXPECT_EQ(Result.ExitCode, 1);
    EXPECT_NE(Result.Console.find("results NOT written: cannot create the results file"), std::string::npos)
        << Result.Console;
}

TEST(Program, ACancelledCommandPrintsStoppedAndStillWritesTheResults)
{
    FTempFolder Folder;
    const fs::path Path = Folder.Path / "r.json";
    std::stop_source Cancel;
    Cancel.request_stop();
    const FRunResult Result = RunInProcess({"--http", "h:1", "--json", Path.string()}, {}, &Cancel);
    EXPECT_EQ(Result.ExitCode, 0);
    EXPECT_NE(Result.Console.find("\nstopped.\n"), std::string::npos) << Result.Console;
    EXPECT_EQ(SectionKeys(ParseJson(ReadFile(Path))),
              (std::vector<std::string>{"system", "matches", "zenth", "udp", "relay", "nat", "http"}));
}

TEST(Program, TheAdminKeyNeverReachesTheConsoleOrTheResultsFile)
{
    const std::string Key = "k3y-Th4t-Must-Stay-S3cret";
    const struct
    {
        std::vector<std::string> Arguments;
        std::map<std::string, std::string> Environment;
    } Cases[] = {
        {{"http", "127.0.0.1:1", "--admin-key", Key}, {}},
        {{"http", "127.0.0.1:1"}, {{"VOREL_ADMIN_KEY", Key}}},
        {{"--http", "127.0.0.1:1", "--admin-key", Key, "--verbose"}, {}},
    };
    for (const auto& Case : Cases)
    {
        FTempFolder Folder;
        std::vector<std::string> Arguments = Case.Arguments;
        Arguments.insert(Arguments.end(), {"--json", (Folder.Path / "r.json").string()});
        const FRunResult Result = RunInProcess(Arguments, Case.Environment);
        EXPECT_EQ(Result.ExitCode, 0);
        EXPECT_EQ(Result.Console.find(Key), std::string::npos) << Result.Console;
        const std::string File = ReadFile(Folder.Path / "r.json");
        EXPECT_EQ(File.find(Key), std::string::npos) << File;
        EXPECT_NE(File.find("Could not reach http://127.0.0.1:1/"), std::string::npos) << File;
    }

    // The key reaches the load test's settings, and only there.
    FCommandLine Line = Program::ParseCommandLine({"http", "--admin-key", Key});
    Program::ReadRunOptions(Line.Rest, Line.Options, EnvironmentOf({}));
    EXPECT_EQ(Line.Options.AdminKey, Key);
    EXPECT_EQ(Line.Options.ToString().find(Key), std::string::npos);
    const HttpBench::Settings Http = Program::HttpSettings("h", Line.Options, Line.Rest);
    EXPECT_EQ(Http.AdminKey, Key);
    EXPECT_EQ(Http.ToString().find(Key), std::string::npos);

    // An empty key is no key, from either place.
    for (const auto& [Arguments, Environment] :
         std::vector<std::pair<std::vector<std::string>, std::map<std::string, std::string>>>{
             {{"http"}, {{"VOREL_ADMIN_KEY", ""}}}, {{"http", "--admin-key", ""}, {}}, {{"http"}, {}}})
    {
        FCommandLine Empty = Program::ParseCommandLine(Arguments);
        Program::ReadRunOptions(Empty.Rest, Empty.Options, EnvironmentOf(Environment));
        EXPECT_EQ(Empty.Options.AdminKey, std::nullopt);
    }
}

} // namespace
} // namespace vorel
