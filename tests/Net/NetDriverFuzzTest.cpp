// The untrusted surface of a listening driver: every datagram from any
// address. 100,000 random and mutated datagrams (1 to 1500 bytes) from many
// source ports; the driver must keep ticking, admit nobody without a valid
// handshake, keep its memory bounded and still admit a real client.

#include "TestKit/DriverTestHarness.h"

#include "Core/Log.h"
#include "Net/ReceiveThreadRunnable.h"
#include "TestKit/HandshakeTestClient.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

namespace vorel::test
{
namespace
{

// A bare non-blocking loopback socket: the flood's many source ports.
class FRawSocket
{
public:
    FRawSocket()
    {
        Descriptor = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in Bind{};
        Bind.sin_family = AF_INET;
        Bind.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(Descriptor, reinterpret_cast<sockaddr*>(&Bind), sizeof(Bind));
    }
    ~FRawSocket() { ::close(Descriptor); }
    FRawSocket(const FRawSocket&) = delete;
    FRawSocket& operator=(const FRawSocket&) = delete;

    void SendTo(const FIpEndpoint& To, const std::vector<uint8_t>& Bytes) const
    {
        sockaddr_in Address{};
        Address.sin_family = AF_INET;
        Address.sin_port = htons(To.Port);
        std::memcpy(&Address.sin_addr, To.Address.data(), 4);
        ::sendto(Descriptor, Bytes.data(), Bytes.size(), 0, reinterpret_cast<sockaddr*>(&Address), sizeof(Address));
    }

