#pragma once

#include <string>
#include <string_view>

namespace vorel
{

// Text a peer sent, fit for one log line: control characters (below 0x20
// and 0x7F) become \xNN, and a backslash becomes two, so a peer cannot start
// a new line, move the cursor or pass for another line's text.
std::string PeerText(std::string_view Text);

} // namespace vorel
