// stand-in: subsystem 18 (AI enemies and world zones)

#include "Game/Ai/RaduriProfile.h"

#include <fmt/format.h>

namespace vorel
{

std::string FRaduriProfile::ToString() const
{
    return fmt::format("FRaduriProfile {{ Radius = {}, HalfHeight = {} }}", Radius, HalfHeight);
}

} // namespace vorel
