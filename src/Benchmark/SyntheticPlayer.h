#pragma once

namespace vorel
{

// A synthetic player of a benchmark match. For now only its process-wide
// switch, set by the entry point before any command runs.
class SyntheticPlayer
{
public:
    // Each player circles a random point of the whole map instead of the
    // warmup island.
    static inline bool Spread = false;
};

} // namespace vorel
