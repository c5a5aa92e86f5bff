#pragma once

// The listening driver as the fuzz targets drive it: the real UIpNetDriver
// (receive loop, dispatch, the stateless handshake, connection creation and
// the connections' receive path), fed one datagram at a time from the
// fuzzer's thread through an in-process socket. Nothing leaves the process:
// the socket is bound to an ephemeral loopback port and closed at once, so
// every send fails quietly, and the handshake's answers are recorded rather
// than sent. The clock moves by a fixed step per datagram, so a run depends
// only on its inputs (and on the handshake secret, which no input can guess).

#include "FuzzTarget.h"

#include "Core/BitWriter.h"
#include "Net/IpEndpoint.h"
#include "Net/IpNetDriver.h"
#include "Net/NetPacketNotify.h"
#include "Net/UdpSocket.h"
#include "TestKit/HandshakeTestClient.h"

#include "TestKit/DriverTestHarness.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace vorel::fuzz
{

// A socket whose datagrams come from Deliver on another thread, one at a
// time, instead of the network.
class FFuzzSocket final : public FUdpSocket
{
public:
    FFuzzSocket();

    FUdpReceiveResult Receive(std::span<uint8_t> Buffer) override;
    // Hands one datagram to the receive loop's next (or pending) Receive.
    void Deliver(std::span<const uint8_t> Datagram, const FIpEndpoint& From);

private:
    std::mutex Mutex;
    std::condition_variable Arrived;
    std::vector<uint8_t> Pending;
    FIpEndpoint PendingFrom;
    bool bPending = false;
    // bPending for the receive loop's spin, read without the lock.
    std::atomic<bool> bPendingFlag{false};
};

class FFuzzNetDriver final : public UIpNetDriver
{
public:
    // One world tick per datagram at this step.
    static constexpr float TickSeconds = 1.0f / 30.0f;

    FFuzzNetDriver();
    ~FFuzzNetDriver() override;

    static std::unique_ptr<FFuzzNetDriver> Create();

    double MonotonicSeconds() const override { return Clock; }
    // The handshake's answers go through the connectionless chain and are
    // kept (the last one) instead of being sent.
    void LowLevelSend(const FIpEndpoint& Address, std::span<const uint8_t> Data, int CountBits,
                      FOutPacketTraits& Traits) override;

    // One datagram as the receive loop would queue it (1 to 1024 bytes; others
    // are dropped there and here), then one tick: dispatch, flush.
    void Receive(std::span<const uint8_t> Datagram, const FIpEndpoint& From);
    // One tick without a datagram.
    void Tick();
    // Moves the clock without ticking (past the recently-disconnected window).
    void Advance(double Seconds) { Clock += Seconds; }

    StatelessConnectHandlerComponent& Stateless() { return *StatelessConnectComponent; }
    std::optional<std::vector<uint8_t>> TakeLastSent();

    // The join is answered by the test stand-in: the targets fuzz the
    // transport, not the game mode.
    bool NotifyAcceptingChannel(UChannel& Channel) override { return World.NotifyAcceptingChannel(Channel); }
    void NotifyControlMessage(UNetConnection& Connection, uint8_t Type, FInBunch& Bunch) override
    {
        World.NotifyControlMessage(Connection, Type, Bunch);
    }
    void Logout(UObject& Controller, UNetConnection& Connection) override { World.Logout(Controller, Connection); }

    test::FTestWorld World;
    // The world the driver listens for.
    UWorld HostWorld;

private:
    explicit FFuzzNetDriver(std::shared_ptr<FFuzzSocket> InSocket);

    std::shared_ptr<FFuzzSocket> FuzzSocket;
    int64_t Delivered = 0;
    double Clock = 1000.0;
    std::optional<std::vector<uint8_t>> LastSent;
};

// The client half of one session with the driver: the handshake through the
// test kit's packet builders, then game packets with a valid header.
class FFuzzClient
{
public:
    FFuzzClient(FFuzzNetDriver& InDriver, const FIpEndpoint& InAddress) : Driver(InDriver), Address(InAddress) {}

    // Initial connect, challenge, response, acknowledgement. False when the
    // driver did not admit the client.
    bool Handshake();
    // Hello and Login on the control channel, answered by the test world.
    bool Login();

    // The default chain's outer layers (header bits, handshake 0, AES 0, Zenth 0)
    // and a packet header with the next sequence, then Payload (the packet info
    // and bunches, as bits) and both termination bits; sent to the driver.
    void SendGamePacket(std::span<const uint8_t> Payload, int64_t PayloadBits);

    UNetConnection* Connection() const;
    const FIpEndpoint& GetAddress() const { return Address; }

private:
    void SendControlMessage(const FBitWriter& Message);

    FFuzzNetDriver& Driver;
    FIpEndpoint Address;
    FNetPacketNotify Notify;
    bool bControlOpen = false;
    int32_t OutReliable = 0;
};

// A reliable bunch on the control channel (index 0, hard-coded name) holding
// Message; bOpen opens the channel. As a joining client writes it.
void WriteControlBunch(FBitWriter& Bunch, const FBitWriter& Message, bool bOpen, int32_t ReliableSequence);
// Packet info (no frame time wanted, rate 0) and then Bunch, if any.
void WritePacketInfo(FBitWriter& Payload, const FBitWriter* Bunch);
// The default chain's outer layers of a client's game packet: not a
// handshake packet, not encrypted, and Zenth-compressed or not.
void WriteOuterLayers(FBitWriter& Writer, bool bZenthCompressed);
// The messages of a join: Hello, Login, Join (type byte and fields).
FBitWriter MakeHelloMessage();
FBitWriter MakeLoginMessage();
FBitWriter MakeJoinMessage();

} // namespace vorel::fuzz
