#pragma once

#include "Core/Name.h"

#include <string>
#include <string_view>

namespace vorel
{

class FArchive;
class FBitReader;
class FBitWriter;

// The string and name wire forms the channel layer reads and writes (control
// messages, channel names in bunch headers).
namespace WireText
{
// int32 length counting the terminator (negative for UTF-16), then the characters.
void WriteString(FBitWriter& Writer, std::string_view Text);
// Refuses lengths of magnitude above 1024 ("String is too large") and -2^31
// ("Archive is corrupted") with GravikSerializationException.
std::string ReadString(FBitReader& Reader);

// A name: 1 bit hard-coded; then the hard-coded number packed, or the text and a
// 32-bit number. Reading a hard-coded number that is no name sets IsError.
void SerializeName(FArchive& Archive, FName& Name);
} // namespace WireText

} // namespace vorel
