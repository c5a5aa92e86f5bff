#include "Benchmark/Probes/UdpBench.h"
#include "Benchmark/Program.h"
#include "Benchmark/Report.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace vorel
{
namespace
{

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The real executable (beside the test binary) as a child process whose
// standard output the test reads line by line. Killed and reaped on every path.
class FUdpCommandChild
{
public:
    explicit FUdpCommandChild(const std::vector<std::string>& Arguments)
    {
        const fs::path Executable = fs::read_symlink("/proc/self/exe").parent_path() / "vorel-benchmark";
        int Pipe[2];
        if (pipe(Pipe) != 0) throw std::runtime_error("pipe failed");
        Pid = fork();
        if (Pid == 0)
        {
            dup2(Pipe[1], STDOUT_FILENO);
            close(Pipe[0]);
            close(Pipe[1]);
            std::vector<char*> Argv;
            std::string Path = Executable.string();
            Argv.push_back(Path.data());
            std::vector<std::string> Copy = Arguments;
            for (std::string& Word : Copy) Argv.push_back(Word.data());
            Argv.push_back(nullptr);
            execv(Path.c_str(), Argv.data());
            _exit(127);
        }
        close(Pipe[1]);
        Output = Pipe[0];
    }
    ~FUdpCommandChild()
    {
        if (Pid > 0 && !Status)
        {
            kill(Pid, SIGKILL);
            waitpid(Pid, nullptr, 0);
        }
        if (Output >= 0) close(Output);
    }
    FUdpCommandChild(const FUdpCommandChild&) = delete;
    FUdpCommandChild& operator=(const FUdpCommandChild&) = delete;

    // The next whole line, or none when Timeout passes or the output ends first.
    std::optional<std::string> ReadLine(std::chrono::milliseconds Timeout)
    {
        const auto Deadline = std::chrono::steady_clock::now() + Timeout;
        while (true)
        {
            if (const size_t End = Pending.find('\n'); End != std::string::npos)
            {
                std::string Line = Pending.substr(0, End);
                Pending.erase(0, End + 1);
                return Line;
            }
            const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - std::chrono::steady_clock::now());
            if (Left <= 0ms) return std::nullopt;
            pollfd Wait{Output, POLLIN, 0};
            if (poll(&Wait, 1, static_cast<int>(Left.count())) <= 0) continue;
            char Buffer[4096];
            const ssize_t Got = read(Output, Buffer, sizeof(Buffer));
            if (Got <= 0) return std::nullopt;
            Pending.append(Buffer, static_cast<size_t>(Got));
        }
    }
    // Everything until the output ends (the child exits), bounded by Timeout.
    std::string ReadAll(std::chrono::milliseconds Timeout)
    {
        std::string Text;
        while (const std::optional<std::string> Line = ReadLine(Timeout)) Text += *Line + "\n";
        return Text + Pending;
    }
    void Signal(int Number) { kill(Pid, Number); }
    // The exit code, or none when the child has not exited within Timeout.
    std::optional<int> Wait(std::chrono::milliseconds Timeout)
    {
        const auto Deadline = std::chrono::steady_clock::now() + Timeout;
        while (!Status && std::chrono::steady_clock::now() < Deadline)
        {
            int Raw = 0;
            if (waitpid(Pid, &Raw, WNOHANG) == Pid)
                Status = WIFEXITED(Raw) ? WEXITSTATUS(Raw) : 128 + WTERMSIG(Raw);
            else
                std::this_thread::sleep_for(10ms);
        }
        return Status;
    }

private:
    pid_t Pid = -1;
    int Output = -1;
    std::string Pending;
    std::optional<int> Status;
};

// Starts `udp listen --port 0` and reads the port from its first line.
uint16_t UdpCommandListenPort(FUdpCommandChild& Listener)
{
    const std::optional<std::string> Line = Listener.ReadLine(10s);
    EXPECT_TRUE(Line) << "no first line from udp listen";
    if (!Line) return 0;
    const std::string Prefix = "udp echo server on UDP 0.0.0.0:";
    const std::string Suffix = " - Ctrl+C to stop";
    EXPECT_TRUE(Line->starts_with(Prefix) && Line->ends_with(Suffix)) << *Line;
    const int Port = std::stoi(Line->substr(Prefix.size()));
    EXPECT_GT(Port, 0);
    return static_cast<uint16_t>(Port);
}

TEST(UdpCommand, ListenOnPortZeroPrintsItsPortEchoesAndStopsOnCtrlC)
{
    FUdpCommandChild Listener({"udp", "listen", "--port", "0"});
    const uint16_t Port = UdpCommandListenPort(Listener);
    ASSERT_NE(Port, 0);

    FProbeSocket Client = UdpBench::NewSocket();
    Client.Connect(FIpEndpoint::V4(127, 0, 0, 1, Port));
    Client.SetReceiveTimeout(3s);
    std::vector<uint8_t> Request(400, 0);
    Wire::Write(Request, EProbeKind::EchoRequest, 4, 77);
    ASSERT_TRUE(Client.Send(Request));
    std::vector<uint8_t> Reply(2048);
    const FProbeReceived Got = Client.Receive(Reply);
    ASSERT_EQ(Got.Status, EProbeReceive::Datagram);
    ASSERT_EQ(Got.Size, 400u);
    FProbeHeader Header;
    ASSERT_TRUE(Wire::TryRead(std::span(Reply).first(Got.Size), Header));
    EXPECT_EQ(Header.Kind, 2);
    EXPECT_EQ(Header.Id, 4u);
    EXPECT_EQ(Header.Sequence, 77u);

    Listener.Signal(SIGINT);
    EXPECT_EQ(Listener.Wait(3s), std::optional<int>(0));
    EXPECT_EQ(Listener.ReadAll(1s), "") << "no closing line";
}

TEST(UdpCommand, ListenOnAPortInUseSaysSoAndExitsWithOne)
{
    FProbeSocket Taken = FProbeSocket::OpenIPv4();
    Taken.Bind(FIpEndpoint::V4(0, 0, 0, 0, 0));
    const std::string Port = std::to_string(Taken.LocalEndpoint().Port);
    FUdpCommandChild Listener({"udp", "listen", "--port", Port});
    const std::string Console = Listener.ReadAll(10s);
    EXPECT_EQ(Listener.Wait(5s), std::optional<int>(1));
    EXPECT_EQ(Console, "failed: cannot bind UDP 0.0.0.0:" + Port + ": Address already in use\n");
}

TEST(UdpCommand, TargetMeasuresAgainstASeparatelyStartedListener)
{
    FUdpCommandChild Listener({"udp", "listen", "--port", "0"});
    const uint16_t Port = UdpCommandListenPort(Listener);
    ASSERT_NE(Port, 0);

    const fs::path Folder = fs::temp_directory_path() / ("vorel-udp-command-" + std::to_string(getpid()));
    fs::create_directories(Folder);
    const fs::path Json = Folder / "r.json";
    const std::string Target = "127.0.0.1:" + std::to_string(Port);
    FUdpCommandChild Probe({"udp", "--target", Target, "--quick", "--step", "0.2", "--streams", "1", "--json",
                            Json.string()});
    const std::string Console = Probe.ReadAll(30s);
    EXPECT_EQ(Probe.Wait(5s), std::optional<int>(0)) << Console;
    EXPECT_NE(Console.find("== UDP to " + Target + " ==\n"), std::string::npos) << Console;
    EXPECT_NE(Console.find("      10000 pps target: sent "), std::string::npos) << Console;

    std::ifstream File(Json);
    std::stringstream Text;
    Text << File.rdbuf();
    fs::remove_all(Folder);
    rapidjson::Document Document;
    Document.Parse(Text.str().c_str());
    ASSERT_FALSE(Document.HasParseError()) << Text.str();
    const auto& Udp = Document["sections"]["udp"];
    EXPECT_EQ(Udp["packetSize"]["value"].GetInt(), 400);
    EXPECT_EQ(Udp["streams"].GetInt(), 1);
    ASSERT_TRUE(Udp["rttIdleP50"]["value"].IsNumber()) << Text.str();
    EXPECT_GT(Udp["rttIdleP50"]["value"].GetDouble(), 0);
    const auto& Ramp = Udp["tables"]["ramp"];
    ASSERT_GE(Ramp.Size(), 1u);
    EXPECT_EQ(Ramp[0]["targetPps"].GetInt(), 10000);
    EXPECT_GT(Ramp[0]["receivedPps"].GetDouble(), 0);
    // A target is remote to the probe: no echo server of its own, so no loopback note.
    for (const auto& Note : Udp["notes"].GetArray())
        EXPECT_EQ(std::string(Note.GetString()).find("Loopback"), std::string::npos);

    Listener.Signal(SIGINT);
    EXPECT_EQ(Listener.Wait(3s), std::optional<int>(0));
}

TEST(UdpCommand, ASizeTheDatagramCannotHonourFailsTheCommandWithAClearMessage)
{
    const fs::path Folder = fs::temp_directory_path() / ("vorel-udp-size-" + std::to_string(getpid()));
    fs::create_directories(Folder);
    for (const char* Size : {"5", "4000"})
    {
        FStringConsoleWriter Console;
        FProgramContext Context;
        Context.Console = &Console;
        std::stop_source Quiet;
        Context.Cancel = &Quiet;
        const fs::path Json = Folder / "r.json";
        EXPECT_EQ(Program::Run({"udp", "--size", Size, "--json", Json.string()}, Context), 1);
        EXPECT_NE(Console.Text().find(std::string("\nfailed: --size ") + Size +
                                      ": a UDP probe datagram is 21 to 2048 bytes (its header, and what the echo "
                                      "server returns)\n"),
                  std::string::npos)
            << Console.Text();
        EXPECT_TRUE(fs::exists(Json)) << "the results file is still written";
        fs::remove(Json);
    }
    fs::remove_all(Folder);
}

} // namespace
} // namespace vorel
