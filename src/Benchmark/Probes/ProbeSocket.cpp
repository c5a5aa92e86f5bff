#include "Benchmark/Probes/ProbeSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

namespace vorel
{

namespace
{
[[noreturn]] void ProbeSocketFail(int Error, const std::string& What)
{
    throw std::system_error(Error, std::generic_category(), What);
}

sockaddr_in ProbeSocketAddress(const FIpEndpoint& Endpoint, const char* What)
{
    if (Endpoint.Family != FIpEndpoint::EFamily::IPv4)
        ProbeSocketFail(EAFNOSUPPORT, std::string(What) + " " + Endpoint.ToString() +
                                          ": the probes' sockets are IPv4 and cannot reach an IPv6 address");
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_port = htons(Endpoint.Port);
    std::memcpy(&Address.sin_addr, Endpoint.Address.data(), 4);
    return Address;
}

FIpEndpoint ProbeSocketEndpoint(const sockaddr_in& Address)
{
    FIpEndpoint Endpoint;
    std::memcpy(Endpoint.Address.data(), &Address.sin_addr, 4);
    Endpoint.Port = ntohs(Address.sin_port);
    return Endpoint;
}
} // namespace

struct FProbeBatch::FStorage
{
    std::vector<uint8_t> Bytes;
    std::vector<iovec> Vectors;
    std::vector<sockaddr_in> Addresses;
    std::vector<mmsghdr> Headers;
};

FProbeBatch::FProbeBatch(size_t Slots, size_t BufferBytes)
    : SlotCount(Slots), BufferBytes(BufferBytes), Storage(std::make_unique<FStorage>())
{
    Storage->Bytes.assign(Slots * BufferBytes, 0);
    Storage->Vectors.resize(Slots);
    Storage->Addresses.resize(Slots);
    Storage->Headers.resize(Slots);
    for (size_t I = 0; I < Slots; ++I)
    {
        Storage->Vectors[I] = {Storage->Bytes.data() + I * BufferBytes, BufferBytes};
        mmsghdr& Header = Storage->Headers[I];
        Header = {};
        Header.msg_hdr.msg_iov = &Storage->Vectors[I];
        Header.msg_hdr.msg_iovlen = 1;
    }
}

FProbeBatch::~FProbeBatch() = default;

std::span<uint8_t> FProbeBatch::Buffer(size_t Slot)
{
    return std::span(Storage->Bytes).subspan(Slot * BufferBytes, BufferBytes);
}

std::span<uint8_t> FProbeBatch::Datagram(size_t Slot)
{
    return Buffer(Slot).first(std::min<size_t>(Storage->Headers[Slot].msg_len, BufferBytes));
}

void FProbeBatch::SetLength(size_t Slot, size_t Length)
{
    Storage->Headers[Slot].msg_len = static_cast<unsigned>(std::min(Length, BufferBytes));
}

FIpEndpoint FProbeBatch::Sender(size_t Slot) const { return ProbeSocketEndpoint(Storage->Addresses[Slot]); }

void FProbeBatch::SetAddress(size_t Slot, const FIpEndpoint& To)
{
    Storage->Addresses[Slot] = ProbeSocketAddress(To, "cannot send to");
}

FProbeSocket FProbeSocket::OpenIPv4()
{
    const int Descriptor = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (Descriptor < 0) ProbeSocketFail(errno, "cannot create a UDP socket");
    return FProbeSocket(Descriptor);
}

FProbeSocket::FProbeSocket(FProbeSocket&& Other) noexcept
    : Descriptor(Other.Descriptor), bShutdown(Other.bShutdown.load())
{
    Other.Descriptor = -1;
}

FProbeSocket& FProbeSocket::operator=(FProbeSocket&& Other) noexcept
{
    if (this != &Other)
    {
        Close();
        Descriptor = Other.Descriptor;
        bShutdown.store(Other.bShutdown.load());
        Other.Descriptor = -1;
    }
    return *this;
}

void FProbeSocket::SetBufferSizes(int ReceiveBytes, int SendBytes)
{
    if (setsockopt(Descriptor, SOL_SOCKET, SO_RCVBUF, &ReceiveBytes, sizeof(ReceiveBytes)) != 0)
        ProbeSocketFail(errno, "cannot set the UDP receive buffer size");
    if (setsockopt(Descriptor, SOL_SOCKET, SO_SNDBUF, &SendBytes, sizeof(SendBytes)) != 0)
        ProbeSocketFail(errno, "cannot set the UDP send buffer size");
}

void FProbeSocket::Bind(const FIpEndpoint& Local)
{
    const sockaddr_in Address = ProbeSocketAddress(Local, "cannot bind to");
    if (::bind(Descriptor, reinterpret_cast<const sockaddr*>(&Address), sizeof(Address)) != 0)
        ProbeSocketFail(errno, "cannot bind UDP " + Local.ToString());
}

void FProbeSocket::Connect(const FIpEndpoint& To)
{
    const sockaddr_in Address = ProbeSocketAddress(To, "cannot connect to");
    if (::connect(Descriptor, reinterpret_cast<const sockaddr*>(&Address), sizeof(Address)) != 0)
        ProbeSocketFail(errno, "cannot connect a UDP socket to " + To.ToString());
}

void FProbeSocket::SetReceiveTimeout(std::chrono::microseconds Timeout)
{
    timeval Value{};
    Value.tv_sec = static_cast<time_t>(Timeout.count() / 1'000'000);
    Value.tv_usec = static_cast<suseconds_t>(Timeout.count() % 1'000'000);
    if (setsockopt(Descriptor, SOL_SOCKET, SO_RCVTIMEO, &Value, sizeof(Value)) != 0)
        ProbeSocketFail(errno, "cannot set the UDP receive time-out");
}

FIpEndpoint FProbeSocket::LocalEndpoint() const
{
    sockaddr_in Address{};
    socklen_t Length = sizeof(Address);
    if (getsockname(Descriptor, reinterpret_cast<sockaddr*>(&Address), &Length) != 0)
        ProbeSocketFail(errno, "cannot read the UDP socket's local endpoint");
    return ProbeSocketEndpoint(Address);
}

bool FProbeSocket::Send(std::span<const uint8_t> Data)
{
    return ::send(Descriptor, Data.data(), Data.size(), MSG_NOSIGNAL) >= 0;
}

bool FProbeSocket::SendTo(std::span<const uint8_t> Data, const FIpEndpoint& To)
{
    if (To.Family != FIpEndpoint::EFamily::IPv4) return false;
    const sockaddr_in Address = ProbeSocketAddress(To, "cannot send to");
    return ::sendto(Descriptor, Data.data(), Data.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&Address),
                    sizeof(Address)) >= 0;
}

