#pragma once

#include "Benchmark/RecordText.h"

#include <cstdint>
#include <string>

namespace vorel
{

class Report;

// The relay-capacity probe. Its measuring part is not in this build yet: the
// command keeps its place in the run and its section.
class RelayBench
{
public:
    struct Settings
    {
        int32_t DownPps = 60;
        int32_t DownBytes = 400;
        int32_t UpPps = 30;
        int32_t UpBytes = 80;
        FTimeSpan StepDuration{3};
        int32_t MaxPairs = 5000;
        bool Quick = false;

        bool operator==(const Settings&) const = default;
        std::string ToString() const;
    };

    // Fills the section "relay"; runs to its end, Ctrl+C does not stop it.
    static void Run(Report& Target, const Settings& Options);
};

} // namespace vorel
