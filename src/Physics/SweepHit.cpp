#include "Physics/SweepHit.h"

#include "Core/BoolText.h"
#include "World/Actor.h"

#include <fmt/format.h>

#include <ostream>

namespace vorel
{

FSweepHitName FSweepHitName::Owning(std::string Name)
{
    FSweepHitName Result;
    Result.Owned = std::make_shared<const std::string>(std::move(Name));
    Result.Text = *Result.Owned;
    return Result;
}

std::ostream& operator<<(std::ostream& Out, const FSweepHitName& Name) { return Out << Name.View(); }

std::string FSweepHit::ToString() const
{
    return fmt::format("FSweepHit {{ Name = {}, Actor = {}, Time = {}, PenetrationDepth = {}, bStartPenetrating = {}, "
                       "Normal = {}, Location = {} }}",
                       Name.View(), Actor != nullptr ? Actor->Name.ToString() : std::string("null"), Time, PenetrationDepth,
                       BoolText(bStartPenetrating), Normal.ToString(), Location.ToString());
}

} // namespace vorel
