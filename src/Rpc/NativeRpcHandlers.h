#pragma once

// stand-in: subsystem 7 (server RPCs)

#include "Core/Rotator.h"

#include <optional>
#include <string_view>

namespace vorel
{

class APlayerController;
class APlayerState;

// The server's handling of client requests. What the match flow needs of it
// today: a player leaving the bus.
class NativeRpcHandlers
{
public:
    // The player jumps where the bus is: off the bus, a new skydiving pawn at
    // the bus's position now, facing the client's rotation unless
    // BUS_KEEP_VIEW is "0".
    static void LeaveAircraft(APlayerController& Controller, APlayerState& PlayerState, std::string_view Reason,
                              const std::optional<FRotator>& ClientRotation);
};

} // namespace vorel
