#include "Game/Gadgets/GadgetSystem.h"

namespace vorel
{

UObject* ZorvGadgetSystem::WeaponDefinitionFor(const UObject*) { return nullptr; }

} // namespace vorel
