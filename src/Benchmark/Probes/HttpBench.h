#pragma once

#include "Benchmark/RecordText.h"

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>

namespace vorel
{

class Report;

// The load test of a running HTTP back end. Its measuring part is not in this
// build yet: the command keeps its place in the run and its section.
class HttpBench
{
public:
    struct Settings
    {
        std::string Server; // absolute URL
        std::optional<std::string> AdminKey; // a secret: its text form is "***"
        int32_t XmppMax = 1000;
        FTimeSpan StepDuration{8};
        int32_t MaxConcurrency = 1024;
        bool Quick = false;

        bool operator==(const Settings&) const = default;
        std::string ToString() const;
    };

    // Fills the section "http"; returns when the load test ends. A requested
    // cancellation ends it early with FOperationCanceled.
    static void RunAsync(Report& Target, const Settings& Options, std::stop_token Cancel);
};

} // namespace vorel
