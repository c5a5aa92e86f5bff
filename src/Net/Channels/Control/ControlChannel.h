#pragma once

#include "Net/Channels/Channel.h"

#include <string>

namespace vorel
{

class UObject;

// The bunch type in which control messages are sent.
class FControlChannelOutBunch : public FOutBunch
{
public:
    using FOutBunch::FOutBunch;
};

// Channel 0 of every connection, opened by the client's first reliable bunch. It reads
// control messages one after the other, answers NMT_ActorChannelFailure itself and
// hands every other message to the world; a message the world left unread is skipped
// by type, and an unknown type or a read error requests a close of the connection.
class UControlChannel : public UChannel
{
public:
    UControlChannel();

    void ReceivedBunch(FInBunch& Bunch) override;
    FPacketIdRange SendBunch(FOutBunch& Bunch, bool bMerge) override;

    // The names of Object and its outer chain, outermost first: up to two joined by
    // ".", otherwise "A.B:C.D".
    static std::string PathOf(const UObject& Object);

private:
    void HandleActorChannelFailure(FInBunch& Bunch);
};

// Channel 1 of every connection. The server does not handle voice data.
class UVoiceChannel : public UChannel
{
public:
    UVoiceChannel();

    void ReceivedBunch(FInBunch& Bunch) override;
};

} // namespace vorel
