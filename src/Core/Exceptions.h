#pragma once

#include <stdexcept>
#include <string>

namespace vorel
{

// Received data that cannot be decoded (a read past the end, a bounded integer
// that runs out of bits, a corrupt string length). The receiving side catches
// this one type, drops what it was reading and keeps the server running.
class GravikSerializationException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A read at an index outside the buffer. It is a serialization failure (it is
// always caused by data that claims more bits than it carries), and it names
// the argument that was out of range the way the engine's callers expect.
class GravikOutOfRangeException : public GravikSerializationException
{
public:
    GravikOutOfRangeException(std::string InParamName, const std::string& Message)
        : GravikSerializationException(Message), ParamName(std::move(InParamName))
    {
    }

    const std::string& GetParamName() const { return ParamName; }

private:
    std::string ParamName;
};

// A request the stream cannot honour by design (a bounded integer below 2).
// Always a programming error, never caused by received data.
class GravikNotSupportedException : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

// An operation a stream type does not provide (reading from a writer).
class GravikNotImplementedException : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

} // namespace vorel
