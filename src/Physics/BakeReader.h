#pragma once

#include "Core/Vector.h"

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vorel
{

// A bake that cannot be read: it ends early, a count cannot fit in what is
// left of it, or an index names nothing. The loaders catch it, name the file
// and disable only the geometry it feeds.
class FBakeReadException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Reads a little-endian bake held in memory, checking every read against
// the bytes left.
class FBakeReader
{
public:
    explicit FBakeReader(std::span<const unsigned char> InBytes) : Bytes(InBytes) {}

    size_t Position() const { return Offset; }
    size_t Remaining() const { return Bytes.size() - Offset; }

    // The first four bytes as characters; "" when the file is shorter.
    static std::string_view Magic(std::span<const unsigned char> Bytes);
    void Skip(size_t Count);

    int32_t ReadInt32(std::string_view What);
    int16_t ReadInt16(std::string_view What);
    // The next Count bytes, in place.
    std::span<const unsigned char> Take(size_t Count, std::string_view What);
    float ReadFloat(std::string_view What);
    FVector ReadVector(std::string_view What);
    // Count floats into Out (which holds Count entries).
    void ReadFloats(std::span<float> Out, std::string_view What);

    // A record count, 0 or less meaning none: refused before anything is
    // allocated when that many records of at least MinRecordBytes each cannot
    // fit in the bytes left.
    int32_t ReadCount(size_t MinRecordBytes, std::string_view What);
    // A size that must not be negative (a negative one is refused like one
    // that cannot fit).
    int32_t ReadSize(size_t MinRecordBytes, std::string_view What);
    // A text: its byte count (as ReadSize), then its bytes.
    std::string ReadString(std::string_view What);

private:
    void Need(size_t Count, std::string_view What) const;
    void CheckFits(int32_t Count, size_t MinRecordBytes, std::string_view What) const;

    std::span<const unsigned char> Bytes;
    size_t Offset = 0;
};

} // namespace vorel
