#include "Net/UdpSocket.h"

#include "Net/GravikNetException.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vorel
{

namespace
{
socklen_t ToSockaddr(const FIpEndpoint& Endpoint, sockaddr_storage& Out)
{
    std::memset(&Out, 0, sizeof(Out));
    if (Endpoint.Family == FIpEndpoint::EFamily::IPv4)
    {
        auto& V4 = reinterpret_cast<sockaddr_in&>(Out);
        V4.sin_family = AF_INET;
        V4.sin_port = htons(Endpoint.Port);
        std::memcpy(&V4.sin_addr, Endpoint.Address.data(), 4);
        return sizeof(sockaddr_in);
    }
    auto& V6 = reinterpret_cast<sockaddr_in6&>(Out);
    V6.sin6_family = AF_INET6;
    V6.sin6_port = htons(Endpoint.Port);
    std::memcpy(&V6.sin6_addr, Endpoint.Address.data(), 16);
    return sizeof(sockaddr_in6);
}

FIpEndpoint FromSockaddr(const sockaddr_storage& In)
{
    if (In.ss_family == AF_INET6)
    {
        const auto& V6 = reinterpret_cast<const sockaddr_in6&>(In);
        std::array<uint8_t, 16> Bytes;
        std::memcpy(Bytes.data(), &V6.sin6_addr, 16);
        return FIpEndpoint::V6(Bytes, ntohs(V6.sin6_port));
    }
    const auto& V4 = reinterpret_cast<const sockaddr_in&>(In);
    const auto* B = reinterpret_cast<const uint8_t*>(&V4.sin_addr);
    return FIpEndpoint::V4(B[0], B[1], B[2], B[3], ntohs(V4.sin_port));
}

[[noreturn]] void ThrowSystem(const std::string& What, int Code)
{
    throw GravikNetException(What + ": " + FSocketError{Code}.Name() + " (" + std::to_string(Code) + ") " +
                             std::strerror(Code));
}
} // namespace

std::string FSocketError::Name() const
{
    if (const char* Known = strerrorname_np(Code)) return Known;
    return "E" + std::to_string(Code);
}

std::string FSocketError::ToString() const { return "FSocketError { Code = " + std::to_string(Code) + ", Name = " + Name() + " }"; }

FUdpSocket::FUdpSocket(const FIpEndpoint& Local)
{
    const int Family = Local.Family == FIpEndpoint::EFamily::IPv4 ? AF_INET : AF_INET6;
    Descriptor = ::socket(Family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (Descriptor < 0) ThrowSystem("FUdpSocket: cannot create a UDP socket", errno);
    WakeDescriptor = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (WakeDescriptor < 0)
    {
        const int Code = errno;
        ::close(Descriptor);
        ThrowSystem("FUdpSocket: cannot create the wake-up descriptor", Code);
    }
    sockaddr_storage Address;
    const socklen_t Length = ToSockaddr(Local, Address);
    if (::bind(Descriptor, reinterpret_cast<sockaddr*>(&Address), Length) != 0)
    {
        const int Code = errno;
        ::close(Descriptor);
        ::close(WakeDescriptor);
        ThrowSystem("FUdpSocket: cannot bind to " + Local.ToString(), Code);
    }
    sockaddr_storage Bound;
    socklen_t BoundLength = sizeof(Bound);
    ::getsockname(Descriptor, reinterpret_cast<sockaddr*>(&Bound), &BoundLength);
    LocalEndpoint = FromSockaddr(Bound);
}

FUdpSocket::~FUdpSocket()
{
    if (Descriptor >= 0) ::close(Descriptor);
    if (WakeDescriptor >= 0) ::close(WakeDescriptor);
}

FUdpReceiveResult FUdpSocket::Receive(std::span<uint8_t> Buffer)
{
    FUdpReceiveResult Result;
    for (;;)
    {
        if (IsClosed())
        {
            Result.Status = EUdpReceiveStatus::Closed;
            return Result;
        }
        sockaddr_storage From;
        socklen_t FromLength = sizeof(From);
        // MSG_TRUNC makes the call return the datagram's real length even when
        // the buffer holds only part of it.
        const ssize_t Got = ::recvfrom(Descriptor, Buffer.data(), Buffer.size(), MSG_DONTWAIT | MSG_TRUNC,
                                       reinterpret_cast<sockaddr*>(&From), &FromLength);
        if (Got >= 0)
        {
            Result.Status = EUdpReceiveStatus::Datagram;
            Result.Size = static_cast<size_t>(Got);
            Result.Sender = FromSockaddr(From);
            return Result;
        }
        const int Code = errno;
        if (Code == EINTR) continue;
        if (Code != EAGAIN && Code != EWOULDBLOCK)
        {
            Result.Status = EUdpReceiveStatus::Error;
            Result.Error.Code = Code;
            return Result;
        }

        pollfd Waits[2] = {{Descriptor, POLLIN, 0}, {WakeDescriptor, POLLIN, 0}};
        const int Ready = ::poll(Waits, 2, -1);
        if (Ready < 0)
        {
            if (errno == EINTR) continue;
            Result.Status = EUdpReceiveStatus::Error;
            Result.Error.Code = errno;
            return Result;
        }
        if (Waits[1].revents & POLLIN)
        {
            uint64_t Count = 0;
            [[maybe_unused]] const ssize_t Drained = ::read(WakeDescriptor, &Count, sizeof(Count));
            Result.Status = IsClosed() ? EUdpReceiveStatus::Closed : EUdpReceiveStatus::Cancelled;
            return Result;
        }
    }
}

bool FUdpSocket::SendTo(std::span<const uint8_t> Data, const FIpEndpoint& To, FSocketError* OutError)
{
    if (IsClosed() || Descriptor < 0)
    {
        if (OutError) OutError->Code = EBADF;
        return false;
    }
    sockaddr_storage Address;
    const socklen_t Length = ToSockaddr(To, Address);
    for (;;)
    {
        const ssize_t Sent =
            ::sendto(Descriptor, Data.data(), Data.size(), 0, reinterpret_cast<sockaddr*>(&Address), Length);
        if (Sent >= 0) return true;
        if (errno == EINTR) continue;
        if (OutError) OutError->Code = errno;
        return false;
    }
}

void FUdpSocket::CancelWait()
{
    if (WakeDescriptor < 0) return;
    const uint64_t One = 1;
    [[maybe_unused]] const ssize_t Written = ::write(WakeDescriptor, &One, sizeof(One));
}

void FUdpSocket::Close()
{
    if (bClosed.exchange(true, std::memory_order_acq_rel)) return;
    CancelWait();
}

} // namespace vorel
