#include "Net/Channels/Control/ControlMessages.h"

#include "Core/Exceptions.h"
#include "Core/String.h"
#include "Net/Channels/Bunch.h"
#include "Net/Channels/Channel.h"
#include "Net/Channels/Control/ControlChannel.h"
#include "Net/NetConnection.h"
#include "Net/NetReadGuard.h"
#include "Net/UniqueNetIdRepl.h"

#include <array>

namespace vorel
{

namespace
{
// Client input: a value that runs past the bunch or is refused sets the bunch's
// error flag, which ends the control channel's loop with a close request.
int32_t ReadInt32(FInBunch& Bunch)
{
    int32_t Value = 0;
    NetReadGuard::ReadInt32(Bunch, Value);
    return Value;
}

uint8_t ReadUInt8(FInBunch& Bunch)
{
    uint8_t Value = 0;
    NetReadGuard::ReadBytes(Bunch, &Value, 1);
    return Value;
}

std::string ReadString(FInBunch& Bunch)
{
    std::string Text;
    NetReadGuard::Run(Bunch, [&] { Text = FString::Deserialize(Bunch); });
    return Text;
}

void ReadUniqueId(FInBunch& Bunch, FUniqueNetIdRepl& Id)
{
    Id = FUniqueNetIdRepl();
    NetReadGuard::Run(Bunch, [&] { FUniqueNetIdRepl::Serialize(Bunch, Id); });
}

// Builds and sends one reliable control bunch; Write fills in the payload.
template <typename FWrite>
void SendControlMessage(UNetConnection& Connection, uint8_t Type, FWrite&& Write)
{
    UChannel* Channel = Connection.Channels.Get(0);
    if (!Channel || Channel->Closing) return;
    FControlChannelOutBunch Bunch(*Channel, false);
    Bunch.bReliable = true;
    Bunch.Serialize(&Type, 1);
    Write(Bunch);
    Channel->SendBunch(Bunch, true);
}

constexpr std::array<const char*, 29> Names = {
    "NMT_Hello",      "NMT_Welcome",          "NMT_Upgrade",           "NMT_Challenge",      "NMT_Netspeed",
    "NMT_Login",      "NMT_Failure",          nullptr,                 nullptr,              "NMT_Join",
    "NMT_JoinSplit",  nullptr,                "NMT_Skip",              "NMT_Abort",          nullptr,
    "NMT_PCSwap",     "NMT_ActorChannelFailure", "NMT_DebugText",      "NMT_NetGUIDAssign",  "NMT_SecurityViolation",
    "NMT_GameSpecific", "NMT_EncryptionAck",  "NMT_DestructionInfo",   nullptr,              nullptr,
    "NMT_BeaconWelcome", "NMT_BeaconJoin",    "NMT_BeaconAssignGUID",  "NMT_BeaconNetGUIDAck",
};
} // namespace

std::string NMTName(uint8_t Type)
{
    if (Type < Names.size() && Names[Type]) return Names[Type];
    return "NMT_" + std::to_string(Type);
}

bool NMT_Hello::Receive(FInBunch& Bunch, uint8_t& OutIsLittleEndian, int32_t& OutRemoteNetworkVersion,
                        std::string& OutEncryptionToken)
{
    OutIsLittleEndian = ReadUInt8(Bunch);
    OutRemoteNetworkVersion = ReadInt32(Bunch);
    OutEncryptionToken = ReadString(Bunch);
    return !Bunch.IsError;
}

void NMT_Hello::Discard(FInBunch& Bunch)
{
    uint8_t IsLittleEndian = 0;
    int32_t Version = 0;
    std::string Token;
    Receive(Bunch, IsLittleEndian, Version, Token);
}

void NMT_Welcome::Send(UNetConnection& Connection, std::string_view Map, std::string_view GameName,
                       std::string_view Extra)
{
    SendControlMessage(Connection, Type, [&](FOutBunch& Bunch) {
        FString::Serialize(Bunch, Map);
        FString::Serialize(Bunch, GameName);
        FString::Serialize(Bunch, Extra);
    });
}

void NMT_Welcome::Discard(FInBunch& Bunch)
{
    ReadString(Bunch);
    ReadString(Bunch);
    ReadString(Bunch);
}

void NMT_Challenge::Send(UNetConnection& Connection, std::string_view Challenge)
{
    SendControlMessage(Connection, Type, [&](FOutBunch& Bunch) { FString::Serialize(Bunch, Challenge); });
}

bool NMT_Netspeed::Receive(FInBunch& Bunch, int32_t& OutNetSpeed)
{
    OutNetSpeed = ReadInt32(Bunch);
    return !Bunch.IsError;
}

bool NMT_Login::Receive(FInBunch& Bunch, std::string& OutClientResponse, std::string& OutRequestURL,
                        FUniqueNetIdRepl& OutUniqueId, std::string& OutOnlinePlatformName)
{
    OutClientResponse = ReadString(Bunch);
    OutRequestURL = ReadString(Bunch);
    ReadUniqueId(Bunch, OutUniqueId);
    OutOnlinePlatformName = ReadString(Bunch);
    return !Bunch.IsError;
}

void NMT_Login::Discard(FInBunch& Bunch)
{
    std::string Response, Url, Platform;
    FUniqueNetIdRepl Id;
    Receive(Bunch, Response, Url, Id, Platform);
}

void NMT_Skip::Discard(FInBunch&) { throw GravikNotImplementedException("Unsupported type FGuid"); }
void NMT_Abort::Discard(FInBunch&) { throw GravikNotImplementedException("Unsupported type FGuid"); }
void NMT_NetGUIDAssign::Discard(FInBunch&) { throw GravikNotImplementedException("Unsupported type FNetworkGUID"); }
void NMT_BeaconAssignGUID::Discard(FInBunch&)
{
    throw GravikNotImplementedException("Unsupported type FNetworkGUID");
}

bool DiscardControlMessage(uint8_t Type, FInBunch& Bunch)
{
    switch (static_cast<NMT>(Type))
    {
    case NMT::Hello: NMT_Hello::Discard(Bunch); return true;
    case NMT::Welcome: NMT_Welcome::Discard(Bunch); return true;
    case NMT::Login: NMT_Login::Discard(Bunch); return true;
    case NMT::Upgrade:
    case NMT::Netspeed:
    case NMT::PCSwap:
    case NMT::ActorChannelFailure: ReadInt32(Bunch); return true;
    case NMT::Challenge:
    case NMT::Failure:
    case NMT::DebugText:
    case NMT::BeaconNetGUIDAck: ReadString(Bunch); return true;
    case NMT::JoinSplit:
    case NMT::BeaconJoin:
    {
        ReadString(Bunch);
        FUniqueNetIdRepl Discarded;
        ReadUniqueId(Bunch, Discarded);
        return true;
    }
    case NMT::Join:
    case NMT::EncryptionAck:
    case NMT::BeaconWelcome: return true;
    case NMT::Skip: NMT_Skip::Discard(Bunch);
    case NMT::Abort: NMT_Abort::Discard(Bunch);
    case NMT::NetGUIDAssign: NMT_NetGUIDAssign::Discard(Bunch);
    case NMT::BeaconAssignGUID: NMT_BeaconAssignGUID::Discard(Bunch);
    case NMT::SecurityViolation:
    case NMT::GameSpecific:
    case NMT::DestructionInfo: break;
    }
    return false;
}

} // namespace vorel
