#include "Benchmark/Probes/RelayBench.h"

#include "Benchmark/Report.h"

#include <fmt/format.h>

namespace vorel
{

std::string RelayBench::Settings::ToString() const
{
    return fmt::format("Settings {{ DownPps = {}, DownBytes = {}, UpPps = {}, UpBytes = {}, StepDuration = {}, "
                       "MaxPairs = {}, Quick = {} }}",
                       DownPps, DownBytes, UpPps, UpBytes, RecordText::TimeSpan(StepDuration), MaxPairs,
                       RecordText::Bool(Quick));
}

void RelayBench::Run(Report& Target, const Settings& Options)
{
    Report::Section& Section = Target.Begin("relay", "Relay (hub proxy) capacity");
    Section.Note("The relay probe is not built yet, so nothing was measured. It would run with " +
                 Options.ToString() + ".");
}

} // namespace vorel
