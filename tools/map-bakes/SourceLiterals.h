#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

namespace vorel::mapgen
{

// A float32 literal for the tables written as C++ source that reads back as
// the same value: whole numbers as "1536.0f", others with the digits they
// need.
inline std::string FloatLiteral(double Value)
{
    const float Narrow = float(Value);
    char Text[48];
    if (std::nearbyint(Narrow) == Narrow)
        std::snprintf(Text, sizeof(Text), "%.1ff", double(Narrow));
    else
        std::snprintf(Text, sizeof(Text), "%.9gf", double(Narrow));
    return Text;
}

// The opening of a table written as C++ source: the note that the generator
// wrote it, the header it includes, and the server's namespace with an
// unnamed one inside for the rows.
inline std::string GeneratedSourceOpening(std::string_view Include)
{
    return "// Written by the map generator (tools/map-bakes) from the map's description;\n"
           "// not edited by hand.\n"
           "\n"
           "#include \"" +
           std::string(Include) +
           "\"\n"
           "\n"
           "namespace vorel\n"
           "{\n"
           "\n"
           "namespace\n"
           "{\n";
}

} // namespace vorel::mapgen
