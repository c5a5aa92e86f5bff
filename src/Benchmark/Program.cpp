#include "Benchmark/Program.h"

#include "Benchmark/BenchMatch.h"
#include "Benchmark/InterruptHandler.h"
#include "Benchmark/OperationCanceled.h"
#include "Benchmark/Report.h"
#include "Benchmark/SyntheticPlayer.h"
#include "Benchmark/SystemInfo.h"
#include "Benchmark/ZenthBench.h"
#include "Core/ErederIzuravi.h"
#include "Core/InvariantNumber.h"
#include "Core/Log.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace vorel
{

namespace
{
constexpr std::string_view DefaultHttpServer = "http://127.0.0.1:8000";
constexpr std::string_view DefaultHubPorts = "20000-20019";
constexpr int32_t DefaultQosPort = 22222;
constexpr uint16_t UdpDefaultPort = 7788;
constexpr uint16_t ReflectorDefaultPort = 3479;

// What each numeric option may be: what its reader can use without an
// overflow, a conversion out of range or a run that never ends. Values that do
// not parse still give the default.
namespace Ranges
{
// A match port is the base plus up to 1999 (matches cycle over 2000 ports, and
// the packet collection for zenth takes the last of them).
constexpr FNumberRange PortBase{1, 65535 - 1999};
// 0 lets the system choose the echo server's port (it prints the one it got);
// the reflector also answers from its port + 1.
constexpr FNumberRange EchoPort{0, 65535};
constexpr FNumberRange ReflectorPort{1, 65534};
constexpr FNumberRange Players{1, 10000};
constexpr FNumberRange Matches{1, 10000};
// Waits and measurements of up to a day.
constexpr FNumberRange Seconds{0, 86400};
// A step or a command's duration is what rates are measured over: above 0.
constexpr FNumberRange StepSeconds{0, 86400, true};
constexpr FNumberRange BudgetMs{0, 60000, true};
// 0 takes the size from the traffic profile; the probe checks the rest.
constexpr FNumberRange PacketSize{0, 65507};
constexpr FNumberRange Streams{1, 1024};
constexpr FNumberRange MaxPlayers{1, 1000000};
constexpr FNumberRange XmppMax{1, 1000000};
constexpr FNumberRange Concurrency{1, 1000000};
} // namespace Ranges

constexpr std::array<std::string_view, 8> Commands = {"all", "system", "matches", "zenth",
                                                      "udp", "relay",  "nat",     "http"};

std::optional<std::string> Lookup(const FEnvironment& Environment, std::string_view Name)
{
    for (const auto& [Key, Value] : Environment)
        if (Key == Name) return Value;
    return std::nullopt;
}

std::string MachineName()
{
    char Name[256] = {};
    if (gethostname(Name, sizeof(Name) - 1) != 0 || Name[0] == '\0') return "localhost";
    std::string Text(Name);
    return Text.substr(0, Text.find('.'));
}

int32_t ProfileBytes(const FPlayerTraffic& Traffic)
{
    return FArgumentList::TruncateToInt32(std::clamp(Traffic.BytesPerPacket, 21.0, 1400.0));
}

std::vector<std::string> SplitList(std::string_view Text)
{
    std::vector<std::string> Entries;
    while (true)
    {
        const size_t Comma = Text.find(',');
        const std::string_view Entry = FInvariantNumber::Trim(Text.substr(0, Comma));
        if (!Entry.empty()) Entries.emplace_back(Entry);
        if (Comma == std::string_view::npos) break;
        Text.remove_prefix(Comma + 1);
    }
    return Entries;
}

// Restores what a run changed in the process when it ends, however it ends.
class FRunScope
{
public:
    explicit FRunScope(FConsoleWriter* Console) : PreviousOut(Report::Out()), bWasSilenced(Log::IsSilenced())
    {
        Report::SetOut(Console);
    }
    ~FRunScope()
    {
        Log::SetSilenced(bWasSilenced);
        Report::SetOut(PreviousOut);
    }
    FRunScope(const FRunScope&) = delete;
    FRunScope& operator=(const FRunScope&) = delete;

private:
    FConsoleWriter* PreviousOut;
    bool bWasSilenced;
};

// One run's state, handed to the command functions.
struct FRun
{
    const FProgramContext& Context;
    const FRunOptions& Options;
    FArgumentList& Rest;
    Report& Results;
    std::stop_token Cancel;
    const FEnvironment& Environment;
    FPlayerTraffic Traffic; // replaced once, by what `matches` measured
};

void RunMatches(FRun& Run)
{
    if (const std::optional<FPlayerTraffic> Measured =
            MatchBench::RunAsync(Run.Results, Run.Options.Match, Run.Context.MatchSteps))
        Run.Traffic = *Measured;
}

void RunZenth(FRun& Run, FTimeSpan Duration)
{
    if (Run.Context.Zenth)
        Run.Context.Zenth(Run.Results, Duration, Run.Options.Match.PortBase);
    else
        ZenthBench::RunAsync(Run.Results, Duration, Run.Options.Match.PortBase, Run.Options.Match.TickSeconds);
}

void RunUdp(FRun& Run)
{
    const UdpBench::Settings Settings = Program::UdpSettings(Run.Options, Run.Traffic, Run.Rest);
    if (Run.Context.UdpSteps)
        UdpBench::Run(Run.Results, Settings, Run.Context.UdpSteps);
    else
        UdpBench::Run(Run.Results, Settings);
}

void RunRelay(FRun& Run)
{
    const RelayBench::Settings Settings = Program::RelaySettings(Run.Options, Run.Traffic);
    if (Run.Context.RelaySteps)
        RelayBench::Run(Run.Results, Settings, Run.Context.RelaySteps);
    else
        RelayBench::Run(Run.Results, Settings);
}

void RunNat(FRun& Run) { NatBench::Run(Run.Results, Program::NatSettings(Run.Options, Run.Environment)); }

void RunHttp(FRun& Run, std::string Url)
{
    HttpBench::RunAsync(Run.Results, Program::HttpSettings(std::move(Url), Run.Options, Run.Rest), Run.Cancel);
}

void RunCommand(FRun& Run)
{
    const FRunOptions& Options = Run.Options;
    const std::string& Command = Options.Command;
    if (Command == "all")
    {
        SystemInfo::Run(Run.Results);
        RunMatches(Run);
        RunZenth(Run, FTimeSpan(Options.bQuick ? 1 : 3));
        RunUdp(Run);
        RunRelay(Run);
        RunNat(Run);
        if (Options.Http) RunHttp(Run, *Options.Http);
    }
    else if (Command == "system")
    {
        SystemInfo::Run(Run.Results);
    }
    else if (Command == "matches")
    {
        SystemInfo::Run(Run.Results);
        RunMatches(Run);
    }
    else if (Command == "zenth")
    {
        RunZenth(Run, FTimeSpan(Run.Rest.Number("--duration", Options.bQuick ? 1 : 3, Ranges::StepSeconds)));
    }
    else if (Command == "udp")
    {
        RunUdp(Run);
    }
    else if (Command == "relay")
    {
        RunRelay(Run);
    }
    else if (Command == "nat")
    {
        RunNat(Run);
    }
    else if (Command == "http")
    {
        RunHttp(Run, Options.SubArgument ? *Options.SubArgument
                                         : Options.Http ? *Options.Http : std::string(DefaultHttpServer));
    }
}

std::string FailureText(std::exception_ptr Failure)
{
    try
    {
        std::rethrow_exception(Failure);
    }
    catch (const std::exception& Error)
    {
        return Error.what();
    }
    catch (...)
    {
        return "unknown error";
    }
}
} // namespace

std::string FRunOptions::ToString() const
{
    return fmt::format(
        "FRunOptions {{ bQuick = {}, bIdle = {}, bSpread = {}, bVerbose = {}, TickRate = {}, JsonPath = {}, "
        "Command = {}, SubArgument = {}, Match = {}, Step = {}, Target = {}, Reflector = {}, Ports = {}, Stun = {}, "
        "Size = {}, MaxPlayers = {}, Http = {}, AdminKey = {}, XmppMax = {}, Concurrency = {} }}",
        RecordText::Bool(bQuick), RecordText::Bool(bIdle), RecordText::Bool(bSpread), RecordText::Bool(bVerbose),
        RecordText::Double(TickRate), RecordText::Optional(JsonPath), Command, RecordText::Optional(SubArgument),
        Match.ToString(), RecordText::TimeSpan(Step), RecordText::Optional(Target), RecordText::Optional(Reflector),
        RecordText::Optional(Ports), RecordText::Optional(Stun), Size, MaxPlayers, RecordText::Optional(Http),
        RecordText::Secret(AdminKey), XmppMax, Concurrency);
}

const std::string& Program::UsageText()
{
    static const std::string Text =
    "Vorel.Benchmark [command] [options]\n"
    "\n"
    "commands (default: all, which runs every one below in this order):\n"
    "  system                 CPU, memory, OS, and whether Zenth loads here\n"
    "  matches                how many matches x players fit at 60 Hz, bandwidth per player, memory per match\n"
    "                           --players 100  --max-matches 64  --warmup 10  --measure 15  --budget 16.67\n"
    "                           --port-base 31000  --full-match (run the real match flow instead of warmup)\n"
    "                           --idle (players stand still: what merely being connected costs)\n"
    "                           --spread (players spread over the whole map, as after a real drop)\n"
    "                           --tick-rate 60 (Hz; the budget follows unless --budget is given; real 10.40 = 30)\n"
    "  zenth                  Zenth packet compression speed and ratio on real match packets   --duration 3\n"
    "  udp                    UDP packets/s ceiling and round trip   --target host:port (else loopback)\n"
    "                           --size <bytes>  --streams <n>  --step 3\n"
    "  udp listen             echo server for `udp --target` from another machine   --port 7788\n"
    "  relay                  players a hub proxy could relay   --max-players 5000  --step 3\n"
    "  nat                    public address, NAT type (hole punching), hub ports free/open\n"
    "                           --ports 20000-20019,22222  --reflector host:port  --stun host:port,...\n"
    "                           (without --stun: VOREL_STUN_HOSTS=host,host,host, ports 3478, 19302, 19302)\n"
    "  nat reflect            the far end of `nat --reflector`, on a machine on the internet   --port 3479\n"
    "  http [url]             a RUNNING Vorel.Server.Http (default http://127.0.0.1:8000): requests/s and latency per\n"
    "                         kind of request, sign-ins/s, and how many XMPP connections it holds\n"
    "                           --admin-key <key> (or VOREL_ADMIN_KEY): also sign-in, profiles, the login sequence,\n"
    "                             XMPP and the server's CPU/memory - CREATES accounts vbench0001.. on that server,\n"
    "                             so give it a throwaway database (VOREL_MONGO_DATABASE)\n"
    "                           --xmpp-max 1000 (also the number of accounts)  --concurrency 1024  --duration 8\n"
    "                         `all` runs it too when given --http <url>.\n"
    "\n"
    "options for every command:\n"
    "  --quick                shorter steps and ramps (a first look in a couple of minutes)\n"
    "  --json <path>          where to write the results (default vorel-benchmark-<machine>-<time>.json)\n"
    "  --verbose              let the server's own log through (very loud during `matches`)\n"
    "\n"
    "`matches` reads the same beacon settings as Vorel.Server.Hub (environment / beacon.jsonc), so run it with the\n"
    "settings the hub will use. Its players are synthetic: the server does all its real work for them, but\n"
    "nothing is read from a client or sent through a socket.\n";
    return Text;
}

FCommandLine Program::ParseCommandLine(std::vector<std::string> Arguments)
{
    FCommandLine Line;
    Line.Rest = FArgumentList(std::move(Arguments));
    FArgumentList& Words = Line.Rest;
    FRunOptions& Options = Line.Options;

    if (Words.Flag("--help") || Words.Flag("-h"))
    {
        Line.bHelp = true;
        return Line;
    }

    Options.bQuick = Words.Flag("--quick");
    Options.bIdle = Words.Flag("--idle");
    Options.bSpread = Words.Flag("--spread");

    double Rate = 60;
    if (const std::optional<std::string> Text = Words.Option("--tick-rate"))
        if (const std::optional<double> Parsed = FArgumentList::ParseNumber(*Text)) Rate = std::max(*Parsed, 10.0);
    Options.TickRate = std::min(Rate, 120.0);

    Options.bVerbose = Words.Flag("--verbose");
    Options.JsonPath = Words.Option("--json");

    // The command and its sub-argument must come first among what is left.
    if (!Words.Empty() && !Words.Front().starts_with('-')) Options.Command = Words.Front();
    if (!Words.Empty() && Words.Front() == Options.Command) Words.PopFront();
    if (!Words.Empty() && !Words.Front().starts_with('-'))
    {
        Options.SubArgument = Words.Front();
        Words.PopFront();
    }
    return Line;
}

void Program::ReadRunOptions(FArgumentList& Words, FRunOptions& Options, const FEnvironment& Environment)
{
    const bool bQuick = Options.bQuick;
    MatchBench::Settings& Match = Options.Match;
    Match.PlayersPerMatch = Words.Integer("--players", 100, Ranges::Players);
    Match.MaxMatches = Words.Integer("--max-matches", 64, Ranges::Matches);
    Match.Warmup = FTimeSpan(Words.Number("--warmup", bQuick ? 6 : 10, Ranges::Seconds));
    Match.Measure = FTimeSpan(Words.Number("--measure", bQuick ? 5 : 15, Ranges::Seconds));
    Match.BudgetMs = Words.Number("--budget", 1000.0 / Options.TickRate, Ranges::BudgetMs);
    Match.PortBase = Words.Integer("--port-base", 31000, Ranges::PortBase);
    Match.FullMatch = Words.Flag("--full-match");
    Match.Quick = bQuick;
    Match.TickSeconds = static_cast<float>(1.0 / Options.TickRate);
    Match.Idle = Options.bIdle;
    Match.Spread = Options.bSpread;

    Options.Step = FTimeSpan(Words.Number("--step", bQuick ? 2 : 3, Ranges::StepSeconds));
    Options.Target = Words.Option("--target");
    Options.Reflector = Words.Option("--reflector");
    Options.Ports = Words.Option("--ports");
    Options.Stun = Words.Option("--stun");
    Options.Size = Words.Integer("--size", 0, Ranges::PacketSize);
    Options.MaxPlayers = Words.Integer("--max-players", 5000, Ranges::MaxPlayers);
    Options.Http = Words.Option("--http");
    Options.AdminKey = Words.Option("--admin-key");
    if (!Options.AdminKey) Options.AdminKey = Lookup(Environment, "VOREL_ADMIN_KEY");
    if (Options.AdminKey && Options.AdminKey->empty()) Options.AdminKey.reset();
    Options.XmppMax = Words.Integer("--xmpp-max", bQuick ? 200 : 1000, Ranges::XmppMax);
    Options.Concurrency = Words.Integer("--concurrency", 1024, Ranges::Concurrency);
    // Read only when their command runs; a bad value is refused now all the same.
    Words.CheckInteger("--streams", Ranges::Streams);
    Words.CheckNumber("--duration", Ranges::StepSeconds);
}

std::vector<int32_t> Program::HubPorts(const std::optional<std::string>& Text, const FEnvironment& Environment)
{
    std::string List;
    if (Text)
        List = *Text;
    else
    {
        const std::optional<std::string> FromEnvironment = Lookup(Environment, "VOREL_HUB_PORTS");
        List = FromEnvironment && !FromEnvironment->empty() ? *FromEnvironment : std::string(DefaultHubPorts);
    }

    std::vector<int32_t> Ports;
    auto AddOnce = [&Ports](int32_t Port)
    {
        if (std::find(Ports.begin(), Ports.end(), Port) == Ports.end()) Ports.push_back(Port);
    };
    for (const std::string& Entry : SplitList(List))
    {
        const size_t Dash = Entry.find('-');
        const std::optional<int32_t> Low = FInvariantNumber::ParseInt32(std::string_view(Entry).substr(0, Dash));
        if (!Low) continue;
        std::optional<int32_t> High =
            Dash == std::string::npos ? std::nullopt : FInvariantNumber::ParseInt32(std::string_view(Entry).substr(Dash + 1));
        const int32_t Last = High.value_or(*Low);
        for (int64_t Port = *Low; Port <= Last && Port <= 65535; ++Port) AddOnce(static_cast<int32_t>(Port));
    }
    if (Text) return Ports;

    const std::optional<std::string> QosText = Lookup(Environment, "VOREL_HUB_QOS_PORT");
    const int32_t Qos = QosText ? FInvariantNumber::ParseInt32(*QosText).value_or(DefaultQosPort) : DefaultQosPort;
    if (Qos > 0) AddOnce(Qos);
    return Ports;
}

UdpBench::Settings Program::UdpSettings(const FRunOptions& Options, const FPlayerTraffic& Traffic,
                                        FArgumentList& Rest)
{
    UdpBench::Settings Settings;
    if (Options.Target) Settings.Target = Wire::ParseEndPoint(*Options.Target, UdpDefaultPort);
    Settings.PacketSize = Options.Size >= 1 ? Options.Size : ProfileBytes(Traffic);
    Settings.StepDuration = Options.Step;
    Settings.Streams = Rest.Integer("--streams", std::clamp(SystemInfo::LogicalCores() / 4, 1, 4), Ranges::Streams);
    Settings.PlayerPacketsPerSecond = Traffic.PacketsPerSecond;
    Settings.Quick = Options.bQuick;
    return Settings;
}

RelayBench::Settings Program::RelaySettings(const FRunOptions& Options, const FPlayerTraffic& Traffic)
{
    RelayBench::Settings Settings;
    // nearbyint rounds halves to even in the default rounding mode.
    Settings.DownPps = FArgumentList::TruncateToInt32(std::nearbyint(Traffic.PacketsPerSecond));
    Settings.DownBytes = ProfileBytes(Traffic);
    Settings.UpPps = 30;
    Settings.UpBytes = 80;
    Settings.StepDuration = Options.Step;
    Settings.MaxPairs = Options.MaxPlayers;
    Settings.Quick = Options.bQuick;
    return Settings;
}

NatBench::Settings Program::NatSettings(const FRunOptions& Options, const FEnvironment& Environment)
{
    NatBench::Settings Settings;
    Settings.Ports = HubPorts(Options.Ports, Environment);
    if (Options.Reflector) Settings.Reflector = Wire::ParseEndPoint(*Options.Reflector, ReflectorDefaultPort);
    // The default servers' host names are a setting: nothing public is built
    // in, so a run without --stun or VOREL_STUN_HOSTS asks nobody.
    Settings.StunServers = Options.Stun ? SplitList(*Options.Stun)
                                        : NatBench::DefaultStunServers(
                                              SplitList(Lookup(Environment, "VOREL_STUN_HOSTS").value_or("")));
    return Settings;
}

HttpBench::Settings Program::HttpSettings(std::string Url, const FRunOptions& Options, FArgumentList& Rest)
{
    HttpBench::Settings Settings;
    if (Url.find("://") == std::string::npos) Url = "http://" + Url;
    // The address is not echoed: it may carry user information.
    const std::optional<FHttpUrl> Server = FHttpUrl::Parse(Url);
    if (!Server) throw std::invalid_argument("the server address is not an absolute http or https address");
    Settings.Server = *Server;
    Settings.AdminKey = Options.AdminKey;
    // The most XMPP connections to hold, and at least as many accounts are
    // made: below one there is nothing to ramp.
    if (Options.XmppMax < 1) throw FUsageError("--xmpp-max must be at least 1");
    Settings.XmppMax = Options.XmppMax;
    // Whole 100 ns ticks, truncated toward zero.
    const double Seconds = Rest.Number("--duration", Options.bQuick ? 3 : 8, Ranges::StepSeconds);
    Settings.StepDuration = FTimeSpan(std::trunc(Seconds * 1e7) / 1e7);
    Settings.MaxConcurrency = Options.Concurrency;
    Settings.Quick = Options.bQuick;
    return Settings;
}

std::string Program::DefaultResultsName(std::string_view Machine, const FLocalDateTime& Time)
{
    return fmt::format("vorel-benchmark-{}-{}.json", Machine, Time.ToFileStamp());
}

int Program::Main(int Argc, char** Argv)
{
    // The report's console is standard output as the program found it; the
    // server's log is silenced separately and never touches this writer.
    static FFileConsoleWriter Console(stdout);
    FProgramContext Context;
    Context.Console = &Console;
    Context.Environment = RErederIzuravi::ProcessEnvironment();
    std::vector<std::string> Arguments;
    for (int I = 1; I < Argc; ++I) Arguments.emplace_back(Argv[I]);
    try
    {
        return Run(std::move(Arguments), Context);
    }
    catch (...)
    {
        // Only the listening servers run outside the report's error handling.
        Console.WriteLine("failed: " + FailureText(std::current_exception()));
        return 1;
    }
}

int Program::Run(std::vector<std::string> Arguments, FProgramContext& Context)
{
    FRunScope Scope(Context.Console);

    FCommandLine Line = ParseCommandLine(std::move(Arguments));
    if (Line.bHelp)
    {
        if (FConsoleWriter* Out = Report::Out()) Out->Write(UsageText());
        return 0;
    }
    FRunOptions& Options = Line.Options;

    // An unknown command is refused before anything starts, so it neither
    // prints a run header nor leaves a results file behind.
    if (std::find(Commands.begin(), Commands.end(), Options.Command) == Commands.end())
    {
        Report::WriteLine(fmt::format("unknown command '{}'", Options.Command));
        if (FConsoleWriter* Out = Report::Out()) Out->Write(UsageText());
        return 2;
    }

    std::stop_source OwnCancel;
    std::stop_source& Cancel = Context.Cancel ? *Context.Cancel : OwnCancel;
    std::optional<FInterruptHandler> Interrupt;
    if (!Context.Cancel) Interrupt.emplace(Cancel);

    // A value out of its option's range is refused, like an unknown command,
    // before anything starts.
    const auto RefuseUsage = [](const FUsageError& Error) {
        Report::WriteLine(Error.what());
        if (FConsoleWriter* Out = Report::Out()) Out->Write(UsageText());
        return 2;
    };
    try
    {
        if (Options.Command == "udp" && Options.SubArgument == "listen")
        {
            const int32_t Port = Line.Rest.Integer("--port", UdpDefaultPort, Ranges::EchoPort);
            UdpBench::Listen(Port, Cancel.get_token(), Report::Out());
            return 0;
        }
        if (Options.Command == "nat" && Options.SubArgument == "reflect")
        {
            const int32_t Port = Line.Rest.Integer("--port", ReflectorDefaultPort, Ranges::ReflectorPort);
            NatBench::Reflect(Port, Cancel.get_token());
            return 0;
        }
        ReadRunOptions(Line.Rest, Options, Context.Environment);
    }
    catch (const FUsageError& Error)
    {
        return RefuseUsage(Error);
    }

    if (!Options.bVerbose) Log::SetSilenced(true);

    Report Results;
    Report::WriteLine(fmt::format("Vorel.Benchmark - {}{}", Options.Command, Options.bQuick ? " (quick)" : ""));

    // A command that fails still leaves everything measured before it in the
    // results file; the exit code then says the run did not complete.
    int ExitCode = 0;
    try
    {
        FRun Run{Context, Options, Line.Rest, Results, Cancel.get_token(), Context.Environment, FPlayerTraffic{}};
        RunCommand(Run);
    }
    catch (const FOperationCanceled&)
    {
        Report::WriteLine("stopped.");
    }
    catch (...)
    {
        Report::WriteLine("");
        Report::WriteLine("failed: " + FailureText(std::current_exception()));
        ExitCode = 1;
    }

    const std::filesystem::path Path =
        Options.JsonPath ? std::filesystem::path(*Options.JsonPath)
                         : std::filesystem::path(DefaultResultsName(MachineName(), FLocalDateTime::Now()));
    try
    {
        Results.WriteJson(Path);
    }
    catch (const std::exception& Error)
    {
        Report::WriteLine("");
        Report::WriteLine(fmt::format("results NOT written: {}", Error.what()));
        return 1;
    }
    std::error_code Ignored;
    const std::filesystem::path Absolute = std::filesystem::absolute(Path, Ignored);
    Report::WriteLine("");
    Report::WriteLine("results written to " + (Absolute.empty() ? Path : Absolute).string());
    return ExitCode;
}

} // namespace vorel
