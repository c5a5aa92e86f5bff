#pragma once

// A loopback back end that answers every connection with the bytes of the
// current answer, so the load test's real HTTP and WebSocket clients read
// them through real sockets: it reads the request's head, writes the answer
// (for a WebSocket, after the upgrade's 101 with the key's accept value),
// ends its sending side and waits for the client to close. Only 127.0.0.1.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/evp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace vorel::testing
{

class FRawAnswerServer
{
public:
    enum class EKind
    {
        Http,
        WebSocket,
    };

    explicit FRawAnswerServer(EKind InKind) : Kind(InKind)
    {
        Listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in Address{};
        Address.sin_family = AF_INET;
        Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t Length = sizeof(Address);
        if (Listener < 0 || bind(Listener, reinterpret_cast<sockaddr*>(&Address), sizeof(Address)) != 0 ||
            listen(Listener, 16) != 0 || getsockname(Listener, reinterpret_cast<sockaddr*>(&Address), &Length) != 0)
        {
            std::perror("FRawAnswerServer: listen");
            std::abort();
        }
        ServerPort = ntohs(Address.sin_port);
        Thread = std::thread([this] { Serve(); });
    }

    ~FRawAnswerServer()
    {
        bStopping = true;
        shutdown(Listener, SHUT_RDWR);
        Thread.join();
        close(Listener);
    }

    FRawAnswerServer(const FRawAnswerServer&) = delete;
    FRawAnswerServer& operator=(const FRawAnswerServer&) = delete;

    uint16_t Port() const { return ServerPort; }

    void SetAnswer(std::string_view Bytes)
    {
        std::lock_guard Guard(Lock);
        Answer.assign(Bytes);
    }

private:
    // Waits at most this long for any one read: a client that gives up
    // without closing must not hold the next input.
    static constexpr int ReadWaitMs = 2000;

    static bool WaitReadable(int Socket)
    {
        pollfd Wait{Socket, POLLIN, 0};
        return poll(&Wait, 1, ReadWaitMs) > 0;
    }

    static void WriteAll(int Socket, std::string_view Bytes)
    {
        while (!Bytes.empty())
        {
            const ssize_t Sent = send(Socket, Bytes.data(), Bytes.size(), MSG_NOSIGNAL);
            if (Sent <= 0) return;
            Bytes.remove_prefix(static_cast<size_t>(Sent));
        }
    }

    // The request's head, up to its blank line; empty when the client left.
    static std::string ReadHead(int Socket)
    {
        std::string Head;
        char Buffer[4096];
        while (Head.find("\r\n\r\n") == std::string::npos && Head.size() < 65536)
        {
            if (!WaitReadable(Socket)) return {};
            const ssize_t Read = recv(Socket, Buffer, sizeof(Buffer), 0);
            if (Read <= 0) return {};
            Head.append(Buffer, static_cast<size_t>(Read));
        }
        return Head;
    }

    static std::string AcceptValue(std::string_view Head)
    {
        constexpr std::string_view Name = "Sec-WebSocket-Key: ";
        const size_t At = Head.find(Name);
        if (At == std::string_view::npos) return {};
        const size_t End = Head.find("\r\n", At);
        std::string Key(Head.substr(At + Name.size(), End - At - Name.size()));
        Key += "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
        unsigned char Digest[EVP_MAX_MD_SIZE];
        unsigned int Length = 0;
        EVP_Digest(Key.data(), Key.size(), Digest, &Length, EVP_sha1(), nullptr);
        std::string Encoded(4 * ((Length + 2) / 3) + 1, '\0');
        Encoded.resize(static_cast<size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(Encoded.data()), Digest,
                                                           static_cast<int>(Length))));
        return Encoded;
    }

    void ServeOne(int Socket)
    {
        const int On = 1;
        setsockopt(Socket, IPPROTO_TCP, TCP_NODELAY, &On, sizeof(On));
        const std::string Head = ReadHead(Socket);
        if (Head.empty()) return;
        std::string Reply;
        if (Kind == EKind::WebSocket)
            Reply = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                    "Sec-WebSocket-Accept: " +
                    AcceptValue(Head) + "\r\nSec-WebSocket-Protocol: xmpp\r\n\r\n";
        {
            std::lock_guard Guard(Lock);
            Reply += Answer;
        }
        WriteAll(Socket, Reply);
        shutdown(Socket, SHUT_WR);
        // Whatever the client still sends is read and dropped until it closes,
        // so it never meets a reset before it has read the answer.
        char Drain[4096];
        while (WaitReadable(Socket) && recv(Socket, Drain, sizeof(Drain), 0) > 0)
        {
        }
    }

    void Serve()
    {
        while (!bStopping)
        {
            const int Socket = accept4(Listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (Socket < 0)
            {
                if (bStopping) return;
                continue;
            }
            ServeOne(Socket);
            close(Socket);
        }
    }

    EKind Kind;
    int Listener = -1;
    uint16_t ServerPort = 0;
    std::atomic<bool> bStopping{false};
    std::mutex Lock;
    std::string Answer; // under Lock
    std::thread Thread;
};

} // namespace vorel::testing