    // Every datagram waiting; the flood reads only to find its challenges.
    std::vector<std::vector<uint8_t>> Drain() const
    {
        std::vector<std::vector<uint8_t>> Out;
        uint8_t Buffer[2048];
        for (;;)
        {
            const ssize_t Got = ::recv(Descriptor, Buffer, sizeof(Buffer), MSG_DONTWAIT);
            if (Got < 0) return Out;
            Out.emplace_back(Buffer, Buffer + Got);
        }
    }

private:
    int Descriptor = -1;
};

TEST(NetDriverFuzz, FloodOfRandomAndMutatedDatagramsAdmitsNobodyAndLeavesTheDriverUsable)
{
    constexpr int DatagramCount = 100000;
    constexpr int SourceCount = 64;
    constexpr int BatchSize = 200;

    // 100,000 lines of handshake chatter would drown the test output; count
    // what matters instead.
    std::atomic<int64_t> Lines{0};
    std::atomic<int64_t> DroppedLines{0};
    std::atomic<int64_t> LoopDied{0};
    struct FRestoreSink
    {
        ~FRestoreSink() { Log::SetSink(nullptr); }
    } RestoreSink;
    Log::SetSink([&](std::string_view Line) {
        ++Lines;
        if (Line.find("dropped a malformed packet") != std::string_view::npos) ++DroppedLines;
        if (Line.find("THE RECEIVE LOOP DIED") != std::string_view::npos) ++LoopDied;
    });

    FDriverHarness Harness;
    const FIpEndpoint Server = Harness.Endpoint();
    std::vector<std::unique_ptr<FRawSocket>> Sources;
    for (int Index = 0; Index < SourceCount; ++Index) Sources.push_back(std::make_unique<FRawSocket>());

    // Real challenges for a few sources, so that mutated responses carry an
    // almost-right cookie.
    Harness.Tick();
    std::vector<std::optional<FServerHandshake>> Challenges(SourceCount);
    for (int Index = 0; Index < 8; ++Index) Sources[Index]->SendTo(Server, MakeInitialPacket());
    Harness.PumpUntil(
        [&] {
            int Found = 0;
            for (int Index = 0; Index < 8; ++Index)
            {
                for (auto& Datagram : Sources[Index]->Drain())
                {
                    auto Parsed = ParseServerHandshake(Datagram);
                    if (Parsed && Parsed->bHandshake && Parsed->PayloadBits == 199) Challenges[Index] = Parsed;
                }
                Found += Challenges[Index].has_value();
            }
            return Found == 8;
        },
        {});

    std::mt19937_64 Random(0x5EED'F10D);
    auto Uniform = [&](int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(Random); };
    auto RandomBytes = [&](size_t Count) {
        std::vector<uint8_t> Bytes(Count);
        for (uint8_t& Byte : Bytes) Byte = static_cast<uint8_t>(Random());
        return Bytes;
    };
    // Flips one bit outside the four header bits (which the server does not
    // check, so flipping them would leave a valid packet), sometimes cuts or
    // extends the datagram.
    auto Mutate = [&](std::vector<uint8_t> Bytes) {
        const int Bit = Uniform(4, static_cast<int>(Bytes.size()) * 8 - 1);
        Bytes[static_cast<size_t>(Bit / 8)] ^= static_cast<uint8_t>(1u << (Bit % 8));
        const int Shape = Uniform(0, 5);
        if (Shape == 0) Bytes.resize(static_cast<size_t>(Uniform(1, static_cast<int>(Bytes.size()))));
        if (Shape == 1)
        {
            const auto Tail = RandomBytes(static_cast<size_t>(Uniform(1, 1500 - static_cast<int>(Bytes.size()))));
            Bytes.insert(Bytes.end(), Tail.begin(), Tail.end());
        }
        return Bytes;
    };
    const FCookie PriorCookie{};

    double WorstTickMs = 0.0;
    int Ticks = 0;
    auto TimedTick = [&] {
        const auto Start = std::chrono::steady_clock::now();
        Harness.Tick();
        WorstTickMs = std::max(WorstTickMs, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count());
        ++Ticks;
    };

    const auto FloodStart = std::chrono::steady_clock::now();
    const int Total = DatagramCount;
    for (int Sent = 0; Sent < Total; ++Sent)
    {
        const int Source = Uniform(0, SourceCount - 1);
        std::vector<uint8_t> Datagram;
        switch (Uniform(0, 5))
        {
        case 0:
        case 1: Datagram = RandomBytes(static_cast<size_t>(Uniform(1, 1500))); break;
        case 2: Datagram = Mutate(MakeInitialPacket(static_cast<uint8_t>(Random()))); break;
        case 3: Datagram = Mutate(MakeDataPacket(std::vector<bool>(static_cast<size_t>(Uniform(0, 40)), true))); break;
        case 4:
        {
            FServerHandshake Fake;
            Fake.Timestamp = static_cast<float>(Uniform(0, 100)) / 7.0f;
            for (uint8_t& Byte : Fake.Cookie) Byte = static_cast<uint8_t>(Random());
            Datagram = Mutate(MakeResponse(Fake, Uniform(0, 1) ? &PriorCookie : nullptr));
            break;
        }
        default:
        {
            const int Echo = Uniform(0, 7);
            if (!Challenges[Echo])
            {
                Datagram = RandomBytes(25);
                break;
            }
            Datagram = Mutate(MakeResponse(*Challenges[Echo]));
            Sources[Echo]->SendTo(Server, Datagram);
            continue;
        }
        }
        Sources[Source]->SendTo(Server, Datagram);
        if (Sent % BatchSize == BatchSize - 1)
        {
            TimedTick();
            ASSERT_TRUE(Harness.Driver->GetClientConnections().empty()) << "a connection without a valid handshake";
        }
    }
    // Let the loop and the tick finish what the kernel still holds: at least
    // 0.3 s, and until the loop has taken nothing new for 0.1 s, however long
    // a loaded machine keeps it off the CPU.
    FReceiveThreadRunnable& Runnable = Harness.Driver->GetReceiveRunnable();
    const auto SettleStart = std::chrono::steady_clock::now();
    auto LastChange = SettleStart;
    int64_t LastTaken = -1;
    Harness.PumpUntil(
        [&] {
            const auto Now = std::chrono::steady_clock::now();
            const int64_t Taken = Runnable.GetReceivedCount() + Runnable.GetDroppedCount();
            if (Taken != LastTaken || Runnable.GetQueuedCount() != 0) LastChange = Now;
            LastTaken = Taken;
            return Now - SettleStart >= std::chrono::milliseconds(300) && Now - LastChange >= std::chrono::milliseconds(100);
        },
        {}, 15.0);
    const double FloodSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - FloodStart).count();

    EXPECT_TRUE(Harness.Driver->GetClientConnections().empty());
    EXPECT_EQ(Harness.Driver->GetMappedConnectionCount(), 0u);
    EXPECT_EQ(Harness.Driver->GetRecentlyDisconnectedCount(), 0u);
    EXPECT_EQ(Runnable.GetQueuedCount(), 0);
    EXPECT_TRUE(Runnable.IsRunning());
    EXPECT_EQ(LoopDied.load(), 0);
    // The queue never held more than the kernel buffers between two ticks;
    // the slots it grew to are its whole footprint.
    const int64_t SlotBytes = Runnable.GetSlotCount() * static_cast<int64_t>(sizeof(FReceiveThreadRunnable::FReceiveSlot));
    EXPECT_LT(Runnable.GetSlotCount(), 4096);
    EXPECT_LT(WorstTickMs, 5000.0); // a bound against a tick that never ends, far above a loaded machine's stalls
    std::printf("flood: %d datagrams in %.2f s, %d ticks, worst tick %.1f ms, queue peak %lld, slots %lld (%lld KiB), "
                "%lld log lines, %lld dropped-packet lines\n",
                Total, FloodSeconds, Ticks, WorstTickMs, static_cast<long long>(Runnable.GetPeakQueuedCount()),
                static_cast<long long>(Runnable.GetSlotCount()), static_cast<long long>(SlotBytes / 1024),
                static_cast<long long>(Lines.load()), static_cast<long long>(DroppedLines.load()));
    ::testing::Test::RecordProperty("QueuePeak", static_cast<int>(Runnable.GetPeakQueuedCount()));

    // The queue has no bound: with the tick stalled it holds whatever the
    // kernel hands over, and the next tick drains it all.
    const int64_t SlotsBefore = Runnable.GetSlotCount();
    const int64_t ReceivedBefore = Runnable.GetReceivedCount();
    constexpr int Stalled = 5000;
    for (int Sent = 0; Sent < Stalled; ++Sent)
    {
        Sources[static_cast<size_t>(Sent % SourceCount)]->SendTo(Server, RandomBytes(static_cast<size_t>(Uniform(1, 1024))));
        // Paced so that the kernel's socket buffer does not overflow first.
        if (Sent % 64 == 63) std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    // The loop queues while the tick stalls; a loaded machine may keep it off
    // the CPU for longer than the 0.1 s given it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto StallDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Runnable.GetQueuedCount() == 0 && std::chrono::steady_clock::now() < StallDeadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const int64_t QueuedWhileStalled = Runnable.GetQueuedCount();
    TimedTick();
    EXPECT_EQ(Runnable.GetQueuedCount(), 0);
    EXPECT_GT(QueuedWhileStalled, 0);
    std::printf("stalled tick: %lld of %d datagrams queued (%lld received), slots %lld -> %lld (%lld KiB)\n",
                static_cast<long long>(QueuedWhileStalled), Stalled,
                static_cast<long long>(Runnable.GetReceivedCount() - ReceivedBefore), static_cast<long long>(SlotsBefore),
                static_cast<long long>(Runnable.GetSlotCount()),
                static_cast<long long>(Runnable.GetSlotCount() * static_cast<int64_t>(sizeof(FReceiveThreadRunnable::FReceiveSlot)) / 1024));
    EXPECT_TRUE(Harness.Driver->GetClientConnections().empty());

    // A real client still gets in.
    FScriptedClient Client(Server);
    EXPECT_TRUE(Harness.ConnectAndHello(Client));
    EXPECT_EQ(Harness.Driver->GetClientConnections().size(), 1u);
}

} // namespace
} // namespace vorel::test
