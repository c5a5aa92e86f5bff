#pragma once

#include <stdexcept>
#include <string>

namespace vorel
{

// The network layer's error for a misuse or an impossible request (a broken
// protocol invariant, a chain that cannot be set up). Malformed client input
// is not reported this way; it sets a reader's error flag instead.
class GravikNetException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace vorel
