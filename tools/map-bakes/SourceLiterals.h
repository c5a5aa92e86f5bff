#pragma once

#include <cmath>
#include <cstdio>
#include <string>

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

} // namespace vorel::mapgen
