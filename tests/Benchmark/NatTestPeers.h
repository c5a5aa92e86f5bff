#pragma once

// Peers of the NAT probe's tests, all on loopback: a scripted UDP peer (fake
// STUN servers, a fake or silent reflector), the program's own reflector on a
// thread, and coturn as a real STUN server in a child process.

#include "Benchmark/Probes/NatBench.h"
#include "Benchmark/Probes/ProbeSocket.h"
#include "Benchmark/Probes/UdpBench.h"
#include "Benchmark/Probes/Wire.h"
#include "Benchmark/Report.h"

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vorel::nattest
{

using namespace std::chrono_literals;

// One datagram a scripted peer received.
struct FNatSeen
{
    std::vector<uint8_t> Bytes;
    FIpEndpoint Sender;
};

// A UDP peer bound to Local that records every datagram and answers what its
// script returns (each reply goes back to the sender from the same socket).
class FNatScriptedPeer
{
public:
    using FScript = std::function<std::vector<std::vector<uint8_t>>(const FNatSeen&, size_t Index)>;

    FNatScriptedPeer(const FIpEndpoint& Local, FScript Script) : Socket(UdpBench::NewSocket()), Script(std::move(Script))
    {
        Socket.Bind(Local);
        Endpoint = Socket.LocalEndpoint();
        Thread = std::jthread([this] { Serve(); });
    }
    ~FNatScriptedPeer()
    {
        Socket.Shutdown();
        Thread.join();
    }
    FNatScriptedPeer(const FNatScriptedPeer&) = delete;
    FNatScriptedPeer& operator=(const FNatScriptedPeer&) = delete;

    std::vector<FNatSeen> Seen() const
    {
        std::lock_guard Guard(Lock);
        return SeenList;
    }
    // What the peer saw once it has seen Count datagrams, or after 10 s: its
    // thread may still be on the last one when the query that sent it is
    // over, for as long as a loaded machine keeps it waiting.
    std::vector<FNatSeen> SeenOnce(size_t Count) const
    {
        const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (Seen().size() < Count && std::chrono::steady_clock::now() < Until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return Seen();
    }

    FIpEndpoint Endpoint;

private:
    void Serve()
    {
        std::vector<uint8_t> Buffer(4096);
        while (true)
        {
            const FProbeReceived Got = Socket.Receive(Buffer);
            if (Got.Status == EProbeReceive::Closed) return;
            if (Got.Status != EProbeReceive::Datagram) continue;
            FNatSeen Seen{std::vector<uint8_t>(Buffer.begin(), Buffer.begin() + Got.Size), Got.Sender};
            size_t Index = 0;
            {
                std::lock_guard Guard(Lock);
                Index = SeenList.size();
                SeenList.push_back(Seen);
            }
            if (!Script) continue;
            for (const std::vector<uint8_t>& Reply : Script(Seen, Index)) Socket.SendTo(Reply, Got.Sender);
        }
    }

    FProbeSocket Socket;
    FScript Script;
    mutable std::mutex Lock;
    std::vector<FNatSeen> SeenList;
    std::jthread Thread;
};

// A STUN Binding success response to Request: its transaction id, the given
// type and, when given, an XOR-MAPPED-ADDRESS of Mapped.
inline std::vector<uint8_t> NatStunReply(const std::vector<uint8_t>& Request, std::optional<FIpEndpoint> Mapped,
                                         uint16_t Type = 0x0101)
{
    std::vector<uint8_t> Reply(Mapped ? 32 : 20, 0);
    Reply[0] = static_cast<uint8_t>(Type >> 8);
    Reply[1] = static_cast<uint8_t>(Type);
    Reply[4] = 0x21, Reply[5] = 0x12, Reply[6] = 0xA4, Reply[7] = 0x42;
    for (size_t I = 8; I < 20 && I < Request.size(); ++I) Reply[I] = Request[I];
    if (Mapped)
    {
        const uint16_t Port = Mapped->Port ^ 0x2112;
        Reply[3] = 12;
        Reply[21] = 0x20, Reply[23] = 0x08, Reply[25] = 0x01;
        Reply[26] = static_cast<uint8_t>(Port >> 8);
        Reply[27] = static_cast<uint8_t>(Port);
        for (size_t I = 0; I < 4; ++I) Reply[28 + I] = Mapped->Address[I] ^ Reply[4 + I];
    }
    return Reply;
}

// A fake STUN server that reports every asker as Mapped.
inline FNatScriptedPeer::FScript NatStunAnswering(FIpEndpoint Mapped)
{
    return [Mapped](const FNatSeen& Seen, size_t) { return std::vector<std::vector<uint8_t>>{NatStunReply(Seen.Bytes, Mapped)}; };
}

// The program's own reflector on a thread, on a port P whose P + 1 was free too.
class FNatReflectorThread
{
public:
    explicit FNatReflectorThread(FStringConsoleWriter& Console)
    {
        for (int Try = 0; Try < 20 && !Port; ++Try)
        {
            const int32_t Candidate = UdpBench::FreeUdpPort();
            if (Candidate >= 65535) continue;
            bEnded = false;
            Thread = std::jthread(
                [this, Candidate](std::stop_token Token)
                {
                    try
                    {
                        NatBench::Reflect(Candidate, Token);
                    }
                    catch (...)
                    {
                    }
                    bEnded = true;
                });
            const std::string Line = "nat reflector on UDP " + std::to_string(Candidate) + " ";
            for (int I = 0; I < 300 && !bEnded; ++I)
            {
                if (Console.Text().find(Line) != std::string::npos)
                {
                    Port = Candidate;
                    break;
                }
                std::this_thread::sleep_for(5ms);
            }
            if (!Port)
            {
                Thread.request_stop();
                Thread.join();
            }
        }
        if (!Port) throw std::runtime_error("no free pair of UDP ports for the reflector");
    }
    ~FNatReflectorThread()
    {
        if (Thread.joinable())
        {
            Thread.request_stop();
            Thread.join();
        }
    }

    FIpEndpoint Endpoint() const { return FIpEndpoint::V4(127, 0, 0, 1, static_cast<uint16_t>(*Port)); }

    std::optional<int32_t> Port;
    std::atomic<bool> bEnded{false};
    std::jthread Thread; // last: stopped and joined first
};

// coturn as a plain STUN server (no TLS, no relay, no authentication for
// Binding) on 127.0.0.1 and 127.0.0.2 at one ephemeral port, with a throwaway
// configuration; stopped and reaped by the destructor. Ready() says why not
// when it could not start.
class FNatCoturn
{
public:
    FNatCoturn()
    {
        const char* Candidates[] = {"/usr/bin/turnserver", "/usr/sbin/turnserver"};
        std::string Binary;
        for (const char* Path : Candidates)
            if (access(Path, X_OK) == 0) Binary = Path;
        if (Binary.empty())
        {
            Why = "coturn (turnserver) is not installed here";
            return;
        }
        char Template[] = "/tmp/vorel-coturn-XXXXXX";
        if (!mkdtemp(Template))
        {
            Why = "cannot make a temporary folder for coturn";
            return;
        }
        Folder = Template;
        for (int Try = 0; Try < 5 && Why.empty() && !Port; ++Try)
        {
            const int32_t Candidate = UdpBench::FreeUdpPort();
            const std::filesystem::path Config = Folder / "turnserver.conf";
            std::ofstream(Config) << "listening-ip=127.0.0.1\nlistening-ip=127.0.0.2\nlistening-port=" << Candidate
                                  << "\nstun-only\nno-tls\nno-dtls\nno-tcp\nno-cli\nno-rfc5780\nsimple-log\nlog-file=stdout\n"
                                  << "pidfile=" << (Folder / "turnserver.pid").string() << "\n"
                                  << "userdb=" << (Folder / "turndb").string() << "\n";
            Child = fork();
            if (Child == 0)
            {
                const int Null = ::open("/dev/null", O_WRONLY);
                if (Null >= 0)
                {
                    dup2(Null, STDOUT_FILENO);
                    dup2(Null, STDERR_FILENO);
                }
                execl(Binary.c_str(), Binary.c_str(), "-c", Config.c_str(), static_cast<char*>(nullptr));
                _exit(127);
            }
            if (Child < 0)
            {
                Why = "cannot start coturn";
                return;
            }
            // Ready once it answers a Binding request.
            FProbeSocket Probe = UdpBench::NewSocket();
            Probe.Bind(FIpEndpoint::V4(127, 0, 0, 1, 0));
            const auto Deadline = std::chrono::steady_clock::now() + 5s;
            while (std::chrono::steady_clock::now() < Deadline && !Port)
            {
                if (NatBench::Stun(Probe, FIpEndpoint::V4(127, 0, 0, 1, static_cast<uint16_t>(Candidate)), 50ms))
                    Port = Candidate;
                else if (waitpid(Child, nullptr, WNOHANG) == Child)
                {
                    Child = -1;
                    break;
                }
            }
            if (!Port) Stop();
        }
        if (!Port && Why.empty()) Why = "coturn did not start answering STUN on loopback";
    }
    ~FNatCoturn()
    {
        Stop();
        if (!Folder.empty())
        {
            std::error_code Ignored;
            std::filesystem::remove_all(Folder, Ignored);
        }
    }
    FNatCoturn(const FNatCoturn&) = delete;
    FNatCoturn& operator=(const FNatCoturn&) = delete;

    bool Ready() const { return Port.has_value(); }
    const std::string& WhyNot() const { return Why; }
    std::string Server(const char* Address = "127.0.0.1") const { return std::string(Address) + ":" + std::to_string(*Port); }

    std::optional<int32_t> Port;

private:
    void Stop()
    {
        if (Child <= 0) return;
        kill(Child, SIGTERM);
        for (int I = 0; I < 200; ++I)
        {
            if (waitpid(Child, nullptr, WNOHANG) == Child)
            {
                Child = -1;
                return;
            }
            std::this_thread::sleep_for(10ms);
        }
        kill(Child, SIGKILL);
        waitpid(Child, nullptr, 0);
        Child = -1;
    }

    std::filesystem::path Folder;
    std::string Why;
    pid_t Child = -1;
};

} // namespace vorel::nattest
