#include "Game/Creative/CreativeBarrels.h"

#include "Core/Class.h"
#include "Core/TransparentStringHash.h"
#include "Game/Weapons/ZorvDeployedActor.h"

namespace vorel
{

bool ZorvCreativeBarrels::IsBarrel(const AActor& Actor)
{
    constexpr std::string_view Suffix = "ExplosiveBarrel_GBA_C";
    if (dynamic_cast<const AZorvDeployedActor*>(&Actor) == nullptr) return false;
    if (Actor.Class == nullptr || !Actor.Class->ClassPath) return false;
    const std::string_view Path = *Actor.Class->ClassPath;
    return Path.size() >= Suffix.size() && FCaseFoldEqual{}(Path.substr(Path.size() - Suffix.size()), Suffix);
}

} // namespace vorel
