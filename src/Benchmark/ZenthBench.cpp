#include "Benchmark/ZenthBench.h"

#include "Benchmark/Report.h"

#include <fmt/format.h>

namespace vorel
{

void ZenthBench::RunAsync(Report& Target, FTimeSpan Duration, int32_t PortBase)
{
    Report::Section& Section = Target.Begin("zenth", "Zenth packet compression");
    Section.Note(fmt::format("The packet-compression benchmark is not built yet, so nothing was measured. It would "
                             "run for {} per measurement with port base {}.",
                             RecordText::TimeSpan(Duration), PortBase));
}

} // namespace vorel
