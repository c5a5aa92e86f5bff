#include "Benchmark/Probes/NatBench.h"

#include "Benchmark/RecordText.h"
#include "Benchmark/Report.h"

#include <fmt/format.h>

namespace vorel
{

std::string NatBench::Settings::ToString() const
{
    return fmt::format("Settings {{ Ports = {}, Reflector = {}, StunServers = {} }}", RecordText::List(Ports),
                       Reflector ? Reflector->ToString() : "none", RecordText::List(StunServers));
}

const std::vector<std::string>& NatBench::DefaultStunServers()
{
    static const std::vector<std::string> Servers;
    return Servers;
}

void NatBench::Run(Report& Target, const Settings& Options)
{
    Report::Section& Section = Target.Begin("nat", "NAT, hole punching and ports");
    Section.Note("The NAT probe is not built yet, so nothing was measured. It would run with " + Options.ToString() +
                 ".");
}

void NatBench::Reflect(int32_t Port, std::stop_token)
{
    Report::WriteLine(fmt::format("The NAT reflector (port {}) is not built yet.", Port));
}

} // namespace vorel
