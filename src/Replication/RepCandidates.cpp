#include "Replication/RepCandidates.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace vorel
{

std::string FCandidates::ToString() const
{
    return fmt::format("FCandidates {{ Layout = {}, Count = {}, Indices = [{}], PerConnection = [{}] }}",
                       static_cast<const void*>(Layout), Count, fmt::join(Indices, ", "),
                       fmt::join(PerConnection, ", "));
}

} // namespace vorel
