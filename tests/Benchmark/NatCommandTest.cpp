#include "Benchmark/NatTestPeers.h"
#include "Benchmark/Program.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <sstream>

namespace vorel
{
namespace
{

using namespace vorel::nattest;

struct FNatCommandResult
{
    int ExitCode = 0;
    std::string Console;
    std::filesystem::path Json;
};

// The `nat` command through the program's own entry point, its console
// captured and its results file in a folder of its own.
class FNatCommandRun
{
public:
    FNatCommandRun()
    {
        char Template[] = "/tmp/vorel-nat-command-XXXXXX";
        if (!mkdtemp(Template)) throw std::runtime_error("cannot make a temporary folder");
        Folder = Template;
    }
    ~FNatCommandRun()
    {
        std::error_code Ignored;
        std::filesystem::remove_all(Folder, Ignored);
    }

    FNatCommandResult Run(std::vector<std::string> Arguments, FStringConsoleWriter& Console)
    {
        FNatCommandResult Result;
        Result.Json = Folder / "r.json";
        Arguments.insert(Arguments.end(), {"--json", Result.Json.string()});
        FProgramContext Context;
        Context.Console = &Console;
        std::stop_source Quiet;
        Context.Cancel = &Quiet;
        Result.ExitCode = Program::Run(std::move(Arguments), Context);
        Result.Console = Console.Text();
        return Result;
    }

    std::filesystem::path Folder;
};

TEST(NatCommand, WritesTheNatSectionWithItsMetricsInOrderAgainstCoturnAndTheReflector)
{
    FNatCoturn Coturn;
    if (!Coturn.Ready()) GTEST_SKIP() << Coturn.WhyNot();
    FStringConsoleWriter Console;
    FConsoleWriter* Previous = Report::Out();
    Report::SetOut(&Console); // the reflector thread writes here until the run takes over
    std::optional<FNatReflectorThread> Reflector(std::in_place, Console);

    FProbeSocket Probe = FProbeSocket::OpenIPv4();
    Probe.Bind(FIpEndpoint::V4(0, 0, 0, 0, 0));
    const uint16_t Port = Probe.LocalEndpoint().Port;
    Probe.Close();

    FNatCommandRun Command;
    const FNatCommandResult Result =
        Command.Run({"nat", "--stun", Coturn.Server(), "--reflector", Reflector->Endpoint().ToString(), "--ports",
                     std::to_string(Port)},
                    Console);
    Reflector.reset();
    Report::SetOut(Previous);
    ASSERT_EQ(Result.ExitCode, 0) << Result.Console;

    std::ifstream File(Result.Json);
    std::stringstream Text;
    Text << File.rdbuf();
    rapidjson::Document Document;
    Document.Parse(Text.str().c_str());
    ASSERT_FALSE(Document.HasParseError());
    const rapidjson::Value& Nat = Document["sections"]["nat"];
    std::vector<std::string> Members;
    for (auto It = Nat.MemberBegin(); It != Nat.MemberEnd(); ++It) Members.emplace_back(It->name.GetString());
    EXPECT_EQ(Members, (std::vector<std::string>{"udpToInternet", "publicAddress", "behindNat", "portsChecked",
                                                 "portsFree", "portsInUse", "hubPortMapping", "inboundOpenPorts",
                                                 "natFiltering", "notes"}));
    EXPECT_TRUE(Nat["udpToInternet"].GetBool());
    EXPECT_STREQ(Nat["publicAddress"].GetString(), "127.0.0.1");
    EXPECT_EQ(Nat["portsChecked"].GetInt(), 1);
    EXPECT_STREQ(Nat["inboundOpenPorts"].GetString(), "1 of 1");
    ASSERT_EQ(Nat["notes"].Size(), 2u);
    EXPECT_EQ(std::string(Nat["notes"][0].GetString()).rfind(Coturn.Server() + " saw this socket (local port ", 0), 0u);
}

TEST(NatCommand, AReflectorTextThatDoesNotReadStopsTheProbeBeforeItsSection)
{
    FStringConsoleWriter Console;
    FNatCommandRun Command;
    const FNatCommandResult Result = Command.Run({"nat", "--stun", "", "--reflector", "127.0.0.1:99999"}, Console);
    EXPECT_EQ(Result.ExitCode, 1);
    EXPECT_NE(Result.Console.find("\nfailed: "), std::string::npos) << Result.Console;
    EXPECT_EQ(Result.Console.find("== NAT"), std::string::npos) << Result.Console;
}

} // namespace
} // namespace vorel
