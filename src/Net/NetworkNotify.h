#pragma once

#include <cstdint>

namespace vorel
{

class FInBunch;
class UChannel;
class UNetConnection;
class UObject;

// What the net driver asks of the world that owns it: whether a channel a
// client opens is accepted, what to do with each control message, and the
// game mode's logout of a cleaned-up connection's player. The world sets
// itself as the driver's notify target when the driver initialises.
class FNetworkNotify
{
public:
    virtual ~FNetworkNotify() = default;

    virtual bool NotifyAcceptingChannel(UChannel& Channel) = 0;
    virtual void NotifyControlMessage(UNetConnection& Connection, uint8_t MessageType, FInBunch& Bunch) = 0;
    virtual void Logout(UObject& PlayerController, UNetConnection& Connection) = 0;
};

} // namespace vorel
