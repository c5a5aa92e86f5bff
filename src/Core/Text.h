#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorel
{

class FBitWriter;

// A displayable text, always sent in its plain base-text form: int32 flags 0,
// history kind byte 0, then the namespace (empty), the key and the text as
// FStrings.
class FText
{
public:
    static void Serialize(FBitWriter& Writer, std::string_view Text);
    // "AZorvOnlineBeacon_" and the FNV-1a hash (32-bit) of the text's UTF-16
    // code units in eight upper-case hex digits: the same text always gets
    // the same key, so clients can cache it.
    static std::string KeyFor(std::string_view Text);
};

} // namespace vorel
