#pragma once

#include "Core/TransparentStringHash.h"

#include <cstddef>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_set>

namespace vorel
{

// A set of texts that only grows, compared by ordinal comparison ignoring
// (ASCII) letter case, safe for concurrent use. Add is atomic per text: of
// several threads adding texts equal ignoring case, exactly one succeeds.
// Probing a text that is already there takes a shared lock and allocates
// nothing, so a repeated add stays cheap on a busy path.
class FConcurrentCaseFoldSet
{
public:
    // True when Text was added; false when an equal text (ignoring case) was
    // already there, which is then kept as it was first spelt.
    bool Add(std::string_view Text);
    bool Contains(std::string_view Text) const;
    size_t Num() const;

private:
    mutable std::shared_mutex Lock;
    std::unordered_set<std::string, FCaseFoldHash, FCaseFoldEqual> Items;
};

} // namespace vorel
