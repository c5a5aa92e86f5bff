#pragma once

#include <cstdint>

namespace vorel
{

class FInBunch;
class RErederIzuravi;
class UChannel;
class UNetConnection;
class UObject;
struct FUrl;

// What a driver asks of the match world that owns it: its settings and its
// travel URL, whether a client may open a channel, the control messages of
// a join, and the logout of a cleaned-up connection's player. The world
// implements it; the network layer knows the world through this alone.
class INetworkNotify
{
public:
    // The settings every driver and connection setting is read from.
    virtual const RErederIzuravi& NetworkSettings() const = 0;
    // The URL new client connections start from.
    virtual const FUrl& NetworkURL() const = 0;

    virtual bool NotifyAcceptingChannel(UChannel& Channel) = 0;
    virtual void NotifyControlMessage(UNetConnection& Connection, uint8_t MessageType, FInBunch& Bunch) = 0;
    virtual void Logout(UObject& PlayerController, UNetConnection& Connection) = 0;

protected:
    ~INetworkNotify() = default;
};

} // namespace vorel
