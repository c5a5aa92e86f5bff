#include "Physics/CollisionSettings.h"

#include "Core/ErederIzuravi.h"

namespace vorel
{

std::string FCollisionSettingKey::Path(const RErederIzuravi& Options) const
{
    const std::string* Value = Options.Find(Key);
    return Value != nullptr ? *Value : std::string();
}

bool FCollisionSettingKey::IsOn(const RErederIzuravi& Options) const { return Options.IsOnUnlessZero(Key); }

} // namespace vorel
