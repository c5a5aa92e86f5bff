#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorel
{

class FBitReader;
class FBitWriter;

// The wire form of a string: an int32 length that counts the terminator,
// positive for one-byte text (every character below 128), negative for
// UTF-16, then the units and the terminator. Text in the server is UTF-8.
class FString
{
public:
    // The largest length magnitude accepted from the wire, terminator
    // included, so a received string holds at most 1023 characters.
    static constexpr int32_t MaxReceivedLength = 1024;

    // Writes Text: the empty text as the int32 0 alone; otherwise one-byte
    // form when every byte is below 128, else UTF-16 (low byte first).
    static void Serialize(FBitWriter& Writer, std::string_view Text);
    // Reads a string; throws GravikSerializationException ("Archive is
    // corrupted", "String is too large") on a length it refuses. One-byte
    // characters above 127 become '?'.
    static std::string Deserialize(FBitReader& Reader);
};

} // namespace vorel
