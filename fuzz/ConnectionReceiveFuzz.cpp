// Untrusted surface: every datagram an admitted client sends on its
// connection - the driver's dispatch to the connection (and the handshake
// checks it makes there), the default handler chain's incoming path
// (stateless framing, AES flag, Zenth flag and decompression), the packet
// header and its acknowledgements, packet info, bunch headers, partial and
// reliable bunches, channel opening and closing, and the control channel's
// messages as the world receives them.
//
// The fuzzer's init admits two clients through the real handshake: one that
// has done nothing more, one that has also said Hello and logged in. Every
// input goes to one of them, on a connection that lives across inputs like a
// real client's; a connection the input closed (or that timed out on the
// fixed per-datagram clock) is made again, by a new handshake, before the
// next input. A crash that needs earlier inputs replays with them: run the
// target over the crash file together with the corpus it was found from.
//
// Input: one control byte, then the payload.
//   bit 0  0: the payload is the whole datagram, outer framing included;
//          1: the client writes the framing and a packet header with its
//             next sequence, then the payload's bits before its last set bit
//             (packet info and bunches), then both termination bits
//   bit 1  0: the client that has only shaken hands; 1: the one logged in

#include "FuzzNetDriver.h"

#include "Core/Log.h"
#include "Net/NetConnection.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace vorel::fuzz
{
namespace
{

std::unique_ptr<FFuzzNetDriver> GReceiveDriver;
std::unique_ptr<FFuzzClient> GHandshakenClient;
std::unique_ptr<FFuzzClient> GLoggedInClient;
// How often a session had to be made again, told at the end of the run: a
// target that mostly shakes hands would not be fuzzing an established
// connection.
int64_t GReceiveInputs = 0;
int64_t GReceiveSessions = 0;

void ReportReceiveSessions()
{
    std::fprintf(stderr, "ConnectionReceiveFuzz: %lld sessions for %lld inputs\n", static_cast<long long>(GReceiveSessions),
                 static_cast<long long>(GReceiveInputs));
}

bool IsReceiveSessionUsable(const FFuzzClient& Client, bool bLoggedIn)
{
    const UNetConnection* Connection = Client.Connection();
    return Connection && Connection->State == EConnectionState::Open &&
           (!bLoggedIn || Connection->ClientLoginState == LoginStateWelcomed);
}

// A new session when the last one ended; the harness cannot go on without one.
void EnsureReceiveSession(FFuzzClient& Client, bool bLoggedIn)
{
    if (IsReceiveSessionUsable(Client, bLoggedIn)) return;
    if (UNetConnection* Old = Client.Connection()) Old->CleanUp();
    GReceiveDriver->Tick();
    ++GReceiveSessions;
    if (Client.Handshake() && (!bLoggedIn || Client.Login())) return;
    std::fprintf(stderr, "ConnectionReceiveFuzz: the driver no longer admits a client from %s\n",
                 Client.GetAddress().ToString().c_str());
    std::abort();
}

} // namespace
} // namespace vorel::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace vorel;
    Log::SetSilenced(true);
    fuzz::GReceiveDriver = fuzz::FFuzzNetDriver::Create();
    fuzz::GHandshakenClient =
        std::make_unique<fuzz::FFuzzClient>(*fuzz::GReceiveDriver, FIpEndpoint::V4(127, 0, 0, 1, 41001));
    fuzz::GLoggedInClient =
        std::make_unique<fuzz::FFuzzClient>(*fuzz::GReceiveDriver, FIpEndpoint::V4(127, 0, 0, 1, 41002));
    fuzz::EnsureReceiveSession(*fuzz::GHandshakenClient, false);
    fuzz::EnsureReceiveSession(*fuzz::GLoggedInClient, true);
    std::atexit(fuzz::ReportReceiveSessions);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    using namespace vorel;
    if (Size < 1) return 0;
    const uint8_t Control = Data[0];
    const bool bLoggedIn = (Control & 2) != 0;
    fuzz::FFuzzClient& Client = bLoggedIn ? *fuzz::GLoggedInClient : *fuzz::GHandshakenClient;
    fuzz::EnsureReceiveSession(Client, bLoggedIn);
    ++fuzz::GReceiveInputs;

    const std::span<const uint8_t> Payload(Data + 1, Size - 1);
    if (Control & 1)
        Client.SendGamePacket(Payload, fuzz::BitsBeforeTermination(Payload));
    else
        fuzz::GReceiveDriver->Receive(Payload, Client.GetAddress());
    return 0;
}
