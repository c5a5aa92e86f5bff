#include "Physics/BodyTransform.h"

#include <fmt/format.h>

namespace vorel
{

std::string FBodyRotation::ToString() const
{
    return fmt::format("FBodyRotation {{ X = {}, Y = {}, Z = {}, W = {} }}", X, Y, Z, W);
}

std::string FBodyTransform::ToString() const
{
    return fmt::format("FBodyTransform {{ Translation = {}, Rotation = {}, Scale = {} }}", Translation.ToString(),
                       Rotation.ToString(), Scale.ToString());
}

} // namespace vorel
