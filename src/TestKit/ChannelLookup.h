#pragma once

// Which channel the server holds for an object on a connection, and what its
// scripted client was told of that channel.

#include "TestKit/ScriptedClient.h"

#include "Channels/Actor/ActorChannel.h"
#include "Net/Channels/Bunch.h"
#include "Net/NetConnection.h"

#include <cstdint>
#include <optional>

namespace vorel::test
{

// The index of the channel the connection has open for Object, if any.
inline std::optional<uint32_t> ChannelOf(const UNetConnection& Connection, const UObject* Object)
{
    const auto Found = Connection.ActorChannels.find(TWeakObjectPtr<UObject>(const_cast<UObject*>(Object)));
    if (Found == Connection.ActorChannels.end() || Found->second == nullptr) return std::nullopt;
    return uint32_t(Found->second->ChIndex);
}

// Whether the client was told that channel ChIndex closes for Reason.
inline bool SawChannelClose(const FScriptedClient& Client, uint32_t ChIndex, EChannelCloseReason Reason)
{
    for (const FScriptedClient::FChannelBunch& Bunch : Client.ChannelBunches)
        if (Bunch.ChIndex == ChIndex && Bunch.bClose && Bunch.CloseReason == uint32_t(Reason)) return true;
    return false;
}

} // namespace vorel::test
