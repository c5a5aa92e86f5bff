#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorel
{

class FRepLayout;

// The commands of one layout that a name set selects. Equal selections of a
// layout share one record for the layout's life (the layout hands them out),
// so records may be compared by identity.
struct FCandidates
{
    const FRepLayout* Layout = nullptr;
    // The size of the name set the record was built for.
    int32_t Count = 0;
    // Selected command indices, ascending.
    std::vector<int32_t> Indices;
    // Those of Indices whose definitions are per-connection.
    std::vector<int32_t> PerConnection;

    bool operator==(const FCandidates&) const = default;
    std::string ToString() const;
};

} // namespace vorel