FProbeReceived FProbeSocket::Receive(std::span<uint8_t> Buffer)
{
    FProbeReceived Result;
    if (bShutdown.load(std::memory_order_acquire) || Descriptor < 0) return Result;
    sockaddr_in From{};
    socklen_t FromLength = sizeof(From);
    // MSG_TRUNC: the real length of a datagram longer than the buffer.
    const ssize_t Got = ::recvfrom(Descriptor, Buffer.data(), Buffer.size(), MSG_TRUNC,
                                   reinterpret_cast<sockaddr*>(&From), &FromLength);
    if (Got < 0)
    {
        Result.Error = errno;
        Result.Status = Result.Error == EAGAIN || Result.Error == EWOULDBLOCK ? EProbeReceive::TimedOut
                        : Result.Error == EBADF                               ? EProbeReceive::Closed
                                                                              : EProbeReceive::Error;
        return Result;
    }
    // After Shutdown a blocked receive returns 0 bytes; an empty datagram
    // otherwise is a datagram like any other.
    if (Got == 0 && bShutdown.load(std::memory_order_acquire)) return Result;
    Result.Status = EProbeReceive::Datagram;
    Result.Size = static_cast<size_t>(Got);
    Result.Sender = ProbeSocketEndpoint(From);
    return Result;
}

size_t FProbeSocket::ReceiveBatch(FProbeBatch& Batch, EProbeReceive& Status)
{
    Status = EProbeReceive::Closed;
    if (bShutdown.load(std::memory_order_acquire) || Descriptor < 0) return 0;
    FProbeBatch::FStorage& Storage = *Batch.Storage;
    for (size_t I = 0; I < Batch.SlotCount; ++I)
    {
        msghdr& Header = Storage.Headers[I].msg_hdr;
        Storage.Vectors[I].iov_len = Batch.BufferBytes;
        Header.msg_name = &Storage.Addresses[I];
        Header.msg_namelen = sizeof(sockaddr_in);
        Header.msg_flags = 0;
    }
    // MSG_WAITFORONE: block (up to SO_RCVTIMEO) for the first only.
    const int Got = ::recvmmsg(Descriptor, Storage.Headers.data(), static_cast<unsigned>(Batch.SlotCount),
                               MSG_WAITFORONE, nullptr);
    if (Got < 0)
    {
        const int Error = errno;
        Status = Error == EAGAIN || Error == EWOULDBLOCK ? EProbeReceive::TimedOut
                 : Error == EBADF                        ? EProbeReceive::Closed
                                                         : EProbeReceive::Error;
        return 0;
    }
    // A shut-down socket reads as empty datagrams, as many as there are slots.
    if (Got == 0 || (Storage.Headers[0].msg_len == 0 && bShutdown.load(std::memory_order_acquire))) return 0;
    Status = EProbeReceive::Datagram;
    return static_cast<size_t>(Got);
}

size_t FProbeSocket::SendBatch(FProbeBatch& Batch, size_t First, size_t Count, bool bToSenders)
{
    FProbeBatch::FStorage& Storage = *Batch.Storage;
    for (size_t I = First; I < First + Count; ++I)
    {
        msghdr& Header = Storage.Headers[I].msg_hdr;
        Storage.Vectors[I].iov_len = Storage.Headers[I].msg_len;
        Header.msg_name = bToSenders ? &Storage.Addresses[I] : nullptr;
        Header.msg_namelen = bToSenders ? sizeof(sockaddr_in) : 0;
    }
    const int Sent = ::sendmmsg(Descriptor, Storage.Headers.data() + First, static_cast<unsigned>(Count), MSG_NOSIGNAL);
    return Sent < 0 ? 0 : static_cast<size_t>(Sent);
}

void FProbeSocket::Shutdown()
{
    if (Descriptor < 0) return;
    bShutdown.store(true, std::memory_order_release);
    // An unconnected UDP socket answers ENOTCONN but is marked shut all the
    // same, and its waiting receive wakes.
    ::shutdown(Descriptor, SHUT_RDWR);
}

void FProbeSocket::Close()
{
    if (Descriptor < 0) return;
    ::close(Descriptor);
    Descriptor = -1;
}

} // namespace vorel
