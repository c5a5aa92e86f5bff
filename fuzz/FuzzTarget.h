#pragma once

// What the targets share: the one long-lived rig a target drives, made in
// the fuzzer's init with the log silenced and deleted at exit, and where an
// input's bit stream ends.

#include "Core/Log.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

namespace vorel::fuzz
{

// The target's one rig, kept for every input.
template <typename TRig>
class TFuzzRig
{
public:
    // Silences the log and makes the rig. It goes at exit, before the leak
    // check runs: the channels live in the connections' pooled blocks, which
    // the check does not scan.
    static void Create()
    {
        Log::SetSilenced(true);
        Rig = new TRig();
        std::atexit([] {
            delete Rig;
            Rig = nullptr;
        });
    }

    static TRig& Get() { return *Rig; }

private:
    static inline TRig* Rig = nullptr;
};

// The bits of Bytes before its last set bit, the termination bit a fuzz input
// ends its bit stream with (so that any bit count can be fuzzed); 0 when no
// bit is set.
inline int64_t BitsBeforeTermination(std::span<const uint8_t> Bytes)
{
    for (size_t Index = Bytes.size(); Index-- > 0;)
        if (Bytes[Index] != 0) return static_cast<int64_t>(Index) * 8 + 7 - std::countl_zero(Bytes[Index]);
    return 0;
}

} // namespace vorel::fuzz
