#pragma once

#include <stdexcept>
#include <string>

namespace vorel
{

// Thrown by a command that takes the run's cancellation token when Ctrl+C has
// ended it early. The entry point prints "stopped." and still writes the
// results file.
class FOperationCanceled : public std::runtime_error
{
public:
    FOperationCanceled() : std::runtime_error("the operation was canceled") {}

protected:
    // For kinds of cancellation that say what ended them (a time limit).
    explicit FOperationCanceled(const std::string& Message) : std::runtime_error(Message) {}
};

} // namespace vorel
