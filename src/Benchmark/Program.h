#pragma once

#include "Benchmark/ArgumentList.h"
#include "Benchmark/MatchBench.h"
#include "Benchmark/Probes/HttpBench.h"
#include "Benchmark/Probes/NatBench.h"
#include "Benchmark/Probes/RelayBench.h"
#include "Benchmark/Probes/UdpBench.h"
#include "Benchmark/RecordText.h"
#include "Benchmark/ZenthBench.h"
#include "Core/ErederIzuravi.h"

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace vorel
{

class FConsoleWriter;
struct FLocalDateTime;


// Everything the command line says about one run, read once.
struct FRunOptions
{
    bool bQuick = false;
    bool bIdle = false;
    bool bSpread = false;
    bool bVerbose = false;
    double TickRate = 60; // Hz, held to 10..120
    std::optional<std::string> JsonPath;
    std::string Command = "all";
    std::optional<std::string> SubArgument;

    MatchBench::Settings Match;
    FTimeSpan Step{3}; // step of the UDP and relay probes
    std::optional<std::string> Target;
    std::optional<std::string> Reflector;
    std::optional<std::string> Ports;
    std::optional<std::string> Stun;
    int32_t Size = 0; // UDP datagram size; below 1 means "from the traffic profile"
    int32_t MaxPlayers = 5000;
    std::optional<std::string> Http;
    std::optional<std::string> AdminKey; // a secret: its text form is "***"
    int32_t XmppMax = 1000;
    int32_t Concurrency = 1024;

    bool operator==(const FRunOptions&) const = default;
    std::string ToString() const;
};

// The command line as read up to the command: the options, and the words
// that are left for the command to read (--streams, --duration, --port).
struct FCommandLine
{
    bool bHelp = false;
    FRunOptions Options;
    FArgumentList Rest;
};

// What a run needs of the process. Main uses the real console and environment;
// tests give their own.
struct FProgramContext
{
    FConsoleWriter* Console = nullptr; // null discards the report's console output
    FEnvironment Environment;
    // When set, the run uses this source instead of one of its own and leaves
    // Ctrl+C alone (tests).
    std::stop_source* Cancel = nullptr;
    // What the commands measure with; an empty one runs the real thing.
    // Tests of the front end give steps that only pretend.
    MatchBench::FStepRunner MatchSteps;
    ZenthBench::FRunner Zenth;
    UdpBench::FStepRunner UdpSteps;
    RelayBench::FStepRunner RelaySteps;
};

// The benchmark's entry point: reads the command line, runs the chosen command
// (or every command in order), writes the results file.
class Program
{
public:
    // Returns the process exit code: 0 after a run or the usage text, 2 for an
    // unknown command, 1 when a command failed (its results are still written).
    static int Main(int Argc, char** Argv);
    static int Run(std::vector<std::string> Arguments, FProgramContext& Context);

    static const std::string& UsageText();

    // Reads help, the flags, the tick rate, --verbose, --json, the command and
    // its sub-argument, in that order (the order decides which words remain).
    static FCommandLine ParseCommandLine(std::vector<std::string> Arguments);
    // Reads the remaining run options, in their fixed order.
    static void ReadRunOptions(FArgumentList& Arguments, FRunOptions& Options, const FEnvironment& Environment);

    // The hub ports for the NAT probe: the given list ("20000-20019,22222"),
    // else VOREL_HUB_PORTS or "20000-20019" plus the QoS port.
    static std::vector<int32_t> HubPorts(const std::optional<std::string>& Text, const FEnvironment& Environment);

    static UdpBench::Settings UdpSettings(const FRunOptions& Options, const FPlayerTraffic& Traffic,
                                          FArgumentList& Rest);
    static RelayBench::Settings RelaySettings(const FRunOptions& Options, const FPlayerTraffic& Traffic);
    static NatBench::Settings NatSettings(const FRunOptions& Options, const FEnvironment& Environment);
    static HttpBench::Settings HttpSettings(std::string Url, const FRunOptions& Options, FArgumentList& Rest);

    // "vorel-benchmark-<machine>-<yyyyMMdd-HHmmss>.json".
    static std::string DefaultResultsName(std::string_view Machine, const FLocalDateTime& Time);
};

} // namespace vorel
