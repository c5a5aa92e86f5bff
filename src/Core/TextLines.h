#pragma once

#include <cstddef>
#include <string_view>

namespace vorel
{

// Calls Visit(Line, LineNumber) for every line of Text that is not empty.
// Lines end at '\n' (a '\r' before it is not part of the line) and are
// numbered from 1, the empty ones counted, so that a message about a line
// names the one an editor shows.
template <typename FVisit>
void ForEachTextLine(std::string_view Text, FVisit&& Visit)
{
    size_t LineNumber = 0;
    while (!Text.empty())
    {
        const size_t End = Text.find('\n');
        std::string_view Line = Text.substr(0, End);
        Text = End == std::string_view::npos ? std::string_view() : Text.substr(End + 1);
        ++LineNumber;
        if (!Line.empty() && Line.back() == '\r') Line.remove_suffix(1);
        if (!Line.empty()) Visit(Line, LineNumber);
    }
}

} // namespace vorel
