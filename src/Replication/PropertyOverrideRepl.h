#pragma once

#include "Replication/FastArraySerializer.h"

#include <string>

namespace vorel
{

// One creative property override: an option and its value as text.
struct FPropertyOverrideRepl : IFastArrayItem
{
    std::string OptionName;
    std::string OptionValue;

    bool operator==(const FPropertyOverrideRepl&) const = default;
};

} // namespace vorel
