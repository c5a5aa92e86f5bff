#include "Benchmark/Probes/UdpBench.h"

#include "Benchmark/Report.h"

#include <fmt/format.h>

namespace vorel
{

std::string UdpBench::Settings::ToString() const
{
    return fmt::format("Settings {{ Target = {}, PacketSize = {}, StepDuration = {}, Streams = {}, "
                       "PlayerPacketsPerSecond = {}, Quick = {} }}",
                       Target ? Wire::ToString(*Target) : "none", PacketSize, RecordText::TimeSpan(StepDuration),
                       Streams, RecordText::Double(PlayerPacketsPerSecond), RecordText::Bool(Quick));
}

void UdpBench::Run(Report& Target, const Settings& Options)
{
    const std::string Title = Options.Target ? "UDP to " + Wire::ToString(*Options.Target) : "UDP stack (loopback)";
    Report::Section& Section = Target.Begin("udp", Title);
    Section.Note("The UDP probe is not built yet, so nothing was measured. It would run with " + Options.ToString() +
                 ".");
}

void UdpBench::Listen(int32_t Port, std::stop_token, FConsoleWriter* Console)
{
    if (Console) Console->WriteLine(fmt::format("The UDP echo server (port {}) is not built yet.", Port));
}

} // namespace vorel
