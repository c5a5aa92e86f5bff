#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorel
{

class FRepLayout;

// The commands of one layout that a name set selects. Equal selections of a
// layout share one record (the layout hands them out), so records may be
// compared by identity. Records stay allocated for the life of the process,
// so a name set may hold one past its layout; LayoutId, never reused, tells
// whose it is.
struct FCandidates
{
    const FRepLayout* Layout = nullptr;
    uint64_t LayoutId = 0;
    // The size of the name set the record was built for.
    int32_t Count = 0;
    // Selected command indices, ascending.
    std::vector<int32_t> Indices;
    // Those of Indices whose definitions are per-connection.
    std::vector<int32_t> PerConnection;
    // No two selected commands share a name, so a committed change lands in
    // the very slot it was compared at.
    bool bNamesUnique = true;

    bool operator==(const FCandidates&) const = default;
    std::string ToString() const;
};

} // namespace vorel
