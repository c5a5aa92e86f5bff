#pragma once

#include <rapidjson/document.h>

#include <optional>
#include <string>
#include <string_view>

namespace vorel
{

// The back end's JSON answers as the probes read them. Strict JSON nests at
// most MaxDepth levels, and no answer of the back end comes near; a hostile
// one of a hundred thousand '[' must cost neither a worker's stack nor more
// than one pass over its text.
class ProbeJson
{
public:
    static constexpr int MaxDepth = 64;

    // Whether no object or array of Text lies deeper than Limit, counted
    // outside strings before anything is parsed.
    static bool DepthWithin(std::string_view Text, int Limit = MaxDepth);

    // Parses Text into Document; nullopt when it is one JSON value, else
    // why not ("it nests deeper than 64 levels", the parser's own words).
    static std::optional<std::string> Parse(std::string_view Text, rapidjson::Document& Document);
};

} // namespace vorel
