// Interop with a real XMPP server: prosody with its built-in WebSocket module,
// started per test on a loopback port with a throwaway configuration and data
// folder, its accounts made with prosodyctl.

#include "Benchmark/Probes/XmppClient.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

extern char** environ;

namespace vorel
{
namespace
{
using namespace std::chrono_literals;

uint16_t ProsodyFreeLoopbackPort()
{
    const int Probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(Probe, reinterpret_cast<sockaddr*>(&Address), sizeof(Address));
    socklen_t Length = sizeof(Address);
    getsockname(Probe, reinterpret_cast<sockaddr*>(&Address), &Length);
    close(Probe);
    return ntohs(Address.sin_port);
}

bool ProsodyAccepts(uint16_t Port)
{
    const int Probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    Address.sin_port = htons(Port);
    const bool bAccepted = connect(Probe, reinterpret_cast<sockaddr*>(&Address), sizeof(Address)) == 0;
    close(Probe);
    return bAccepted;
}

class FProsodyPeer
{
public:
    static constexpr const char* Domain = "vorel";

    FProsodyPeer()
    {
        std::string Template = (std::filesystem::temp_directory_path() / "vorel-prosody-XXXXXX").string();
        if (!mkdtemp(Template.data())) throw std::runtime_error("mkdtemp failed");
        Folder = Template;
        std::filesystem::create_directories(Folder / "data");
        std::filesystem::create_directories(Folder / "certs");
        HttpPort = ProsodyFreeLoopbackPort();
        std::ofstream(Config()) << "run_as_root = true\n"
                                << "pidfile = \"" << (Folder / "prosody.pid").string() << "\"\n"
                                << "data_path = \"" << (Folder / "data").string() << "\"\n"
                                << "certificates = \"" << (Folder / "certs").string() << "\"\n"
                                << "interfaces = { \"127.0.0.1\" }\n"
                                << "c2s_ports = { }\ns2s_ports = { }\nhttps_ports = { }\n"
                                << "http_ports = { " << HttpPort << " }\nhttp_interfaces = { \"127.0.0.1\" }\n"
                                << "modules_enabled = { \"saslauth\", \"ping\", \"disco\", \"websocket\" }\n"
                                << "modules_disabled = { \"s2s\" }\n"
                                << "authentication = \"internal_plain\"\n"
                                << "allow_unencrypted_plain_auth = true\nc2s_require_encryption = false\n"
                                << "consider_websocket_secure = true\n"
                                << "log = { info = \"" << Log().string() << "\" }\n"
                                << "VirtualHost \"" << Domain << "\"\n";
    }

    ~FProsodyPeer()
    {
        if (Pid > 0)
        {
            kill(Pid, SIGTERM);
            const auto Until = std::chrono::steady_clock::now() + 3s;
            int Status = 0;
            while (waitpid(Pid, &Status, WNOHANG) == 0)
            {
                if (std::chrono::steady_clock::now() > Until)
                {
                    kill(Pid, SIGKILL);
                    waitpid(Pid, &Status, 0);
                    break;
                }
                std::this_thread::sleep_for(10ms);
            }
        }
        std::error_code Ignored;
        std::filesystem::remove_all(Folder, Ignored);
    }

    // Why prosody cannot run here, or nullopt once it serves WebSockets.
    std::optional<std::string> Start(const std::string& User, const std::string& Password)
    {
        if (!std::filesystem::exists("/usr/bin/prosody") || !std::filesystem::exists("/usr/bin/prosodyctl"))
            return "prosody is not installed (scripts/deps.sh installs it)";
        const std::string Register = "/usr/bin/prosodyctl --config '" + Config().string() + "' register " + User + " " +
                                     Domain + " " + Password + " >/dev/null 2>&1";
        if (std::system(Register.c_str()) != 0) return "prosodyctl could not create the account";
        std::vector<std::string> Arguments = {"/usr/bin/prosody", "-F", "--config", Config().string()};
        std::vector<char*> Argv;
        for (std::string& Each : Arguments) Argv.push_back(Each.data());
        Argv.push_back(nullptr);
        posix_spawn_file_actions_t Actions;
        posix_spawn_file_actions_init(&Actions);
        const std::string Output = (Folder / "output.txt").string();
        posix_spawn_file_actions_addopen(&Actions, 1, Output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&Actions, 1, 2);
        const int Spawned = posix_spawn(&Pid, Arguments[0].c_str(), &Actions, nullptr, Argv.data(), environ);
        posix_spawn_file_actions_destroy(&Actions);
        if (Spawned != 0)
        {
            Pid = 0;
            return "prosody could not be started";
        }
        const auto Until = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < Until)
        {
            if (ProsodyAccepts(HttpPort)) return std::nullopt;
            int Status = 0;
            if (waitpid(Pid, &Status, WNOHANG) == Pid)
            {
                Pid = 0;
                return "prosody ended at start: " + Tail();
            }
            std::this_thread::sleep_for(20ms);
        }
        return "prosody did not open its HTTP port: " + Tail();
    }

    std::string Address() const { return "ws://127.0.0.1:" + std::to_string(HttpPort) + "/xmpp-websocket"; }
    std::string Tail() const
    {
        std::ifstream In(Log());
        std::stringstream Text;
        Text << In.rdbuf();
        const std::string All = Text.str();
        return All.size() > 600 ? All.substr(All.size() - 600) : All;
    }

private:
    std::filesystem::path Config() const { return Folder / "prosody.cfg.lua"; }
    std::filesystem::path Log() const { return Folder / "prosody.log"; }

    std::filesystem::path Folder;
    uint16_t HttpPort = 0;
    pid_t Pid = 0;
};

TEST(XmppProsody, HandshakePingsAndClose)
{
    FProsodyPeer Prosody;
    if (const auto Why = Prosody.Start("vbench0001", "token0001")) GTEST_SKIP() << *Why;
    FXmppIo Io(1);
    FXmppClientLimits Limits;
    Limits.Ping = 3s;
    XmppClient Client(Io, FProsodyPeer::Domain, Limits);
    const BenchAccounts::Account Account{"vbench0001", "vbench0001", "token0001", 0};
    ASSERT_NO_THROW(Client.Connect(Prosody.Address(), Account, {})) << Prosody.Tail();
    for (int I = 0; I < 3; ++I)
    {
        double Millis = -1;
        ASSERT_NO_THROW(Millis = Client.Ping({})) << Prosody.Tail(); // prosody quotes the id in single quotes
        EXPECT_GT(Millis, 0.0);
    }
    const auto Start = std::chrono::steady_clock::now();
    Client.Dispose();
    // The server answers the close: no wait for the close's bound (5 s).
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count(), 4.0);
    EXPECT_TRUE(Client.ReaderEnded());

    // A wrong password is refused at once, not after the handshake's deadline.
    XmppClient Refused(Io, FProsodyPeer::Domain, Limits);
    const BenchAccounts::Account Wrong{"vbench0001", "vbench0001", "wrong", 0};
    const auto Second = std::chrono::steady_clock::now();
    EXPECT_THROW(Refused.Connect(Prosody.Address(), Wrong, {}), FXmppInvalidOperation);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - Second).count(), 10.0); // of 15 s
}

} // namespace
} // namespace vorel
