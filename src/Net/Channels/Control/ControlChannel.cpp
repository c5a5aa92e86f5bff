#include "Net/Channels/Control/ControlChannel.h"

#include "Core/Log.h"
#include "Core/Class.h"
#include "Core/Exceptions.h"
#include "Core/Object.h"
#include "Net/Channels/Control/ControlMessages.h"
#include "Net/ConnectionDriver.h"
#include "Net/NetConnection.h"
#include "Net/NetReadGuard.h"

#include <vector>

namespace vorel
{

UControlChannel::UControlChannel()
{
    ChType = ChTypeControl;
    ChName = FName(EName::Control);
}

UVoiceChannel::UVoiceChannel()
{
    ChType = ChTypeVoice;
    ChName = FName(EName::Voice);
}

void UVoiceChannel::ReceivedBunch(FInBunch& /*Bunch*/)
{
    throw GravikNotImplementedException("UVoiceChannel.ReceivedBunch: voice data is not supported");
}

FPacketIdRange UControlChannel::SendBunch(FOutBunch& Bunch, bool bMerge)
{
    if (Bunch.IsError)
    {
        RequestConnectionClose();
        return {};
    }
    return UChannel::SendBunch(Bunch, bMerge);
}

void UControlChannel::ReceivedBunch(FInBunch& Bunch)
{
    while (!Bunch.AtEnd() && Connection && Connection->State != EConnectionState::Closed)
    {
        uint8_t MessageType = 0;
        if (!NetReadGuard::ReadBytes(Bunch, &MessageType, 1)) break;
        const int64_t PosBefore = Bunch.Pos;

        switch (static_cast<NMT>(MessageType))
        {
        case NMT::ActorChannelFailure: HandleActorChannelFailure(Bunch); break;
        case NMT::SecurityViolation:
        case NMT::GameSpecific:
        case NMT::DestructionInfo:
            throw GravikNotImplementedException("UControlChannel.ReceivedBunch: " + NMTName(MessageType) +
                                                " is not supported");
        default:
            if (Connection->Driver) Connection->Driver->NotifyControlMessage(*Connection, MessageType, Bunch);
            break;
        }

        if (Bunch.Pos == PosBefore && !Bunch.IsError)
        {
            // The handler read nothing: skip the payload by its type.
            if (!DiscardControlMessage(MessageType, Bunch))
            {
                RequestConnectionClose();
                return;
            }
        }
        if (Bunch.IsError) break;
    }
    if (Bunch.IsError && Connection) RequestConnectionClose();
}

void UControlChannel::HandleActorChannelFailure(FInBunch& Bunch)
{
    int32_t Index = 0;
    if (!NetReadGuard::ReadInt32(Bunch, Index)) return;

    std::string Text = "no actor on that channel here (already closed?)";
    UChannel* Channel =
        Index >= 0 && Index < UNetConnection::MaxChannelSize ? Connection->Channels.Get(Index) : nullptr;
    if (Channel && Channel->ChType == ChTypeActor)
    {
        if (const UObject* Actor = Channel->ChannelActor())
        {
            Text = (Actor->Class ? Actor->Class->Name.ToString() : std::string("None")) + " '" +
                   Actor->Name.ToString() + "'" +
                   (Actor->IsNameStableForNetworking()
                        ? ", stably named as '" + PathOf(*Actor) + "' - the client could not find that path"
                        : std::string(", dynamically spawned - the client could not build its class"));
        }
    }
    Log::FormatFromPeer("NMT_ActorChannelFailure: client failed to resolve actor on ChIndex={}: {}", Index, Text);
}

std::string UControlChannel::PathOf(const UObject& Object)
{
    std::vector<const UObject*> Chain;
    for (const UObject* It = &Object; It; It = It->Outer) Chain.push_back(It);
    std::string Path;
    for (size_t Step = 0; Step < Chain.size(); ++Step)
    {
        const UObject* It = Chain[Chain.size() - 1 - Step];
        if (Step == 1)
            Path += '.';
        else if (Step == 2)
            Path += ':';
        else if (Step > 2)
            Path += '.';
        Path += It->Name.ToString();
    }
    return Path;
}

} // namespace vorel
