// Untrusted surface: every datagram from an address without a connection, as
// the listening driver dispatches it - the driver's own-address check, the
// stateless handshake (initial connect, challenge response, restart
// response, stray data packets) through the connectionless handler chain,
// connection creation once a response passes, and the connection's receive
// path for whatever follows the handshake in the same datagram.
//
// One client stays admitted throughout (the resident, 127.0.0.1:40009), so
// that a handshake can be aimed at an address with a connection and a restart
// response can name a real connection's cookie.
//
// Input: one control byte, then the datagram.
//   bits 0-1  the source: 127.0.0.1:40001, 127.0.0.1:40002, [::1]:40003, or
//             the driver's own address
//   bit 2     sign: when the datagram is long enough for a challenge
//             response, its timestamp (bits 7-38) is set to the driver's time
//             and its cookie (bits 39-198) to the one the server would have
//             issued to this source with the secret its bit 6 names, so that
//             the fuzzer reaches the passed handshake; a cookie is an HMAC
//             nobody can guess. With bit 3 the prior cookie of a restart
//             response (bits 199-358) becomes the resident's.
//   bit 4     the source is the resident's address instead
// Every input starts from the same state: connections it made are cleaned up
// after it, the clock moves past the recently-disconnected window, and a
// resident it closed or moved is admitted again.

#include "FuzzNetDriver.h"

#include "Core/Log.h"
#include "Net/NetConnection.h"
#include "Net/NetDriver.h"
#include "Net/Packets/StatelessConnectHandlerComponent.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace vorel::fuzz
{
namespace
{

std::unique_ptr<FFuzzNetDriver> GConnectionlessDriver;
std::unique_ptr<FFuzzClient> GResidentClient;
const FIpEndpoint GResidentAddress = FIpEndpoint::V4(127, 0, 0, 1, 40009);

void SetConnectionlessBits(std::vector<uint8_t>& Bytes, int64_t FirstBit, uint64_t Value, int Count)
{
    for (int Bit = 0; Bit < Count; ++Bit)
    {
        const int64_t At = FirstBit + Bit;
        const uint8_t Mask = static_cast<uint8_t>(1u << (At % 8));
        if ((Value >> Bit) & 1)
            Bytes[static_cast<size_t>(At / 8)] |= Mask;
        else
            Bytes[static_cast<size_t>(At / 8)] &= static_cast<uint8_t>(~Mask);
    }
}

// The resident's connection as the driver holds it, when it is open at its address.
UNetConnection* ResidentConnection()
{
    UNetConnection* Connection = GResidentClient->Connection();
    return Connection && Connection->State == EConnectionState::Open && Connection->RemoteAddr == GResidentAddress
               ? Connection
               : nullptr;
}

// Everything but an intact resident goes; a resident that is gone comes back.
void RestoreConnectionlessState()
{
    FFuzzNetDriver& Driver = *GConnectionlessDriver;
    UNetConnection* Resident = ResidentConnection();
    if (Resident && Driver.GetClientConnections().size() == 1) return;
    for (size_t Index = Driver.GetClientConnections().size(); Index-- > 0;)
    {
        UNetConnection* Connection = Driver.GetClientConnections()[Index];
        if (Connection != Resident) Connection->CleanUp();
    }
    Driver.Tick();
    Driver.Advance(UNetDriver::RecentlyDisconnectedSeconds + 1.0);
    if (!Resident && !GResidentClient->Handshake())
    {
        std::fprintf(stderr, "ConnectionlessFuzz: the driver no longer admits a client\n");
        std::abort();
    }
    Driver.TakeLastSent();
}

// Timestamp and cookie of a challenge response as the server would check them.
void SignChallengeResponse(FFuzzNetDriver& Driver, std::vector<uint8_t>& Datagram, const FIpEndpoint& From,
                           bool bResidentPrior)
{
    constexpr int64_t SecretIdBit = 6;
    constexpr int64_t TimestampBit = 7;
    constexpr int64_t CookieBit = TimestampBit + 32;
    constexpr int64_t EndBit = CookieBit + StatelessConnectHandlerComponent::CookieByteCount * 8;
    if (static_cast<int64_t>(Datagram.size()) * 8 <= EndBit) return;
    const uint8_t SecretId = (Datagram[SecretIdBit / 8] >> (SecretIdBit % 8)) & 1;
    const float Timestamp = Driver.GetElapsedTime();
    SetConnectionlessBits(Datagram, TimestampBit, std::bit_cast<uint32_t>(Timestamp), 32);
    const StatelessConnectHandlerComponent::FCookie Cookie = Driver.Stateless().GenerateCookie(From, SecretId, Timestamp);
    for (size_t Index = 0; Index < Cookie.size(); ++Index)
        SetConnectionlessBits(Datagram, CookieBit + static_cast<int64_t>(Index) * 8, Cookie[Index], 8);

    constexpr int64_t PriorEndBit = EndBit + StatelessConnectHandlerComponent::CookieByteCount * 8;
    const UNetConnection* Resident = ResidentConnection();
    if (!bResidentPrior || !Resident || !Resident->StatelessConnectComponent ||
        static_cast<int64_t>(Datagram.size()) * 8 <= PriorEndBit)
        return;
    const StatelessConnectHandlerComponent::FCookie& Prior = Resident->StatelessConnectComponent->GetAcceptedCookie();
    for (size_t Index = 0; Index < Prior.size(); ++Index)
        SetConnectionlessBits(Datagram, EndBit + static_cast<int64_t>(Index) * 8, Prior[Index], 8);
}
} // namespace
} // namespace vorel::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace vorel;
    Log::SetSilenced(true);
    fuzz::GConnectionlessDriver = fuzz::FFuzzNetDriver::Create();
    fuzz::GResidentClient = std::make_unique<fuzz::FFuzzClient>(*fuzz::GConnectionlessDriver, fuzz::GResidentAddress);
    fuzz::RestoreConnectionlessState();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    using namespace vorel;
    if (Size < 2) return 0;
    fuzz::FFuzzNetDriver& Driver = *fuzz::GConnectionlessDriver;
    const uint8_t Control = Data[0];
    std::vector<uint8_t> Datagram(Data + 1, Data + Size);

    FIpEndpoint From;
    switch (Control & 3)
    {
    case 0: From = FIpEndpoint::V4(127, 0, 0, 1, 40001); break;
    case 1: From = FIpEndpoint::V4(127, 0, 0, 1, 40002); break;
    case 2:
    {
        std::array<uint8_t, 16> Loopback{};
        Loopback[15] = 1;
        From = FIpEndpoint::V6(Loopback, 40003);
        break;
    }
    default: From = Driver.GetLocalAddr(); break;
    }
    if (Control & 16) From = fuzz::GResidentAddress;
    if (Control & 4) fuzz::SignChallengeResponse(Driver, Datagram, From, (Control & 8) != 0);

    Driver.Receive(Datagram, From);
    Driver.TakeLastSent();
    fuzz::RestoreConnectionlessState();
    return 0;
}
