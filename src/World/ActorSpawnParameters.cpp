#include "World/ActorSpawnParameters.h"

#include "Core/Object.h"
#include "Core/Level.h"
#include "World/Actor.h"

#include <fmt/format.h>

namespace vorel
{

namespace
{
std::string SpawnParamObjectText(const UObjectBase* Object)
{
    return Object != nullptr ? Object->Name.ToString() : std::string("null");
}
} // namespace

std::string FActorSpawnParameters::ToString() const
{
    return fmt::format("FActorSpawnParameters {{ Template = {}, Owner = {}, Instigator = {}, OverrideLevel = {}, "
                       "SpawnCollisionHandlingOverride = {}, ObjectFlags = {}, bNoFail = {}, Name = {} }}",
                       SpawnParamObjectText(Template), SpawnParamObjectText(Owner), SpawnParamObjectText(Instigator),
                       SpawnParamObjectText(OverrideLevel), static_cast<int32_t>(SpawnCollisionHandlingOverride),
                       ObjectFlags, bNoFail, Name.ToString());
}

} // namespace vorel
