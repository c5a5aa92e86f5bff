#pragma once

// The HTTP load test's stand-in back end (HttpTestBackEnd.py beside the test
// binary), started per test on an ephemeral loopback port and stopped with
// it; and a throwaway certificate authority for its https mode.

#include "Benchmark/Probes/BenchAccounts.h"
#include "Benchmark/Probes/HttpBench.h"
#include "Benchmark/Probes/HttpClient.h"
#include "Benchmark/Probes/HttpUrl.h"

#include <fcntl.h>
#include <poll.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

// Skips a test, saying why, where this machine cannot run the test back end.
#define VOREL_NEED_HTTP_TEST_BACK_END()                                                                                \
    if (const auto Why = ::vorel::testing::FHttpTestBackEnd::Unavailable()) GTEST_SKIP() << *Why

namespace vorel
{
// Readable failure messages for the records the tests compare.
inline void PrintTo(const Outcome& Value, std::ostream* Out) { *Out << Value.ToString(); }
inline void PrintTo(const FHttpCounted& Value, std::ostream* Out)
{
    *Out << "FHttpCounted { Status = " << Value.Status << ", BodyBytes = " << Value.BodyBytes << " }";
}
} // namespace vorel

namespace vorel::testing
{

struct FLoggedRequest
{
    std::string Method;
    std::string Target;
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string Body;
    int32_t Status = 0;
    int64_t AnswerBytes = 0;

    // The first header of that name (any letter case), or nullopt.
    std::optional<std::string> Header(std::string_view Name) const
    {
        for (const auto& [Key, Value] : Headers)
            if (Key.size() == Name.size() &&
                std::equal(Key.begin(), Key.end(), Name.begin(), [](char A, char B) { return std::tolower(A) == std::tolower(B); }))
                return Value;
        return std::nullopt;
    }
};

class FHttpTestBackEnd
{
public:
    struct FOptions
    {
        std::optional<std::pair<std::filesystem::path, std::filesystem::path>> Tls; // certificate, key
        std::optional<std::string> AdminKey;
    };

    static std::filesystem::path Script() { return std::filesystem::current_path() / "TestBackEnd" / "HttpTestBackEnd.py"; }

    // The system's interpreter when there is one (it starts fastest), else
    // the first on the path.
    static std::string Interpreter()
    {
        return std::filesystem::exists("/usr/bin/python3") ? std::string("/usr/bin/python3") : std::string("python3");
    }

    // Why this machine cannot run the back end, or nullopt when it can.
    static std::optional<std::string> Unavailable()
    {
        if (!std::filesystem::exists(Script())) return "the test back end is not beside the tests: " + Script().string();
        if (std::system((Interpreter() + " -c 'import ssl' >/dev/null 2>&1").c_str()) != 0)
            return "python3 with its ssl module is not installed";
        return std::nullopt;
    }

