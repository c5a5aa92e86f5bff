#include "Benchmark/Probes/HttpBench.h"

#include "Benchmark/OperationCanceled.h"
#include "Benchmark/Report.h"

#include <fmt/format.h>

namespace vorel
{

std::string HttpBench::Settings::ToString() const
{
    return fmt::format("Settings {{ Server = {}, AdminKey = {}, XmppMax = {}, StepDuration = {}, "
                       "MaxConcurrency = {}, Quick = {} }}",
                       Server, RecordText::Secret(AdminKey), XmppMax, RecordText::TimeSpan(StepDuration),
                       MaxConcurrency, RecordText::Bool(Quick));
}

void HttpBench::RunAsync(Report& Target, const Settings& Options, std::stop_token Cancel)
{
    Report::Section& Section = Target.Begin("http", "Vorel.Server.Http capacity");
    if (Cancel.stop_requested()) throw FOperationCanceled();
    Section.Note("The HTTP load test is not built yet, so nothing was sent. It would run with " +
                 Options.ToString() + ".");
}

} // namespace vorel
