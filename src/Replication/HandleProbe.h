#pragma once

#include <cstdint>

namespace vorel
{

class FBitWriter;

// A diagnostic block the actor channel may open a channel with instead of
// the real one: it tells which handle the client resolves after a known
// one. Bit 0, packed 5 (the remote role's handle in the actor layout), the
// remote role in 2 bits, then the probe handle packed; no value follows and
// no terminator.
class HandleProbe
{
public:
    static constexpr uint32_t RemoteRoleHandle = 5;

    // RemoteRole is the actor's role as this connection sees it.
    static void WriteTruncatedNameProbe(FBitWriter& Writer, uint8_t RemoteRole, uint32_t ProbeHandle);
};

} // namespace vorel
