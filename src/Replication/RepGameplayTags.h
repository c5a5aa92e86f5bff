#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vorel
{

// The tag lookups the property block and the fast-array writers use, in one
// place: the names and results of the gameplay tag table's IndexOf and
// IndexOrWarn. Until that table is wired in, a small built-in table answers.
class FRepGameplayTags
{
public:
    // The empty tag's net index, what unknown and empty names are sent as.
    static constexpr int32_t EmptyTagIndex = 13503;

    // The net index of a tag name; none when the table does not have it.
    static std::optional<uint16_t> IndexOf(std::string_view TagName);
    // The net index, or EmptyTagIndex with a warning the first time a name
    // is not found.
    static int32_t IndexOrWarn(std::string_view TagName);
};

} // namespace vorel
