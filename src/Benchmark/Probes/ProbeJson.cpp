#include "Benchmark/Probes/ProbeJson.h"

#include <fmt/format.h>
#include <rapidjson/error/en.h>

namespace vorel
{

bool ProbeJson::DepthWithin(std::string_view Text, int Limit)
{
    int Depth = 0;
    bool bInString = false;
    for (size_t I = 0; I < Text.size(); ++I)
    {
        const char C = Text[I];
        if (bInString)
        {
            if (C == '\\') ++I;
            else if (C == '"') bInString = false;
            continue;
        }
        if (C == '"') bInString = true;
        else if (C == '{' || C == '[')
        {
            if (++Depth > Limit) return false;
        }
        else if (C == '}' || C == ']')
            --Depth;
    }
    return true;
}

std::optional<std::string> ProbeJson::Parse(std::string_view Text, rapidjson::Document& Document)
{
    if (!DepthWithin(Text)) return fmt::format("it nests deeper than {} levels", MaxDepth);
    // Iterative as well: the parser's own stack lives on the heap whatever
    // the text holds.
    Document.Parse<rapidjson::kParseIterativeFlag>(Text.data(), Text.size());
    if (Document.HasParseError())
        return fmt::format("{} (at byte {})", rapidjson::GetParseError_En(Document.GetParseError()),
                           Document.GetErrorOffset());
    return std::nullopt;
}

} // namespace vorel
