#include "Replication/RepValue.h"

#include "Core/HexText.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <span>

namespace vorel
{

int64_t FRepValue::Hundredths(float Value)
{
    const double Scaled = std::round(double(Value) * 100.0);
    if (std::isnan(Scaled)) return std::numeric_limits<int64_t>::min();
    if (Scaled >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    if (Scaled <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    return int64_t(Scaled);
}

std::string FRepValue::ToString() const
{
    switch (Type)
    {
    case ERepValueType::Missing: return "FRepValue { Missing }";
    case ERepValueType::None: return "FRepValue { None }";
    case ERepValueType::Int: return fmt::format("FRepValue {{ Int = {} }}", A);
    case ERepValueType::Float: return fmt::format("FRepValue {{ Float = {} }}", F);
    case ERepValueType::Hundredths: return fmt::format("FRepValue {{ Hundredths = {}, {}, {} }}", A, B, C);
    case ERepValueType::Bytes:
        return fmt::format("FRepValue {{ Bytes = {} }}",
                           HexText(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size())));
    }
    return "FRepValue { }";
}

} // namespace vorel
