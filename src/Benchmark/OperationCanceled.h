#pragma once

#include <stdexcept>

namespace vorel
{

// Thrown by a command that takes the run's cancellation token when Ctrl+C has
// ended it early. The entry point prints "stopped." and still writes the
// results file.
class FOperationCanceled : public std::runtime_error
{
public:
    FOperationCanceled() : std::runtime_error("the operation was canceled") {}
};

} // namespace vorel
