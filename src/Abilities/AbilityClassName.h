#pragma once

#include <string_view>

namespace vorel
{

// The name a content table keys an ability or effect default object by: a
// leading "Default__" dropped, then a trailing "_C", both compared exactly.
// "Default__GA_Jump_C" gives "GA_Jump"; "default__GA_Jump_C" keeps its prefix.
constexpr std::string_view TrimDefaultObjectName(std::string_view Name)
{
    constexpr std::string_view Prefix = "Default__";
    constexpr std::string_view Suffix = "_C";
    if (Name.starts_with(Prefix)) Name.remove_prefix(Prefix.size());
    if (Name.ends_with(Suffix)) Name.remove_suffix(Suffix.size());
    return Name;
}

} // namespace vorel
