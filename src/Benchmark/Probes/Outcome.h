#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vorel
{

// The result of one back-end request, or of one login sequence.
struct Outcome
{
    bool Ok = false;
    int64_t Bytes = 0; // body bytes as they came over the connection
    std::optional<std::string> Error; // none when Ok

    bool operator==(const Outcome&) const = default;
    std::string ToString() const;
};

} // namespace vorel
