#pragma once

#include <stdexcept>
#include <string>

namespace vorel
{

// The network layer's error for a misuse or an impossible request (a broken
// protocol invariant, a chain that cannot be set up). Client input meets it
// only where the protocol ends a packet's processing with an error (a channel
// index beyond the table, an open on a channel the server opened, a channel
// that cannot be created): the connection's receive path catches those and
// drops the rest of that datagram. Malformed fields that a reader can tell
// set its error flag instead and end in a close request without a reason.
class GravikNetException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace vorel
