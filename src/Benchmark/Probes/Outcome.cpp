#include "Benchmark/Probes/Outcome.h"

#include "Benchmark/RecordText.h"

#include <fmt/format.h>

namespace vorel
{

std::string Outcome::ToString() const
{
    return fmt::format("Outcome {{ Ok = {}, Bytes = {}, Error = {} }}", RecordText::Bool(Ok), Bytes,
                       RecordText::Optional(Error));
}

} // namespace vorel