    explicit FHttpTestBackEnd(const FOptions& Options = {})
    {
        signal(SIGPIPE, SIG_IGN); // a back end that died must fail the test, not end it
        std::vector<std::string> Arguments = {Interpreter(), Script().string()};
        if (Options.Tls) Arguments.insert(Arguments.end(), {"--tls", Options.Tls->first.string(), Options.Tls->second.string()});
        if (Options.AdminKey) Arguments.insert(Arguments.end(), {"--admin-key", *Options.AdminKey});
        int In[2], Out[2];
        if (pipe2(In, O_CLOEXEC) != 0 || pipe2(Out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t Actions;
        posix_spawn_file_actions_init(&Actions);
        posix_spawn_file_actions_adddup2(&Actions, In[0], 0);
        posix_spawn_file_actions_adddup2(&Actions, Out[1], 1);
        std::vector<char*> Argv;
        for (std::string& Each : Arguments) Argv.push_back(Each.data());
        Argv.push_back(nullptr);
        const int Spawned = posix_spawnp(&Pid, Arguments[0].c_str(), &Actions, nullptr, Argv.data(), environ);
        posix_spawn_file_actions_destroy(&Actions);
        close(In[0]);
        close(Out[1]);
        ToServer = In[1];
        FromServer = Out[0];
        if (Spawned != 0) throw std::runtime_error("could not start python3");
        const std::string First = ReadLine();
        if (!First.starts_with("port ")) throw std::runtime_error("the test back end did not start: " + First);
        ServerPort = static_cast<uint16_t>(std::stoi(First.substr(5)));
        bHttps = Options.Tls.has_value();
    }

    ~FHttpTestBackEnd()
    {
        close(ToServer); // end of input stops the server
        const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        int Status = 0;
        while (waitpid(Pid, &Status, WNOHANG) == 0)
        {
            if (std::chrono::steady_clock::now() > Until)
            {
                kill(Pid, SIGKILL);
                waitpid(Pid, &Status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        close(FromServer);
    }

    FHttpTestBackEnd(const FHttpTestBackEnd&) = delete;
    FHttpTestBackEnd& operator=(const FHttpTestBackEnd&) = delete;

    uint16_t Port() const { return ServerPort; }

    FHttpUrl Url(std::string_view Host = "127.0.0.1", std::string_view Path = "/") const
    {
        return *FHttpUrl::Parse(std::string(bHttps ? "https://" : "http://") + std::string(Host) + ":" +
                                std::to_string(ServerPort) + std::string(Path));
    }

    // One control command (a JSON object without "op"); returns the answer.
    rapidjson::Document Command(std::string_view Op, std::string_view Fields = "")
    {
        std::string Line = "{\"op\": \"" + std::string(Op) + "\"";
        if (!Fields.empty()) Line += ", " + std::string(Fields);
        Line += "}\n";
        if (write(ToServer, Line.data(), Line.size()) != static_cast<ssize_t>(Line.size()))
            throw std::runtime_error("the test back end is gone");
        rapidjson::Document Answer;
        Answer.Parse(ReadLine().c_str());
        if (Answer.HasParseError() || !Answer.IsObject()) throw std::runtime_error("bad answer from the test back end");
        if (Answer.HasMember("error")) throw std::runtime_error(Answer["error"].GetString());
        return Answer;
    }

    // Fields of a fault: "\"path\": \"/x\", \"status\": 500".
    void Fault(std::string_view Fields) { Command("fault", Fields); }
    void Clear() { Command("clear"); }

    std::vector<FLoggedRequest> Requests()
    {
        const rapidjson::Document Answer = Command("log");
        std::vector<FLoggedRequest> List;
        for (const auto& Each : Answer["requests"].GetArray())
        {
            FLoggedRequest Request;
            Request.Method = Each["method"].GetString();
            Request.Target = Each["target"].GetString();
            Request.Body = Each["body"].GetString();
            if (Each.HasMember("status")) Request.Status = Each["status"].GetInt();
            if (Each.HasMember("answer_bytes")) Request.AnswerBytes = Each["answer_bytes"].GetInt64();
            for (const auto& Header : Each["headers"].GetArray())
                Request.Headers.emplace_back(Header[0].GetString(), Header[1].GetString());
            List.push_back(std::move(Request));
        }
        return List;
    }

    // Signed-in XMPP sessions now, the most that one account ever had at the
    // same time, and the open XMPP WebSockets (signed in or not).
    struct FXmppSessions
    {
        int32_t Live = 0;
        int32_t MostPerAccount = 0;
        int32_t Sockets = 0;
        int32_t Present = 0; // open connections whose client sent its presence, the last step of its connect
        int32_t Pinged = 0;  // open connections whose client sent a ping
        int64_t FloodBytes = 0; // bytes of scripted floods sent since the last clear
    };
    FXmppSessions XmppSessions()
    {
        const rapidjson::Document Answer = Command("sessions");
        return FXmppSessions{Answer["live"].GetInt(), Answer["most_per_account"].GetInt(), Answer["sockets"].GetInt(),
                             Answer["present"].GetInt(), Answer["pinged"].GetInt(), Answer["flood_bytes"].GetInt64()};
    }

    BenchAccounts::Account AddAccount(const std::string& Name, const std::string& Password)
    {
        const rapidjson::Document Answer =
            Command("account", "\"name\": \"" + Name + "\", \"password\": \"" + Password + "\"");
        return BenchAccounts::Account{Name, Answer["id"].GetString(), Answer["token"].GetString(), Answer["revision"].GetInt()};
    }

private:
    std::string ReadLine()
    {
        const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (true)
        {
            if (const size_t End = Pending.find('\n'); End != std::string::npos)
            {
                std::string Line = Pending.substr(0, End);
                Pending.erase(0, End + 1);
                return Line;
            }
            const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Until - std::chrono::steady_clock::now());
            pollfd Wait{FromServer, POLLIN, 0};
            if (Left.count() <= 0 || poll(&Wait, 1, static_cast<int>(Left.count())) <= 0)
                throw std::runtime_error("the test back end did not answer");
            char Buffer[65536];
            const ssize_t Read = read(FromServer, Buffer, sizeof(Buffer));
            if (Read <= 0) throw std::runtime_error("the test back end ended");
            Pending.append(Buffer, static_cast<size_t>(Read));
        }
    }

    pid_t Pid = 0;
    int ToServer = -1;
    int FromServer = -1;
    uint16_t ServerPort = 0;
    bool bHttps = false;
    std::string Pending;
};

// A certificate authority made for one test, with server certificates signed
// by it: "localhost" (also 127.0.0.1) and "other.example".
class FTestCertificateAuthority
{
public:
    FTestCertificateAuthority()
    {
        std::string Template = (std::filesystem::temp_directory_path() / "vorel-ca-XXXXXX").string();
        if (!mkdtemp(Template.data())) throw std::runtime_error("mkdtemp failed");
        Folder = Template;
        const std::string Dir = Folder.string();
        const std::string Key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
        Run("openssl req -x509" + Key + " -keyout " + Dir + "/ca.key -out " + Dir +
            "/ca.pem -days 2 -subj '/CN=Vorel Test CA' -addext basicConstraints=critical,CA:TRUE"
            " -addext keyUsage=critical,keyCertSign,cRLSign");
        MakeServer("localhost", "DNS:localhost,IP:127.0.0.1");
        MakeServer("other", "DNS:other.example");
    }

    ~FTestCertificateAuthority()
    {
        std::error_code Ignored;
        std::filesystem::remove_all(Folder, Ignored);
    }

    std::filesystem::path Authority() const { return Folder / "ca.pem"; }
    std::pair<std::filesystem::path, std::filesystem::path> Server(const std::string& Name) const
    {
        return {Folder / (Name + ".pem"), Folder / (Name + ".key")};
    }

private:
    static void Run(const std::string& Command)
    {
        if (std::system((Command + " >/dev/null 2>&1").c_str()) != 0) throw std::runtime_error("failed: " + Command);
    }

    void MakeServer(const std::string& Name, const std::string& AltNames)
    {
        const std::string Base = (Folder / Name).string();
        Run("openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout " + Base + ".key -out " +
            Base + ".csr -subj '/CN=" + Name + "'");
        std::ofstream(Base + ".ext") << "subjectAltName=" << AltNames << "\nbasicConstraints=CA:FALSE\n";
        Run("openssl x509 -req -in " + Base + ".csr -CA " + (Folder / "ca.pem").string() + " -CAkey " +
            (Folder / "ca.key").string() + " -CAcreateserial -days 2 -out " + Base + ".pem -extfile " + Base + ".ext");
    }

    std::filesystem::path Folder;
};

} // namespace vorel::testing
