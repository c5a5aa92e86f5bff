#pragma once

#include <span>
#include <string_view>

namespace vorel
{

// The rows of the device option table in their data order, as the option
// table's generator writes them (tools/creative-options, at build time).
// ZorvCreativeKnobs builds its dictionaries from them once.
namespace CreativeKnobRows
{

// Class short name -> option list.
struct FClassList
{
    std::string_view Class;
    std::string_view List;
};

// Option list, option, choice label -> value text.
struct FListChoice
{
    std::string_view List;
    std::string_view Option;
    std::string_view Label;
    std::string_view Value;
};

// Option, choice label -> value text.
struct FFallbackChoice
{
    std::string_view Option;
    std::string_view Label;
    std::string_view Value;
};

// Option list, option -> default value text.
struct FListDefault
{
    std::string_view List;
    std::string_view Option;
    std::string_view Value;
};

// Scoped key (asset ":" option), choice label -> value text.
struct FScopedChoice
{
    std::string_view Key;
    std::string_view Label;
    std::string_view Value;
};

std::span<const FClassList> ClassLists();
// Every option list, those without options included, in data order.
std::span<const std::string_view> Lists();
std::span<const FListChoice> ListChoices();
std::span<const FFallbackChoice> FallbackChoices();
std::span<const FListDefault> ListDefaults();
std::span<const FScopedChoice> ScopedChoices();

} // namespace CreativeKnobRows

} // namespace vorel
