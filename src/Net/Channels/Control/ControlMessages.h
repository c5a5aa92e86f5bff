#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorel
{

class FInBunch;
class FUniqueNetIdRepl;
class UNetConnection;

// Control message types: one unsigned byte in front of each message's payload.
// 7, 8, 11, 14, 23, 24 and everything above 28 are not message types.
enum class NMT : uint8_t
{
    Hello = 0,
    Welcome = 1,
    Upgrade = 2,
    Challenge = 3,
    Netspeed = 4,
    Login = 5,
    Failure = 6,
    Join = 9,
    JoinSplit = 10,
    Skip = 12,
    Abort = 13,
    PCSwap = 15,
    ActorChannelFailure = 16,
    DebugText = 17,
    NetGUIDAssign = 18,
    SecurityViolation = 19,
    GameSpecific = 20,
    EncryptionAck = 21,
    DestructionInfo = 22,
    BeaconWelcome = 25,
    BeaconJoin = 26,
    BeaconAssignGUID = 27,
    BeaconNetGUIDAck = 28,
};

// The message name for a type byte ("NMT_Hello"), or "NMT_<number>" for a number that
// is no message type.
std::string NMTName(uint8_t Type);

// Senders build one reliable control bunch on channel 0, write the type byte and the
// payload and send it merged; nothing is sent when channel 0 is missing or closing.
// Readers read the payload after the type byte and answer whether the bunch is still
// free of errors. Discards read a payload and drop it.

struct NMT_Hello
{
    static constexpr uint8_t Type = static_cast<uint8_t>(NMT::Hello);
    static bool Receive(FInBunch& Bunch, uint8_t& OutIsLittleEndian, int32_t& OutRemoteNetworkVersion,
                        std::string& OutEncryptionToken);
    static void Discard(FInBunch& Bunch);
};

struct NMT_Welcome
{
    static constexpr uint8_t Type = static_cast<uint8_t>(NMT::Welcome);
    static void Send(UNetConnection& Connection, std::string_view Map, std::string_view GameName,
                     std::string_view Extra);
    static void Discard(FInBunch& Bunch);
};

struct NMT_Challenge
{
    static constexpr uint8_t Type = static_cast<uint8_t>(NMT::Challenge);
    static void Send(UNetConnection& Connection, std::string_view Challenge);
};

struct NMT_Netspeed
{
    static constexpr uint8_t Type = static_cast<uint8_t>(NMT::Netspeed);
    static bool Receive(FInBunch& Bunch, int32_t& OutNetSpeed);
};

struct NMT_Login
{
    static constexpr uint8_t Type = static_cast<uint8_t>(NMT::Login);
    static bool Receive(FInBunch& Bunch, std::string& OutClientResponse, std::string& OutRequestURL,
                        FUniqueNetIdRepl& OutUniqueId, std::string& OutOnlinePlatformName);
    static void Discard(FInBunch& Bunch);
};

struct NMT_Skip
{
    static constexpr uint8_t Type = static_cast<uint8_t>(NMT::Skip);
    [[noreturn]] static void Discard(FInBunch& Bunch);
};

struct NMT_Abort
{
    static constexpr uint8_t Type = static_cast<uint8_t>(NMT::Abort);
    [[noreturn]] static void Discard(FInBunch& Bunch);
};

struct NMT_NetGUIDAssign
{
    static constexpr uint8_t Type = static_cast<uint8_t>(NMT::NetGUIDAssign);
    [[noreturn]] static void Discard(FInBunch& Bunch);
};

struct NMT_BeaconAssignGUID
{
    static constexpr uint8_t Type = static_cast<uint8_t>(NMT::BeaconAssignGUID);
    [[noreturn]] static void Discard(FInBunch& Bunch);
};

// Reads and drops one message payload of the given type, as the control channel does
// for a message the world left unread. False for a number that is no message type
// (nothing is read then).
bool DiscardControlMessage(uint8_t Type, FInBunch& Bunch);

} // namespace vorel
