#pragma once

#include <string_view>

namespace vorel
{

// The process settings the replication engine reads, each with its type,
// default and meaning. They are read from the process-wide settings, never
// through a world.
namespace ReplicationSettings
{

// Switch, on unless exactly "0"; read at every replication pass
// (FRepLayout::NewSharedFrame). Off: no shared compare frames, every
// connection evaluates every getter.
inline constexpr std::string_view SharedCompare = "REP_SHARED_COMPARE";

// Switch, on unless exactly "0"; read once, when the engine first compares
// inside a shared pass. Off: frame values are still shared per thread, but
// quiet connections are compared in full.
inline constexpr std::string_view SkipUnchanged = "REP_SKIP_UNCHANGED";

// Switch, on unless exactly "0"; read at every fast-array write. Off: every
// array that has a plain form is sent in plain form.
inline constexpr std::string_view FastArrayDeltaStruct = "FASTARRAY_DELTA_STRUCT";

} // namespace ReplicationSettings
} // namespace vorel
