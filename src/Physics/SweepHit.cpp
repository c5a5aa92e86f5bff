#include "Physics/SweepHit.h"

#include "Core/BoolText.h"
#include "World/Actor.h"

#include <fmt/format.h>

namespace vorel
{

std::string FSweepHit::ToString() const
{
    return fmt::format("FSweepHit {{ Name = {}, Actor = {}, Time = {}, PenetrationDepth = {}, bStartPenetrating = {}, "
                       "Normal = {}, Location = {} }}",
                       Name, Actor != nullptr ? Actor->Name.ToString() : std::string("null"), Time, PenetrationDepth,
                       BoolText(bStartPenetrating), Normal.ToString(), Location.ToString());
}

} // namespace vorel
