#include "Benchmark/ArgumentList.h"

#include "Benchmark/NumberText.h"

#include <algorithm>

namespace vorel
{

std::optional<std::string> FArgumentList::Option(std::string_view Name)
{
    const auto At = std::find(Words.begin(), Words.end(), Name);
    if (At == Words.end() || At + 1 == Words.end()) return std::nullopt;
    std::string Value = std::move(*(At + 1));
    Words.erase(At, At + 2);
    return Value;
}

bool FArgumentList::Flag(std::string_view Name)
{
    const auto At = std::find(Words.begin(), Words.end(), Name);
    if (At == Words.end()) return false;
    Words.erase(At);
    return true;
}

double FArgumentList::Number(std::string_view Name, double Default)
{
    const std::optional<std::string> Text = Option(Name);
    if (!Text) return Default;
    return NumberText::ParseDouble(*Text).value_or(Default);
}

int32_t FArgumentList::Integer(std::string_view Name, int32_t Default)
{
    return NumberText::TruncateToInt32(Number(Name, Default));
}

bool FArgumentList::Contains(std::string_view Word) const
{
    return std::find(Words.begin(), Words.end(), Word) != Words.end();
}

} // namespace vorel
